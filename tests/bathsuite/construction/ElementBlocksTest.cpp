// The element blocks in a drawing: profiles in bars, connector blocks chosen and generated, the
// parallel-connector blocks, simplified drawings, and the drawing checked by another reader.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include "bathsuite/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace bathsuite::construction;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Each test inserts elements into the fixture's drawing and reads the result back from the
// database: referencesOf lists the placed references by block name, and blockContents looks inside
// a definition that an insert has generated. The id that insert hands back is null when nothing
// was drawn, so the tests check it before they open the reference.
class ElementBlockDrawing : public ConstructionTestDrawing {
protected:
    ElementBlockDrawing() : ConstructionTestDrawing("bathsuite_element_blocks") {}

    // The references inside a block definition.
    std::vector<Reference> blockContents(const std::string& name)
    {
        // Stays empty when the block is missing, so the callers' size checks fail before a part is
        // indexed.
        std::vector<Reference> found;
        host::db::ObjectPtr<host::db::BlockTableRecord> block(db().findBlock(name));
        if (!block)
            return found;
        // The parts keep the order in which the definition lists them; the tests rely on it when
        // they take parts[1] and parts[2] as the second half and the screw, or as the two clamps.
        for (ObjectId id : block->entityIds()) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (ref)
                found.push_back(
                    {id, ref->blockName(), ref->position(), ref->scaleFactors(), ref->layer()});
        }
        return found;
    }
};

} // namespace

// A profile longer than 5000 is drawn as full bars followed by the rest, so 12000 gives 5000, 5000
// and 2000. Above 50000 nothing is drawn and the id comes back null.
TEST_F(ElementBlockDrawing, ProfilesAreDrawnInBarsOfAtMost5000)
{
    struct Row {
        double length;
        std::vector<double> pieces;
    };
    // The row of 50000 leaves its pieces empty because only the number of its bars is checked, in
    // a branch of its own.
    const Row rows[] = {{12000, {5000, 5000, 2000}}, {5000, {5000}}, {50001, {}}, {50000, {}}};
    double y = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        // The rows share one drawing, so the references already there are counted first and only
        // those behind them belong to this row.
        const std::size_t before = referencesOf("Profil").size();
        CIwKonsProfil profile(0, Point3d(100, y, 0), Point3d(100 + row.length, y, 0),
                              Vector3d(0, 0, 1));
        ObjectId id;
        profile.insert(id, nullptr);
        const auto all = referencesOf("Profil");
        const std::vector<Reference> pieces(all.begin() + static_cast<std::ptrdiff_t>(before),
                                            all.end());
        // The continue also skips the step in y, so a row added behind this one would be drawn on
        // the same line.
        if (row.length == 50000) {
            // Exactly the limit still draws: ten bars.
            EXPECT_EQ(pieces.size(), 10u);
            continue;
        }
        ASSERT_EQ(pieces.size(), row.pieces.size());
        // An id may come back only if at least one bar was drawn: 50001 has to give none.
        EXPECT_EQ(id.isNull(), row.pieces.empty());
        double x = 100;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(pieces[i].position.isEqualTo(Point3d(x, y, 0)));
            // The x scale of a bar is its length in mm, and the next bar starts where this one
            // ends: for 12000 at x 100, 5100 and 10100.
            EXPECT_NEAR(pieces[i].scale.sx, row.pieces[i], 1e-9);
            EXPECT_EQ(pieces[i].layer, "RAHMEN");
            x += row.pieces[i];
        }
        if (!pieces.empty()) {
            // Of several bars, the id handed back is that of the last one.
            EXPECT_EQ(id, pieces.back().id);
        }
        // Cutting into bars happens while drawing; the profile itself keeps its start point.
        EXPECT_TRUE(profile.getStartPoint().isEqualTo(Point3d(100, y, 0)));
        y += 100;
    }
}

// An angle close to zero of either sign takes the straight block, and pi/4 with the flag set takes
// the ready-made one. Other angles get a generated block whose name carries the angle in
// ten-thousandths of a radian, cut off and not rounded: pi/4 = 0.78539... gives 7853.
TEST_F(ElementBlockDrawing, ConnectorBlocksByAngle)
{
    const double pi = std::numbers::pi;
    struct Row {
        double angle;
        bool is45;
        const char* block;
    };
    // The pi/4 row without the flag stands twice so that the second insert meets the block
    // generated by the first. The pi/6 row shows that the flag alone does not select Verbinder45:
    // the angle has to fit as well.
    const Row rows[] = {
        {0.005, false, "Verbinder"},           {-0.005, false, "Verbinder"},
        {pi / 4, true, "Verbinder45"},         {pi / 4, false, "Stavverbinder_7853"},
        {pi / 4, false, "Stavverbinder_7853"}, {pi / 6, true, "Stavverbinder_5235"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        CIwKonsConnector connector(1, Point3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 0, 1),
                                   row.angle, row.is45);
        // It is enough here that the name contains the expected one; the exact name is checked on
        // the inserted reference below.
        EXPECT_EQ(connector.blockName().Find(row.block) >= 0, true);
        ObjectId id;
        connector.insert(id, nullptr);
        ASSERT_FALSE(id.isNull());
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        EXPECT_EQ(ref->blockName(), row.block);
    }
    // The generated block is built once, of two halves and the joint screw.
    EXPECT_EQ(referencesOf("Stavverbinder_7853").size(), 2u);
    const auto parts = blockContents("Stavverbinder_7853");
    // Still three parts after two inserts, so the second one reused the definition and did not add
    // its parts again.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].block, "Verbinder2");
    EXPECT_EQ(parts[1].block, "Verbinder2");
    EXPECT_EQ(parts[2].block, "GelenkSchraube");
    // Lifted by 61 / tan((pi/2 - pi/4) / 2); the screw 61 along x.
    const double lift = 61 / std::tan(pi / 8);
    EXPECT_TRUE(parts[0].position.isEqualTo(Point3d(0, 0, lift)));
    EXPECT_TRUE(parts[2].position.isEqualTo(Point3d(61, 0, lift)));
    // The second half turns by pi/4 + pi/2 about -y through the point 61 along x from the first
    // half's insertion point: its insertion point, 61 short of that hinge, goes to
    // (61 - 61 cos t, 0, lift - 61 sin t) with t = 3 pi / 4.
    const double turn = pi / 4 + pi / 2;
    // In numbers: lift is about 147.27 and 61 cos t about -43.13, so the second half lands at
    // about (104.13, 0, 104.13).
    const Point3d expected(61 - 61 * std::cos(turn), 0, lift - 61 * std::sin(turn));
    EXPECT_TRUE(parts[1].position.isEqualTo(expected))
        << parts[1].position.x << " " << parts[1].position.z;
}

// The block name carries the distance and then the clamp offset. The body is squeezed along z for
// a distance under 133, 100 giving a scale of about 0.75, and keeps its full size at 133 and at
// 200.
TEST_F(ElementBlockDrawing, ParallelConnectorBlocksByDistance)
{
    struct Row {
        double distance;
        const char* block;
        double bodyScale;
    };
    const Row rows[] = {{100, "Parallelverbinder_100_30", 100.0 / 133},
                        {133, "Parallelverbinder_133_30", 1},
                        {200, "Parallelverbinder_200_30", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        CIwKonsDoubleConnector connector(Point3d(500, 0, 300), Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                                         30, row.distance);
        ObjectId id;
        connector.insert(id, nullptr);
        ASSERT_FALSE(id.isNull());
        // The parts are read in the block's own coordinates, so the insertion point (500, 0, 300)
        // does not show up in the clamp positions.
        const auto parts = blockContents(row.block);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0].block, "Doppelverbinder");
        EXPECT_NEAR(parts[0].scale.sz, row.bodyScale, 1e-12);
        EXPECT_EQ(parts[1].block, "Klammer");
        EXPECT_TRUE(parts[1].position.isEqualTo(Point3d(0, 0, -30)));
        EXPECT_TRUE(parts[2].position.isEqualTo(Point3d(0, 0, 30)));
    }
    CIwKonsWinkel bracket(Point3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 0, 1));
    ObjectId id;
    bracket.insert(id, nullptr);
    EXPECT_EQ(referencesOf("Winkel").size(), 1u);
    // An inactive element draws nothing, and insert must also clear the id, which still holds the
    // first bracket's reference from the call before.
    bracket.m_active = false;
    bracket.insert(id, nullptr);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(referencesOf("Winkel").size(), 1u);
}

// Two connectors of one distance with other clamp offsets (a window's verticals clamped 20 either
// side, a wall's end verticals 70 either side) each keep their clamps where they were asked.
TEST_F(ElementBlockDrawing, ParallelConnectorsOfOneDistanceKeepTheirOwnClampOffsets)
{
    struct Row {
        double offset;
        const char* block;
    };
    // The offset is part of the block name, fraction included. Without it the three connectors of
    // distance 140 would share one name, and a definition already built for 70 would be reused for
    // 20.
    for (const Row& row : {Row{70, "Parallelverbinder_140_70"}, Row{20, "Parallelverbinder_140_20"},
                           Row{62.5, "Parallelverbinder_140_62.5"}}) {
        SCOPED_TRACE(row.block);
        CIwKonsDoubleConnector connector(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 1, 0),
                                         row.offset, 140);
        ObjectId id;
        connector.insert(id, nullptr);
        ASSERT_FALSE(id.isNull());
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        // The reference must have opened before the next line reads through it.
        ASSERT_TRUE(ref.ok());
        EXPECT_EQ(ref->blockName(), row.block);
        const auto parts = blockContents(row.block);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_TRUE(parts[1].position.isEqualTo(Point3d(0, 0, -row.offset)));
        EXPECT_TRUE(parts[2].position.isEqualTo(Point3d(0, 0, row.offset)));
    }
}

// Generated blocks are found again by name, so a half-built definition left behind by a failed
// insert could be taken for a finished one later. A failure must therefore leave neither a
// reference nor a definition.
TEST_F(ElementBlockDrawing, AGeneratedBlockThatCannotBeBuiltLeavesNothingBehind)
{
    // A folder with the straight connector only: the halves of a hinged one are missing.
    const win::test::TempDir empty;
    std::filesystem::copy_file(TVX_SOURCE_DIR "/data/Data/bathsuite/Verbinder.dxf",
                               empty.path() / "Verbinder.dxf");
    setElementDataFolder(CString(empty.path().string()));
    // Each change of the data folder in this test is followed by this call before the next insert.
    updateElementBlockFiles();
    // pi/3 = 1.04719... gives the name Stavverbinder_10471 expected below.
    CIwKonsConnector connector(1, Point3d(), Vector3d(1, 0, 0), Vector3d(0, 0, 1),
                               std::numbers::pi / 3, false);
    ObjectId id;
    connector.insert(id, nullptr);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(db().findBlock("Stavverbinder_10471").isNull());
    // This block needs Doppelverbinder and Klammer, which the folder does not hold either.
    CIwKonsDoubleConnector parallel(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 1, 0), 30, 90);
    parallel.insert(id, nullptr);
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(db().findBlock("Parallelverbinder_90_30").isNull());

    // With the files back the same blocks come out whole.
    setElementDataFolder(TVX_SOURCE_DIR "/data/Data/bathsuite/");
    updateElementBlockFiles();
    // The same connector object is inserted again, so it must not have kept anything from the
    // failed attempt.
    connector.insert(id, nullptr);
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(blockContents("Stavverbinder_10471").size(), 3u);
}

TEST_F(ElementBlockDrawing, SimplifiedDrawingsAndTheIndependentReader)
{
    // With this variable set, elements are drawn with the blocks whose names start with an
    // underscore. The block files have to be updated after each switch, before anything is
    // inserted.
    bathsuite::app::vars()->make_set("IW_USE_SIMPLE_DRAWINGS", 1, 2);
    updateElementBlockFiles();
    CIwKonsProfil profile(0, Point3d(0, 0, 0), Point3d(0, 0, 2500), Vector3d(0, 1, 0));
    // The attached connector is not inserted on its own; it has to appear in the drawing through
    // the profile's insert.
    profile.attach(std::make_unique<CIwKonsConnector>(1, Point3d(0, 0, 2500), Vector3d(0, 0, 1),
                                                      Vector3d(0, 1, 0), 0.0, false));
    ObjectId id;
    profile.insert(id, nullptr);
    EXPECT_EQ(referencesOf("_Profil").size(), 1u);
    EXPECT_EQ(referencesOf("_Verbinder").size(), 1u);
    bathsuite::app::vars()->make_set("IW_USE_SIMPLE_DRAWINGS", 0, 2);
    updateElementBlockFiles();
    // The same profile is drawn a second time, now with the full blocks; which set is used is
    // decided at the insert and not when the element is made.
    profile.insert(id, nullptr);
    EXPECT_EQ(referencesOf("Profil").size(), 1u);
    // An angle of 1.0 gives the block name Stavverbinder_10000 looked up after reopening.
    CIwKonsConnector hinged(1, Point3d(), Vector3d(1, 0, 0), Vector3d(0, 0, 1), 1.0, false);
    hinged.insert(id, nullptr);
    CIwKonsDoubleConnector parallel(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 1, 0), 30, 90);
    parallel.insert(id, nullptr);

    // Declared before the reopened drawing, so the folder is removed only after that drawing has
    // been destroyed.
    const win::test::TempDir temp;
    auto reopened = host::dxf::test::saveAndReopen(db(), temp.path() / "elements.dxf");
    ASSERT_NE(reopened, nullptr);
    // The generated definitions exist only in this drawing, not as block files, so finding them
    // again shows that they were written out and read back.
    EXPECT_FALSE(reopened->findBlock("Stavverbinder_10000").isNull());
    EXPECT_FALSE(reopened->findBlock("Parallelverbinder_90_30").isNull());
}
