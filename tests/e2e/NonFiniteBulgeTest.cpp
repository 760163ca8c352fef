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
