// The print engine: layouts filled with data, laid out in pages and written as text.
#include "platform/basekit/CPrintEngine.h"

#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line ends and form feeds as written, so the tests can compare byte for byte. A
// file that can't be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PrintLayoutLine, PlaceholdersAreFilledAndAligned)
{
    CDataTree values;
    // "%.f" prints no decimals, so 12.0 becomes "12" and the width of 5 puts three spaces before
    // it.
    values.AddValue("QUANTITY", 12.0, "%.f");
    values.AddValue("TEXT", CString("Kugelhahn"));
    struct Row {
        const char* line;
        const char* filled;
    };
    const Row rows[] = {
        {"{QUANTITY:5} {TEXT}", "   12 Kugelhahn"},
        {"{TEXT:3}", "Kugelhahn"}, // too long for its width: kept whole
        {"{UNBEKANNT}|", "|"},
        {"offen {TEXT", "offen {TEXT"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(basekit::fillLayoutLine(row.line, values), row.filled) << row.line;
    CDataTree umlaut;
    // The word has five characters but seven bytes in UTF-8. Width 6 therefore needs one space;
    // counting bytes would add none.
    umlaut.AddValue("TEXT", CString("Größe"));
    EXPECT_EQ(basekit::fillLayoutLine("{TEXT:6}", umlaut), " Größe") << "characters, not bytes";
    CDataTree number;
    // 2.5 lies exactly between two whole numbers, and the format rounds it to the even one.
    number.AddValue("N", 2.5, "%.f");
    EXPECT_EQ(number.GetValue("N"), CString("2"));
}

class PrintEngineTest : public ::testing::Test {
protected:
    void writeMask(const std::string& text) { std::ofstream(mask) << text; }
    // A head and `rows` rows under it.
    void fill(int rows)
    {
        CDataTree* head = data.AddChild("Head");
        head->AddValue("THEMA", CString("Planung"));
        // The "Rows" node is created even for zero rows, so an empty list still has its parent
        // node.
        CDataTree* parent = head->AddChild("Rows");
        for (int i = 1; i <= rows; ++i)
            parent->AddChild("Row")->AddValue("N", i, "%.f");
    }

    // Members are initialised in this order: mask and out need folder first. The engine comes
    // after data because tests hand it a pointer to data, and reverse destruction lets the engine
    // go first.
    win::test::TempDir folder;
    std::filesystem::path mask = folder.path() / "list.prx";
    std::filesystem::path out = folder.path() / "list.txt";
    CDataTree data;
    std::unique_ptr<CPrintEngine> engine = CPrintEngine::newInstance(nullptr);
};

TEST_F(PrintEngineTest, RowsAreLaidOutInPagesWithTheHeadOnEach)
{
    // The blank line before [Zeile] belongs to the head and shows up in the output, while the line
    // starting with a semicolon doesn't.
    writeMask("; a comment\n[Kopf]\nListe {THEMA}\n\n[Zeile]\n{N:3}\n[ZeilenProSeite]\n2\n");
    fill(3);
    engine->SetMaskFilePath(CString(mask.string()));
    engine->SetDataPtr(&data);
    // Three rows at two per page make two pages, and the return value is that page count.
    EXPECT_EQ(engine->WriteTempFile(-1), 2);
    ASSERT_TRUE(engine->OutputToTextFile(CString(out.string()), 0));
    // A form feed stands between the pages and none follows the last one. The head is repeated
    // after it.
    EXPECT_EQ(readFile(out), "Liste Planung\n\n  1\n  2\n\fListe Planung\n\n  3\n");
}

TEST_F(PrintEngineTest, WithoutALayoutNothingIsWritten)
{
    fill(1);
    engine->SetMaskFilePath(CString((folder.path() / "fehlt.prx").string()));
    engine->SetDataPtr(&data);
    // Zero pages is the failure answer; the reason is then in LastError, and the output call that
    // follows must fail without creating the file.
    EXPECT_EQ(engine->WriteTempFile(-1), 0);
    EXPECT_FALSE(engine->LastError().IsEmpty());
    EXPECT_FALSE(engine->OutputToTextFile(CString(out.string()), 0));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A layout with an unusable width or row count is refused with its file and line; the engine
// keeps no half-read layout and writes nothing.
TEST_F(PrintEngineTest, BadLayoutsAreRefusedWithTheirLine)
{
    struct Case {
        const char* layout;
        const char* problem;
    };
    const Case cases[] = {
        {"[Kopf]\nListe\n[Zeile]\n{N:300000000}\n",
         "Zeile 4: die Feldbreite \"300000000\" von \"{N:300000000}\" ist keine Zahl von 0 bis "
         "1000"},
        {"[Kopf]\n{THEMA:-1}\n", "Zeile 2: die Feldbreite \"-1\""},
        {"[Zeile]\n{N:99999999999999999999}\n", "Zeile 2: die Feldbreite"},
        {"[Zeile]\n{N:1001}\n", "Zeile 2: die Feldbreite \"1001\""},
        {"[Zeile]\n{N:}\n", "Zeile 2: die Feldbreite \"\""},
        {"[Zeile]\n{N}\n[ZeilenProSeite]\n-1\n", "Zeile 4: die Zeilenzahl \"-1\""},
        {"[ZeilenProSeite]\n2147483648\n", "Zeile 2: die Zeilenzahl"},
        {"[ZeilenProSeite]\nviele\n", "Zeile 2: die Zeilenzahl \"viele\""},
    };
    fill(2);
    engine->SetDataPtr(&data);
    // One engine goes through all the layouts, and the mask path stays the same while the file's
    // content changes. Each round therefore has to read the file again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        writeMask(c.layout);
        engine->SetMaskFilePath(CString(mask.string()));
        EXPECT_EQ(engine->WriteTempFile(-1), 0);
        const std::string error = engine->LastError().str();
        // Searching backwards from position 0 can match only at the start, so a case may give just
        // the beginning of the expected message.
        EXPECT_EQ(
            error.rfind("Fehler in der Drucklayout-Datei " + mask.string() + ", " + c.problem, 0),
            0u)
            << error;
        EXPECT_FALSE(engine->OutputToTextFile(CString(out.string()), 0));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Both values are accepted here, 1000 being the largest width. The engine has just refused
    // every layout above, so this also shows that the old error is cleared and a good layout works
    // afterwards. Width 1000 means 999 spaces before a single digit.
    writeMask("[Zeile]\n{N:1000}|\n[ZeilenProSeite]\n10000\n");
    engine->SetMaskFilePath(CString(mask.string()));
    EXPECT_EQ(engine->WriteTempFile(-1), 1) << engine->LastError().str();
    EXPECT_TRUE(engine->LastError().IsEmpty());
    ASSERT_TRUE(engine->OutputToTextFile(CString(out.string()), 0));
    EXPECT_EQ(readFile(out), std::string(999, ' ') + "1|\n" + std::string(999, ' ') + "2|\n");
}

TEST_F(PrintEngineTest, AnEmptyListIsOnePageWithItsHead)
{
    writeMask("[Kopf]\nListe\n[Zeile]\n{N}\n");
    fill(0);
    engine->SetMaskFilePath(CString(mask.string()));
    engine->SetDataPtr(&data);
    // No rows still count as one page, unlike the 0 returned when the layout fails.
    EXPECT_EQ(engine->WriteTempFile(-1), 1);
    ASSERT_TRUE(engine->OutputToTextFile(CString(out.string()), 0));
    EXPECT_EQ(readFile(out), "Liste\n");
    data.RemoveAll();
    EXPECT_EQ(data.GetChildCount(), 0);
}

} // namespace
