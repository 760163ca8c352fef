// The frame of a pre-wall computed step by step in construction coordinates: rails, end
// verticals, module and opening profiles, the inside fill and the intermediate rails, in both
// product lines, against hand-computed positions.
#include "tests/bathsuite/construction/ConstructionTestDrawing.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>

using namespace bathsuite;
using namespace bathsuite::construction;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Rail bar weight per mm and connector weight.
constexpr double kKgPerMm = 6.67 / 5000;
constexpr double kConnector = 0.137;
// The profile length of the 1200 mm wall's rails and end verticals (3 x 1175, 2 x 1107.5 and
// 2 x 1147.5).
constexpr double kRailsAndEnds = 3 * 1175 + 2 * 1107.5 + 2 * 1147.5;
constexpr double kPlainFrame = kRailsAndEnds + 2 * 1107.5;

struct ProfileRow {
    const char* name;
    const CIwKonsProfil* profile;
    Point3d start;
    Point3d end;
    const char* routine;
    bool active = true;
};

void expectProfiles(std::initializer_list<ProfileRow> rows)
{
    for (const ProfileRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.profile, nullptr);
        EXPECT_LE(row.profile->getStartPoint().distanceTo(row.start), 1.0)
            << row.profile->getStartPoint().x << ", " << row.profile->getStartPoint().y << ", "
            << row.profile->getStartPoint().z;
        EXPECT_LE(row.profile->getEndPoint().distanceTo(row.end), 1.0)
            << row.profile->getEndPoint().x << ", " << row.profile->getEndPoint().y << ", "
            << row.profile->getEndPoint().z;
        const std::string origin = row.profile->m_origin.GetString();
        EXPECT_EQ(origin.rfind("Profil", 0), 0u) << origin;
        EXPECT_NE(origin.find(std::string(", AddProfile, ") + row.routine), std::string::npos)
            << origin;
        EXPECT_EQ(row.profile->m_active, row.active);
    }
}

// The connector attached to a profile at a slot.
const CIwKonsConnector* connectorAt(const CIwKonsProfil* profile, int slot)
{
    return profile ? dynamic_cast<const CIwKonsConnector*>(profile->attached(slot)) : nullptr;
}

void expectConnector(const CIwKonsConnector* c, const Point3d& at, const Vector3d& direction)
{
    ASSERT_NE(c, nullptr);
    EXPECT_LE(c->getStartPoint().distanceTo(at), 1.0)
        << c->getStartPoint().x << ", " << c->getStartPoint().y << ", " << c->getStartPoint().z;
    EXPECT_TRUE(c->m_direction.isEqualTo(direction));
}

// A module record from left to right and bottom to top with both holding profiles, each 20
// outside its edge from 40 up to the module's top, their feet optionally with connectors.
CIwBlocker heldModule(double left, double right, double bottom, double top, bool feet = false)
{
    CIwBlocker m;
    m.m_left = left;
    m.m_right = right;
    m.m_bottom = bottom;
    m.m_top = top;
    m.m_holdingProfiles = kHoldingLeft | kHoldingRight;
    for (int k = 0; k < 2; ++k) {
        const double x = k == 0 ? left - 20 : right + 20;
        auto p = std::make_unique<CIwKonsProfil>(__LINE__, Point3d(x, 32.5, 40),
                                                 Point3d(x, 32.5, top), Vector3d(-1, 0, 0));
        if (feet)
            p->attach(std::make_unique<CIwKonsConnector>(
                __LINE__, Point3d(x, 32.5, 40), Vector3d(1, 0, 0), Vector3d(0, 0, 1), 0.0, false));
        m.m_elements[2 + k] = std::move(p);
    }
    return m;
}

// The weight of what the intermediate stiffening adds: its own lists, the floor-side
// stiffeners, the back pieces and rails it files among the module rails, its parallel
// connectors and the brackets. The frame checks below hold the rest against hand-computed
// figures; the stiffening itself is checked element by element elsewhere.
double stiffeningWeight(CVwKonstruktion& c)
{
    double weight = 0;
    for (const ProfileList* list :
         {&c.m_zwaOnVProfs, &c.m_zwaRoofSide, &c.m_zwaEnds[0], &c.m_zwaEnds[1], &c.m_zwaProfs})
        for (const auto& p : *list)
            weight += p->getWeight();
    for (const auto& p : c.m_zwaFloorSide)
        if (p)
            weight += p->getWeight();
    for (const auto& p : c.m_elementHProfs[1])
        if (p->originContains("calcZwAussteifung"))
            weight += p->getWeight();
    for (const auto& d : c.m_doubleConnectors)
        if (d->originContains("calcZwAussteifung"))
            weight += d->getWeight();
    for (const auto& w : c.m_winkel)
        weight += w->getWeight();
    return weight;
}

class PreWallFrame : public ConstructionTestDrawing {
protected:
    PreWallFrame() : ConstructionTestDrawing("bathsuite_prewall_frame") {}

    void line(int montaro) { app::montaroModeRef() = montaro; }

    // A construction computed without touching the drawing.
    std::unique_ptr<CVwKonstruktion> computed(walls::CVorwand& wall)
    {
        auto c = std::make_unique<CVwKonstruktion>(&wall);
        c->init(false);
        c->calculate();
        return c;
    }

    bool told(const char* text)
    {
        for (const std::string& l : host::editor::editor().commandLine().transcript())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

TEST_F(PreWallFrame, APlainWallGetsRailsEndVerticalsAndIntermediateVerticals)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200);
    auto c = computed(wall);
    // Both ends and the top free: every rail stops the cladding (12.5) short of the ends and
    // lies the cladding below the top; the front axis lies at 12.5 + 20, the back one 20 inside
    // the back line. The rails' undersides are at 1147.5.
    ASSERT_EQ(wall.topBounded[0], 0);
    ASSERT_EQ(c->m_rails[0][0].size(), 1u);
    ASSERT_EQ(c->m_rails[0][1].size(), 1u);
    EXPECT_TRUE(c->m_rails[1][0].empty()) << "a pre-wall has no back floor rail";
    ASSERT_EQ(c->m_rails[1][1].size(), 1u) << "a free top has a back roof rail";
    // Stretch 32.5 .. 1167.5 (1135) at 500: one at 532.5, then the rest 635 halved: 850.
    ASSERT_EQ(c->m_vProfs[0].size(), 2u);
    expectProfiles({
        {"front floor",
         c->m_rails[0][0][0].get(),
         {12.5, 32.5, 0},
         {1187.5, 32.5, 0},
         "CVwKonstruktion::calcFrontFloor"},
        {"front roof",
         c->m_rails[0][1][0].get(),
         {12.5, 32.5, 1187.5},
         {1187.5, 32.5, 1187.5},
         "CVwKonstruktion::calcRoofs"},
        // Turned by -90 degrees about its axis (y 180, z 1167.5) onto the back line.
        {"back roof",
         c->m_rails[1][1][0].get(),
         {12.5, 200, 1167.5},
         {1187.5, 200, 1167.5},
         "CVwKonstruktion::calcRoofs"},
        {"front start",
         c->m_endProfiles[0][0].get(),
         {12.5, 32.5, 40},
         {12.5, 32.5, 1147.5},
         "CVwKonstruktion::calcEndProfiles"},
        {"front end",
         c->m_endProfiles[0][1].get(),
         {1187.5, 32.5, 40},
         {1187.5, 32.5, 1147.5},
         "CVwKonstruktion::calcEndProfiles"},
        {"back start",
         c->m_endProfiles[1][0].get(),
         {32.5, 200, 0},
         {32.5, 200, 1147.5},
         "CVwKonstruktion::calcEndProfiles"},
        {"back end",
         c->m_endProfiles[1][1].get(),
         {1167.5, 200, 0},
         {1167.5, 200, 1147.5},
         "CVwKonstruktion::calcEndProfiles"},
        {"vertical 1",
         c->m_vProfs[0][0].get(),
         {552.5, 32.5, 40},
         {552.5, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"vertical 2",
         c->m_vProfs[0][1].get(),
         {870, 32.5, 40},
         {870, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
    });
    EXPECT_TRUE(c->m_rails[1][1][0]->getNormal().isEqualTo(Vector3d(0, -1, 0)));
    EXPECT_DOUBLE_EQ(c->m_vProfs[0][0]->getStartAxisPoint().x, 532.5);
    expectConnector(connectorAt(c->m_endProfiles[0][0].get(), 0), {52.5, 32.5, 40}, {1, 0, 0});
    expectConnector(connectorAt(c->m_endProfiles[0][0].get(), 1), {52.5, 32.5, 1147.5}, {1, 0, 0});
    expectConnector(connectorAt(c->m_endProfiles[0][1].get(), 0), {1147.5, 32.5, 40}, {-1, 0, 0});
    expectConnector(connectorAt(c->m_vProfs[0][0].get(), 0), {512.5, 32.5, 40}, {-1, 0, 0});
    expectConnector(connectorAt(c->m_vProfs[0][0].get(), 1), {512.5, 32.5, 1147.5}, {-1, 0, 0});
    EXPECT_EQ(c->m_endProfiles[1][0]->attached(0), nullptr)
        << "the back of a pre-wall that is not pre-assembled takes no connectors";
    // 3 x 1175 rails, 2 x 1107.5 + 2 x 1147.5 end verticals, 2 x 1107.5 verticals; 8
    // connectors.
    EXPECT_NEAR(c->getWeight(), kPlainFrame * kKgPerMm + 8 * kConnector + stiffeningWeight(*c),
                1e-9);
    EXPECT_TRUE(c->m_zwHProfs[0].empty()) << "intermediate rails are the Montaro line's";
}

TEST_F(PreWallFrame, APlainMontaroWallGetsOneIntermediateRailInstead)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200);
    auto c = computed(wall);
    EXPECT_TRUE(c->m_vProfs[0].empty()) << "1135 between the end verticals is under 2000";
    // Floor rail axis 20, roof rail axis 1167.5: 1147.5 is halved to one rail at 593.75.
    ASSERT_EQ(c->m_zwHProfs[0].size(), 1u);
    const CIwKonsProfil* rail = c->m_zwHProfs[0][0].get();
    expectProfiles({{"intermediate rail",
                     rail,
                     {52.5, 32.5, 613.75},
                     {1147.5, 32.5, 613.75},
                     "CVwKonstruktion::makeZwHProfile"}});
    EXPECT_DOUBLE_EQ(rail->getStartAxisPoint().z, 593.75);
    const CIwKonsConnector* left = connectorAt(rail, 0);
    expectConnector(left, {52.5, 32.5, 573.75}, {0, 0, -1});
    EXPECT_TRUE(left->connectsTo(c->m_endProfiles[0][0].get()));
    const CIwKonsConnector* right = connectorAt(rail, 1);
    expectConnector(right, {1147.5, 32.5, 573.75}, {0, 0, -1});
    EXPECT_TRUE(right->connectsTo(c->m_endProfiles[0][1].get()));
    EXPECT_NE(c->m_endProfiles[0][0]->m_origin.Find("CVwKonstruktion::calcInsides"), -1);
    EXPECT_NEAR(c->getWeight(),
                (kRailsAndEnds + 1095) * kKgPerMm + 6 * kConnector + stiffeningWeight(*c), 1e-9);
}

TEST_F(PreWallFrame, AWcModuleIsHeldByVerticalsAtBothEdges)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200);
    // The WC (500 wide, 1120 high) in the middle of the front: 350 .. 850.
    addModule(wall, Point3d(1600, 1800, 0), "TALV_STAV", "4501120");
    auto c = computed(wall);
    ASSERT_EQ(c->m_elements[0].size(), 1u);
    // Holding verticals with their axes 20 outside the module; the stretch between them (540)
    // would be halved into the module and stays empty.
    ASSERT_EQ(c->m_vProfs[0].size(), 2u);
    expectProfiles({
        {"left holding",
         c->m_vProfs[0][0].get(),
         {310, 32.5, 40},
         {310, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"right holding",
         c->m_vProfs[0][1].get(),
         {890, 32.5, 40},
         {890, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
    });
    EXPECT_EQ(c->m_vProfs[0][0]->m_type, 1);
    EXPECT_EQ(c->m_vProfs[0][1]->m_type, 2);
    expectConnector(connectorAt(c->m_vProfs[0][0].get(), 0), {350, 32.5, 40}, {1, 0, 0});
    expectConnector(connectorAt(c->m_vProfs[0][1].get(), 1), {850, 32.5, 1147.5}, {-1, 0, 0});
    EXPECT_NEAR(c->getWeight(),
                kPlainFrame * kKgPerMm + 8 * kConnector + 12.0 + stiffeningWeight(*c), 1e-9);
}

TEST_F(PreWallFrame, AMontaroWcModuleHasItsOwnProfilesAndSplitsTheRail)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200);
    addModule(wall, Point3d(1600, 1800, 0), "TALVO_MONTARO", "910710");
    auto c = computed(wall);
    ASSERT_EQ(c->m_elements[0].size(), 1u);
    const CIwBlocker& wc = c->m_elements[0][0];
    const auto* left = dynamic_cast<const CIwKonsProfil*>(wc.m_elements[2].get());
    const auto* right = dynamic_cast<const CIwKonsProfil*>(wc.m_elements[3].get());
    // Made up to the module's top (1120) and fitted to the bay's top under the roof rail.
    expectProfiles({
        {"left holding",
         left,
         {310, 32.5, 40},
         {310, 32.5, 1147.5},
         "CVwKonstruktion::calcElementProfiles"},
        {"right holding",
         right,
         {890, 32.5, 40},
         {890, 32.5, 1147.5},
         "CVwKonstruktion::calcElementProfiles"},
    });
    expectConnector(connectorAt(left, 0), {350, 32.5, 40}, {1, 0, 0});
    expectConnector(connectorAt(left, 1), {310, 32.5, 1147.5}, {-1, 0, 0});
    expectConnector(connectorAt(right, 1), {890, 32.5, 1147.5}, {1, 0, 0});
    // The intermediate rail at 593.75 is cut at the module's profiles; its inner ends join them.
    ASSERT_EQ(c->m_zwHProfs[0].size(), 2u);
    const CIwKonsProfil* a = c->m_zwHProfs[0][0].get();
    const CIwKonsProfil* b = c->m_zwHProfs[0][1].get();
    expectProfiles({
        {"rail left of the WC",
         a,
         {52.5, 32.5, 613.75},
         {310, 32.5, 613.75},
         "CVwKonstruktion::makeZwHProfile"},
        {"rail right of the WC",
         b,
         {890, 32.5, 613.75},
         {1147.5, 32.5, 613.75},
         "CVwKonstruktion::makeZwHProfile"},
    });
    expectConnector(connectorAt(a, 1), {310, 32.5, 573.75}, {0, 0, -1});
    EXPECT_TRUE(connectorAt(a, 1)->connectsTo(left));
    expectConnector(connectorAt(b, 0), {890, 32.5, 573.75}, {0, 0, -1});
    EXPECT_TRUE(connectorAt(b, 0)->connectsTo(right));
    // Rail pieces 2 x 257.5, holding profiles 2 x 1107.5; 12 connectors.
    EXPECT_NEAR(c->getWeight(),
                (kRailsAndEnds + 515 + 2 * 1107.5) * kKgPerMm + 12 * kConnector + 11.5 +
                    stiffeningWeight(*c),
                1e-9);
}

// A window in a pre-assembled wall: the short verticals over and under it are clamped to the
// window's side verticals, 20 either side of the joint along the lintel, not above each other.
TEST_F(PreWallFrame, TheWindowVerticalsOfAPreAssembledWallAreClampedSideBySide)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 2000);
    wall.prefabricated = 1;
    wall.openings = {{800, 500, 400, 600, 0, 0, 4}};
    auto c = computed(wall);
    int clamped = 0;
    for (const auto& d : c->m_doubleConnectors) {
        if (std::fabs(d->m_direction.y) < 0.5)
            continue;
        ++clamped;
        SCOPED_TRACE(d->getStartPoint().x);
        EXPECT_NEAR(std::fabs(d->getNormal().x), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(d->m_clampOffset, 20);
    }
    // The two over the opening only: open at its bottom edge, it reaches the floor and has no sill
    // to stand short verticals under.
    EXPECT_EQ(clamped, 2);
}

TEST_F(PreWallFrame, AWashbasinAndADoorInTheStavikLine)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    addModule(wall, Point3d(1600, 1800, 0), "TALV_STAV", "4502120");
    // A door 600 wide and 900 high at 1200, reaching the floor: 1187.5 .. 1812.5 up to 912.5
    // with the cladding.
    wall.openings = {{1200, 0, 600, 900, 0, 0, 4}};
    auto c = computed(wall);
    ASSERT_EQ(c->m_openings.size(), 1u);
    // The door cuts the floor rail; the roof rails stay whole (the door ends far below them).
    ASSERT_EQ(c->m_rails[0][0].size(), 2u);
    ASSERT_EQ(c->m_rails[0][1].size(), 1u);
    ASSERT_EQ(c->m_rails[1][1].size(), 1u);
    ASSERT_EQ(c->m_vProfs[0].size(), 5u);
    ASSERT_EQ(c->m_elementHProfs[0].size(), 1u);
    ASSERT_EQ(c->m_vProfs[1].size(), 2u);
    ASSERT_EQ(c->m_openingBackRail[1].size(), 1u);
    EXPECT_TRUE(c->m_openingBackRail[0].empty()) << "no sill";
    ASSERT_EQ(c->m_zwProfs.size(), 4u);
    const char* openings = "CVwKonstruktion::calcOpeningProfiles";
    expectProfiles({
        {"floor before the door",
         c->m_rails[0][0][0].get(),
         {12.5, 32.5, 0},
         {1187.5, 32.5, 0},
         "CVwKonstruktion::calcFrontFloor"},
        {"floor after the door",
         c->m_rails[0][0][1].get(),
         {1812.5, 32.5, 0},
         {1987.5, 32.5, 0},
         "CVwKonstruktion::calcFrontFloor"},
        {"roof",
         c->m_rails[0][1][0].get(),
         {12.5, 32.5, 1187.5},
         {1987.5, 32.5, 1187.5},
         "CVwKonstruktion::calcRoofs"},
        // Sorted by x: the washbasin's holding verticals, the door's verticals and the one
        // halved into the door's stretch, which keeps only its piece above the lintel.
        {"basin left",
         c->m_vProfs[0][0].get(),
         {310, 32.5, 40},
         {310, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"basin right",
         c->m_vProfs[0][1].get(),
         {890, 32.5, 40},
         {890, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"door left",
         c->m_vProfs[0][2].get(),
         {1187.5, 32.5, 40},
         {1187.5, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"over the door",
         c->m_vProfs[0][3].get(),
         {1520, 32.5, 952.5},
         {1520, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"door right",
         c->m_vProfs[0][4].get(),
         {1812.5, 32.5, 40},
         {1812.5, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"lintel",
         c->m_elementHProfs[0][0].get(),
         {1187.5, 32.5, 912.5},
         {1812.5, 32.5, 912.5},
         openings},
        {"back left of the door",
         c->m_vProfs[1][0].get(),
         {1167.5, 200, 0},
         {1167.5, 200, 912.5},
         openings},
        {"back right of the door",
         c->m_vProfs[1][1].get(),
         {1832.5, 200, 0},
         {1832.5, 200, 912.5},
         openings},
        // Inner depth 187.5 > 144: cross profiles 107.5 long at both ends of both verticals.
        {"cross, left bottom",
         c->m_zwProfs[0].get(),
         {1187.5, 160, 20},
         {1187.5, 52.5, 20},
         openings},
        {"cross, left top",
         c->m_zwProfs[1].get(),
         {1187.5, 160, 892.5},
         {1187.5, 52.5, 892.5},
         openings},
        {"cross, right bottom",
         c->m_zwProfs[2].get(),
         {1812.5, 160, 20},
         {1812.5, 52.5, 20},
         openings},
        {"back rail above",
         c->m_openingBackRail[1][0].get(),
         {1082.5, 200, 932.5},
         {1917.5, 200, 932.5},
         openings},
    });
    expectConnector(connectorAt(c->m_elementHProfs[0][0].get(), 0), {1187.5, 32.5, 952.5},
                    {1, 0, 0});
    expectConnector(connectorAt(c->m_elementHProfs[0][0].get(), 1), {1812.5, 32.5, 952.5},
                    {-1, 0, 0});
    // The piece above the door starts anew with its bottom connector.
    expectConnector(connectorAt(c->m_vProfs[0][3].get(), 0), {1480, 32.5, 952.5}, {-1, 0, 0});
    const double length = 1350 + 2 * 1975 + 2 * 1107.5 + 2 * 1147.5 + 4 * 1107.5 + 195 + 625 +
                          2 * 912.5 + 4 * 107.5 + 835;
    // The washbasin weighs 8.1 kg by its extension data.
    EXPECT_NEAR(c->getWeight(), length * kKgPerMm + 26 * kConnector + 8.1 + stiffeningWeight(*c),
                1e-9);
}

TEST_F(PreWallFrame, AWashbasinAndADoorInTheMontaroLine)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    addModule(wall, Point3d(1600, 1800, 0), "TALVO_MONTARO", "910720");
    wall.openings = {{1200, 0, 600, 900, 0, 0, 4}};
    auto c = computed(wall);
    ASSERT_EQ(c->m_elements[0].size(), 1u);
    EXPECT_TRUE(c->m_elements[0][0].m_holdingRail);
    // The door's verticals in front and behind, marked as made beside an opening.
    ASSERT_EQ(c->m_vProfs[0].size(), 2u);
    ASSERT_EQ(c->m_vProfs[1].size(), 2u);
    for (const auto& v : c->m_vProfs[0])
        EXPECT_NE(v->m_origin.Find("ZwVProfAtOpening"), -1);
    // The back verticals of a pre-wall stop 105 above the door's upper horizontal.
    expectProfiles({
        {"door left",
         c->m_vProfs[0][0].get(),
         {1187.5, 32.5, 40},
         {1187.5, 32.5, 1147.5},
         "CVwKonstruktion::makeVProf"},
        {"back left",
         c->m_vProfs[1][0].get(),
         {1187.5, 180, 0},
         {1187.5, 180, 1017.5},
         "CVwKonstruktion::makeVProf"},
    });
    // The washbasin's holding rail (top 1120 + 20) forces the bay's rails to 1140 - 650 and
    // 1140; the lower one is cut at the module's profiles.
    std::vector<const CIwKonsProfil*> bay;
    for (const auto& r : c->m_zwHProfs[0])
        if (r->getStartPoint().x < 1180)
            bay.push_back(r.get());
    ASSERT_EQ(bay.size(), 3u);
    expectProfiles({
        {"lower, left of the basin",
         bay[0],
         {52.5, 32.5, 510},
         {310, 32.5, 510},
         "CVwKonstruktion::makeZwHProfile"},
        {"lower, right of the basin",
         bay[1],
         {890, 32.5, 510},
         {1147.5, 32.5, 510},
         "CVwKonstruktion::makeZwHProfile"},
        {"upper",
         bay[2],
         {52.5, 32.5, 1160},
         {1147.5, 32.5, 1160},
         "CVwKonstruktion::makeZwHProfile"},
    });
    // In the door's bay the lower rail runs through the door and is not built.
    std::vector<const CIwKonsProfil*> door;
    for (const auto& r : c->m_zwHProfs[0])
        if (std::fabs(r->getStartPoint().x - 1187.5) < 1)
            door.push_back(r.get());
    ASSERT_EQ(door.size(), 2u);
    EXPECT_FALSE(door[0]->m_active);
    EXPECT_NE(door[0]->m_origin.Find("ZwHProfInOpening"), -1);
    EXPECT_TRUE(door[1]->m_active);
    EXPECT_DOUBLE_EQ(door[1]->getStartAxisPoint().z, 1140);
    // Everything that is drawn is weighed: the weight changes with the frame's elements.
    EXPECT_GT(c->getWeight(), 8.2);
}

TEST_F(PreWallFrame, RoofHeightsAndEndOffsets)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    CVwKonstruktion c(&wall);
    c.init(false);
    struct Row {
        const char* name;
        int topBounded;
        int side;
        double z;
    };
    // Bound under the ceiling the rail lies right under it; free it lies under the cladding;
    // the back of a free pre-wall lies under its own cladding too.
    for (const Row& row : {Row{"bound front", 1, 0, 1160}, Row{"bound back", 1, 1, 1200},
                           Row{"free front", 0, 0, 1147.5}, Row{"free back", 0, 1, 1147.5}}) {
        SCOPED_TRACE(row.name);
        wall.topBounded[0] = row.topBounded;
        double z = -1;
        double angle = 1;
        c.roofRailHeightAt(700, row.side, z, angle);
        EXPECT_DOUBLE_EQ(z, row.z);
        EXPECT_EQ(angle, 0);
    }
    double z = -7;
    double angle = 0;
    c.roofRailHeightAt(700, 2, z, angle);
    EXPECT_EQ(z, -7) << "no side 2";

    // A top rising 300 over the 2000 of the wall: the rail's underside 40 / cos(a) below the top
    // line, measured 20 before x, where the vertical's connector meets it.
    wall.topBounded[0] = 1;
    wall.slope1 = std::atan(300.0 / 2000);
    c.m_top[1].z = 1500;
    c.roofRailHeightAt(1000, 0, z, angle);
    EXPECT_NEAR(angle, std::atan(0.15), 1e-12);
    EXPECT_NEAR(z, 0.15 * 980 + 1200 - 40 / std::cos(std::atan(0.15)), 1e-9);
    // A Stavik vertical under it takes an angle connector of that angle at its top, 40 back
    // from its face for a vertical right of x.
    ProfileList verticals;
    CIwKonsProfil* v = c.makeVProf(verticals, 0, 0, 1000, 0, -1);
    ASSERT_NE(v, nullptr);
    const auto* top = dynamic_cast<const CIwKonsConnector*>(v->attached(1));
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->m_angle, std::atan(0.15), 1e-12);
    EXPECT_NEAR(top->getStartPoint().x, 1020 - 40, 1e-9);
    EXPECT_TRUE(top->m_direction.isEqualTo(Vector3d(-1, 0, 0)));
    wall.slope1 = 0;
    c.m_top[1].z = 1200;

    // End offsets: a free end keeps the cladding, a building wall's end none.
    struct OffsetRow {
        int condition;
        double offset;
    };
    for (const OffsetRow& row : {OffsetRow{0, 12.5}, OffsetRow{1, 0}}) {
        SCOPED_TRACE(row.condition);
        wall.startCondition = wall.endCondition = row.condition;
        EXPECT_DOUBLE_EQ(c.floorEndOffset(0, 0, 0), row.offset);
        EXPECT_DOUBLE_EQ(c.floorEndOffset(1, 1, -1), row.offset);
    }
    c.m_prefabricated = true;
    c.m_distMassiv = 10;
    EXPECT_DOUBLE_EQ(c.floorEndOffset(0, 0, 0), 10) << "a pre-assembled wall keeps its gap";
    EXPECT_DOUBLE_EQ(c.floorEndOffset(0, 0, 0) + c.floorEndOffset(2, 0, 0), 10);
}

TEST_F(PreWallFrame, VerticalsAreDistributedWithoutCollisions)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    CVwKonstruktion c(&wall);
    c.init(false);
    // 1600 at 500: 500, 1000, then the remaining 600 halved: 1300.
    c.distributeVProfs(c.m_vProfs[0], 0, 0, 1600, 500);
    ASSERT_EQ(c.m_vProfs[0].size(), 3u);
    const double expected[] = {500, 1000, 1300};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(c.m_vProfs[0][i]->getStartAxisPoint().x, expected[i]);

    // A vertical where one stands (within 1 mm) is not made; one 30 mm off is made and the
    // collision reported.
    EXPECT_EQ(c.makeVProf(c.m_vProfs[0], 0, 0, 1000.5, 0, -1), nullptr);
    EXPECT_EQ(c.m_vProfs[0].size(), 3u);
    EXPECT_FALSE(told("Kollision zweier Vertikalstäbe"));
    EXPECT_NE(c.makeVProf(c.m_vProfs[0], 0, 0, 1030, 0, -1), nullptr);
    EXPECT_TRUE(told("Kollision zweier Vertikalstäbe"));

    // A window splits a vertical into two pieces 40 clear of it, each with both connectors; a
    // start override starts a vertical above a module.
    c.m_openings.resize(1);
    c.m_openings[0].m_left = 1400;
    c.m_openings[0].m_right = 1700;
    c.m_openings[0].m_bottom = 400;
    c.m_openings[0].m_top = 800;
    ProfileList pieces;
    CIwKonsProfil* lower = c.makeVProf(pieces, 0, 0, 1530, 0, -1);
    ASSERT_NE(lower, nullptr);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(lower->getEndPoint().z, 360);
    EXPECT_DOUBLE_EQ(pieces[1]->getStartPoint().z, 840);
    EXPECT_DOUBLE_EQ(pieces[1]->getEndPoint().z, 1147.5);
    expectConnector(connectorAt(lower, 1), {1510, 32.5, 360}, {-1, 0, 0});
    expectConnector(connectorAt(pieces[1].get(), 0), {1510, 32.5, 840}, {-1, 0, 0});
    expectConnector(connectorAt(pieces[1].get(), 1), {1510, 32.5, 1147.5}, {-1, 0, 0});
    CIwKonsProfil* above = c.makeVProf(pieces, 0, 1, 200, 0, 900);
    ASSERT_NE(above, nullptr);
    EXPECT_DOUBLE_EQ(above->getStartPoint().z, 900);
    EXPECT_TRUE(above->originContains("VProfAboveElement"));
}

TEST_F(PreWallFrame, LongFreeEndsOfAStiffenedWallAreTiedFrontToBack)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 2900);
    wall.intermediateStiffening = 1;
    wall.topBounded[0] = 1;
    auto c = computed(wall);
    // Back end verticals from 300 (raised for the stiffening) to 2900: 2600 at 1200 spacing
    // (the top is bound): n = ceil(2600 / 1200) - 1 = 2, 866.7 apart from the top down.
    ASSERT_NE(c->m_endProfiles[1][0], nullptr);
    EXPECT_DOUBLE_EQ(c->m_endProfiles[1][0]->length(), 2600);
    // The end verticals' connectors come first; the stiffening adds its own after them.
    std::size_t atEnds = 0;
    for (const auto& d : c->m_doubleConnectors)
        atEnds += d->originContains("calcZwAussteifung") ? 0 : 1;
    ASSERT_EQ(atEnds, 4u);
    EXPECT_NEAR(c->m_doubleConnectors[0]->getStartPoint().z, 2900 - 2600.0 / 3, 1e-9);
    EXPECT_NEAR(c->m_doubleConnectors[1]->getStartPoint().z, 2900 - 2 * 2600.0 / 3, 1e-9);
    // In front of the start vertical's face, half the inner depth into the wall.
    EXPECT_NEAR(c->m_doubleConnectors[0]->getStartPoint().x, 52.5, 1e-9);
    EXPECT_NEAR(c->m_doubleConnectors[0]->getStartPoint().y, 32.5 + 73.75, 1e-9);
    EXPECT_DOUBLE_EQ(c->m_doubleConnectors[0]->m_distance, 187.5);
    // Its clamps, half the inner depth either side along its normal, sit on the front and back
    // verticals' axes (y 32.5 and 32.5 + 147.5), at the connector's height.
    for (std::size_t i = 0; i < atEnds; ++i) {
        const CIwKonsDoubleConnector& d = *c->m_doubleConnectors[i];
        SCOPED_TRACE(i);
        EXPECT_NEAR(std::fabs(d.getNormal().y), 1.0, 1e-12);
        const Point3d front = d.getStartPoint() - d.getNormal() * d.m_clampOffset;
        const Point3d back = d.getStartPoint() + d.getNormal() * d.m_clampOffset;
        EXPECT_NEAR(std::min(front.y, back.y), 32.5, 1e-9);
        EXPECT_NEAR(std::max(front.y, back.y), 32.5 + 147.5, 1e-9);
        EXPECT_NEAR(front.z, d.getStartPoint().z, 1e-9);
    }
}

// A module hung above the bay's lower rails: its holding profiles are made anew from the rail
// below it, and reach further down when a module stands under it.
TEST_F(PreWallFrame, HoldingProfilesOfAHighModuleStartAtTheRailBelowIt)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 1200, 2600);
    CVwKonstruktion c(&wall);
    c.init(false);
    // Verticals with their axes at 100 and 1100, 2600 high: rails at 650, 1300 and 1950.
    CIwKonsProfil a(__LINE__, {120, 32.5, 40}, {120, 32.5, 2600}, {-1, 0, 0});
    CIwKonsProfil b(__LINE__, {1120, 32.5, 40}, {1120, 32.5, 2600}, {-1, 0, 0});
    struct Row {
        const char* name;
        double bottom;      // of the high module
        double lowerBottom; // of a module under it; none when negative
        double lowerTop;
        double start; // of the holding profiles afterwards
    };
    for (const Row& row : {
             // Band 1930 to 2600: made from 1930 + 40 up to the bay's top.
             Row{"alone", 2000, -1, 0, 1970},
             // Its bottom within 20 of the band's rail: it keeps its length from the floor.
             Row{"close above the rail", 1940, -1, 0, 40},
             // A module's middle (1600) under the third rail + 120: from the second rail.
             Row{"over a middle module", 2000, 1400, 1800, 1320},
             // A module's middle (250) under the second rail + 120: from the floor band.
             Row{"over a low module", 2000, 0, 500, 40},
         }) {
        SCOPED_TRACE(row.name);
        c.m_elements[0].clear();
        if (row.lowerBottom >= 0) {
            CIwBlocker lower;
            lower.m_left = 400;
            lower.m_right = 700;
            lower.m_bottom = row.lowerBottom;
            lower.m_top = row.lowerTop;
            c.m_elements[0].push_back(std::move(lower));
        }
        CIwBlocker m = heldModule(400, 700, row.bottom, 2300, true);
        c.m_elements[0].push_back(std::move(m));
        ProfileList rails;
        c.makeZwHProfile(rails, 0, &a, &b, true, 0, 2600, 650);
        ASSERT_GE(rails.size(), 3u);
        EXPECT_DOUBLE_EQ(rails[0]->getStartAxisPoint().z, 650);
        const CIwBlocker& held = c.m_elements[0].back();
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const auto* p = dynamic_cast<const CIwKonsProfil*>(held.m_elements[2 + k].get());
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(p->getStartPoint().z, row.start, 1e-9);
            EXPECT_NEAR(p->getEndPoint().z, 2600, 1e-9) << "up to the bay's top";
            // The foot connector moves with the profile's start; the top one sits at the end.
            ASSERT_NE(p->attached(0), nullptr);
            EXPECT_NEAR(p->attached(0)->getStartPoint().z, row.start, 1e-9);
            expectConnector(connectorAt(p, 1), {k == 0 ? 340.0 : 720.0, 32.5, 2600},
                            k == 0 ? Vector3d(-1, 0, 0) : Vector3d(1, 0, 0));
        }
    }
}

// Under a sloped top a holding profile is cut back to the top rail and takes a sloped connector;
// one too close to the wall's end profile is reported with the shortfall.
TEST_F(PreWallFrame, AHoldingProfileUnderASlopedTopGetsASlopedConnector)
{
    line(1);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000);
    CVwKonstruktion c(&wall);
    c.init(false);
    // The top rising 300 over the 2000 of the wall, as the roof heights above.
    wall.topBounded[0] = 1;
    wall.slope1 = std::atan(300.0 / 2000);
    c.m_top[1].z = 1500;
    const double slope = std::atan(0.15);
    auto roofAt = [&](double x) { return 0.15 * (x - 20) + 1200 - 40 / std::cos(slope); };
    // A taller left vertical (axis 100, up to 1600) and a shorter right one (axis 1100, 1250):
    // rails at 650 and 1300; the upper reaches between their tops and takes the slope.
    CIwKonsProfil a(__LINE__, {120, 32.5, 40}, {120, 32.5, 1600}, {-1, 0, 0});
    CIwKonsProfil b(__LINE__, {1120, 32.5, 40}, {1120, 32.5, 1250}, {-1, 0, 0});
    struct Row {
        const char* name;
        double endProfileAxis; // of the wall's right end profile; none when 0
        const char* told;
    };
    for (const Row& row : {Row{"far from the end", 0, nullptr},
                           // Its inner face at 1040: the connector at 970 is 70 away, 60 short.
                           Row{"close to the end", 1060,
                               "Das Modul liegt 60 mm zu nah am Rand der Installationswand. Es "
                               "gibt nicht ausreichend Platz für einen Gelenkverbinder."}}) {
        SCOPED_TRACE(row.name);
        c.m_endProfiles[0][1].reset();
        if (row.endProfileAxis > 0)
            c.m_endProfiles[0][1] = std::make_unique<CIwKonsProfil>(
                __LINE__, Point3d(row.endProfileAxis + 20, 32.5, 40),
                Point3d(row.endProfileAxis + 20, 32.5, 1250), Vector3d(-1, 0, 0));
        c.m_elements[0].clear();
        // Standing on the upper rail (its bottom within 20 of it), profiles at 830 and 970.
        CIwBlocker m = heldModule(850, 950, 1285, 1500);
        c.m_elements[0].push_back(std::move(m));
        keepShownMessages();
        takeShown();
        ProfileList rails;
        c.makeZwHProfile(rails, 0, &a, &b, true, 0, 1950, 650);
        ASSERT_GE(rails.size(), 2u);
        const CIwBlocker& held = c.m_elements[0].back();
        const auto* left = dynamic_cast<const CIwKonsProfil*>(held.m_elements[2].get());
        const auto* right = dynamic_cast<const CIwKonsProfil*>(held.m_elements[3].get());
        ASSERT_TRUE(left && right);
        // The left end has no slope: up to the left vertical's top with a flat connector.
        EXPECT_NEAR(left->getEndPoint().z, 1600, 1e-9);
        expectConnector(connectorAt(left, 0), {790, 32.5, 1600}, {-1, 0, 0});
        EXPECT_NEAR(connectorAt(left, 0)->m_angle, 0, 1e-12);
        // The right one ends at the top rail over its axis (950) under a sloped connector.
        EXPECT_NEAR(right->getEndPoint().z, roofAt(950), 1e-9);
        expectConnector(connectorAt(right, 0), {970, 32.5, roofAt(950)}, {1, 0, 0});
        EXPECT_NEAR(connectorAt(right, 0)->m_angle, -slope, 1e-12);
        const std::string shown = takeShown();
        if (row.told)
            EXPECT_NE(shown.find(row.told), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "");
    }
}

// A window with a sill on a single pre-assembled wall: a top piece under the ceiling gap, a floor
// piece on the floor gap, and four short verticals each clamped to the window's side verticals
// at its middle -- the two above as deep as the frame, the two below 133.
TEST_F(PreWallFrame, AWindowInAPreAssembledWallGetsFourClampedShortVerticals)
{
    line(0);
    walls::CVorwand wall;
    drawWall(wall, 1000, 2000, 2000);
    wall.prefabricated = 1;
    wall.openings = {{800, 900, 400, 600, 0, 0, 0}};
    auto c = computed(wall);
    ASSERT_EQ(c->m_openings.size(), 1u);
    const CIwBlocker& o = c->m_openings[0];
    const double H = wall.height1 - c->m_distMassiv;
    ASSERT_EQ(c->m_openingFill[0][1].size(), 1u);
    EXPECT_NEAR(c->m_openingFill[0][1][0]->getStartPoint().z, H, 1e-9);
    ASSERT_EQ(c->m_openingFill[0][0].size(), 1u);
    EXPECT_NEAR(c->m_openingFill[0][0][0]->getStartPoint().z, c->m_distBoden, 1e-9);
    const struct {
        double x, z, distance;
    } due[] = {
        {o.m_left, (o.m_top + 40 + H - 40) / 2, c->m_innerDepth},
        {o.m_right, (o.m_top + 40 + H - 40) / 2, c->m_innerDepth},
        {o.m_right, (c->m_distBoden + 40 + o.m_bottom - 40) / 2, 133},
        {o.m_left, (c->m_distBoden + 40 + o.m_bottom - 40) / 2, 133},
    };
    std::vector<const CIwKonsDoubleConnector*> clamps;
    for (const auto& d : c->m_doubleConnectors)
        if (std::fabs(d->m_direction.y) > 0.5)
            clamps.push_back(d.get());
    ASSERT_EQ(clamps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(clamps[i]->getStartPoint().x, due[i].x, 1e-9);
        EXPECT_NEAR(clamps[i]->getStartPoint().z, due[i].z, 1e-9);
        EXPECT_DOUBLE_EQ(clamps[i]->m_distance, due[i].distance);
    }
}
