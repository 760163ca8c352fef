// Placing a pre-wall whose values are open: the prompts in their order, typed answers, walls
// picked on a building's wall lines, lengths reaching the next wall and the side built on.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CVorwand.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

using namespace bathsuite::walls;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class PreWallPlacing : public WallTestDrawing {
protected:
    PreWallPlacing() : WallTestDrawing("bathsuite_prewall_placing") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        for (const char* component : {"WÄNDE", "LWÄNDE", "MASSIV"})
            FrameworkHelpers::appendKomponente(component, component, component, 7, 25);
    }

    // A new wall with every value open: no points, length, depth and heights -1.
    static void openWall(CVorwand& wall, int type = 0)
    {
        wall.wallType = type;
        wall.startPoint = wall.endPoint = Point3d(DBL_MAX, DBL_MAX, DBL_MAX);
        wall.length = wall.depth = wall.height1 = wall.height2 = -1.0;
        wall.claddingThickness = 12.0;
    }

    // Places the wall with the typed answers, one per line; the prompts shown meanwhile.
    bool place(CVorwand& wall, int partition, const std::string& input)
    {
        return withTypedInput(input, m_prompts, [&] { return wall.placeInteractively(partition); });
    }

    // A building wall 300 thick along world X from x 0 to 5000: the room face at y = 2000, the
    // other face at y = 2300.
    void buildingWall()
    {
        addLine(Point3d(0, 2000, 0), Point3d(5000, 2000, 0));
        addLine(Point3d(0, 2300, 0), Point3d(5000, 2300, 0));
    }

    void addLine(Point3d from, Point3d to) { addPlanLine("WÄNDE", from, to); }

    static void expectPoint(const Point3d& p, double x, double y)
    {
        EXPECT_NEAR(p.x, x, 1e-6);
        EXPECT_NEAR(p.y, y, 1e-6);
    }

    std::string m_prompts;
};

TEST_F(PreWallPlacing, FreeWallAsksEverythingAndTheSide)
{
    // Right of start to end along +X is -Y: a side point there keeps the ends, above swaps them.
    const struct {
        const char* name;
        const char* side;
        double startX;
        double xAxisY;
    } rows[] = {
        {"side to the right", "1500,1000", 1000, -1},
        {"side to the left", "1500,3000", 2200, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        openWall(wall);
        ASSERT_TRUE(place(
            wall, 0, std::string("1000,2000\n2200,2000\n200\n1150\n1100\n") + row.side + "\n"));
        const std::size_t start = m_prompts.find("Startpunkt oder Wandlinie wählen: ");
        const std::size_t end = m_prompts.find("Endpunkt der Wand: ");
        const std::size_t depth = m_prompts.find("Tiefe der Wand: ");
        const std::size_t left = m_prompts.find("Höhe links: ");
        const std::size_t right = m_prompts.find("Höhe rechts: ");
        const std::size_t side = m_prompts.find("Aufbau-Seite der Wand zeigen: ");
        ASSERT_NE(side, std::string::npos) << m_prompts;
        EXPECT_TRUE(start < end && end < depth && depth < left && left < right && right < side)
            << m_prompts;
        expectPoint(wall.startPoint, row.startX, 2000);
        EXPECT_NEAR(wall.length, 1200.0, 1e-9);
        EXPECT_NEAR(wall.depth, 200.0, 1e-9);
        EXPECT_NEAR(wall.xAxis.y, row.xAxisY, 1e-9);
        EXPECT_GE(wall.wallNumber, 1);
        // The front lies 200 towards the side shown.
        expectPoint(wall.worldVertex(2), row.startX, 2000 + 200 * row.xAxisY);
    }
}

TEST_F(PreWallPlacing, WallPickedOnAWallLineStandsOnTheRoomSide)
{
    buildingWall();
    const struct {
        const char* name;
        const char* input; // pick, distance from the corner, then what is open
        double length;
        double startX;
        double endX;
    } rows[] = {
        {"no distance, up to the next wall", "100,2000\n\n", -2, 0, 5000},
        {"500 from the corner, 1200 long", "100,2000\n500\n1200\n", -1, 500, 1700},
        {"picked near the far corner", "4900,2000\n1000\n", 800, 4000, 3200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CVorwand wall;
        openWall(wall);
        wall.length = row.length;
        wall.depth = 200;
        wall.height1 = wall.height2 = 1150;
        ASSERT_TRUE(place(wall, 0, row.input)) << m_prompts;
        EXPECT_EQ(m_prompts.find("Aufbau-Seite"), std::string::npos);
        // The depth runs into the room (-Y), away from the wall's other face; a wall running
        // towards -X has its ends exchanged for that.
        const double first = std::min(row.startX, row.endX);
        const double last = std::max(row.startX, row.endX);
        expectPoint(wall.startPoint, first, 2000);
        expectPoint(wall.endPoint, last, 2000);
        EXPECT_NEAR(wall.length, last - first, 1e-6);
        expectPoint(wall.worldVertex(2), first, 1800);
    }
}

TEST_F(PreWallPlacing, ArchitectureWallIsPickedByItsFaceAsAWallLine)
{
    // The same building wall as an architecture wall: 300 wide about y 2150, faces at 2000 and
    // 2300.
    const ObjectId id = *db().appendToModelSpace(std::make_unique<host::db::ArchWall>(
        Point3d(0, 2150, 0), Point3d(5000, 2150, 0), 300, 2600));
    CVorwand layerSource;
    layerSource.wallNumber = 99;
    CString layer;
    layerSource.getLayerName(layer, "A", "WÄNDE", true);
    ASSERT_TRUE(tvxLayerUtil::setLayername(id, layer));

    CVorwand wall;
    openWall(wall);
    wall.depth = 200;
    wall.height1 = wall.height2 = 1150;
    ASSERT_TRUE(place(wall, 0, "100,2000\n500\n1200\n")) << m_prompts;
    EXPECT_EQ(m_prompts.find("Aufbau-Seite"), std::string::npos) << m_prompts;
    expectPoint(wall.startPoint, 500, 2000);
    expectPoint(wall.endPoint, 1700, 2000);
    expectPoint(wall.worldVertex(2), 500, 1800);
}

TEST_F(PreWallPlacing, LengthUpToTheNextWall)
{
    // A cross wall at x = 3000.
    addLine(Point3d(3000, 0, 0), Point3d(3000, 4000, 0));
    CVorwand wall;
    openWall(wall);
    wall.length = -2;
    wall.depth = 200;
    wall.height1 = wall.height2 = 1150;
    ASSERT_TRUE(place(wall, 1, "1000,2000\n2000,2000\n1500,1000\n"));
    expectPoint(wall.endPoint, 3000, 2000);
    EXPECT_NEAR(wall.length, 2000, 1e-6);
    EXPECT_EQ(m_prompts.find("Endpunkt der Wand: "), std::string::npos);

    // Towards no wall: the end is asked after all.
    CVorwand free;
    openWall(free);
    free.length = -2;
    free.depth = 200;
    free.height1 = free.height2 = 1150;
    ASSERT_TRUE(place(free, 1, "1000,2000\n1000,1000\n1000,1500\n500,1700\n"));
    EXPECT_NE(m_prompts.find("Endpunkt der Wand: "), std::string::npos);
    EXPECT_NEAR(free.length, 500, 1e-6);

    // A placed wall with length -2 grows to the walls at both ends.
    addLine(Point3d(500, 0, 0), Point3d(500, 4000, 0));
    CVorwand grown;
    placeTestWall(grown);
    grown.length = -2;
    ASSERT_TRUE(place(grown, 0, ""));
    expectPoint(grown.startPoint, 500, 2000);
    expectPoint(grown.endPoint, 3000, 2000);
    EXPECT_NEAR(grown.length, 2500, 1e-6);
}

TEST_F(PreWallPlacing, OpenKinksAndHeightsOfAFormTwoWallInOrder)
{
    CVorwand wall;
    placeTestWall(wall);
    wall.wallType = 2;
    wall.kink1Position = wall.kink2Position = wall.height3 = wall.height4 = -1;
    ASSERT_TRUE(place(wall, 0, "400\n800\n1500\n1600\n")) << m_prompts;
    const std::size_t k1 = m_prompts.find("Abstand zum ersten Firstpunkt: ");
    const std::size_t k2 = m_prompts.find("Abstand zum zweiten Firstpunkt: ");
    const std::size_t h3 = m_prompts.find("Höhe des ersten Firstpunkts: ");
    const std::size_t h4 = m_prompts.find("Höhe des zweiten Firstpunkts: ");
    ASSERT_NE(h4, std::string::npos) << m_prompts;
    EXPECT_TRUE(k1 < k2 && k2 < h3 && h3 < h4);
    EXPECT_EQ(wall.kink1Position, 400);
    EXPECT_EQ(wall.kink2Position, 800);
    EXPECT_EQ(wall.height3, 1500);
    EXPECT_EQ(wall.height4, 1600);
    EXPECT_EQ(m_prompts.find("Tiefe der Wand"), std::string::npos);
}

TEST_F(PreWallPlacing, CancelledPromptPlacesNothing)
{
    CVorwand wall;
    openWall(wall);
    EXPECT_FALSE(place(wall, 0, "1000,2000\n"));
    EXPECT_NE(m_prompts.find("*Cancel*"), std::string::npos) << m_prompts;
}

} // namespace
