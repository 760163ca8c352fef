// RoomSearch run by a new user on an architect's drawing: a house of two stacked storeys with
// architecture walls, doors and windows, storey outlines, room contours and the room names as
// plain texts. The capture finds the six rooms with their names and areas, labels them on the
// room-number layers, lowers a contour drawn a little too high, and reports the contour that lies
// outside the house.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/HousedeskHouse.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecInit.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/housedesk/HousedeskTestDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

struct tRoomSearchE2eLabel {
    std::string name;
    std::string layer;
    Point3d at;
};

std::vector<tRoomSearchE2eLabel> roomSearchE2eLabels(const host::db::Database& db)
{
    std::vector<tRoomSearchE2eLabel> labels;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref || ref->blockName() != "GMRoomLabel")
            continue;
        tRoomSearchE2eLabel label{"", ref->layer(), ref->position()};
        for (ObjectId a : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a);
                attribute && attribute->tag() == "RNAME")
                label.name = attribute->textString();
        labels.push_back(label);
    }
    return labels;
}

// The building records of a drawing by id, with the ids below each record in the order made.
struct tRoomSearchE2eRecords {
    std::map<ObjectId, std::unique_ptr<tvxGTecBaseRecord>> byId;
    std::map<ObjectId, std::vector<ObjectId>> below;
    std::vector<ObjectId> projects;

    explicit tRoomSearchE2eRecords(host::db::Database& db)
    {
        for (auto& record : housedesk::test::housedeskTestBuildingRecords(&db)) {
            const ObjectId id = record->id();
            if (record->kind() == tvxGTecKind::Projekt)
                projects.push_back(id);
            else
                below[record->getParentId()].push_back(id);
            byId[id] = std::move(record);
        }
    }
    const tvxGTecBaseRecord& at(ObjectId id) const { return *byId.at(id); }
    std::vector<std::string> namesBelow(ObjectId id) const
    {
        std::vector<std::string> names;
        if (below.count(id))
            for (ObjectId child : below.at(id))
                names.emplace_back(at(child).getName().GetString());
        return names;
    }
    // The one record below `parent` named `name`; null when there is none.
    ObjectId child(ObjectId parent, const char* name) const
    {
        if (below.count(parent))
            for (ObjectId id : below.at(parent))
                if (at(id).getName() == CString(name))
                    return id;
        return ObjectId();
    }
    const tvxGTecRaumbauteilRecord& component(ObjectId id) const
    {
        return static_cast<const tvxGTecRaumbauteilRecord&>(at(id));
    }
};

TEST(HousedeskRoomSearch, FindsTheSixRoomsOfATwoStoreyHouseWithNamesAreasAndWalls)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus-architekt.dxf";
    ASSERT_NO_FATAL_FAILURE(e2e::roomSearchE2eWriteHouse(input));
    const fs::path output = folder / "haus-erfasst.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Uebereinander=1\n"
                             "RoomSearch\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // Areas by hand: net between the wall faces, gross up to partition axes and outer faces.
    // Wohnen 4702.5 x 7520 = 35.36 m², gross 5000 x 8000; Küche 4702.5 x 4702.5 = 22.11 m²,
    // gross 5000 x 5000; Bad 4702.5 x 2702.5 = 12.71 m², gross 5000 x 3000. Upstairs Schlafen
    // 5702.5 x 7520 = 42.88 m², gross 6000 x 8000; Kind 1 3702.5 x 2702.5 = 10.01 m², gross
    // 4000 x 3000; Flur 3702.5 x 4702.5 = 17.41 m², gross 4000 x 5000.
    EXPECT_TRUE(result.hasLine("Erdgeschoss:\n"
                               "  Wohnen: 35.36 m² netto, 40.00 m² brutto, 4 Wände\n"
                               "  Küche: 22.11 m² netto, 25.00 m² brutto, 4 Wände\n"
                               "  Bad: 12.71 m² netto, 15.00 m² brutto, 4 Wände\n"
                               "1. Obergeschoss:\n"
                               "  Schlafen: 42.88 m² netto, 48.00 m² brutto, 4 Wände\n"
                               "  Kind 1: 10.01 m² netto, 12.00 m² brutto, 4 Wände\n"
                               "  Flur: 17.41 m² netto, 20.00 m² brutto, 4 Wände\n"
                               "Erfasste Räume: 6\n"))
        << result.transcript;
    // What the capture could not take, and what it mended, in the report navigator.
    EXPECT_TRUE(result.hasLine("Automatische Erfassung: Raumkontur befindet sich nicht "
                               "innerhalb eines Geschossumrisses."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Automatische Erfassung: Z-Koordinate der Kontur wurde korrigiert."))
        << result.transcript;

    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::map<std::string, tRoomSearchE2eLabel> byName;
    for (const tRoomSearchE2eLabel& label : roomSearchE2eLabels(*drawing))
        byName[label.name] = label;
    ASSERT_EQ(byName.size(), 6u);
    // Each label at the centre of its room, 5 mm above the floor, on its storey's room-number
    // layer.
    const struct {
        const char* name;
        double x, y, z;
        const char* storey;
    } expected[] = {
        {"Wohnen", 2591.25, 4000, 5, "EG"},        {"Küche", 7408.75, 5408.75, 5, "EG"},
        {"Bad", 7408.75, 1591.25, 5, "EG"},        {"Schlafen", 6908.75, 4000, 2755, "OG1"},
        {"Kind 1", 2091.25, 6408.75, 2755, "OG1"}, {"Flur", 2091.25, 2591.25, 2755, "OG1"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(byName.count(e.name), 1u);
        const tRoomSearchE2eLabel& label = byName[e.name];
        EXPECT_NEAR(label.at.x, e.x, 1e-6);
        EXPECT_NEAR(label.at.y, e.y, 1e-6);
        EXPECT_NEAR(label.at.z, e.z, 1e-6);
        EXPECT_EQ(label.layer.rfind(e.storey, 0), 0u) << label.layer;
        EXPECT_NE(label.layer.find("RAUMNR"), std::string::npos) << label.layer;
    }
    // The contour drawn too high now lies on the upper floor.
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int lowered = 0;
    for (ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (!area.open(id) || area.outline().empty() || area.outline()[0].x != 240 ||
            area.outline()[0].y != 5057.5)
            continue;
        for (const Point3d& p : area.outline())
            EXPECT_DOUBLE_EQ(p.z, 2750.0);
        ++lowered;
    }
    EXPECT_EQ(lowered, 1);

    // The building records: project > building > section > every framework storey > one flat
    // per storey with rooms > rooms > floors, ceilings, walls > openings.
    const tRoomSearchE2eRecords records(*drawing);
    ASSERT_EQ(records.projects.size(), 1u);
    const ObjectId project = records.projects[0];
    EXPECT_EQ(records.at(project).getName(), CString("Projekt"));
    const ObjectId house = records.child(project, "Gebäude");
    ASSERT_FALSE(house.isNull());
    EXPECT_EQ(records.namesBelow(house), std::vector<std::string>{"Bauabschnitt 1"});
    const ObjectId section = records.child(house, "Bauabschnitt 1");
    EXPECT_EQ(records.namesBelow(section).size(), 5u);
    const ObjectId ground = records.child(section, "Erdgeschoss");
    const ObjectId upper = records.child(section, "1. Obergeschoss");
    ASSERT_FALSE(ground.isNull());
    ASSERT_FALSE(upper.isNull());
    // Rooms without flat names: one flat per storey, counted over the storeys.
    EXPECT_EQ(records.namesBelow(ground), std::vector<std::string>{"Wohnung 1"});
    EXPECT_EQ(records.namesBelow(upper), std::vector<std::string>{"Wohnung 2"});
    const ObjectId groundFlat = records.child(ground, "Wohnung 1");
    const ObjectId upperFlat = records.child(upper, "Wohnung 2");
    EXPECT_EQ(records.namesBelow(groundFlat), (std::vector<std::string>{"Wohnen", "Küche", "Bad"}));
    EXPECT_EQ(records.namesBelow(upperFlat),
              (std::vector<std::string>{"Schlafen", "Kind 1", "Flur"}));

    // Ground floors against the ground: the gross share and the net area (mm²).
    const struct {
        const char* name;
        double net, gross;
    } floors[] = {
        {"Wohnen", 4702.5 * 7520, 5000 * 8000},
        {"Küche", 4702.5 * 4702.5, 5000 * 5000},
        {"Bad", 4702.5 * 2702.5, 5000 * 3000},
    };
    for (const auto& f : floors) {
        SCOPED_TRACE(f.name);
        const ObjectId room = records.child(groundFlat, f.name);
        ASSERT_FALSE(room.isNull());
        const auto& record = static_cast<const tvxGTecRaumRecord&>(records.at(room));
        EXPECT_NEAR(record.netArea, f.net, 1e-3);
        EXPECT_NEAR(record.grossArea, f.gross, 1e-3);
        ASSERT_FALSE(record.getChildIds().empty());
        const auto& floor = records.component(record.getChildIds()[0]);
        EXPECT_EQ(floor.art, 14);
        EXPECT_EQ(floor.lastValue, 2);
        EXPECT_NEAR(floor.values[2], f.gross, 1e-3);
        EXPECT_NEAR(floor.values[3], f.net, 1e-3);
        EXPECT_EQ(record.getChildIds(), records.below.at(room));
    }
    // The project: 80 m² on the ground, the house's 36 m perimeter.
    const auto& projectRecord = static_cast<const tvxGTecProjektRecord&>(records.at(project));
    EXPECT_NEAR(projectRecord.getA(), 80e6, 1e-3);
    EXPECT_NEAR(projectRecord.getP(), 36000, 1e-6);

    // Upstairs the ceilings lie under the roof: against the outside.
    const ObjectId bedroom = records.child(upperFlat, "Schlafen");
    ASSERT_FALSE(bedroom.isNull());
    int roofs = 0;
    for (ObjectId id : records.below.at(bedroom)) {
        const auto& c = records.component(id);
        if (c.art != 4)
            continue;
        ++roofs;
        EXPECT_EQ(c.lastValue, 0);
        EXPECT_NEAR(c.values[3], 5702.5 * 7520, 1e-3);
    }
    EXPECT_EQ(roofs, 1);

    // The living room's south wall, facing south, with its window on the inner face.
    const ObjectId living = records.child(groundFlat, "Wohnen");
    const tvxGTecRaumbauteilRecord* south = nullptr;
    int partitions = 0;
    for (ObjectId id : records.below.at(living)) {
        const auto& c = records.component(id);
        if (c.art == 3 && c.art2 == 5)
            south = &c;
        if (c.art == 7) {
            ++partitions;
            EXPECT_EQ(c.lastValue, 3);
        }
    }
    EXPECT_GE(partitions, 1);
    ASSERT_NE(south, nullptr);
    EXPECT_NEAR(south->values[0], 5000, 1e-6); // length from the outer face to the axis
    EXPECT_NEAR(south->values[1], 2550, 1e-6);
    EXPECT_EQ(south->lastValue, 0);
    ASSERT_EQ(records.below.count(south->id()), 1u);
    ASSERT_EQ(records.below.at(south->id()).size(), 1u);
    const auto& window = records.component(records.below.at(south->id())[0]);
    EXPECT_EQ(window.art, 1);
    EXPECT_EQ(window.art2, 10);
    EXPECT_NEAR(window.values[0], 1250, 1e-6); // height first
    // Then the width, rounded up to the standard opening widths.
    EXPECT_NEAR(window.values[1], 1510, 1e-6);
    EXPECT_NEAR(window.values[2], 1510 * 1250, 1e-3);
    EXPECT_NEAR(window.values[3], 1.0, 1e-12);
    std::vector<Point3d> outline;
    window.getKonturPoints(outline, false);
    const Point3d expectedWindow[] = {
        {1500, 240, 900}, {3000, 240, 900}, {3000, 240, 2150}, {1500, 240, 2150}};
    ASSERT_EQ(outline.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(outline[i].distanceTo(expectedWindow[i]), 0.0, 1e-6) << i;

    e2e::checkDrawingAndPicture(output, "room_search.png");
}

TEST(HousedeskRoomSearch, AColumnStandingInARoomIsNoFloorOfIt)
{
    // The house with a column of 1 x 1 m in the living room: a hole of its room contour.
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus-stuetze.dxf";
    ASSERT_NO_FATAL_FAILURE(e2e::roomSearchE2eWriteHouse(input));
    {
        auto drawing = e2e::readDrawing(input);
        ASSERT_NE(drawing, nullptr);
        ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        const std::vector<ObjectId> ids = space->entityIds();
        space.close();
        int holed = 0;
        for (ObjectId id : ids) {
            tvxDbContourArea area;
            if (!area.open(id) || area.getType() != tvxDbContourArea::kRoom ||
                !area.flaeche().isPointInside({2500, 4000, 0}, false, true, false))
                continue;
            area.addLoch({{2000, 3500, 0}, {3000, 3500, 0}, {3000, 4500, 0}, {2000, 4500, 0}});
            ASSERT_TRUE(area.write());
            ++holed;
        }
        ASSERT_EQ(holed, 1);
        ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, input).ok());
    }
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), "#desktop DlgDrawingMode | Uebereinander=1\nRoomSearch\n",
        {"-i", input.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // 35.36 m² between the wall faces less the column's square metre; the gross area stays.
    EXPECT_TRUE(result.hasLine("  Wohnen: 34.36 m² netto, 40.00 m² brutto, 4 Wände\n"))
        << result.transcript;
}

// A wall of the drawing running 25 km across the plan, far off the house: the look-up grid of
// the walls does not lay it into the 13 million cells of its box, and the house's rooms are
// found as ever, within a run's ordinary time and memory.
TEST(HousedeskRoomSearch, AWallAcrossKilometresFarOffTheHouseLeavesItsRoomsAsTheyAre)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus-fernwand.dxf";
    ASSERT_NO_FATAL_FAILURE(e2e::roomSearchE2eWriteHouse(input));
    {
        auto drawing = e2e::readDrawing(input);
        ASSERT_NE(drawing, nullptr);
        e2e::roomSearchE2eWall(*drawing, {1e6, 1e6, 0}, {1.9e7, 1.9e7, 0}, 240);
        ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, input).ok());
    }
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), "#desktop DlgDrawingMode | Uebereinander=1\nRoomSearch\n",
        {"-i", input.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::expectWithinGuards(result, "room search beside a wall 25 km long",
                            20.0 * e2e::kInstrumentedTime,
                            static_cast<long>(300 * e2e::kInstrumentedMemory));
    EXPECT_TRUE(result.hasLine("  Wohnen: 35.36 m² netto, 40.00 m² brutto, 4 Wände\n"))
        << result.transcript;
}

} // namespace
