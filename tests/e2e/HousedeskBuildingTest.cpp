// The building manager's pages and small commands run by a new user: the navigator on a captured
// house of two storeys with three rooms each (listing, renaming, room data from the catalogue,
// kept across a save and a new start, the ceilings' markers half transparent), the north arrow
// and the drawing-mode page, and AlignUcs, DeleteRoomMarkers and EditRoomData with what they
// refuse.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

struct tBuildingE2eRoom {
    const char* storey;
    const char* flat;
    const char* name;
    const char* number;
    double x;
    double y;
};

// Two storeys side by side in one drawing, three rooms each, as a room capture leaves them:
// labels of the room-label block and the building records with their links.
const tBuildingE2eRoom kBuildingE2eRooms[] = {
    {"EG", "W1", "Wohnen", "0.03", 1000, 1000}, {"EG", "W1", "Küche", "0.01", 5000, 1000},
    {"EG", "W1", "Bad", "0.02", 9000, 1000},    {"OG", "W2", "Schlafen", "1.01", 1000, 11000},
    {"OG", "W2", "Kind", "1.02", 5000, 11000},  {"OG", "W2", "Flur", "1.03", 9000, 11000},
};

ObjectId buildingE2eAdd(host::db::Database& db, tvxGTecBaseManager& manager,
                        tvxGTecBaseRecord& record, ObjectId parent, int level)
{
    record.setParentId(parent);
    record.setLevel(level);
    const ObjectId id = manager.add(record, &db);
    EXPECT_FALSE(id.isNull());
    if (!parent.isNull()) {
        tvxGTecKind kind;
        EXPECT_TRUE(tvxGTecKindOf(parent, kind));
        auto parentRecord = tvxGTecMakeRecord(kind);
        EXPECT_TRUE(parentRecord->open(parent));
        parentRecord->addChild(id);
        EXPECT_TRUE(parentRecord->write());
    }
    return id;
}

void buildingE2eWriteHouse(const fs::path& path)
{
    host::db::Database db;
    ObjectId block;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("GMRoomLabel"));
    }
    const char* const tags[] = {"RNR", "RNAME", "APARTNAME", "TI", "TIKUEHL"};
    {
        ObjectPtr<host::db::BlockTableRecord> def(block, OpenMode::ForWrite);
        ASSERT_TRUE(def->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-500, -300, 0), Point3d(500, -300, 0))));
        double y = 400;
        for (const char* tag : tags) {
            ASSERT_TRUE(def->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                Point3d(-450, y, 0), "", tag, tag, 120.0)));
            y -= 150;
        }
    }

    tvxGTecProjektRecord project;
    project.setName("Projekt");
    const ObjectId projectId =
        buildingE2eAdd(db, tvxGTecProjektManager::instance(), project, {}, 0);
    tvxGTecGebaeudeRecord building;
    building.setName("Haus");
    const ObjectId buildingId =
        buildingE2eAdd(db, tvxGTecGebaeudeManager::instance(), building, projectId, 1);
    tvxGTecBauabschnittRecord section;
    section.setName("BA 1");
    const ObjectId sectionId =
        buildingE2eAdd(db, tvxGTecBauabschnittManager::instance(), section, buildingId, 2);
    std::map<std::string, ObjectId> flats;
    for (const auto& [storeyName, flatName] : {std::pair{"EG", "W1"}, {"OG", "W2"}}) {
        tvxGTecGeschossRecord storey;
        storey.setName(storeyName);
        const ObjectId storeyId =
            buildingE2eAdd(db, tvxGTecGeschossManager::instance(), storey, sectionId, 3);
        tvxGTecWohnungRecord flat;
        flat.setName(flatName);
        flats[flatName] = buildingE2eAdd(db, tvxGTecWohnungManager::instance(), flat, storeyId, 4);
    }

    for (const tBuildingE2eRoom& r : kBuildingE2eRooms) {
        ObjectId label;
        {
            ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
            label = *space->appendEntity(
                std::make_unique<host::db::BlockReference>(Point3d(r.x, r.y, 0), block));
        }
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForWrite);
        double y = r.y + 400;
        for (const char* tag : tags) {
            const std::string text = std::string(tag) == "RNR"         ? r.number
                                     : std::string(tag) == "RNAME"     ? r.name
                                     : std::string(tag) == "APARTNAME" ? r.flat
                                     : std::string(tag) == "TI"        ? "20°C"
                                                                       : "24°C";
            ASSERT_TRUE(ref->appendAttribute(
                std::make_unique<host::db::Attribute>(Point3d(r.x - 450, y, 0), text, tag, 120.0)));
            y -= 150;
        }
        ref.close();
        tvxGTecRaumRecord room;
        room.setName(r.name);
        room.number = r.number;
        room.heatTemp = 20.0;
        room.labelId = label;
        buildingE2eAdd(db, tvxGTecRaumManager::instance(), room, flats[r.flat], 5);
    }
    // A label that no room record knows (a room drawn after the capture).
    {
        ObjectId label;
        {
            ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
            label = *space->appendEntity(
                std::make_unique<host::db::BlockReference>(Point3d(13000, 1000, 0), block));
        }
        ObjectPtr<host::db::BlockReference> ref(label, OpenMode::ForWrite);
        ASSERT_TRUE(ref->appendAttribute(std::make_unique<host::db::Attribute>(
            Point3d(12550, 1250, 0), "Lager", "RNAME", 120.0)));
    }
    // The ground floor's storey outline, a contour area without a label.
    tvxDbContourArea outline;
    outline.setContour({Point3d(-1000, -1000, 0), Point3d(11000, -1000, 0), Point3d(11000, 3000, 0),
                        Point3d(-1000, 3000, 0)});
    outline.setType(tvxDbContourArea::kStorey);
    ASSERT_FALSE(outline.append(&db, "0").isNull());
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

// The attributes of the label at (x, y), by tag.
std::map<std::string, std::string> buildingE2eLabel(const host::db::Database& db, double x,
                                                    double y)
{
    std::map<std::string, std::string> texts;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref || std::fabs(ref->position().x - x) > 1e-6 ||
            std::fabs(ref->position().y - y) > 1e-6)
            continue;
        for (ObjectId a : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                texts[attribute->tag()] = attribute->textString();
    }
    return texts;
}

std::vector<std::string> buildingE2eRoomNames(host::db::Database& db)
{
    std::vector<std::string> names;
    for (ObjectId id : tvxGTecRaumManager::instance().newIterator(&db)) {
        tvxGTecRaumRecord room;
        if (room.open(id))
            names.push_back(room.number.str() + " " + room.getName().str());
    }
    return names;
}

TEST(HousedeskBuilding, NavigatorRenamesARoomAndEditsItsRoomDataKeptAcrossAReopen)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus.dxf";
    ASSERT_NO_FATAL_FAILURE(buildingE2eWriteHouse(input));
    const fs::path output = folder / "haus-bearbeitet.dxf";
    const std::string script =
        "#desktop show DlgGebaeudeTree\n"
        "#desktop DlgGebaeudeTree | Baum=EG\\0.01 Küche | @umbenennen=Wohnküche\n"
        "#dialog CDlgRoomData | Raumtyp=Büro | Heiztemperatur=21.5 | OK\n"
        "#desktop DlgGebaeudeTree | Baum=EG\\0.01 Wohnküche | @rechtsklick\n"
        "#desktop show DlgGebaeudeTree\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Storeys in their order, the rooms of each sorted by number and name.
    EXPECT_TRUE(result.hasLine("    EG\n"
                               "      0.01 Küche\n"
                               "      0.02 Bad\n"
                               "      0.03 Wohnen\n"
                               "    OG\n"
                               "      1.01 Schlafen\n"
                               "      1.02 Kind\n"
                               "      1.03 Flur\n"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("    EG\n"
                               "      0.01 Wohnküche\n"
                               "      0.02 Bad\n"))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto checkKept = [](const fs::path& drawingFile) {
        SCOPED_TRACE(drawingFile.string());
        auto drawing = e2e::readDrawing(drawingFile);
        ASSERT_NE(drawing, nullptr);
        const auto kitchen = buildingE2eLabel(*drawing, 5000, 1000);
        EXPECT_EQ(kitchen.at("RNAME"), "Wohnküche");
        EXPECT_EQ(kitchen.at("RNR"), "0.01");
        EXPECT_EQ(kitchen.at("TI"), "21.5°C");
        EXPECT_EQ(kitchen.at("TIKUEHL"), "24°C");
        EXPECT_EQ(buildingE2eLabel(*drawing, 9000, 1000).at("RNAME"), "Bad");
        const std::vector<std::string> rooms = buildingE2eRoomNames(*drawing);
        EXPECT_EQ(rooms.size(), 6u);
        EXPECT_NE(std::find(rooms.begin(), rooms.end(), "0.01 Wohnküche"), rooms.end());
    };
    checkKept(output);

    // Opened again in a new session: the navigator and the room data show what was changed; the
    // type is the catalogue's office.
    const fs::path reopened = folder / "haus-wieder.dxf";
    const e2e::CadhostResult again =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop show DlgGebaeudeTree\n"
                             "#dialog CDlgRoomData | @describe= | Abbrechen\n"
                             "#desktop DlgGebaeudeTree | Baum=EG\\0.01 Wohnküche | @rechtsklick\n",
                             {"-i", output.string(), "-o", reopened.string()});
    ASSERT_EQ(again.status, 0) << again.transcript << again.errors;
    EXPECT_TRUE(again.hasLine("      0.01 Wohnküche\n")) << again.transcript;
    EXPECT_TRUE(again.hasLine("  Raumtyp (combo) = Büro\n")) << again.transcript;
    EXPECT_TRUE(again.hasLine("  Heiztemperatur (edit) = 21.5\n")) << again.transcript;
    checkKept(reopened);
}

} // namespace

namespace {

TEST(HousedeskBuilding, NorthArrowAndDrawingModeSetTheirSettingsFromTheirPages)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "nord.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgGebaeudeNordpfeil | Richtung2=1\n"
                             "(tvxgetvar \"NORDWINKEL\")\n"
                             "#desktop show DlgGebaeudeNordpfeil\n"
                             "#desktop DlgGebaeudeNordpfeil | Altgrad=23\n"
                             "(tvxgetvar \"NORDWINKEL\")\n"
                             "#desktop show DlgGebaeudeNordpfeil\n"
                             "#desktop DlgDrawingMode | Uebereinander=1\n"
                             "(tvxgetvar \"GM_DRAWING_MODE\")\n"
                             "(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n"
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "(tvxgetvar \"GM_DRAWING_MODE\")\n"
                             "(tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n",
                             {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The compass radio at the top right: north at 45 degrees, the letters turned with it.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"NORDWINKEL\")\n0.785398\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Beschriftung1 (static) = \n"
                               "  Beschriftung2 (static) = N\n"
                               "  Beschriftung3 (static) = \n"
                               "  Beschriftung4 (static) = O\n"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("  Altgrad (edit) = 45\n")) << result.transcript;
    // 23 degrees clockwise from up: 67 degrees from X, still the top-right radio.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"NORDWINKEL\")\n1.16937\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Richtung2 (radio) = 1\n  Richtung3 (radio) = 0\n"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("  Altgrad (edit) = 23\n")) << result.transcript;
    // Stacked storeys make a 3D drawing; side by side a plan again.
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"GM_DRAWING_MODE\")\n1\n"
                               "Command: (tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n2\n"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("(tvxgetvar \"GM_DRAWING_MODE\")\n0\n"
                               "Command: (tvxgetvar \"FR3D_ZEICHNUNGSTYP\")\n0\n"))
        << result.transcript;

    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    TARVEXVARS settings(drawing.get());
    EXPECT_NEAR(settings.getDouble("NORDWINKEL", 0), 67.0 * std::numbers::pi / 180.0, 1e-9);
    EXPECT_EQ(settings.getInt("GM_DRAWING_MODE", 0), 0);
}

// The line drawn from 0,0 to 100,0 in the user coordinate system the script left, in world
// coordinates.
std::pair<Point3d, Point3d> buildingE2eOnlyLine(const fs::path& drawingFile)
{
    const auto drawing = e2e::readDrawing(drawingFile);
    std::pair<Point3d, Point3d> ends;
    if (!drawing)
        return ends;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Line> line(id); line)
            ends = {line->startPoint(), line->endPoint()};
    return ends;
}

TEST(HousedeskBuilding, AlignUcsTurnsTheCoordinateSystemOrLeavesItWhenNoAngleIsGiven)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path turned = folder / "bks.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), "AlignUcs\n1000,500\n30\nLINE\n0,0\n100,0\n\n",
                             {"-o", turned.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Ursprung des neuen BKS angeben: 1000,500")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Drehwinkel um Z-Achse angeben: 30")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(turned), "");
    const auto [from, to] = buildingE2eOnlyLine(turned);
    EXPECT_NEAR(from.x, 1000.0, 1e-6);
    EXPECT_NEAR(from.y, 500.0, 1e-6);
    EXPECT_NEAR(to.x, 1000.0 + 100.0 * std::cos(std::numbers::pi / 6), 1e-6);
    EXPECT_NEAR(to.y, 550.0, 1e-6);

    // Enter at the angle prompt ends the command: the coordinate system stays the world's.
    const fs::path kept = folder / "welt.dxf";
    const e2e::CadhostResult refused = e2e::runCadhostFresh(
        folder, home.path(), "AlignUcs\n1000,500\n\nLINE\n0,0\n100,0\n\n", {"-o", kept.string()});
    ASSERT_EQ(refused.status, 0) << refused.transcript << refused.errors;
    EXPECT_TRUE(refused.hasLine("Drehwinkel um Z-Achse angeben: ")) << refused.transcript;
    const auto [start, end] = buildingE2eOnlyLine(kept);
    EXPECT_NEAR(start.x, 0.0, 1e-9);
    EXPECT_NEAR(end.x, 100.0, 1e-9);
    EXPECT_NEAR(end.y, 0.0, 1e-9);
}

// Two flats of one size side by side (rooms 175..4055 and 4295..8175 by 175..3175 in an outline
// 8350 by 3350) captured and walled in world coordinates and under "AlignUcs 20000,6000 -30",
// where the user's x,y lies at world 20000 + x cos 30 + y sin 30, 6000 - x sin 30 + y cos 30: the
// partition between them is built from the same side either way, its outline starting at the
// right room's corner on the upper outer wall's axis (the wall's outline: its left side from start
// to end, then its right side back).
TEST(HousedeskBuilding, TwoRoomsOfOneSizeGetTheirPartitionFromTheSameSideInATurnedSystem)
{
    const std::string script =
        "InputStoreyContour\n0,0\n8350,0\n8350,3350\n0,3350\nSchließen\n"
        "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | Wohnung=A | OK\n"
        "InputRoomRectangle\n175,175\n4055,3175\n2000,1500\n"
        "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Büro | Wohnung=B | OK\n"
        "InputRoomRectangle\n4295,175\n8175,3175\n6000,1500\n"
        "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n";
    // The partition's outline in the user's coordinates, in its order.
    const std::vector<Point3d> partition = {
        {4295, 3262.5, 0}, {4295, 87.5, 0}, {4055, 87.5, 0}, {4055, 3262.5, 0}};
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "world");
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "waende.dxf";
        const e2e::CadhostResult result = e2e::runCadhostFresh(
            folder, home.path(), (turned ? "AlignUcs\n20000,6000\n-30\n" : "") + script,
            {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(e2e::independentCheck(output), "");
        const auto drawing = e2e::readDrawing(output);
        ASSERT_NE(drawing, nullptr);
        const double c = turned ? std::cos(std::numbers::pi / 6) : 1.0;
        const double s = turned ? std::sin(std::numbers::pi / 6) : 0.0;
        const Point3d origin = turned ? Point3d(20000, 6000, 0) : Point3d::kOrigin;
        std::vector<Point3d> wanted;
        for (const Point3d& p : partition)
            wanted.push_back(origin +
                             host::geom::Vector3d(c * p.x + s * p.y, -s * p.x + c * p.y, 0));
        // The walls that run between the rooms: every corner of their outline at x 4055 or 4295.
        int found = 0;
        ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            ObjectPtr<host::db::ArchWall> wall(id);
            if (!wall)
                continue;
            const auto outline = wall->outline();
            const std::vector<Point3d> corners(outline.begin(), outline.end());
            const bool between = std::all_of(corners.begin(), corners.end(), [&](Point3d corner) {
                const double x = c * (corner.x - origin.x) - s * (corner.y - origin.y);
                return std::abs(x - 4055) < 1e-6 || std::abs(x - 4295) < 1e-6;
            });
            if (!between)
                continue;
            ++found;
            ASSERT_EQ(corners.size(), wanted.size());
            for (std::size_t i = 0; i < wanted.size(); ++i)
                EXPECT_LT(corners[i].distanceTo(wanted[i]), 1e-6)
                    << i << ": " << corners[i].x << "," << corners[i].y;
        }
        EXPECT_EQ(found, 1);
    }
}

TEST(HousedeskBuilding, DeleteRoomMarkersEmptiesTheNavigatorAndKeepsTheLabels)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus.dxf";
    ASSERT_NO_FATAL_FAILURE(buildingE2eWriteHouse(input));
    const fs::path output = folder / "ohne-struktur.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop show DlgGebaeudeTree\nDeleteRoomMarkers\n#desktop show DlgGebaeudeTree\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("      1.03 Flur\nCommand: DeleteRoomMarkers\n"
                               "Dialog \"DlgGebaeudeTree\" \"\"\n"
                               "  Baum (tree) = \n"
                               "  AuswahlHervorheben (check box) = 1\n"
                               "  AusschnittZoomen (check box) = 0\n"
                               "  Trennlinie (static) = \n"))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(tvxGTecRaumManager::instance().getCount(drawing.get()), 0);
    EXPECT_EQ(tvxGTecProjektManager::instance().getCount(drawing.get()), 0);
    EXPECT_EQ(buildingE2eLabel(*drawing, 1000, 1000).at("RNAME"), "Wohnen");

    // A drawing without a building structure: nothing to clear, nothing changes.
    const fs::path empty = folder / "leer.dxf";
    const e2e::CadhostResult nothing = e2e::runCadhostFresh(
        folder, home.path(), "DeleteRoomMarkers\n#desktop show DlgGebaeudeTree\n",
        {"-o", empty.string()});
    ASSERT_EQ(nothing.status, 0) << nothing.transcript << nothing.errors;
    EXPECT_TRUE(nothing.hasLine("Command: DeleteRoomMarkers\nDialog \"DlgGebaeudeTree\" \"\"\n"
                                "  Baum (tree) = \n"))
        << nothing.transcript;
    EXPECT_EQ(e2e::independentCheck(empty), "");
}

TEST(HousedeskBuilding, EditRoomDataEditsPickedLabelsAndSkipsWhatHoldsNoRoomData)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "haus.dxf";
    ASSERT_NO_FATAL_FAILURE(buildingE2eWriteHouse(input));
    const fs::path output = folder / "raumdaten.dxf";
    // The living room's label picked first (pick-first), the bath's by its line; the storey
    // outline holds no room data: no dialog opens for it, and the next pick is asked for; a
    // label outside the building structure is edited too.
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#select 1000,700\n"
                             "#dialog CDlgRoomData | Bezeichnung=Büro | OK\n"
                             "#dialog CDlgRoomData | Nr=0.20 | Kuehltemperatur=22 | OK\n"
                             "#dialog CDlgRoomData | Bezeichnung=Abstellraum | OK\n"
                             "EditRoomData\n9000,700\n-1000,1500\n13000,700\n\n"
                             "#desktop show DlgGebaeudeTree\n",
                             {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Raumbeschrifter zeigen: 9000,700\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Raumbeschrifter zeigen: -1000,1500\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("      0.01 Küche\n      0.03 Büro\n      0.20 Bad\n"))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const auto office = buildingE2eLabel(*drawing, 1000, 1000);
    EXPECT_EQ(office.at("RNAME"), "Büro");
    EXPECT_EQ(office.at("RNR"), "0.03");
    EXPECT_EQ(office.at("TI"), "20°C");
    // The label without a room record is written all the same.
    EXPECT_EQ(buildingE2eLabel(*drawing, 13000, 1000).at("RNAME"), "Abstellraum");
    const auto bath = buildingE2eLabel(*drawing, 9000, 1000);
    EXPECT_EQ(bath.at("RNR"), "0.20");
    EXPECT_EQ(bath.at("TIKUEHL"), "22°C");
}

// Two rooms stacked on two storeys, entered and captured by a new user; the navigator highlights
// one storey, then the other. The markers of the ceilings, under the room above (kind 9) and
// against the outside under the roof (kind 4), are half transparent in the drawing: DXF group 440
// holds the alpha 127 (0x0200007F), which another program reads as half the light let through.
// The floors' markers keep their layer's. By hand: the room 240..4760 x 240..3760 of the
// outline 5000 x 4000; EG 2750 high with a slab of 200 (ceiling at 2550), OG1 from 2750
// (ceiling at 2750 + 2550 = 5300).
TEST(HousedeskBuilding, CeilingMarkersAreHalfTransparentInTheDrawing)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path eg = folder / "eg.dxf";
    const fs::path og = folder / "og.dxf";
    std::string script = "#desktop DlgDrawingMode | Uebereinander=1\n";
    for (const auto& [storey, number, name] :
         {std::tuple{"EG", "1", "Wohnen"}, std::tuple{"OG1", "2", "Schlafen"}})
        script += std::string("TvxGeschosse\nAktuell\n") + storey +
                  "\nInputStoreyContour\n0,0\n5000,0\n5000,4000\n0,4000\nSchließen\n"
                  "#dialog CDlgRoomData | Nr=" +
                  number + " | Bezeichnung=" + name +
                  " | OK\n"
                  "InputRoomRectangle\n240,240\n4760,3760\n1000,1000\n";
    script += "RoomSearch\n"
              "#desktop DlgGebaeudeTree | AuswahlHervorheben=1 | Baum=Erdgeschoss\n"
              "#save " +
              eg.string() +
              "\n"
              "#desktop DlgGebaeudeTree | Baum=1. Obergeschoss\n"
              "#save " +
              og.string() + "\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(folder, home.path(), script, {});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    struct Marker {
        int colour;
        double z;
        std::int32_t transparency;
        bool operator==(const Marker&) const = default;
    };
    const auto markers = [](const fs::path& path) {
        std::vector<Marker> out;
        EXPECT_EQ(e2e::independentCheck(path), "");
        const auto db = e2e::readDrawing(path);
        if (!db)
            return out;
        ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            if (tvxDbBaseArea::kindOf(id) != CString("MARKER"))
                continue;
            tvxDbMarkerArea area;
            EXPECT_TRUE(area.open(id));
            EXPECT_EQ(area.outline().size(), 4u);
            for (const Point3d& p : area.outline())
                EXPECT_TRUE((p.x == 240 || p.x == 4760) && (p.y == 240 || p.y == 3760))
                    << p.x << "," << p.y;
            ObjectPtr<host::db::Entity> entity(id);
            out.push_back(
                {entity->trueColor(), area.outline().front().z, entity->transparencyValue()});
        }
        std::sort(out.begin(), out.end(),
                  [](const Marker& a, const Marker& b) { return a.z < b.z; });
        return out;
    };
    // EG: the floor against the ground (kind 14) and the ceiling under Schlafen (kind 9).
    EXPECT_EQ(markers(eg), (std::vector<Marker>{{0xDB9824, 0, -1}, {0xA5FFFC, 2550, 0x0200007F}}));
    // OG1: the floor over Wohnen (kind 8) and the ceiling under the roof (kind 4).
    EXPECT_EQ(markers(og),
              (std::vector<Marker>{{0xD7C928, 2750, -1}, {0x2FFFF8, 5300, 0x0200007F}}));

    // Another program reads the ceiling's marker as half transparent.
    const tvxtest::PythonRun read = tvxtest::runPythonSnippet(
        "import sys, ezdxf\n"
        "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        "    if e.dxftype() == 'LWPOLYLINE' and e.dxf.layer == '0':\n"
        "        print('%.0f %.3f' % (e.dxf.elevation, e.transparency))\n",
        {og.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "2750 0.000\n5300 0.502\n");
}

} // namespace
