// cadhost with the manifold generators on a fresh user folder: a heating and a sprinkler manifold
// generated and placed, and a second heating manifold that reuses the first one's block.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One block reference as read back from the saved drawing; the scale holds the x factor only, so y
// and z are not compared.
struct GeneratedManifold {
    std::string block;
    host::geom::Point3d at;
    double scale = 0;
    std::string layer;
};

} // namespace

TEST(ManifoldGeneratorSuite, HeatingAndSprinklerManifoldsArePlacedAndTheirBlockReused)
{
    e2e::TempFolder folder;
    // The home has to outlive the run, so it is a named local like the output folder and not a
    // temporary in the call.
    e2e::TempFolder home;
    const fs::path out = folder / "manifold_generators.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), e2e::readText(e2e::scriptPath("manifold_generators.scr")),
        {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("nicht verfügbar")) << result.transcript;

    const auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    std::vector<GeneratedManifold> placed;
    // Keyed by block name, so both heating references share one entry; the second pass just writes
    // the same count again.
    std::map<std::string, int> points;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        // Opening an entity of another kind as a block reference gives an empty pointer, so lines
        // or texts in model space are skipped.
        if (!ref)
            continue;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        placed.push_back({block->name(), ref->position(), ref->scaleFactors().sx, ref->layer()});
        int count = 0;
        // Connection points are counted as attribute definitions in the block itself, not as
        // attributes on the placed reference.
        for (host::db::ObjectId e : block->entityIds())
            if (host::db::ObjectPtr<host::db::AttributeDefinition> def(e); def)
                ++count;
        points[block->name()] = count;
    }
    // Fatal on purpose: the loop below indexes placed by the three expected entries.
    ASSERT_EQ(placed.size(), 3u) << result.transcript;
    // Compared in model space order. The third entry repeats the first name, so a second heating
    // block under a new name would fail here.
    const std::vector<std::pair<std::string, host::geom::Point3d>> expected = {
        {"H_VERTEILER_5_200", {0, 0, 0}},
        {"B_VERTEILER_3_150", {0, 2000, 0}},
        {"H_VERTEILER_5_200", {5000, 0, 0}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(placed[i].block, expected[i].first) << i;
        EXPECT_TRUE(placed[i].at.isEqualTo(expected[i].second)) << i;
        EXPECT_DOUBLE_EQ(placed[i].scale, 1.0) << i;
        EXPECT_NE(placed[i].layer, "0") << "on the symbol layer";
    }
    // 2 x 5 + 2 connection points on the heating manifold, 3 + 2 on the sprinkler manifold.
    EXPECT_EQ(points["H_VERTEILER_5_200"], 12);
    EXPECT_EQ(points["B_VERTEILER_3_150"], 5);

    e2e::checkDrawingAndPicture(out, "manifold_generators.png");
}
