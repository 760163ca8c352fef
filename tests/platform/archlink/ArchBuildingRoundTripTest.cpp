// A small building of architecture objects saved to DXF, read back equal, saved again byte for
// byte the same, and clean for an independent reader.
#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbSpace.h"
#include "platform/archlink/AecDbStyles.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecPropertySet.h"
#include "platform/archlink/ArchLink.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/geom/Plane.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector3d;

// The ids belong to the database the house was built in. For a reopened database only their
// handles are of use.
struct Building {
    ObjectId wallA, wallB, door, window, space, propertySet, curtainWall, member;
    ObjectId wallStyle, doorStyle, windowStyle, definition;
};

// Reads in binary mode, so that line ends are compared as they are on disk. A file that cannot be
// opened gives an empty string, so the writes are asserted before two files are compared.
std::string roundTripFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Builds in order of dependence: styles before the walls and openings that take their ids, walls
// before the openings anchored to them, the space and the definition before the property set. It
// returns a value, which rules out ASSERT macros, so failed steps are recorded with EXPECT and the
// caller checks the ids.
Building buildSmallHouse(Database& db)
{
    Building b;
    AecDbWallStyle wallStyle;
    wallStyle.setName("Mauerwerk 240");
    wallStyle.addComponent("Putz", 15.0);
    wallStyle.addComponent("Mauerwerk", 240.0);
    b.wallStyle = wallStyle.save(&db);
    AecDbOpeningStyle doorStyle(AecDbOpeningStyle::kDoor);
    doorStyle.setName("Tür 1-flg");
    doorStyle.setAlternateName("Innentür");
    doorStyle.setFrameWidth(60.0);
    b.doorStyle = doorStyle.save(&db);
    AecDbOpeningStyle windowStyle(AecDbOpeningStyle::kWindow);
    windowStyle.setName("Fenster 1-flg");
    windowStyle.setAlternateName("Fenster");
    // This width shows up later in the window's rough width: 1000 + 2 * 50 = 1100.
    windowStyle.setFrameWidth(50.0);
    b.windowStyle = windowStyle.save(&db);

    // Two walls joined at (6000, 0): A under a sloped roof with a kink, B on a raised floor line.
    AecDbWall a;
    EXPECT_TRUE(a.set(Point3d(0, 0, 0), Point3d(6000, 0, 0), Vector3d(0, 0, 1)));
    EXPECT_TRUE(a.setInstanceWidth(240.0));
    EXPECT_TRUE(a.setBaseHeight(2600.0));
    EXPECT_TRUE(a.setCleanupRadius(5.0));
    a.setUseJustificationLineForCleanups(true);
    a.setStyleId(b.wallStyle);
    // The override applies to the wall's end only; the general radius of 5 stays, and both values
    // are checked after reading.
    AecWallCleanupRadiusOverride o;
    o.setJointLocation(AecWallCleanupRadiusOverride::kEnd);
    o.setCleanupRadius(120.0);
    EXPECT_TRUE(a.addWallStyleOverride(o));
    // A new cut line already has two anchors, index 0 and index 1, which are set here. Inserting
    // at 1 moves the end anchor to index 2, so the roof runs from 1200 at the start over 2400 at
    // 2000 to 3200 at the end.
    AecWallCutLine roof(0);
    using A = AecWallCutLineAnchor;
    EXPECT_TRUE(roof.setAnchorAt(0, A(0, A::kFromStart, 1200, A::kFromWallBottom)));
    EXPECT_TRUE(roof.setAnchorAt(1, A(0, A::kFromEnd, 3200, A::kFromWallBottom)));
    EXPECT_TRUE(roof.insertAnchorAt(1, A(2000, A::kFromStart, 2400, A::kFromWallBottom)));
    EXPECT_TRUE(a.setRoofLine(roof));
    a.setDontCleanup(false);
    b.wallA = a.append(&db);

    AecDbWall w;
    // Starts exactly where wall A ends; no call joins the two, the shared point is what the
    // connection query later finds.
    EXPECT_TRUE(w.set(Point3d(6000, 0, 0), Point3d(6000, 4000, 0), Vector3d(0, 0, 1)));
    EXPECT_TRUE(w.setInstanceWidth(175.0));
    EXPECT_TRUE(w.setBaseHeight(2500.0));
    EXPECT_TRUE(w.setJustificationType(AecDbWall::kLeft));
    // Both anchors are 100 above the line's level, so the floor line is level and raised along the
    // whole wall.
    AecWallCutLine floor(0);
    EXPECT_TRUE(floor.setAnchorAt(0, A(0, A::kFromStart, 100, A::kFromLineLevel)));
    EXPECT_TRUE(floor.setAnchorAt(1, A(0, A::kFromEnd, 100, A::kFromLineLevel)));
    EXPECT_TRUE(w.setFloorLine(floor));
    b.wallB = w.append(&db);

    AecDbDoor door;
    door.setLocation(Point3d(1000, 0, 0));
    EXPECT_TRUE(door.setWidth(1010.0));
    EXPECT_TRUE(door.setHeight(2135.0));
    door.setStyleId(b.doorStyle);
    // The anchor refers to the wall by id, so wall A must be in the database by now. Only flipY is
    // set here and only flipX on the window, so that a swap of the two flags would be noticed.
    AecDbAnchorOpeningBaseToWall doorAnchor(b.wallA);
    doorAnchor.setFlipY(true);
    door.setAnchor(doorAnchor);
    b.door = door.append(&db);

    AecDbWindow window;
    window.setLocation(Point3d(6000, 2500, 900));
    EXPECT_TRUE(window.setWidth(1000.0));
    EXPECT_TRUE(window.setHeight(1200.0));
    // With this off, the width and height set above are without the frame, and the rough size adds
    // the style's frame on both sides.
    window.setStoringRoughDimensions(false);
    window.setStyleId(b.windowStyle);
    AecDbAnchorOpeningBaseToWall windowAnchor(b.wallB);
    windowAnchor.setFlipX(true);
    window.setAnchor(windowAnchor);
    b.window = window.append(&db);

    AecDbSpace space;
    space.setName("Wohnen");
    space.setLocation(Point3d(120, 120, 0));
    AecGeProfile profile;
    profile.addRing(AecGeRing({{0, 0}, {5760, 0}, {5760, 3760}, {0, 3760}}));
    // The second ring lies inside the first and counts as a hole: the area is 5760 * 3760 - 500 *
    // 500 = 21407600.
    profile.addRing(AecGeRing({{2000, 2000}, {2500, 2000}, {2500, 2500}, {2000, 2500}}));
    space.setBaseProfile(profile);
    b.space = space.append(&db);

    AecDbPropertySetDef def;
    // Property ids count from 1 in the order the properties are added, which is what the setAt
    // calls below rely on. A property inserted in between would shift the ids after it.
    def.setName("RaumDaten");
    def.addProperty("RoomNr", AecVariant::kBStr);
    def.addProperty("Temperatur", AecVariant::kR8);
    def.addProperty("Personen", AecVariant::kI4);
    def.addProperty("Kennung", AecVariant::kUI4);
    b.definition = def.save(&db);
    b.propertySet = AecDbPropertySet::addPropertySet(b.space, b.definition);
    AecDbPropertySet set;
    EXPECT_TRUE(set.open(b.propertySet));
    EXPECT_TRUE(set.setAt(1, AecVariant::fromString("0.01")));
    EXPECT_TRUE(set.setAt(2, AecVariant::fromDouble(20.5)));
    EXPECT_TRUE(set.setAt(3, AecVariant::fromInt(4)));
    // This value is above 2147483647, the largest signed 32-bit number, so it comes back right
    // only if it is kept as unsigned.
    EXPECT_TRUE(set.setAt(4, AecVariant::fromUInt(3000000000u)));
    EXPECT_TRUE(set.write());

    AecDbCurtainWallLayout curtain;
    EXPECT_TRUE(curtain.setBaseLine(Point3d(0, 4000, 0), Point3d(6000, 4000, 0)));
    EXPECT_TRUE(curtain.setBaseHeight(2600.0));
    b.curtainWall = curtain.append(&db);

    AecsDbMember member;
    // An upright member: start and end differ in z only, by 2600.
    EXPECT_TRUE(member.set(Point3d(3000, 2000, 0), Point3d(3000, 2000, 2600)));
    EXPECT_TRUE(member.setSection(240.0, 300.0));
    b.member = member.append(&db);
    return b;
}

// The same building read from `db`, its objects found by the handles of `made`.
void expectSameHouse(Database& db, const Building& made)
{
    // Handles survive saving and ids do not, so each id goes through its handle. The same lookup
    // works on the database the house was built in, which lets one function check both.
    auto in = [&](ObjectId id) { return db.getObjectId(id.handle()); };

    AecDbWall a;
    // A failed ASSERT leaves this function only; the calling test goes on.
    ASSERT_TRUE(a.open(in(made.wallA)));
    EXPECT_EQ(a.startPoint(), Point3d(0, 0, 0));
    EXPECT_EQ(a.endPoint(), Point3d(6000, 0, 0));
    // Exact comparison is meant: the file must give back the very same double, not a near one.
    EXPECT_EQ(a.width(), 240.0);
    EXPECT_EQ(a.baseHeight(), 2600.0);
    EXPECT_EQ(a.justificationType(), AecDbWall::kBaseline);
    EXPECT_EQ(a.cleanupRadius(), 5.0);
    EXPECT_EQ(a.cleanupRadiusAt(AecWallCleanupRadiusOverride::kEnd), 120.0);
    EXPECT_TRUE(a.useJustificationLineForCleanups());
    EXPECT_FALSE(a.dontCleanup());
    EXPECT_EQ(a.styleId(), in(made.wallStyle));
    AecWallCutLine roof;
    ASSERT_TRUE(a.roofLine(roof));
    ASSERT_EQ(roof.numAnchors(), 3);
    double position = 0.0;
    double height = 0.0;
    // The end anchor was given as 0 from the wall's end; the result is measured from the start,
    // hence 6000 on a wall of that length.
    ASSERT_TRUE(roof.calculateAnchorPositionAt(2, AecWallCutLine::kRoofLine, a, position, height));
    EXPECT_EQ(position, 6000.0);
    EXPECT_EQ(height, 3200.0);
    // Wall A was given no floor line, and reading must not invent one: the call reports false.
    AecWallCutLine none;
    EXPECT_FALSE(a.floorLine(none));
    // The wall was never told of the door; the link was set on the door's anchor alone and is
    // found from the wall's side here.
    EXPECT_EQ(a.getOpeningsFor(false), std::vector<ObjectId>{in(made.door)});

    AecDbWall b;
    ASSERT_TRUE(b.open(in(made.wallB)));
    EXPECT_EQ(b.justificationType(), AecDbWall::kLeft);
    EXPECT_EQ(b.width(), 175.0);
    AecWallCutLine floor;
    ASSERT_TRUE(b.floorLine(floor));
    // Wall B is 4000 long, so its end anchor lies at 4000, and 100 from the line's level gives the
    // height.
    ASSERT_TRUE(
        floor.calculateAnchorPositionAt(1, AecWallCutLine::kFloorLine, b, position, height));
    EXPECT_EQ(position, 4000.0);
    EXPECT_EQ(height, 100.0);
    EXPECT_FALSE(b.hasRoofLine());
    EXPECT_EQ(b.getOpeningsFor(false), std::vector<ObjectId>{in(made.window)});

    // Still joined.
    const WallConnectionQuery joined(a);
    // Seen from wall A: the refering side is A's own end, the refered side is the start of B.
    ASSERT_EQ(joined.count(), 1);
    EXPECT_EQ(joined.referedId(0), in(made.wallB));
    EXPECT_EQ(joined.referingType(0), WallConnectionQuery::END);
    EXPECT_EQ(joined.referedType(0), WallConnectionQuery::START);

    AecDbDoor door;
    ASSERT_TRUE(door.open(in(made.door)));
    Point3d first;
    Point3d second;
    ASSERT_TRUE(door.getEndPoints(first, second));
    EXPECT_EQ(first, Point3d(1000, 0, 0));
    // The door runs along A from its location: 1000 + 1010.
    EXPECT_NEAR(second.x, 2010.0, 1e-9);
    // Equals the height that was set, so the door style's frame of 60 is not added; unlike the
    // window, the door was not switched away from rough dimensions.
    EXPECT_NEAR(door.roughHeight(), 2135.0, 1e-9);
    ASSERT_TRUE(door.anchor());
    EXPECT_EQ(door.anchor()->referenceId(), in(made.wallA));
    EXPECT_FALSE(door.anchor()->flipX());
    EXPECT_TRUE(door.anchor()->flipY());
    AecDbOpeningStyle doorStyle(AecDbOpeningStyle::kDoor);
    ASSERT_TRUE(doorStyle.open(door.styleId()));
    EXPECT_STREQ(doorStyle.alternateName(), "Innentür");

    AecDbWindow window;
    ASSERT_TRUE(window.open(in(made.window)));
    EXPECT_FALSE(window.isStoringRoughDimensions());
    EXPECT_NEAR(window.roughWidth(), 1100.0, 1e-9);
    ASSERT_TRUE(window.getEndPoints(first, second));
    EXPECT_NEAR(second.y, 1400.0, 1e-9); // flipped: back along B from 2500
    EXPECT_NEAR(second.z, 900.0, 1e-9);
    EXPECT_TRUE(window.anchor()->flipX());

    AecDbSpace space;
    ASSERT_TRUE(space.open(in(made.space)));
    EXPECT_STREQ(space.name(), "Wohnen");
    EXPECT_EQ(space.location(), Point3d(120, 120, 0));
    ASSERT_EQ(space.baseProfile().numRings(), 2);
    EXPECT_TRUE(space.baseProfile().rings()[1].isContainedBy(space.baseProfile().rings()[0]));
    EXPECT_NEAR(space.baseProfile().area(), 5760.0 * 3760.0 - 500.0 * 500.0, 1e-6);

    AecDictPropertySetDef dict;
    ASSERT_TRUE(archlink::InitAecDict(dict, &db));
    const ObjectId definition = dict.getAt("RaumDaten");
    ASSERT_EQ(definition, in(made.definition));
    AecDbPropertySet set;
    // Finds the set through the space and the definition instead of through its own handle, so the
    // link between them is checked as well.
    ASSERT_TRUE(set.open(AecDbPropertySet::getPropertySet(space.id(), definition)));
    CString text;
    const std::pair<const char*, const char*> values[] = {
        {"RoomNr", "0.01"}, {"Temperatur", "20.5"}, {"Personen", "4"}, {"Kennung", "3000000000"}};
    for (const auto& [name, expected] : values) {
        ASSERT_TRUE(set.getAsString(set.propertyNameToId(name), text)) << name;
        EXPECT_STREQ(text, expected) << name;
    }
    AecVariant value;
    // The text alone would not show whether the number is still unsigned, so its type is checked
    // too.
    ASSERT_TRUE(set.getAt(set.propertyNameToId("Kennung"), value));
    EXPECT_EQ(value.vt(), AecVariant::kUI4);

    AecDbCurtainWallLayout curtain;
    ASSERT_TRUE(curtain.open(in(made.curtainWall)));
    EXPECT_EQ(curtain.baseCurveType(), 0);
    EXPECT_EQ(curtain.startPoint(), Point3d(0, 4000, 0));
    // The direction has length 1: the base line's (6000, 0, 0) divided by its length.
    EXPECT_EQ(curtain.direction(), Vector3d(1, 0, 0));
    EXPECT_EQ(curtain.length(), 6000.0);
    EXPECT_EQ(curtain.baseHeight(), 2600.0);

    AecsDbMember member;
    ASSERT_TRUE(member.open(in(made.member)));
    EXPECT_EQ(member.endPoint(), Point3d(3000, 2000, 2600));
    // For this upright member the section's width of 240 lies along x.
    EXPECT_EQ(member.bodyExtents().maxPoint().x - member.bodyExtents().minPoint().x, 240.0);

    AecDbWallStyle style;
    ASSERT_TRUE(style.open(AecDbWallStyle::find(&db, "Mauerwerk 240")));
    // The components keep the order they were added in: Putz is 0, Mauerwerk is 1.
    ASSERT_EQ(style.components().size(), 2u);
    EXPECT_STREQ(style.components()[1].name, "Mauerwerk");
    EXPECT_EQ(style.components()[1].width, 240.0);
}

TEST(ArchBuilding, SmallBuildingComesBackEqualSavesByteIdenticalAndReadsElsewhere)
{
    win::test::TempDir dir;
    Database db;
    const Building made = buildSmallHouse(db);
    for (const ObjectId id : {made.wallA, made.wallB, made.door, made.window, made.space,
                              made.propertySet, made.curtainWall, made.member})
        ASSERT_FALSE(id.isNull());
    // Checked before saving as well, so that a fault in building the house is not taken for one in
    // the DXF file.
    expectSameHouse(db, made);

    const auto first = dir.path() / "haus.dxf";
    std::unique_ptr<Database> reopened = host::dxf::test::saveAndReopen(db, first);
    ASSERT_TRUE(reopened);
    expectSameHouse(*reopened, made);

    const auto second = dir.path() / "haus-wieder.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(*reopened, second).ok());
    // The second file is written from what was read out of the first, so equal bytes mean that
    // reading and writing again changed nothing in the file, neither a value nor the order.
    EXPECT_EQ(roundTripFile(first), roundTripFile(second));

    // Another reader sees plain entities: the walls' pieces, the openings and the space as
    // closed polylines, the curtain wall and the member as lines.
    auto dxfNameOf = [&](ObjectId id) {
        // An object that is missing or no entity gives an empty name, which fails the comparison
        // instead of using a null pointer.
        ObjectPtr<host::db::Entity> e(reopened->getObjectId(id.handle()));
        return e ? std::string(e->dxfName()) : std::string();
    };
    // Once read, the wall is a wall object again, while the file holds it as polylines; the loop
    // below checks the file's side.
    EXPECT_EQ(dxfNameOf(made.wallA), "AEC_WALL");
    EXPECT_EQ(dxfNameOf(made.door), "LWPOLYLINE");
    EXPECT_EQ(dxfNameOf(made.space), "LWPOLYLINE");
    EXPECT_EQ(dxfNameOf(made.curtainWall), "LINE");
    EXPECT_EQ(dxfNameOf(made.member), "LINE");
    // In the file itself no entity is of a type other programs would not know.
    std::ifstream file(first);
    std::string code;
    std::string value;
    int entities = 0;
    int lwpolylines = 0;
    // DXF text is pairs of lines, a group code and its value. Reading both at once keeps a value
    // of 0 from being taken for a code.
    while (std::getline(file, code) && std::getline(file, value)) {
        // A blank code line is skipped first, because std::stoi throws when it finds no digits;
        // leading spaces before a code do not trouble it. Code 0 starts a new item, and its value
        // names the type.
        if (code.find_first_not_of(' ') == std::string::npos || std::stoi(code) != 0)
            continue;
        EXPECT_NE(value, "AEC_WALL");
        ++entities;
        lwpolylines += value == "LWPOLYLINE" ? 1 : 0;
    }
    // The count takes in every item with code 0, section marks included; it only guards against a
    // file in which the loop found nothing.
    EXPECT_GT(entities, 0);
    // The two walls cut at their openings: the first by the door into two pieces, the second by
    // the window into four (before it, its sill, its lintel, after it); the two openings, the
    // door's leaf and the window's frame; the space.
    EXPECT_EQ(lwpolylines, 11);

    // The pre-wall search still cuts the walls kept this way, as the host shows them: joined at
    // their corner, each with its two faces and the end line of its free end.
    const auto lines = archlink::getLineSetInPlane(
        host::geom::Plane(Point3d(0, 0, 1000), Vector3d(0, 0, 1)),
        std::vector<ObjectId>{reopened->getObjectId(made.wallA.handle()),
                              reopened->getObjectId(made.wallB.handle())},
        {});
    // Two walls with two faces and one end line each. The plane at 1000 also passes through the
    // door and the window, yet the count leaves the faces unbroken there.
    EXPECT_EQ(lines.size(), 6u);
}

} // namespace
