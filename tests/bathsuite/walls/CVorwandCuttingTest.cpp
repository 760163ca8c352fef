// Cutting a pre-wall with BP_CutWall: across its length and across its height, the parts beyond
// the cut handed to the new wall, the openings staying where they were in the drawing, the ends
// the cut leaves, and the cuts and walls that are refused, which leave the drawing as it was.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace bathsuite::walls;
using namespace bathsuite::app;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

class PreWallCutting : public WallTestDrawing {
protected:
    PreWallCutting() : WallTestDrawing("bathsuite_prewall_cutting") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        keepShownMessages();
        host::editor::editor().commandStack().addCommand("TEST", "BP_CutWall", "BP_CutWall", 0,
                                                         &cutWallCommand);
        setWallFrameBuilder([this](ObjectId body) -> std::optional<double> {
            m_built.push_back(body);
            return 100.0;
        });
    }
    void TearDown() override
    {
        setWallFrameBuilder(nullptr);
        host::editor::editor().commandStack().removeGroup("TEST");
        WallTestDrawing::TearDown();
    }

    // The test wall (1200 long, 1150 high from 1000,2000 along X) with one opening, drawn.
    ObjectId drawnWall(const CVorwand::tOpening& opening)
    {
        CVorwand wall;
        placeTestWall(wall);
        wall.prefabricated = 1;
        wall.assignNewNumber();
        wall.openings.push_back(opening);
        EXPECT_TRUE(wall.draw());
        EXPECT_EQ(wall.openings.size(), 1u);
        return wall.bodyId;
    }

    // A fixing of the wall at the point.
    ObjectId fixingAt(ObjectId body, const Point3d& at)
    {
        auto wall = getInstwandFromEntity(body, true, 0);
        const ObjectId id = addPart(*wall, "S", "BEFEST");
        host::db::ObjectPtr<host::db::BlockReference> part(id, host::db::OpenMode::ForWrite);
        part->setPosition(at);
        return id;
    }

    void run(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }

    // The walls of the drawing by number.
    std::vector<std::unique_ptr<CVorwand>> walls()
    {
        std::vector<std::unique_ptr<CVorwand>> out;
        for (ObjectId id : modelSpace()) {
            host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
            if (!mesh.ok())
                continue;
            mesh.close();
            auto wall = getInstwandFromEntity(id, true, 0);
            if (wall && wall->asVorwand() && wall->wallType <= 2)
                out.emplace_back(static_cast<CVorwand*>(wall.release()));
        }
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a->wallNumber < b->wallNumber; });
        return out;
    }

    std::vector<ObjectId> modelSpace()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return space->entityIds();
    }

    // The opening's corner nearest the floor and the start, in world coordinates.
    static Point3d openingCorner(const CVorwand& wall, std::size_t index)
    {
        const CVorwand::tOpening& o = wall.openings.at(index);
        return Point3d(0.0, o.x, o.z).transformedBy(wall.toWorld);
    }

    static std::string transcript()
    {
        std::string all;
        for (const std::string& line : host::editor::editor().commandLine().transcript())
            all += line + "\n";
        return all;
    }

    static CString linkOf(ObjectId part)
    {
        CString handle;
        int mark = 0;
        partRecordOf(part, handle, mark);
        return handle;
    }

    // A wall of the given form along world X from (1000, 2000), 2400 long; the heights are
    // height1, height3, height4, height2 (start, ridges, end) and the ridges stand at 800 and 1600.
    static void placeFormedWall(CVorwand& wall, int type, double h1, double h3, double h4,
                                double h2)
    {
        placeTestWall(wall);
        wall.wallType = type;
        wall.endPoint = Point3d(3400, 2000, 0);
        wall.length = 2400;
        wall.height1 = h1;
        wall.height2 = h2;
        wall.height3 = type == 0 ? h2 : h3;
        wall.height4 = type == 2 ? h4 : wall.height3;
        wall.kink1Position = type >= 1 ? 800 : 0;
        wall.kink2Position = type == 2 ? 1600 : 0;
    }

    // A plan line on the layers of the building walls.
    void addBuildingWall(Point3d from, Point3d to)
    {
        // The building's layer component, which the framework's configuration brings in a
        // user's drawing.
        FrameworkHelpers::appendKomponente("WÄNDE", "WÄNDE", "WÄNDE", 7, 25);
        addPlanLine("WÄNDE", from, to);
    }

    void eraseAll()
    {
        for (ObjectId id : modelSpace())
            ElementLoeschen(id);
        m_built.clear();
    }

    std::vector<ObjectId> m_built;
};

TEST_F(PreWallCutting, VerticalCutKeepsTheStartAndHandsOverWhatLiesBeyond)
{
    // The opening 700 to 950 along the wall, 300 to 600 high.
    const ObjectId body = drawnWall({700, 300, 250, 300, 0.0, 0, 0});
    const ObjectId near = fixingAt(body, Point3d(1100, 1900, 0));
    const ObjectId far = fixingAt(body, Point3d(1900, 1900, 0));

    // 400 along the wall at a height of 100: a cut across the length.
    run({"BP_CutWall", "1200,2000", "1400,2000,100"});

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u) << takeShown();
    const CVorwand& first = *pieces[0];
    const CVorwand& second = *pieces[1];
    EXPECT_EQ(first.wallNumber, 1);
    EXPECT_EQ(second.wallNumber, 2);
    EXPECT_NEAR(first.length, 400.0, 1e-6);
    EXPECT_TRUE(first.startPoint.isEqualTo(Point3d(1000, 2000, 0)));
    EXPECT_NEAR(second.length, 800.0, 1e-6);
    EXPECT_TRUE(second.startPoint.isEqualTo(Point3d(1400, 2000, 0)));
    EXPECT_NEAR(second.height1, 1150.0, 1e-6);
    EXPECT_EQ(second.prefabricated, 1);

    // The opening belongs to the second piece and stays at 1700 in the drawing.
    EXPECT_TRUE(first.openings.empty());
    ASSERT_EQ(second.openings.size(), 1u);
    EXPECT_NEAR(second.openings[0].x, 300.0, 1e-6);
    EXPECT_TRUE(openingCorner(second, 0).isEqualTo(Point3d(1000 + 700, 2000, 300)));

    EXPECT_EQ(linkOf(near), handleStringFromObjId(first.bodyId));
    EXPECT_EQ(linkOf(far), handleStringFromObjId(second.bodyId));
    CString fixings;
    pieces[1]->getLayerName(fixings, "S", "BEFEST", false);
    EXPECT_EQ(tvxLayerUtil::getLayername(far), fixings);
    // Both frames were rebuilt, the first wall's first.
    ASSERT_GE(m_built.size(), 2u);
    EXPECT_EQ(m_built.front(), first.bodyId);
    EXPECT_NE(std::find(m_built.begin(), m_built.end(), second.bodyId), m_built.end());
}

TEST_F(PreWallCutting, ACutWhoseSecondPieceCanGetNoNumberLeavesTheDrawingAsItWas)
{
    const ObjectId body = drawnWall({700, 300, 250, 300, 0.0, 0, 0});
    const ObjectId far = fixingAt(body, Point3d(1900, 1900, 0));
    // Walls 2 to 99 far away: the second piece would be wall 100.
    for (int i = 0; i < 98; ++i)
        addWall(0, 10000.0 + 2000.0 * i);
    const std::size_t entities = modelSpaceEntityCount();
    takeShown();

    run({"BP_CutWall", "1200,2000", "1400,2000,100"});

    const std::string shown = takeShown();
    EXPECT_NE(shown.find("Es kann keine weitere Installationswand angelegt werden"),
              std::string::npos)
        << shown;
    EXPECT_EQ(modelSpaceEntityCount(), entities);
    auto wall = getInstwandFromEntity(body, true, 0);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->wallNumber, 1);
    EXPECT_NEAR(wall->asVorwand()->length, 1200.0, 1e-6);
    EXPECT_EQ(linkOf(far), handleStringFromObjId(body));
    EXPECT_TRUE(m_built.empty());
}

TEST_F(PreWallCutting, HorizontalCutGivesALevelLowerPieceAndAnUpperOneOnIt)
{
    // The opening 300 to 700 along the wall, 650 to 900 high: above the cut.
    const ObjectId body = drawnWall({300, 650, 400, 250, 0.0, 0, 0});
    const ObjectId low = fixingAt(body, Point3d(1500, 1900, 200));
    const ObjectId high = fixingAt(body, Point3d(1500, 1900, 800));

    // 100 along the wall at a height of 400: a cut across the height.
    run({"BP_CutWall", "1200,2000", "1100,2000,400"});

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u) << takeShown();
    const CVorwand& lower = *pieces[0];
    const CVorwand& upper = *pieces[1];
    EXPECT_NEAR(lower.height1, 400.0, 1e-6);
    EXPECT_NEAR(lower.height2, 400.0, 1e-6);
    EXPECT_NEAR(lower.length, 1200.0, 1e-6);
    EXPECT_TRUE(upper.startPoint.isEqualTo(Point3d(1000, 2000, 400)));
    EXPECT_NEAR(upper.height1, 750.0, 1e-6);
    EXPECT_NEAR(upper.height2, 750.0, 1e-6);

    EXPECT_TRUE(lower.openings.empty());
    ASSERT_EQ(upper.openings.size(), 1u);
    EXPECT_NEAR(upper.openings[0].z, 250.0, 1e-6);
    EXPECT_TRUE(openingCorner(upper, 0).isEqualTo(Point3d(1300, 2000, 650)));

    EXPECT_EQ(linkOf(low), handleStringFromObjId(lower.bodyId));
    EXPECT_EQ(linkOf(high), handleStringFromObjId(upper.bodyId));
}

TEST_F(PreWallCutting, TooSmallCutsAndWallsThatCannotBeCutAreAskedAgain)
{
    drawnWall({700, 300, 250, 300, 0.0, 0, 0});
    // Type 3 (a sloped top) cannot be cut.
    addWall(3, 5000.0);

    run({"BP_CutWall", "5500,0", "1200,2000", "1008,2000,5", "2195,2000,5", ""});
    const std::string shown = takeShown() + transcript();
    EXPECT_NE(shown.find("Sie haben keine teilbare Installationswand gewählt."), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Die Teilung ist zu klein."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Gesamtlänge/höhe der Installationswand: 1200/1150"), std::string::npos)
        << shown;
    // Both cut points too close to an end, then Enter: nothing was cut.
    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0]->length, 1200.0, 1e-6);
    EXPECT_TRUE(m_built.empty());
}

struct PieceCase {
    const char* what;
    int type;
    double h1, h3, h4, h2;
    int mode;
    double value;
    // The piece: its form, heights (start, ridges, end), ridge positions, length, where it starts.
    int pieceType;
    double p1, p3, p4, p2;
    double k1, k2;
    double length;
    Point3d start;
};

TEST_F(PreWallCutting, EachPieceKeepsThePartOfTheTopItHad)
{
    // The roof form with two ridges: 900 at the ends, 1300 at 800 and 1600 (slopes of 1:2).
    // clang-format off
    const PieceCase cases[] = {
        {"before the first ridge, start piece",
         2, 900, 1300, 1300, 900, 0, 400,
         0, 900, 1100, 1100, 1100, 0, 0, 400, {1000, 2000, 0}},
        {"before the first ridge, end piece",
         2, 900, 1300, 1300, 900, 1, 2000,
         2, 1100, 1300, 1300, 900, 400, 1200, 2000, {1400, 2000, 0}},
        {"between the ridges, start piece",
         2, 900, 1300, 1300, 900, 0, 1200,
         1, 900, 1300, 1300, 1300, 800, 0, 1200, {1000, 2000, 0}},
        {"between the ridges, end piece",
         2, 900, 1300, 1300, 900, 1, 1200,
         1, 1300, 1300, 1300, 900, 400, 0, 1200, {2200, 2000, 0}},
        {"after the second ridge, start piece",
         2, 900, 1300, 1300, 900, 0, 2000,
         2, 900, 1300, 1300, 1100, 800, 1600, 2000, {1000, 2000, 0}},
        {"after the second ridge, end piece",
         2, 900, 1300, 1300, 900, 1, 400,
         0, 1100, 900, 900, 900, 0, 0, 400, {3000, 2000, 0}},
        {"at the ridge, start piece",
         1, 900, 1300, 1300, 900, 0, 800,
         0, 900, 1300, 1300, 1300, 0, 0, 800, {1000, 2000, 0}},
        {"at the ridge, end piece",
         1, 900, 1300, 1300, 900, 1, 1600,
         0, 1300, 900, 900, 900, 0, 0, 1600, {1800, 2000, 0}},
        {"ridged, lower piece",
         2, 900, 1300, 1300, 900, 2, 600,
         0, 600, 600, 600, 600, 0, 0, 2400, {1000, 2000, 0}},
        {"ridged, upper piece",
         2, 900, 1300, 1300, 900, 3, 300,
         2, 300, 700, 700, 300, 800, 1600, 2400, {1000, 2000, 600}},
        {"sloped, start piece",
         0, 1000, 0, 0, 1400, 0, 600,
         0, 1000, 1100, 1100, 1100, 0, 0, 600, {1000, 2000, 0}},
        {"sloped, end piece",
         0, 1000, 0, 0, 1400, 1, 1800,
         0, 1100, 1400, 1400, 1400, 0, 0, 1800, {1600, 2000, 0}},
        {"sloped, lower piece",
         0, 1000, 0, 0, 1400, 2, 600,
         0, 600, 600, 600, 600, 0, 0, 2400, {1000, 2000, 0}},
        {"sloped, upper piece",
         0, 1000, 0, 0, 1400, 3, 400,
         0, 400, 800, 800, 800, 0, 0, 2400, {1000, 2000, 600}},
    };
    // clang-format on
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVorwand wall;
        placeFormedWall(wall, c.type, c.h1, c.h3, c.h4, c.h2);
        ObjectId out;
        // The shape is the subject here: whether a piece may stand where it is (a free level
        // top limits the length) is the checks' business.
        wall.cutPart(out, c.value, c.mode);
        EXPECT_EQ(wall.wallType, c.pieceType);
        EXPECT_NEAR(wall.height1, c.p1, 1e-6);
        EXPECT_NEAR(wall.height3, c.p3, 1e-6);
        EXPECT_NEAR(wall.height4, c.p4, 1e-6);
        EXPECT_NEAR(wall.height2, c.p2, 1e-6);
        if (c.pieceType >= 1) {
            EXPECT_NEAR(wall.kink1Position, c.k1, 1e-6);
        }
        if (c.pieceType == 2) {
            EXPECT_NEAR(wall.kink2Position, c.k2, 1e-6);
        }
        EXPECT_NEAR(wall.length, c.length, 1e-6);
        EXPECT_TRUE(wall.startPoint.isEqualTo(c.start))
            << wall.startPoint.x << "," << wall.startPoint.z;
    }
}

TEST_F(PreWallCutting, ACrossSlopedTopStaysOnTheUpperPieceOnly)
{
    CVorwand lower;
    placeFormedWall(lower, 0, 1000, 0, 0, 1000);
    lower.crossSlope = 0.1;
    CVorwand upper;
    placeFormedWall(upper, 0, 1000, 0, 0, 1000);
    upper.crossSlope = 0.1;
    ObjectId out;
    lower.cutPart(out, 500, 2);
    EXPECT_NEAR(lower.crossSlope, 0.0, 1e-9);
    EXPECT_NEAR(lower.topRise, 0.0, 1e-9);
    upper.cutPart(out, 500, 3);
    EXPECT_NEAR(upper.crossSlope, 0.1, 1e-9);
    EXPECT_NEAR(upper.topRise, std::tan(0.1) * 200, 1e-6);
}

TEST_F(PreWallCutting, ARidgedWallCutBetweenItsRidgesBecomesTwoRidgedWalls)
{
    CVorwand wall;
    placeFormedWall(wall, 2, 900, 1300, 1300, 900);
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw()) << takeShown();

    run({"BP_CutWall", "1200,2000", "2200,2000,100"});

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u) << takeShown();
    const CVorwand& first = *pieces[0];
    const CVorwand& second = *pieces[1];
    EXPECT_EQ(first.wallType, 1);
    EXPECT_NEAR(first.length, 1200, 1e-6);
    EXPECT_NEAR(first.kink1Position, 800, 1e-6);
    EXPECT_NEAR(first.height3, 1300, 1e-6);
    EXPECT_NEAR(first.height2, 1300, 1e-6);
    EXPECT_EQ(second.wallType, 1);
    EXPECT_TRUE(second.startPoint.isEqualTo(Point3d(2200, 2000, 0)));
    EXPECT_NEAR(second.kink1Position, 400, 1e-6);
    EXPECT_NEAR(second.height1, 1300, 1e-6);
    EXPECT_NEAR(second.height2, 900, 1e-6);
}

TEST_F(PreWallCutting, CutsThatLeaveAPieceUnbuildableAreRefusedAndChangeNothing)
{
    // Two ridged walls side by side: the first cut 100 before its first ridge (the end piece's
    // ridge too near its start), the sloped one cut across its height above its lower end.
    CVorwand ridged;
    placeFormedWall(ridged, 2, 900, 1300, 1300, 900);
    ridged.assignNewNumber();
    ASSERT_TRUE(ridged.draw()) << takeShown();
    CVorwand sloped;
    placeFormedWall(sloped, 0, 1400, 0, 0, 1000);
    sloped.startPoint = Point3d(1000, 5000, 0);
    sloped.endPoint = Point3d(3400, 5000, 0);
    sloped.assignNewNumber();
    ASSERT_TRUE(sloped.draw()) << takeShown();

    run({"BP_CutWall", "1200,2000", "1700,2000,100", ""});
    std::string shown = takeShown() + transcript();
    EXPECT_NE(shown.find("Firstpunkt"), std::string::npos) << shown;
    run({"BP_CutWall", "1200,5000", "1000,5000,1200", ""});
    shown = takeShown();
    EXPECT_NE(shown.find("Die Teilung ist zu klein."), std::string::npos) << shown;

    auto pieces = walls();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->wallType, 2);
    EXPECT_NEAR(pieces[0]->length, 2400, 1e-6);
    EXPECT_EQ(pieces[1]->wallType, 0);
    EXPECT_NEAR(pieces[1]->height1, 1400, 1e-6);
    EXPECT_NEAR(pieces[1]->height2, 1000, 1e-6);
    EXPECT_TRUE(m_built.empty());
}

struct RefusedCase {
    const char* what;
    double height1, height2;
    int prefabricated;
    bool buildingWallBehind;
    const char* cutPoint;
    std::optional<int> answer;
    const char* message;
};

TEST_F(PreWallCutting, ACutThatAPieceFailsOnTheWayLeavesTheDrawingAsItWas)
{
    // The walls are 2400 long, clad 12 mm. Neither failure shows before the cut begins: the
    // first needs the neighbours each piece has after the cut, the second the planner's answer
    // while the pieces are built.
    vars()->set("IW_VERKLEIDUNGSDICKE", 12.0, kSaveDrawing);
    vars()->set("IW_MAX_WANDLAENGE", 2600.0, kSaveDrawing);
    vars()->set("IW_MAX_WANDBREITE", 1500.0, kSaveDrawing);
    // clang-format off
    const RefusedCase cases[] = {
        // A sloped top may run 4000 between free ends. Cut across the height, the lower piece
        // gets a level top under the ceiling with both ends free: 1000 at most.
        {"a free-standing partition with a sloped top, cut across its height",
         1000, 1400, 0, false, "1100,2000,600", std::nullopt,
         "Die maximale Wandlänge (inkl. Schrägen) von 1000 mm ist überschritten!"},
        // The lower piece's frame, 2400 - 2 x 12 by 1700 - 12, is still larger than the
        // pre-assembly size (2600 x 1500), and the planner does not go on.
        {"a pre-assembled pre-wall whose lower piece is still too large",
         2200, 2200, 1, true, "1100,2000,1700", IDNO,
         "(2600x1500 mm) überschritten:  2376x1688 mm."},
    };
    // clang-format on
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        eraseAll();
        if (c.buildingWallBehind)
            addBuildingWall(Point3d(0, 2000, 0), Point3d(4000, 2000, 0));
        CVorwand wall;
        placeFormedWall(wall, 0, c.height1, 0, 0, c.height2);
        wall.prefabricated = c.prefabricated;
        wall.assignNewNumber();
        ASSERT_TRUE(wall.connectNeighbours());
        ASSERT_EQ(wall.wallKind, c.buildingWallBehind ? InstWall::VORWAND : InstWall::TRENNWAND);
        ASSERT_TRUE(wall.draw()) << takeShown();
        const ObjectId body = wall.bodyId;
        const ObjectId low = fixingAt(body, Point3d(1500, 1900, 200));
        const ObjectId high = fixingAt(body, Point3d(1500, 1900, 1800));
        const CString highLayer = tvxLayerUtil::getLayername(high);
        const std::vector<ObjectId> before = modelSpace();
        takeShown();

        if (c.answer)
            host::app::uiDriver().queueMessageBoxAnswer(*c.answer);
        run({"BP_CutWall", "1200,2000", c.cutPoint, ""});

        const std::string shown = takeShown();
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        // No second wall, the first as it was, its parts still its own, no frame rebuilt.
        EXPECT_EQ(modelSpace(), before);
        auto pieces = walls();
        ASSERT_EQ(pieces.size(), 1u);
        const CVorwand& kept = *pieces[0];
        EXPECT_EQ(kept.bodyId, body);
        EXPECT_EQ(kept.wallNumber, 1);
        EXPECT_TRUE(kept.startPoint.isEqualTo(Point3d(1000, 2000, 0)));
        EXPECT_NEAR(kept.length, 2400, 1e-6);
        EXPECT_NEAR(kept.height1, c.height1, 1e-6);
        EXPECT_NEAR(kept.height2, c.height2, 1e-6);
        EXPECT_EQ(linkOf(low), handleStringFromObjId(body));
        EXPECT_EQ(linkOf(high), handleStringFromObjId(body));
        EXPECT_EQ(tvxLayerUtil::getLayername(high), highLayer);
        EXPECT_TRUE(m_built.empty());

        // The wall can then be cut across its length at 1000: both pieces stand.
        run({"BP_CutWall", "1200,2000", "2000,2000,100"});
        EXPECT_EQ(walls().size(), 2u) << takeShown();
    }
}

struct EndCase {
    const char* what;
    // The building walls leaving the wall's start and end, from local X (into the room) towards
    // local Y (along the wall).
    double startTheta, endTheta;
    const char* cutPoint;
    // Per piece: its extensions at the start and the end, and its four floor corners (back and
    // front at the start, back and front at the end) in world coordinates.
    struct Piece {
        double startExtension, endExtension;
        Point3d corners[4];
    } pieces[2];
};

TEST_F(PreWallCutting, ACutAcrossTheLengthLeavesSquareEndsAtTheCutAndTheMitresAtTheOthers)
{
    // The test wall stands in front of a building wall that turns at both of its ends, so that
    // both ends are mitred. A cut across the length makes two new ends that meet nothing but
    // each other: they are square, and the pieces are checked that way. A cut across the height
    // leaves the ends as they were.
    const double deg = std::numbers::pi / 180.0;
    // Obtuse corners of 120 degrees: the front reaches 200 tan 30 = 115.47 beyond either end.
    const double obtuse = 200.0 * std::tan(30 * deg);
    // Acute corners of 70 and 50 degrees: the front stops 200 tan 20 = 72.79 and
    // 200 tan 40 = 167.82 short. Cut at 320, the first piece is 247.21 long at its front with a
    // square cut end (at least 210); with both mitres it would be 79.39, too short to be built.
    const double acuteStart = 200.0 * std::tan(20 * deg);
    const double acuteEnd = 200.0 * std::tan(40 * deg);
    // clang-format off
    const EndCase cases[] = {
        {"obtuse ends, across the length at 400", -30 * deg, 30 * deg, "1400,2000,100",
         {{obtuse, 0.0,
           {{1000, 2000, 0}, {1000 - obtuse, 1800, 0}, {1400, 2000, 0}, {1400, 1800, 0}}},
          {0.0, obtuse,
           {{1400, 2000, 0}, {1400, 1800, 0}, {2200, 2000, 0}, {2200 + obtuse, 1800, 0}}}}},
        {"acute ends, across the length at 320", 20 * deg, -40 * deg, "1320,2000,100",
         {{-acuteStart, 0.0,
           {{1000, 2000, 0}, {1000 + acuteStart, 1800, 0}, {1320, 2000, 0}, {1320, 1800, 0}}},
          {0.0, -acuteEnd,
           {{1320, 2000, 0}, {1320, 1800, 0}, {2200, 2000, 0}, {2200 - acuteEnd, 1800, 0}}}}},
        {"obtuse ends, across the height at 400", -30 * deg, 30 * deg, "1100,2000,400",
         {{obtuse, obtuse,
           {{1000, 2000, 0}, {1000 - obtuse, 1800, 0}, {2200, 2000, 0}, {2200 + obtuse, 1800, 0}}},
          {obtuse, obtuse,
           {{1000, 2000, 400}, {1000 - obtuse, 1800, 400}, {2200, 2000, 400},
            {2200 + obtuse, 1800, 400}}}}},
    };
    // clang-format on
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        eraseAll();
        // Leaving a corner at theta: world X is local Y, world -Y local X.
        auto leaving = [](Point3d corner, double theta) {
            return corner + host::geom::Vector3d(std::sin(theta), -std::cos(theta), 0) * 1500.0;
        };
        addBuildingWall(Point3d(0, 2000, 0), Point3d(4000, 2000, 0));
        addBuildingWall(Point3d(1000, 2000, 0), leaving(Point3d(1000, 2000, 0), c.startTheta));
        addBuildingWall(Point3d(2200, 2000, 0), leaving(Point3d(2200, 2000, 0), c.endTheta));
        CVorwand wall;
        placeTestWall(wall);
        wall.assignNewNumber();
        ASSERT_TRUE(wall.connectNeighbours());
        ASSERT_TRUE(wall.draw()) << takeShown();
        ASSERT_NEAR(wall.startExtension, c.pieces[0].startExtension, 1e-6);
        ASSERT_NEAR(wall.endExtension, c.pieces[1].endExtension, 1e-6);

        // Picked on its front edge, away from the building walls.
        run({"BP_CutWall", "1200,1800", c.cutPoint, ""});

        auto pieces = walls();
        ASSERT_EQ(pieces.size(), 2u) << takeShown();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "first piece" : "second piece");
            const CVorwand& piece = *pieces[i];
            const EndCase::Piece& expected = c.pieces[i];
            EXPECT_NEAR(piece.startExtension, expected.startExtension, 1e-6);
            EXPECT_NEAR(piece.endExtension, expected.endExtension, 1e-6);
            EXPECT_NEAR(piece.startAngle, std::atan2(expected.startExtension, 200.0), 1e-9);
            EXPECT_NEAR(piece.endAngle, std::atan2(expected.endExtension, 200.0), 1e-9);
            for (int n = 1; n <= 4; ++n) {
                const Point3d corner = piece.worldVertex(n);
                EXPECT_TRUE(corner.isEqualTo(expected.corners[n - 1], host::geom::Tol(1e-6, 1e-6)))
                    << "corner " << n << ": " << corner.x << "," << corner.y << "," << corner.z;
            }
        }
    }
}

} // namespace
