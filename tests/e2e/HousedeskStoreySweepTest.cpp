// The house tools' rows of the storey sweep: each contour, room, shaft and wall a user enters on
// the storey worked on lies on that storey's layers and floor, whether the storeys are stacked
// (OG1 and the basement KG) or lie side by side (StoreySweep.h). Contours are entered away from
// the content every storey holds, at x 20000 and beyond.
#include "tests/e2e/StoreySweep.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/housedesk/HousedeskTestDrawing.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using e2e::sweep::Row;
using e2e::sweep::stacked;
using e2e::sweep::SweepRun;

// The outline of every contour area the run made, each point checked against the storey's floor
// and the hand values given.
void expectContour(const SweepRun& run, int areas, const std::vector<double>& xs,
                   const std::vector<double>& ys)
{
    int found = 0;
    for (const auto& made : run.created) {
        tvxDbContourArea area;
        if (!area.open(made.id))
            continue;
        ++found;
        for (const auto& point : area.outline()) {
            EXPECT_NEAR(point.z, run.floor, 1e-6) << made.layer;
            bool onX = false;
            for (double x : xs)
                onX = onX || std::abs(point.x - x) < 1e-6;
            bool onY = false;
            for (double y : ys)
                onY = onY || std::abs(point.y - y) < 1e-6;
            EXPECT_TRUE(onX && onY) << point.x << "," << point.y;
        }
    }
    EXPECT_EQ(found, areas);
}

// One room of 8 x 6 m at x 20000 with its label.
const std::string kOneRoom = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
                             "InputRoomRectangle\n20000,0\n28000,6000\n24000,3000\n";

// A storey outline of 8 x 6 m at x 20000 holding one room, as a user enters them; side by side
// the outline asks for its storey's reference point.
const std::string kRoomInOutline = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
                                   "InputRoomRectangle\n20240,240\n27760,5760\n24000,3000\n";
const std::string kStoreyWithRoom =
    "InputStoreyContour\n20000,0\n28000,0\n28000,6000\n20000,6000\nSchließen\n" + kRoomInOutline;
const std::string kStoreyWithRoomSideBySide =
    "InputStoreyContour\n20000,0\n28000,0\n28000,6000\n20000,6000\nSchließen\n20500,500\n" +
    kRoomInOutline;
// The same with its walls made: outer walls 240 thick on axes 120 inside the outline.
const std::string kMakeWalls =
    "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n";
const std::string kWalledRoom = kStoreyWithRoom + kMakeWalls;
const std::string kWalledRoomSideBySide = kStoreyWithRoomSideBySide + kMakeWalls;

// The light planner's file: the room Wohnen of each storey (one flat on each: the path leaves it
// out) with one downlight 300 x 200 x 100
// at 24000,3000, 2200 above the room's floor. It names another drawing, as a file sent back by
// the planner may; the user reads it all the same.
std::string dialuxStf()
{
    std::string rooms;
    std::string list;
    int n = 0;
    for (const char* storey : {"Kellergeschoss", "Erdgeschoss", "1. Obergeschoss"}) {
        const std::string name = "Room" + std::to_string(++n);
        list += name + "=" + name + "\r\n";
        rooms += "[" + name + "]\r\nName=Wohnen\r\nDescription=\\\\" + storey +
                 "\\\\Wohnen\r\nHeight=2.300\r\nNrLums=1\r\nLum1=LUMINAIRE.L1\r\n"
                 "Lum1.Pos=24 3 2.2\r\nLum1.Rot=0 0 0\r\n";
    }
    return "[VERSION]\r\nSTFF=1.0.5\r\nProgname=DIALux\r\nProgvers=4.7.0.0\r\n\r\n"
           "[PROJECT]\r\nName=Haus\r\nDescription=~~~~Zeichnung: geplant.dxf\r\nNrRooms=3\r\n" +
           list + "\r\n" + rooms +
           "[LUMINAIRE.L1]\r\nName=Downlight\r\nBox=0.3 0.2 0.1\r\nShape=1\r\nNrLamps=1\r\n";
}

// Where the file lies while the tests run.
const std::filesystem::path& dialuxStfPath()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("housedesk-sweep-" + std::to_string(::getpid()) + ".STF");
    return path;
}

class DialuxStfFile : public testing::Environment {
public:
    void SetUp() override
    {
        std::ofstream(dialuxStfPath(), std::ios::binary | std::ios::trunc) << dialuxStf();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(dialuxStfPath(), ignored);
    }
};
[[maybe_unused]] testing::Environment* const kDialuxStfFile =
    testing::AddGlobalTestEnvironment(new DialuxStfFile);

// The file read and the room of the storey named drawn.
std::string dialuxDrawScript(const std::string& storey)
{
    return "#file " + dialuxStfPath().string() +
           "\n#msgbox YES\nDialuxIn\n"
           "#dialog CRoomSelectDlg | Tree1=Bild:" +
           storey + "\\1 Wohnen | OK\nDialuxDraw\n";
}

const std::vector<Row> kHousedeskRows = {
    {.name = "InputStoreyContour",
     .buttons = "bnInputStoreyContour",
     .command = "InputStoreyContour\n20000,0\n30000,0\n30000,8000\n20000,8000\nSchließen\n",
     // Side by side the outline asks for its storey's reference point.
     .commandSideBySide =
         "InputStoreyContour\n20000,0\n30000,0\n30000,8000\n20000,8000\nSchließen\n20500,500\n",
     .check =
         [](const SweepRun& run) {
             expectContour(run, 1, {20000, 30000}, {0, 8000});
         }},
    {.name = "InputRoomContour",
     .buttons = "bnInputRoomContour",
     .command = "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Wohnen | OK\n"
                "InputRoomContour\n20000,0\n28000,0\n28000,6000\n20000,6000\n\n24000,3000\n",
     // The room's label stands 5 above its contour.
     .high = 5,
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             expectContour(run, 1, {20000, 28000}, {0, 6000});
         }},
    {.name = "InputRoomRectangle",
     .buttons = "bnInputRoomRectangle",
     .command = "#dialog CDlgRoomData | Nr=1.02 | Bezeichnung=Küche | OK\n"
                "InputRoomRectangle\n20000,0\n24000,3000\n22000,1500\n",
     // The room's label stands 5 above its contour.
     .high = 5,
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             expectContour(run, 1, {20000, 24000}, {0, 3000});
         }},
    {.name = "InputShaftRectangle",
     .buttons = "bnInputShaftRectangle",
     .command = "InputShaftRectangle\n20000,0\n21000,1000\n",
     .check =
         [](const SweepRun& run) {
             expectContour(run, 1, {20000, 21000}, {0, 1000});
         }},
    {.name = "InputRoofContour",
     .buttons = "bnInputRoofContour",
     // A roof over 20000,0 to 28000,6000: its south eaves 2600 above the storey's floor, the
     // ridge side 3600, the fourth corner in their plane.
     .command = "#dialog CDlgContourPoint | RelativeHoehe=1 | Relativ=2600 | OK\n"
                "#dialog CDlgContourPoint | RelativeHoehe=1 | Relativ=2600 | OK\n"
                "#dialog CDlgContourPoint | RelativeHoehe=1 | Relativ=3600 | OK\n"
                "InputRoofContour\n20000,0\n28000,0\n28000,6000\n20000,6000,0\nSchließen\n",
     .low = 2600,
     .high = 3600,
     .check =
         [](const SweepRun& run) {
             int roofs = 0;
             for (const auto& made : run.created) {
                 tvxDbContourArea area;
                 if (!area.open(made.id))
                     continue;
                 ++roofs;
                 const auto outline = area.outline();
                 ASSERT_EQ(outline.size(), 4u);
                 const double heights[] = {2600, 2600, 3600, 3600};
                 for (std::size_t i = 0; i < 4; ++i)
                     EXPECT_NEAR(outline[i].z, run.floor + heights[i], 1e-6) << i;
             }
             EXPECT_EQ(roofs, 1);
         }},
    {.name = "InsertContourPoints",
     .buttons = "bnInsertContourPoints",
     // Every storey holds the same room; the bay goes into the current storey's only.
     .prepare = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
                "InputRoomRectangle\n20000,0\n28000,6000\n24000,3000\n",
     .command = "InsertContourPoints\n28000,2000\n30000,3000\n28000,4000\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             int bays = 0;
             for (const auto& made : run.changed) {
                 tvxDbContourArea area;
                 if (!area.open(made.id))
                     continue;
                 for (const auto& point : area.outline())
                     if (point.isEqualTo({30000, 3000, run.floor}))
                         ++bays;
             }
             EXPECT_EQ(bays, 1);
         }},
    {.name = "RemoveContourPoints",
     .buttons = "bnRemoveContourPoints",
     // Every storey holds the same room with a bay; its tip goes on the current storey only.
     .prepare = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
                "InputRoomContour\n20000,0\n28000,0\n28000,2000\n30000,3000\n28000,4000\n"
                "28000,6000\n20000,6000\n\n24000,3000\n",
     .command = "RemoveContourPoints\n30000,3000\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             int rooms = 0;
             for (const auto& made : run.changed) {
                 tvxDbContourArea area;
                 if (!area.open(made.id))
                     continue;
                 ++rooms;
                 for (const auto& point : area.outline()) {
                     EXPECT_NEAR(point.z, run.floor, 1e-6);
                     EXPECT_LT(point.x, 28000.5);
                 }
             }
             EXPECT_EQ(rooms, 1);
         }},
    {.name = "CreateWalls",
     .buttons = "bnCreateWalls",
     // Two rooms entered on the storey worked on only, then their walls: a partition of 115
     // between them.
     .command = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | OK\n"
                "InputRoomRectangle\n20000,0\n24000,3000\n22000,1500\n"
                "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Lager | OK\n"
                "InputRoomRectangle\n24115,0\n28000,3000\n26000,1500\n"
                "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n",
     // A wall reaches from the floor to the storey's ceiling: the storey's height less 200.
     .high = 2600,
     .minimumCreated = 5,
     .check =
         [](const SweepRun& run) {
             int walls = 0;
             for (const auto& made : run.created)
                 if (made.kind != "INSERT" && made.hasExtents && made.low.x > 23999 &&
                     made.high.x < 24116 && made.high.z - made.low.z > 2299) {
                     ++walls;
                     EXPECT_NEAR(made.low.z, run.floor, 1e-6) << made.kind;
                 }
             EXPECT_EQ(walls, 1);
         }},
    {.name = "CopyStoreys",
     .buttons = "bnCopyStoreys",
     // Every storey holds the same room; EG's goes onto the storey worked on, which the dialog
     // offers as the target. The room already there stays ("Nein").
     .prepare = kOneRoom,
     .command = "#msgbox NO\n"
                "#dialog CDlgCopyStoreys | vonGeschoss=Erdgeschoss | Raumkonturen=1 | Kopieren\n"
                "#dialog CDlgCopyStoreys | Schliessen\n"
                "CopyStoreys\n",
     // Side by side the user picks the room's contour on the plan (the storeys lie at one place
     // there: the one picked first), its corner and where it goes; the height is kept.
     .commandSideBySide = "CopyStoreys\n20000,3000\n\n20000,0\n40000,0\n\n",
     .high = 5,
     // Stacked the room comes with its label; side by side the user picks its contour only.
     .minimumCreated = 1,
     .check =
         [](const SweepRun& run) {
             if (stacked(run.which))
                 expectContour(run, 1, {20000, 28000}, {0, 6000});
             else
                 expectContour(run, 1, {40000, 48000}, {0, 6000});
         }},
    {.name = "EditRoomData",
     .buttons = "bnEditRoomData",
     // Every storey holds a room whose data the user cancelled: no label. Picking the room on
     // the storey worked on places its label, then edits its data.
     .prepare = "#dialog CDlgRoomData | Nr=1 | Abbrechen\n"
                "InputRoomRectangle\n20000,0\n28000,6000\n24000,3000\n",
     .command = "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Büro | OK\n"
                "#dialog CDlgRoomData | Kuehltemperatur=22 | OK\n"
                "EditRoomData\n20000,1000\n23000,1500\n\n",
     .high = 5,
     .check =
         [](const SweepRun& run) {
             int labels = 0;
             for (const auto& made : run.created)
                 if (made.kind == "INSERT") {
                     ++labels;
                     EXPECT_NEAR(made.position.x, 23000, 1e-6);
                     EXPECT_NEAR(made.position.y, 1500, 1e-6);
                 }
             EXPECT_EQ(labels, 1);
         }},
    {.name = "FindRoomContour",
     .buttons = "bnFindRoomContour",
     // Every storey holds the walls of one room; a click into it on the storey worked on finds
     // the room along the walls' inner faces there and places its label.
     .prepare = kWalledRoom,
     .prepareSideBySide = kWalledRoomSideBySide,
     .command = "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Büro | OK\n"
                "FindRoomContour\n24000,3000\n24000,3000\n\n",
     .high = 5,
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             expectContour(run, 1, {20240, 27760}, {240, 5760});
         }},
    {.name = "ConnectWalls",
     .buttons = "bnConnectWalls",
     // Every storey holds the walls of one room; the south and the east wall picked on their
     // inner faces on the storey worked on are joined there.
     .prepare = kWalledRoom,
     .prepareSideBySide = kWalledRoomSideBySide,
     .command = "ConnectWalls\n24000,240\n27760,3000\n\n",
     .high = 2600,
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             EXPECT_NE(run.result.transcript.find("fertig"), std::string::npos);
             for (const auto& made : run.changed) {
                 if (made.hasExtents) {
                     EXPECT_NEAR(made.low.z, run.floor, 1e-6) << made.kind << " " << made.layer;
                 }
             }
         }},
    {
        .name = "RoomSearch",
        .buttons = "bnRoomSearch",
        // Every storey holds its outline and one room; the search captures them, and nothing of the
        // plan changes.
        .prepare = kStoreyWithRoom,
        .prepareSideBySide = kStoreyWithRoomSideBySide,
        .command = "RoomSearch\n",
        .high = 2800,
        // The rooms and their markers are records of the building, no entities of the plan.
        .minimumCreated = 0,
        // Each storey's room goes under that storey, also where the storeys lie side by side
        // with their outlines at one place.
        .check =
            [](const SweepRun& run) {
                std::map<host::db::ObjectId, const tvxGTecBaseRecord*> byId;
                const auto records =
                    housedesk::test::housedeskTestBuildingRecords(run.drawing.get());
                for (const auto& record : records)
                    byId[record->id()] = record.get();
                std::map<std::string, int> roomsOf;
                for (const auto& record : records) {
                    if (record->kind() != tvxGTecKind::Raum)
                        continue;
                    const tvxGTecBaseRecord* up = record.get();
                    while (up && up->kind() != tvxGTecKind::Geschoss) {
                        const auto parent = byId.find(up->getParentId());
                        up = parent == byId.end() ? nullptr : parent->second;
                    }
                    ASSERT_NE(up, nullptr) << record->getName().GetString();
                    ++roomsOf[up->getName().GetString()];
                }
                const std::map<std::string, int> expected = {
                    {"Kellergeschoss", 1}, {"Erdgeschoss", 1}, {"1. Obergeschoss", 1}};
                EXPECT_EQ(roomsOf, expected);
            },
    },
    {.name = "RoomSearch_Walls",
     .buttons = "bnRoomSearch",
     // Every storey holds the walls of one room at the same place of the plan; the search
     // matches each room's sides with the walls it lies between.
     .prepare = kWalledRoom,
     .prepareSideBySide = kWalledRoomSideBySide,
     .command = "RoomSearch\n",
     .high = 2800,
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // The room components of the storey worked on name its own walls only, also where
             // the storeys lie side by side with the other storeys' walls on the same axes.
             const std::string storeyName =
                 run.storey == std::string("KG") ? "Kellergeschoss" : "1. Obergeschoss";
             std::map<host::db::ObjectId, const tvxGTecBaseRecord*> byId;
             const auto records = housedesk::test::housedeskTestBuildingRecords(run.drawing.get());
             for (const auto& record : records)
                 byId[record->id()] = record.get();
             std::map<std::string, int> wallsOn;
             for (const auto& record : records) {
                 const auto* part = dynamic_cast<const tvxGTecRaumbauteilRecord*>(record.get());
                 if (!part || part->kind() != tvxGTecKind::Raumbauteil || part->linkedId.isNull())
                     continue;
                 const tvxGTecBaseRecord* up = record.get();
                 while (up && up->kind() != tvxGTecKind::Geschoss) {
                     const auto parent = byId.find(up->getParentId());
                     up = parent == byId.end() ? nullptr : parent->second;
                 }
                 if (!up || up->getName().GetString() != storeyName)
                     continue;
                 host::db::ObjectPtr<host::db::Entity> wall(part->linkedId);
                 ASSERT_TRUE(wall) << part->getName().GetString();
                 ++wallsOn[e2e::sweep::storeyOfLayer(*run.drawing, wall->layer())];
             }
             // The four outer walls of its room.
             EXPECT_EQ(wallsOn, (std::map<std::string, int>{{run.storey, 4}}));
         }},
    {.name = "DialuxDraw",
     .buttons = "bnDialuxIn bnDialuxDraw",
     // Every storey holds its outline and one room, captured; the light planner's file gives
     // each storey's room a downlight. The user reads it and draws the luminaires of the room
     // on the storey worked on.
     .prepare = kStoreyWithRoom + "RoomSearch\n",
     .prepareSideBySide = kStoreyWithRoomSideBySide + "RoomSearch\n",
     .command = dialuxDrawScript("1. Obergeschoss"),
     .commandBasement = dialuxDrawScript("Kellergeschoss"),
     .high = 2300,
     .check =
         [](const SweepRun& run) {
             const auto lamps = run.references("CylinderLamp");
             ASSERT_EQ(lamps.size(), 1u);
             EXPECT_TRUE(lamps[0]->position.isEqualTo({24000, 3000, run.floor + 2200}))
                 << lamps[0]->position.x << "," << lamps[0]->position.y << ","
                 << lamps[0]->position.z;
         }},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(Housedesk, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kHousedeskRows)), storeySweepName);
[[maybe_unused]] const bool kHousedeskTable = tables::addTable(
    "Housedesk", [] { return storeyTableRows(kHousedeskRows, Case::UpperStacked); });
} // namespace e2e::sweep
