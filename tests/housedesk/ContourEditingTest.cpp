// Editing contour outlines: a stretch replaced by a drawn path in its three cases, and the grips
// of contour areas (corners, edge middles, the reference point of storey outlines) with what
// dragging each does to the outline and its area.
#include "housedesk/building/ContourEditing.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinUi.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using Loop = tvxDbContourArea::Loop;

void expectOutline(const Loop& actual, const Loop& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].distanceTo(expected[i]), 0.0, 1e-9)
            << actual[i].x << "," << actual[i].y;
    }
}

TEST(HousedeskContourEditing, AStretchIsReplacedForwardOverTheFirstPointOrBackward)
{
    const Loop square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}};
    // Forward: from point 1 to point 3 through (15, 5): point 2 goes.
    {
        const auto out = replaceContourStretch(square, 1, 3, {{10, 0, 0}, {15, 5, 0}, {0, 10, 0}});
        ASSERT_TRUE(out);
        expectOutline(*out, {{0, 0, 0}, {10, 0, 0}, {15, 5, 0}, {0, 10, 0}, {0, 5, 0}});
    }
    // Backward over the first point: the path from point 4 round to point 1 cuts off the corner
    // (0, 0), which lies inside the path's polygon; the last of the path becomes the first point.
    {
        const auto out =
            replaceContourStretch(square, 4, 1, {{0, 5, 0}, {-1, -1, 0}, {5, -5, 0}, {10, 0, 0}});
        ASSERT_TRUE(out);
        expectOutline(*out,
                      {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}, {-1, -1, 0}, {5, -5, 0}});
    }
    // Backward without the first point: from point 3 back to point 2, the stretch between them
    // is empty and the path goes in reversed.
    {
        const auto out = replaceContourStretch(square, 3, 2, {{0, 10, 0}, {5, 15, 0}, {10, 10, 0}});
        ASSERT_TRUE(out);
        expectOutline(*out,
                      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 15, 0}, {0, 10, 0}, {0, 5, 0}});
    }
    // The same point at both ends, or one off the outline, changes nothing.
    EXPECT_FALSE(replaceContourStretch(square, 2, 2, {{10, 10, 0}, {5, 5, 0}, {10, 10, 0}}));
    EXPECT_FALSE(replaceContourStretch(square, -1, 2, {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}));
    EXPECT_FALSE(replaceContourStretch(square, 1, 5, {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}));
}

class HousedeskContourGrips : public PrivateHostFixture {
protected:
    HousedeskContourGrips() : PrivateHostFixture("housedesk_contour_grips") {}

    void SetUp() override
    {
        PrivateHostFixture::SetUp();
        host::app::uiDriver().reset();
        app::defineHousedeskVariables1(app::vars());
        app::defineHousedeskVariables2(app::vars());
        win::setKeyDown(VK_CONTROL, false);
    }
    void TearDown() override
    {
        win::setKeyDown(VK_CONTROL, false);
        host::app::uiDriver().reset();
        PrivateHostFixture::TearDown();
    }

    static ObjectId area(const Loop& outline, tvxDbContourArea::EType type)
    {
        tvxDbContourArea a;
        a.setType(type);
        a.setContour(outline);
        return a.append();
    }
    static tvxDbContourArea opened(ObjectId id)
    {
        tvxDbContourArea a;
        EXPECT_TRUE(a.open(id));
        return a;
    }
    static std::vector<tvxGripData> grips(ObjectId id)
    {
        std::vector<tvxGripData> out;
        EXPECT_EQ(provideContourGrips(id, out), 0);
        return out;
    }
    // Drags the named grip by the offset, as the host does with the grip it gave.
    static int drag(ObjectId id, const char* name, const Vector3d& offset, Point3d* now = nullptr)
    {
        std::vector<tvxGripData> all = grips(id);
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const tvxGripData& g) { return g.name == name; });
        EXPECT_NE(it, all.end()) << name;
        if (it == all.end())
            return -1;
        std::vector<tvxGripData> hot{*it};
        const int status = moveContourGrip(id, hot, offset);
        if (now)
            *now = hot.front().point;
        return status;
    }
    static double area(ObjectId id) { return opened(id).flaeche().getArea(false); }

    const Loop m_rectangle{{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}};
};

TEST_F(HousedeskContourGrips, ARoomShowsCornerAndEdgeGripsWithTheirTooltips)
{
    const ObjectId room = area(m_rectangle, tvxDbContourArea::kRoom);
    const std::vector<tvxGripData> all = grips(room);
    ASSERT_EQ(all.size(), 8u); // no reference-point grip for a room
    EXPECT_EQ(all[0].name, CString("tvxDbContourArea::MoveContourCornerGrip_0"));
    EXPECT_EQ(all[0].type, 0);
    EXPECT_EQ(all[0].point, Point3d(0, 0, 0));
    EXPECT_EQ(all[0].colour, 0x00FFFF);
    EXPECT_EQ(all[0].tooltipText(), CString("Ecke strecken (+Strg = schieben)"));
    EXPECT_EQ(all[1].name, CString("tvxDbContourArea::MoveContourEdgeGrip_0"));
    EXPECT_EQ(all[1].type, 2);
    EXPECT_EQ(all[1].point, Point3d(2000, 0, 0));
    EXPECT_EQ(all[1].tooltipText(), CString("Kante verschieben"));
    // The edge grip of the closing edge sits between the last corner and the first.
    EXPECT_EQ(all[7].point, Point3d(0, 1500, 0));
    // The edge grip's direction is across the edge; the outline turns counter-clockwise.
    EXPECT_NEAR((all[1].direction - Vector3d(0, 1, 0)).length(), 0.0, 1e-12);

    tvxGripData other;
    other.name = "AnderesObjekt::Griff";
    EXPECT_EQ(contourGripTooltip(other), CString());

    // Anything but a contour area is refused.
    std::vector<tvxGripData> none;
    EXPECT_EQ(provideContourGrips(ObjectId(), none), 34);
    std::vector<tvxGripData> hot{other};
    EXPECT_EQ(moveContourGrip(room, hot, {10, 0, 0}), 431);
}

TEST_F(HousedeskContourGrips, ACornerStretchesTheOutlineAndItsAreaButNeverMakesItCrossItself)
{
    const ObjectId room = area(m_rectangle, tvxDbContourArea::kRoom);
    Point3d now;
    ASSERT_EQ(drag(room, "tvxDbContourArea::MoveContourCornerGrip_2", {1000, 1000, 250}, &now), 0);
    // The lift out of the plane is dropped.
    EXPECT_EQ(now, Point3d(5000, 4000, 0));
    expectOutline(opened(room).outline(), {{0, 0, 0}, {4000, 0, 0}, {5000, 4000, 0}, {0, 3000, 0}});
    // By the shoelace formula: (4000·4000 + 5000·3000) / 2.
    EXPECT_NEAR(area(room), 15'500'000.0, 1e-6);

    // Dragged below the first edge the outline would cross itself: the corner stays.
    ASSERT_EQ(drag(room, "tvxDbContourArea::MoveContourCornerGrip_2", {-3000, -5000, 0}), 0);
    expectOutline(opened(room).outline(), {{0, 0, 0}, {4000, 0, 0}, {5000, 4000, 0}, {0, 3000, 0}});

    // With Ctrl held the whole area moves.
    win::setKeyDown(VK_CONTROL, true);
    ASSERT_EQ(drag(room, "tvxDbContourArea::MoveContourCornerGrip_0", {100, 200, 0}), 0);
    win::setKeyDown(VK_CONTROL, false);
    expectOutline(opened(room).outline(),
                  {{100, 200, 0}, {4100, 200, 0}, {5100, 4200, 0}, {100, 3200, 0}});
    EXPECT_NEAR(area(room), 15'500'000.0, 1e-6);
}

TEST_F(HousedeskContourGrips, AnEdgeMovesParallelAndItsCornersStopAtTheNeighboursFarEnds)
{
    // Outward: the right edge moves 1000 to the right, both its corners along the neighbours.
    const ObjectId room = area(m_rectangle, tvxDbContourArea::kRoom);
    Point3d now;
    ASSERT_EQ(drag(room, "tvxDbContourArea::MoveContourEdgeGrip_1", {1000, 0, 0}, &now), 0);
    expectOutline(opened(room).outline(), {{0, 0, 0}, {5000, 0, 0}, {5000, 3000, 0}, {0, 3000, 0}});
    EXPECT_EQ(now, Point3d(5000, 1500, 0));

    // A trapezoid whose top edge is dragged down past the bottom: each corner stops at the far
    // end of its neighbouring edge.
    const ObjectId trapezoid =
        area({{0, 0, 0}, {4000, 0, 0}, {3000, 2000, 0}, {1000, 2000, 0}}, tvxDbContourArea::kRoom);
    ASSERT_EQ(drag(trapezoid, "tvxDbContourArea::MoveContourEdgeGrip_2", {0, -500, 0}), 0);
    expectOutline(opened(trapezoid).outline(),
                  {{0, 0, 0}, {4000, 0, 0}, {3250, 1500, 0}, {750, 1500, 0}});
    // Past the far corners of both neighbours: the corners would stop on (4000, 0) and (0, 0)
    // and leave no area, so nothing changes.
    ASSERT_EQ(drag(trapezoid, "tvxDbContourArea::MoveContourEdgeGrip_2", {0, -4000, 0}), 0);
    expectOutline(opened(trapezoid).outline(),
                  {{0, 0, 0}, {4000, 0, 0}, {3250, 1500, 0}, {750, 1500, 0}});

    // A zero offset changes nothing.
    ASSERT_EQ(drag(room, "tvxDbContourArea::MoveContourEdgeGrip_0", {0, 0, 0}), 0);
    EXPECT_EQ(opened(room).outline().front(), Point3d(0, 0, 0));
}

TEST_F(HousedeskContourGrips, AStoreyOutlineGetsItsReferencePointGripWhereTheModeAsksForIt)
{
    const ObjectId storey = area(m_rectangle, tvxDbContourArea::kStorey);
    // Stacked storeys and no reference point: no grip for it.
    app::vars()->set("GM_DRAWING_MODE", 1, 2);
    EXPECT_EQ(grips(storey).size(), 8u);

    // Side by side: the user is told, and the grip sits at the centre, in green.
    app::vars()->set("GM_DRAWING_MODE", 0, 2);
    host::app::uiDriver().queueMessageBoxAnswer(IDOK);
    const std::vector<tvxGripData> sideBySide = grips(storey);
    ASSERT_EQ(sideBySide.size(), 9u);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Bei diesem Geschossumriss muss ein Referenzpunkt ergänzt werden.\nIn der Mitte der "
              "Kontur finden Sie einen Griffpunkt für den Referenzpunkt.\n[ ] Diese Meldung nicht "
              "mehr anzeigen");
    EXPECT_EQ(sideBySide.back().name, CString("tvxDbContourArea::RefPoint"));
    EXPECT_EQ(sideBySide.back().point, Point3d(2000, 1500, 0));
    EXPECT_EQ(sideBySide.back().colour, 0x00FF00);
    EXPECT_EQ(sideBySide.back().tooltipText(), CString("Referenzpunkt verschieben"));

    // Dragging it sets the reference point, at the outline's height.
    Point3d now;
    ASSERT_EQ(drag(storey, "tvxDbContourArea::RefPoint", {500, -500, 300}, &now), 0);
    ASSERT_TRUE(opened(storey).hasRefPoint());
    EXPECT_EQ(opened(storey).getRefPoint(), Point3d(2500, 1000, 0));
    EXPECT_EQ(now, Point3d(2500, 1000, 0));

    // A reference point on a corner is shown beside it, 100 units up and right.
    tvxDbContourArea onCorner = opened(storey);
    onCorner.setRefPoint({0, 0, 0});
    ASSERT_TRUE(onCorner.write());
    app::vars()->set("GM_DRAWING_MODE", 1, 2);
    const std::vector<tvxGripData> stacked = grips(storey);
    ASSERT_EQ(stacked.size(), 9u);
    EXPECT_EQ(stacked.back().point, Point3d(100, 100, 0));
    EXPECT_EQ(stacked.back().basePoint, Point3d(0, 0, 0));
}

} // namespace
} // namespace housedesk::building
