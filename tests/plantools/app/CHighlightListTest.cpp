// Clearing a highlight list redraws each listed entity in the list's mode and empties it.
#include "plantools/app/CHighlightList.h"

#include "platform/host/db/Line.h"
#include "platform/host/editor/TempGraphics.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

#include <memory>

// Fills a list of mode 4 with two lines of a test drawing and clears it twice. The redraw log
// takes one mode per redrawn entity, so it shows both the number of redraws and their mode.
TEST(CHighlightList, ClearRedrawsEachEntityInItsModeAndEmptiesTheList)
{
    TestDrawing drawing;
    plantools::app::CHighlightList list(4);
    for (double y : {0.0, 5.0}) {
        auto added = drawing.database.appendToModelSpace(std::make_unique<host::db::Line>(
            host::geom::Point3d(0, y, 0), host::geom::Point3d(10, y, 0)));
        ASSERT_TRUE(added);
        list.m_ids.Add(*added);
    }
    // Empties the shared log so that it holds only what the next clear adds.
    host::editor::redrawLog().clear();
    list.clear();
    EXPECT_EQ(host::editor::redrawLog(), (std::vector<int>{4, 4}));
    EXPECT_EQ(list.m_ids.GetSize(), 0);

    host::editor::redrawLog().clear();
    list.clear();
    EXPECT_TRUE(host::editor::redrawLog().empty());
}
