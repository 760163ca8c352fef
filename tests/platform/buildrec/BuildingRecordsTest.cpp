// The building records and contour areas: a record tree and areas saved to DXF and read back
// equal, links to labels and markers included; what another reader sees; refused and damaged data.
#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/win/TempDir.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using Loop = tvxDbBaseArea::Loop;

// Puts the text into model space. A failed append comes back as a null id instead of a failed
// expectation, and the space is closed again on return, before the caller goes on.
ObjectId buildrecAppendText(Database& db, const Point3d& at, const char* text)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    auto id = space->appendEntity(std::make_unique<host::db::Text>(at, text));
    return id ? *id : ObjectId();
}

// What the independent reader says of the file; empty when it is clean.
std::string buildrecIndependentCheck(const std::filesystem::path& path)
{
    const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
    // The checker's own output is returned rather than a yes or no, so comparing it with "" prints
    // the complaint in the failure message.
    return check.exitCode == 0 ? std::string() : check.output;
}

// Writes the drawing and reads it into a second, separate database. Ids of the first database do
// not apply to the result; objects are found again by their handles, which the file keeps. EXPECT
// is used because a gtest ASSERT cannot stand in a function that returns a value.
std::unique_ptr<Database> buildrecSaveAndReopen(const Database& db,
                                                const std::filesystem::path& path)
{
    auto saved = host::dxf::writeDxfFile(db, path);
    EXPECT_TRUE(saved.ok());
    auto read = host::dxf::readDxfFile(path);
    EXPECT_TRUE(read.ok());
    // A failed read gives a null pointer, which the caller has to test before using the database.
    return read.ok() ? std::move(*read) : nullptr;
}

// Areas and markers come first because the records link to their ids, and each parent record is
// added before its child because the child needs the parent's id. After the reload the same
// objects are looked up by handle and compared with what was set.
TEST(BuildingRecords, TreeAndAreasComeBackEqualFromDxfAndReadCleanElsewhere)
{
    win::test::TempDir dir;
    Database db;
    const Point3d labelAt(4000, 5500, 0);
    const ObjectId label = buildrecAppendText(db, labelAt, "Bad");

    // A room contour with a shaft hole and its label; a storey outline with its reference point.
    tvxDbContourArea room;
    room.setType(tvxDbContourArea::kRoom);
    // A rectangle of 4000 by 5000 at height 100. These numbers return below as the area of 20 and
    // the polyline's elevation of 100.
    room.setContour({{2000, 3000, 100}, {6000, 3000, 100}, {6000, 8000, 100}, {2000, 8000, 100}});
    // The hole is 500 by 500 and lies inside the outline, so it takes 0.25 off the 20 of the room.
    room.addHole({{2500, 3500, 100}, {3000, 3500, 100}, {3000, 4000, 100}, {2500, 4000, 100}});
    room.setLabelId(label);
    // A new drawing has no layer of this name, so a non-null id here means that the call makes the
    // layer when it is missing.
    ASSERT_FALSE(tvxLayerUtil::getLayerId("EG_RAUMKONT", 7, &db).isNull());
    const ObjectId roomId = room.append(&db, "EG_RAUMKONT");
    ASSERT_FALSE(roomId.isNull());
    tvxDbContourArea storey;
    storey.setType(tvxDbContourArea::kStorey);
    storey.setContour({{0, 0, 0}, {10000, 0, 0}, {10000, 9000, 0}, {0, 9000, 0}});
    // The reference point is set to the origin on purpose on the storey alone; the room goes
    // without one, and the check on the reloaded room tells "none" from "set".
    storey.setRefPoint(Point3d(0, 0, 0));
    ASSERT_FALSE(storey.append(&db).isNull());
    // A wall face standing upright, its normal turned into the room.
    tvxDbMarkerArea marker;
    marker.setKontur(
        {{2000, 3000, 100}, {6000, 3000, 100}, {6000, 3000, 2700}, {2000, 3000, 2700}});
    // The corners run along +x and then up, which by the right-hand rule gives a normal towards
    // -y. The point given has y = 5000, beyond the face at y = 3000, so the normal has to turn to
    // +y.
    marker.setNormalToBeOnThisSide(Point3d(4000, 5000, 1000));
    const ObjectId markerId = marker.append(&db);
    ASSERT_FALSE(markerId.isNull());
    // The wall record below copies this normal, so it is checked before it is used there.
    EXPECT_NEAR(marker.normal().y, 1.0, 1e-12);

    // Project / building / section / storey / flat / room / component / sub-component.
    tvxGTecProjektRecord project;
    project.setName("Projekt");
    project.setA(120.5);
    project.setP(44.0);
    const ObjectId projectId = tvxGTecProjektManager::instance().add(project, &db);
    ASSERT_FALSE(projectId.isNull());
    tvxGTecGebaeudeRecord building;
    building.setName("Gebäude");
    building.setParentId(projectId);
    building.setLevel(1);
    const ObjectId buildingId = tvxGTecGebaeudeManager::instance().add(building, &db);
    tvxGTecRaumRecord raum;
    raum.setName("Bad");
    raum.setParentId(buildingId);
    // Section, storey and flat are left out, so the room hangs directly under the building. Its
    // level still follows the full list counted from the project as 0: building 1, section 2,
    // storey 3, flat 4, room 5.
    raum.setLevel(5);
    raum.number = "0.12";
    raum.heatTemp = 24.0;
    raum.coolTemp = 26.0;
    raum.height = 2600.0;
    raum.netArea = 20.0;
    raum.labelId = label;
    raum.setExtents(host::geom::Extents3d(Point3d(2000, 3000, 100), Point3d(6000, 8000, 2700)));
    const ObjectId raumId = tvxGTecRaumManager::instance().add(raum, &db);
    tvxGTecRaumbauteilRecord wall;
    wall.setName("Wand");
    wall.setParentId(raumId);
    wall.art = 3;
    wall.values[2] = 0.24;
    wall.normal = marker.normal();
    // The record keeps its own copy of the four corners beside the link to the marker, and both
    // are compared after the reload.
    wall.setKonturPoints(marker.outline(), true);
    wall.markerId = markerId;
    const ObjectId wallId = tvxGTecRaumbauteilManager::instance().add(wall, &db);
    // A door uses the same class as the wall; the constructor's true and the other manager,
    // tvxGTecSubbauteilManager, are what set it apart as a sub-component.
    tvxGTecRaumbauteilRecord door(true);
    door.setName("Tür");
    door.setParentId(wallId);
    const ObjectId doorId = tvxGTecSubbauteilManager::instance().add(door, &db);
    // Only the last id is asserted here. The ids of the parents are tested in the loop below,
    // where tvxGTecKindOf has to recognise each of them.
    ASSERT_FALSE(doorId.isNull());
    // Children are linked by opening the parent, adding, writing back.
    for (auto [parentId, child] : {std::pair{projectId, buildingId},
                                   {buildingId, raumId},
                                   {raumId, wallId},
                                   {wallId, doorId}}) {
        // The loop knows only ids, so the kind is asked for first and an empty record of the
        // matching class is made to read it; a record object of another kind would refuse the id.
        tvxGTecKind kind;
        ASSERT_TRUE(tvxGTecKindOf(parentId, kind));
        auto parent = tvxGTecMakeRecord(kind);
        // The stored fields are read before the child is added, so that write() puts them back
        // together with the new link. Writing without opening would not carry over the name,
        // values and parent set above.
        ASSERT_TRUE(parent->open(parentId));
        parent->addChild(child);
        ASSERT_TRUE(parent->write());
    }

    const auto path = dir.path() / "gebaeude.dxf";
    const auto back = buildrecSaveAndReopen(db, path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(buildrecIndependentCheck(path), "");

    // The records, by the same handles, with every field and link.
    ASSERT_EQ(tvxGTecProjektManager::instance().getCount(back.get()), 1);
    ASSERT_EQ(tvxGTecRaumManager::instance().getCount(back.get()), 1);
    // The storey outline added above is an area and not a storey record, so this manager has
    // nothing to count.
    EXPECT_EQ(tvxGTecGeschossManager::instance().getCount(back.get()), 0);
    tvxGTecProjektRecord project2;
    // Index 0 is valid because the count was asserted to be 1 just before.
    ASSERT_TRUE(project2.open(tvxGTecProjektManager::instance().newIterator(back.get())[0]));
    EXPECT_EQ(project2.getName(), CString("Projekt"));
    EXPECT_DOUBLE_EQ(project2.getA(), 120.5);
    EXPECT_DOUBLE_EQ(project2.getP(), 44.0);
    ASSERT_EQ(project2.getChildIds().size(), 1u);
    tvxGTecRaumRecord raum2;
    ASSERT_TRUE(raum2.open(tvxGTecRaumManager::instance().newIterator(back.get())[0]));
    // Handles are compared and not ids, since the two ids belong to different databases.
    EXPECT_EQ(raum2.id().handle(), raumId.handle());
    EXPECT_EQ(raum2.getParentId().handle(), buildingId.handle());
    EXPECT_EQ(raum2.getLevel(), 5);
    EXPECT_EQ(raum2.number, CString("0.12"));
    EXPECT_DOUBLE_EQ(raum2.heatTemp, 24.0);
    EXPECT_DOUBLE_EQ(raum2.coolTemp, 26.0);
    EXPECT_DOUBLE_EQ(raum2.height, 2600.0);
    EXPECT_DOUBLE_EQ(raum2.netArea, 20.0);
    EXPECT_EQ(raum2.labelId.handle(), label.handle());
    EXPECT_EQ(raum2.getExtents().maxPoint().z, 2700.0);
    tvxGTecRaumbauteilRecord wall2;
    // The wall is reached through the room's child list, which tests the link made in the loop;
    // at() throws on an empty list and so fails the test.
    ASSERT_TRUE(wall2.open(raum2.getChildIds().at(0)));
    EXPECT_EQ(wall2.art, 3);
    EXPECT_DOUBLE_EQ(wall2.values[2], 0.24);
    EXPECT_EQ(wall2.markerId.handle(), markerId.handle());
    std::vector<Point3d> points;
    wall2.getKonturPoints(points, true);
    // The marker has four corners and five points come back with the flag set, so code that counts
    // corners must not take this size for their number.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_TRUE(points[2].isEqualTo(marker.outline()[2]));
    std::vector<ObjectId> components;
    // The walk starts at the project and has to pass building and room, neither of which is a
    // component, before it meets the wall and, one step deeper, the door.
    tvxGTecProjektManager::instance().collectComponentIds(project2.id(), components);
    EXPECT_EQ(components.size(), 2u); // the wall and the door in it

    // The areas: outline, hole, type, label, reference point; the marker upright again.
    tvxDbContourArea room2;
    ASSERT_TRUE(room2.open(back->getObjectId(roomId.handle())));
    EXPECT_EQ(room2.getType(), tvxDbContourArea::kRoom);
    // The outline is loop 0 and the hole loop 1.
    ASSERT_EQ(room2.loops().size(), 2u);
    EXPECT_TRUE(room2.outline()[2].isEqualTo(Point3d(6000, 8000, 100)));
    EXPECT_TRUE(room2.loops()[1][2].isEqualTo(Point3d(3000, 4000, 100)));
    EXPECT_EQ(room2.getLabelId().handle(), label.handle());
    EXPECT_FALSE(room2.hasRefPoint());
    // 4000 x 5000 = 20,000,000 less 500 x 500 = 250,000 leaves 19,750,000, and divided by 1e6 that
    // is 19.75.
    EXPECT_DOUBLE_EQ(room2.flaeche().getArea(true) / 1e6, 20.0 - 0.25);
    tvxDbMarkerArea marker2;
    ASSERT_TRUE(marker2.open(back->getObjectId(markerId.handle())));
    ASSERT_EQ(marker2.outline().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(marker2.outline()[i].isEqualTo(marker.outline()[i])) << i;
    // A marker is no contour area, and the other way round.
    EXPECT_FALSE(tvxDbContourArea().open(back->getObjectId(markerId.handle())));
    // Both wrappers look at the kept kind as well as the entity, so an id that exists is still
    // refused by the wrong class.
    EXPECT_FALSE(tvxDbMarkerArea().open(back->getObjectId(roomId.handle())));

    // Another program sees a closed polyline on the room's layer.
    ObjectPtr<host::db::LwPolyline> plain(back->getObjectId(roomId.handle()));
    ASSERT_TRUE(plain.ok());
    EXPECT_TRUE(plain->isClosed());
    EXPECT_EQ(plain->layer(), "EG_RAUMKONT");
    // A light polyline holds flat points and one elevation, so the z = 100 shared by the room's
    // points ends up here.
    EXPECT_DOUBLE_EQ(plain->elevation(), 100.0);
}

TEST(BuildingRecords, ContourPointEditsRefuseWhatWouldBreakTheArea)
{
    tvxDbContourArea area;
    area.setContour({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    EXPECT_EQ(area.outline().size(), 4u); // the closing point is not kept twice
    // The new point lies 0.1 beside the edge from (0, 0) to (4, 0). It goes in between those two
    // corners, and the index it gets, 1, is returned.
    EXPECT_EQ(area.insertPointOnContour(Point3d(2, -0.1, 0)), 1);
    EXPECT_TRUE(area.outline()[1].isEqualTo(Point3d(2, -0.1, 0)));
    // Moving a corner across the opposite edge would make the outline cross itself.
    EXPECT_FALSE(area.modifyContourPoint(3, Point3d(2, -2, 0), true));
    // A refused move leaves the corner where it was. Index 3 is (4, 4) here because the inserted
    // point has shifted the later corners by one.
    EXPECT_TRUE(area.outline()[3].isEqualTo(Point3d(4, 4, 0)));
    EXPECT_TRUE(area.modifyContourPoint(1, Point3d(2, 0, 0), true));
    EXPECT_TRUE(area.purgeContourPoints(0.001)); // (2, 0) lies on the edge
    EXPECT_EQ(area.outline().size(), 4u);
    // Four points become three, the fewest that enclose an area, so the same call is refused the
    // next time.
    EXPECT_TRUE(area.removeContourPoint(0));
    EXPECT_FALSE(area.removeContourPoint(0)); // three points stay
    EXPECT_FALSE(area.insertContourPoint(7, Point3d()));
    // An index outside the outline is refused with the last argument false as well.
    EXPECT_FALSE(area.modifyContourPoint(-1, Point3d(), false));
    // An outline of two points is not kept.
    Database db;
    tvxDbContourArea line;
    line.setContour({{0, 0, 0}, {4, 0, 0}});
    // The refusal shows up as a null id from append(), so callers have to check it.
    EXPECT_TRUE(line.append(&db).isNull());
}

TEST(BuildingRecords, DamagedKeptDataIsNotTakenForARecordOrArea)
{
    Database db;
    tvxGTecRaumRecord raum;
    raum.setName("Flur");
    const ObjectId id = tvxGTecRaumManager::instance().add(raum, &db);
    ASSERT_FALSE(id.isNull());
    // A storey record object does not read a room.
    EXPECT_FALSE(tvxGTecGeschossRecord().open(id));
    {
        // The inner braces close the record opened for writing before it is opened for reading
        // below.
        ObjectPtr<host::db::XRecord> xrec(id, OpenMode::ForWrite);
        host::db::ResultBuffer data = xrec->data();
        data.resize(data.size() - 3); // cut off in the middle of the room's fields
        ASSERT_TRUE(xrec->setData(data).ok());
    }
    tvxGTecRaumRecord cut;
    // The name serves as a mark: if open() filled fields before it found the data too short, the
    // mark would be gone.
    cut.setName("unverändert");
    EXPECT_FALSE(cut.open(id));
    EXPECT_EQ(cut.getName(), CString("unverändert"));
    // The manager counts and removes the damaged entry too, although no record object can read it,
    // so damaged data does not stay behind.
    EXPECT_EQ(tvxGTecRaumManager::instance().removeAll(&db), 1);
    EXPECT_EQ(tvxGTecRaumManager::instance().getCount(&db), 0);

    // A polyline whose area data are damaged (an unknown type) is no contour area.
    tvxDbContourArea area;
    // A valid type and outline are stored first, so the number changed below is the one reason for
    // the refusal.
    area.setType(tvxDbContourArea::kShaft);
    area.setContour({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const ObjectId areaId = area.append(&db);
    {
        ObjectPtr<host::db::LwPolyline> pline(areaId, OpenMode::ForWrite);
        host::db::ResultBuffer data = pline->xData(kGTecAreaApp);
        // Just this entry is swapped; the others stay as append() wrote them.
        data[2] = host::db::TypedValue(1070, 9);
        ASSERT_TRUE(pline->setXData(data).ok());
    }
    EXPECT_FALSE(tvxDbContourArea().open(areaId));
    // kindOf() still answers although open() refuses, so a known kind does not mean that the area
    // can be read.
    EXPECT_EQ(tvxDbBaseArea::kindOf(areaId), CString("CONTOUR"));
}

// Stands in as a provider: it ignores the id and adds one grip to the list it is given, without
// emptying it first.
int buildrecTestGrips(ObjectId, std::vector<tvxGripData>& grips)
{
    tvxGripData grip;
    grip.name = "corner";
    grip.point = Point3d(1, 2, 0);
    grips.push_back(grip);
    return tvxDbBaseObject::eOk;
}

TEST(BuildingRecords, GripProvidersPerClassCanBeTakenAwayAgain)
{
    std::vector<tvxGripData> grips;
    EXPECT_EQ(tvxDbBaseObject::getGripPoints("tvxTestClass", ObjectId(), grips),
              tvxDbBaseObject::eNotApplicable);
    tvxDbBaseObject::AddFuncGetBaseGripPoints("tvxTestClass", &buildrecTestGrips);
    EXPECT_EQ(tvxDbBaseObject::getGripPoints("tvxTestClass", ObjectId(), grips),
              tvxDbBaseObject::eOk);
    ASSERT_EQ(grips.size(), 1u);
    // Registering a null pointer removes the provider. The table is reached through static calls
    // and outlives this test, so the entry is taken out again.
    tvxDbBaseObject::AddFuncGetBaseGripPoints("tvxTestClass", nullptr);
    EXPECT_EQ(tvxDbBaseObject::getBaseGripPointsFunc("tvxTestClass"), nullptr);
}

} // namespace

namespace {

// The kept groups of a room, a storey and a room component with some fields set.
std::vector<std::unique_ptr<tvxGTecBaseRecord>> buildrecSampleRecords()
{
    // New records are built on each call, so a caller may change what it gets without touching the
    // samples of the next round.
    std::vector<std::unique_ptr<tvxGTecBaseRecord>> records;
    auto raum = std::make_unique<tvxGTecRaumRecord>();
    raum->number = "1.04";
    raum->heatTemp = 20;
    raum->height = 2500;
    raum->netArea = 12.5;
    records.push_back(std::move(raum));
    auto geschoss = std::make_unique<tvxGTecGeschossRecord>();
    geschoss->elevation = 3000;
    geschoss->clearHeight = 2600;
    geschoss->levelNumber = 1;
    records.push_back(std::move(geschoss));
    auto wand = std::make_unique<tvxGTecRaumbauteilRecord>();
    wand->art = 2;
    wand->values[0] = 3.5;
    wand->setKonturPoints({{0, 0, 0}, {4000, 0, 0}, {4000, 0, 2500}}, true);
    records.push_back(std::move(wand));
    return records;
}

} // namespace

TEST(BuildingRecords, KeptNumbersThatAreNoNumbersOrCutShortRecordsLeaveTheRecordAsItWas)
{
    using host::db::ResultBuffer;
    using host::db::TypedValue;
    // Each case damages the kept groups of a sample record; the record that reads them is a
    // copy of a sample with other values, which must keep them.
    const struct {
        const char* what;
        std::function<void(ResultBuffer&)> damage;
    } cases[] = {
        {"cut off after the first real of the kind",
         [](ResultBuffer& d) {
             for (std::size_t i = 0; i < d.size(); ++i)
                 if (d[i].code() == 40) {
                     // Indexes 0 to i + 1 remain: the first real and one group after it. The cut
                     // thus falls inside the kind's own fields and not in front of them.
                     d.resize(i + 2);
                     return;
                 }
         }},
        {"the last real is no number",
         [](ResultBuffer& d) {
             // The test comes before the decrement, so i runs from size - 1 down to 0 without the
             // unsigned index wrapping round.
             for (std::size_t i = d.size(); i-- > 0;)
                 if (d[i].code() == 40) {
                     d[i] = TypedValue(40, std::nan(""));
                     return;
                 }
         }},
        {"the last real is beyond any building",
         [](ResultBuffer& d) {
             for (std::size_t i = d.size(); i-- > 0;)
                 if (d[i].code() == 40) {
                     // 1e300 is a finite number, so a test for NaN and infinity alone would let it
                     // through; a limit on size has to refuse it.
                     d[i] = TypedValue(40, 1e300);
                     return;
                 }
         }},
        {"a point is infinite",
         [](ResultBuffer& d) {
             for (TypedValue& v : d)
                 if (v.code() == 10 || v.code() == 11)
                     v = TypedValue(v.code(), Point3d(0, HUGE_VAL, 0));
             // Room and storey samples may hold no points to spoil, so a pair with an infinite y
             // is put in. Inserting at 5 and 6 does not move index 4, which is set afterwards.
             d.insert(d.begin() + 5, TypedValue(10, Point3d(0, HUGE_VAL, 0)));
             d.insert(d.begin() + 6, TypedValue(11, Point3d(1, 1, 1)));
             d[4] = TypedValue(71, 1);
         }},
    };
    for (const auto& c : cases) {
        // Four kinds of damage on three samples make twelve rounds, each starting from undamaged
        // groups.
        for (const auto& sample : buildrecSampleRecords()) {
            SCOPED_TRACE(std::string(c.what) + ", " + tvxGTecKindKey(sample->kind()));
            ResultBuffer damaged = sample->toData(nullptr);
            c.damage(damaged);
            std::unique_ptr<tvxGTecBaseRecord> live = tvxGTecMakeRecord(sample->kind());
            live->setName("unverändert");
            // The whole content is noted in its kept form, so the comparison after the refusal
            // covers every field that is written, not just the name.
            const ResultBuffer before = live->toData(nullptr);
            EXPECT_FALSE(live->fromData(damaged, nullptr));
            EXPECT_EQ(live->toData(nullptr), before);
        }
    }
    // The undamaged samples read back the same.
    for (const auto& sample : buildrecSampleRecords()) {
        std::unique_ptr<tvxGTecBaseRecord> back = tvxGTecMakeRecord(sample->kind());
        ASSERT_TRUE(back->fromData(sample->toData(nullptr), nullptr));
        // Two records are equal here when they write the same groups, which needs no comparison
        // field by field.
        EXPECT_EQ(back->toData(nullptr), sample->toData(nullptr));
    }
}
