// Consumer tables: the "KLDaten" file written and read back, and what a reader skips.
#include "plantools/connect/lines/ConsumerTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace plantools::connect;

namespace {

namespace fs = std::filesystem;

class ConsumerTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
                   ("tvx_consumers_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    CString path(const char* name) const { return CString((m_folder / name).string()); }
    void write(const char* name, const std::string& text) const
    {
        std::ofstream(m_folder / name) << text;
    }
    static void add(ConsumerList& list, const char* name, int count, double load)
    {
        list.push_back(std::make_unique<ConsumerRecord>(ConsumerRecord{name, count, load}));
    }

    fs::path m_folder;
};

TEST_F(ConsumerTables, RoundTripKeepsNamesCountsAndLoadsInOrder)
{
    ConsumerList list;
    add(list, "Gasherd", 2, 8.5);
    add(list, "Therme: 24 kW", 1, 24.0);
    list.push_back(nullptr); // an empty slot is not written
    add(list, "Kühlschrank", 0, 0.125);
    ASSERT_TRUE(writeConsumerTableFile(path("Gasverbraucher.dat"), list));

    ConsumerList read;
    add(read, "old", 9, 9.0); // what the list held before never mixes with the file
    ASSERT_TRUE(readConsumerTableFile(path("Gasverbraucher.dat"), read));
    ASSERT_EQ(read.size(), 3u);
    const ConsumerRecord expected[] = {
        {"Gasherd", 2, 8.5}, {"Therme: 24 kW", 1, 24.0}, {"Kühlschrank", 0, 0.125}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->name, expected[i].name);
        EXPECT_EQ(read[i]->count, expected[i].count);
        EXPECT_EQ(read[i]->load, expected[i].load);
    }
    std::ifstream in((m_folder / "Gasverbraucher.dat").string());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<KLDaten>"), std::string::npos);
    EXPECT_NE(text.find("DATAVERSION#i=1"), std::string::npos);
    EXPECT_NE(text.find("Kommentar=Verbrauchertabellen"), std::string::npos);
}

TEST_F(ConsumerTables, NodesWithoutNameAreSkippedAndMissingValuesAreZero)
{
    write("t.dat", "<KLDaten>\n"
                   "\tDATAVERSION#i=1\n"
                   "\t<Verbraucherdaten>\n\t\tAnzahl#i=3\n\t</Verbraucherdaten>\n"
                   "\t<Verbraucherdaten>\n\t\tName=Herd\n\t</Verbraucherdaten>\n"
                   "\t<Anderes>\n\t\tName=kein Verbraucher\n\t</Anderes>\n"
                   "</KLDaten>\n");
    ConsumerList list;
    ASSERT_TRUE(readConsumerTableFile(path("t.dat"), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "Herd");
    EXPECT_EQ(list[0]->count, 0);
    EXPECT_EQ(list[0]->load, 0.0);
}

TEST_F(ConsumerTables, EmptyMissingOrBrokenFilesGiveAnEmptyList)
{
    ConsumerList empty;
    ASSERT_TRUE(writeConsumerTableFile(path("empty.dat"), empty));
    write("garbage.dat", "<KLDaten>\n\t<Verbraucherdaten>\n\x01\x02 no end");
    for (const char* name : {"empty.dat", "missing.dat", "garbage.dat"}) {
        SCOPED_TRACE(name);
        ConsumerList list;
        add(list, "old", 1, 1.0);
        EXPECT_FALSE(readConsumerTableFile(path(name), list));
        EXPECT_TRUE(list.empty());
    }
    EXPECT_FALSE(writeConsumerTableFile(path("no/such/folder/x.dat"), empty));
}

} // namespace
