// cadhost cutting a pre-wall across its length and across its height, the window staying where
// it was; and a wall with its frame mirrored and copied twice in one command, each copy a wall of
// its own with its own frame.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

struct Body {
    std::string layer;
    std::string handle;
    std::vector<Point3d> vertices;
};

std::vector<Body> bodiesOf(host::db::Database& drawing)
{
    std::vector<Body> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok())
            out.push_back({mesh->layer(), mesh->handle().toString(), mesh->vertexPositions()});
    return out;
}

// The wall number of a body's layer ("EG_1_A_02_VWÄNDE_$OHNE$" is wall 2).
int numberOf(const Body& body)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : body.layer + "_") {
        if (c == '_') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts.size() > 3 ? std::atoi(parts[3].c_str()) : -1;
}

bool bodyHasVertex(const Body& body, const Point3d& p)
{
    return std::any_of(body.vertices.begin(), body.vertices.end(),
                       [&](const Point3d& v) { return v.distanceTo(p) < 1e-6; });
}

// The smallest box around the body's vertices: low and high corner.
std::pair<Point3d, Point3d> boxOf(const Body& body)
{
    Point3d low = body.vertices.front();
    Point3d high = low;
    for (const Point3d& v : body.vertices) {
        low = Point3d(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = Point3d(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    return {low, high};
}

// The handle each block reference's wall link names, with the reference's position.
std::multimap<std::string, Point3d> linkedBlocks(host::db::Database& drawing)
{
    std::multimap<std::string, Point3d> out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok())
            continue;
        const host::db::ResultBuffer data = reference->xData("TARVEX_IwEinricht");
        for (const auto& group : data)
            if (group.code() == 1005) {
                const std::string text = group.asString();
                out.emplace(text.empty() ? group.asHandle().toString() : text,
                            reference->position());
                break;
            }
    }
    return out;
}

// The script run as a new user would on the shipped pre-wall (1200 long, 1150 high, 200 deep
// along world X from 1000,2000, the room towards -Y), the drawing written to the output.
CadhostResult runOnPreWall(const TempFolder& folder, const char* script, const fs::path& output)
{
    const TempFolder home;
    const fs::path input = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    return runCadhostFresh(folder, home.path(), readText(scriptPath(script)),
                           {"-i", input.string(), "-o", output.string()});
}

TEST(BathsuiteCutting, PreWallCutAcrossItsLengthAndItsHeightKeepsTheWindowInPlace)
{
    TempFolder folder;
    const fs::path output = folder / "geteilt.dxf";
    const CadhostResult result = runOnPreWall(folder, "bathsuite_cut.scr", output);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Gesamtlänge/höhe der Installationswand: 1200/1150"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Gesamtlänge/höhe der Installationswand: 800/1150"))
        << result.transcript;
    EXPECT_EQ(independentCheck(output), "");

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<Body> bodies = bodiesOf(*drawing);
    ASSERT_EQ(bodies.size(), 3u);
    std::sort(bodies.begin(), bodies.end(),
              [](const Body& a, const Body& b) { return numberOf(a) < numberOf(b); });
    EXPECT_EQ(numberOf(bodies[0]), 1);
    EXPECT_EQ(numberOf(bodies[1]), 2);
    EXPECT_EQ(numberOf(bodies[2]), 3);

    // Wall 1: 1000 to 1400 along X, the full height, no hole.
    EXPECT_EQ(boxOf(bodies[0]), std::make_pair(Point3d(1000, 1800, 0), Point3d(1400, 2000, 1150)));
    EXPECT_EQ(bodies[0].vertices.size(), 8u);
    // Wall 2: 1400 to 2200, up to 850, with the window where it was drawn: 1700 to 1950 along X,
    // 300 to 600 high, through the front (y 1800) and the back (y 2000).
    EXPECT_EQ(boxOf(bodies[1]), std::make_pair(Point3d(1400, 1800, 0), Point3d(2200, 2000, 850)));
    for (const double y : {1800.0, 2000.0})
        for (const double x : {1700.0, 1950.0})
            for (const double z : {300.0, 600.0}) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z));
                EXPECT_TRUE(bodyHasVertex(bodies[1], Point3d(x, y, z)));
            }
    // Wall 3 stands on wall 2: 1400 to 2200, from 850 to 1150.
    EXPECT_EQ(boxOf(bodies[2]),
              std::make_pair(Point3d(1400, 1800, 850), Point3d(2200, 2000, 1150)));
    EXPECT_EQ(bodies[2].vertices.size(), 8u);

    // Every frame block names one of the three walls and lies within it.
    const auto blocks = linkedBlocks(*drawing);
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.layer);
        const auto [low, high] = boxOf(body);
        const auto range = blocks.equal_range(body.handle);
        EXPECT_NE(range.first, range.second);
        for (auto it = range.first; it != range.second; ++it) {
            EXPECT_GE(it->second.x, low.x - 1e-6);
            EXPECT_LE(it->second.x, high.x + 1e-6);
            EXPECT_GE(it->second.z, low.z - 1e-6);
            EXPECT_LE(it->second.z, high.z + 1e-6);
        }
    }
    std::size_t linked = 0;
    for (const Body& body : bodies)
        linked += blocks.count(body.handle);
    EXPECT_EQ(linked, blocks.size()) << "no block names a wall that is gone";
}

TEST(BathsuiteCutting, WallMirroredAndCopiedTwiceGetsANumberAndAFramePerCopy)
{
    TempFolder folder;
    const fs::path output = folder / "kopiert.dxf";
    const CadhostResult result = runOnPreWall(folder, "bathsuite_copy.scr", output);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<Body> bodies = bodiesOf(*drawing);
    ASSERT_EQ(bodies.size(), 4u);
    // In drawing order: the wall, its mirror image, then the two copies.
    const std::pair<Point3d, Point3d> expected[] = {
        {{1000, 1800, 0}, {2200, 2000, 1150}},
        {{-2200, 1800, 0}, {-1000, 2000, 1150}},
        {{1000, -1200, 0}, {2200, -1000, 1150}},
        {{1000, -4200, 0}, {2200, -4000, 1150}},
    };
    const auto blocks = linkedBlocks(*drawing);
    const std::size_t frame = blocks.count(bodies[0].handle);
    ASSERT_GT(frame, 0u);
    for (std::size_t w = 0; w < 4; ++w) {
        SCOPED_TRACE("wall " + std::to_string(w + 1));
        EXPECT_EQ(numberOf(bodies[w]), static_cast<int>(w + 1));
        EXPECT_EQ(boxOf(bodies[w]), expected[w]);
        // Each wall has a whole frame of its own, inside it.
        EXPECT_EQ(blocks.count(bodies[w].handle), frame);
        const auto range = blocks.equal_range(bodies[w].handle);
        for (auto it = range.first; it != range.second; ++it) {
            EXPECT_GE(it->second.x, expected[w].first.x - 1e-6);
            EXPECT_LE(it->second.x, expected[w].second.x + 1e-6);
            EXPECT_GE(it->second.y, expected[w].first.y - 1e-6);
            EXPECT_LE(it->second.y, expected[w].second.y + 1e-6);
        }
    }
    EXPECT_EQ(blocks.size(), 4 * frame);
}

} // namespace
