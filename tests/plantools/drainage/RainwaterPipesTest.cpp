// The rainwater pipe tools on a drawing of their own: the connection tube's block, curve and what
// it replaces at its corner, and the U-net's lines with and without chamfer.
#include "plantools/drainage/RainwaterPipes.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "plantools/app/BendGeometry.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace db = host::db;
using P = host::geom::Point3d;
using V = host::geom::Vector3d;

class RainwaterTubeTest : public ::testing::Test {
protected:
    void SetUp() override { plantools::app::settingsStore() = &store; }
    void TearDown() override { plantools::app::settingsStore() = nullptr; }

    db::ObjectId line(const P& a, const P& b) { return ObjektEinfuegen(new db::Line(a, b)); }
    bool alive(db::ObjectId id)
    {
        db::ObjectPtr<db::Entity> entity(id);
        return entity && !entity->isErased();
    }
    std::pair<P, P> ends(db::ObjectId id)
    {
        db::ObjectPtr<db::Line> l(id);
        return {l->start(), l->end()};
    }
    std::string blockName(db::ObjectId id)
    {
        db::ObjectPtr<db::BlockReference> ref(id);
        return ref ? ref->blockName() : std::string();
    }
    // The tube's curve in world coordinates: the block's polyline carried by the reference.
    std::vector<P> curveOf(db::ObjectId tube)
    {
        std::vector<P> out;
        db::ObjectPtr<db::BlockReference> ref(tube);
        if (!ref)
            return out;
        const host::geom::Matrix3d toWorld = ref->blockTransform();
        db::ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
        for (db::ObjectId id : block->entityIds())
            if (db::ObjectPtr<db::Polyline3d> poly(id); poly)
                for (db::ObjectId v : poly->vertexIds())
                    if (db::ObjectPtr<db::Vertex> vertex(v); vertex)
                        out.push_back(vertex->position().transformedBy(toWorld));
        return out;
    }
    // A fitting standing at the point with its marker circle round it.
    std::pair<db::ObjectId, db::ObjectId> fittingAt(const P& at, double leg)
    {
        if (drawing.database.findBlock("FIT_B90").isNull()) {
            db::ObjectPtr<db::SymbolTable> blocks(drawing.database.blockTableId(),
                                                  db::OpenMode::ForWrite);
            (void)blocks->add(std::make_unique<db::BlockTableRecord>("FIT_B90"));
        }
        const db::ObjectId fitting =
            ObjektEinfuegen(new db::BlockReference(at, drawing.database.findBlock("FIT_B90")));
        const db::ObjectId marker = ObjektEinfuegen(new db::Circle(at, V::kZAxis, leg));
        return {fitting, marker};
    }

    TestDrawing drawing;
    TARVEXVARS store{&drawing.database};
};

TEST_F(RainwaterTubeTest, ARightAngledCornerBecomesATubeFromTheDrainPipesFarEndToThePickedPoint)
{
    // The drain's pipe comes down y from (0,1000) to the corner at the origin; the collecting
    // pipe runs along x to 3000. The tube ends at 2000 on it: legs 1000 and 2000.
    const db::ObjectId drainPipe = line(P(0, 1000, 0), P(0, 0, 0));
    const db::ObjectId collecting = line(P(0, 0, 0), P(3000, 0, 0));
    const db::ObjectId tube = DG::insertRainwaterTube(drainPipe, collecting, P(2000, 0, 0));
    ASSERT_FALSE(tube.isNull());
    EXPECT_EQ(blockName(tube), "S_TUBE_1000_2000");
    EXPECT_FALSE(alive(drainPipe));
    ASSERT_TRUE(alive(collecting));
    EXPECT_EQ(ends(collecting).first, P(2000, 0, 0));
    EXPECT_EQ(ends(collecting).second, P(3000, 0, 0));

    // 21 points of the Hermite curve from (0,1000) to (2000,0), leaving down y with a tangent
    // of the other leg's length 2000 and arriving along x with one of 1000.
    const std::vector<P> curve = curveOf(tube);
    ASSERT_EQ(curve.size(), 21u);
    std::vector<P> expected;
    sampleHermiteCurve({P(0, 1000, 0), P(2000, 0, 0)}, {V(0, -2000, 0), V(1000, 0, 0)}, expected);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        SCOPED_TRACE(i);
        expectNearPoint(curve[i], expected[i], 1e-6);
    }
    // The tags at the tube's ends, invisible, 10 high.
    db::ObjectPtr<db::BlockReference> ref(tube);
    db::ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
    int tags = 0;
    for (db::ObjectId id : block->entityIds())
        if (db::ObjectPtr<db::AttributeDefinition> tag(id); tag) {
            ++tags;
            EXPECT_TRUE(tag->isInvisible());
            EXPECT_DOUBLE_EQ(tag->height(), 10.0);
            expectNearPoint(tag->position().transformedBy(ref->blockTransform()),
                            tag->tag() == "P1" ? P(0, 1000, 0) : P(2000, 0, 0), 1e-6);
        }
    EXPECT_EQ(tags, 2);
}

TEST_F(RainwaterTubeTest, CornersOfOtherAnglesGetBlocksOfTheirOwnAndOnlyTheCornersPartsGo)
{
    // The first corner: a right angle with its bend at the corner and the marker round it; the
    // drain pipe stops 100 short of the corner, the collecting pipe starts 100 after it.
    const db::ObjectId first = line(P(0, 1000, 0), P(0, 100, 0));
    const db::ObjectId firstCollecting = line(P(100, 0, 0), P(3000, 0, 0));
    const auto [bend, marker] = fittingAt(P(0, 0, 0), 100);
    // Another pipe passes through the drain pipe's near end, and a third one ends at the
    // collecting pipe's: neither belongs to the corner.
    const db::ObjectId crossing = line(P(-500, 100, 0), P(500, 100, 0));
    const db::ObjectId ending = line(P(100, -800, 0), P(100, 0, 0));
    // A piece of pipe left between the drain pipe's end and the corner, and a chamfer between
    // the two lines, do belong to it.
    const db::ObjectId stub = line(P(0, 100, 0), P(0, 40, 0));
    const db::ObjectId chamfer = line(P(0, 100, 0), P(100, 0, 0));
    const db::ObjectId tube = DG::insertRainwaterTube(first, firstCollecting, P(2000, 0, 0));
    ASSERT_FALSE(tube.isNull());
    EXPECT_EQ(blockName(tube), "S_TUBE_1000_2000");
    for (db::ObjectId gone : {first, bend, marker, stub, chamfer})
        EXPECT_FALSE(alive(gone));
    for (db::ObjectId kept : {crossing, ending, firstCollecting})
        EXPECT_TRUE(alive(kept));
    EXPECT_EQ(ends(crossing).first, P(-500, 100, 0));
    EXPECT_EQ(ends(crossing).second, P(500, 100, 0));

    // The same legs at 53.13 degrees: a block of its own, whose curve ends where the tube must.
    const P corner(0, -5000, 0);
    const P start = corner + V(600, 800, 0);
    const db::ObjectId second = line(start, corner);
    const db::ObjectId secondCollecting = line(corner, P(3000, -5000, 0));
    const db::ObjectId other = DG::insertRainwaterTube(second, secondCollecting, P(2000, -5000, 0));
    ASSERT_FALSE(other.isNull());
    EXPECT_EQ(blockName(other), "S_TUBE_1000_2000_5313");
    const std::vector<P> curve = curveOf(other);
    ASSERT_EQ(curve.size(), 21u);
    expectNearPoint(curve.front(), start, 1e-6);
    expectNearPoint(curve.back(), P(2000, -5000, 0), 1e-6);
    // A third corner like the first reuses its block.
    const db::ObjectId third = line(P(0, -9000, 0), P(0, -10000, 0));
    const db::ObjectId thirdCollecting = line(P(0, -10000, 0), P(2500, -10000, 0));
    const db::ObjectId again = DG::insertRainwaterTube(third, thirdCollecting, P(2000, -10000, 0));
    EXPECT_EQ(blockName(again), "S_TUBE_1000_2000");
    expectNearPoint(curveOf(again).back(), P(2000, -10000, 0), 1e-6);
}

TEST_F(RainwaterTubeTest, LinesThatMakeNoCornerChangeNothing)
{
    const db::ObjectId a = line(P(0, 0, 0), P(0, 1000, 0));
    const db::ObjectId parallel = line(P(500, 0, 0), P(500, 1000, 0));
    EXPECT_TRUE(DG::insertRainwaterTube(a, parallel, P(500, 500, 0)).isNull());
    EXPECT_TRUE(DG::insertRainwaterTube(a, a, P(0, 500, 0)).isNull());
    // The picked point on the corner itself leaves no second leg.
    const db::ObjectId b = line(P(0, 0, 0), P(2000, 0, 0));
    EXPECT_TRUE(DG::insertRainwaterTube(a, b, P(0, 0, 0)).isNull());
    for (db::ObjectId id : {a, parallel, b})
        EXPECT_TRUE(alive(id));
    EXPECT_EQ(ends(b).first, P(0, 0, 0));
    EXPECT_EQ(ends(a).second, P(0, 1000, 0));
}

TEST_F(RainwaterTubeTest, ACollectingPipeTakenUpWholeByTheTubeGoes)
{
    const db::ObjectId a = line(P(0, 1000, 0), P(0, 0, 0));
    const db::ObjectId b = line(P(0, 0, 0), P(1500, 0, 0));
    EXPECT_FALSE(DG::insertRainwaterTube(a, b, P(1500, 0, 0)).isNull());
    EXPECT_FALSE(alive(a));
    EXPECT_FALSE(alive(b));
}

// The lines of a U-net block as (start, end).
std::vector<std::pair<P, P>> uNetLines(db::Database& database, double chamfer)
{
    db::ObjectId id;
    {
        db::ObjectPtr<db::SymbolTable> blocks(database.blockTableId(), db::OpenMode::ForWrite);
        id = *blocks->add(std::make_unique<db::BlockTableRecord>(
            DG::uNetzBlockName(5000, 3000, 3000, static_cast<int>(chamfer))));
    }
    db::ObjectPtr<db::BlockTableRecord> record(id, db::OpenMode::ForWrite);
    DG::buildUNetzGeometry(*record, 5000, 3000, 3000, chamfer);
    std::vector<std::pair<P, P>> out;
    for (db::ObjectId entity : record->entityIds())
        if (db::ObjectPtr<db::Line> l(entity); l)
            out.emplace_back(l->start(), l->end());
    return out;
}

TEST(RainwaterTubeName, LegsAndTurnsThatAreNoFiniteNumberOrBeyondAnIntStayDefined)
{
    const double nan = std::nan(""), inf = INFINITY;
    const double quarter = std::numbers::pi / 2;
    struct Row {
        double first, second, angle;
        const char* name;
    };
    const Row rows[] = {
        {1000, 2000, quarter, "S_TUBE_1000_2000"},
        {1000.9, 2000, 0.9273, "S_TUBE_1000_2000_5313"},
        {nan, 2000, quarter, "S_TUBE_0_2000"},
        {inf, -inf, quarter, "S_TUBE_2147483647_-2147483647"},
        {1e300, -1e300, quarter, "S_TUBE_2147483647_-2147483647"},
        // A turn that is no number, or beyond any a drawing keeps, names none.
        {1000, 2000, nan, "S_TUBE_1000_2000_0"},
        {1000, 2000, inf, "S_TUBE_1000_2000_0"},
        {1000, 2000, -inf, "S_TUBE_1000_2000_0"},
        {1000, 2000, 1e300, "S_TUBE_1000_2000_0"},
        {1000, 2000, -1e300, "S_TUBE_1000_2000_0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(DG::tubeBlockName(r.first, r.second, r.angle), r.name);
    }
}

TEST(UNetz, SixLinesWithoutChamferTenWithIt)
{
    EXPECT_EQ(DG::uNetzBlockName(5000, 3000, 3000, 200), "UNETZ_5000_3000_3000_200");
    TestDrawing drawing;
    const auto plain = uNetLines(drawing.database, 0);
    ASSERT_EQ(plain.size(), 6u);
    // Riser, leg 1, its outlet, the branch leaving the riser 400 below the top, leg 2, outlet.
    const std::pair<P, P> expectedPlain[] = {{P(0, 0, 0), P(0, 0, 5000)},
                                             {P(0, 0, 5000), P(0, 3000, 5000)},
                                             {P(0, 3000, 5000), P(1000, 3000, 5000)},
                                             {P(0, 0, 4600), P(0, -400, 5000)},
                                             {P(0, -400, 5000), P(0, -3000, 5000)},
                                             {P(0, -3000, 5000), P(1000, -3000, 5000)}};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        expectNearPoint(plain[i].first, expectedPlain[i].first);
        expectNearPoint(plain[i].second, expectedPlain[i].second);
    }

    const auto cut = uNetLines(drawing.database, 200);
    ASSERT_EQ(cut.size(), 10u);
    const double f = 200 / std::numbers::sqrt2;
    EXPECT_NEAR(f, 141.42, 0.005);
    // The corner pieces: 200 long at 45 degrees, each leg of them 141.42.
    for (std::size_t i : {0u, 2u, 4u, 8u}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(cut[i].first.distanceTo(cut[i].second), 200.0, 1e-9);
    }
    expectNearPoint(cut[0].first, P(-f, 0, 0));
    expectNearPoint(cut[0].second, P(0, 0, f));
    expectNearPoint(cut[2].second, P(0, f, 5000));
    // The branch to leg 2 leaves the riser 282.84 below its top.
    EXPECT_NEAR(5000 - cut[6].first.z, 282.84, 0.005);
    expectNearPoint(cut[6].second, P(0, -2 * f, 5000));
    expectNearPoint(cut[9].second, P(f + 1000, -3000, 5000));
    expectNearPoint(cut[5].second, P(f + 1000, 3000, 5000));
}

} // namespace
