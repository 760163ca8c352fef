// Tests of marking unconnected components and taking the marks away.
#include "plantools/connect/engine/UnconnectedMarks.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace host::db;
using host::geom::Point3d;

namespace {

// Marks components as unconnected, takes the marks away in different orders and compares colours,
// markers and the list after each step. One tUnconnectedList carries the state: components,
// positions and markers belong together by index, while the former colours are kept until a
// component's last mark is gone. Marking recolours the component and its attributes; unmarking by
// index drops one entry, erases its marker and, with the last mark, restores the colours. The
// helpers here open an entity by its id to read or prepare that state.
int colourOf(ObjectId id)
{
    ObjectPtr<Entity> entity(id);
    return entity ? entity->colorIndex() : -1;
}

// An ASSERT inside a helper leaves only the helper, which must return void for it; the calling
// test carries on.
void setColour(ObjectId id, int colour)
{
    ObjectPtr<Entity> entity(id, OpenMode::ForWrite);
    ASSERT_TRUE(entity);
    ASSERT_TRUE(entity->setColorIndex(colour));
}

bool isErased(ObjectId id)
{
    ObjectPtr<Entity> entity(id, OpenMode::ForRead, true);
    // An entity that cannot be opened counts as erased, just like one that opens with its erased
    // flag set.
    return !entity || entity->isErased();
}

} // namespace

TEST(UnconnectedMarks, UnmarkGivesBackTheFormerColours)
{
    ConnTestDrawing drawing;
    std::vector<ObjectId> attributes;
    const ObjectId first = drawing.addComponent(
        "HK_22", {{"VLA1.00K", "", {0, 0, 0}}, {"RLA1.00K", "", {10, 0, 0}}}, &attributes);
    const ObjectId second = drawing.addComponent("HK_22", {});
    setColour(first, 3);
    // Only the first attribute gets a colour of its own. The second keeps the layer's colour, so
    // the test sees that each part is restored separately and not from the component's colour.
    setColour(attributes[0], 1);
    const ObjectId firstMarker = drawing.addLine({0, 0, 0}, {1, 1, 0});
    const ObjectId secondMarker = drawing.addLine({5, 0, 0}, {6, 1, 0});

    tUnconnectedList list;
    ASSERT_EQ(markUnconnected(list, first, {0, 0, 0}, firstMarker), 1);
    ASSERT_EQ(markUnconnected(list, second, {5, 0, 0}, secondMarker), 1);
    EXPECT_EQ(colourOf(first), 4);
    EXPECT_EQ(colourOf(attributes[0]), 4);
    EXPECT_EQ(colourOf(attributes[1]), 4);
    EXPECT_EQ(colourOf(second), 4);

    // Removing entry 0 must shrink the three lists together. The second component then holds index
    // 0, which is why the next unmark call uses 0 again.
    ASSERT_EQ(unmarkUnconnected(list, 0), 1);
    EXPECT_EQ(colourOf(first), 3);
    EXPECT_EQ(colourOf(attributes[0]), 1);
    EXPECT_EQ(colourOf(attributes[1]), kColorByLayer);
    EXPECT_TRUE(isErased(firstMarker));
    EXPECT_EQ(list.components, std::vector<ObjectId>{second});
    EXPECT_EQ(list.positions, std::vector<Point3d>{Point3d(5, 0, 0)});
    EXPECT_EQ(list.markers, std::vector<ObjectId>{secondMarker});

    ASSERT_EQ(unmarkUnconnected(list, 0), 1);
    EXPECT_EQ(colourOf(second), kColorByLayer);
    EXPECT_TRUE(isErased(secondMarker));
    EXPECT_TRUE(list.components.empty());
    EXPECT_TRUE(list.formerColours.empty());
}

TEST(UnconnectedMarks, NothingRecordedOrRemovedOnBadInput)
{
    ConnTestDrawing drawing;
    tUnconnectedList list;
    // A null component is refused with 0 and leaves no trace in the list, whereas the null marker
    // further down is accepted: a mark need not have a line.
    EXPECT_EQ(markUnconnected(list, ObjectId(), {0, 0, 0}, ObjectId()), 0);
    EXPECT_TRUE(list.components.empty());
    EXPECT_TRUE(list.formerColours.empty());

    const ObjectId component = drawing.addComponent("HK_22", {});
    ASSERT_EQ(markUnconnected(list, component, {0, 0, 0}, ObjectId()), 1);
    // With one entry only index 0 is valid; 1 is just past the end. Both bad calls leave the entry
    // and the colour alone.
    EXPECT_EQ(unmarkUnconnected(list, 1), 0);
    EXPECT_EQ(unmarkUnconnected(list, -1), 0);
    EXPECT_EQ(list.components.size(), 1u);
    EXPECT_EQ(colourOf(component), 4);
}

TEST(UnconnectedMarks, AComponentMarkedTwiceGetsItsOwnColourBackInEitherOrder)
{
    for (const bool firstMarkFirst : {true, false}) {
        SCOPED_TRACE(firstMarkFirst ? "first mark taken first" : "second mark taken first");
        ConnTestDrawing drawing;
        std::vector<ObjectId> attributes;
        const ObjectId component = drawing.addComponent(
            "HK_22", {{"VL", "", {0, 0, 0}}, {"RL", "", {10, 0, 0}}}, &attributes);
        setColour(component, 3);
        setColour(attributes[1], 1);

        // Both points found no pipe: the component is marked once for each.
        tUnconnectedList list;
        ASSERT_EQ(markUnconnected(list, component, {0, 0, 0}, ObjectId()), 1);
        // By now the component already shows the mark colour 4. If this call recorded that as the
        // former colour, the component could end up with 4 instead of 3.
        ASSERT_EQ(markUnconnected(list, component, {10, 0, 0}, ObjectId()), 1);

        ASSERT_EQ(unmarkUnconnected(list, firstMarkFirst ? 0 : 1), 1);
        // One point still unconnected: the component stays marked.
        EXPECT_EQ(colourOf(component), 4);
        // Whichever mark went first, the remaining one is at index 0. Only now do the colours come
        // back, and the record of former colours is emptied.
        ASSERT_EQ(unmarkUnconnected(list, 0), 1);
        EXPECT_EQ(colourOf(component), 3);
        EXPECT_EQ(colourOf(attributes[0]), kColorByLayer);
        EXPECT_EQ(colourOf(attributes[1]), 1);
        EXPECT_TRUE(list.formerColours.empty());
    }
}

TEST(UnconnectedMarks, TakingAMarkOutOfTheMiddleKeepsTheOthersWithTheirColours)
{
    ConnTestDrawing drawing;
    const ObjectId a = drawing.addComponent("HK_22", {});
    const ObjectId b = drawing.addComponent("HK_22", {});
    const ObjectId c = drawing.addComponent("HK_22", {});
    setColour(a, 1);
    setColour(b, 2);
    setColour(c, 3);
    tUnconnectedList list;
    // The x coordinate serves as the name of each mark: 0 and 2 belong to the first component, 1
    // to the second and 3 to the third.
    ASSERT_EQ(markUnconnected(list, a, {0, 0, 0}, ObjectId()), 1);
    ASSERT_EQ(markUnconnected(list, b, {1, 0, 0}, ObjectId()), 1);
    ASSERT_EQ(markUnconnected(list, a, {2, 0, 0}, ObjectId()), 1);
    ASSERT_EQ(markUnconnected(list, c, {3, 0, 0}, ObjectId()), 1);

    // The entry taken leaves its place to another; each entry keeps its own position.
    ASSERT_EQ(unmarkUnconnected(list, 1), 1);
    EXPECT_EQ(colourOf(b), 2);
    ASSERT_EQ(list.components.size(), 3u);
    for (std::size_t i = 0; i < list.components.size(); ++i) {
        // The order after a removal is left open, so each entry is identified by its position: x =
        // 3 must go with the third component, the rest with the first.
        const ObjectId expected = list.positions[i].x == 3 ? c : a;
        EXPECT_EQ(list.components[i], expected) << i;
    }
    // A stays marked until both of its entries are gone, whichever place they hold now.
    for (const double x : {2.0, 0.0}) {
        // Checked before each removal, so the second pass shows that the colour outlasts the loss
        // of the mark at x = 2.
        EXPECT_EQ(colourOf(a), kUnconnectedColour);
        // The index is looked up anew each time, since an earlier removal may have moved the
        // entry.
        const auto at = std::find_if(list.positions.begin(), list.positions.end(),
                                     [x](const Point3d& p) { return p.x == x; });
        ASSERT_NE(at, list.positions.end());
        ASSERT_EQ(unmarkUnconnected(list, static_cast<int>(at - list.positions.begin())), 1);
    }
    EXPECT_EQ(colourOf(a), 1);
    EXPECT_EQ(colourOf(c), kUnconnectedColour);
    ASSERT_EQ(unmarkUnconnected(list, 0), 1);
    EXPECT_EQ(colourOf(c), 3);
    // The lookup by component must empty together with the lists, or a component marked again
    // later would meet entries of marks long gone.
    EXPECT_TRUE(list.byComponent.empty());
}
