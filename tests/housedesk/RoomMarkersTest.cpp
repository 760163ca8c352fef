// Room components and building records of the room capture on small drawings: floors and
// ceilings split by the rooms below and above, wall components with their orientation, the room
// across and their openings, the storey's sill height, and the record tree with flats, storeys
// of every section and the project's ground area.
#include "housedesk/rooms/RoomMarkers.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/rooms/ProjektBaum.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/basekit/CNode.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/host/app/DocumentManager.h"

#include "tests/housedesk/HousedeskTestDrawing.h"
#include "tests/housedesk/RoomCaptureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <numbers>
#include <string>

namespace housedesk::rooms {
namespace {

using building::CRoomData;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;
using test::roomCaptureRect;
using Loop = tvxFlaecheMitPunkten::Loop;

// Angles in these tests are in radians and run counterclockwise from +X, so kPi / 2 points along
// +Y.
constexpr double kPi = std::numbers::pi;
// Drawing lengths are millimetres, so one square metre is 1e6 square units: a room of 4000 x 5000
// is 20 * kM2.
constexpr double kM2 = 1e6;

// Sets just the name, heating temperature and flat; the other fields keep the defaults of
// CRoomData. Tests that need a room type or the load calculation flag set it on the returned
// value.
CRoomData roomMarkersData(const char* name, double heating = 20.0, const char* flat = "")
{
    CRoomData data;
    data.m_roomName = name;
    data.m_heatingTemp = heating;
    data.m_flatName = flat;
    return data;
}

class HousedeskRoomMarkers : public test::HousedeskRoomCapture {
protected:
    HousedeskRoomMarkers() : HousedeskRoomCapture("housedesk_room_markers") {}

    // The base fixture runs first and the storeys and variables are set on top of it. Each test,
    // and each table row that calls resetDrawing(), therefore starts from the same values.
    void SetUp() override
    {
        HousedeskRoomCapture::SetUp();
        setStoreys(3000);
        // With 0, rooms of different temperature below a floor keep separate pieces. With 1 the
        // pieces become one surface with a temperature weighted by area.
        setInt("GM_MIXED_TEMP", 0);
        // With 0 a room in another flat gets code 8; with 1 it gets code 3, like a room in the
        // same flat.
        setInt("GM_OPP_APPARTMENT_HEATED", 0);
        // Only the storey at zero and below it lie on the ground.
        app::vars()->make_set("ERDGESCHOSSHOEHE", 0.0, 2);
    }

    static void setInt(const char* key, int value) { app::vars()->make_set(key, value, 0); }
    // A fresh host and drawing for the next row of a table.
    void resetDrawing()
    {
        // Calls are paired by hand in the middle of a test: this closes the SetUp() that ran last,
        // and the framework's own TearDown() later closes the new one. Ids and contexts of the
        // previous row belong to the old drawing and must not be used afterwards.
        TearDown();
        SetUp();
    }

    // A room contour with its label carrying `data`.
    static ObjectId room(const Loop& outline, const char* storey, const CRoomData& data)
    {
        const ObjectId id = area(tvxDbContourArea::kRoom, outline, storey);
        // The label is placed 100 units in x and y from the first corner and at that corner's
        // elevation, so a room at z = 3000 has its label at 3000 as well.
        const ObjectId label = housedesk::test::housedeskTestLabel(
            {{"RNAME", data.m_roomName.GetString()}}, outline[0] + Vector3d(100, 100, 0));
        // A copy is written so that the caller's data, a const reference to a table row or a
        // temporary, stays untouched.
        CRoomData copy = data;
        EXPECT_TRUE(copy.writeToLabel(label));
        // The contour was appended before its label existed, so it is opened again to store the
        // label id and written back. The checks are EXPECT because ASSERT macros cannot be used in
        // a function that returns a value.
        tvxDbContourArea a;
        EXPECT_TRUE(a.open(id));
        a.setLabelId(label);
        EXPECT_TRUE(a.write());
        return id;
    }
    // The depth is fixed at 0 to 8000 and x can be moved, which lets a test place a second
    // building beside the first.
    static void storeyOutline(const char* storey, double z, double x0 = 0, double x1 = 10000)
    {
        area(tvxDbContourArea::kStorey, roomCaptureRect(x0, 0, x1, 8000, z), storey);
    }
    // The room of the context on the contour area `id`.
    static tRaumInfo& roomOn(CRoomAnalysis& context, ObjectId id)
    {
        // A room knows its contour just by index, so the search goes through context.contours to
        // compare area ids. The returned reference points into the room list and holds as long as
        // that list is not changed.
        for (tRaumInfo& r : context.rooms.items)
            if (context.contours[static_cast<std::size_t>(r.contourIndex)].areaId() == id)
                return r;
        // ADD_FAILURE records the failure without leaving the function. Room 0 is returned merely
        // to have a reference, so checks that follow this message may fail for the same reason.
        ADD_FAILURE() << "no room on the contour";
        return context.rooms[0];
    }
    // The position in the room list is the number that neighbourRoom holds, so tests compare the
    // two. It is worked out as a pointer difference, which relies on the rooms lying in one
    // contiguous block.
    static int indexOn(CRoomAnalysis& context, ObjectId id)
    {
        return static_cast<int>(&roomOn(context, id) - context.rooms.items.data());
    }
    // Has to run before the marker calculations, which work on the rooms found here. An ASSERT
    // that fails in this helper leaves the helper alone; the calling test goes on.
    static void capture(CRoomAnalysis& context)
    {
        ready(context);
        ASSERT_TRUE(context.FindRooms());
    }
};

// ---- computation without a drawing

TEST(HousedeskRoomMarkersPlain, OrientationCodeFollowsTheCompassSectorOfTheOutwardNormal)
{
    const double up = kPi / 2.0;
    const double w30 = kPi / 2.0 + kPi / 6.0; // 30 degrees west of north
    // Codes run clockwise in steps of 45 degrees from 1 for north: 3 is east, 5 south, 7 west. The
    // remainder is the angle left to the centre of the sector. The direction at 120 degrees is
    // past the north sector, which ends at 112.5, so it falls to north-west, centred at 135: code
    // 8 and 120 - 135 = -15 degrees, or -kPi / 12.
    const struct {
        Vector3d direction;
        double north;
        int code;
        double remainder;
    } rows[] = {
        {{0, 1, 0}, up, 1, 0.0},
        {{-1, 0, 0}, up, 7, 0.0},
        {{1, 0, 0}, up, 3, 0.0},
        {{0, -1, 0}, up, 5, 0.0},
        {{1, 1, 0}, up, 2, 0.0},
        {{std::cos(w30), std::sin(w30), 0}, up, 8, -kPi / 12.0},
        // North to the right: a wall facing +Y faces west.
        {{0, 1, 0}, 0.0, 7, 0.0},
        // No north angle at all: nothing matches.
        {{0, 1, 0}, DBL_MAX, 0, kPi / 2.0 - DBL_MAX},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // Starts at a value that no row expects, so a remainder that was never written fails the
        // check.
        double remainder = 99.0;
        EXPECT_EQ(CRoomAnalysis::orientationCode(row.direction, row.north, remainder), row.code);
        EXPECT_NEAR(remainder, row.remainder, 1e-9);
    }
}

TEST(HousedeskRoomMarkersPlain, FlatNamesSortByTheirLeadingNumberThenAsText)
{
    // Plain text order would put "10" before "2b" and "9". By leading number the order is 2, 9,
    // 10, and the names without a number follow as text.
    std::vector<CString> names{"10", "9", "B", "A", "2b"};
    // The comparison treats names with the same leading number as equal, so a stable sort is
    // needed for them to keep their order.
    std::stable_sort(names.begin(), names.end(), compareFlatNames);
    EXPECT_EQ(names, (std::vector<CString>{"2b", "9", "10", "A", "B"}));
    // Equal leading numbers compare equal and keep their order.
    EXPECT_FALSE(compareFlatNames("3a", "3b"));
    // Both directions must be false: that is how a strict weak ordering, which the sort requires,
    // expresses equal elements.
    EXPECT_FALSE(compareFlatNames("3b", "3a"));
    // An empty name is ordered as text.
    EXPECT_TRUE(compareFlatNames("", "1"));
}

TEST(HousedeskRoomMarkersPlain, SillHeightIsTheMostFrequentWithinOneUnit)
{
    // In the first row 900 and 900.6 make a group of two, while 1200, 1200.4 and 1199.8 make a
    // group of three. The result is the first member of the larger group, exactly 1200, and not
    // the mean of about 1200.07. Zero and negative sills do not take part.
    const struct {
        std::vector<double> sills;
        double expected;
    } rows[] = {
        {{900, 1200, 900.6, 1200.4, 1199.8, 0}, 1200}, // 1200 three times within 1 mm
        {{900, 1200}, 900},                            // a tie takes the first
        {{0, -5}, 333},                                // nothing counted: unchanged
    };
    for (const auto& row : rows) {
        CRoomAnalysis context;
        tGeschossInfo storey;
        // A recognisable start value: the last row expects it back, because a storey without any
        // counted sill keeps the height it had.
        storey.sillHeight = 333;
        context.rooms.items.emplace_back();
        storey.roomIndices.items.push_back(0);
        // calcSillHeight gets from the storey to its openings through the room indices, the rooms
        // and their walls, so one room with one wall is enough and no drawing is needed.
        tBauteilInfo& wall = context.rooms[0].appendBauteil(4);
        for (double sill : row.sills)
            wall.appendSubbauteil(4).sillHeight = sill;
        context.calcSillHeight(storey);
        EXPECT_DOUBLE_EQ(storey.sillHeight, row.expected);
    }
}

TEST(HousedeskRoomMarkersPlain, ARectangleGivesItsLengthAndVerticalSideAsHeight)
{
    tBauteilInfo wall;
    // The corners run along the bottom from x = 0 to 4000, then up to z = 2500 and back. The
    // horizontal side becomes the length and the vertical one the height.
    wall.outline.setKontur({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2500}, {0, 0, 2500}});
    ASSERT_TRUE(wall.takeRectangleSize(0.1));
    EXPECT_DOUBLE_EQ(wall.length, 4000);
    EXPECT_DOUBLE_EQ(wall.height, 2500);
    // Under a sloped roof the face is no rectangle.
    tBauteilInfo gable;
    // The right side is 1000 high and the left one 2500, so opposite sides differ by far more than
    // the tolerance of 0.1 and no size can be taken.
    gable.outline.setKontur({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 1000}, {0, 0, 2500}});
    EXPECT_FALSE(gable.takeRectangleSize(0.1));
}

// ---- floors and ceilings

TEST_F(HousedeskRoomMarkers, AFloorOverTwoRoomsGetsOnePiecePerRoomBelow)
{
    storeyOutline("EG", 0);
    storeyOutline("OG1", 3000);
    const ObjectId left =
        room(roomCaptureRect(0, 0, 5000, 8000), "EG", roomMarkersData("Links", 20.0));
    // The 16 degrees matter: over two rooms of equal temperature the pieces would be merged and
    // the floor above would have a single one.
    const ObjectId right =
        room(roomCaptureRect(5000, 0, 10000, 8000), "EG", roomMarkersData("Rechts", 16.0));
    const ObjectId top =
        room(roomCaptureRect(1000, 0, 9000, 8000, 3000), "OG1", roomMarkersData("Oben", 20.0));
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();

    const tRaumInfo& upper = roomOn(context, top);
    ASSERT_EQ(upper.floors.size(), 2u);
    // Collected by neighbour because the order of the pieces is not part of the rule. The upper
    // room spans x from 1000 to 9000 and the rooms below meet at 5000, so each piece is 4000 x
    // 8000. A missing neighbour would read as 0 and fail the area check.
    std::map<int, double> byNeighbour;
    for (const tFlaecheInfo& f : upper.floors.items) {
        EXPECT_EQ(f.kind, 8);
        EXPECT_EQ(f.adjacency, 3);
        EXPECT_EQ(f.orientation, 9);
        // Normals of floors and ceilings point into the room: up for a floor, down (-1) for a
        // ceiling.
        EXPECT_DOUBLE_EQ(f.normal.z, 1.0);
        byNeighbour[f.neighbourRoom] = f.netArea;
    }
    EXPECT_NEAR(byNeighbour[indexOn(context, left)], 4000 * 8000, 1.0);
    EXPECT_NEAR(byNeighbour[indexOn(context, right)], 4000 * 8000, 1.0);
    for (const tFlaecheInfo& f : upper.floors.items) {
        if (f.neighbourRoom == indexOn(context, right)) {
            EXPECT_DOUBLE_EQ(f.neighbourHeatingTemp, 16.0);
        }
    }
    // The top storey's ceiling is never examined: against the outside.
    ASSERT_EQ(upper.ceilings.size(), 1u);
    EXPECT_EQ(upper.ceilings[0].kind, 4);
    EXPECT_EQ(upper.ceilings[0].adjacency, 0);
    EXPECT_DOUBLE_EQ(upper.ceilings[0].normal.z, -1.0);

    // The ground floor against the ground; its ceiling under the room above.
    for (ObjectId id : {left, right}) {
        const tRaumInfo& r = roomOn(context, id);
        ASSERT_EQ(r.floors.size(), 1u);
        EXPECT_EQ(r.floors[0].kind, 14);
        EXPECT_EQ(r.floors[0].adjacency, 2);
        // A floor on the ground takes the gross area of the room, not the net area inside the
        // contour.
        EXPECT_NEAR(r.floors[0].area, r.grossFloorArea, 1.0);
        // Just the first piece is pinned down. The upper room leaves a strip 1000 wide, 8 m²,
        // uncovered over each lower room, so a further piece may follow.
        ASSERT_GE(r.ceilings.size(), 1u);
        EXPECT_EQ(r.ceilings[0].kind, 9);
        EXPECT_EQ(r.ceilings[0].neighbourRoom, indexOn(context, top));
    }
}

TEST_F(HousedeskRoomMarkers, TheRoomBelowDecidesTheFloorsPiecesAndCode)
{
    // The upper floor covers x 2000 to 6000 and y 2000 to 5000, 12 m². The sliver shares 500 x 600
    // with it, 0.3 m², which is too little for a piece. In the second row the room below covers
    // 3900 x 2900, 11.31 m², and the uncovered 0.69 m² is joined to the piece instead of forming
    // its own.
    const struct {
        const char* what;
        Loop below;
        CRoomData data;
        int oppositeHeated;
        int pieces;
        bool hasNeighbour;
        int code;
    } rows[] = {
        // An overlap under 1 m²: the floor stays whole, over the storey but no room.
        {"sliver", roomCaptureRect(1000, 2000, 2500, 2600), roomMarkersData("U", 20, "1"), 0, 1,
         false, 1},
        // 0.5 m² more than the room below: no remainder reaches 1 m², one surface.
        {"almost", roomCaptureRect(2000, 2000, 5900, 4900), roomMarkersData("U", 20, "1"), 0, 1,
         true, 3},
        {"not in load", roomCaptureRect(2000, 2000, 6000, 5000),
         [] {
             // Same flat and 20 degrees, so nothing but the load calculation flag can turn the
             // code from 3 into 1.
             CRoomData d = roomMarkersData("U", 20, "1");
             d.m_notInLoadCalculation = 1;
             return d;
         }(),
         0, 1, true, 1},
        {"room type 8", roomCaptureRect(2000, 2000, 6000, 5000),
         [] {
             CRoomData d = roomMarkersData("U", 20, "1");
             d.m_roomTypeCode = 8;
             return d;
         }(),
         0, 1, true, 1},
        {"other flat", roomCaptureRect(2000, 2000, 6000, 5000), roomMarkersData("U", 20, "2"), 0, 1,
         true, 8},
        {"other flat heated", roomCaptureRect(2000, 2000, 6000, 5000),
         roomMarkersData("U", 20, "2"), 1, 1, true, 3},
        // In another flat the flat decides over the room type.
        {"type 8 in another flat", roomCaptureRect(2000, 2000, 6000, 5000),
         [] {
             CRoomData d = roomMarkersData("U", 20, "2");
             d.m_roomTypeCode = 8;
             return d;
         }(),
         0, 1, true, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        resetDrawing();
        // Has to follow resetDrawing(), whose SetUp() puts this variable back to 0.
        setInt("GM_OPP_APPARTMENT_HEATED", row.oppositeHeated);
        storeyOutline("EG", 0);
        storeyOutline("OG1", 3000);
        room(row.below, "EG", row.data);
        const ObjectId top = room(roomCaptureRect(2000, 2000, 6000, 5000, 3000), "OG1",
                                  roomMarkersData("Oben", 20, "1"));
        CRoomAnalysis context;
        capture(context);
        context.CalcRoomMarkers();
        const tRaumInfo& upper = roomOn(context, top);
        ASSERT_EQ(static_cast<int>(upper.floors.size()), row.pieces);
        EXPECT_EQ(upper.floors[0].neighbourRoom >= 0, row.hasNeighbour);
        EXPECT_EQ(upper.floors[0].adjacency, row.code);
        EXPECT_EQ(upper.floors[0].kind, 8);
        // The area is the full 12 m² in every row, also where the room below covers less: the
        // floor loses nothing when a small remainder is dropped as a piece.
        EXPECT_NEAR(upper.floors[0].netArea, 12 * kM2, 1.0);
    }
}

TEST_F(HousedeskRoomMarkers, MixedTemperatureWeighsTheRoomsBelowByArea)
{
    // Switched on before the capture and the calculation; the fixture leaves it off.
    setInt("GM_MIXED_TEMP", 1);
    storeyOutline("EG", 0);
    storeyOutline("OG1", 3000);
    room(roomCaptureRect(0, 0, 2500, 4000), "EG", roomMarkersData("A", 20.0));     // 10 m²
    room(roomCaptureRect(2500, 0, 5000, 4000), "EG", roomMarkersData("B", 16.0));  // 10 m²
    room(roomCaptureRect(5000, 0, 10000, 4000), "EG", roomMarkersData("C", 12.0)); // 20 m²
    const ObjectId top =
        room(roomCaptureRect(0, 0, 10000, 4000, 3000), "OG1", roomMarkersData("Oben"));
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();
    const tRaumInfo& upper = roomOn(context, top);
    ASSERT_GE(upper.floors.size(), 1u);
    // The largest piece is looked up instead of taking index 0, because it is the one that
    // receives the mixed temperature and absorbs the others.
    const auto largest = std::max_element(
        upper.floors.items.begin(), upper.floors.items.end(),
        [](const tFlaecheInfo& a, const tFlaecheInfo& b) { return a.netArea < b.netArea; });
    // (10 * 20 + 10 * 16 + 20 * 12) / 40 = 600 / 40 = 15. A plain mean of the three temperatures
    // would give 16, so the areas must have counted.
    EXPECT_DOUBLE_EQ(largest->neighbourHeatingTemp, 15.0);
    EXPECT_EQ(largest->adjacency, 3);
    // The pieces over the other rooms join the largest one.
    EXPECT_EQ(upper.floors.size(), 1u);
    EXPECT_NEAR(largest->netArea, 40 * kM2, 1.0);
}

TEST_F(HousedeskRoomMarkers, PiecesOverRoomsOfEqualTemperatureAreMerged)
{
    storeyOutline("EG", 0);
    storeyOutline("OG1", 3000);
    // Both rooms below have the default 20 degrees, which is the condition for merging here, since
    // mixed temperatures are off.
    const ObjectId a = room(roomCaptureRect(0, 0, 5000, 4000), "EG", roomMarkersData("A"));
    room(roomCaptureRect(5000, 0, 10000, 4000), "EG", roomMarkersData("B"));
    const ObjectId top =
        room(roomCaptureRect(0, 0, 10000, 4000, 3000), "OG1", roomMarkersData("Oben"));
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();
    const tRaumInfo& upper = roomOn(context, top);
    ASSERT_EQ(upper.floors.size(), 1u);
    // The two pieces are 20 m² each, so size cannot pick the neighbour; the merged piece keeps the
    // room created first.
    EXPECT_EQ(upper.floors[0].neighbourRoom, indexOn(context, a));
    EXPECT_NEAR(upper.floors[0].netArea, 40 * kM2, 1.0);
}

TEST_F(HousedeskRoomMarkers, TheAreaToleranceComesBackAfterTheRun)
{
    storeyOutline("EG", 0);
    room(roomCaptureRect(0, 0, 5000, 4000), "EG", roomMarkersData("A"));
    // The tolerance is shared static state, and a changed value would reach later area operations.
    // It is read before the capture, so the check covers FindRooms() as well as CalcRoomMarkers().
    const double before = tvxFlaechenUtil::getTol();
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();
    EXPECT_DOUBLE_EQ(tvxFlaechenUtil::getTol(), before);
}

// ---- walls and openings

class HousedeskWallMarkers : public HousedeskRoomMarkers {
protected:
    // A storey of one 10 x 8 m building: outer walls 240 thick with their inner faces on the
    // room contours, a partition 115 thick at x = 5000.
    void building(const char* storey, double z, const CRoomData& left, const CRoomData& right)
    {
        storeyOutline(storey, z);
        // Walls are given by their axis. With a thickness of 240 an axis at 120 puts the faces at
        // 0, on the storey outline, and at 240, on the room contour.
        south = wall({120, 120, z}, {9880, 120, z}, 240);
        wall({9880, 120, z}, {9880, 7880, z}, 240);
        wall({9880, 7880, z}, {120, 7880, z}, 240);
        wall({120, 7880, z}, {120, 120, z}, 240);
        partition = wall({5000, 120, z}, {5000, 7880, z}, 115);
        // The partition's faces lie at 5000 - 57.5 and 5000 + 57.5. The contours must end exactly
        // there, because a wall component belongs to the room whose contour runs along the wall
        // face.
        leftRoom = room(roomCaptureRect(240, 240, 4942.5, 7760, z), storey, left);
        rightRoom = room(roomCaptureRect(5057.5, 240, 9760, 7760, z), storey, right);
    }
    // `at` is the start of the opening on the wall's axis with its bottom as z: a window 1510 wide
    // at x = 1500 ends at 3010.
    template <typename Opening>
    static ObjectId opening(ObjectId host, const Point3d& at, double width, double height)
    {
        return housedesk::test::housedeskTestOpening<Opening>(host, at, width, height);
    }
    // The wall component of the room on the wall `id` facing `code`.
    static const tBauteilInfo* wallFacing(const tRaumInfo& r, ObjectId id, int code = -1)
    {
        // A negative code accepts any direction. The first match wins, so for a wall split in
        // height this would give just one of its parts. The pointer leads into r.walls.
        for (const tBauteilInfo& w : r.walls.items)
            if (w.wallId == id && (code < 0 || w.orientation == code))
                return &w;
        return nullptr;
    }

    // These four are filled by building() and replaced by its next call, so after resetDrawing()
    // they are valid again only once building() has run.
    ObjectId south;
    ObjectId partition;
    ObjectId leftRoom;
    ObjectId rightRoom;
};

TEST_F(HousedeskWallMarkers, EveryWallFaceOfARoomBecomesAComponentFacingItsCompassSector)
{
    building("EG", 0, roomMarkersData("Wohnen"), roomMarkersData("Küche", 22.0));
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();
    context.CalcWallMarkers();
    const tRaumInfo& r = roomOn(context, leftRoom);
    ASSERT_EQ(r.walls.size(), 4u);
    std::vector<int> codes;
    for (const tBauteilInfo& w : r.walls.items)
        codes.push_back(w.orientation);
    // Sorted because the order of the components around the room is not fixed by this test.
    std::sort(codes.begin(), codes.end());
    // South, east (the partition), north, west.
    EXPECT_EQ(codes, (std::vector<int>{1, 3, 5, 7}));

    const tBauteilInfo* s = wallFacing(r, south);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->orientation, 5);
    EXPECT_EQ(s->kind, 3);
    EXPECT_EQ(s->adjacency, 0);
    EXPECT_EQ(s->neighbourRoom, -1);
    // Gross length from the outer face to the partition's axis; the wall's own height.
    EXPECT_NEAR(s->length, 5000, 1e-6);
    // The contour is 4942.5 - 240 = 4702.5 long; adding the full outer wall of 240 and half the
    // partition, 57.5, gives the 5000 checked above. The height is that of the wall, not the
    // storey's clear height.
    EXPECT_NEAR(s->height, 2600, 1e-6);
    EXPECT_NEAR(s->topElevation, 2600 + context.storeys[0].slabThickness, 1e-6);
    // The stored normal points into the room, to the north, while the orientation code 5 comes
    // from the opposite, outward direction.
    EXPECT_NEAR(s->normal.y, 1.0, 1e-12);
    EXPECT_FALSE(s->name.IsEmpty());

    const tBauteilInfo* p = wallFacing(r, partition);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, 7);
    EXPECT_EQ(p->orientation, 3);
    // Seen from the left room the partition faces east, and the room behind it supplies the index
    // and the 22 degrees.
    EXPECT_EQ(p->neighbourRoom, indexOn(context, rightRoom));
    EXPECT_EQ(p->adjacency, 3);
    EXPECT_DOUBLE_EQ(p->neighbourHeatingTemp, 22.0);
}

TEST_F(HousedeskWallMarkers, ADrawingWithoutANorthAngleHasNorthUp)
{
    // A drawing that never met the building manager's settings.
    ASSERT_TRUE(host::app::documentManager().newDocument().ok());
    // Precondition of the test: getting the passed default back shows that the variable is not set
    // in the new document.
    ASSERT_EQ(app::vars()->getDouble("NORDWINKEL", 2, DBL_MAX), DBL_MAX);
    // What SetUp() prepared belongs to the previous document, so components, mode and storeys are
    // set up again before anything is drawn.
    app::defineFrameworkComponents();
    setMode(1);
    setStoreys(3000);
    building("EG", 0, roomMarkersData("L"), roomMarkersData("R"));
    CRoomAnalysis context;
    capture(context);
    context.CalcWallMarkers();
    const tBauteilInfo* s = wallFacing(roomOn(context, leftRoom), south);
    ASSERT_NE(s, nullptr);
    // orientationCode() itself returns 0 for a north angle of DBL_MAX. Code 5 for the south wall
    // therefore shows that the wall calculation puts in north up before it asks for the code.
    EXPECT_EQ(s->orientation, 5);
}

TEST_F(HousedeskWallMarkers, TheRoomAcrossAPartitionDecidesItsCode)
{
    const struct {
        const char* what;
        CRoomData right;
        int oppositeHeated;
        int code;
    } rows[] = {
        {"same flat", roomMarkersData("R", 20, "1"), 0, 3},
        {"other flat", roomMarkersData("R", 20, "2"), 0, 8},
        {"other flat heated", roomMarkersData("R", 20, "2"), 1, 3},
        {"room type 8",
         [] {
             // Kept in flat "1" like the left room, so the room type alone accounts for code 1.
             CRoomData d = roomMarkersData("R", 20, "1");
             d.m_roomTypeCode = 8;
             return d;
         }(),
         0, 1},
        {"not in load",
         [] {
             // The flat differs here on purpose: code 1 instead of 8 shows that the load
             // calculation flag is decided before the flat.
             CRoomData d = roomMarkersData("R", 20, "2");
             d.m_notInLoadCalculation = 1;
             return d;
         }(),
         0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        resetDrawing();
        setInt("GM_OPP_APPARTMENT_HEATED", row.oppositeHeated);
        building("EG", 0, roomMarkersData("L", 20, "1"), row.right);
        CRoomAnalysis context;
        capture(context);
        context.CalcWallMarkers();
        const tBauteilInfo* p = wallFacing(roomOn(context, leftRoom), partition);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->adjacency, row.code);
    }
}

TEST_F(HousedeskWallMarkers, ABasementExteriorWallIsAgainstTheGround)
{
    // A wall 2600 high in KG runs from -3000 to -400 and lies wholly below zero, while one in OG1
    // starts at 3000. A wall standing exactly on zero counts as outside, as the south wall of EG
    // shows in the test of the wall faces.
    for (const auto& [storey, z, code] :
         {std::tuple{"KG", -3000.0, 2}, std::tuple{"OG1", 3000.0, 0}}) {
        SCOPED_TRACE(storey);
        resetDrawing();
        building(storey, z, roomMarkersData("L"), roomMarkersData("R"));
        CRoomAnalysis context;
        capture(context);
        context.CalcWallMarkers();
        const tBauteilInfo* s = wallFacing(roomOn(context, leftRoom), south);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->adjacency, code);
    }
}

TEST_F(HousedeskWallMarkers, OpeningsLieOnTheWallFaceWithHeightWidthAndSill)
{
    building("EG", 0, roomMarkersData("Wohnen"), roomMarkersData("Küche"));
    // 1510 is on the standard list of opening widths and stays as it is.
    const ObjectId window = opening<AecDbWindow>(south, {1500, 120, 900}, 1510, 1250);
    const ObjectId door = opening<AecDbDoor>(south, {3500, 120, 0}, 1010, 2135);
    const ObjectId inner = opening<AecDbDoor>(partition, {5000, 3000, 0}, 885, 2010);
    CRoomAnalysis context;
    capture(context);
    context.CalcWallMarkers();
    const tRaumInfo& r = roomOn(context, leftRoom);
    const tBauteilInfo* s = wallFacing(r, south);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->openings.size(), 2u);
    const tSubbauteilInfo* w = nullptr;
    const tSubbauteilInfo* d = nullptr;
    // Anything that is not the window lands in d, so the id of d is compared with the door
    // afterwards.
    for (const tSubbauteilInfo& o : s->openings.items)
        (o.openingId == window ? w : d) = &o;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->openingId, door);

    EXPECT_EQ(w->kind, 1);
    EXPECT_EQ(w->orientation, 10);
    EXPECT_DOUBLE_EQ(w->width, 1510);
    EXPECT_DOUBLE_EQ(w->height, 1250);
    EXPECT_DOUBLE_EQ(w->area, 1510 * 1250);
    EXPECT_DOUBLE_EQ(w->sillHeight, 900);
    EXPECT_DOUBLE_EQ(w->glazing, 1.0);
    EXPECT_EQ(w->noOpeningBelow, 1);
    // An opening has no neighbour of its own to look at; it carries the code of the wall it sits
    // in.
    EXPECT_EQ(w->adjacency, s->adjacency);
    // On the room side of the wall, the inner face at y = 240.
    const Loop expected{{1500, 240, 900}, {3010, 240, 900}, {3010, 240, 2150}, {1500, 240, 2150}};
    // The corners start at the bottom where the opening begins, run along the sill and return
    // along the top at 900 + 1250 = 2150. The loop below compares them in this order.
    ASSERT_EQ(w->outline.loops()[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(w->outline.loops()[0][i].distanceTo(expected[i]), 0.0, 1e-6) << i;
    }

    // A door standing on the floor: its bottom moves up by one unit onto the face.
    EXPECT_EQ(d->kind, 2);
    // The sill stays at 0; the lift by one unit affects the outline alone.
    EXPECT_DOUBLE_EQ(d->sillHeight, 0.0);
    EXPECT_NEAR(d->outline.loops()[0][0].z, 1.0, 1e-9);

    const tBauteilInfo* p = wallFacing(r, partition);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->openings.size(), 1u);
    EXPECT_EQ(p->openings[0].openingId, inner);
    // The same door class as in the south wall, but kind 6 instead of 2, because its host is a
    // wall between two rooms.
    EXPECT_EQ(p->openings[0].kind, 6);
}

TEST_F(HousedeskWallMarkers, AGroundStoreyWallReachingBelowTheGroundIsSplitAtZero)
{
    // The ground storey starts 1000 below zero; its walls are 3000 high.
    auto& manager = tvxGeschossManager::instance();
    for (tvxGeschossRecord record : manager.getAll()) {
        // Storey number 0 lands at -1000 and number 1 at 2000. The records come as copies, so each
        // one must be handed back through updateRec() to take effect.
        record.elevation = record.number * 3000.0 - 1000.0;
        ASSERT_TRUE(manager.updateRec(record).ok());
    }
    app::vars()->make_set("ERDGESCHOSSHOEHE", 0.0, 2);
    storeyOutline("EG", -1000);
    const ObjectId s = wall({120, 120, -1000}, {9880, 120, -1000}, 240);
    wall({9880, 120, -1000}, {9880, 7880, -1000}, 240);
    wall({9880, 7880, -1000}, {120, 7880, -1000}, 240);
    wall({120, 7880, -1000}, {120, 120, -1000}, 240);
    const ObjectId r =
        room(roomCaptureRect(240, 240, 9760, 7760, -1000), "EG", roomMarkersData("Keller"));
    // 3000 high walls.
    for (ObjectId id : {s}) {
        // Just the south wall is raised, and it is the one examined. From -1000 it now reaches
        // 2000, so zero divides it into 1000 below and 2000 above.
        AecDbWall w;
        ASSERT_TRUE(w.open(id));
        ASSERT_TRUE(w.setBaseHeight(3000));
        ASSERT_TRUE(w.write());
    }
    // The window begins at z = 800, above the split, so it must appear in the upper part and
    // nowhere else.
    const ObjectId window = opening<AecDbWindow>(s, {2000, 120, 800}, 1000, 1200);
    CRoomAnalysis context;
    capture(context);
    context.CalcWallMarkers();
    const tRaumInfo& room = roomOn(context, r);
    std::vector<const tBauteilInfo*> parts;
    for (const tBauteilInfo& w : room.walls.items)
        if (w.wallId == s)
            parts.push_back(&w);
    // Stops the test before the two parts are dereferenced. They are expected in order from bottom
    // to top.
    ASSERT_EQ(parts.size(), 2u);
    const tBauteilInfo& below = *parts[0];
    const tBauteilInfo& above = *parts[1];
    EXPECT_EQ(below.adjacency, 2);
    EXPECT_DOUBLE_EQ(below.height, 1000);
    // The split is at z = 0, and the 1000 is its distance from the wall's foot at -1000, not its
    // z.
    EXPECT_DOUBLE_EQ(below.topElevation, 1000);
    EXPECT_DOUBLE_EQ(below.area, below.length * 1000);
    EXPECT_EQ(above.adjacency, 0);
    EXPECT_DOUBLE_EQ(above.height, 2000);
    EXPECT_DOUBLE_EQ(above.area, above.length * 2000);
    EXPECT_TRUE(below.openings.size() == 0);
    ASSERT_EQ(above.openings.size(), 1u);
    EXPECT_EQ(above.openings[0].openingId, window);
    EXPECT_EQ(above.openings[0].adjacency, 0);
}

TEST_F(HousedeskWallMarkers, ARoofLineGivesTheFaceItsSlopedTop)
{
    // Roof line from 2000 at the wall's start to 3000 at its end, measured from its bottom.
    AecDbWall w;
    ASSERT_TRUE(w.set(Point3d(0, 0, 0), Point3d(4000, 0, 0), {0, 0, 1}));
    ASSERT_TRUE(w.setInstanceWidth(240));
    ASSERT_TRUE(w.setBaseHeight(2600));
    AecWallCutLine roof;
    // The two anchors give a top that rises by 1000 over the wall's 4000, a quarter unit per unit
    // of length.
    ASSERT_TRUE(roof.setAnchorAt(0, AecWallCutLineAnchor(0, AecWallCutLineAnchor::kFromStart, 2000,
                                                         AecWallCutLineAnchor::kFromWallBottom)));
    ASSERT_TRUE(roof.setAnchorAt(1, AecWallCutLineAnchor(0, AecWallCutLineAnchor::kFromEnd, 3000,
                                                         AecWallCutLineAnchor::kFromWallBottom)));
    ASSERT_TRUE(w.setRoofLine(roof));
    const ObjectId id = w.append();
    CRoomAnalysis context;
    // The capture is not needed: the face is computed from the wall's id and a segment alone.
    ready(context);
    // The polygon follows the segment's direction, and its top comes back from the segment's end
    // to its start. In the second row the segment ends at x = 1000, where the roof line is at 2000
    // + 1000 / 4 = 2250, and starts at 4000 with 3000. The height of 2600 passed in appears in
    // neither result, since the roof line replaces it.
    const struct {
        const char* what;
        host::geom::LineSeg3d segment;
        Loop expected;
    } rows[] = {
        {"along the wall",
         {{0, 120, 0}, {4000, 120, 0}},
         {{0, 120, 0}, {4000, 120, 0}, {4000, 120, 3000}, {0, 120, 2000}}},
        {"against the wall",
         {{4000, -120, 0}, {1000, -120, 0}},
         {{4000, -120, 0}, {1000, -120, 0}, {1000, -120, 2250}, {4000, -120, 3000}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Loop polygon;
        Vector3d normal;
        ASSERT_TRUE(
            context.facePolygonOfWall(id, row.segment, Point3d::kOrigin, 2600, polygon, normal));
        ASSERT_EQ(polygon.size(), row.expected.size());
        for (std::size_t i = 0; i < polygon.size(); ++i)
            EXPECT_NEAR(polygon[i].distanceTo(row.expected[i]), 0.0, 1e-6) << i;
        // The normal delivered here points up; it is not the direction in which the wall face
        // looks.
        EXPECT_DOUBLE_EQ(normal.z, 1.0);
    }
    // A segment beside the wall's end has nothing in common with it.
    Loop polygon;
    // The segment lies on the line of the wall's face but runs from x = 5000 to 6000, while the
    // wall ends at 4000. Lying on the same line is not enough; the two must overlap along the
    // wall.
    Vector3d normal;
    EXPECT_FALSE(context.facePolygonOfWall(id, {{5000, 120, 0}, {6000, 120, 0}}, Point3d::kOrigin,
                                           2600, polygon, normal));
}

TEST_F(HousedeskRoomMarkers, ARoofOverPartOfARoomGivesItsOwnCeilingAndTheRestIsFlat)
{
    storeyOutline("EG", 0);
    const ObjectId r = room(roomCaptureRect(0, 0, 4000, 5000), "EG", roomMarkersData("Dach"));
    // The roof contour is flat at 2500 and covers the left half of the room, 2000 x 5000 or 10 m²,
    // leaving the same area without a roof.
    tvxDbContourArea roof;
    roof.setContour(roomCaptureRect(0, 0, 2000, 5000, 2500));
    roof.setType(tvxDbContourArea::kRoof);
    ASSERT_FALSE(roof.append(nullptr, layerOf("EG", "DACHKONT")).isNull());
    CRoomAnalysis context;
    capture(context);
    // The roof has to be found by the capture first; the ceilings refer to it by its index in
    // context.roofs.
    ASSERT_EQ(context.roofs.size(), 1u);
    context.CalcRoomMarkers();
    const tRaumInfo& room = roomOn(context, r);
    const double clear = context.storeys[0].clearHeight;
    ASSERT_EQ(room.ceilings.size(), 2u);
    EXPECT_EQ(room.ceilings[0].roofContour, 0);
    EXPECT_NEAR(room.ceilings[0].netArea, 10 * kM2, 1.0);
    EXPECT_NEAR(room.ceilings[0].outline.elevation(), 2500, 1e-6);
    // -1 marks a ceiling that belongs to no roof. It follows the roof pieces and lies at the
    // storey's clear height.
    EXPECT_EQ(room.ceilings[1].roofContour, -1);
    EXPECT_NEAR(room.ceilings[1].netArea, 10 * kM2, 1.0);
    EXPECT_NEAR(room.ceilings[1].outline.elevation(), clear, 1e-6);
    // Volume under the roof and under the flat rest.
    EXPECT_NEAR(room.netVolume, 2500 * 10 * kM2 + clear * 10 * kM2, 1.0);
}

TEST_F(HousedeskRoomMarkers, ARoomWithoutRoofOrOwnHeightFillsItsStoreyUpToTheClearHeight)
{
    storeyOutline("EG", 0);
    const ObjectId r = room(roomCaptureRect(0, 0, 4000, 5000), "EG", roomMarkersData("Wohnen"));
    CRoomAnalysis context;
    capture(context);
    context.CalcRoomMarkers();
    const tRaumInfo& room = roomOn(context, r);
    // The storey 3000 high, with the shipped slab of 200: 2800 clear; 20 m² of floor.
    const tGeschossInfo& storey = context.storeys[0];
    // These two are asserted first because the volumes below are worked out from their numbers.
    ASSERT_DOUBLE_EQ(storey.storeyHeight, 3000);
    ASSERT_DOUBLE_EQ(storey.clearHeight, 2800);
    EXPECT_NEAR(room.netFloorArea, 20 * kM2, 1.0);
    EXPECT_NEAR(room.netVolume, 2800 * 20 * kM2, 1.0);
    // The net volume is net floor area times clear height, 20 m² x 2.8 m = 56 m³. The gross volume
    // takes the full storey height with the slab and the gross floor area.
    EXPECT_NEAR(room.grossVolume, 3000 * room.grossFloorArea, 1.0);
}

// ---- building records

struct tRecordTree {
    // A snapshot that owns its records. Pointers handed out by of() are valid as long as this tree
    // lives, and later changes in the drawing do not show in it.
    std::vector<std::unique_ptr<tvxGTecBaseRecord>> records;

    static tRecordTree read()
    {
        return tRecordTree{housedesk::test::housedeskTestBuildingRecords()};
    }
    // A null parent means any parent, so the call without one collects the kind from the whole
    // tree. The result keeps the order of the records.
    std::vector<const tvxGTecBaseRecord*> of(tvxGTecKind kind, ObjectId parent = {}) const
    {
        std::vector<const tvxGTecBaseRecord*> out;
        for (const auto& r : records)
            if (r->kind() == kind && (parent.isNull() || r->getParentId() == parent))
                out.push_back(r.get());
        return out;
    }
    std::vector<std::string> names(tvxGTecKind kind, ObjectId parent = {}) const
    {
        std::vector<std::string> out;
        for (const tvxGTecBaseRecord* r : of(kind, parent))
            out.emplace_back(r->getName().GetString());
        return out;
    }
};

TEST_F(HousedeskRoomMarkers, EverySectionListsEveryStoreyAndFlatsCountStoreysOverAllSections)
{
    // Three framework storeys; two buildings side by side, each with EG and OG1.
    for (const char* gone : {"KG", "OG2"})
        ASSERT_TRUE(tvxGeschossManager::instance().eraseRec(gone).ok());
    // One more storey than the buildings use remains on purpose: it must be listed in every
    // section although no room stands on it.
    ASSERT_EQ(tvxGeschossManager::instance().getCount(), 3);
    storeyOutline("EG", 0);
    storeyOutline("OG1", 3000);
    // A gap of 10000 between the outlines makes the second building a section of its own.
    storeyOutline("EG", 0, 20000, 30000);
    storeyOutline("OG1", 3000, 20000, 30000);
    room(roomCaptureRect(1000, 1000, 5000, 5000), "EG", roomMarkersData("A1"));
    room(roomCaptureRect(1000, 1000, 5000, 5000, 3000), "OG1", roomMarkersData("A2"));
    room(roomCaptureRect(21000, 1000, 25000, 5000), "EG", roomMarkersData("B1"));
    room(roomCaptureRect(21000, 1000, 25000, 5000, 3000), "OG1", roomMarkersData("B2"));
    CRoomAnalysis context;
    capture(context);
    ASSERT_EQ(context.sections.size(), 2u);
    context.CreateMarkers();

    const tRecordTree tree = tRecordTree::read();
    ASSERT_EQ(tree.of(tvxGTecKind::Projekt).size(), 1u);
    EXPECT_EQ(tree.names(tvxGTecKind::Gebaeude), std::vector<std::string>{"Gebäude"});
    EXPECT_EQ(tree.names(tvxGTecKind::Bauabschnitt),
              (std::vector<std::string>{"Bauabschnitt 1", "Bauabschnitt 2"}));
    std::vector<std::string> flats;
    for (const tvxGTecBaseRecord* section : tree.of(tvxGTecKind::Bauabschnitt)) {
        const auto storeys = tree.of(tvxGTecKind::Geschoss, section->id());
        // Three storeys each, although only two have an outline in the section.
        ASSERT_EQ(storeys.size(), 3u);
        for (const tvxGTecBaseRecord* storey : storeys) {
            // The cast relies on of() having filtered by kind; records of that kind are taken to
            // have this type.
            const auto& record = static_cast<const tvxGTecGeschossRecord&>(*storey);
            const auto flatsHere = tree.names(tvxGTecKind::Wohnung, storey->id());
            // Gathered over both sections, so that numbering which started again in the second one
            // would show as a repeated "Wohnung 1".
            flats.insert(flats.end(), flatsHere.begin(), flatsHere.end());
            // Only the storeys that hold rooms have values and flats.
            if (flatsHere.empty()) {
                EXPECT_DOUBLE_EQ(record.clearHeight, 0.0);
                continue;
            }
            EXPECT_GT(record.clearHeight, 0.0);
            EXPECT_EQ(
                tree.of(tvxGTecKind::Raum, tree.of(tvxGTecKind::Wohnung, storey->id())[0]->id())
                    .size(),
                1u);
        }
    }
    // "Wohnung %d" counts the storeys handled over all sections.
    EXPECT_EQ(flats,
              (std::vector<std::string>{"Wohnung 1", "Wohnung 2", "Wohnung 3", "Wohnung 4"}));
    // No room names a flat, so the variable is switched to 0. The 5 is the default for a missing
    // variable and would reveal that nothing was written.
    EXPECT_EQ(app::vars()->getInt("GM_SHOW_APPARTMENTS", 0, 5), 0);
}

TEST_F(HousedeskRoomMarkers, RoomRecordsCarryTheirFlatsComponentsAndTheProjectsGroundArea)
{
    storeyOutline("EG", 0);
    CRoomData store = roomMarkersData("Lager", 20, "10");
    store.m_roomTypeCode = 8;
    // A heating temperature of 0 counts as not given and leads to the warning. The next room has 0
    // as well, but its flag takes it out of the load calculation and so out of the report.
    CRoomData cold = roomMarkersData("Kalt", 0.0, "9");
    CRoomData excluded = roomMarkersData("Ohne", 0.0, "B");
    excluded.m_notInLoadCalculation = 1;
    room(roomCaptureRect(0, 0, 4000, 5000), "EG", store);        // 20 m², type 8
    room(roomCaptureRect(4000, 0, 8000, 5000), "EG", cold);      // 20 m²
    room(roomCaptureRect(8000, 0, 10000, 5000), "EG", excluded); // 10 m²
    // A shaft of 1000 x 1000, 1 m². It gets no room record, yet its floor counts in the project's
    // ground area.
    area(tvxDbContourArea::kShaft, roomCaptureRect(500, 6000, 1500, 7000), "EG");
    CRoomAnalysis context;
    capture(context);
    // Called straight after the capture: the floors and ceilings it writes as records are
    // calculated within this call.
    context.CreateMarkers();

    const tRecordTree tree = tRecordTree::read();
    // Flats in the order of their names; the shaft gives neither a room nor a flat.
    EXPECT_EQ(tree.names(tvxGTecKind::Wohnung), (std::vector<std::string>{"9", "10", "B"}));
    EXPECT_EQ(tree.names(tvxGTecKind::Raum).size(), 3u);
    EXPECT_EQ(app::vars()->getInt("GM_SHOW_APPARTMENTS", 0, 5), 1);

    // Only the room without temperature that counts in the load calculation is reported.
    int warnings = 0;
    for (const tvxReport& r : reports())
        if (r.text.Find("Temperaturangabe") >= 0) {
            ++warnings;
            EXPECT_NE(r.text.Find("'Kalt'"), -1) << r.text.GetString();
        }
    EXPECT_EQ(warnings, 1);

    // The project: all floors against the ground, the used area without the room of type 8.
    const auto project = tree.of(tvxGTecKind::Projekt);
    ASSERT_EQ(project.size(), 1u);
    // The shaft's floor lies on the ground too: 20 + 20 + 10 + 1 m².
    EXPECT_NEAR(static_cast<const tvxGTecProjektRecord*>(project[0])->getA(), 51 * kM2, 1.0);
    const basekit::CNode* root = context.projectTree().root();
    ASSERT_NE(root, nullptr);
    // Fields 5 and 11 of the project data: the ground area, and the same without type 8 (the
    // store and the shaft, which the capture types 8).
    EXPECT_EQ(root->GetStringLeafValue("AllgProdaten", "GebDaten", "", ':', 5), CString("51.00"));
    // 51 less 20 for the store and 1 for the shaft leaves 30. The room kept out of the load
    // calculation still counts with its 10 m², because the room type alone decides here.
    EXPECT_EQ(root->GetStringLeafValue("AllgProdaten", "GebDaten", "", ':', 11), CString("30.00"));

    // A room's children: its floor, its ceiling, in creation order.
    for (const tvxGTecBaseRecord* r : tree.of(tvxGTecKind::Raum)) {
        const auto& room = static_cast<const tvxGTecRaumRecord&>(*r);
        SCOPED_TRACE(room.getName().GetString());
        const auto components = tree.of(tvxGTecKind::Raumbauteil, r->id());
        // No walls are drawn in this test, so a room has just its floor and its ceiling.
        ASSERT_EQ(components.size(), 2u);
        ASSERT_EQ(r->getChildIds().size(), 2u);
        EXPECT_EQ(r->getChildIds()[0], components[0]->id());
        const auto& floor = static_cast<const tvxGTecRaumbauteilRecord&>(*components[0]);
        // The record repeats the numbers the floor tests expect of a surface: 14 as kind, 9 as
        // orientation and 2 as the code for the ground.
        EXPECT_EQ(floor.art, 14);
        EXPECT_EQ(floor.art2, 9);
        EXPECT_EQ(floor.lastValue, 2);
        // Index 2 holds the gross area and index 3 the net area of the floor, checked against the
        // room record's own figures.
        EXPECT_NEAR(floor.values[2], room.grossArea, 1.0);
        EXPECT_NEAR(floor.values[3], room.netArea, 1.0);
        EXPECT_DOUBLE_EQ(room.height, context.storeys[0].clearHeight);
        // The record keeps the room's temperatures.
        EXPECT_DOUBLE_EQ(room.heatTemp, room.getName() == CString("Lager") ? 20.0 : 0.0);
        // No room here is given a cooling temperature, so 25 is what a record carries without one.
        EXPECT_DOUBLE_EQ(room.coolTemp, 25.0);
    }
}

} // namespace
} // namespace housedesk::rooms
