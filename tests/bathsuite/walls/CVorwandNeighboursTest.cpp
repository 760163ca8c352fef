// The pre-wall's neighour search: what its back and ends meet in the drawing, the body behind it,
// the mitres of its ends, its flags and the tolerance it leaves as it found it.
#include "tests/TestAngles.h"
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallBodies.h"

#include "platform/archlink/ArchLink.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/host/geom/Tol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PreWallNeighbours : public WallTestDrawing {
protected:
    PreWallNeighbours() : WallTestDrawing("bathsuite_prewall_neighbours") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // The building's layer components, which the framework's configuration brings in a
        // user's drawing.
        for (const char* component : {"WÄNDE", "LWÄNDE", "FENSTER"})
            FrameworkHelpers::appendKomponente(component, component, component, 7, 25);
        keepShownMessages();
    }
    void TearDown() override
    {
        montaroModeRef() = 0;
        WallTestDrawing::TearDown();
    }

    // Along world X from `start`, the room towards -Y (local X = world -Y): 1200 long, 200 deep,
    // 1150 high.
    static void placeWall(CVorwand& wall, Point3d start, double length = 1200.0,
                          double depth = 200.0, double height = 1150.0)
    {
        placeTestWall(wall);
        wall.startPoint = start;
        wall.endPoint = start + Vector3d(length, 0, 0);
        wall.length = length;
        wall.depth = depth;
        wall.height1 = wall.height2 = height;
    }

    // A drawn wall starting at (1000, 2000), loaded back from its body without neighbours.
    void drawnWall(CVorwand& wall, double depth = 200.0)
    {
        CVorwand drawn;
        placeWall(drawn, Point3d(1000, 2000, 0), 1200.0, depth);
        drawn.assignNewNumber();
        ASSERT_TRUE(drawn.draw());
        m_added.push_back(drawn.bodyId);
        ASSERT_TRUE(wall.loadFromBody(drawn.bodyId, 0));
    }

    // Erases what the last case drew, so that the next starts from an empty drawing.
    void eraseAdded()
    {
        for (const ObjectId id : std::exchange(m_added, {}))
            ElementLoeschen(id);
    }

    // A plan line on the layers of trade "A" with the component (and the storey, the current
    // one when none is named).
    ObjectId addLine(const char* component, Point3d from, Point3d to, const char* storey = "")
    {
        const ObjectId id = addPlanLine(component, from, to, storey);
        m_added.push_back(id);
        return id;
    }

    // An architecture wall on the layers of trade "A" with the component (and the storey).
    ObjectId addArchWall(const char* component, Point3d from, Point3d to, double width,
                         const char* storey = "")
    {
        const ObjectId id = addLine(component, from, to, storey);
        const CString layer = tvxLayerUtil::getLayername(id);
        ElementLoeschen(id);
        m_added.pop_back();
        const ObjectId wall =
            *db().appendToModelSpace(std::make_unique<host::db::ArchWall>(from, to, width, 2600.0));
        EXPECT_TRUE(tvxLayerUtil::setLayername(wall, layer));
        m_added.push_back(wall);
        return wall;
    }

    // A point `length` from `at` in the wall's local direction at `theta` from local X towards
    // local Y (world: X is -Y, Y is +X).
    static Point3d alongLocal(Point3d at, double theta, double length)
    {
        return at + Vector3d(std::sin(theta), -std::cos(theta), 0) * length;
    }

    std::vector<ObjectId> m_added;
};

TEST_F(PreWallNeighbours, BackDecidesBetweenPreWallAndPartition)
{
    const struct {
        const char* name;
        const char* component; // none: nothing drawn behind
        InstWall::EWallType kind;
        int backCondition;
        double archWidth = 0.0;     // above 0: an architecture wall of that width
        const char* storey = "";    // of the wall behind: the current one when empty
        const char* ownStorey = ""; // of the pre-wall: the current one when empty
    } rows[] = {
        {"building wall", "WÄNDE", InstWall::VORWAND, 3},
        {"light wall", "LWÄNDE", InstWall::VORWAND, 2},
        {"nothing", nullptr, InstWall::TRENNWAND, 3},
        {"a wall of another trade's layers", "FENSTER", InstWall::TRENNWAND, 3},
        // 300 wide about y 2150: its right face runs along the back line.
        {"architecture wall", "WÄNDE", InstWall::VORWAND, 3, 300},
        {"architecture light wall", "LWÄNDE", InstWall::VORWAND, 2, 300},
        // The storeys lie in one plan: a wall of the storey above stands behind in the plan
        // only; the pre-wall of that storey stands against it, whichever storey is current.
        {"a wall of the storey above", "WÄNDE", InstWall::TRENNWAND, 3, 0, "OG1"},
        {"an architecture wall of the storey above", "WÄNDE", InstWall::TRENNWAND, 3, 300, "OG1"},
        {"a wall of the pre-wall's own storey", "WÄNDE", InstWall::VORWAND, 3, 0, "OG1", "OG1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        if (row.component != nullptr && row.archWidth > 0)
            addArchWall(row.component, Point3d(500, 2150, 0), Point3d(3000, 2150, 0), row.archWidth,
                        row.storey);
        else if (row.component != nullptr)
            addLine(row.component, Point3d(500, 2000, 0), Point3d(3000, 2000, 0), row.storey);
        CVorwand wall;
        ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
        wall.storeyId = row.ownStorey;
        wall.wallKind = InstWall::VORWAND;
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.wallKind, row.kind);
        EXPECT_EQ(wall.backCondition, row.backCondition);
        EXPECT_EQ(wall.startCondition, 0);
        EXPECT_EQ(wall.endCondition, 0);
    }
}

// Where the storeys lie side by side (a plan drawing), every storey's floor is at 0 and so is a
// pre-wall's; its storey's walls may stand at 0 or at the storey's real elevation (made while the
// storeys were stacked), and back it either way. Stacked (a 3D drawing), a pre-wall stands on its
// storey's floor, and only what stands there backs it.
TEST_F(PreWallNeighbours, InAPlanTheStoreysWallsBackItsPreWallAtEitherFloor)
{
    auto& storeys = tvxGeschossManager::instance();
    auto upper = storeys.getAtDictkuerzel("OG1");
    ASSERT_TRUE(upper);
    upper->elevation = 3000.0;
    upper->height = 3000.0;
    ASSERT_TRUE(storeys.updateRec(*upper).ok());
    const struct {
        const char* name;
        int drawingType;
        double wallBase;    // of the upper storey's architecture wall behind
        double preWallBase; // of the upper storey's pre-wall
        InstWall::EWallType kind;
    } rows[] = {
        {"plan, the wall on the plan's floor", 0, 0.0, 0.0, InstWall::VORWAND},
        {"plan, the wall on the storey's real floor", 0, 3000.0, 0.0, InstWall::VORWAND},
        {"plan, the wall a storey higher", 0, 6000.0, 0.0, InstWall::TRENNWAND},
        {"stacked, the wall on the storey's floor", 2, 3000.0, 3000.0, InstWall::VORWAND},
        {"stacked, the wall on the ground floor's", 2, 0.0, 3000.0, InstWall::TRENNWAND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        vars()->make_set("FR3D_ZEICHNUNGSTYP", row.drawingType, kSaveDrawing);
        // 300 wide about y 2150: its right face runs along the back line.
        addArchWall("WÄNDE", Point3d(500, 2150, row.wallBase), Point3d(3000, 2150, row.wallBase),
                    300, "OG1");
        CVorwand drawn;
        placeWall(drawn, Point3d(1000, 2000, row.preWallBase));
        drawn.storeyId = "OG1";
        drawn.assignNewNumber();
        ASSERT_TRUE(drawn.draw());
        m_added.push_back(drawn.bodyId);
        CVorwand wall;
        ASSERT_TRUE(wall.loadFromBody(drawn.bodyId, 0));
        ASSERT_EQ(wall.storeyId, "OG1");
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.wallKind, row.kind);
    }
}

TEST_F(PreWallNeighbours, EndFacesAlongWallsAreAdjoined)
{
    // A building wall behind and across the start (along local X); a light wall across the end.
    addLine("WÄNDE", Point3d(0, 2000, 0), Point3d(2200, 2000, 0));
    addLine("WÄNDE", Point3d(1000, 2000, 0), Point3d(1000, 500, 0));
    addLine("LWÄNDE", Point3d(2200, 1500, 0), Point3d(2200, 2000, 0));
    CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
    ASSERT_TRUE(wall.connectNeighbours());
    EXPECT_EQ(wall.wallKind, InstWall::VORWAND);
    EXPECT_EQ(wall.startCondition, 1);
    EXPECT_EQ(wall.endAdjoined[0], 1);
    EXPECT_EQ(wall.endCondition, 3);
    EXPECT_EQ(wall.endAdjoined[1], 1);
    EXPECT_EQ(wall.startExtension, 0.0);
    EXPECT_EQ(wall.endExtension, 0.0);
}

TEST_F(PreWallNeighbours, WallsMeetingAtAnAngleGiveTheMitre)
{
    // theta: the building wall leaving the end, from local X towards local Y (away from the wall
    // at the end, into it at the start). Start: extension = -tan(theta) * depth; end: +tan.
    const struct {
        const char* name;
        bool atStart;
        double theta;
        double extension;
    } rows[] = {
        {"start, obtuse corner of 120 degrees", true, -30 * kDeg, 200 * std::tan(30 * kDeg)},
        {"start, acute corner of 70 degrees", true, 20 * kDeg, -200 * std::tan(20 * kDeg)},
        {"start, corner of 30 degrees, the limit", true, 60 * kDeg, -200 * std::tan(60 * kDeg)},
        {"end, obtuse corner", false, 30 * kDeg, 200 * std::tan(30 * kDeg)},
        {"end, acute corner", false, -40 * kDeg, -200 * std::tan(40 * kDeg)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        addLine("WÄNDE", Point3d(0, 2000, 0), Point3d(3000, 2000, 0));
        const Point3d corner = row.atStart ? Point3d(1000, 2000, 0) : Point3d(2200, 2000, 0);
        addLine("WÄNDE", corner, alongLocal(corner, row.theta, 1500));
        CVorwand wall;
        ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.wallKind, InstWall::VORWAND);
        const double extension = row.atStart ? wall.startExtension : wall.endExtension;
        const double angle = row.atStart ? wall.startAngle : wall.endAngle;
        const double other = row.atStart ? wall.endExtension : wall.startExtension;
        EXPECT_NEAR(extension, row.extension, 1e-6);
        EXPECT_NEAR(angle, std::atan2(row.extension, 200.0), 1e-9);
        EXPECT_EQ(other, 0.0);
    }
}

TEST_F(PreWallNeighbours, PreWallOfTheSameDepthAtAnAngleSharesTheMitre)
{
    // The other wall ends at this wall's start, its back line coming from the south-west at 45
    // degrees, its room side to the south-east: its end face leaves the start 45 degrees from
    // local X towards local Y, and both walls take half the angle: each front is shortened by
    // 200 * tan(22.5 degrees).
    const double s = std::sqrt(0.5);
    CVorwand other;
    placeTestWall(other);
    other.endPoint = Point3d(1000, 2000, 0);
    other.startPoint = other.endPoint - Vector3d(s, s, 0) * 1000.0;
    other.yAxis = Vector3d(s, s, 0);
    other.xAxis = Vector3d(s, -s, 0);
    other.length = 1000;
    other.assignNewNumber();
    ASSERT_TRUE(other.draw());
    m_added.push_back(other.bodyId);

    CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
    ASSERT_TRUE(wall.connectNeighbours());
    const double mitre = -200.0 * std::tan(22.5 * kDeg);
    EXPECT_NEAR(wall.startExtension, mitre, 1e-6);
    EXPECT_NEAR(wall.startAngle, -22.5 * kDeg, 1e-9);
    EXPECT_EQ(wall.endExtension, 0.0);

    // The other wall was redrawn with the same mitre at its end.
    CVorwand redrawn;
    ASSERT_TRUE(redrawn.loadFromBody(other.bodyId, 0));
    EXPECT_NEAR(redrawn.endExtension, mitre, 1e-6);
    EXPECT_NEAR(redrawn.startExtension, 0.0, 1e-9);
}

TEST_F(PreWallNeighbours, CornerTooSharpAtTheStartIsRefused)
{
    addLine("WÄNDE", Point3d(0, 2000, 0), Point3d(3000, 2000, 0));
    const Point3d start(1000, 2000, 0);
    addLine("WÄNDE", start, alongLocal(start, 70 * kDeg, 1500));
    CVorwand wall;
    ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
    const host::geom::Tol before = host::geom::Tol::global();
    takeShown();
    EXPECT_FALSE(wall.connectNeighbours());
    EXPECT_NE(takeShown().find(
                  "Inneneck-Verbindungen sind nur im Winkelbereich >=30° und <= 150° möglich!"),
              std::string::npos);
    // The search's own tolerance is gone again.
    EXPECT_EQ(host::geom::Tol::global().equalPoint(), before.equalPoint());
    EXPECT_EQ(host::geom::Tol::global().equalVector(), before.equalVector());
}

TEST_F(PreWallNeighbours, ToleranceGuardWritesBackWhatItFound)
{
    const host::geom::Tol before = host::geom::Tol::global();
    {
        const ToleranceGuard keep;
        host::geom::Tol::global() = host::geom::Tol(1.1, 0.01);
        EXPECT_EQ(host::geom::Tol::global().equalPoint(), 1.1);
    }
    EXPECT_EQ(host::geom::Tol::global().equalPoint(), before.equalPoint());
    EXPECT_EQ(host::geom::Tol::global().equalVector(), before.equalVector());
}

TEST_F(PreWallNeighbours, TallerPreWallBehindIsTheContact)
{
    // Behind: a pre-wall 1500 high whose front face lies on this wall's back line. Stavik looks
    // at the middle of the back line; Montaro at 5, 50 and 95 %, and a wall backed at its start
    // only keeps the body aside.
    const struct {
        const char* name;
        int montaro;
        double behindLength;
        bool contact;
        bool movedAside;
    } rows[] = {
        {"Stavik, backed all along", 0, 1200, true, false},
        {"Montaro, backed all along", 1, 1200, true, false},
        {"Montaro, backed for the first 500 mm", 1, 500, false, true},
        {"Stavik, backed short of the middle", 0, 500, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eraseAdded();
        montaroModeRef() = row.montaro;
        CVorwand behind;
        placeWall(behind, Point3d(1000, 2200, 0), row.behindLength, 200.0, 1500.0);
        behind.assignNewNumber();
        ASSERT_TRUE(behind.draw());
        m_added.push_back(behind.bodyId);

        CVorwand wall;
        ASSERT_NO_FATAL_FAILURE(drawnWall(wall));
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.startContactId == behind.bodyId, row.contact);
        EXPECT_EQ(wall.contactIdMoved == behind.bodyId, row.movedAside);
        EXPECT_TRUE(wall.endContactId.isNull());
        // Its floor edge runs along the back line from the start: another pre-wall's body.
        EXPECT_EQ(wall.wallKind, InstWall::VORWAND);
        EXPECT_EQ(wall.backCondition, 0);
    }
}

TEST_F(PreWallNeighbours, ShallowWallsGetNoIntermediateStiffening)
{
    // Inner depth = depth - cladding (12): 144 or less is shallow.
    const struct {
        const char* name;
        double depth;
        int prefabricated;
        int shallow;
        int stiffening;
    } rows[] = {
        {"inner depth 138", 150, 0, 1, 0},
        {"inner depth 144", 156, 0, 1, 0},
        {"inner depth 145", 157, 0, 0, 1},
        {"prefabricated", 200, 1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        placeWall(wall, Point3d(1000, 2000, 0), 1200.0, row.depth);
        wall.prefabricated = row.prefabricated;
        ASSERT_TRUE(wall.computeGeometry(true));
        ASSERT_TRUE(wall.connectNeighbours());
        // Free standing: a partition, clad on both faces.
        EXPECT_EQ(wall.wallKind, InstWall::TRENNWAND);
        wall.wallKind = InstWall::VORWAND;
        wall.shallow = wall.intermediateStiffening = 0;
        wall.legacyDefinition = std::make_unique<tIwLegacyDefinition>();
        wall.legacyDefinition->backingKind = 1;
        ASSERT_TRUE(wall.connectNeighbours());
        EXPECT_EQ(wall.shallow, row.shallow);
        EXPECT_EQ(wall.intermediateStiffening, row.stiffening);
    }
}

TEST_F(PreWallNeighbours, LegacyDefinitionGivesKindAndEnds)
{
    CVorwand wall;
    placeWall(wall, Point3d(1000, 2000, 0));
    ASSERT_TRUE(wall.computeGeometry(true));
    wall.legacyDefinition = std::make_unique<tIwLegacyDefinition>();
    wall.legacyDefinition->backingKind = 2;
    wall.legacyDefinition->formCode = 1;
    wall.legacyDefinition->startValue = 1;
    wall.legacyDefinition->endFlag = true;
    ASSERT_TRUE(wall.connectNeighbours());
    EXPECT_EQ(wall.wallKind, InstWall::VORWAND);
    EXPECT_EQ(wall.endAdjoined[0], 1);
    EXPECT_EQ(wall.endAdjoined[1], 0);
    EXPECT_EQ(wall.endCladded[0], 0);
    EXPECT_EQ(wall.endCladded[1], 1);
    EXPECT_EQ(wall.startCondition, 3);
    EXPECT_EQ(wall.endCondition, 0);

    // A backed wall of a corner form is no pre-wall the search can place.
    wall.legacyDefinition->formCode = 5;
    EXPECT_FALSE(wall.connectNeighbours());
}

TEST_F(PreWallNeighbours, LoadedWithNeighboursAPreWallInFrontOfABuildingWall)
{
    addLine("WÄNDE", Point3d(500, 2000, 0), Point3d(3000, 2000, 0));
    CVorwand drawn;
    placeWall(drawn, Point3d(1000, 2000, 0));
    drawn.assignNewNumber();
    ASSERT_TRUE(drawn.draw());
    CVorwand wall;
    ASSERT_TRUE(wall.loadFromBody(drawn.bodyId, 1));
    EXPECT_EQ(wall.wallKind, InstWall::VORWAND);
    CVorwand alone;
    ASSERT_TRUE(alone.loadFromBody(drawn.bodyId, 0));
    EXPECT_EQ(alone.wallKind, InstWall::TRENNWAND) << "a partition until its neighbours are known";
}

// The building walls a wall's ends are looked for among come from the entity index: they answer
// as a selection of the whole drawing does while the drawing changes under it, and a query near
// a wall gives the lines near it, wherever in the grid they lie.
TEST_F(PreWallNeighbours, BuildingWallLinesAnswerAsTheSelectionWhileTheDrawingChanges)
{
    const CString mask = FrameworkHelpers::ComposeLayerMaskFor("A", "WÄNDE", "");
    ASSERT_FALSE(mask.IsEmpty());
    auto expectSame = [&](const char* step, double z = 0.0,
                          const std::vector<ObjectId>& excluded = {}) {
        SCOPED_TRACE(step);
        host::db::resbuf* filter =
            host::db::acutBuildList(-4, "<OR", host::db::RTDXF0, "LINE", host::db::RTDXF0,
                                    "AEC_WALL", -4, "OR>", 8, mask.GetString(), 0);
        const std::vector<archlink::EntityLine> selected = archlink::getLineSetInPlane(
            host::geom::Plane(Point3d(0, 0, z), Vector3d(0, 0, 1)), filter, excluded);
        host::db::acutRelRb(filter);
        const std::vector<archlink::EntityLine> indexed =
            wallLinesInPlane(1, CString(), z, excluded);
        ASSERT_EQ(indexed.size(), selected.size());
        for (std::size_t i = 0; i < indexed.size(); ++i) {
            EXPECT_EQ(indexed[i].id, selected[i].id) << i;
            EXPECT_TRUE(indexed[i].line.startPoint().isEqualTo(selected[i].line.startPoint()) &&
                        indexed[i].line.endPoint().isEqualTo(selected[i].line.endPoint()))
                << i;
        }
    };
    auto near = [&](Point3d from, Point3d to) {
        const host::geom::Extents3d box = planBoxAround(from, to);
        std::vector<ObjectId> ids;
        for (const WallBody& wall : planWallsOnLayers(mask, &box))
            ids.push_back(wall.id);
        return ids;
    };
    auto move = [](ObjectId id, Vector3d by) {
        host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
        ASSERT_TRUE(entity);
        ASSERT_TRUE(entity->transformBy(host::geom::Matrix3d::translation(by)).ok());
    };

    expectSame("nothing drawn");
    const ObjectId back = addLine("WÄNDE", Point3d(0, 2000, 0), Point3d(3000, 2000, 0));
    const ObjectId far = addLine("WÄNDE", Point3d(50000, 0, 0), Point3d(50000, 3000, 0));
    addLine("LWÄNDE", Point3d(0, 2000, 0), Point3d(0, 0, 0));
    const ObjectId arch = addArchWall("WÄNDE", Point3d(0, 5000, 0), Point3d(4000, 5000, 0), 300);
    // Over more plan cells than the grid lays an entity into.
    const ObjectId across = addLine("WÄNDE", Point3d(-300000, -1000, 0), Point3d(300000, -1000, 0));
    expectSame("lines, a light wall, an architecture wall and a long line");
    expectSame("one excluded", 1500.0, {back});
    expectSame("above the architecture wall", 3000.0);
    EXPECT_EQ(near(Point3d(0, 2000, 0), Point3d(1000, 2000, 0)), (std::vector<ObjectId>{back}));
    EXPECT_EQ(near(Point3d(50000, 1000, 0), Point3d(50000, 1500, 0)), (std::vector<ObjectId>{far}));
    EXPECT_EQ(near(Point3d(-250000, -1000, 0), Point3d(-249000, -1000, 0)),
              (std::vector<ObjectId>{across}));
    EXPECT_EQ(near(Point3d(3500, 4900, 0), Point3d(3500, 5100, 0)), (std::vector<ObjectId>{arch}));
    // A query over more cells than the grid looks through goes through every line.
    EXPECT_EQ(near(Point3d(-1e7, -1e7, 0), Point3d(1e7, 1e7, 0)),
              (std::vector<ObjectId>{back, far, arch, across}));

    move(far, Vector3d(-49000, 0, 0));
    expectSame("the far line moved into the first's cell");
    EXPECT_EQ(near(Point3d(0, 2000, 0), Point3d(1000, 2000, 0)),
              (std::vector<ObjectId>{back, far}));
    EXPECT_EQ(near(Point3d(50000, 1000, 0), Point3d(50000, 1500, 0)), std::vector<ObjectId>());

    db().beginUndoGroup();
    ElementLoeschen(back);
    db().endUndoGroup();
    expectSame("erased");
    EXPECT_EQ(near(Point3d(0, 2000, 0), Point3d(1000, 2000, 0)), (std::vector<ObjectId>{far}));
    ASSERT_TRUE(db().undoLast());
    expectSame("brought back");
    EXPECT_EQ(near(Point3d(0, 2000, 0), Point3d(1000, 2000, 0)),
              (std::vector<ObjectId>{back, far}));

    const CString wallLayer = tvxLayerUtil::getLayername(arch);
    ASSERT_TRUE(tvxLayerUtil::setLayername(arch, "0"));
    expectSame("the architecture wall put on layer 0");
    ASSERT_TRUE(tvxLayerUtil::setLayername(arch, wallLayer));
    {
        host::db::ObjectPtr<host::db::SymbolTableRecord> layer(tvxLayerUtil::getLayerId(wallLayer),
                                                               host::db::OpenMode::ForWrite);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->setName("Umbenannt").ok());
    }
    expectSame("the wall layer renamed off the mask");
    EXPECT_EQ(near(Point3d(0, 2000, 0), Point3d(1000, 2000, 0)), std::vector<ObjectId>());
}

} // namespace
