// The frame elements as computations: splits, weights, origin texts and axis points.
#include "bathsuite/construction/CIwKonsGeo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace bathsuite::construction;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// A profile along x from the origin, its reference face towards -y (normal +y... crossed).
CIwKonsProfil profileOf(double length)
{
    // The first argument, 0, means no source line, so the origin text stays "Profil" alone.
    return CIwKonsProfil(0, Point3d(0, 0, 0), Point3d(length, 0, 0), Vector3d(0, 1, 0));
}

} // namespace

// splitAt(a, b) cuts out the stretch from a to b. The front piece stays in the profile itself and
// the rear piece is returned as a new one. When only the rear is long enough, the profile takes
// its place and nothing is returned: with a = 64 and b = 900 it starts at 900 and is 100 long.
TEST(CIwKonsProfil, SplitLeavesNoPieceShorterThan65)
{
    struct Row {
        const char* name;
        double a, b;
        bool returnsFarPiece;
        bool active;
        double start, length, farStart, farLength;
    };
    // A profile 1000 long.
    const Row rows[] = {
        {"both pieces keep 65", 65, 935, true, true, 0, 65, 935, 65},
        {"middle gap", 300, 400, true, true, 0, 300, 400, 600},
        {"front too short: only the part after b", 64, 900, false, true, 900, 100, 0, 0},
        {"rear too short: only the part before a", 300, 936, false, true, 0, 300, 0, 0},
        {"a = 65 is not more than 65 with a short rear", 65, 936, false, false, 0, 1000, 0, 0},
        {"both too short", 10, 990, false, false, 0, 1000, 0, 0},
        {"gap behind the start: unchanged", 10, -1, false, true, 0, 1000, 0, 0},
        {"gap past the end: unchanged", 1001, 1100, false, true, 0, 1000, 0, 0},
    };
    // The split changes the profile, so each row starts from a new one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CIwKonsProfil profile = profileOf(1000);
        profile.m_type = 3;
        auto far = profile.splitAt(row.a, row.b);
        EXPECT_EQ(far != nullptr, row.returnsFarPiece);
        // When neither piece is kept, the profile is only switched off: its start and its length
        // of 1000 stay as they were, so callers must look at m_active and not at the length.
        EXPECT_EQ(profile.m_active, row.active);
        EXPECT_DOUBLE_EQ(profile.getStartPoint().x, row.start);
        EXPECT_DOUBLE_EQ(profile.m_length, row.length);
        // The null result was already compared above; this guard keeps a wrong one from being
        // dereferenced.
        if (far) {
            EXPECT_DOUBLE_EQ(far->getStartPoint().x, row.farStart);
            EXPECT_DOUBLE_EQ(far->m_length, row.farLength);
            // The type was set after construction, so the new piece can only have it from the
            // split.
            EXPECT_EQ(far->m_type, 3);
            EXPECT_EQ(far->m_origin, CString("Profil"));
        }
    }
}

TEST(CIwKonsProfil, SplitHandsTheFarEndElementToTheNewPiece)
{
    CIwKonsProfil profile(0, Point3d(100, 0, 0), Point3d(1100, 0, 0), Vector3d(0, 1, 0));
    ASSERT_TRUE(profile.attach(
        std::make_unique<CIwKonsWinkel>(Point3d(100, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0))));
    ASSERT_TRUE(profile.attach(std::make_unique<CIwKonsWinkel>(
        Point3d(1100, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0))));
    // Taken before the split, so that the comparison below shows the very same element changing
    // owner, not a copy of it.
    CIwKonsGeo* farElement = profile.attached(1);
    // splitAtX measures from the start's x.
    auto far = profile.splitAtX(500, 600);
    ASSERT_NE(far, nullptr);
    // The element keeps slot 1 in the new piece although slot 0 was not filled from the old one.
    EXPECT_EQ(far->attached(1), farElement);
    EXPECT_EQ(profile.attached(1), nullptr);
    EXPECT_NE(profile.attached(0), nullptr);
    // The cut at x 500 lies 400 behind the start at x 100. The rear piece begins at x 600 and
    // keeps the old end at 1100.
    EXPECT_DOUBLE_EQ(profile.m_length, 400);
    EXPECT_DOUBLE_EQ(far->getStartPoint().x, 600);
    EXPECT_DOUBLE_EQ(far->getEndPoint().x, 1100);
}

TEST(CIwKonsProfil, AFifthAttachedElementIsDropped)
{
    CIwKonsProfil profile = profileOf(500);
    // A profile has four slots for elements, and attach() reports whether one was free.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(profile.attach(
            std::make_unique<CIwKonsWinkel>(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 1, 0))));
    // The caller has already given up ownership here, so a false result means the element is lost,
    // not handed back.
    EXPECT_FALSE(profile.attach(
        std::make_unique<CIwKonsWinkel>(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 1, 0))));
    // 500 mm of rail and four brackets.
    EXPECT_NEAR(profile.getWeight(), 500.0 / 5000 * 6.67 + 4 * 0.435, 1e-12);
}

TEST(CIwKonsGeo, WeightsOfTheFourKinds)
{
    const double pi = std::numbers::pi;
    struct Row {
        const char* name;
        double angle;
        bool is45;
        double weight;
    };
    // The light weight of 0.137 applies to a straight joint, with 0.01 radians still counted as
    // straight, and to 45 degrees when the 45 connector is used. Other angles weigh 1.164 even
    // with that flag set, as the row with 30 degrees shows.
    const Row connectors[] = {
        {"straight", 0.0, false, 0.137},
        {"straight within 0.01", 0.01, false, 0.137},
        {"just beyond 0.01", 0.0101, false, 1.164},
        {"45 with the 45 connector", pi / 4, true, 0.137},
        {"45 without it", pi / 4, false, 1.164},
        {"30 degrees", pi / 6, true, 1.164},
    };
    for (const Row& row : connectors) {
        SCOPED_TRACE(row.name);
        CIwKonsConnector c(1, Point3d(), Vector3d(1, 0, 0), Vector3d(0, 0, 1), row.angle, row.is45);
        EXPECT_DOUBLE_EQ(c.getWeight(), row.weight);
        // Switching a connector off takes its whole weight away, whatever its angle.
        c.m_active = false;
        EXPECT_DOUBLE_EQ(c.getWeight(), 0.0);
    }
    // 6.67 kg per 5000 mm of rail; a dropped profile still carries its elements.
    CIwKonsProfil profile = profileOf(12000);
    // The weight follows the exact length: 12000 / 5000 * 6.67 = 16.008. Rounding up to three
    // whole bars would give 20.01.
    EXPECT_NEAR(profile.getWeight(), 16.008, 1e-12);
    profile.attach(std::make_unique<CIwKonsConnector>(1, Point3d(), Vector3d(1, 0, 0),
                                                      Vector3d(0, 0, 1), 0.0, false));
    profile.m_active = false;
    EXPECT_DOUBLE_EQ(profile.getWeight(), 0.137);

    CIwKonsDoubleConnector parallel(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 0, 1), 30, 100);
    EXPECT_DOUBLE_EQ(parallel.getWeight(), 0.127);
    CIwKonsWinkel bracket(Point3d(), Vector3d(1, 0, 0), Vector3d(0, 0, 1));
    EXPECT_DOUBLE_EQ(bracket.getWeight(), 0.435);
    bracket.m_active = false;
    EXPECT_DOUBLE_EQ(bracket.getWeight(), 0.0);
}

TEST(CIwKonsGeo, OriginTexts)
{
    CIwKonsProfil profile(42, Point3d(), Point3d(100, 0, 0), Vector3d(0, 1, 0));
    EXPECT_EQ(profile.m_origin, CString("Profil, Zeile 42"));
    // Without a kind the text falls back to "Element", and setOrigin replaces the earlier text
    // instead of adding to it.
    profile.setOrigin(nullptr, 7);
    EXPECT_EQ(profile.m_origin, CString("Element, Zeile 7"));
    profile.setOrigin("Winkel", 0);
    EXPECT_EQ(profile.m_origin, CString("Winkel"));
    profile.setOrigin(nullptr, 0);
    EXPECT_EQ(profile.m_origin, CString("Winkel")) << "neither kind nor line: unchanged";

    profile.setOrigin("Profil", 3);
    // An empty caller and a line of 0 are skipped, leaving no stray commas behind.
    profile.appendOrigin("AddProfile", "", 0);
    EXPECT_EQ(profile.m_origin, CString("Profil, Zeile 3, AddProfile"));
    // Appending does not look for repeats, so "AddProfile" now stands in the text twice.
    profile.appendOrigin("AddProfile", "CVwKonstruktion::calcFrontFloor", 12);
    EXPECT_EQ(profile.m_origin,
              CString("Profil, Zeile 3, AddProfile, AddProfile, CVwKonstruktion::calcFrontFloor, "
                      "Zeile 12"));

    CIwKonsProfil fresh(0, Point3d(), Point3d(100, 0, 0), Vector3d(0, 1, 0));
    EXPECT_EQ(fresh.m_origin, CString("Profil"));
    // A match at position 0 does not count as found, so the search works for appended names but
    // not for the kind that opens the text.
    EXPECT_FALSE(fresh.originContains("Profil")) << "only at the first character";
    fresh.appendOrigin("AddProfile", "calcInsides", 0);
    EXPECT_TRUE(fresh.originContains("calcInsides"));
    EXPECT_FALSE(fresh.originContains("calcRoofs"));
}

TEST(CIwKonsGeo, AxisPointsLie20mmOffTheReferenceFace)
{
    // Along x with the normal up: the y axis is z x x = y, the normal x x y = z.
    CIwKonsProfil profile(0, Point3d(100, 0, 0), Point3d(600, 0, 0), Vector3d(0, 0, 1));
    EXPECT_EQ(profile.getNormal(), Vector3d(0, 0, 1));
    // The axis point is the reference point moved 20 along the normal, here from z 0 to z 20.
    EXPECT_EQ(profile.getStartAxisPoint(), Point3d(100, 0, 20));
    EXPECT_EQ(profile.getAxisPoint(1), Point3d(600, 0, 20));
    // An index other than 0 or 1 gives the origin point, not an error, so a wrong index passes
    // unnoticed.
    EXPECT_EQ(profile.getAxisPoint(2), Point3d(0, 0, 0));
    EXPECT_EQ(profile.getPoint(1), Point3d(600, 0, 0));

    // A quarter turn about the profile's own axis keeps the axis points and turns the face.
    profile.rotateAboutAxis(std::numbers::pi / 2);
    // Compared with a tolerance, because the rotation leaves rounding errors that an exact
    // comparison would reject.
    EXPECT_TRUE(profile.getStartAxisPoint().isEqualTo(Point3d(100, 0, 20)));
    EXPECT_TRUE(profile.getEndAxisPoint().isEqualTo(Point3d(600, 0, 20)));
    // A positive quarter turn about +x takes +z to -y.
    EXPECT_TRUE(profile.getNormal().isEqualTo(Vector3d(0, -1, 0)));
}

TEST(CIwKonsProfil, ProfileBlockNames)
{
    // The name may carry one leading underscore, and upper and lower case are told apart.
    EXPECT_TRUE(CIwKonsProfil::isProfileBlockName("Profil"));
    EXPECT_TRUE(CIwKonsProfil::isProfileBlockName("_Profil"));
    EXPECT_FALSE(CIwKonsProfil::isProfileBlockName("Verbinder"));
    EXPECT_FALSE(CIwKonsProfil::isProfileBlockName("profil"));
}
