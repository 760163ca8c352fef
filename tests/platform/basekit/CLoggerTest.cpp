// The log: purging old files by their time, starting, writing and stopping.
#include "platform/basekit/CLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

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
    fs::path m_dir;
};

TEST_F(CLoggerTest, PurgeRemovesOnlyLogFilesOlderThanTheDays)
{
    using std::chrono::hours;
    struct Case {
        const char* name;
        hours age;
        bool kept;
    };
    const Case cases[] = {
        {"old.log", hours(24 * 31), false},           {"just_over.log", hours(24 * 30 + 1), false},
        {"just_under.log", hours(24 * 30 - 1), true}, {"new.log", hours(1), true},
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
        makeFile("run" + std::to_string(i) + ".log", hours(i));
    makeFile("notes.txt", hours(100));
    ASSERT_TRUE(CLogger::Start());
    const fs::path running = CLogger::GetLogFile().str();

    // Three kept: the running log and the two youngest before it.
    EXPECT_EQ(CLogger::KeepNewestLogFiles(3), 3);
    EXPECT_TRUE(fs::exists(running));
    for (const auto& [name, kept] : {std::pair{"run1.log", true},
                                     {"run2.log", true},
                                     {"run3.log", false},
                                     {"run5.log", false},
                                     {"notes.txt", true}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::exists(m_dir / name), kept);
    }
    // Fewer than the count: nothing goes.
    EXPECT_EQ(CLogger::KeepNewestLogFiles(10), 0);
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
