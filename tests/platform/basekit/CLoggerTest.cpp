// The log: purging old files by their time, starting, writing and stopping.
#include "platform/basekit/CLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class CLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("basekit_log_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CLogger::Stop();
        CLogger::SetLogDir(m_dir.c_str());
    }
    void TearDown() override
    {
        CLogger::Stop();
        CLogger::SetLogDir("");
        fs::remove_all(m_dir);
    }
    void makeFile(const std::string& name, std::chrono::hours age)
    {
        std::ofstream(m_dir / name) << "x";
        fs::last_write_time(m_dir / name, fs::file_time_type::clock::now() - age);
    }
    static std::string readAll(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path m_dir;
};

// A name the suite gives its logs, of the given number.
std::string ownName(int n)
{
    return "TARVEX_20240101_0000" + std::to_string(10 + n) + "_" + std::to_string(100 + n) + ".log";
}

TEST_F(CLoggerTest, PurgeRemovesOnlyTheSuitesOwnLogsOlderThanTheDays)
{
    using std::chrono::hours;
    struct Case {
        std::string name;
        hours age;
        bool kept;
    };
    const Case cases[] = {
        {ownName(1), hours(24 * 31), false},
        {ownName(2), hours(24 * 30 + 1), false},
        {ownName(3), hours(24 * 30 - 1), true},
        {ownName(4), hours(1), true},
        // A user's own files, however old and whatever they end in, stay.
        {"old.log", hours(24 * 100), true},
        {"TARVEX_report.log", hours(24 * 100), true},
        {"TARVEX_20240101_000011_1.log.txt", hours(24 * 100), true},
        {"TARVEX_2024010_000011_1.log", hours(24 * 100), true},
        {"old_other.txt", hours(24 * 100), true},
    };
    for (const Case& c : cases)
        makeFile(c.name, c.age);
    EXPECT_EQ(CLogger::PurgeLogFiles(30), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(m_dir / c.name), c.kept);
    }
}

TEST_F(CLoggerTest, OnlyTheNewestLogsAreKeptTheRunningOneAmongThem)
{
    using std::chrono::hours;
    for (int i = 1; i <= 5; ++i)
        makeFile(ownName(i), hours(i));
    makeFile("notes.txt", hours(100));
    makeFile("bericht.log", hours(100));
    ASSERT_TRUE(CLogger::Start());
    const fs::path running = CLogger::GetLogFile().str();

    // Three kept: the running log and the two youngest before it.
    EXPECT_EQ(CLogger::KeepNewestLogFiles(3), 3);
    EXPECT_TRUE(fs::exists(running));
    for (const auto& [name, kept] : {std::pair{ownName(1), true},
                                     {ownName(2), true},
                                     {ownName(3), false},
                                     {ownName(5), false},
                                     {std::string("notes.txt"), true},
                                     {std::string("bericht.log"), true}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::exists(m_dir / name), kept);
    }
    // Fewer than the count: nothing goes.
    EXPECT_EQ(CLogger::KeepNewestLogFiles(10), 0);
}

// Another process's log is locked while it writes it: neither purge removes it, however old, and
// it takes no place of an ended run's log among the newest.
TEST_F(CLoggerTest, LogsOtherRunningProcessesWriteAreNeitherRemovedNorCounted)
{
    using std::chrono::hours;
    for (int i = 1; i <= 6; ++i)
        makeFile(ownName(i), hours(24 * 40 + i));
    // Runs still going: the oldest two logs, as a long run or a stopped clock leaves them.
    const int live[] = {::open((m_dir / ownName(5)).c_str(), O_RDONLY | O_CLOEXEC),
                        ::open((m_dir / ownName(6)).c_str(), O_RDONLY | O_CLOEXEC)};
    for (int fd : live)
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_TRUE(CLogger::Start());
    const fs::path running = CLogger::GetLogFile().str();

    // The running log and the two newest ended ones stay, beside the two that are written.
    EXPECT_EQ(CLogger::KeepNewestLogFiles(3), 2);
    for (const auto& [name, kept] : {std::pair{ownName(1), true},
                                     {ownName(2), true},
                                     {ownName(3), false},
                                     {ownName(4), false},
                                     {ownName(5), true},
                                     {ownName(6), true}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::exists(m_dir / name), kept);
    }
    EXPECT_EQ(CLogger::PurgeLogFiles(30), 2);
    EXPECT_TRUE(fs::exists(m_dir / ownName(5)));
    EXPECT_TRUE(fs::exists(m_dir / ownName(6)));
    EXPECT_TRUE(fs::exists(running));
    // Once their runs have ended, they are old logs like any other.
    for (int fd : live)
        ::close(fd);
    EXPECT_EQ(CLogger::PurgeLogFiles(30), 2);

    // This process's own log is locked for others in the same way while it runs.
    const int probe = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    CLogger::Stop();
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
}

// A link is never followed: neither a log folder that is a link to a user's folder, nor a link
// bearing a log's name, whose target is the user's.
TEST_F(CLoggerTest, PurgeFollowsNoLink)
{
    using std::chrono::hours;
    const fs::path reports = m_dir / "reports";
    fs::create_directories(reports);
    for (int i = 1; i <= 4; ++i) {
        std::ofstream(reports / ownName(i)) << "report";
        fs::last_write_time(reports / ownName(i), fs::file_time_type::clock::now() - hours(1000));
    }
    std::ofstream(reports / "kunde.log") << "report";
    fs::create_directory_symlink(reports, m_dir / "linked");
    CLogger::SetLogDir((m_dir / "linked").c_str());
    EXPECT_EQ(CLogger::PurgeLogFiles(30), 0);
    EXPECT_EQ(CLogger::KeepNewestLogFiles(1), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(reports), fs::directory_iterator()), 5);

    const fs::path logs = m_dir / "logs";
    fs::create_directories(logs);
    fs::create_symlink(reports / ownName(1), logs / ownName(7));
    CLogger::SetLogDir(logs.c_str());
    EXPECT_EQ(CLogger::KeepNewestLogFiles(0), 0);
    EXPECT_TRUE(fs::is_symlink(logs / ownName(7)));
    EXPECT_TRUE(fs::exists(reports / ownName(1)));
}

// Whatever is found at the new log's name (a link planted there) is refused, not written
// through; the refusal is said on standard error once, however often a start is tried.
TEST_F(CLoggerTest, ALinkAtTheLogsNameIsRefusedAndSaidOnce)
{
    const fs::path victim = m_dir / "victim.txt";
    std::ofstream(victim) << "keep";
    // The name of a log started now or in the next seconds.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 5; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
        fs::create_symlink(victim, m_dir / ("TARVEX_" + std::string(stamp) + "_" +
                                            std::to_string(::getpid()) + ".log"));
    }
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CLogger::Start());
    EXPECT_FALSE(CLogger::Start());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(CLogger::IsStarted());
    CLogger::Write("Planted", "through the link");
    EXPECT_EQ(readAll(victim), "keep");
    const std::size_t first = said.find("No log is kept");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("No log is kept", first + 1), std::string::npos) << said;
}

TEST_F(CLoggerTest, PurgeWithoutFolderDoesNothing)
{
    CLogger::SetLogDir((m_dir / "fehlt").c_str());
    EXPECT_EQ(CLogger::PurgeLogFiles(0), 0);
}

TEST_F(CLoggerTest, WritesTaggedFormattedLinesWhileStarted)
{
    CLogger::Write("Before", "not written");
    const fs::path folder = m_dir / "Edition";
    CLogger::SetLogDir(folder.c_str());
    ASSERT_TRUE(CLogger::Start());
    const std::string file = CLogger::GetLogFile().str();
    EXPECT_EQ(fs::path(file).parent_path(), folder);
    CLogger::WriteStartup("bootdeck_2k8x64.arx 1.0");
    CLogger::Write("HostApp", "%s, %s, %s", "Firma", "Produkt", "22.0");
    CLogger::Write("Long", "%s", std::string(3000, 'x').c_str());
    CLogger::Stop();
    CLogger::Write("After", "not written");

    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("bootdeck_2k8x64.arx 1.0"), std::string::npos);
    EXPECT_NE(all.find("[HostApp] Firma, Produkt, 22.0\n"), std::string::npos);
    EXPECT_NE(all.find("[Long] " + std::string(3000, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(all.find("not written"), std::string::npos);
}

TEST_F(CLoggerTest, StartFailsWithoutFolder)
{
    CLogger::SetLogDir("");
    EXPECT_FALSE(CLogger::Start());
    EXPECT_FALSE(CLogger::IsStarted());
}

} // namespace
