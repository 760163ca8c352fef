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

bool oldContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A block holding one line, for the dimension pictures and the array cell.
std::string block(const std::string& name)
{
    return "  0\nBLOCK\n  8\n0\n  2\n" + name +
           "\n 70\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n"
           " 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n  0\nENDBLK\n  8\n0\n";
}

// A dimension of each type, with the definition points that type uses.
std::string dimension(int type, const std::string& picture, const std::string& points)
{
    return "  0\nDIMENSION\n  8\n0\n  2\n" + picture +
           "\n 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n1.5\n 21\n5.25\n 31\n0.0\n 70\n" +
           std::to_string(type) + "\n  1\n\n  3\nSTANDARD\n" + points;
}

const char* const kPoint13 = " 13\n0.0\n 23\n0.0\n 33\n0.0\n";
const char* const kPoint14 = " 14\n3.0\n 24\n0.0\n 34\n0.0\n";
const char* const kPoint15 = " 15\n4.0\n 25\n0.0\n 35\n0.0\n";
const char* const kPoint16 = " 16\n2.0\n 26\n2.0\n 36\n0.0\n";

std::string oldDrawing()
{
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
    for (int i = 1; i <= 7; ++i)
        text += block("*D" + std::to_string(i));
    text += block("ARROW") + block("CELL");
    text += "  0\nBLOCK\n  8\n0\n  2\nTAGGED\n 70\n2\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
            "1001\nACAD\n1000\nnote\n"
            "  0\nATTDEF\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n2.5\n  1\n\n  3\nNumber\n"
            "  2\nNR\n 70\n0\n  0\nENDBLK\n  8\n0\n"
            "  0\nENDSEC\n"
            "  0\nSECTION\n  2\nENTITIES\n";
    text += dimension(0, "*D1",
                      std::string(" 12\n0.0\n 22\n0.0\n 32\n0.0\n") + kPoint13 + kPoint14 +
                          " 50\n0.0\n");
    text += dimension(1, "*D2", std::string(kPoint13) + kPoint14);
    text += dimension(2, "*D3", std::string(kPoint13) + kPoint14 + kPoint15 + kPoint16);
    text += dimension(3, "*D4", std::string(kPoint15) + " 40\n0.0\n");
    text += dimension(4, "*D5", std::string(kPoint15) + " 40\n0.0\n");
    text += dimension(5, "*D6", std::string(kPoint13) + kPoint14 + kPoint15);
    text += dimension(70, "*D7", std::string(kPoint13) + kPoint14);
    text += "  0\nSHAPE\n  8\n0\n 10\n5.0\n 20\n5.0\n 30\n0.0\n 40\n2.0\n  2\nBOX\n 50\n10.0\n"
            "  0\nTRACE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n0.0\n 22\n1.0\n 32\n0.0\n 13\n1.0\n 23\n1.0\n 33\n0.0\n"
            "  0\nSOLID\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n0.0\n 22\n1.0\n 32\n0.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n"
            "  0\n3DFACE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n0.0\n 31\n0.0\n"
            " 12\n1.0\n 22\n1.0\n 32\n1.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n"
            "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 70\n16\n 71\n2\n"
            " 72\n2\n";
    for (const char* corner : {"0.0\n 20\n0.0", "0.0\n 20\n1.0", "1.0\n 20\n0.0", "1.0\n 20\n1.0"})
        text += std::string("  0\nVERTEX\n  8\n0\n 10\n") + corner + "\n 30\n0.5\n 70\n64\n";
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
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    const std::string saved = writeDxfString(**db);
    EXPECT_TRUE(oldContains(saved, "$ACADVER\n  1\nAC1015\n"));
    EXPECT_FALSE(oldContains(saved, "\n  5\n0\n")) << "an object without handle";

    // Common part first (in the order read), then the type's own part or parts.
    const std::string head = "100\nAcDbDimension\n  2\n";
    const std::string common = "\n 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n1.5\n 21\n5.25\n 31\n0.0\n"
                               " 70\n";
    const std::string tail = "\n  1\n\n  3\nSTANDARD\n";
    const std::string p13 = kPoint13, p14 = kPoint14, p15 = kPoint15, p16 = kPoint16;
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
    EXPECT_TRUE(oldContains(saved, "100\nAcDbShape\n 10\n5.0\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbPolygonMesh\n 66\n1\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbVertex\n100\nAcDbPolygonMeshVertex\n 10\n1.0\n"
                                   " 20\n1.0\n 30\n0.5\n 70\n64\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbViewport\n 10\n1.0\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbMInsertBlock\n  2\nCELL\n"));
    // The block mark's extended data go to the block's record, where later releases keep them.
    EXPECT_TRUE(oldContains(saved, "  2\nTAGGED\n 70\n0\n280\n1\n1001\nACAD\n1000\nnote\n"));

    // The dimension style links its arrow block; the empty name goes, the built-in one stays.
    const std::string arrow = (*db)->findBlock("ARROW").handle().toString();
    EXPECT_TRUE(oldContains(saved, "  3\n\n  4\n\n342\n" + arrow + "\n  7\nDOT\n 40\n1.0\n"))
        << saved.substr(saved.find("AcDbDimStyleTableRecord"), 200);

    // Saved again, the text is the same; other readers open it with all of it.
    auto again = readDxfString(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(writeDxfString(**again), saved);
    const fs::path dir = fs::temp_directory_path() / ("tvx_old_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path original = dir / "r12.dxf", written = dir / "saved.dxf";
    std::ofstream(original) << oldDrawing();
    std::ofstream(written) << saved;
    test::expectIndependentCheckPasses(written);
    test::expectSameInIndependentReader(original, written);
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
    EXPECT_TRUE(oldContains(saved, " 70\n2\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbDimStyleTableRecord\n  2\nISO\n"));
    EXPECT_TRUE(oldContains(saved, "100\nAcDbDimStyleTableRecord\n  2\nStandard\n 70\n0\n"));
    auto again = readDxfString(saved);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(writeDxfString(**again), saved);
    const fs::path path =
        fs::temp_directory_path() / ("tvx_old_standard_" + std::to_string(::getpid()) + ".dxf");
    std::ofstream(path) << saved;
    test::expectIndependentCheckPasses(path);
    if (!HasFailure())
        fs::remove(path);
}

} // namespace
} // namespace host::dxf
