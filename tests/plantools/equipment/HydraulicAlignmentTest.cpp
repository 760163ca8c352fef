// Hydraulic blocks aligned on pipes by their connection points: the shipped valve and pump turned
// onto a pipe towards the other one, a third point on the base point taken as none, ties that
// turn or mirror the block, the separator stretched to the return pipe, the actuator matched.
#include "RadiatorFixture.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/equipment/HydraulicAlignment.h"
#include "plantools/equipment/Hydraulics.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/Line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Ends in a slash because file names relative to this folder are appended to it directly.
const CString kData = CString(TVX_SOURCE_DIR) + "/data/Data/";

// Helpers that draw pipes and blocks into the fixture's database. The tests then measure results
// through the connection points, so most checks are on where a port ends up rather than on the
// rotation or scale that took it there.
class HydraulicAlignmentTest : public RadiatorDrawingTest {
protected:
    ObjectId line(const Point3d& a, const Point3d& b)
    {
        return *database.appendToModelSpace(std::make_unique<host::db::Line>(a, b));
    }
    static ObjectId place(const char* file, const Point3d& at)
    {
        return TarvexInsert(kData + file, at);
    }
    // Looks the point up anew on each call, so a test has to call it again after a block has
    // moved. A missing tag fails the test but does not stop it; the position of a
    // default-constructed record is returned then.
    static Point3d point(ObjectId block, const char* tag)
    {
        ConnTypes::tAttrData found;
        EXPECT_TRUE(CConnEngine::getInstance()->findConnectionByTag(block, tag, found)) << tag;
        return found.position;
    }
    // A block of the name with attributes at the points (world coordinates), its base at the
    // origin.
    ObjectId component(const char* name, std::vector<std::pair<const char*, Point3d>> points)
    {
        // A definition of the same name is reused. The points sit on the reference, not in the
        // definition, so two components of one name can still have different points.
        ObjectId block = database.findBlock(name);
        if (block.isNull())
            block = BlockDefEinfuegen(new host::db::BlockTableRecord(name));
        host::db::ObjectPtr<host::db::BlockTableRecord> space(database.modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        const ObjectId id =
            *space->appendEntity(std::make_unique<host::db::BlockReference>(Point3d(), block));
        // The model space was opened for writing to take the reference; it is closed before the
        // new reference is itself opened for writing.
        space.close();
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        // Only tag and position matter here, the text stays empty. With the base at the origin and
        // no rotation or scale, world coordinates are also the block's own.
        for (const auto& [tag, at] : points)
            (void)reference->appendAttribute(std::make_unique<host::db::Attribute>(at, "", tag));
        return id;
    }
};

void expectAt(const Point3d& actual, const Point3d& expected)
{
    EXPECT_LT(actual.distanceTo(expected), 1e-6)
        << actual.x << "," << actual.y << " wanted " << expected.x << "," << expected.y;
}

TEST_F(HydraulicAlignmentTest, AValveRunsAlongItsPipeWithItsThirdPortTowardsTheOtherPipe)
{
    const ObjectId flow = line({0, 0, 0}, {0, 1000, 0}); // running up
    const ObjectId back = line({400, 0, 0}, {400, 1000, 0});
    const ObjectId valve = place("Hydraulics/H_MIXERVALVE_Armatur.dxf", {0, 500, 0});
    ASSERT_FALSE(valve.isNull());
    ASSERT_TRUE(Hydraulics::alignBlockToLine(valve, flow, back));
    // The valve is 100 long with its base in the middle: at y = 500 on an upward pipe, P1 lies at
    // 450 and P2 at 550. P3 points to x = 50 because the other pipe is at x = 400.
    expectAt(point(valve, "P1"), {0, 450, 0});
    expectAt(point(valve, "P2"), {0, 550, 0});
    expectAt(point(valve, "P3"), {50, 500, 0});
    // The other pipe on the left: the third port turns over to it.
    const ObjectId left = line({-400, 0, 0}, {-400, 1000, 0});
    ASSERT_TRUE(Hydraulics::alignBlockToLine(valve, flow, left));
    // P3 changes sides while P2 stays at 550, so the block is mirrored over the pipe. A half turn
    // would have swapped P1 and P2 too.
    expectAt(point(valve, "P3"), {-50, 500, 0});
    expectAt(point(valve, "P2"), {0, 550, 0});
    // The actuator takes the valve's placement on the far side of the third port.
    const ObjectId motor = place("Hydraulics/H_MIXER_Motor.dxf", {0, 500, 0});
    ASSERT_TRUE(Hydraulics::matchMotorToValve(motor, valve));
    host::db::ObjectPtr<host::db::BlockReference> placed(motor);
    // Only the size of the scale is checked, since a mirrored placement can carry a negative
    // factor.
    EXPECT_NEAR(std::fabs(placed->scaleFactors().sx), 1.0, 1e-9);
    EXPECT_TRUE(placed->position().isEqualTo({0, 500, 0}));

    // A block without P1/P2, or no pipe, cannot be aligned and stays as it was.
    const ObjectId bare = component("Bare", {{"P3", {10, 0, 0}}});
    EXPECT_FALSE(Hydraulics::alignBlockToLine(bare, flow));
    EXPECT_FALSE(Hydraulics::alignBlockToLine(valve, ObjectId()));
    // The refused call with a null pipe must leave the valve where the previous alignment put it.
    expectAt(point(valve, "P3"), {-50, 500, 0});
}

TEST_F(HydraulicAlignmentTest, AThirdPointOnTheBasePointCountsAsNone)
{
    // P1 -> P2 along the block's y; P3 on the base point: its left side (+90°) is taken.
    const ObjectId block =
        component("Tee", {{"P1", {0, -50, 0}}, {"P2", {0, 50, 0}}, {"P3", {0, 0, 0}}});
    // The same block without any P3, as the reference for what "none" gives.
    const ObjectId witness = component("Witness", {{"P1", {0, -50, 0}}, {"P2", {0, 50, 0}}});
    const ObjectId pipe = line({-500, 0, 0}, {500, 0, 0});
    ASSERT_TRUE(Hydraulics::alignBlockToLine(block, pipe));
    ASSERT_TRUE(Hydraulics::alignBlockToLine(witness, pipe));
    expectAt(point(block, "P1"), {-50, 0, 0});
    expectAt(point(block, "P2"), {50, 0, 0});
    host::db::ObjectPtr<host::db::BlockReference> a(block);
    host::db::ObjectPtr<host::db::BlockReference> b(witness);
    // P1 and P2 land on the same spots whether the block was turned or mirrored; only the whole
    // transform tells the two apart.
    EXPECT_TRUE(a->blockTransform().isEqualTo(b->blockTransform()));
}

TEST_F(HydraulicAlignmentTest, OnlyAStrictlyNearerPointLeavesTheBlockAsItIs)
{
    const ObjectId pipe = line({0, 0, 0}, {1000, 0, 0});
    const ObjectId valve = place("Hydraulics/H_MIXERVALVE_Armatur.dxf", {500, 0, 0});
    ASSERT_TRUE(Hydraulics::alignBlockToLine(valve, pipe));
    // P1 at 450, P2 at 550; a point at 800 is nearer P2.
    ASSERT_TRUE(Hydraulics::mirrorValveTowards(valve, {800, 0, 0}, 2));
    // The last argument names the point that should face the target. P2 is 250 away from x = 800
    // and P1 350, so nothing moves.
    expectAt(point(valve, "P2"), {550, 0, 0});
    ASSERT_TRUE(Hydraulics::mirrorValveTowards(valve, {800, 0, 0}, 1));
    // Now P1 is asked for but is the farther one, so the two swap: P1 goes from 450 to 550.
    expectAt(point(valve, "P1"), {550, 0, 0});
    const Point3d third = point(valve, "P3");
    // A tie mirrors; the third port stays where it was.
    ASSERT_TRUE(Hydraulics::mirrorValveTowards(valve, {500, 300, 0}, 1));
    // The target above x = 500 is equally far from both points, about 304. P1 is not strictly
    // nearer, so it swaps back from 550 to 450.
    expectAt(point(valve, "P1"), {450, 0, 0});
    expectAt(point(valve, "P3"), third);

    const ObjectId pump = place("Symbol Toolbars/Heizung/Symbols/H_PUMP2.dxf", {200, 0, 0});
    ASSERT_TRUE(Hydraulics::alignBlockToLine(pump, pipe));
    expectAt(point(pump, "P2"), {250, 0, 0}); // aligned
    // The pump counts differently from the valve: 0 asks for P2 to face the other block, 1 for P1.
    ASSERT_TRUE(Hydraulics::turnPumpTowards(pump, valve, 0));
    expectAt(point(pump, "P2"), {250, 0, 0}); // P2 is nearer the valve already
    ASSERT_TRUE(Hydraulics::turnPumpTowards(pump, valve, 1));
    expectAt(point(pump, "P1"), {250, 0, 0});
    const ObjectId above = component("Above", {{"P1", {200, 400, 0}}});
    // The helper leaves the base at the origin, so the position is set to match P1. At x = 200 the
    // block is equally far from the pump's ends at 150 and 250.
    host::db::ObjectPtr<host::db::BlockReference>(above, host::db::OpenMode::ForWrite)
        ->setPosition({200, 400, 0});
    ASSERT_TRUE(Hydraulics::turnPumpTowards(pump, above, 1)) << "a tie turns";
    expectAt(point(pump, "P1"), {150, 0, 0});

    // P1 alone is not enough: without P2 there is no pair to compare, and both calls refuse.
    const ObjectId bare = component("Bare", {{"P1", {0, 0, 0}}});
    EXPECT_FALSE(Hydraulics::mirrorValveTowards(bare, {1, 0, 0}, 1));
    EXPECT_FALSE(Hydraulics::turnPumpTowards(bare, valve, 1));
}

TEST_F(HydraulicAlignmentTest, TheSeparatorReachesTheReturnPipe)
{
    const ObjectId flow = line({0, 0, 0}, {2000, 0, 0});
    const ObjectId back = line({0, -600, 0}, {2000, -600, 0});
    const ObjectId separator =
        place("Symbol Toolbars/Heizung/Symbols/H_HYD_WEICHE.dxf", {1000, 0, 0});
    ASSERT_TRUE(Hydraulics::alignBlockToLine(separator, flow, back));
    // Aligning comes first, so that P3 and P4 already face the return pipe. Stretching then brings
    // them to y = -600 while P1 stays on the flow pipe at y = 0.
    ASSERT_TRUE(Hydraulics::stretchBlockToLine(separator, back));
    EXPECT_NEAR(point(separator, "P3").y, -600, 1e-6);
    EXPECT_NEAR(point(separator, "P4").y, -600, 1e-6);
    EXPECT_NEAR(point(separator, "P1").y, 0, 1e-6);
    EXPECT_FALSE(Hydraulics::stretchBlockToLine(separator, ObjectId()));
}

TEST_F(HydraulicAlignmentTest, TheCircuitsFilesAndPrompts)
{
    basekit::CNode tree("Hydraulics");
    tree.AddLeaf("eHydMode", 2);
    tree.AddLeaf("eVentilType", 1);
    tree.AddLeaf("bVorlauf", 0);
    const Hydraulics::tHydraulicsParams p = Hydraulics::readHydraulicsParams(tree);
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.actuator, 1) << "missing leaves take their defaults";
    EXPECT_EQ(Hydraulics::valveFileName(p), "H_MIXERVALVE_Ventil.dwg");
    // In mode 0 inFlow picks the family: 1 gives the mixer, 0 the distributor. Kinds 0, 1 and 2
    // end in Armatur, Ventil and Hahn.
    struct Case {
        int mode, kind, inFlow;
        const char* file;
    } cases[] = {{0, 0, 1, "H_MIXERVALVE_Armatur.dwg"},
                 {0, 2, 0, "H_DISTRVALVE_Hahn.dwg"},
                 {3, 0, 1, "H_DISTRVALVE_Armatur.dwg"},
                 {5, 1, 1, "H_CONTROLVALVE_Ventil.dwg"},
                 {6, 2, 0, "H_CONTROLVALVE_Hahn.dwg"}};
    for (const Case& c : cases) {
        Hydraulics::tHydraulicsParams q;
        q.mode = c.mode;
        q.valveKind = c.kind;
        q.inFlow = c.inFlow;
        EXPECT_EQ(Hydraulics::valveFileName(q), c.file);
        // Every valve the dialog can ask for is shipped.
        const std::string stem = Hydraulics::valveFileName(q).str();
        // The names end in .dwg but the files in the source tree in .dxf, so the last four
        // characters are exchanged: H_DISTRVALVE_Hahn.dwg is looked up as H_DISTRVALVE_Hahn.dxf.
        EXPECT_TRUE(std::filesystem::exists(kData.str() + "Hydraulics/" +
                                            stem.substr(0, stem.size() - 4) + ".dxf"))
            << stem;
    }
    EXPECT_EQ(Hydraulics::pumpPrompt(0, false),
              "\nEine Pumpe in die Vorlaufleitung in Fließrichtung nach dem Dreiwege-Ventil "
              "einfügen: ");
    EXPECT_EQ(Hydraulics::pumpPrompt(5, true),
              "\nOptional: Eine Pumpe in die Vorlaufleitung in Fließrichtung vor dem "
              "Zweiwege-Ventil einfügen: ");
    // Differs from the first prompt only by mode: mode 0 puts the pump after the three-way valve,
    // mode 2 before it.
    EXPECT_EQ(Hydraulics::pumpPrompt(2, false),
              "\nEine Pumpe in die Vorlaufleitung in Fließrichtung vor dem Dreiwege-Ventil "
              "einfügen: ");
}

} // namespace
