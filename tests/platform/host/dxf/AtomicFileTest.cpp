// Tests of atomic file replacement.
#include "platform/host/dxf/AtomicFile.h"

#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/PdfFile.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("tvx_atomic_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile)
{
    const fs::path file = m_dir / "a.dxf";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    ASSERT_TRUE(writeFileAtomically(file, "new content"));
    EXPECT_EQ(*readWholeFile(file), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, APipeOrDeviceIsRefusedAndStaysWhatItIs)
{
    // A rename over it would put a plain file in the place of the pipe (or of /dev/full).
    const fs::path pipe = m_dir / "leser";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const tvx::Status status = writeFileAtomically(pipe, "content");
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("it is no plain file"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    const fs::path file = m_dir / "a.dxf";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const tvx::Status status = writeFileAtomically(file, "new");
    EXPECT_FALSE(status);
    EXPECT_NE(status.error().message.find("a.dxf"), std::string::npos);
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(*readWholeFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// Content made piece by piece goes to the file in order; a producer that stops with an error
// after its first piece leaves the old file as it was and no temporary file behind.
TEST_F(AtomicFileTest, ContentInPiecesIsWrittenInOrderAndAFailedPieceKeepsTheOldFile)
{
    const fs::path file = m_dir / "a.dxf";
    ASSERT_TRUE(writeFileAtomically(file, [](const ContentSink& put) {
        for (const char* piece : {"one ", "two ", "three"})
            if (const int err = put(piece); err != 0)
                return err;
        return 0;
    }));
    EXPECT_EQ(*readWholeFile(file), "one two three");
    const tvx::Status status = writeFileAtomically(file, [](const ContentSink& put) {
        (void)put("half of a new content");
        return ENOSPC;
    });
    EXPECT_FALSE(status);
    EXPECT_EQ(*readWholeFile(file), "one two three");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// A write that the system cuts short (here by a file-size limit, which binds root as well)
// must not touch the file being replaced.
TEST_F(AtomicFileTest, WriteCutShortKeepsTheOldFile)
{
    const fs::path file = m_dir / "a.dxf";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    const tvx::Status status = tvxtest::withFileSizeLimit(
        1000, [&] { return writeFileAtomically(file, std::string(5000, 'x')); });
    EXPECT_FALSE(status);
    EXPECT_EQ(*readWholeFile(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// A save whose process is killed halfway (here by the signal a file-size limit raises) leaves
// the old file as it was and no temporary file beside it.
TEST_F(AtomicFileTest, KilledSaveLeavesNoTemporaryFile)
{
    const fs::path file = m_dir / "a.dxf";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limited{};
        ::getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        (void)writeFileAtomically(file, std::string(5000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not killed";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(*readWholeFile(file), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.dxf"});
}

TEST_F(AtomicFileTest, AReadOnlyFileIsRefusedAndKept)
{
    const fs::path file = m_dir / "plan.dxf";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    const tvx::Status status = writeFileAtomically(file, "new");
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().message.find("read-only"), std::string::npos)
        << status.error().message;
    EXPECT_EQ(*readWholeFile(file), "old");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(AtomicFileTest, ASymbolicLinkIsWrittenThroughAndTheFileKeepsItsMode)
{
    fs::create_directories(m_dir / "plans");
    const fs::path target = m_dir / "plans" / "plan.dxf";
    std::ofstream(target) << "old";
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    // A relative link, and a link to that link.
    fs::create_symlink(fs::path("plans") / "plan.dxf", m_dir / "link.dxf");
    fs::create_symlink("link.dxf", m_dir / "link2.dxf");
    ASSERT_TRUE(writeFileAtomically(m_dir / "link2.dxf", "new"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.dxf"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link2.dxf"));
    EXPECT_EQ(*readWholeFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "plans"), fs::directory_iterator()), 1);
}

// A backup copied before a file is replaced: whole or not at all, the earlier backup kept when
// the copy is cut short; a source that is a pipe is refused at once instead of waited on.
TEST_F(AtomicFileTest, ACopyIsWholeOrLeavesTheEarlierTargetAsItWas)
{
    const fs::path source = m_dir / "plan.dxf";
    const fs::path backup = m_dir / "plan.bak";
    const std::string content(200000, 'p');
    ASSERT_TRUE(writeFileAtomically(source, content));
    ASSERT_TRUE(writeFileAtomically(backup, "old backup"));

    const tvx::Status cut =
        tvxtest::withFileSizeLimit(1000, [&] { return copyFileAtomically(source, backup); });
    EXPECT_FALSE(cut);
    EXPECT_EQ(*readWholeFile(backup), "old backup");

    ASSERT_TRUE(copyFileAtomically(source, backup));
    EXPECT_EQ(*readWholeFile(backup), content);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);

    const fs::path pipe = m_dir / "leser";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const tvx::Status refused = copyFileAtomically(pipe, backup);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("no plain file"), std::string::npos);
    EXPECT_EQ(*readWholeFile(backup), content);
    EXPECT_FALSE(copyFileAtomically(m_dir / "none.dxf", backup));
}

// A new file gets the mode asked for (less the umask); a replaced one keeps its own.
TEST_F(AtomicFileTest, ANewFileGetsTheModeAskedFor)
{
    const mode_t mask = ::umask(022);
    const fs::path file = m_dir / "registry";
    ASSERT_TRUE(writeFileAtomically(file, "new", 0600));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(file, "again", 0600));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(m_dir / "plan.dxf", "new"));
    EXPECT_EQ(fs::status(m_dir / "plan.dxf").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    ::umask(mask);
}

// A PDF goes from cairo straight into the staging file: a print cut short by a full disk keeps
// the earlier print byte for byte and says why; a pipe named as the print is refused.
TEST_F(AtomicFileTest, APdfIsPutInPlaceWholeOrNotAtAll)
{
    const fs::path pdf = m_dir / "druck.pdf";
    ASSERT_TRUE(writeFileAtomically(pdf, "earlier print"));
    const auto pages = [](const cairoload::CairoApi& cairo, cairo_t* cr) {
        cairo.select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo.set_font_size(cr, 12);
        for (int page = 0; page < 20; ++page) {
            for (int line = 0; line < 40; ++line) {
                cairo.move_to(cr, 20, 20 + 18 * line);
                cairo.show_text(cr, ("Seite " + std::to_string(page) + " Zeile " +
                                     std::to_string(line) + " Sägeetikett")
                                        .c_str());
            }
            cairo.show_page(cr);
        }
    };
    const tvx::Status full =
        tvxtest::withFileSizeLimit(4000, [&] { return writePdfAtomically(pdf, 595, 842, pages); });
    ASSERT_FALSE(full);
    EXPECT_NE(full.error().message.find("druck.pdf"), std::string::npos) << full.error().message;
    EXPECT_NE(full.error().message.find(std::strerror(EFBIG)), std::string::npos)
        << full.error().message;
    EXPECT_EQ(*readWholeFile(pdf), "earlier print");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    ASSERT_TRUE(writePdfAtomically(pdf, 595, 842, pages));
    const std::string printed = *readWholeFile(pdf);
    EXPECT_EQ(printed.rfind("%PDF-", 0), 0u);
    EXPECT_NE(printed.find("%%EOF"), std::string::npos);
    EXPECT_GT(printed.size(), 4000u);

    const fs::path pipe = m_dir / "drucker";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const tvx::Status refused = writePdfAtomically(pipe, 595, 842, pages);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("it is no plain file"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(AtomicFileTest, MissingFolderIsAnError)
{
    EXPECT_FALSE(writeFileAtomically(m_dir / "no" / "a.dxf", "x"));
    EXPECT_FALSE(readWholeFile(m_dir / "none.dxf"));
}

} // namespace
} // namespace host::dxf
