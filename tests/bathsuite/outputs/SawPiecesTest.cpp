// The saw list read from a drawing: numbered profiles of the selection, whole walls added, cut
// lengths in whole millimetres, a piece too long for a rail named; and the saw labels made of it.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/support/Prerequisites.h"

#include "bathsuite/outputs/PositionNumbers.h"
#include "bathsuite/outputs/SawList.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/labellib/labellib.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace bathsuite::outputs;
using basekit::CNode;
using host::db::ObjectId;

// What the command line showed since `from`.
inline std::string sawShownSince(std::size_t from)
{
    // The caller takes `from` from the transcript's size after a flush, so output of earlier steps
    // stays out and each later line is joined with a line break.
    std::string shown;
    const auto& lines = host::editor::editor().commandLine().transcript();
    for (std::size_t i = from; i < lines.size(); ++i)
        shown += lines[i] + "\n";
    return shown;
}

namespace {

std::string sawReadFile(const std::string& path)
{
    // Binary mode hands over the bytes as stored, which the check of the PDF's first four bytes
    // relies on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class SawPieces : public WallTestDrawing {
protected:
    SawPieces() : WallTestDrawing("bathsuite_saw_pieces") {}

    // The profile's length is carried by the X scale of its block reference, so 1200.0 here stands
    // for a profile 1200 mm long in the saw list. A failed scaling is only an EXPECT, because an
    // ASSERT cannot be used in a function that returns a value.
    ObjectId profileOf(bathsuite::walls::CInstwand& wall, double length)
    {
        const ObjectId id = addPart(wall, "S", "BEFEST", "Profil");
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        EXPECT_TRUE(reference->setScaleFactors(host::geom::Scale3d{length, 1, 1}).ok());
        return id;
    }
    // Reduces the list to position and length in its own order, so comparing two results also
    // catches a duplicate or a changed order.
    static std::vector<std::pair<CString, unsigned>> piecesOf(const tSaegeliste& list)
    {
        std::vector<std::pair<CString, unsigned>> pieces;
        for (const tStabStueck& piece : list.pieces)
            pieces.emplace_back(piece.position, piece.length);
        return pieces;
    }
};

TEST_F(SawPieces, PickingOneProfileOfAWallListsEveryNumberedProfileOfThatWallOnce)
{
    auto first = addWall(0, 0.0);
    auto second = addWall(0, 3000.0);
    // Just below 800: the expected piece is 799, which shows that the fraction is cut off and not
    // rounded.
    const ObjectId a = profileOf(*first, 799.999);
    const ObjectId b = profileOf(*first, 1200.0);
    profileOf(*second, 2000.0);
    const ObjectId connector = addPart(*first, "S", "BEFEST", "Verbinder");
    // Numbering has to run before the list is collected, since the pieces are identified by the
    // numbers it gives: here "01" for the first profile and "02" for the second.
    ASSERT_EQ(positionComponent(), 1);

    // Two profiles of the first wall picked: each of its profiles once, the connector read but
    // not a piece, nothing of the second wall.
    tSaegeliste list;
    // Both picks lead to the same wall, so adding whole walls reaches each profile by more than
    // one way; the result must still hold it once.
    ASSERT_TRUE(collectSawPieces(list, {a, b}));
    const std::vector<std::pair<CString, unsigned>> expected = {{"01", 799}, {"02", 1200}};
    EXPECT_EQ(piecesOf(list), expected);
    // 799 + 1200 = 1999 mm, which fits on a single 5 m rail.
    ASSERT_EQ(list.rails.size(), 1u);

    // Without whole walls only what was picked counts.
    bathsuite::app::vars()->set("STL_GANZEWAND", 0, bathsuite::app::kSaveConfig);
    // The same list object is passed again: only "02" may remain, so the call has to replace the
    // earlier content and not append to it.
    ASSERT_TRUE(collectSawPieces(list, {b, connector}));
    EXPECT_EQ(piecesOf(list), (std::vector<std::pair<CString, unsigned>>{{"02", 1200}}));
    // A selection without a single profile makes the call return false, and the rails of the
    // previous successful call must be gone as well.
    EXPECT_FALSE(collectSawPieces(list, {connector}));
    EXPECT_TRUE(list.rails.empty());
    bathsuite::app::vars()->set("STL_GANZEWAND", 1, bathsuite::app::kSaveConfig);
}

TEST_F(SawPieces, APieceTooLongForARailIsNamedAndNoListIsMade)
{
    // Pending output is flushed into the transcript before its size is taken; otherwise older text
    // could appear after `from` and be counted as this test's output.
    host::editor::editor().commandLine().flush();
    const std::size_t from = host::editor::editor().commandLine().transcript().size();
    bathsuite::app::vars()->set("STL_GANZEWAND", 1, bathsuite::app::kSaveConfig);
    auto wall = addWall(0, 0.0);
    // Only this short profile is picked. The long one comes in through the whole-wall setting, so
    // the length check has to cover added pieces too.
    const ObjectId a = profileOf(*wall, 1000.0);
    // Longer than a 5 m rail; the message names it as 5200, again without the fraction.
    profileOf(*wall, 5200.4);
    ASSERT_EQ(positionComponent(), 1);
    tSaegeliste list;
    EXPECT_FALSE(collectSawPieces(list, {a}));
    EXPECT_TRUE(list.rails.empty());
    // The message is looked for in the transcript, so it has to be flushed there first.
    host::editor::editor().commandLine().flush();
    const std::string shown = sawShownSince(from);
    EXPECT_NE(shown.find("Pos.Nr. 02 ist 5200 mm lang"), std::string::npos) << shown;
}

TEST_F(SawPieces, EachPieceGetsALabelWithItsPositionLengthAndRail)
{
    tSaegeliste list;
    // The rails are filled by hand, without a drawing or a cutting run, and `list.pieces` stays
    // empty: the labels are made from the rails alone.
    list.rails.resize(2);
    list.rails[0].pieces = {{3000, "01"}, {1234, "05"}, {500, "07"}};
    list.rails[1].pieces = {{4000, "02"}};
    ASSERT_TRUE(printSawLabels(list));
    const labellib::PrintResult& printed = labellib::lastResult();
    ASSERT_TRUE(printed.ok) << printed.error;
    // Three pieces on the first rail and one on the second make four labels.
    EXPECT_EQ(printed.labels, 4);

    // The pointer owns the whole tree; the label and content nodes used below are plain pointers
    // into it and are valid only while it lives.
    std::unique_ptr<CNode> tree(CNode::ReadFromFile(CString(printed.treeFile.c_str())));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Data");
    ASSERT_NE(tree->GetLeaf(CString("Information")), nullptr);
    // Leaves and children are counted apart: the "Information" leaf is not among these four, which
    // are all labels.
    ASSERT_EQ(tree->GetChildCount(), 4);
    // Labels follow the rails and, within a rail, the order of its pieces, not the position
    // numbers: "02" comes last because it lies on the second rail. The rail number is the index
    // plus one.
    const char* expected[4][3] = {
        {"Pos.Nr. 01", "Länge: 3000 mm", "von 5m-Stab Nr. 1"},
        {"Pos.Nr. 05", "Länge: 1234 mm", "von 5m-Stab Nr. 1"},
        {"Pos.Nr. 07", "Länge: 500 mm", "von 5m-Stab Nr. 1"},
        {"Pos.Nr. 02", "Länge: 4000 mm", "von 5m-Stab Nr. 2"},
    };
    for (int i = 0; i < 4; ++i) {
        const CNode* label = tree->GetChild(i);
        EXPECT_EQ(label->GetName(), "Label");
        ASSERT_NE(label->GetLeaf(CString("Properties")), nullptr);
        EXPECT_EQ(label->GetLeaf(CString("Properties"))->GetValue(), "1");
        const CNode* content = label->GetChild(CString("Content"));
        ASSERT_NE(content, nullptr);
        // Checked as fatal, because the loop below reads the leaves 0 to 2 without testing them
        // for null.
        ASSERT_EQ(content->GetLeafCount(), 3);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(content->GetLeaf(j)->GetValue(), expected[i][j]) << i << " " << j;
    }
    // One page per label.
    const std::string pdf = sawReadFile(printed.pdfFile);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 4"), std::string::npos);
}

// Every word of every label page lies inside the label's frame line, however long the position
// text: the words' boxes as the independent PDF reader finds them.
TEST_F(SawPieces, ALongPositionTextStaysInsideTheLabel)
{
    ASSERT_TRUE(tvxtest::haveTool("pdftotext")) << "the label pages cannot be read back";
    tSaegeliste list;
    list.rails.resize(1);
    // The long text contains no blank, so it cannot be broken between words to make it fit.
    list.rails[0].pieces = {{4321, "Installationswand-Vorwand-Profil-Nr-0001-links"}, {500, "07"}};
    ASSERT_TRUE(printSawLabels(list));
    const labellib::PrintResult& printed = labellib::lastResult();
    ASSERT_TRUE(printed.ok) << printed.error;
    const std::string boxes =
        independentReader(printed.pdfFile, "import subprocess, sys; print(subprocess.run("
                                           "['pdftotext', '-bbox', sys.argv[1], '-'], "
                                           "capture_output=True, text=True).stdout)");
    ASSERT_NE(boxes.find("<page"), std::string::npos) << boxes;
    int pages = 0;
    int words = 0;
    // The size is kept outside the loop because a page line comes before the words of that page,
    // which are measured against it.
    double width = 0.0;
    double height = 0.0;
    std::istringstream lines(boxes);
    for (std::string line; std::getline(lines, line);) {
        // The count of converted values tells the line types apart: 2 means a page line, 4 below a
        // word line, and other lines are passed over.
        if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\"", &width, &height) ==
            2) {
            ++pages;
            // 89 x 36 mm.
            EXPECT_NEAR(width, 89.0 / 25.4 * 72.0, 0.01);
            // PDF sizes are in points, 72 to the inch: 89 mm gives about 252.28 and 36 mm about
            // 102.05.
            EXPECT_NEAR(height, 36.0 / 25.4 * 72.0, 0.01);
            continue;
        }
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                        &x0, &y0, &x1, &y1) != 4)
            continue;
        ++words;
        // Each box must keep 2 points from the page edge on all four sides, so on this page xMax
        // may reach about 250.28.
        EXPECT_GE(x0, 2.0) << line;
        EXPECT_GE(y0, 2.0) << line;
        EXPECT_LE(x1, width - 2.0) << line;
        EXPECT_LE(y1, height - 2.0) << line;
    }
    EXPECT_EQ(pages, 2);
    // Without a lower bound the box checks would also pass if no word had been read at all; two
    // labels must give at least 14 words.
    EXPECT_GE(words, 2 * 7);
}
