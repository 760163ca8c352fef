// The IFC import of files whose cost used to grow faster than the file, run by a new user: doors
// standing in no wall, each named in the report, and storeys whose walls stand over one another,
// each outlined; both within seconds and a few hundred megabytes.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/support/IfcGrowthFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kMostSeconds = 20.0 * e2e::kInstrumentedTime;
constexpr long kMostMegabytes = static_cast<long>(500 * e2e::kInstrumentedMemory);

// The file written into the folder and imported through the building manager's page, the summary
// answered "Nein".
e2e::CadhostResult importGrowthFile(const e2e::TempFolder& folder, const fs::path& source,
                                    const std::string& text)
{
    std::ofstream(source, std::ios::binary) << text;
    const e2e::TempFolder home;
    return e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n#dialog CDlgIfcImportSuccessful | Nein\n",
        {});
}

TEST(HousedeskIfcGrowth, OneHundredFiftyThousandDoorsInNoWallAreEachNamedWithinTheGuards)
{
    const e2e::TempFolder folder;
    const fs::path source = folder / "tueren.ifc";
    const int doors = 150'000;
    const e2e::CadhostResult run =
        importGrowthFile(folder, source, tvxtest::ifcStandaloneDoorsFile(doors));
    e2e::expectWithinGuards(run, "IFC import of 150,000 doors standing in no wall", kMostSeconds,
                            kMostMegabytes);
    ASSERT_EQ(run.status, 0) << run.transcript.substr(0, 4000) << run.errors;
    const auto drawing = e2e::readDrawing(fs::path(source).replace_extension("dxf"));
    ASSERT_TRUE(drawing);
    int doorLines = 0;
    bool counted = false;
    for (const tvxReport& report : TvxReportDict::getInstance(drawing.get(), false)->reports()) {
        const std::string text = report.text.str();
        if (text == "IFC-Datei enthält freistehende Türen. Diese können bisher nicht importiert "
                    "werden.")
            ++doorLines;
        if (text.rfind("150000 ", 0) == 0 && text.find("nicht importiert") != std::string::npos)
            counted = true;
    }
    EXPECT_EQ(doorLines, doors);
    EXPECT_TRUE(counted) << "no line counts the 150000 doors left out";
}

TEST(HousedeskIfcGrowth, EightHundredStackedStoreysAreEachOutlinedWithinTheGuards)
{
    const e2e::TempFolder folder;
    const fs::path source = folder / "turm.ifc";
    const int storeys = 800;
    const e2e::CadhostResult run =
        importGrowthFile(folder, source, tvxtest::ifcStackedStoreysFile(storeys));
    e2e::expectWithinGuards(run, "IFC import of 800 storeys whose walls stand over one another",
                            kMostSeconds, kMostMegabytes);
    ASSERT_EQ(run.status, 0) << run.transcript.substr(0, 4000) << run.errors;
    const auto drawing = e2e::readDrawing(fs::path(source).replace_extension("dxf"));
    ASSERT_TRUE(drawing);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    ASSERT_TRUE(space);
    // One outline a storey, at its elevation, round the whole square of its four walls (5240 mm
    // across their outer faces).
    std::set<long> elevations;
    int outlines = 0;
    for (const host::db::ObjectId id : space->entityIds()) {
        tvxDbContourArea contour;
        if (!contour.open(id) || contour.getType() != tvxDbContourArea::kStorey)
            continue;
        ++outlines;
        const auto& points = contour.outline();
        ASSERT_FALSE(points.empty());
        double minX = points[0].x, maxX = points[0].x;
        for (const auto& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        EXPECT_NEAR(maxX - minX, 5240.0, 1.0);
        elevations.insert(std::lround(points[0].z));
    }
    EXPECT_EQ(outlines, storeys);
    EXPECT_EQ(elevations.size(), static_cast<std::size_t>(storeys));
}

} // namespace
