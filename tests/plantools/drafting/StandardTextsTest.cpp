// Tests of the standard-text files: where a trade's file is found, how a file is read (header
// without case, lines before the start marker, a last line without line feed, the end marker)
// and written (sorted, CR LF, Windows-1252, a missing file created).
#include "plantools/drafting/commands/StandardTexts.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace plantools::drafting;

namespace {

void writeRaw(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Texts = std::vector<std::string>;

TEST(StandardTexts, ReadingTable)
{
    win::test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        Texts expected;
    } cases[] = {
        {"written form",
         "Tarvex Desktop Standardtexte\r\nSTDT:\r\nA\r\nB\r\nENDE_STDT:\r\n",
         {"A", "B"}},
        {"lower-case header, lines before the marker",
         "tarvex desktop standardtexte\nnotiz\nSTDT:\nVorlauf\nENDE_STDT: Rest\nnicht\n",
         {"Vorlauf"}},
        {"no end marker, last line without line feed",
         "Tarvex Desktop Standardtexte\r\nSTDT:\r\nRohr DN 20\r\nVentil",
         {"Rohr DN 20", "Ventil"}},
        {"another header", "Tarvex Desktop Standardtext\r\nSTDT:\r\nA\r\n", {}},
        {"no start marker", "Tarvex Desktop Standardtexte\r\nA\r\n", {}},
        {"Windows-1252",
         "Tarvex Desktop Standardtexte\r\nSTDT:\r\nGr\xF6\xDF"
         "e \x80\r\n",
         {"Größe €"}},
    };
    for (const Case& c : cases) {
        writeRaw(dir.path() / "t.txk", c.bytes);
        auto texts = readStandardTexts(dir.path() / "t.txk");
        ASSERT_TRUE(texts) << c.what;
        EXPECT_EQ(*texts, c.expected) << c.what;
    }
    EXPECT_FALSE(readStandardTexts(dir.path() / "fehlt.txk"));
}

TEST(StandardTexts, ZThenAIsKeptAsAThenZAndWrittenSoIntoANewFile)
{
    win::test::TempDir dir;
    Texts texts;
    insertStandardText(texts, "Zuluft");
    insertStandardText(texts, "abluft");
    insertStandardText(texts, "Außenluft");
    EXPECT_EQ(texts, (Texts{"abluft", "Außenluft", "Zuluft"}));
    const fs::path file = dir.path() / "Labels" / "Heizung.txk";
    ASSERT_TRUE(writeStandardTexts(file, texts)) << "the file and its folder are made";
    EXPECT_EQ(readRaw(file), "Tarvex Desktop Standardtexte\r\nSTDT:\r\nabluft\r\nAu\xDF"
                             "enluft\r\nZuluft\r\nENDE_STDT:\r\n");
    EXPECT_EQ(*readStandardTexts(file), texts);
}

TEST(StandardTexts, AFileThatCannotBeWrittenIsReported)
{
    win::test::TempDir dir;
    writeRaw(dir.path() / "Labels", "a file where the folder should be");
    EXPECT_FALSE(writeStandardTexts(dir.path() / "Labels" / "Heizung.txk", {"A"}));
}

TEST(StandardTexts, TradeFileByAbbreviationElseByDesignation)
{
    win::test::TempDir dir;
    EXPECT_EQ(standardTextFileName("H"), "Heizung");
    EXPECT_EQ(standardTextFileName("B"), "Brandschutz");
    EXPECT_EQ(standardTextFileName("X"), "");
    EXPECT_FALSE(findStandardTextFile(dir.path(), "H", "Heizung 2"));
    writeRaw(dir.path() / "Heizung 2.txk", "x");
    EXPECT_EQ(findStandardTextFile(dir.path(), "H", "Heizung 2"), dir.path() / "Heizung 2.txk");
    writeRaw(dir.path() / "Heizung.txk", "x");
    EXPECT_EQ(findStandardTextFile(dir.path(), "H", "Heizung 2"), dir.path() / "Heizung.txk");
}

} // namespace

TEST(StandardTexts, AListBeyondItsBoundsIsRefusedSayingWhich)
{
    win::test::TempDir dir;
    std::string many = "Tarvex Desktop Standardtexte\r\nSTDT:\r\n";
    for (std::size_t i = 0; i <= kMaxStandardTexts; ++i)
        many += "T\r\n";
    writeRaw(dir.path() / "viele.txk", many);
    std::string why;
    EXPECT_FALSE(readStandardTexts(dir.path() / "viele.txk", &why));
    EXPECT_EQ(why, "Die Liste hat mehr als 100000 Texte.");
    // One text fewer is a list.
    writeRaw(dir.path() / "viele.txk", many.substr(0, many.size() - 3));
    const auto most = readStandardTexts(dir.path() / "viele.txk");
    ASSERT_TRUE(most);
    EXPECT_EQ(most->size(), kMaxStandardTexts);
    // A file beyond the size is not read at all (a sparse one: no disk is spent on it).
    writeRaw(dir.path() / "gross.txk", "Tarvex Desktop Standardtexte\r\nSTDT:\r\n");
    fs::resize_file(dir.path() / "gross.txk", kMaxStandardTextBytes + 1);
    why.clear();
    EXPECT_FALSE(readStandardTexts(dir.path() / "gross.txk", &why));
    EXPECT_EQ(why, "Die Datei ist größer als 16 MB.");
}
