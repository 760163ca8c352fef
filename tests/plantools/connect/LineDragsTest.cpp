// The vertex drag of the line commands: the cursor corrected by the ortho rule at the snap angle,
// the distance shown in the status area at the drawing's unit precision, and nothing shown with
// ortho off.
#include "plantools/connect/lines/LineDrags.h"

#include "platform/host/editor/Editor.h"
#include "platform/host/editor/TempGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using host::geom::Point3d;

class LineDrags : public ::testing::Test {
protected:
    LineDrags() { host::editor::statusAreaText().clear(); }
    ~LineDrags() override
    {
        auto& vars = host::editor::editor().sysVars();
        vars.setInternal("ORTHOMODE", 0);
        vars.setInternal("SNAPANG", 0.0);
        vars.setInternal("LUPREC", 4);
        host::editor::statusAreaText().clear();
        host::editor::temporaryGraphics().clear();
    }

    // The cursor after one drag step from the origin towards (20, 0).
    static Point3d drag(const Point3d& cursor, host::editor::ads_matrix matrix)
    {
        plantools::connect::LineDragState& state = plantools::connect::lineDragState();
        state.current = Point3d(0, 0, 0);
        state.end = Point3d(20, 0, 0);
        state.firstDraw = true;
        host::editor::ads_point at{cursor.x, cursor.y, cursor.z};
        EXPECT_EQ(plantools::connect::dragVertexPoint(at, matrix), host::editor::RTNORM);
        return Point3d(at[0], at[1], at[2]);
    }
};

TEST_F(LineDrags, OrthoSnapsTheCursorAndShowsTheDistance)
{
    auto& vars = host::editor::editor().sysVars();
    vars.setInternal("ORTHOMODE", 1);
    vars.setInternal("SNAPANG", 0.0);
    vars.setInternal("LUPREC", 4);
    host::editor::ads_matrix matrix{};
    EXPECT_TRUE(drag({10, 3, 0}, matrix).isEqualTo({10, 0, 0}));
    EXPECT_EQ(host::editor::statusAreaText(), "10.0000");
    EXPECT_DOUBLE_EQ(matrix[0][3], 10.0);
    EXPECT_DOUBLE_EQ(matrix[1][3], 0.0);

    // At a snap angle of 30° a cursor at 100° goes to the 120° axis.
    vars.setInternal("SNAPANG", std::numbers::pi / 6);
    vars.setInternal("LUPREC", 2);
    const double a = 100 * std::numbers::pi / 180;
    const Point3d snapped = drag({10 * std::cos(a), 10 * std::sin(a), 0}, matrix);
    const double along = 10 * std::cos(20 * std::numbers::pi / 180);
    const double axis = 120 * std::numbers::pi / 180;
    EXPECT_TRUE(snapped.isEqualTo({along * std::cos(axis), along * std::sin(axis), 0},
                                  host::geom::Tol(1e-9, 1e-9)))
        << snapped.x << "," << snapped.y;
    EXPECT_EQ(host::editor::statusAreaText(), "9.40");
}

TEST_F(LineDrags, WithoutOrthoTheCursorStaysAndNothingIsShown)
{
    host::editor::ads_matrix matrix{};
    EXPECT_TRUE(drag({10, 3, 0}, matrix).isEqualTo({10, 3, 0}));
    EXPECT_EQ(host::editor::statusAreaText(), "");
    // The rubber band: to the cursor, and highlighted on to the end point.
    const auto& drawn = host::editor::temporaryGraphics();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_TRUE(drawn[drawn.size() - 1].highlight);
    EXPECT_TRUE(drawn[drawn.size() - 1].to.isEqualTo({20, 0, 0}));
}

} // namespace
