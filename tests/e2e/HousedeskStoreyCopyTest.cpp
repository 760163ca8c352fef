// The building manager's editing run by a new user: the ground floor of an architect's drawing
// (walls with a window and a door) gets three rooms and is copied to the upper floor the user
// levelled with the framework's storey command; a room outline gets a bay inserted, a crossing
// path refused, a corner removed, and a triangle goes with its last removable corner.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/HousedeskHouse.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/archlink/AecInit.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// The architect's ground floor: four outer walls (axes 120 inside the outline 10 x 8 m) on the
// wall layer of the ground floor, a window in the south wall and a door in the east wall.
void storeyCopyWriteArchitecture(const fs::path& path)
{
    host::db::Database db;
    ASSERT_TRUE(archlink::InitAec(&db, nullptr));
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25, &db).ok());
    const CString layer = e2e::roomSearchE2eLayer(db, "EG", "WÄNDE");
    const Point3d corners[] = {{120, 120, 0}, {9880, 120, 0}, {9880, 7880, 0}, {120, 7880, 0}};
    std::vector<ObjectId> walls;
    for (int i = 0; i < 4; ++i) {
        AecDbWall wall;
        ASSERT_TRUE(wall.set(corners[i], corners[(i + 1) % 4], {0, 0, 1}));
        ASSERT_TRUE(wall.setInstanceWidth(240));
        ASSERT_TRUE(wall.setBaseHeight(2550));
        walls.push_back(wall.append(&db, layer));
        ASSERT_FALSE(walls.back().isNull());
    }
    AecDbWindow window;
    window.setLocation({3000, 120, 900});
    ASSERT_TRUE(window.setWidth(1500));
    ASSERT_TRUE(window.setHeight(1250));
    window.setAnchor(AecDbAnchorOpeningBaseToWall(walls[0]));
    ASSERT_FALSE(window.append(&db, layer).isNull());
    AecDbDoor door;
    door.setLocation({9880, 5000, 0});
    ASSERT_TRUE(door.setWidth(1010));
    ASSERT_TRUE(door.setHeight(2135));
    door.setAnchor(AecDbAnchorOpeningBaseToWall(walls[1]));
    ASSERT_FALSE(door.append(&db, layer).isNull());
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
}

struct tStoreyCopyArea {
    ObjectId id;
    std::string layer;
    std::vector<Point3d> outline;
    ObjectId label;
};

struct tStoreyCopyDrawing {
    std::vector<tStoreyCopyArea> areas;
    std::map<ObjectId, std::pair<std::string, std::string>> labels; // layer, room name
    std::map<ObjectId, std::string> wallLayers;
    std::vector<AecDbWall> walls;
    std::vector<AecDbOpeningBase> openings;
};

tStoreyCopyDrawing storeyCopyRead(const host::db::Database& db)
{
    tStoreyCopyDrawing d;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        const std::string layer = entity->layer();
        entity.close();
        tvxDbContourArea area;
        AecDbWall wall;
        AecDbOpeningBase opening;
        if (area.open(id)) {
            d.areas.push_back({id, layer, area.outline(), area.getLabelId()});
        } else if (wall.open(id)) {
            d.walls.push_back(wall);
            d.wallLayers[id] = layer;
        } else if (opening.open(id)) {
            d.openings.push_back(opening);
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            std::string name;
            for (ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a);
                    attribute && attribute->tag() == "RNAME")
                    name = attribute->textString();
            d.labels[id] = {layer, name};
        }
    }
    return d;
}

bool storeyCopyOn(const std::string& layer, const char* storey, const char* component)
{
    return layer.rfind(std::string(storey) + "_", 0) == 0 &&
           layer.find(component) != std::string::npos;
}

TEST(HousedeskStoreyCopy, TheGroundFloorGoesUpToTheLevelledUpperFloorWithItsOwnLabels)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path input = folder / "erdgeschoss.dxf";
    ASSERT_NO_FATAL_FAILURE(storeyCopyWriteArchitecture(input));
    const fs::path output = folder / "kopiert.dxf";
    const std::string script =
        // The user makes room for a higher upper floor, then levels it at 3000 mm.
        "TvxGeschosse\nEntfernen\nDG\n"
        "TvxGeschosse\nEntfernen\nOG2\n"
        "TvxGeschosse\nKote\nOG1\n3000\n3000\n"
        "#desktop DlgDrawingMode | Uebereinander=1\n"
        "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
        "InputRoomRectangle\n240,240\n4940,7760\n2500,4000\n"
        "#dialog CDlgRoomData | Nr=0.02 | Bezeichnung=Küche | OK\n"
        "InputRoomRectangle\n5060,3060\n9760,7760\n7500,5000\n"
        "#dialog CDlgRoomData | Nr=0.03 | Bezeichnung=Bad | OK\n"
        "InputRoomRectangle\n5060,240\n9760,2940\n7500,1500\n"
        // The same storey twice is refused; then the copy, and the dialog is closed.
        "#desktop press bnCopyStoreys\n"
        "#msgbox OK\n"
        "#dialog CDlgCopyStoreys | vonGeschoss=Erdgeschoss | nachGeschoss=Erdgeschoss | "
        "Kopieren\n"
        "#dialog CDlgCopyStoreys | vonGeschoss=Erdgeschoss | nachGeschoss=1. Obergeschoss | "
        "Kopieren\n"
        "#dialog CDlgCopyStoreys | Schliessen\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Es müssen unterschiedliche Geschosse sein!")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");

    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const auto upper = tvxGeschossManager::instance().getAtDictkuerzel("OG1", drawing.get());
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->elevation, 3000.0);
    const tStoreyCopyDrawing d = storeyCopyRead(*drawing);

    // Rooms: three on each floor, the copies 3000 higher, each with a label of its own on its
    // floor's room-number layer that names the same room.
    std::map<std::string, const tStoreyCopyArea*> ground;
    std::map<std::string, const tStoreyCopyArea*> copied;
    std::set<ObjectId> labelsUsed;
    for (const tStoreyCopyArea& area : d.areas) {
        ASSERT_TRUE(d.labels.count(area.label)) << area.layer;
        EXPECT_TRUE(labelsUsed.insert(area.label).second) << "a label shared by two rooms";
        const auto& [labelLayer, name] = d.labels.at(area.label);
        if (storeyCopyOn(area.layer, "EG", "RAUMKONT")) {
            EXPECT_TRUE(storeyCopyOn(labelLayer, "EG", "RAUMNR")) << labelLayer;
            ground[name] = &area;
        } else {
            EXPECT_TRUE(storeyCopyOn(area.layer, "OG1", "RAUMKONT")) << area.layer;
            EXPECT_TRUE(storeyCopyOn(labelLayer, "OG1", "RAUMNR")) << labelLayer;
            copied[name] = &area;
        }
    }
    ASSERT_EQ(ground.size(), 3u);
    ASSERT_EQ(copied.size(), 3u);
    for (const char* name : {"Wohnen", "Küche", "Bad"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ground.count(name) && copied.count(name));
        const auto& below = ground[name]->outline;
        const auto& above = copied[name]->outline;
        ASSERT_EQ(below.size(), above.size());
        for (std::size_t i = 0; i < below.size(); ++i) {
            EXPECT_EQ(below[i].z, 0.0);
            EXPECT_EQ(above[i], Point3d(below[i].x, below[i].y, 3000.0));
        }
    }

    // Walls: the four originals stay; their copies stand 3000 higher on the upper floor's wall
    // layer, as high as that floor less its slab; the window and the door sit in the copies.
    int groundWalls = 0;
    std::set<ObjectId> upperWalls;
    for (const AecDbWall& wall : d.walls) {
        const std::string& layer = d.wallLayers.at(wall.id());
        if (storeyCopyOn(layer, "EG", "WÄNDE")) {
            ++groundWalls;
            EXPECT_EQ(wall.startPoint().z, 0.0);
            EXPECT_EQ(wall.baseHeight(), 2550.0);
        } else {
            EXPECT_TRUE(storeyCopyOn(layer, "OG1", "WÄNDE")) << layer;
            EXPECT_EQ(wall.startPoint().z, 3000.0);
            EXPECT_EQ(wall.baseHeight(), upper->height - upper->slabThickness);
            upperWalls.insert(wall.id());
        }
    }
    EXPECT_EQ(groundWalls, 4);
    EXPECT_EQ(upperWalls.size(), 4u);
    ASSERT_EQ(d.openings.size(), 4u);
    int upperOpenings = 0;
    for (const AecDbOpeningBase& opening : d.openings) {
        ASSERT_TRUE(opening.anchor());
        if (upperWalls.count(opening.anchor()->referenceId())) {
            ++upperOpenings;
            EXPECT_GE(opening.location().z, 3000.0);
        } else {
            EXPECT_LT(opening.location().z, 3000.0);
        }
    }
    EXPECT_EQ(upperOpenings, 2);
}

// Storeys side by side: the picked room goes to the current storey at the picked place, with a
// label of its own; the original stays.
TEST(HousedeskStoreyCopy, SideBySideThePickedRoomGoesToTheCurrentStoreyWhereTheUserPoints)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "nebeneinander.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop DlgDrawingMode | Nebeneinander=1\n"
                             "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
                             "InputRoomRectangle\n0,0\n4000,3000\n2000,1500\n"
                             "TvxGeschosse\nAktuell\nOG1\n"
                             "CopyStoreys\nW\n-100,-100\n4100,3100\n\n0,0\n20000,0\n\n",
                             {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tStoreyCopyDrawing d = storeyCopyRead(*drawing);
    ASSERT_EQ(d.areas.size(), 2u);
    std::set<ObjectId> labels;
    for (const tStoreyCopyArea& area : d.areas) {
        SCOPED_TRACE(area.layer);
        ASSERT_TRUE(d.labels.count(area.label));
        labels.insert(area.label);
        EXPECT_EQ(d.labels.at(area.label).second, "Wohnen");
        const bool copy = storeyCopyOn(area.layer, "OG1", "RAUMKONT");
        EXPECT_TRUE(copy || storeyCopyOn(area.layer, "EG", "RAUMKONT"));
        EXPECT_TRUE(storeyCopyOn(d.labels.at(area.label).first, copy ? "OG1" : "EG", "RAUMNR"));
        const double x = copy ? 20000.0 : 0.0;
        const std::vector<Point3d> expected{
            {x, 0, 0}, {x + 4000, 0, 0}, {x + 4000, 3000, 0}, {x, 3000, 0}};
        EXPECT_EQ(area.outline, expected);
    }
    EXPECT_EQ(labels.size(), 2u);
}

TEST(HousedeskContourEditing, ABayIsInsertedACrossingPathRefusedAndCornersRemoved)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "konturen.dxf";
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "#dialog CDlgRoomData | Nr=0.01 | Bezeichnung=Wohnen | OK\n"
        "InputRoomRectangle\n0,0\n8000,6000\n4000,3000\n"
        // A bay on the east side: from the edge out to (10000, 3000) and back onto the edge.
        "#desktop press bnInsertContourPoints\n8000,2000\n10000,3000\n8000,4000\n"
        // A path from the west edge round to the north edge would cross the bay: refused.
        "InsertContourPoints\n0,1000\n12000,5000\n4000,6000\n"
        // The bay's tip goes again.
        "#desktop press bnRemoveContourPoints\n10000,3000\n\n"
        // A shaft of three corners goes as a whole with one of them.
        "#dialog CDlgRoomData | Nr=0.02 | Bezeichnung=Abstellraum | OK\n"
        "InputRoomContour\n20000,0\n23000,0\n20000,3000\n\n21000,1000\n"
        "RemoveContourPoints\n23000,0\n\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(
        result.hasLine("Die Kontur würde sich selbst überschneiden und bleibt unverändert."))
        << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const tStoreyCopyDrawing d = storeyCopyRead(*drawing);
    ASSERT_EQ(d.areas.size(), 1u);
    const std::vector<Point3d> expected{{0, 0, 0},       {8000, 0, 0},    {8000, 2000, 0},
                                        {8000, 4000, 0}, {8000, 6000, 0}, {0, 6000, 0}};
    EXPECT_EQ(d.areas[0].outline, expected);
}

// The assistant page as a user sees it: its steps and buttons in order, each button pasting its
// command (names of buttons and commands differ where the page says so), the options of the
// automatic capture opened from it.
TEST(HousedeskAssistantPage, EveryStepAndButtonInOrderEachPastingItsCommand)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop list\n"
                             "#desktop press bnInputRoofSlab\n#esc\n"
                             "#desktop press bnOffeneWandendenPruefen\n\n"
                             "#desktop press bnConvertSpacesToContours\n"
                             "#desktop press bnRemoveContourPoints\n\n"
                             "#dialog CDlgRoomSearchOptions | @describe= | Abbrechen\n"
                             "#desktop press bnRoomSearchOptions\n",
                             {});
    const std::string& t = result.transcript;
    const char* const page[] = {
        "  page DlgDrawingMode\n  label labStep1 \"Schritt 1\"\n  label labStep2 \"Schritt 2\"\n"
        "  button bnFindRoomContour \"Raumumriss suchen <\"\n",
        "  button bnConvertSpacesToContours \"Architektur-Räume konvertieren ...\"\n"
        "  label labStep3 \"Schritt 3\"\n  button bnCreateWalls \"Wände generieren\"\n"
        "  label labStep4 \"Schritt 4\"\n  label labStep5 \"Hilfsfunktionen\"\n"
        "  button bnCopyStoreys \"Geschosse kopieren ...\"\n",
        "  button bnRemoveContourPoints \"Konturpunkte entfernen <\"\n"
        "  page DlgGebaeudeNordpfeil\n"
        "  button bnRoomSearchOptions \"Erfassungs-Optionen...\"\n"
        "  expandable DlgGebaeudeTree \"Automatische Erfassung <\"\n"
        "  button bnDeleteRoomMarkers \"Gebäudestruktur löschen <\"\n",
        "  button bnDialuxLabel \"Leuchten beschriften <\"\n  button IFCImport \"IFC-Import "
        "...\"\n",
    };
    for (const char* part : page)
        EXPECT_NE(t.find(part), std::string::npos) << part << t;
    for (const char* command : {"Command: InputRoofContour", "Command: ShowOpenWalls",
                                "Command: ConvertSpacesToContours", "Command: RemoveContourPoints"})
        EXPECT_NE(t.find(command), std::string::npos) << command << t;
    EXPECT_NE(t.find("Dialog \"CDlgRoomSearchOptions\""), std::string::npos) << t;
}

} // namespace
