// The geometry of captured rooms: the gross outline through wall axes and exterior faces, the
// split of a contour side at a wall junction, room or shaft, label candidates, the cached layer
// of an elevation and the line where a ceiling meets a wall.
#include "housedesk/rooms/RoomGeometry.h"
#include "housedesk/app/CApp.h"
#include "housedesk/rooms/RoomAnalysis.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace housedesk::rooms {
namespace {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using Loop = tvxFlaecheMitPunkten::Loop;

// Distinct ids that name no object, in ascending order.
ObjectId roomGeomFakeId(int i)
{
    // The slots are static so that their addresses, and with them the ids, stay valid and equal
    // for the same i throughout the run. The index must lie between 0 and 7; nothing checks it.
    // The order follows from the addresses within one array.
    static host::db::detail::IdSlot slots[8];
    return ObjectId(&slots[i]);
}

// The helpers supply two kinds of input. contourArea and wall append real objects to the drawing,
// while element and room fill the analysis context in memory. A test combines them by passing a
// wall's id to element wherever joints or openings have to be looked up in the drawing.
class HousedeskRoomGeometry : public PrivateHostFixture {
protected:
    HousedeskRoomGeometry() : PrivateHostFixture("housedesk_room_geometry") {}

    static ObjectId contourArea(const Loop& points, ObjectId label = ObjectId(),
                                tvxDbContourArea::EType type = tvxDbContourArea::kRoom)
    {
        tvxDbContourArea area;
        area.setContour(points);
        area.setType(type);
        area.setLabelId(label);
        // The local object is only a carrier: callers go on with the returned id and reach the
        // stored area through it.
        return area.append();
    }
    static ObjectId wall(const Point3d& from, const Point3d& to, double width)
    {
        AecDbWall w;
        EXPECT_TRUE(w.set(from, to, {0, 0, 1}));
        EXPECT_TRUE(w.setInstanceWidth(width));
        // The height matters for the joints: a wall that starts at 3000 lies above one that stands
        // at 0 and ends at 2600.
        EXPECT_TRUE(w.setBaseHeight(2600));
        return w.append();
    }
    // Describes a wall for the context only and adds nothing to the drawing. The id stays null
    // unless the test passes one. The axis runs through the middle of the wall, half a width away
    // from each face.
    static tKantenPaar element(const Point3d& from, const Point3d& to, double width, bool exterior,
                               ObjectId id = ObjectId())
    {
        tKantenPaar e;
        e.kind = 0;
        e.id = id;
        e.axis = LineSeg3d(from, to);
        e.width = width;
        e.exterior = exterior ? 1 : 0;
        return e;
    }
    // A context with the contour of `points` (its segments in the order of the points) and
    // segment i matched to wall element keys[i].
    static void room(CRoomAnalysis& context, const Loop& points, const std::vector<int>& keys)
    {
        CContour contour;
        // A failure here returns from this helper only, not from the test that called it, which
        // would then go on with a context that has no room.
        ASSERT_TRUE(contour.load(contourArea(points)));
        std::vector<tKonturSegment>& segs = contour.segments();
        // The loaded segments are thrown away and rebuilt from the points, so that their order,
        // and with it the meaning of keys[i], is known.
        segs.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            tKonturSegment s;
            // The remainder closes the loop: with four points the last segment runs from point 3
            // back to point 0.
            s.edge = LineSeg3d(points[i], points[(i + 1) % points.size()]);
            s.partner = s.edge;
            s.flag = false;
            // There must be at least one key for each point. A key is an index into context.walls;
            // the label test passes -1 for sides without a wall.
            s.key = keys[i];
            segs.push_back(s);
        }
        // The context gets a copy, so results have to be read from context.contours and not from
        // the local contour. The index 0 set below is right only for a fresh context with this one
        // room.
        context.contours.push_back(contour);
        context.rooms.items.push_back({});
        context.rooms[0].contourIndex = 0;
    }
};

// Both loops describe the same rectangle from the same corner. The first takes the sides as
// bottom, right, top, left, the second as left, top, right, bottom, which is why the clockwise
// rows pass the keys 3, 2, 1, 0.
const Loop kRoomCcw{{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}};
const Loop kRoomCw{{0, 0, 0}, {0, 3000, 0}, {4000, 3000, 0}, {4000, 0, 0}};

TEST_F(HousedeskRoomGeometry, GrossOutlineRunsThroughAxesAndExteriorFaces)
{
    // Walls along the bottom, right, top and left side of a 4000 x 3000 room.
    const auto walls = [&](CRoomAnalysis& context, double w, std::vector<bool> exterior) {
        // Each axis lies half a width outside the room, so the inner faces fall on the contour.
        // With a width of 240 the bottom axis is at y = -120 and its inner face at y = 0.
        const double h = w / 2.0;
        // The bottom wall runs 1000 past the corner at both ends. The outline must therefore take
        // its corners from where neighbouring lines cross, not from the ends of the walls.
        context.walls.items = {
            element({-h - 1000, -h, 0}, {4000 + h + 1000, -h, 0}, w, exterior[0]),
            element({4000 + h, -h, 0}, {4000 + h, 3000 + h, 0}, w, exterior[1]),
            element({4000 + h, 3000 + h, 0}, {-h, 3000 + h, 0}, w, exterior[2]),
            element({-h, 3000 + h, 0}, {-h, -h, 0}, w, exterior[3]),
        };
    };
    const struct {
        const char* what;
        double width;
        // In the order bottom, right, top, left, whatever the direction of the contour.
        std::vector<bool> exterior;
        bool clockwise;
        // Opposite corners of the expected outline. With one exterior wall of 365 at the bottom,
        // the interior sides lie on their axes at 182.5 and the bottom on its outer face at 182.5
        // + 182.5 = 365. That gives a size of 4365 x 3547.5.
        double x0, y0, x1, y1;
    } rows[] = {
        {"interior walls: the axes",
         240,
         {false, false, false, false},
         false,
         -120,
         -120,
         4120,
         3120},
        {"exterior walls: the outer faces",
         365,
         {true, true, true, true},
         false,
         -365,
         -365,
         4365,
         3365},
        {"exterior walls, clockwise contour",
         365,
         {true, true, true, true},
         true,
         -365,
         -365,
         4365,
         3365},
        {"one exterior wall at the bottom",
         365,
         {true, false, false, false},
         false,
         -182.5,
         -365,
         4182.5,
         3182.5},
        {"one exterior wall at the bottom, clockwise",
         365,
         {true, false, false, false},
         true,
         -182.5,
         -365,
         4182.5,
         3182.5},
    };
    for (const auto& row : rows) {
        CRoomAnalysis context;
        walls(context, row.width, row.exterior);
        room(context, row.clockwise ? kRoomCw : kRoomCcw,
             row.clockwise ? std::vector<int>{3, 2, 1, 0} : std::vector<int>{0, 1, 2, 3});
        tRaumInfo& r = context.rooms[0];
        context.computeRoomGeometry(r);
        EXPECT_EQ(r.orientation, row.clockwise ? 1 : 0) << row.what;
        const auto& corners = context.grossOutline();
        ASSERT_EQ(corners.size(), 4u) << row.what;
        // Only membership is checked, as the outline may start at any corner and run either way.
        // The area below rules out four corners that each lie on the right lines but coincide.
        for (const Point3d& c : corners) {
            EXPECT_TRUE(std::abs(c.x - row.x0) < 1e-6 || std::abs(c.x - row.x1) < 1e-6)
                << row.what << " x " << c.x;
            EXPECT_TRUE(std::abs(c.y - row.y0) < 1e-6 || std::abs(c.y - row.y1) < 1e-6)
                << row.what << " y " << c.y;
        }
        const double gw = row.x1 - row.x0;
        const double gh = row.y1 - row.y0;
        EXPECT_NEAR(r.grossFloorArea, gw * gh, 1e-3) << row.what;
        // The net area is 4000 x 3000 in each row, because the widths lie wholly outside the
        // contour.
        EXPECT_NEAR(r.netFloorArea, 12e6, 1e-3) << row.what;
        const auto& segs = context.contours[0].segments();
        ASSERT_EQ(segs.size(), 4u);
        for (const tKonturSegment& s : segs) {
            // The segment's value is the length of the gross outline along its side, not the
            // length of the contour edge: with interior walls of 240 the bottom edge of 4000 gets
            // 4240.
            const bool alongX = std::abs(s.edge.endPoint().y - s.edge.startPoint().y) < 1e-9;
            EXPECT_NEAR(s.value, alongX ? gw : gh, 1e-6) << row.what;
        }
    }
}

TEST_F(HousedeskRoomGeometry, WallsOfTwoWidthsInLineGiveAStepAndOneWallsPiecesMerge)
{
    CRoomAnalysis context;
    // The two bottom walls share the inner face y = 0, but their axes lie at -120 and -182.5, so
    // the outline has to step by 62.5 at x = 2000. The right wall starts lower still, at -200, yet
    // its corner belongs at -182.5, where the axes cross.
    context.walls.items = {
        element({-120, -120, 0}, {2000, -120, 0}, 240, false),
        element({2000, -182.5, 0}, {4120, -182.5, 0}, 365, false),
        element({4120, -200, 0}, {4120, 3120, 0}, 240, false),
        element({4120, 3120, 0}, {-120, 3120, 0}, 240, false),
        element({-120, 3120, 0}, {-120, -120, 0}, 240, false),
    };
    // The top side comes in two pieces of one wall: they become one segment.
    room(
        context,
        Loop{{0, 0, 0}, {2000, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {2000, 3000, 0}, {0, 3000, 0}},
        {0, 1, 2, 3, 3, 4});
    context.computeRoomGeometry(context.rooms[0]);
    const auto& segs = context.contours[0].segments();
    // Six edges go in and five come out. The two top pieces share key 3 and merge, while the two
    // bottom pieces lie in one line as well but belong to different walls and stay apart.
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_EQ(segs[3].edge.startPoint(), Point3d(4000, 3000, 0));
    EXPECT_EQ(segs[3].edge.endPoint(), Point3d(0, 3000, 0));
    const std::vector<Point3d> expected{{-120, -120, 0},   {2000, -120, 0}, {2000, -182.5, 0},
                                        {4120, -182.5, 0}, {4120, 3120, 0}, {-120, 3120, 0}};
    const auto& corners = context.grossOutline();
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_LT(corners[i].distanceTo(expected[i]), 1e-6) << i;
    // The rectangle down to the axis at -120 plus the strip under the wider wall: 13,737,600 +
    // 132,500 = 13,870,100.
    EXPECT_NEAR(context.rooms[0].grossFloorArea, 4240.0 * 3240.0 + 2120.0 * 62.5, 1e-3);
    // From the corner at -120 to the step at 2000, which is 2120. The step's own 62.5 is counted
    // in neither of the two bottom values.
    EXPECT_NEAR(segs[0].value, 2120.0, 1e-6);
    EXPECT_NEAR(segs[1].value, 2120.0, 1e-6);
    // Measured down to the axis of the wider wall: 3120 + 182.5.
    EXPECT_NEAR(segs[2].value, 3302.5, 1e-6);
    EXPECT_NEAR(segs[3].value, 4240.0, 1e-6);
}

TEST_F(HousedeskRoomGeometry, APartitionJoiningInTheMiddleSplitsTheSideAtItsAxis)
{
    // The bottom wall runs on past the room; a partition below joins it at x = 2500, another
    // at x = 6000 beyond the room's side, a third at a different height.
    const ObjectId bottom = wall({-2000, -120, 0}, {8000, -120, 0}, 240);
    // The partitions exist only in the drawing and not in context.walls, so they can be found only
    // by way of the id of the bottom wall.
    wall({2500, -4000, 0}, {2500, -120, 0}, 115);
    wall({6000, -4000, 0}, {6000, -120, 0}, 115);
    // This base lies at 3000 while the bottom wall ends at 2600. In plan the two meet at x = 1000,
    // so only the height keeps this joint out.
    wall({1000, -4000, 3000}, {1000, -120, 3000}, 115);

    CRoomAnalysis context;
    context.walls.items = {
        element({-2000, -120, 0}, {8000, -120, 0}, 240, false, bottom),
        element({4120, -120, 0}, {4120, 3120, 0}, 240, false),
        element({4120, 3120, 0}, {-120, 3120, 0}, 240, false),
        element({-120, 3120, 0}, {-120, -120, 0}, 240, false),
    };
    std::vector<Point3d> points;
    // The axes meet at (2500, -120), but the point is returned on the side that was passed in, at
    // y = 0. The joint at 6000 lies past the side's end at 4000 and is left out.
    EXPECT_EQ(context.walls[0].connectionPoints(LineSeg3d({0, 0, 0}, {4000, 0, 0}), points), 1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Point3d(2500, 0, 0));

    room(context, kRoomCcw, {0, 1, 2, 3});
    context.computeRoomGeometry(context.rooms[0]);
    const auto& segs = context.contours[0].segments();
    ASSERT_EQ(segs.size(), 5u);
    EXPECT_EQ(segs[0].edge.startPoint(), Point3d(0, 0, 0));
    EXPECT_EQ(segs[0].edge.endPoint(), Point3d(2500, 0, 0));
    EXPECT_EQ(segs[1].edge.startPoint(), Point3d(2500, 0, 0));
    EXPECT_EQ(segs[1].edge.endPoint(), Point3d(4000, 0, 0));
    // Both pieces keep the key of the wall they came from, so each still finds its element after
    // the split.
    EXPECT_EQ(segs[0].key, 0);
    EXPECT_EQ(segs[1].key, 0);
    EXPECT_FALSE(segs[1].flag);
    // The two pieces of the side meet on one axis: their corner is where they meet.
    ASSERT_EQ(context.grossOutline().size(), 5u);
    // The split adds no length: 2500 + 120 and 4120 - 2500 together make the 4240 of the whole
    // side.
    EXPECT_NEAR(segs[0].value, 2620.0, 1e-6);
    EXPECT_NEAR(segs[1].value, 1620.0, 1e-6);
    EXPECT_NEAR(context.rooms[0].grossFloorArea, 4240.0 * 3240.0, 1e-3);
}

TEST_F(HousedeskRoomGeometry, SmallContoursWithoutOpeningsBecomeShafts)
{
    // 2500 x 1000: 2.5 m² with the drawing unit 1 per millimetre.
    const Loop small{{0, 0, 0}, {2500, 0, 0}, {2500, 1000, 0}, {0, 1000, 0}};
    // Runs one case with a context, wall and contour of its own. The objects stay in the drawing
    // between calls, but the single element refers only to the wall made in the same call, so a
    // door from an earlier case is not picked up.
    const auto classify = [&](ObjectId label, bool keepUntyped, bool withDoor, const Loop& pts) {
        CRoomAnalysis context;
        const ObjectId w = wall({-1000, -120, 0}, {4000, -120, 0}, 240);
        if (withDoor) {
            AecDbDoor door;
            door.setLocation({800, -120, 0});
            EXPECT_TRUE(door.setWidth(885));
            EXPECT_TRUE(door.setHeight(2010));
            // The anchor ties the door to its wall. The contour finds its openings through the
            // wall its side is matched to, so this link decides the case with a door.
            door.setAnchor(AecDbAnchorOpeningBaseToWall(w));
            EXPECT_FALSE(door.append().isNull());
        }
        context.walls.items = {element({-1000, -120, 0}, {4000, -120, 0}, 240, false, w)};
        CContour contour;
        // A contour left untyped keeps whatever its area holds: here a type no rule gives.
        EXPECT_TRUE(contour.load(contourArea(
            pts, label, keepUntyped ? tvxDbContourArea::kRoof : tvxDbContourArea::kRoom)));
        // Only the side along y = 0 is matched to the wall, which is element 0 of this context.
        for (tKonturSegment& s : contour.segments())
            if (std::abs(s.edge.startPoint().y) < 1e-9 && std::abs(s.edge.endPoint().y) < 1e-9)
                s.key = 0;
        context.classifyRoomOrShaft(contour, keepUntyped);
        // The area is opened again by its id, so that the stored type is checked as well as the
        // type the contour holds in memory. Both have to change together.
        tvxDbContourArea area;
        EXPECT_TRUE(area.open(contour.areaId()));
        host::db::ObjectPtr<host::db::Entity> entity(contour.areaId());
        struct {
            int memory, kept, colour, warning;
        } result{contour.type(), area.getType(), entity->colorIndex(), context.warningFlag};
        return result;
    };
    const auto label = [](const char* name) {
        return housedesk::test::housedeskTestLabel({{"RNAME", name}, {"RNR", "1"}});
    };

    auto r = classify(ObjectId(), false, false, small);
    // Type 2 is the shaft and type 1 the room. A shaft also gets colour 14, a report and the
    // warning flag.
    EXPECT_EQ(r.memory, 2);
    EXPECT_EQ(r.kept, 2);
    EXPECT_EQ(r.colour, 14);
    EXPECT_EQ(r.warning, 1);
    auto dict = TvxReportDict::getInstance(nullptr, false);
    ASSERT_TRUE(dict);
    // Counted right after the first case, because later cases add their own shafts to the same
    // drawing.
    const auto reports = dict->reports("Automatische Erfassung");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, CString("Diese Raumkontur wurde jetzt wegen der kleinen Fläche als "
                                       "Schacht markiert. Bitte prüfen."));
    EXPECT_EQ(reports[0].type, 1);

    // A label makes a small contour a room only if it carries a name of its own. "Raum 7" and an
    // empty name do not count, so those two become shafts, while "Bad" or a door keeps the room.
    const struct {
        const char* what;
        bool labelled;
        const char* name;
        bool keepUntyped;
        bool door;
        int type;
    } rows[] = {
        {"labelled Bad", true, "Bad", false, false, 1},
        {"labelled with the label step's default name", true, "Raum 7", false, false, 2},
        {"labelled without name", true, "", false, false, 2},
        {"with a door", false, "", false, true, 1},
        {"keep untyped", false, "", true, false, 3}, // the area's own type stays
    };
    for (const auto& row : rows) {
        r = classify(row.labelled ? label(row.name) : ObjectId(), row.keepUntyped, row.door, small);
        EXPECT_EQ(r.kept, row.type) << row.what;
        // The colour has to go with the type in both directions: 14 for each shaft and for nothing
        // else.
        EXPECT_EQ(r.colour == 14, row.type == 2) << row.what;
    }
    // 3.5 m²: a room whatever it holds.
    r = classify(ObjectId(), false, false,
                 Loop{{0, 0, 0}, {3500, 0, 0}, {3500, 1000, 0}, {0, 1000, 0}});
    // With 2.5 m² a shaft and 3.5 m² a room, the limit lies between them; these cases do not fix
    // where.
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.memory, 1);
    EXPECT_EQ(r.warning, 0);
}

TEST_F(HousedeskRoomGeometry, LabelCandidatesWithin20UnitsOfTheRoomsLevel)
{
    CRoomAnalysis context;
    room(context, kRoomCcw, {-1, -1, -1, -1});
    const ObjectId a = roomGeomFakeId(0), b = roomGeomFakeId(1), c = roomGeomFakeId(2),
                   d = roomGeomFakeId(3);
    // The ids and points are parallel lists: entry i of one belongs to entry i of the other, so
    // they have to stay equally long.
    context.labelCandidateIds = {a, b, c, d};
    // The first point is 15 below the level and counts, the second 25 below and does not. The
    // third lies beside the room at x = 5000. The fourth lies exactly on the edge x = 4000 and 19
    // above, and counts.
    context.labelCandidatePoints = {
        {1000, 1000, -15}, {1000, 1000, -25}, {5000, 1000, 0}, {4000, 1000, 19}};
    // The list already holds a, which must appear only once in the result: the call replaces the
    // content and does not append to it.
    std::vector<ObjectId> ids{a};
    EXPECT_EQ(context.labelCandidatesInRoom(context.rooms[0], ids), 2);
    EXPECT_EQ(ids, (std::vector<ObjectId>{a, d}));
    // A room that was never given a contour finds nothing, and the ids of the previous call must
    // be gone as well.
    tRaumInfo none;
    EXPECT_EQ(context.labelCandidatesInRoom(none, ids), 0);
    EXPECT_TRUE(ids.empty());
}

TEST_F(HousedeskRoomGeometry, RoomNumberLayerKeyOnlyWhenTheDrawingHasSuchALayer)
{
    // The components have to be defined before the manager can find "RAUMNR".
    app::defineFrameworkComponents();
    auto component = frame3d::tvxKomponentenManager::instance().getAtDictkuerzel("RAUMNR");
    ASSERT_TRUE(component.has_value());
    component->layerKey = "RNR";
    // The changed key takes effect only once the record is handed back to the manager.
    ASSERT_TRUE(frame3d::tvxKomponentenManager::instance().updateRec(*component).ok());

    CRoomAnalysis context;
    // A marker text: finding it again shows that the call left the key alone, and did not clear
    // it, while no matching layer exists.
    context.roomNumberLayerKey = "before";
    context.readRoomNumberLayerKey();
    EXPECT_EQ(context.roomNumberLayerKey, CString("before"));
    // This call brings the layer into the drawing. The same read that changed nothing before it
    // yields "RNR" after it.
    const CString layer = FrameworkHelpers::GetLayerNameFor("A", "RAUMNR", "$OHNE$", true);
    ASSERT_FALSE(layer.IsEmpty());
    EXPECT_NE(layer.Find("RNR"), -1) << layer.GetString();
    context.readRoomNumberLayerKey();
    EXPECT_EQ(context.roomNumberLayerKey, CString("RNR"));
}

TEST(HousedeskRoomGeometryPlain, LayerByElevationAndCeilingLineOnAWall)
{
    const std::map<ObjectId, double> layers{
        {roomGeomFakeId(5), 0.0}, {roomGeomFakeId(6), 3000.0}, {roomGeomFakeId(7), 3004.0}};
    // Both 3000 and 3004 lie within 5 of 3003, and 3004 is nearer, yet the entry with the lower id
    // is expected. The search is not for the nearest elevation.
    EXPECT_EQ(findLayerByElevation(layers, 3003.0, 5.0), roomGeomFakeId(6));
    EXPECT_EQ(findLayerByElevation(layers, -4.0, 5.0), roomGeomFakeId(5));
    EXPECT_TRUE(findLayerByElevation(layers, 1500.0, 5.0).isNull());

    tFlaecheInfo wallFace;
    wallFace.outline =
        tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 3500}, {0, 0, 3500}});
    tFlaecheInfo ceiling;
    // Rises by 400 over 4000 in y, which is 0.1 per unit. The wall face stands at y = 0, 1000 in
    // from the lower edge, so the two meet at 2500 + 100 = 2600.
    ceiling.outline = tvxFlaecheMitPunkten(
        Loop{{0, -1000, 2500}, {4000, -1000, 2500}, {4000, 3000, 2900}, {0, 3000, 2900}});
    LineSeg3d line;
    ASSERT_TRUE(
        ceilingLineOnWall(ceiling, wallFace, LineSeg3d({0, 0, 0}, {4000, 0, 0}), 1.0, line));
    EXPECT_LT(line.startPoint().distanceTo({0, 0, 2600}), 1e-6);
    EXPECT_LT(line.endPoint().distanceTo({4000, 0, 2600}), 1e-6);
    EXPECT_FALSE(
        ceilingLineOnWall(ceiling, wallFace, LineSeg3d({5000, 0, 0}, {6000, 0, 0}), 1.0, line))
        << "beside the segment";
    tFlaecheInfo floor;
    // The ceiling is still the one that rises by 0.1 per unit. Its plane would reach z = 0 only at
    // y = -26000, far outside both outlines.
    floor.outline = tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}});
    EXPECT_FALSE(ceilingLineOnWall(ceiling, floor, LineSeg3d({0, 0, 0}, {4000, 0, 0}), 1.0, line))
        << "a level ceiling over a level floor never meets it";
}

TEST(HousedeskRoomGeometryPlain, WallsAreCutToSlopedRoofsAndRaisedToARoofAbove)
{
    // A roof over the room 4000 x 3000, rising from 2000 at y = 0 to 3500 at y = 3000.
    tRaList<tFlaecheInfo> roofs;
    tFlaecheInfo& roof = roofs.items.emplace_back();
    // An index from 0 up marks a face that came from a roof contour. Only such faces cut or raise
    // a wall; the last case uses -1 for the opposite.
    roof.roofContour = 0;
    roof.outline = tvxFlaecheMitPunkten(
        Loop{{0, 0, 2000}, {4000, 0, 2000}, {4000, 3000, 3500}, {0, 3000, 3500}});

    // The eaves wall (y = 0), 3000 high: cut at the eaves line, 2000.
    tBauteilInfo eaves;
    // The wall stands on the lower edge of the roof, so this also checks a cut along the very
    // border of the roof's outline.
    eaves.outline =
        tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 3000}, {0, 0, 3000}});
    eaves.clipWallUnderRoof(roofs, LineSeg3d({0, 0, 0}, {4000, 0, 0}), 1.0);
    host::geom::Extents3d e = eaves.outline.extents();
    EXPECT_NEAR(e.maxPoint().z, 2000.0, 1e-6);
    EXPECT_NEAR(e.minPoint().x, 0.0, 1e-6);
    EXPECT_NEAR(e.maxPoint().x, 4000.0, 1e-6);
    EXPECT_NEAR(e.maxPoint().y - e.minPoint().y, 0.0, 1e-9) << "the wall stays in its plane";

    // The gable wall (x = 0), 4000 high: cut along the slope into a trapezoid.
    tBauteilInfo gable;
    // At 4000 the wall rises above the whole roof. The roof climbs 0.5 per unit along it, from
    // 2000 at y = 0 to 3500 at y = 3000, so the top edge has to become a slope.
    gable.outline =
        tvxFlaecheMitPunkten(Loop{{0, 3000, 0}, {0, 0, 0}, {0, 0, 4000}, {0, 3000, 4000}});
    gable.clipWallUnderRoof(roofs, LineSeg3d({0, 3000, 0}, {0, 0, 0}), 1.0);
    Loop pts;
    gable.outline.getKonturPoints(pts, false, 0);
    ASSERT_EQ(pts.size(), 4u);
    // The cut may start the loop at another corner or turn it round, so each expected corner is
    // searched for among all the points.
    std::vector<Point3d> expected{{0, 0, 0}, {0, 3000, 0}, {0, 3000, 3500}, {0, 0, 2000}};
    for (const Point3d& want : expected)
        EXPECT_TRUE(std::any_of(pts.begin(), pts.end(),
                                [&](const Point3d& p) { return p.distanceTo(want) < 1e-3; }))
            << want.y << " " << want.z;

    // A level roof 400 above a 2600 wall: the wall's top goes up to it.
    tRaList<tFlaecheInfo> flat;
    tFlaecheInfo& over = flat.items.emplace_back();
    over.roofContour = 1;
    over.outline = tvxFlaecheMitPunkten(
        Loop{{0, 0, 3000}, {4000, 0, 3000}, {4000, 3000, 3000}, {0, 3000, 3000}});
    tBauteilInfo low;
    low.outline =
        tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}});
    low.clipWallUnderRoof(flat, LineSeg3d({0, 0, 0}, {4000, 0, 0}), 1.0);
    // The top rises by 400 to the roof while the base stays at 0: the wall is stretched, not
    // moved.
    EXPECT_NEAR(low.outline.extents().maxPoint().z, 3000.0, 1e-6);
    EXPECT_NEAR(low.outline.extents().minPoint().z, 0.0, 1e-6);

    // A ceiling that came from no roof contour leaves the wall as it is.
    flat.items[0].roofContour = -1;
    tBauteilInfo kept = eaves;
    // The same outline as the wall that was raised to 3000 under this roof. With the roof contour
    // at -1 its top has to stay at 2600.
    kept.outline =
        tvxFlaecheMitPunkten(Loop{{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2600}, {0, 0, 2600}});
    kept.clipWallUnderRoof(flat, LineSeg3d({0, 0, 0}, {4000, 0, 0}), 1.0);
    EXPECT_NEAR(kept.outline.extents().maxPoint().z, 2600.0, 1e-6);
}

} // namespace
} // namespace housedesk::rooms
