// The framework's vertical point input: heights typed, picked, kept or taken from storey levels.
#include "platform/frame3dui/PunktVertikal.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::geom::Point3d;

TEST(PunktVertikal, GivesTheBaseAtTheTypedOrPickedHeight)
{
    struct Row {
        std::vector<std::string> input;
        int mode;
        double z;
    };
    const Row rows[] = {
        {{"300"}, 0, 300.0},
        {{"-12.5"}, 3, -12.5},
        {{"5,6,750"}, 0, 750.0},
        {{""}, 0, 40.0} /* Enter keeps the base's height */,
    };
    auto& ed = host::editor::editor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input.front());
        ed.reset();
        ed.commandLine().appendScript(row.input, "test");
        host::geom::Plane plane;
        Point3d point;
        ASSERT_TRUE(getPunktVertikal(plane, point, {10, 20, 40}, row.mode));
        EXPECT_EQ(point, Point3d(10, 20, row.z));
        EXPECT_TRUE(plane.isOn(point));
        EXPECT_TRUE(plane.normal().isParallelTo(host::geom::Vector3d::kZAxis));
    }
    ed.reset();
}

TEST(PunktVertikal, CancelAWrongWordOrAMissingStoreyGivesNoPoint)
{
    auto& ed = host::editor::editor();
    host::geom::Plane plane;
    Point3d point(1, 2, 3);
    ed.reset();
    EXPECT_FALSE(getPunktVertikal(plane, point, {0, 0, 0}, 0)) << "Escape";
    ed.commandLine().appendScript({"hoch"}, "test");
    EXPECT_FALSE(getPunktVertikal(plane, point, {0, 0, 0}, 3));
    ed.reset();
    // Without a drawing there is no active storey to take a level from.
    EXPECT_FALSE(getPunktVertikal(plane, point, {0, 0, 0}, 1));
    EXPECT_FALSE(getPunktVertikal(plane, point, {0, 0, 0}, 2));
    EXPECT_FALSE(getPunktVertikal(plane, point, {0, 0, 0}, 7));
    EXPECT_EQ(point, Point3d(1, 2, 3));
}

TEST(PunktVertikal, StoreyKeywordsNameTheLevelsOfTheStorey)
{
    const double levels[5] = {0.0, 100.0, 2450.0, 2550.0, 2750.0};
    struct Row {
        const char* keyword;
        bool known;
        double mm;
    };
    const Row rows[] = {{"Rohfußboden", true, 0.0},    {"Fußboden", true, 100.0},
                        {"Abhangdecke", true, 2450.0}, {"Decke", true, 2550.0},
                        {"Oberkante", true, 2750.0},   {"Dach", false, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        double mm = -1.0;
        EXPECT_EQ(frame3dui::storeyLevelOfKeyword(row.keyword, levels, mm), row.known);
        if (row.known) {
            EXPECT_EQ(mm, row.mm);
        }
    }
}

} // namespace
