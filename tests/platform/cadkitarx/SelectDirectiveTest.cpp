// The "#select" script directive: objects selected while no command runs become the pick-first set.
#include "platform/cadkitarx/internal/SelectDirective.h"

#include "platform/host/db/Line.h"
#include "platform/host/editor/SelectionPrompt.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// Runs "#select" lines against a few drawn lines and compares the host's pick-first set with the
// expected ids. The helper line adds an entity and returns its id, while pickFirst returns a
// reference to the host's own state, so tests can both fill and read it. Good input goes through
// run as a script line; wrong input goes straight to selectFromScript, whose result can be asked
// for failure.
class SelectDirectiveTest : public HostFixture {
protected:
    ObjectId line(Point3d a, Point3d b) { return add(std::make_unique<host::db::Line>(a, b)); }
    std::vector<ObjectId>& pickFirst() { return host::editor::selectionState().pickFirst; }
};

TEST_F(SelectDirectiveTest, WindowCrossingAndPicksFillThePickFirstSet)
{
    const ObjectId a = line({0, 0, 0}, {100, 0, 0});
    const ObjectId b = line({0, 50, 0}, {100, 50, 0});
    const ObjectId c = line({500, 0, 0}, {600, 0, 0});
    struct Row {
        const char* line;
        std::vector<ObjectId> selected;
    };
    // W takes lines wholly inside the window, c also those it only touches: 90 to 550 catches the
    // end of a and the start of c, but b at y 50 lies above it. Without a letter each point is a
    // pick, and hitting b twice lists it once.
    const Row rows[] = {
        {"#select W -10,-10 110,60", {a, b}},
        {"#select c 90,-10 550,10", {a, c}},
        {"#select 50,50 550,0", {b, c}},
        {"#select 50,50 50,50", {b}},
        {"#select 300,300", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Starting with all three lines shows that the directive replaces the set, even with
        // nothing.
        pickFirst() = {a, b, c};
        EXPECT_EQ(run({row.line}), 0);
        EXPECT_EQ(pickFirst(), row.selected);
        EXPECT_TRUE(said(std::to_string(row.selected.size()) + " selected"));
    }
}

TEST_F(SelectDirectiveTest, WrongInputIsReportedAndChangesNothing)
{
    const ObjectId a = line({0, 0, 0}, {100, 0, 0});
    // Points are read as at any prompt: a trailing comma or a number that is none is refused.
    for (const char* text :
         {"", "W 0,0", "W 0,0 x,1", "50,a", "C 1,1 2,2 3,3", "1,2,", "inf,0", "W 0,0 nan,5"}) {
        SCOPED_TRACE(text);
        pickFirst() = {a};
        EXPECT_FALSE(cadkitarx::internal::selectFromScript(text).ok());
        EXPECT_EQ(pickFirst(), std::vector<ObjectId>{a});
    }
}

} // namespace
