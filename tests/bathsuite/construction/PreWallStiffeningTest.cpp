// The later steps of a pre-wall frame against hand-computed elements: the stiffener builders,
// the intermediate stiffening, the profiles at connecting walls and the special measures, the
// fixings of pre-assembled walls and the final trimming at adjoining walls.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/walls/CVorwand.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace bathsuite;
using namespace bathsuite::construction;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const Vector3d kX(1, 0, 0);
const Vector3d kY(0, 1, 0);
const Vector3d kZ(0, 0, 1);

std::string text(const Point3d& p)
{
    return std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
}

void expectStiffeningPoint(const Point3d& actual, const Point3d& expected, const char* what)
{
    EXPECT_LE(actual.distanceTo(expected), 1e-6) << what << ": " << text(actual);
}

void expectSpan(const CIwKonsProfil* p, const Point3d& start, const Point3d& end)
{
    ASSERT_NE(p, nullptr);
    expectStiffeningPoint(p->getStartPoint(), start, "start");
    expectStiffeningPoint(p->getEndPoint(), end, "end");
}

const CIwKonsGeo* slot(const CIwKonsProfil* p, int i)
{
    return p ? p->attached(i) : nullptr;
}

int attachedCount(const CIwKonsProfil& p)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += p.attached(i) ? 1 : 0;
    return n;
}

void expectElement(const CIwKonsGeo* e, const Point3d& at, const Vector3d& direction,
                   const Vector3d& normal)
{
    ASSERT_NE(e, nullptr);
    expectStiffeningPoint(e->getStartPoint(), at, "element");
    EXPECT_TRUE(e->m_direction.isEqualTo(direction))
        << e->m_direction.x << ", " << e->m_direction.y << ", " << e->m_direction.z;
    EXPECT_TRUE(e->getNormal().isEqualTo(normal))
        << e->getNormal().x << ", " << e->getNormal().y << ", " << e->getNormal().z;
}

class PreWallStiffening : public ConstructionTestDrawing {
protected:
    PreWallStiffening() : ConstructionTestDrawing("bathsuite_prewall_stiffening") {}

    void TearDown() override
    {
        app::montaroModeRef() = 0;
        ConstructionTestDrawing::TearDown();
    }

    void line(int montaro) { app::montaroModeRef() = montaro; }

    std::unique_ptr<CVwKonstruktion> initialised(walls::CVorwand& wall)
    {
        auto c = std::make_unique<CVwKonstruktion>(&wall);
        c->init(false);
        return c;
    }
    std::unique_ptr<CVwKonstruktion> computed(walls::CVorwand& wall)
    {
        auto c = initialised(wall);
        c->calculate();
        return c;
    }

    // The wall 2400 x 1150 with two WC modules of the product line, 350..850 and 1450..1950.
    std::unique_ptr<CVwKonstruktion> twoWcWall(walls::CVorwand& wall, const char* catalogue,
                                               const char* article)
    {
        drawWall(wall, 1000, 2400, 1150);
        addModule(wall, Point3d(1600, 1800, 0), catalogue, article);
        addModule(wall, Point3d(2700, 1800, 0), catalogue, article);
        return computed(wall);
    }
};

} // namespace

// A cross profile from the front plane (cladding 12.5 + 40) towards the back: 40 before the back
// face with the back clearance, at the face without it, before the back cladding of a partition
// wall; a shallow pre-assembled wall gets a bracket in place of the back connector.
TEST_F(PreWallStiffening, ACrossProfileEndsByTheBackClearanceAndTheWallKind)
{
    struct Row {
        const char* name;
        bool partition;
        double depth;
        bool prefabricated;
        bool special;
        double z;
        bool endVariant;
        bool checkBack;
        double backY;
        int connectors;
        // The back connector (or bracket) and its direction; none when the x is negative.
        Point3d back;
        Vector3d backDirection;
        bool bracket;
    };
    const Row rows[] = {
        {"back clearance, connected from above",
         false,
         200,
         false,
         false,
         600,
         true,
         true,
         160,
         2,
         {120, 160, 620},
         -kY,
         false},
        {"back clearance, connected at the side",
         false,
         200,
         false,
         false,
         600,
         false,
         true,
         160,
         2,
         {140, 160, 600},
         -kY,
         false},
        {"back not checked",
         false,
         200,
         false,
         false,
         600,
         true,
         false,
         200,
         1,
         {-1, 0, 0},
         kY,
         false},
        {"partition wall",
         true,
         200,
         false,
         false,
         600,
         true,
         true,
         147.5,
         2,
         {120, 147.5, 620},
         -kY,
         false},
        // Cladding + 80 = 92.5 is more than the depth 90: no back clearance.
        {"shallow wall", false, 90, false, false, 600, true, true, 90, 1, {-1, 0, 0}, kY, false},
        {"shallow pre-assembled wall",
         false,
         90,
         true,
         false,
         600,
         false,
         true,
         90,
         1,
         {120, 90, 620},
         kY,
         true},
        {"shallow pre-assembled wall, end variant",
         false,
         90,
         true,
         false,
         600,
         true,
         true,
         90,
         1,
         {140, 90, 600},
         kY,
         true},
        {"continuous rail height",
         true,
         2000 / 10.0,
         false,
         true,
         1480.5,
         true,
         true,
         147.5,
         4,
         {120, 147.5, 1500.5},
         -kY,
         false},
        {"beside the continuous rail",
         true,
         200,
         false,
         true,
         1482,
         true,
         true,
         147.5,
         2,
         {120, 147.5, 1502},
         -kY,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        walls::CVorwand wall;
        drawWall(wall, 1000, 1200);
        wall.depth = row.depth;
        if (row.partition)
            wall.wallKind = walls::InstWall::TRENNWAND;
        auto c = initialised(wall);
        c->m_prefabricated = row.prefabricated;
        c->m_sondermassnahme = row.special ? 1 : 0;
        auto p = c->makeCrossProfile(100, row.z, kX, row.endVariant, row.checkBack);
        expectSpan(p.get(), {100, 52.5, row.z}, {100, row.backY, row.z});
        EXPECT_TRUE(p->getNormal().isEqualTo(kX));
        EXPECT_EQ(attachedCount(*p), row.connectors);
        expectElement(slot(p.get(), 0), {120, 52.5, row.z - 20}, kY, -kZ);
        if (row.bracket) {
            ASSERT_EQ(c->m_winkel.size(), 1u);
            expectElement(c->m_winkel[0].get(), row.back, row.backDirection,
                          row.endVariant ? -kX : -kZ);
            EXPECT_EQ(c->m_winkel[0]->m_name, "Winkel2");
        } else {
            EXPECT_TRUE(c->m_winkel.empty());
            if (row.back.x >= 0) {
                ASSERT_NE(slot(p.get(), 1), nullptr);
                EXPECT_LE(slot(p.get(), 1)->getStartPoint().distanceTo(row.back), 1e-6);
            }
        }
    }
}

TEST_F(PreWallStiffening, TheFloorSideStiffenerFollowsTheInnerDepthOfAPreAssembledWall)
{
    walls::CVorwand bare;
    drawWall(bare, 1000, 1200);
    EXPECT_EQ(initialised(bare)->makeZwaFloorSideProf(0), nullptr)
        << "neither a floor rail nor an end profile";

    struct Row {
        const char* name;
        double depth; // inner depth = depth - 12.5
        double lift;
        bool second;
        int connectors;
    };
    for (const Row& row :
         {Row{"inner depth 150", 162.5, 65, false, 2}, Row{"inner depth 120", 132.5, 0, true, 1},
          Row{"inner depth 210", 222.5, 0, false, 2}}) {
        SCOPED_TRACE(row.name);
        walls::CVorwand wall;
        drawWall(wall, 5000, 1200);
        wall.depth = row.depth;
        wall.prefabricated = 1;
        auto c = computed(wall);
        ASSERT_FALSE(c->m_rails[0][0].empty());
        const Point3d rail = c->m_rails[0][0].front()->getStartPoint();
        const std::size_t before = c->m_zwProfs.size();
        auto p = c->makeZwaFloorSideProf(0);
        ASSERT_NE(p, nullptr);
        const Point3d start(rail.x + 20, rail.y + 20, rail.z + row.lift);
        // Cladding + 80 fits into each depth: the profile stops 40 before the back face.
        expectSpan(p.get(), start, {start.x, row.depth - 40, start.z});
        EXPECT_EQ(attachedCount(*p), row.connectors);
        expectElement(slot(p.get(), 0), start + kZ * 40, kY, kZ);
        EXPECT_EQ(c->m_zwProfs.size(), before + (row.second ? 1 : 0));
        if (row.second) {
            const CIwKonsProfil* upper = c->m_zwProfs.back().get();
            expectSpan(upper, start + kZ * 180, Point3d(start.x, row.depth - 40, start.z + 180));
            EXPECT_EQ(c->m_zwaPending, upper);
            expectElement(c->m_winkel.back().get(),
                          Point3d(start.x + 20, row.depth - 40, start.z + 200), kY, -kX);
        }
    }
}

// Stavik pre-wall 1200 long, free top, cladding 12.5, depth 200: the first level lies at
// B + span / ceil(span / 1200) and takes no plain verticals; from B + 1200 on every vertical
// gets a cross profile and the level a back rail from the lowest to the highest one used.
TEST_F(PreWallStiffening, LevelsAlongAStavikWallFollowItsHeight)
{
    line(0);
    struct Row {
        double height;
        std::vector<double> levels; // where cross profiles stand
    };
    for (const Row& row : {Row{1200, {}}, Row{3000, {1200}}, Row{4700, {1200, 2950}}}) {
        SCOPED_TRACE(row.height);
        walls::CVorwand wall;
        drawWall(wall, 1000, 1200, row.height);
        auto c = initialised(wall);
        c->m_floorBuildUp = 0;
        c->calculate();
        ASSERT_EQ(c->m_vProfs[0].size(), 2u);
        const double x0 = c->m_vProfs[0][0]->getStartAxisPoint().x;
        const double x1 = c->m_vProfs[0][1]->getStartAxisPoint().x;
        ASSERT_EQ(c->m_zwaProfs.size(), 2 * row.levels.size());
        ASSERT_EQ(c->m_elementHProfs[1].size(), row.levels.size());
        for (std::size_t i = 0; i < row.levels.size(); ++i) {
            const double z = row.levels[i];
            // The first vertical faces +x, the last -x: each profile stands beside its vertical.
            expectSpan(c->m_zwaProfs[2 * i].get(), {x0 - 20, 52.5, z}, {x0 - 20, 160, z});
            expectSpan(c->m_zwaProfs[2 * i + 1].get(), {x1 + 20, 52.5, z}, {x1 + 20, 160, z});
            // From the first vertical's axis to the last one's, each widened by 20.
            expectSpan(c->m_elementHProfs[1][i].get(), {x0 - 20, 200, z}, {x1 + 20, 200, z});
        }
        // Both verticals reach the free top: each takes a cross profile 40 above its end.
        ASSERT_EQ(c->m_zwaOnVProfs.size(), 2u);
        const double top = c->m_vProfs[0][0]->getEndAxisPoint().z + 40;
        expectSpan(c->m_zwaOnVProfs[0].get(), {x0, 52.5, top}, {x0, 160, top});
        EXPECT_EQ(c->m_zwaRoofSide.size(), 2u);
    }
}

// A Stavik pre-wall 2400 x 1150 (depth 200, cladding 12.5, free top) with two WC modules at
// 350..850 and 1450..1950: every front vertical reaches the top rail and takes a cross profile
// above it, the two free ends take a roof-side stiffener each; the wall is too low for levels
// and too shallow (inner depth 187.5) for floor-side stiffeners.
TEST_F(PreWallStiffening, AStavikWallWithTwoWcModules)
{
    line(0);
    walls::CVorwand wall;
    auto c = twoWcWall(wall, "TALV_STAV", "4501120");
    ASSERT_EQ(c->m_elements[0].size(), 2u);
    // Holding verticals at 330 / 870 and 1430 / 1970 (axes), one halved between the modules.
    const double axes[] = {330, 870, 1150, 1430, 1970};
    ASSERT_EQ(c->m_zwaOnVProfs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(axes[i]);
        const CIwKonsProfil* p = c->m_zwaOnVProfs[i].get();
        // The verticals end at 1097.5: the profile lies 40 above, level with the top rail.
        expectSpan(p, {axes[i], 52.5, 1137.5}, {axes[i], 160, 1137.5});
        EXPECT_TRUE(p->getNormal().isEqualTo(-kZ));
        EXPECT_EQ(attachedCount(*p), 2);
    }
    // Kind 1 (left holding profile): front connector at -x, back at +x; kind 2 mirrored.
    expectElement(slot(c->m_zwaOnVProfs[0].get(), 0), {310, 52.5, 1117.5}, -kX, kY);
    expectElement(slot(c->m_zwaOnVProfs[0].get(), 1), {350, 160, 1117.5}, kX, -kY);
    expectElement(slot(c->m_zwaOnVProfs[1].get(), 0), {890, 52.5, 1117.5}, kX, kY);
    expectElement(slot(c->m_zwaOnVProfs[1].get(), 1), {850, 160, 1117.5}, -kX, -kY);

    // Roof-side stiffeners 20 inside the end offsets (12.5): the back connector towards the
    // middle, the front one under the profile.
    ASSERT_EQ(c->m_zwaRoofSide.size(), 2u);
    expectSpan(c->m_zwaRoofSide[0].get(), {32.5, 52.5, 1137.5}, {32.5, 160, 1137.5});
    expectElement(slot(c->m_zwaRoofSide[0].get(), 0), {52.5, 160, 1117.5}, kX, -kY);
    expectElement(slot(c->m_zwaRoofSide[0].get(), 1), {32.5, 52.5, 1097.5}, kY, -kZ);
    expectSpan(c->m_zwaRoofSide[1].get(), {2367.5, 52.5, 1137.5}, {2367.5, 160, 1137.5});
    expectElement(slot(c->m_zwaRoofSide[1].get(), 0), {2347.5, 160, 1117.5}, -kX, -kY);

    EXPECT_EQ(c->m_zwaFloorSide[0], nullptr);
    EXPECT_EQ(c->m_zwaFloorSide[1], nullptr);
    EXPECT_TRUE(c->m_zwaProfs.empty());
    EXPECT_TRUE(c->m_zwaEnds[0].empty());
    EXPECT_TRUE(c->m_doubleConnectors.empty());
    EXPECT_TRUE(c->m_winkel.empty());
}

// The same wall in the Montaro line: the end verticals and the one between the modules take a
// cross profile at the intermediate rail's height (axis 568.75), the middle one with a back
// vertical 100 above and below; the stretches under the top are over modules and stay free.
TEST_F(PreWallStiffening, AMontaroWallWithTwoWcModules)
{
    line(1);
    walls::CVorwand wall;
    auto c = twoWcWall(wall, "TALVO_MONTARO", "910710");
    ASSERT_EQ(c->m_vProfs[0].size(), 1u);
    ASSERT_EQ(c->m_zwaEnds[0].size(), 1u);
    ASSERT_EQ(c->m_zwaEnds[1].size(), 1u);
    expectSpan(c->m_zwaEnds[0][0].get(), {12.5, 52.5, 568.75}, {12.5, 160, 568.75});
    expectElement(slot(c->m_zwaEnds[0][0].get(), 0), {32.5, 52.5, 548.75}, kY, -kZ);
    expectElement(slot(c->m_zwaEnds[0][0].get(), 1), {32.5, 160, 588.75}, -kY, kZ);
    expectSpan(c->m_zwaEnds[1][0].get(), {2387.5, 52.5, 568.75}, {2387.5, 160, 568.75});

    ASSERT_EQ(c->m_zwaProfs.size(), 1u);
    const CIwKonsProfil* cross = c->m_zwaProfs[0].get();
    expectSpan(cross, {1220, 52.5, 568.75}, {1220, 160, 568.75});
    expectElement(slot(cross, 0), {1180, 52.5, 568.75}, -kX, kY);
    expectElement(slot(cross, 1), {1200, 160, 588.75}, -kY, kZ);
    ASSERT_EQ(c->m_zwProfs.size(), 1u);
    expectSpan(c->m_zwProfs[0].get(), {1200, 200, 468.75}, {1200, 200, 668.75});

    EXPECT_EQ(c->m_zwaRoofSide.size(), 2u);
    EXPECT_EQ(c->m_zwaOnVProfs.size(), 1u);
    EXPECT_TRUE(c->m_doubleConnectors.empty());
}

// A Stavik wall 2000 x 1200 with another pre-wall standing against its front at the start
// (0..300): a vertical right of it; rails under and over its top when it is more than 40 lower.
TEST_F(PreWallStiffening, AWallAgainstTheFrontAtTheStartIsFramedInTheStavikLineOnly)
{
    struct Row {
        const char* name;
        int montaro;
        double right;
        double top;
        bool vertical;
        bool under;
        bool over;
    };
    const Row rows[] = {
        {"40 lower: vertical only", 0, 300, 1160, true, false, false},
        {"41 lower: both rails", 0, 300, 1159, true, true, true},
        // The rail over it spans from 12.5 + 40 to the right edge.
        {"span 160", 0, 212.5, 1100, true, true, true},
        {"span 159", 0, 211.5, 1100, true, true, false},
        // A wall no wider than the end's offset and the rail's reach leaves no rail at all.
        {"no span", 0, 52.5, 1100, true, false, false},
        {"Montaro line", 1, 300, 1100, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        line(row.montaro);
        walls::CVorwand wall;
        drawWall(wall, 1000, 2000);
        auto c = initialised(wall);
        c->m_faceWalls[0] = std::make_unique<CIwBlocker>();
        c->m_faceWalls[0]->m_left = 0;
        c->m_faceWalls[0]->m_right = row.right;
        c->m_faceWalls[0]->m_top = row.top;
        const std::size_t verticals = c->m_vProfs[0].size();
        c->calcConnectingWallProfiles();
        ASSERT_EQ(c->m_vProfs[0].size(), verticals + (row.vertical ? 1 : 0));
        if (row.vertical)
            expectSpan(c->m_vProfs[0].back().get(), {row.right, 32.5, 0},
                       {row.right, 32.5, c->m_vProfs[0].back()->getEndPoint().z});
        ASSERT_EQ(c->m_zwProfs.size(), (row.under ? 1u : 0u) + (row.over ? 1u : 0u));
        std::size_t i = 0;
        if (row.under) {
            const CIwKonsProfil* under = c->m_zwProfs[i++].get();
            const double z = row.top - 12.5 - 20;
            expectSpan(under, {52.5, 12.5, z}, {row.right, 12.5, z});
            expectElement(slot(under, 0), {52.5, 32.5, z - 20}, kX, -kZ);
            EXPECT_EQ(attachedCount(*under), row.right - 52.5 > 130 ? 2 : 1);
        }
        if (row.over) {
            const CIwKonsProfil* over = c->m_zwProfs[i].get();
            const double z = row.top + 20;
            expectSpan(over, {52.5, 12.5, z}, {row.right, 12.5, z});
            expectElement(slot(over, 1), {row.right, 32.5, z + 20}, -kX, kZ);
        }
    }
}

// A Stavik wall 2000 x 1200 with another pre-wall (0..300, as high as this one) standing against
// its front at the start where the wall ends at a building wall (condition 1): the front-left
// end profile lies wholly below the other wall and goes with both connectors; the floor rail
// loses the part to 300 - 12.5. A pre-assembled wall and the Montaro line keep everything.
TEST_F(PreWallStiffening, TheFrameIsTrimmedWhereAWallStandsAgainstItsFront)
{
    struct Row {
        const char* name;
        int montaro;
        bool prefabricated;
        bool trimmed;
    };
    for (const Row& row : {Row{"Stavik", 0, false, true}, Row{"pre-assembled", 0, true, false},
                           Row{"Montaro", 1, false, false}}) {
        SCOPED_TRACE(row.name);
        line(row.montaro);
        walls::CVorwand wall;
        drawWall(wall, 1000, 2000);
        auto c = computed(wall);
        ASSERT_NE(c->m_endProfiles[0][0], nullptr);
        ASSERT_FALSE(c->m_rails[0][0].empty());
        const Point3d railStart = c->m_rails[0][0].front()->getStartPoint();
        const std::size_t pieces = c->m_rails[0][0].size();
        wall.startCondition = 1;
        c->m_prefabricated = row.prefabricated;
        c->m_faceWalls[0] = std::make_unique<CIwBlocker>();
        c->m_faceWalls[0]->m_left = 0;
        c->m_faceWalls[0]->m_right = 300;
        c->m_faceWalls[0]->m_top = 1200;
        c->trimAtAdjoiningWalls();
        const CIwKonsProfil* end = c->m_endProfiles[0][0].get();
        EXPECT_EQ(c->m_rails[0][0].size(), pieces);
        if (row.trimmed) {
            EXPECT_FALSE(end->m_active);
            EXPECT_EQ(end->attached(0), nullptr);
            EXPECT_EQ(end->attached(1), nullptr);
            expectStiffeningPoint(c->m_rails[0][0].front()->getStartPoint(),
                                  {287.5, railStart.y, 0}, "rail start");
        } else {
            EXPECT_TRUE(end->m_active);
            EXPECT_NE(end->attached(0), nullptr);
            expectStiffeningPoint(c->m_rails[0][0].front()->getStartPoint(), railStart,
                                  "rail start");
        }
    }
}

// At a building wall the front-left end profile has no foot connector, so its top connector is
// attached first. A lower wall (top 800) standing against the front there cuts the profile to
// start at 800; the top connector stays with it.
TEST_F(PreWallStiffening, ALowerWallAgainstTheFrontKeepsTheEndProfilesTopConnector)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    wall.startCondition = 1;
    auto c = computed(wall);
    const CIwKonsProfil* end = c->m_endProfiles[0][0].get();
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(attachedCount(*end), 1);
    const CIwKonsGeo* top = end->attached(0);
    ASSERT_NE(top, nullptr);
    const Point3d topAt = top->getStartPoint();
    ASSERT_GT(topAt.z, 800);
    c->m_faceWalls[0] = std::make_unique<CIwBlocker>();
    c->m_faceWalls[0]->m_left = 0;
    c->m_faceWalls[0]->m_right = 300;
    c->m_faceWalls[0]->m_top = 800;
    c->trimAtAdjoiningWalls();
    EXPECT_TRUE(end->m_active);
    EXPECT_NEAR(end->getStartPoint().z, 800, 1e-9);
    ASSERT_EQ(attachedCount(*end), 1);
    ASSERT_NE(end->attached(0), nullptr);
    expectStiffeningPoint(end->attached(0)->getStartPoint(), topAt, "top connector");
}

// A coupled neighbour as deep as this wall but lower (top 800) continues it at the start: the
// back end profile stops at its top and the end cross profiles below it stop 40 before it (a
// cut that left less than 65 mm in front would drop the profile).
TEST_F(PreWallStiffening, AnEndNeighbourShortensTheBackEndAndTheEndCrossProfiles)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 2900);
    auto c = initialised(wall);
    c->m_floorBuildUp = 0;
    c->calculate();
    ASSERT_NE(c->m_endProfiles[1][0], nullptr);
    // 2900 at 1200: two levels along the start, 966.7 apart.
    ASSERT_EQ(c->m_zwaEnds[0].size(), 2u);
    const Point3d backEnd = c->m_endProfiles[1][0]->getEndPoint();
    c->m_startNeighbour = std::make_unique<CIwBlocker>();
    c->m_startNeighbour->m_left = 180;
    c->m_startNeighbour->m_right = 380;
    c->m_startNeighbour->m_top = 1500;
    c->trimAtAdjoiningWalls();
    // From 0 to the neighbour's top cut away: what stays runs from 1500 to the old top.
    expectSpan(c->m_endProfiles[1][0].get(), {backEnd.x, backEnd.y, 1500}, backEnd);
    const CIwKonsProfil* low = c->m_zwaEnds[0][0].get();
    expectSpan(low, {12.5, 52.5, 2900.0 / 3}, {12.5, 140, 2900.0 / 3});
    // The back connector moved with the end point: 20 along -y.
    expectElement(slot(low, 1), {32.5, 140, 2900.0 / 3 + 20}, -kY, kZ);
    expectSpan(c->m_zwaEnds[0][1].get(), {12.5, 52.5, 2 * 2900.0 / 3}, {12.5, 160, 2 * 2900.0 / 3});
}

// A pre-assembled wall 2000 long: brackets along the front floor 200 inside the rail's axis
// ends and at most 800 apart; against another wall at its end, parallel connectors instead.
TEST_F(PreWallStiffening, APreAssembledWallIsFixedByBracketsOrParallelConnectors)
{
    line(0);
    for (bool contact : {false, true}) {
        SCOPED_TRACE(contact ? "end contact" : "free");
        walls::CVorwand wall;
        drawWall(wall, 1000, 2000);
        wall.prefabricated = 1;
        if (contact)
            wall.endContactId = wall.bodyId;
        auto c = computed(wall);
        ASSERT_EQ(c->m_rails[0][0].size(), 1u);
        const Point3d a = c->m_rails[0][0][0]->getStartAxisPoint() + kX * 200;
        const Point3d b = c->m_rails[0][0][0]->getEndAxisPoint() - kX * 200;
        // 12.5 + 200 to 1987.5 - 200: 1575 apart, one fixing between, 787.5 from each end.
        ASSERT_DOUBLE_EQ(a.x, 212.5);
        ASSERT_DOUBLE_EQ(b.x, 1787.5);
        std::vector<Point3d> floor;
        if (!contact) {
            for (const auto& w : c->m_winkel)
                if (w->m_direction.isEqualTo(-kY) && w->getNormal().isEqualTo(kZ))
                    floor.push_back(w->getStartPoint());
            ASSERT_EQ(floor.size(), 3u);
            expectStiffeningPoint(floor[0], a, "first");
            expectStiffeningPoint(floor[1], a + kX * 787.5, "middle");
            expectStiffeningPoint(floor[2], b, "last");
        } else {
            std::vector<const CIwKonsDoubleConnector*> clamps;
            for (const auto& d : c->m_doubleConnectors)
                if (d->m_distance == 133)
                    clamps.push_back(d.get());
            ASSERT_EQ(clamps.size(), 3u);
            // Moved 20 towards the back and 20 down (no distance to the neighbour is set).
            expectStiffeningPoint(clamps[0]->getStartPoint(), a + kY * 20 - kZ * 20, "first");
            expectStiffeningPoint(clamps[2]->getStartPoint(), b + kY * 20 - kZ * 20, "last");
            EXPECT_DOUBLE_EQ(clamps[0]->m_clampOffset, 20);
        }
    }
}

// Rows of fixings along the back module rails of a pre-wall of type 0: ends 200 inside each
// rail's axis ends, and n = floor(d / 800) more between them, d / (n + 1) apart.
TEST_F(PreWallStiffening, RowsOfBracketsAreAtMost800Apart)
{
    struct Row {
        double span; // between the row's ends
        std::vector<double> xs;
    };
    for (const Row& row : {Row{399, {300, 699}}, Row{799, {300, 1099}}, Row{800, {300, 700, 1100}},
                           Row{1600, {300, 300 + 1600.0 / 3, 300 + 3200.0 / 3, 1900}}}) {
        SCOPED_TRACE(row.span);
        walls::CVorwand wall;
        drawWall(wall, 1000, 2400);
        auto c = initialised(wall);
        // A back rail whose axis runs from 100 to span + 500.
        addProfile(std::make_unique<CIwKonsProfil>(__LINE__, Point3d(100, 200, 620),
                                                   Point3d(row.span + 500, 200, 620), -kY),
                   c->m_elementHProfs[1], "test", __LINE__);
        c->calcVorfertigung();
        ASSERT_EQ(c->m_winkel.size(), row.xs.size());
        for (std::size_t i = 0; i < row.xs.size(); ++i)
            expectElement(c->m_winkel[i].get(), {row.xs[i], 180, 620}, -kZ, -kY);
    }
}

// The continuous rail of a tall Montaro partition wall: verticals and end profiles are cut open
// between 1460 and 1500, and the bay rails at 1480 become one rail 40 past both ends.
TEST_F(PreWallStiffening, TheContinuousRailCutsTheVerticalsAndJoinsTheBayRails)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2400, 2400);
    wall.wallKind = walls::InstWall::TRENNWAND;
    auto c = initialised(wall);
    ASSERT_EQ(c->m_sondermassnahme, 1);
    auto vertical = [&](double x, double top) {
        addProfile(std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, 32.5, 40),
                                                   Point3d(x, 32.5, top), -kX),
                   c->m_vProfs[0], "test", __LINE__);
    };
    vertical(800, 2400);
    vertical(1600, 1540);
    // Three bay rails whose axes lie at 1480 (normal -z: the start point 20 above).
    for (double x : {52.5, 820.0, 1620.0})
        addProfile(std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, 32.5, 1500),
                                                   Point3d(x + 700, 32.5, 1500), -kZ),
                   c->m_zwHProfs[0], "test", __LINE__);
    c->calcSondermassnahmen();
    ASSERT_EQ(c->m_vProfs[0].size(), 2u);
    expectSpan(c->m_vProfs[0][0].get(), {800, 32.5, 40}, {800, 32.5, 1460});
    // The 40 left above the gap is under the shortest piece: the vertical is only shortened.
    expectSpan(c->m_vProfs[0][1].get(), {1600, 32.5, 40}, {1600, 32.5, 1460});
    ASSERT_EQ(c->m_zwProfs.size(), 1u);
    expectSpan(c->m_zwProfs[0].get(), {800, 32.5, 1500}, {800, 32.5, 2400});
    const ProfileList& rails = c->m_zwHProfs[0];
    expectSpan(rails[0].get(), {12.5, 32.5, 1500}, {2360, 32.5, 1500});
    EXPECT_TRUE(rails[0]->m_active);
    EXPECT_FALSE(rails[1]->m_active);
    EXPECT_FALSE(rails[2]->m_active);
}

// A Stavik partition wall of type 0 with a free top: without intermediate stiffening one cross
// profile 370 above the base at each end; with it, parallel connectors at the ends, the front
// top (2000 above the base) divided by ceil(2000 / 370) = 6.
TEST_F(PreWallStiffening, APartitionWallIsTiedAtItsEnds)
{
    line(0);
    for (int stiff : {0, 1}) {
        SCOPED_TRACE(stiff);
        walls::CVorwand wall;
        drawWall(wall, 1000, 2000, 2000);
        wall.wallKind = walls::InstWall::TRENNWAND;
        wall.intermediateStiffening = stiff;
        auto c = initialised(wall);
        c->m_floorBuildUp = 0;
        c->calculate();
        ASSERT_TRUE(c->needsLeftEndProfile());
        const double x0 = c->floorEndOffset(0, 0, -1);
        const double x1 = c->m_bottom[1].x - c->floorEndOffset(0, 1, -1);
        if (!stiff) {
            ASSERT_EQ(c->m_zwaEnds[0].size(), 1u);
            ASSERT_EQ(c->m_zwaEnds[1].size(), 1u);
            // Before the back cladding: 200 - 12.5 - 40.
            expectSpan(c->m_zwaEnds[0][0].get(), {x0, 52.5, 370}, {x0, 147.5, 370});
            expectSpan(c->m_zwaEnds[1][0].get(), {x1, 52.5, 370}, {x1, 147.5, 370});
            continue;
        }
        EXPECT_TRUE(c->m_zwaEnds[0].empty());
        std::vector<const CIwKonsDoubleConnector*> left;
        std::vector<const CIwKonsDoubleConnector*> right;
        for (const auto& d : c->m_doubleConnectors) {
            if (std::fabs(d->getStartPoint().x - (x0 + 40)) < 1e-9)
                left.push_back(d.get());
            if (std::fabs(d->getStartPoint().x - (x1 - 40)) < 1e-9)
                right.push_back(d.get());
        }
        ASSERT_EQ(left.size(), 5u);
        ASSERT_EQ(right.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            // Half the inner depth (175 / 2 - 20) behind the front axis.
            expectElement(left[k], {x0 + 40, 100, (k + 1) * 2000.0 / 6}, kX, -kY);
            EXPECT_DOUBLE_EQ(left[k]->m_distance, 175);
            expectElement(right[k], {x1 - 40, 100, (k + 1) * 2000.0 / 6}, -kX, kY);
        }
    }
}

// A Montaro partition wall with intermediate stiffening: a parallel connector above each edge
// profile of a frame module with a holding rail, 105 from the profile's top axis point towards
// the outside, half the inner depth (175) behind the cladding.
TEST_F(PreWallStiffening, AFrameModuleOfAStiffenedMontaroPartitionIsClampedAboveItsEdges)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    wall.wallKind = walls::InstWall::TRENNWAND;
    wall.intermediateStiffening = 1;
    auto c = initialised(wall);
    CIwBlocker m;
    m.m_left = 400;
    m.m_right = 900;
    m.m_top = 1200;
    m.m_holdingRail = true;
    m.m_holdingProfiles = kHoldingLeft | kHoldingRight;
    // The edge profiles face -x: their axes lie 20 before their start points, at 360 and 900.
    m.m_elements[2] = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(380, 32.5, 40),
                                                      Point3d(380, 32.5, 1200), -kX);
    m.m_elements[3] = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(920, 32.5, 40),
                                                      Point3d(920, 32.5, 1200), -kX);
    c->m_elements[0].push_back(std::move(m));
    c->calcZwAussteifung();
    std::vector<const CIwKonsDoubleConnector*> above;
    for (const auto& d : c->m_doubleConnectors)
        if (d->originContains("DoubleConnAboveFrameModule"))
            above.push_back(d.get());
    ASSERT_EQ(above.size(), 2u);
    expectElement(above[0], {255, 100, 1200}, -kZ, kY);
    expectElement(above[1], {1005, 100, 1200}, -kZ, kY);
    EXPECT_DOUBLE_EQ(above[0]->m_distance, 175);
}

// The pieces around openings of a pre-assembled wall are fixed only when the wall has a front
// floor: each piece 200 inside its axis ends, however short (here the two cross), and the
// floor row 200 inside the rail's ends with floor(2000 / 800) = 2 between.
TEST_F(PreWallStiffening, OpeningPiecesAreFixedAlongAFrontFloorOnly)
{
    walls::CVorwand wall;
    drawWall(wall, 1000, 2400);
    auto c = initialised(wall);
    addProfile(std::make_unique<CIwKonsProfil>(__LINE__, Point3d(1000, 32.5, 0),
                                               Point3d(1300, 32.5, 0), kZ),
               c->m_openingFill[0][0], "test", __LINE__);
    c->calcVorfertigung();
    EXPECT_TRUE(c->m_winkel.empty());

    addProfile(
        std::make_unique<CIwKonsProfil>(__LINE__, Point3d(0, 32.5, 0), Point3d(2400, 32.5, 0), kZ),
        c->m_rails[0][0], "test", __LINE__);
    c->calcVorfertigung();
    ASSERT_EQ(c->m_winkel.size(), 6u);
    expectElement(c->m_winkel[0].get(), {1200, 32.5, 20}, -kY, kZ);
    expectElement(c->m_winkel[1].get(), {1100, 32.5, 20}, -kY, kZ);
    const double xs[] = {200, 200 + 2000.0 / 3, 200 + 4000.0 / 3, 2200};
    for (int i = 0; i < 4; ++i)
        expectElement(c->m_winkel[2 + i].get(), {xs[i], 32.5, 20}, -kY, kZ);
}
