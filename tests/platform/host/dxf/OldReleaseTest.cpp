// Drawings of releases before R13 (no subclass markers, often no handles) saved in a later
// release: everything kept as read gets the markers and handles that release needs.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;

// Builds DXF texts of old releases from strings, reads them with readDxfString, saves them with
// writeDxfString and searches the result for exact fragments. Because the search is plain text,
// group order, code padding and the spelling of numbers all count. Each test then reads the saved
// text again and requires a second save to be identical, which also covers the handles given out
// by the first. Last, the saved text goes to a temporary path carrying the process id, where an
// independent check opens it; the files are deleted only when nothing has failed.
bool oldContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A block holding one line, for the dimension pictures and the array cell.
std::string block(const std::string& name)
{
    // No group 5 is written, so the reader or writer has to supply handles for the block, its line
    // and its end. The text ends with a complete line, which lets calls be strung together.
    return "  0\nBLOCK\n  8\n0\n  2\n" + name +
           "\n 70\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n"
           " 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n  0\nENDBLK\n  8\n0\n";
}

// A dimension of each type, with the definition points that type uses.
std::string dimension(int type, const std::string& picture, const std::string& points)
{
    // The groups shared by all types come first and the type's own points last, with nothing
    // marking the border between them. The first test spells this same text out again in `common`
    // and `tail`, so a change here must be made there too.
    return "  0\nDIMENSION\n  8\n0\n  2\n" + picture +
           "\n 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n1.5\n 21\n5.25\n 31\n0.0\n 70\n" +
           std::to_string(type) + "\n  1\n\n  3\nSTANDARD\n" + points;
}

// Each constant is a whole point (x, y and z groups) ending in a newline. The input and the
// expected output use the same constants, so a point has to come back exactly as it was written.
const char* const kPoint13 = " 13\n0.0\n 23\n0.0\n 33\n0.0\n";
const char* const kPoint14 = " 14\n3.0\n 24\n0.0\n 34\n0.0\n";
const char* const kPoint15 = " 15\n4.0\n 25\n0.0\n 35\n0.0\n";
const char* const kPoint16 = " 16\n2.0\n 26\n2.0\n 36\n0.0\n";

// A complete AC1009 drawing in which no table record, block or entity has a handle. Blocks come
// before the entities that name them.
std::string oldDrawing()
{
    // In this dimension style groups 5, 6 and 7 hold block names, not handles: 5 names ARROW,
    // which the drawing defines, 6 is empty, and 7 names DOT, for which there is no block. These
    // are the three cases the saved style is checked for.
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nTABLES\n"
                       "  0\nTABLE\n  2\nSTYLE\n 70\n1\n"
                       "  0\nSTYLE\n  2\nSHAPES\n 70\n1\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n"
                       " 42\n1.0\n  3\nshapes.shx\n  4\n\n  0\nENDTAB\n"
                       "  0\nTABLE\n  2\nDIMSTYLE\n 70\n1\n"
                       "  0\nDIMSTYLE\n  2\nSTANDARD\n 70\n0\n  3\n\n  4\n\n  5\nARROW\n  6\n\n"
                       "  7\nDOT\n 40\n1.0\n 41\n0.18\n  0\nENDTAB\n"
                       "  0\nENDSEC\n"
                       "  0\nSECTION\n  2\nBLOCKS\n";
    // One picture block for each dimension below, *D1 to *D7, so no two dimensions share one.
    for (int i = 1; i <= 7; ++i)
        text += block("*D" + std::to_string(i));
    // ARROW is there for the dimension style to link, and CELL for the INSERT that repeats it in
    // columns and rows.
    text += block("ARROW") + block("CELL");
    // The extended data (1001, 1000) belong to the BLOCK itself, as they stand before its first
    // entity. The ATTDEF with tag NR matches the ATTRIB of the INSERT of this block further down.
    text += "  0\nBLOCK\n  8\n0\n  2\nTAGGED\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
            "1001\nACAD\n1000\nnote\n"
            "  0\nATTDEF\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.5\n  1\n\n  3\nNumber\n"
            "  2\nNR\n 70\n0\n  0\nENDBLK\n  8\n0\n"
            "  0\nENDSEC\n"
            "  0\nSECTION\n  2\nENTITIES\n";
    // Type 0 is the one dimension here with a group 12 point and an angle in group 50. The first
    // constant is wrapped in std::string because two character pointers cannot be added.
    text += dimension(0, "*D1",
                      std::string(" 12\n0.0\n 22\n0.0\n 32\n0.0\n") + kPoint13 + kPoint14 +
                          " 50\n0.0\n");
    text += dimension(1, "*D2", std::string(kPoint13) + kPoint14);
    text += dimension(2, "*D3", std::string(kPoint13) + kPoint14 + kPoint15 + kPoint16);
    // Types 3 and 4 carry the same groups, so only the value of group 70 can tell which marker
    // each needs.
    text += dimension(3, "*D4", std::string(kPoint15) + " 40\n0.0\n");
    text += dimension(4, "*D5", std::string(kPoint15) + " 40\n0.0\n");
    text += dimension(5, "*D6", std::string(kPoint13) + kPoint14 + kPoint15);
    // 70 is 64 + 6: the low part gives type 6, ordinate, and 64 is a flag on top. The type must be
    // taken without the flag, while the whole 70 is written back.
    text += dimension(70, "*D7", std::string(kPoint13) + kPoint14);
    // The SOLID repeats its third corner (0, 1) as its fourth, which makes it a triangle, while
    // the TRACE has four different corners. The POLYLINE has flag 16, a polygon mesh, of 2 by 2
    // vertices, so four VERTEX records must follow.
    text += "  0\nSHAPE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n2.0\n  2\nBOX\n 50\n10.0\n"
            "  0\nTRACE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n0.0\n 22\n1.0\n 32\n0.0\n 13\n1.0\n 23\n1.0\n 33\n0.0\n"
            "  0\nSOLID\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n0.0\n 22\n1.0\n 32\n0.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n"
            "  0\n3DFACE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n1.0\n 22\n1.0\n 32\n1.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n"
            "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n16\n 71\n2\n"
            " 72\n2\n";
    // Each string holds x, the group code 20 and y, so it fits between the fixed parts of the
    // record. Flag 64 marks a vertex of a mesh. The last corner, (1, 1) at height 0.5, is the one
    // looked for in the saved text.
    for (const char* corner : {"0.0\n 20\n0.0", "0.0\n 20\n1.0", "1.0\n 20\n0.0", "1.0\n 20\n1.0"})
        text += std::string("  0\nVERTEX\n  8\n0\n 10\n") + corner + "\n 30\n0.5\n 70\n64\n";
    // The first SEQEND closes the mesh; the INSERT of TAGGED announces attributes with group 66
    // and needs a SEQEND of its own. CELL is inserted as 3 columns by 2 rows, 10 and 5 apart. The
    // VIEWPORT keeps its view settings in extended data, whose 1002 braces must stay balanced.
    text += "  0\nSEQEND\n  8\n0\n"
            "  0\nINSERT\n  8\n0\n 66\n1\n  2\nTAGGED\n 10\n20.0\n 20\n0.0\n 30\n0.0\n"
            "  0\nATTRIB\n  8\n0\n 10\n20.0\n 20\n0.0\n 30\n0.0\n 40\n2.5\n  1\n7\n  2\nNR\n"
            " 70\n0\n  0\nSEQEND\n  8\n0\n"
            "  0\nINSERT\n  8\n0\n  2\nCELL\n 10\n30.0\n 20\n0.0\n 30\n0.0\n 70\n3\n 71\n2\n"
            " 44\n10.0\n 45\n5.0\n"
            "  0\nVIEWPORT\n  8\n0\n 67\n1\n 10\n1.0\n 20\n1.0\n 30\n0.0\n 40\n10.0\n 41\n10.0\n"
            " 68\n1\n 69\n1\n1001\nACAD\n1000\nMVIEW\n1002\n{\n1070\n16\n1010\n0.0\n1020\n0.0\n"
            "1030\n0.0\n1010\n0.0\n1020\n0.0\n1030\n1.0\n1040\n0.0\n1040\n1.0\n1040\n0.0\n"
            "1040\n0.0\n1040\n50.0\n1040\n0.0\n1040\n0.0\n1070\n0\n1070\n100\n1070\n0\n"
            "1070\n0\n1070\n0\n1070\n0\n1070\n0\n1070\n0\n1040\n0.0\n1040\n0.0\n1040\n0.0\n"
            "1040\n10.0\n1040\n10.0\n1040\n10.0\n1040\n10.0\n1070\n0\n1002\n{\n1002\n}\n"
            "1002\n}\n"
            "  0\nENDSEC\n  0\nEOF\n";
    return text;
}

TEST(DxfOldRelease, KeptEntitiesGetTheSubclassMarkersOfTheReleaseSaved)
{
    std::vector<std::string> warnings;
    auto db = readDxfString(oldDrawing(), &warnings);
    ASSERT_TRUE(db) << db.error().message;
    // Nothing in the drawing may cause a warning, including the empty arrow name and DOT, which
    // has no block.
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    const std::string saved = writeDxfString(**db);
    EXPECT_TRUE(oldContains(saved, "$ACADVER\n  1\nAC1015\n"));
    // The newlines on both sides make this match only a handle that is exactly 0, not one that
    // merely starts or ends with that digit.
    EXPECT_FALSE(oldContains(saved, "\n  5\n0\n")) << "an object without handle";

    // Common part first (in the order read), then the type's own part or parts.
    const std::string head = "100\nAcDbDimension\n  2\n";
    // Starts with the newline that ends the picture's name and stops right after the code 70, so
    // the type's number can be put in between this and `tail`. For *D2 the joined text runs on as
    // " 70", "1", "  1", an empty line, "  3", "STANDARD".
    const std::string common = "\n 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n1.5\n 21\n5.25\n 31\n0.0\n"
                               " 70\n";
    const std::string tail = "\n  1\n\n  3\nSTANDARD\n";
    const std::string p13 = kPoint13, p14 = kPoint14, p15 = kPoint15, p16 = kPoint16;
    // Each case is one unbroken stretch of text, so an extra, missing or moved group inside it
    // fails. The rotated dimension gets two markers: its points and its angle stay under the
    // aligned one, and the rotated marker follows with nothing after it.
    const std::string cases[] = {
        head + "*D1" + common + "0" + tail + "100\nAcDbAlignedDimension\n 12\n0.0\n 22\n0.0\n" +
            " 32\n0.0\n" + p13 + p14 + " 50\n0.0\n100\nAcDbRotatedDimension\n",
        head + "*D2" + common + "1" + tail + "100\nAcDbAlignedDimension\n" + p13 + p14,
        head + "*D3" + common + "2" + tail + "100\nAcDb2LineAngularDimension\n" + p13 + p14 + p15 +
            p16,
        head + "*D4" + common + "3" + tail + "100\nAcDbDiametricDimension\n" + p15 + " 40\n0.0\n",
        head + "*D5" + common + "4" + tail + "100\nAcDbRadialDimension\n" + p15 + " 40\n0.0\n",
        head + "*D6" + common + "5" + tail + "100\nAcDb3PointAngularDimension\n" + p13 + p14 + p15,
        head + "*D7" + common + "70" + tail + "100\nAcDbOrdinateDimension\n" + p13 + p14,
    };
    for (const std::string& expected : cases)
        EXPECT_TRUE(oldContains(saved, expected)) << expected;
    // The marker has to stand directly before the first group of the type's own part. The lines
    // below check the same for the mesh, its vertices, the viewport and the array.
    EXPECT_TRUE(oldContains(saved, "100\nAcDbShape\n 10\n5.0\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbPolygonMesh\n 66\n1\n"));
    // A mesh vertex takes two markers in a row, the general vertex one and then the one for its
    // kind.
    EXPECT_TRUE(oldContains(saved, "100\nAcDbVertex\n100\nAcDbPolygonMeshVertex\n 10\n1.0\n"
                                   " 20\n1.0\n 30\n0.5\n 70\n64\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbViewport\n 10\n1.0\n"));
    // The column and row counts of 3 and 2 make this insert an array, which has a marker of its
    // own.
    EXPECT_TRUE(oldContains(saved, "100\nAcDbMInsertBlock\n  2\nCELL\n"));
    // The block mark's extended data go to the block's record, where later releases keep them.
    EXPECT_TRUE(oldContains(saved, "  2\nTAGGED\n 70\n0\n280\n1\n1001\nACAD\n1000\nnote\n"));

    // The dimension style links its arrow block; the empty name goes, the built-in one stays.
    const std::string arrow = (*db)->findBlock("ARROW").handle().toString();
    // The link in group 342 takes the place of the name in group 5 and carries the handle of
    // ARROW's record. Group 6 is gone, and DOT stays a name because there is no block to link.
    EXPECT_TRUE(oldContains(saved, "  3\n\n  4\n\n342\n" + arrow + "\n  7\nDOT\n 40\n1.0\n"))
        << saved.substr(saved.find("AcDbDimStyleTableRecord"), 200);

    // Saved again, the text is the same; other readers open it with all of it.
    auto again = readDxfString(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(writeDxfString(**again), saved);
    const fs::path dir = fs::temp_directory_path() / ("tvx_old_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path original = dir / "r12.dxf", written = dir / "saved.dxf";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the checks open it.
    std::ofstream(original) << oldDrawing();
    std::ofstream(written) << saved;
    test::expectIndependentCheckPasses(written);
    test::expectSameInIndependentReader(original, written);
    // After a failure both files stay in the folder, so they can be compared by hand.
    if (!HasFailure())
        fs::remove_all(dir);
}

TEST(DxfOldRelease, DimensionStylesGainTheStandardStyleDimensionsFallBackTo)
{
    // The only style is "ISO"; the dimension names none, so it uses "Standard".
    const std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                             "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nDIMSTYLE\n 70\n1\n"
                             "  0\nDIMSTYLE\n  2\nISO\n 70\n0\n 41\n2.5\n  0\nENDTAB\n  0\nENDSEC\n"
                             "  0\nSECTION\n  2\nBLOCKS\n" +
                             block("*D1") +
                             "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                             "  0\nDIMENSION\n  8\n0\n  2\n*D1\n 10\n0.0\n 20\n5.0\n 30\n0.0\n"
                             " 70\n1\n 13\n0.0\n 23\n0.0\n 33\n0.0\n 14\n3.0\n 24\n0.0\n 34\n0.0\n"
                             "  0\nENDSEC\n  0\nEOF\n";
    auto db = readDxfString(text);
    ASSERT_TRUE(db) << db.error().message;
    const std::string saved = writeDxfString(**db);
    EXPECT_TRUE(oldContains(saved, "  2\nDIMSTYLE\n"));
    // ISO is the one style read; with Standard added the table's count rises from 1 to 2.
    EXPECT_TRUE(oldContains(saved, " 70\n2\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbDimStyleTableRecord\n  2\nISO\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbDimStyleTableRecord\n  2\nStandard\n 70\n0\n"));
    auto again = readDxfString(saved);
    ASSERT_TRUE(again) << again.error().message;
    // Equal text also shows that reading a drawing which already has Standard does not add it a
    // second time.
    EXPECT_EQ(writeDxfString(**again), saved);
    const fs::path path =
        fs::temp_directory_path() / ("tvx_old_standard_" + std::to_string(::getpid()) + ".dxf");
    std::ofstream(path) << saved;
    test::expectIndependentCheckPasses(path);
    if (!HasFailure())
        fs::remove(path);
}

// A drawing as R14 writes it: markers and handles, a dimension style naming its arrow blocks
// (5, 6, 7) and the arrow blocks themselves, one of them drawn by a dimension's picture.
std::string r14Drawing()
{
    // Turns code and value pairs into DXF text, two lines for each pair. An empty value still
    // writes its own empty line, without which all later pairs would be read out of step.
    auto g = [](std::initializer_list<std::pair<int, const char*>> groups) {
        std::string out;
        for (const auto& [code, value] : groups) {
            const std::string c = std::to_string(code);
            // Codes are padded on the left to three characters: 0 becomes "  0", 70 becomes " 70"
            // and 100 stays as it is. The size is tested first because the subtraction is unsigned
            // and would wrap to a huge count for a code of four digits.
            out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + "\n" + value + "\n";
        }
        return out;
    };
    auto record = [&](const char* handle, const char* name) {
        return g({{0, "BLOCK_RECORD"},
                  {5, handle},
                  {100, "AcDbSymbolTableRecord"},
                  {100, "AcDbBlockTableRecord"},
                  {2, name}});
    };
    auto blockOf = [&](const char* begin, const char* name, const std::string& entities,
                       const char* end) {
        // `begin` and `end` are the handles of BLOCK and ENDBLK, and `entities` is finished text
        // placed between them. A name starting with '*' gets flag 1, any other 0.
        return g({{0, "BLOCK"},
                  {5, begin},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbBlockBegin"},
                  {2, name},
                  {70, name[0] == '*' ? "1" : "0"},
                  {10, "0.0"},
                  {20, "0.0"},
                  {30, "0.0"},
                  {3, name},
                  {1, ""}}) +
               entities +
               g({{0, "ENDBLK"}, {5, end}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}});
    };
    auto line = [&](const char* handle, const char* x1, const char* y1, const char* x2,
                    const char* y2) {
        return g({{0, "LINE"},
                  {5, handle},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbLine"},
                  {10, x1},
                  {20, y1},
                  {30, "0.0"},
                  {11, x2},
                  {21, y2},
                  {31, "0.0"}});
    };
    // Handles are hexadecimal; every one used below is unique and lower than the seed 100. The
    // style has its own handle in group 105, since group 5 holds an arrow block's name. It also
    // stands before the BLOCK_RECORD table, so the names refer to records that come later in the
    // text.
    std::string text = g({{0, "SECTION"},
                          {2, "HEADER"},
                          {9, "$ACADVER"},
                          {1, "AC1014"},
                          {9, "$HANDSEED"},
                          {5, "100"},
                          {0, "ENDSEC"},
                          {0, "SECTION"},
                          {2, "TABLES"},
                          {0, "TABLE"},
                          {2, "DIMSTYLE"},
                          {5, "A"},
                          {100, "AcDbSymbolTable"},
                          {70, "1"},
                          {0, "DIMSTYLE"},
                          {105, "1E"},
                          {100, "AcDbSymbolTableRecord"},
                          {100, "AcDbDimStyleTableRecord"},
                          {2, "ARCH"},
                          {70, "0"},
                          {3, ""},
                          {4, ""},
                          {5, "_ARCHTICK"},
                          {6, "_BOXBLANK"},
                          {7, "_BOXFILLED"},
                          {40, "1.0"},
                          {173, "1"},
                          {0, "ENDTAB"},
                          {0, "TABLE"},
                          {2, "BLOCK_RECORD"},
                          {5, "1"},
                          {100, "AcDbSymbolTable"},
                          {70, "7"}});
    // Seven records, as the table's group 70 announces. Handles 22, 23 and 24 are the ones the
    // saved style must link to.
    text += record("20", "*MODEL_SPACE") + record("21", "*PAPER_SPACE") +
            record("22", "_ARCHTICK") + record("23", "_BOXBLANK") + record("24", "_BOXFILLED") +
            record("25", "_CLOSED") + record("26", "*D0");
    text += g({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});
    text += blockOf("30", "*MODEL_SPACE", "", "31") + blockOf("32", "*PAPER_SPACE", "", "33");
    text += blockOf("34", "_ARCHTICK", line("35", "-0.5", "-0.5", "0.5", "0.5"), "36");
    text += blockOf(
        "37", "_BOXBLANK",
        line("38", "-0.5", "-0.5", "0.5", "-0.5") + line("39", "0.5", "-0.5", "0.5", "0.5"), "3A");
    text += blockOf("3B", "_BOXFILLED", line("3C", "-0.5", "0.0", "-1.0", "0.0"), "3D");
    // No dimension style names this block, so it has to be kept for its own sake.
    text += blockOf("3E", "_CLOSED", line("3F", "0.0", "0.0", "-1.0", "0.1667"), "40");
    // The picture inserts _ARCHTICK, so that block is used both by the style and by an entity.
    text += blockOf("41", "*D0",
                    line("42", "0.0", "0.0", "10.0", "0.0") + g({{0, "INSERT"},
                                                                 {5, "43"},
                                                                 {100, "AcDbEntity"},
                                                                 {8, "0"},
                                                                 {100, "AcDbBlockReference"},
                                                                 {2, "_ARCHTICK"},
                                                                 {10, "0.0"},
                                                                 {20, "0.0"},
                                                                 {30, "0.0"}}),
                    "44");
    text += g({{0, "ENDSEC"},
               {0, "SECTION"},
               {2, "ENTITIES"},
               {0, "DIMENSION"},
               {5, "50"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbDimension"},
               {2, "*D0"},
               {10, "10.0"},
               {20, "0.0"},
               {30, "0.0"},
               {11, "5.0"},
               {21, "0.5"},
               {31, "0.0"},
               {70, "0"},
               {1, ""},
               {3, "ARCH"},
               {100, "AcDbAlignedDimension"},
               {13, "0.0"},
               {23, "0.0"},
               {33, "0.0"},
               {14, "10.0"},
               {24, "0.0"},
               {34, "0.0"},
               {100, "AcDbRotatedDimension"},
               {0, "ENDSEC"},
               {0, "EOF"}});
    return text;
}

TEST(DxfOldRelease, ArrowBlocksOfAnR14DimensionStyleAreKeptAndLinked)
{
    std::vector<std::string> warnings;
    auto db = readDxfString(r14Drawing(), &warnings);
    ASSERT_TRUE(db) << db.error().message;
    // The message is only evaluated when the check fails, and then the list has a first entry.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::string saved = writeDxfString(**db);
    // The style links the blocks' records, as AC1015 does, instead of naming them.
    EXPECT_TRUE(oldContains(saved, "  2\nARCH\n 70\n0\n  3\n\n  4\n\n342\n22\n343\n23\n344\n24\n"));
    // The name may still appear under other codes, such as the block's own group 2; only group 5
    // must not hold it.
    EXPECT_FALSE(oldContains(saved, "  5\n_ARCHTICK\n"));
    // Every arrow block is there with its own drawing, and the dimension's picture inserts it.
    for (const char* name : {"_ARCHTICK", "_BOXBLANK", "_BOXFILLED", "_CLOSED"}) {
        SCOPED_TRACE(name);
        const auto* block = cast<BlockTableRecord>((*db)->findBlock(name).object());
        ASSERT_TRUE(block);
        // _BOXBLANK is drawn with two lines and the others with one, so the counts show that no
        // block lost or gained entities.
        EXPECT_EQ(block->entityIds().size(), std::string(name) == "_BOXBLANK" ? 2u : 1u);
    }
    auto again = readDxfString(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(writeDxfString(**again), saved);

    const fs::path dir = fs::temp_directory_path() / ("tvx_r14_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "r14.dxf") << r14Drawing();
    std::ofstream(dir / "saved.dxf") << saved;
    test::expectIndependentCheckPasses(dir / "saved.dxf");
    test::expectSameInIndependentReader(dir / "r14.dxf", dir / "saved.dxf");
    // The independent reader finds the arrows by the links.
    const tvxtest::PythonRun arrows =
        tvxtest::runPythonSnippet("import sys, ezdxf\n"
                                  "s = ezdxf.readfile(sys.argv[1]).dimstyles.get('ARCH')\n"
                                  "print(s.dxf.dimblk, s.dxf.dimblk1, s.dxf.dimblk2)\n",
                                  {(dir / "saved.dxf").string()});
    // Where Python reports that it cannot find a module, ezdxf being the one that may not be
    // installed, the comparison is skipped instead of failing.
    if (arrows.output.find("No module named") == std::string::npos) {
        EXPECT_EQ(arrows.output, "_ARCHTICK _BOXBLANK _BOXFILLED\n");
    }
    if (!HasFailure())
        fs::remove_all(dir);
}

} // namespace
} // namespace host::dxf
