// A drawing whose polyline and hatch bulges are no finite number, opened in cadhost as a new
// user would: the reader names the straightened segments, and a pick, a crossing window, an
// object snap and PLOT on them work as on straight segments.
#include "tests/e2e/CadhostRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string drawingWithBulge(const std::string& bulge)
{
    const std::string lw =
        "0\nLWPOLYLINE\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n3\n70\n0\n"
        "10\n0\n20\n0\n42\n" +
        bulge + "\n10\n10\n20\n0\n42\n0.5\n10\n10\n20\n10\n42\n" + bulge + "\n";
    const std::string hatch =
        "0\nHATCH\n5\n46\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
        "210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n1\n73\n1\n93\n3\n"
        "10\n20\n20\n0\n42\n" +
        bulge + "\n10\n30\n20\n0\n42\n0.5\n10\n30\n20\n10\n42\n" + bulge +
        "\n97\n0\n75\n0\n76\n1\n98\n0\n";
    return "0\nSECTION\n2\nENTITIES\n" + lw + hatch + "0\nENDSEC\n0\nEOF\n";
}

} // namespace

TEST(NonFiniteBulge, PickWindowSnapAndPlotOnStraightenedSegments)
{
    e2e::TempFolder folder;
    for (const char* bulge : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(bulge);
        const fs::path drawing = folder / (std::string("bulge-") + bulge + ".dxf");
        std::ofstream(drawing) << drawingWithBulge(bulge);
        const fs::path pdf = folder / (std::string("bulge-") + bulge + ".pdf");
        const fs::path out = folder / (std::string("bulge-") + bulge + "-out.dxf");
        const e2e::TempFolder home;
        // LIST picks the first (straightened) segment, ERASE takes both by a crossing window and
        // U brings them back, LINE snaps to the polyline's first end, PLOT prints both.
        const std::string script = "LIST\n5,0\n\nERASE\nC\n-1,-1\n40,11\n\nU\nLINE\nEND\n0.2,0.1\n"
                                   "50,50\n\n#file " +
                                   pdf.string() + "\nPLOT\n";
        const e2e::CadhostResult run = e2e::runCadhostFresh(
            folder, home.path(), script, {"-i", drawing.string(), "-o", out.string()});
        std::printf("bulge %s: %.1f s, %ld MB peak\n", bulge, run.seconds,
                    run.peakKilobytes / 1024);
        ASSERT_EQ(run.status, 0) << run.transcript << run.errors;
        EXPECT_LT(run.seconds, 20.0);
        EXPECT_LT(run.peakKilobytes, 512 * 1024);
        for (const char* named : {"LWPOLYLINE has 2 bulges that are no finite number",
                                  "HATCH has 2 bulges that are no finite number"})
            EXPECT_TRUE(run.hasLine(named)) << named << "\n" << run.transcript;
        EXPECT_TRUE(run.hasLine("LWPOLYLINE")) << run.transcript;
        EXPECT_FALSE(run.hasLine("No endpoint found")) << run.transcript;
        EXPECT_TRUE(run.hasLine("Plotted to " + pdf.string())) << run.transcript;
        EXPECT_TRUE(fs::exists(pdf));
        EXPECT_EQ(e2e::independentCheck(out), "");
        // Nothing the file held as no number is written back.
        const std::string saved = e2e::readText(out);
        EXPECT_EQ(saved.find("\nnan\n"), std::string::npos);
        EXPECT_EQ(saved.find("inf\n"), std::string::npos);
    }
}

// Values at the edge of a double, typed or read, as a user meets them: a header variable spelled
// without "$", a text height below the normal doubles, a scale whose view is no number, points
// further apart than a double holds. Each is answered with a message or read as usual, never
// shown as "nan" or saved as infinity.
TEST(NonFiniteBulge, ValuesAtTheEdgeOfADoubleAreAnsweredNotShownAsNan)
{
    e2e::TempFolder folder;
    const fs::path drawing = folder / "angbase.dxf";
    std::ofstream(drawing) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\nANGBASE\n50\nnan\n"
                              "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    const fs::path out = folder / "angbase-out.dxf";
    const e2e::TempFolder home;
    const std::string script = "DIST\n0,0\n3,4\n"
                               "#dialog TextStyle | Style=KLEIN | Height=1e-310 | OK\nSTYLE\n"
                               "ZOOMMSTAB\n1e308\nVIEWSIZE\n"
                               "DIST\n-1e308,0\n1e308,0\n";
    const e2e::CadhostResult run = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", drawing.string(), "-o", out.string()});
    std::printf("edge values: %.1f s, %ld MB peak\n", run.seconds, run.peakKilobytes / 1024);
    ASSERT_LT(run.status, 2) << run.transcript << run.errors;
    EXPECT_TRUE(run.hasLine("Distance = 5.0000,  Angle in XY Plane = 53")) << run.transcript;
    EXPECT_FALSE(run.hasLine("stod")) << run.transcript << run.errors;
    EXPECT_FALSE(run.errors.find("stod") != std::string::npos) << run.errors;
    EXPECT_TRUE(run.hasLine("KLEIN is now the current text style.")) << run.transcript;
    EXPECT_TRUE(run.hasLine("The scale 1:1e+308 is too large for a view; the view is unchanged."))
        << run.transcript;
    EXPECT_TRUE(run.hasLine("The distance is too large for a number; nothing is measured."))
        << run.transcript;
    // The refused header value is named on reading, and no measure shows it.
    EXPECT_TRUE(run.hasLine("ANGBASE nan is no finite number; it is left out")) << run.transcript;
    EXPECT_FALSE(run.hasLine("= nan")) << run.transcript;
    const std::string saved = e2e::readText(out);
    EXPECT_EQ(saved.find("inf\n"), std::string::npos);
    EXPECT_EQ(saved.find("\nnan\n"), std::string::npos);
    EXPECT_EQ(e2e::independentCheck(out), "");
}
