// Obstacle records: edges widened by holding profiles, copies, weights and holding-rail heights.
#include "bathsuite/construction/CIwBlocker.h"

#include "bathsuite/walls/CIWProduct.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace bathsuite::construction;

// Checks the obstacle record as plain data: its edges and centre, what a copy takes along, and the
// weight and rail height it derives from its module and frame elements. The tests fill the public
// fields directly and read the results back through the getters. The record owns its elements but
// only points to its module, which has to outlive its use.
TEST(CIwBlocker, ANewRecordReachesToTheTop)
{
    CIwBlocker blocker;
    EXPECT_EQ(blocker.getWidth(), 0.0);
    EXPECT_EQ(blocker.m_top, DBL_MAX);
    // The open top less a bottom of 0 is still DBL_MAX.
    EXPECT_EQ(blocker.getHeight(), DBL_MAX);
    // Only 0 (left) and 1 (right) are edges here; index 2 gives 0.
    EXPECT_EQ(blocker.getEdge(2), 0.0);
    EXPECT_FALSE(blocker.hasHoldingProfile(-1));
}

TEST(CIwBlocker, HoldingProfilesWidenTheEdgesUnlessSuppressed)
{
    CIwBlocker blocker;
    blocker.m_left = 1000;
    blocker.m_right = 1500;
    blocker.m_bottom = 0;
    blocker.m_top = 1120;
    blocker.m_holdingProfiles = kHoldingLeft | kHoldingRight;
    // Each holding profile adds 40 on its side: 1000 - 40 = 960 and 1500 + 40 = 1540.
    EXPECT_EQ(blocker.getLeft(), 960);
    EXPECT_EQ(blocker.getEdge(1), 1540);
    EXPECT_TRUE(blocker.hasHoldingProfile(0));
    EXPECT_TRUE(blocker.hasHoldingProfile(1));
    // x is (960 + 1540) / 2, z is (0 + 1120) / 2, and y is the argument passed through.
    EXPECT_EQ(blocker.getCenter(75), host::geom::Point3d(1250, 75, 560));
    // The flag overrides the profile bits, which stay set.
    blocker.m_noHoldingProfiles = true;
    EXPECT_EQ(blocker.getEdge(0), 1000);
    EXPECT_EQ(blocker.getRight(), 1500);
}

TEST(CIwBlocker, CopiesKeepTheFieldsButNotTheElements)
{
    CIwBlocker blocker;
    blocker.m_left = 10;
    blocker.m_pin = 3;
    blocker.m_elements[0] = std::make_unique<CIwKonsWinkel>(
        host::geom::Point3d(), host::geom::Vector3d(1, 0, 0), host::geom::Vector3d(0, 0, 1));
    CIwBlocker copy = blocker;
    EXPECT_EQ(copy.m_left, 10);
    EXPECT_EQ(copy.m_pin, 3);
    // The elements are held by unique_ptr, so the copy starts with empty slots and weighs nothing.
    EXPECT_EQ(copy.m_elements[0], nullptr);
    EXPECT_NE(blocker.m_elements[0], nullptr);
    EXPECT_DOUBLE_EQ(blocker.getWeight(), 0.435);
    EXPECT_DOUBLE_EQ(copy.getWeight(), 0.0);
}

TEST(CIwBlocker, ModuleWeightAndHoldingRailHeight)
{
    bathsuite::walls::CIWProduct module;
    module.weight = 11.5;
    module.mountingHeight = 0;
    CIwBlocker blocker;
    blocker.m_module = &module;
    blocker.m_elements[2] = std::make_unique<CIwKonsProfil>(
        0, host::geom::Point3d(), host::geom::Point3d(0, 0, 1000), host::geom::Vector3d(0, 1, 0));
    EXPECT_NEAR(blocker.getWeight(), 11.5 + 1000.0 / 5000 * 6.67, 1e-12);

    struct Row {
        double top;
        bool rail;
        int height;
    };
    // The module's top is its mounting height plus its third geometry value.
    const Row rows[] = {{800, true, 0},       {800.5, true, 800}, {1000.7, true, 1000},
                        {1399.9, true, 1399}, {1400, true, 0},    {1000, false, 0}};
    // A rail height is given only above 800 and below 1400, with the fraction cut off: 1399.9
    // gives 1399, 1400 gives 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.top);
        module.geometry[2] = row.top;
        blocker.m_holdingRail = row.rail;
        EXPECT_EQ(blocker.getHoldingRailHeight(), row.height);
    }
    blocker.m_module = nullptr;
    blocker.m_holdingRail = true;
    EXPECT_EQ(blocker.getHoldingRailHeight(), 0);
}
