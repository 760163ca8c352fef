// BP_DimWall in cadhost on a pre-wall with a window, built and framed by commands on a fresh user
// folder: the front chain through the axes of the front verticals and its overall dimension, in
// the plan, on the wall's dimension layer.
#include "tests/e2e/CadhostRun.h"

#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;

TEST(BathsuiteDimensions, APickedPreWallIsDimensionedThroughTheAxesOfItsFrontVerticals)
{
    TempFolder folder;
    TempFolder home;
    const fs::path output = folder / "bemassung.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_dimwall.scr")),
                        {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("failed"), std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.find("ignoriert"), std::string::npos) << result.transcript;
    EXPECT_EQ(independentCheck(output), "");

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<TarvexDim::AlignedDimData> dims;
    std::vector<std::string> layers;
    std::vector<double> verticals; // x of the front verticals' axes
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> e(id);
            if (!e.ok())
                continue;
            if (auto dim = TarvexDim::readAlignedDim(*e)) {
                dims.push_back(*dim);
                layers.push_back(e->layer());
            }
        }
    }
    // In the plan: the chain 20 outside the end profiles' axes, through them and the window's
    // verticals, and the overall dimension a row further out. The wall runs 1000 .. 2000; its
    // end profiles (40 wide, behind 20 of cladding) stand with their axes 40 inside its ends,
    // the window's verticals with theirs 40 outside the window (1350 .. 1650).
    const std::vector<double> chain{1020, 1040, 1310, 1690, 1960, 1980};
    ASSERT_EQ(dims.size(), chain.size()) << result.transcript;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        EXPECT_NEAR(dims[i].first.x, chain[i], 1e-6) << i;
        EXPECT_NEAR(dims[i].second.x, chain[i + 1], 1e-6) << i;
        char text[16];
        std::snprintf(text, sizeof text, "%.0f", chain[i + 1] - chain[i]);
        EXPECT_EQ(dims[i].text, text) << i;
    }
    const TarvexDim::AlignedDimData& overall = dims.back();
    EXPECT_NEAR(overall.first.x, 1020, 1e-6);
    EXPECT_NEAR(overall.second.x, 1980, 1e-6);
    EXPECT_EQ(overall.text, "960");
    // All on the front profiles' axis line (the front face at y 1800, 20 of cladding, half a
    // profile), flat; the lines stand towards the room, a row (8 mm at 1:50) off, the overall
    // one a row further.
    for (const auto& d : dims) {
        EXPECT_NEAR(d.first.y, 1840, 1e-6);
        EXPECT_NEAR(d.first.z, 0, 1e-6);
    }
    EXPECT_NEAR(dims.front().linePoint.y, 1440, 1e-6);
    EXPECT_NEAR(overall.linePoint.y, 1040, 1e-6);
    for (const std::string& layer : layers) {
        EXPECT_NE(layer.find("BEMASSEN"), std::string::npos) << layer;
        EXPECT_EQ(layer, layers.front());
    }
}
