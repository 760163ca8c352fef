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

// Writes consumer tables to disk and reads them back, with a temporary folder for each test that
// is made before it and removed after it. Files come either from writeConsumerTableFile or, where
// the content has to be faulty, from raw text put down by the fixture. The reader fills a list and
// a report, and the tests keep apart its outcomes: a file that is missing, one that cannot be
// read, and a readable one with single rows refused. The checks for typed values are tested
// directly, as they share their limits with the file.
class ConsumerTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name are both part of the folder's name, so test programs
        // running side by side do not remove each other's files.
        m_folder = fs::temp_directory_path() /
                   ("tvx_consumers_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    CString path(const char* name) const { return CString((m_folder / name).string()); }
    // Puts the text down as it is, without the checks of the table writer. The stream is a
    // temporary, so the file is flushed and closed when the statement ends and can be read at
    // once.
    void write(const char* name, const std::string& text) const
    {
        std::ofstream(m_folder / name) << text;
    }
    // The list owns its records through unique_ptr, which is why a slot can also be empty.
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
    add(list, "Kühlschrank", 1000000, 0.125);
    ASSERT_TRUE(writeConsumerTableFile(path("Gasverbraucher.dat"), list));

    ConsumerList read;
    add(read, "old", 9, 9.0); // what the list held before never mixes with the file
    ConsumerFileReport report;
    ASSERT_TRUE(readConsumerTableFile(path("Gasverbraucher.dat"), read, &report));
    EXPECT_TRUE(report.complete());
    ASSERT_EQ(read.size(), 3u);
    // The loads can be held exactly in binary, so they are compared without a tolerance. The count
    // of 1000000 is the largest one accepted, and the second name holds a colon and a blank that
    // must not be taken for syntax.
    const ConsumerRecord expected[] = {
        {"Gasherd", 2, 8.5}, {"Therme: 24 kW", 1, 24.0}, {"Kühlschrank", 1000000, 0.125}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->name, expected[i].name);
        EXPECT_EQ(read[i]->count, expected[i].count);
        EXPECT_EQ(read[i]->load, expected[i].load);
    }
    // The text itself is looked at as well, since a writer and a reader that were wrong in the
    // same way would still agree with each other.
    std::ifstream in((m_folder / "Gasverbraucher.dat").string());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<KLDaten>"), std::string::npos);
    EXPECT_NE(text.find("DATAVERSION#i=1"), std::string::npos);
    EXPECT_NE(text.find("Kommentar=Verbrauchertabellen"), std::string::npos);
}

TEST_F(ConsumerTables, RowsTheTableWouldRefuseAreLeftOutAndNamedByLine)
{
    struct Case {
        const char *name, *count, *load, *why;
    };
    // A null reason marks a row that has to be accepted, and a null value a leaf that is not
    // written at all. The reasons are compared word for word, with the refused text quoted as it
    // stood in the file.
    const Case cases[] = {
        {"Herd", "2", "9", nullptr},
        {"Riese", "2147483647", "27", "Anzahl \"2147483647\" ist größer als 1000000"},
        {"Sonne", "1", "1e308", "Qbelastung \"1e308\" ist größer als 1000000"},
        {"Halb", "1.5", "9", "Anzahl \"1.5\" ist keine ganze Zahl"},
        {"Wort", "zwei", "9", "Anzahl \"zwei\" ist keine Zahl"},
        {"Leer", "1", "0", "Qbelastung \"0\" ist nicht größer Null"},
        {"Minus", "-1", "9", "Anzahl \"-1\" ist nicht größer Null"},
        {"Unendlich", "1", "inf", "Qbelastung \"inf\" ist keine Zahl"},
        {"Rest", "1", "12abc", "Qbelastung \"12abc\" ist keine Zahl"},
        {nullptr, "3", "9", "kein Name"},
        {"Ohne", nullptr, "9", "keine Anzahl"},
        {"Therme", "1", "24", nullptr},
    };
    // Written as the writer does, a line a leaf; a refused row is named by its node's line.
    std::string text = "<KLDaten>\n\tDATAVERSION#i=1\n";
    int line = 3;
    std::vector<std::string> refused;
    for (const Case& c : cases) {
        text += "\t<Verbraucherdaten>\n";
        int leaves = 0;
        // The comma keeps the count of leaves under the same condition as the text, so a leaf left
        // out is not counted.
        if (c.name)
            text += "\t\tName=" + std::string(c.name) + "\n", ++leaves;
        if (c.count)
            text += "\t\tAnzahl#i=" + std::string(c.count) + "\n", ++leaves;
        if (c.load)
            text += "\t\tQbelastung#d=" + std::string(c.load) + "\n", ++leaves;
        text += "\t</Verbraucherdaten>\n";
        if (c.why)
            refused.push_back("Zeile " + std::to_string(line) + ": " + c.why);
        line += leaves + 2;
    }
    text += "</KLDaten>\n";
    write("t.dat", text);
    ConsumerList list;
    ConsumerFileReport report;
    // Refused rows do not make the reading fail: the two good rows, first and last, still arrive.
    ASSERT_TRUE(readConsumerTableFile(path("t.dat"), list, &report));
    EXPECT_TRUE(report.unreadable.empty()) << report.unreadable;
    EXPECT_EQ(report.refusedRows, refused);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, "Herd");
    EXPECT_EQ(list[1]->name, "Therme");
    EXPECT_EQ(list[1]->load, 24.0);
}

TEST_F(ConsumerTables, TypedCountsAndLoadsAreCheckedAsTheFileIs)
{
    // A value no check would accept, so that any write on a refusal can be seen.
    int count = -7;
    EXPECT_EQ(checkConsumerCount("1.5", count), ConsumerValue::NotWhole);
    // One above the limit; 1000000 itself is still allowed, as the round trip shows.
    EXPECT_EQ(checkConsumerCount("1000001", count), ConsumerValue::TooLarge);
    EXPECT_EQ(checkConsumerCount("0", count), ConsumerValue::NotPositive);
    EXPECT_EQ(checkConsumerCount("", count), ConsumerValue::NotANumber);
    EXPECT_EQ(count, -7) << "a refused value is not given";
    // Blanks around the number are ignored.
    EXPECT_EQ(checkConsumerCount(" 3 ", count), ConsumerValue::Ok);
    EXPECT_EQ(count, 3);
    double load = -7;
    // 1e400 does not fit in a double and so is no number at all, whereas 1e308 in the file test
    // fits and is refused as too large.
    EXPECT_EQ(checkConsumerLoad("1e400", load), ConsumerValue::NotANumber);
    EXPECT_EQ(checkConsumerLoad("nan", load), ConsumerValue::NotANumber);
    EXPECT_EQ(checkConsumerLoad("1000000.5", load), ConsumerValue::TooLarge);
    EXPECT_EQ(load, -7);
    EXPECT_EQ(checkConsumerLoad("0.125", load), ConsumerValue::Ok);
    EXPECT_EQ(load, 0.125);
}

TEST_F(ConsumerTables, EmptyMissingOrBrokenFilesGiveAnEmptyList)
{
    ConsumerList empty;
    // Writing an empty list succeeds, yet reading that file back returns false, as it gives no
    // rows.
    ASSERT_TRUE(writeConsumerTableFile(path("empty.dat"), empty));
    write("garbage.dat", "<KLDaten>\n\t<Verbraucherdaten>\n\x01\x02 no end");
    for (const char* name : {"empty.dat", "missing.dat", "garbage.dat"}) {
        SCOPED_TRACE(name);
        ConsumerList list;
        add(list, "old", 1, 1.0);
        ConsumerFileReport report;
        EXPECT_FALSE(readConsumerTableFile(path(name), list, &report));
        // The row put in beforehand is gone even though the reading failed, so a caller never goes
        // on with stale rows.
        EXPECT_TRUE(list.empty());
        // The report tells the three failures apart: only the absent file is missing, only the
        // broken one is unreadable, and the empty table is neither.
        EXPECT_EQ(report.missing, std::string(name) == "missing.dat");
        EXPECT_EQ(report.unreadable.empty(), std::string(name) != "garbage.dat")
            << report.unreadable;
    }
    // A file larger than any table is not read at all.
    write("huge.dat", std::string(kMaxConsumerFileBytes + 1, ' '));
    ConsumerList list;
    ConsumerFileReport report;
    EXPECT_FALSE(readConsumerTableFile(path("huge.dat"), list, &report));
    EXPECT_FALSE(report.unreadable.empty());
    // The writer does not create folders; a path into one that does not exist makes it return
    // false.
    EXPECT_FALSE(writeConsumerTableFile(path("no/such/folder/x.dat"), empty));
}

} // namespace
