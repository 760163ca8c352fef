// The in-memory contour: loading with edges on one line merged (the drawing's area untouched),
// segment matching and splitting, clipping an L-shaped room by a storey outline, inner contours.
#include "housedesk/building/Contour.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using Loop = tvxDbContourArea::Loop;

class HousedeskContour : public PrivateHostFixture {
protected:
    HousedeskContour() : PrivateHostFixture("housedesk_contour") {}

    static ObjectId contourArea(const Loop& outline, tvxDbContourArea::EType type,
                                const std::vector<Loop>& holes = {})
    {
        tvxDbContourArea area;
        area.setType(type);
        area.setContour(outline);
        for (const Loop& hole : holes)
            area.addHole(hole);
        return area.append();
    }
    static std::size_t keptPoints(ObjectId id)
    {
        tvxDbContourArea area;
        EXPECT_TRUE(area.open(id));
        return area.outline().size();
    }
};

void expectContourSegment(const tKonturSegment& seg, const Point3d& s, const Point3d& e,
                          const char* what)
{
    EXPECT_NEAR(seg.edge.startPoint().distanceTo(s), 0.0, 1e-9) << what;
    EXPECT_NEAR(seg.edge.endPoint().distanceTo(e), 0.0, 1e-9) << what;
}

TEST_F(HousedeskContour, LoadMergesEdgesOnOneLineAndLeavesTheDrawingsAreaAlone)
{
    // A rectangle drawn with an extra point in the middle of its bottom side and a repeated
    // corner.
    const ObjectId id = contourArea(
        {{0, 0, 0}, {2000, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {4000, 3000, 0}, {0, 3000, 0}},
        tvxDbContourArea::kRoom);
    const std::size_t before = keptPoints(id);
    CContour contour(id);
    EXPECT_EQ(contour.type(), 1);
    ASSERT_TRUE(contour.load(id));
    ASSERT_EQ(contour.segments().size(), 4u);
    expectContourSegment(contour.segments()[0], {0, 0, 0}, {4000, 0, 0}, "bottom");
    expectContourSegment(contour.segments()[3], {0, 3000, 0}, {0, 0, 0}, "left");
    EXPECT_EQ(contour.segments()[0].partner.endPoint(), Point3d(4000, 0, 0));
    EXPECT_EQ(contour.outline().loops()[0].size(), 4u);
    EXPECT_EQ(contour.extMax(), Point3d(4000, 3000, 0));
    EXPECT_DOUBLE_EQ(contour.getArea(), 12e6);
    // The analysis works on its copy: the user's area keeps every point it was drawn with.
    EXPECT_EQ(keptPoints(id), before);

    // An outline that is a line after purging does not load, and the area stays.
    const ObjectId thin =
        contourArea({{0, 0, 0}, {1000, 0, 0}, {1000, 0.0001, 0}}, tvxDbContourArea::kRoom);
    CContour none;
    EXPECT_FALSE(none.load(thin));
    EXPECT_TRUE(host::db::ObjectPtr<host::db::DbObject>(thin));
    EXPECT_FALSE(thin.isErased());
    EXPECT_FALSE(none.load(ObjectId()));
    EXPECT_EQ(CContour(ObjectId()).type(), -1);
}

TEST_F(HousedeskContour, MatchingCutsOffTheUnmatchedEnds)
{
    const Tol tol(1.0, 0.017453292519943295);
    const struct {
        const char* what;
        LineSeg3d line;
        std::vector<std::pair<double, double>> pieces; // x of start and end
        std::vector<bool> flags;
    } rows[] = {
        {"from the start to 6", {{0, 0, 0}, {6, 0, 0}}, {{0, 6}, {6, 10}}, {false, true}},
        {"reversed", {{6, 0, 0}, {0, 0, 0}}, {{0, 6}, {6, 10}}, {false, true}},
        {"from 4 to the end", {{4, 0, 0}, {10, 0, 0}}, {{0, 4}, {4, 10}}, {true, false}},
        {"inner stretch", {{2, 0, 0}, {8, 0, 0}}, {{0, 2}, {2, 8}, {8, 10}}, {true, false, true}},
        {"within x of both ends", {{0.5, 0, 0}, {9.5, 0, 0}}, {{0, 10}}, {false}},
        {"same length", {{0, 0, 0}, {10.5, 0, 0}}, {{0, 10}}, {false}},
    };
    for (const auto& row : rows) {
        CContour contour;
        contour.segments().push_back(
            {LineSeg3d({0, 0, 0}, {10, 0, 0}), LineSeg3d({0, 0, 0}, {10, 0, 0}), true, -1, 0.0});
        contour.matchSegment(0, row.line, 1.0, 7, tol);
        ASSERT_EQ(contour.segments().size(), row.pieces.size()) << row.what;
        for (std::size_t i = 0; i < row.pieces.size(); ++i) {
            const tKonturSegment& seg = contour.segments()[i];
            expectContourSegment(seg, {row.pieces[i].first, 0, 0}, {row.pieces[i].second, 0, 0},
                                 row.what);
            EXPECT_EQ(seg.flag, row.flags[i]) << row.what << " " << i;
            EXPECT_EQ(seg.key, row.flags[i] ? -1 : 7) << row.what << " " << i;
        }
        EXPECT_EQ(contour.findSegmentByKey(7) >= 0, true) << row.what;
        contour.setSegmentFlags(contour.longestFlaggedSegment(), false, 8);
        for (std::size_t i = 0; i < contour.segments().size(); ++i)
            contour.setSegmentFlags(static_cast<int>(i), false, 9);
        EXPECT_EQ(contour.longestFlaggedSegment(), -1) << row.what;
    }
}

TEST_F(HousedeskContour, SetSegmentMovesThePartnerOnlyWhileItFollowsTheEdge)
{
    CContour contour;
    contour.segments().push_back(
        {LineSeg3d({0, 0, 0}, {10, 0, 0}), LineSeg3d({0, 0, 0}, {10, 0, 0}), true, -1, 0.0});
    contour.setSegment(0, {1, 0, 0}, {9, 0, 0});
    EXPECT_EQ(contour.segments()[0].partner.startPoint(), Point3d(1, 0, 0));
    contour.projectSegments(host::geom::Plane(Point3d(0, 0, 2500), {0, 0, 1}));
    EXPECT_EQ(contour.segments()[0].partner.startPoint(), Point3d(1, 0, 2500));
    contour.setSegment(0, {2, 0, 0}, {9, 0, 0});
    EXPECT_EQ(contour.segments()[0].edge.startPoint(), Point3d(2, 0, 0));
    EXPECT_EQ(contour.segments()[0].partner.startPoint(), Point3d(1, 0, 2500));
    contour.setSegment(5, {0, 0, 0}, {1, 0, 0}); // out of range: nothing
    contour.removeSegment(3);
    EXPECT_EQ(contour.segments().size(), 1u);
}

// An L-shaped room on storey level 0 clipped by the storey outline (-1000, -1000)–(4000, 8000) at
// level 3000: the pieces inside it are projected up, the pieces outside stay.
TEST_F(HousedeskContour, LShapedRoomClippedByAStoreyOutline)
{
    const ObjectId room = contourArea(
        {{0, 0, 0}, {6000, 0, 0}, {6000, 2000, 0}, {2000, 2000, 0}, {2000, 6000, 0}, {0, 6000, 0}},
        tvxDbContourArea::kRoom);
    CContour contour;
    ASSERT_TRUE(contour.load(room));
    ASSERT_EQ(contour.segments().size(), 6u);
    const tvxFlaecheMitPunkten storey(
        Loop{{-1000, -1000, 3000}, {4000, -1000, 3000}, {4000, 8000, 3000}, {-1000, 8000, 3000}});
    contour.clipSegments(storey, storey, Tol(1.0, 0.0174));

    const struct {
        Point3d s, e;
        bool projected;
    } expected[] = {
        {{0, 0, 0}, {4000, 0, 0}, true},          {{4000, 0, 0}, {6000, 0, 0}, false},
        {{6000, 0, 0}, {6000, 2000, 0}, false},   {{6000, 2000, 0}, {4000, 2000, 0}, false},
        {{4000, 2000, 0}, {2000, 2000, 0}, true}, {{2000, 2000, 0}, {2000, 6000, 0}, true},
        {{2000, 6000, 0}, {0, 6000, 0}, true},    {{0, 6000, 0}, {0, 0, 0}, true},
    };
    ASSERT_EQ(contour.segments().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const tKonturSegment& seg = contour.segments()[i];
        expectContourSegment(seg, expected[i].s, expected[i].e, "clipped");
        const double z = expected[i].projected ? 3000.0 : 0.0;
        EXPECT_DOUBLE_EQ(seg.partner.startPoint().z, z) << i;
        EXPECT_DOUBLE_EQ(seg.partner.endPoint().z, z) << i;
        EXPECT_DOUBLE_EQ(seg.partner.startPoint().x, expected[i].s.x) << i;
        EXPECT_TRUE(seg.flag) << i;
    }
}

TEST_F(HousedeskContour, ClippingEndsWithoutATolerance)
{
    // A slanted edge crossing slanted clip sides at points no exact arithmetic gives: cutting at
    // a crossing and examining the piece again must not cut at the same crossing again.
    CContour contour;
    const LineSeg3d edge({0.1, 0.3, 0}, {10.7, 3.9, 0});
    contour.segments().push_back({edge, edge, true, -1, 0.0});
    const tvxFlaecheMitPunkten clip(
        Loop{{3.3, -5.1, 0}, {7.9, -4.7, 0}, {6.7, 9.3, 0}, {2.9, 8.1, 0}});
    contour.clipSegments(clip, clip, Tol(0.0, 0.0));
    EXPECT_GE(contour.segments().size(), 2u);
    EXPECT_LE(contour.segments().size(), 3u);
    EXPECT_NEAR(contour.segments().front().edge.startPoint().x, 0.1, 1e-12);
    EXPECT_NEAR(contour.segments().back().edge.endPoint().x, 10.7, 1e-12);
}

TEST_F(HousedeskContour, RoomWithAnInnerContour)
{
    // A room 5 m by 4 m with a shaft 0.5 m square inside it, and a room beside it.
    const Loop shaftOutline{{1000, 1000, 0}, {1500, 1000, 0}, {1500, 1500, 0}, {1000, 1500, 0}};
    const Loop roomOutline{{0, 0, 0}, {5000, 0, 0}, {5000, 4000, 0}, {0, 4000, 0}};
    const ObjectId room = contourArea(roomOutline, tvxDbContourArea::kRoom);
    const ObjectId shaft = contourArea(shaftOutline, tvxDbContourArea::kShaft);
    const ObjectId beside = contourArea(
        {{5000, 0, 0}, {8000, 0, 0}, {8000, 4000, 0}, {5000, 4000, 0}}, tvxDbContourArea::kRoom);
    std::vector<ObjectId> inner;
    EXPECT_EQ(findInnerContours({shaft, room, beside}, inner), 1);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], shaft);

    // The same room drawn with the shaft as its hole: the hole comes along on load.
    const ObjectId holed = contourArea(roomOutline, tvxDbContourArea::kRoom, {shaftOutline});
    CContour contour;
    ASSERT_TRUE(contour.load(holed));
    EXPECT_EQ(contour.segments().size(), 4u);
    EXPECT_TRUE(contour.outline().hasLoecher());
    EXPECT_DOUBLE_EQ(contour.outline().getArea(true), 20e6 - 0.25e6);

    tKonturInfo info;
    ASSERT_TRUE(readContourArea(info, shaft));
    EXPECT_EQ(info.areaId, shaft);
    EXPECT_EQ(info.extMin, Point3d(1000, 1000, 0));
    EXPECT_FALSE(readContourArea(info, ObjectId()));
}

} // namespace
} // namespace housedesk::building
