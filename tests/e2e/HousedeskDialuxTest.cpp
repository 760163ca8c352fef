// The luminaire exchange run by a new user: a room of 4 x 5 m entered and captured, ticked in the
// room dialog and written to an STF file, the file given luminaires as the planning program
// would, broken files refused with nothing drawn, the good file read back and its luminaires
// drawn in the same room, then picked for labelling.
#include "tests/e2e/CadhostRun.h"

#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;

void dialuxE2eWrite(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string dialuxE2eReplaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A storey outline, the rooms Büro (4 x 5 m) and Flur beside it and their capture, as a user
// with side-by-side drawing mode enters them; `first` runs before the outline.
std::string dialuxE2eCaptureScript(const std::string& first)
{
    return "#desktop DlgDrawingMode | Nebeneinander=1\n" + first +
           "InputStoreyContour\n-240,-240\n6240,-240\n6240,5240\n-240,5240\nSchließen\n"
           "500,500\n"
           "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Büro | OK\n"
           "InputRoomRectangle\n0,0\n4000,5000\n2000,2500\n"
           "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Flur | OK\n"
           "InputRoomRectangle\n4115,0\n6000,5000\n5000,2500\n"
           "RoomSearch\n";
}

struct tDialuxE2eLamp {
    std::string block;
    double x, y, z, rotation, sx, sy, sz;
    std::string layer;
    std::string manufacturer;
    int lamps;
};

std::vector<tDialuxE2eLamp> dialuxE2eLamps(const host::db::Database& db)
{
    std::vector<tDialuxE2eLamp> lamps;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref || ref->blockName().find("Lamp") == std::string::npos)
            continue;
        tDialuxE2eLamp lamp{ref->blockName(),
                            ref->position().x,
                            ref->position().y,
                            ref->position().z,
                            ref->rotation() * 180 / std::numbers::pi,
                            ref->scaleFactors().sx,
                            ref->scaleFactors().sy,
                            ref->scaleFactors().sz,
                            ref->layer(),
                            "",
                            -1};
        RESBUFCLASS data;
        if (XData::GetXData(id, "TARVEX_LUM", data)) {
            const auto& items = data.Items();
            if (items.size() == 9) {
                data.Next();
                lamp.manufacturer = data.GetString();
                for (int i = 0; i < 6; ++i)
                    data.Next();
                lamp.lamps = data.GetInt();
            }
        }
        lamps.push_back(lamp);
    }
    std::sort(lamps.begin(), lamps.end(), [](const auto& a, const auto& b) {
        return a.block != b.block ? a.block < b.block : a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    return lamps;
}

TEST(HousedeskDialux, ARoomGoesOutToTheLightPlannerAndItsLuminairesComeBack)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path drawing = folder / "haus.dxf";
    const fs::path exported = folder / "haus.STF";

    // The storey outline, the room Büro of 4 x 5 m and the capture.
    const e2e::CadhostResult captured = e2e::runCadhostFresh(
        folder, home.path(), dialuxE2eCaptureScript("DialuxOut\nDialuxIn\nDialuxDraw\n"),
        {"-o", drawing.string()});
    ASSERT_EQ(captured.status, 0) << captured.transcript << captured.errors;
    // Before the capture there is no building to exchange.
    std::size_t notCaptured = 0;
    for (std::size_t at = captured.transcript.find("Das Gebäude wurde noch nicht erfasst.");
         at != std::string::npos;
         at = captured.transcript.find("Das Gebäude wurde noch nicht erfasst.", at + 1))
        ++notCaptured;
    EXPECT_EQ(notCaptured, 3u) << captured.transcript;

    // The export: ticking the storey ticks its room; the file proposed beside the drawing.
    const e2e::CadhostResult out = e2e::runCadhostFresh(
        folder, home.path(),
        "#dialog CRoomSelectDlg | OK\n"
        "DialuxOut\n"
        "#desktop press bnDialuxOut\n"
        "#dialog CRoomSelectDlg | @describe= | Tree1=Erdgeschoss | @describe= | "
        "Tree1=Bild:Erdgeschoss | @describe= | Tree1=Bild:Erdgeschoss\\2 Flur | @describe= | "
        "Tree1=Bild:Erdgeschoss | @describe= | Tree1=Bild:1 Büro | OK\n"
        "#file " +
            exported.string() + "\n",
        {"-i", drawing.string()});
    ASSERT_EQ(out.status, 0) << out.transcript << out.errors;
    EXPECT_TRUE(out.hasLine("Command: DialuxOut")) << out.transcript;
    EXPECT_TRUE(out.hasLine("Dialog \"CRoomSelectDlg\" \"Räume wählen\"")) << out.transcript;
    // Nothing ticked: nothing written.
    EXPECT_TRUE(out.hasLine("Es wurde kein Raum gewählt !")) << out.transcript;
    // A click on the text selects; a click on the image ticks the storey and its rooms;
    // unticking one room leaves the storey partly ticked; clicking the partly ticked storey
    // unticks everything below it; then the one room is ticked.
    EXPECT_TRUE(out.hasLine("  Tree1 (tree) = Erdgeschoss\n"
                            "  OK (button) = OK\n"
                            "  Abbrechen (button) = Abbrechen\n"
                            "  Tree1 [ ] Kellergeschoss\n"
                            "  Tree1 [ ] Erdgeschoss\n"
                            "  Tree1   [ ] 1 Büro\n"
                            "  Tree1   [ ] 2 Flur\n"))
        << out.transcript;
    EXPECT_TRUE(
        out.hasLine("  Tree1 [x] Erdgeschoss\n  Tree1   [x] 1 Büro\n  Tree1   [x] 2 Flur\n"))
        << out.transcript;
    EXPECT_TRUE(
        out.hasLine("  Tree1 [-] Erdgeschoss\n  Tree1   [x] 1 Büro\n  Tree1   [ ] 2 Flur\n"))
        << out.transcript;
    EXPECT_TRUE(
        out.hasLine("  Tree1 [ ] Erdgeschoss\n  Tree1   [ ] 1 Büro\n  Tree1   [ ] 2 Flur\n"))
        << out.transcript;

    const std::string file = e2e::readText(exported);
    // Windows-1252 and CRLF; the room under its record path; its outline closed, in metres; its
    // height as the capture gave it (the storey's 2750 less its 200 slab).
    const std::string room = "[Room1]\r\n"
                             "Name=\\\\Erdgeschoss\\Wohnung 1\\B\xFCro\r\n"
                             "Description=\\\\Erdgeschoss\\Wohnung 1\\B\xFCro\r\n"
                             "Height=2.550\r\n"
                             "NrPoints=5\r\n"
                             "Point1=0.000 0.000\r\n"
                             "Point2=4.000 0.000\r\n"
                             "Point3=4.000 5.000\r\n"
                             "Point4=0.000 5.000\r\n"
                             "Point5=0.000 0.000\r\n"
                             "NrFurns=0\r\n";
    EXPECT_EQ(file.rfind("[VERSION]\r\nSTFF=1.0.5\r\nProgname=DIALux\r\nProgvers=4.7.0.0\r\n\r\n"
                         "[PROJECT]\r\nName= \r\nDate=",
                         0),
              0u)
        << file;
    EXPECT_NE(file.find("\r\nPlaner=~~~~~~ \r\nDescription=~~~~Zeichnung: haus.dxf\r\n"
                        "NrRooms=1\r\nRoom1=Room1\r\n\r\n" +
                        room),
              std::string::npos)
        << file;
    EXPECT_EQ(file.size(), file.find(room) + room.size()) << file;

    // What the planning program gives back: a field of 3 x 2 over 3 x 2 m at (0.5, 1) 2.4 m up,
    // of luminaires 0.6 x 0.6 without a height; a circle of four downlights of radius 1 m about
    // (1, 2.5); a line of one; a structure whose definition the file lacks; a downlight turned by
    // 90 degrees and a luminaire of a shape without a block.
    const std::string luminaires =
        "NrStruct=4\r\nStruct1=Room1.LUMFIELD.1\r\nStruct1.Pos=0.5 1 2.4\r\nStruct1.Rot=0 0 0\r\n"
        "Struct2=Room1.LUMCIRCLE.1\r\nStruct2.Pos=1 2.5 2.4\r\n"
        "Struct3=Room1.LUMLINE.1\r\nStruct3.Pos=3 4.5 2.4\r\n"
        "Struct4=Room1.LUMFIELD.9\r\nStruct4.Pos=0 0 0\r\n"
        "NrLums=2\r\nLum1=LUMINAIRE.L2\r\nLum1.Pos=2 4 2.5\r\nLum1.Rot=0 0 90\r\n"
        "Lum2=LUMINAIRE.L3\r\nLum2.Pos=1 1 1\r\n"
        "[Room1.LUMFIELD.1]\r\nType=FIELD\r\nLum=LUMINAIRE.L1\r\nLum.Rot=0 0 0\r\n"
        "Extend=3 2 0\r\nNrLums=3 2\r\n"
        "[Room1.LUMCIRCLE.1]\r\nType=CIRCLE\r\nLum=LUMINAIRE.L2\r\nExtend=1 0 0\r\n"
        "Sector=0 360\r\nNrLums=4\r\n"
        "[Room1.LUMLINE.1]\r\nType=LINE\r\nLum=LUMINAIRE.L2\r\nExtend=2\r\nNrLums=1\r\n"
        "[LUMINAIRE.L1]\r\nManufacturer=Lichtwerk\r\nName=Raster 600\r\nOrderNr=RL-600\r\n"
        "Box=0.6 0.6 0\r\nShape=0\r\nLoad=36\r\nFlux=3350\r\nNrLamps=4\r\nMountingType=1\r\n"
        "[LUMINAIRE.L2]\r\nName=Downlight\r\nBox=0.3 0.2 0.1\r\nShape=1\r\nNrLamps=1\r\n"
        "[LUMINAIRE.L3]\r\nName=Sonderform\r\nBox=0.1 0.1 0.1\r\nShape=2\r\n";
    const std::string planned = file + luminaires;
    dialuxE2eWrite(folder / "geplant.STF", planned);
    dialuxE2eWrite(folder / "version.STF", dialuxE2eReplaced(planned, "STFF=1.0.5", "STFF=2.0"));
    dialuxE2eWrite(folder / "abgeschnitten.STF", planned.substr(0, planned.find("[Room1]")));
    dialuxE2eWrite(folder / "zaehler.STF", dialuxE2eReplaced(planned, "NrRooms=1", "NrRooms=40"));
    dialuxE2eWrite(folder / "garage.STF", dialuxE2eReplaced(planned, "haus.dxf", "garage.dxf"));

    const fs::path lit = folder / "haus-leuchten.dxf";
    std::string script = "DialuxDraw\n";
    // The file from another drawing asks whether to read it all the same: No.
    for (const char* broken : {"version", "abgeschnitten", "zaehler", "garage"})
        script += "#file " + (folder / (std::string(broken) + ".STF")).string() + "\n" +
                  (std::string(broken) == "garage" ? "#msgbox NO\n" : "") +
                  "DialuxIn\nDialuxDraw\n";
    script += "#file " + (folder / "geplant.STF").string() +
              "\nDialuxIn\n"
              "#dialog CRoomSelectDlg | @describe= | Tree1=Bild:Erdgeschoss\\1 Büro | OK\n"
              "DialuxDraw\n"
              "DialuxLabel\n500,1000\n-240,0\n\n";
    const e2e::CadhostResult in = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", drawing.string(), "-o", lit.string()});
    // The three refused files fail the run; the one the user chose not to read does not.
    ASSERT_EQ(in.status, 1) << in.transcript << in.errors;
    EXPECT_TRUE(in.hasLine("3 command(s) or step(s) failed.")) << in.transcript;
    const std::string none = "Es wurden noch keine Beleuchtungsdaten geladen.";
    // Before any import and after each refused file: nothing to draw.
    std::size_t count = 0;
    for (std::size_t at = in.transcript.find(none); at != std::string::npos;
         at = in.transcript.find(none, at + 1))
        ++count;
    EXPECT_EQ(count, 5u) << in.transcript;
    EXPECT_TRUE(in.hasLine("Unpassendes Dateiformat!")) << in.transcript;
    EXPECT_TRUE(in.hasLine("Anzahl gelesener Räume ist fehlerhaft!")) << in.transcript;
    EXPECT_TRUE(in.hasLine("Unpassende Zeichnungsdatei!")) << in.transcript;
    EXPECT_TRUE(in.hasLine("Gewähltes Element enthält keine Beleuchtungsdaten.")) << in.transcript;
    // The draw dialog lists only the rooms the file gives luminaires: Flur is gone.
    EXPECT_TRUE(
        in.hasLine("  Tree1 [ ] Erdgeschoss\n  Tree1   [ ] 1 Büro\n  Tree1 [ ] 1. Obergeschoss\n"))
        << in.transcript;

    EXPECT_EQ(e2e::independentCheck(lit), "");
    const auto result = e2e::readDrawing(lit);
    ASSERT_NE(result, nullptr);
    const std::vector<tDialuxE2eLamp> lamps = dialuxE2eLamps(*result);
    ASSERT_EQ(lamps.size(), 12u);
    // By hand: a pitch of 3000 / 2 = 1500 across and 2000 / 1 = 2000 up from (500, 1000); the
    // missing height becomes the smaller side, 600; the room's floor at 0.
    const double field[6][2] = {{500, 1000},  {500, 3000},  {2000, 1000},
                                {2000, 3000}, {3500, 1000}, {3500, 3000}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const tDialuxE2eLamp& lamp = lamps[static_cast<std::size_t>(i) + 6];
        EXPECT_EQ(lamp.block, "RectangleLamp");
        EXPECT_NEAR(lamp.x, field[i][0], 1e-6);
        EXPECT_NEAR(lamp.y, field[i][1], 1e-6);
        EXPECT_NEAR(lamp.z, 2400, 1e-6);
        EXPECT_NEAR(lamp.rotation, 0, 1e-9);
        EXPECT_NEAR(lamp.sx, 600, 1e-9);
        EXPECT_NEAR(lamp.sy, 600, 1e-9);
        EXPECT_NEAR(lamp.sz, 600, 1e-9);
        EXPECT_EQ(lamp.layer, "EG_1_A_GR_LEUCHTEN_$OHNE$");
        EXPECT_EQ(lamp.manufacturer, "Lichtwerk");
        EXPECT_EQ(lamp.lamps, 4);
    }
    // The downlights: the circle's four 90 degrees apart, the first on the x axis at the radius,
    // each turned along its radius; the line's one at its position; the single one turned by its
    // own rotation.
    const double downlights[6][4] = {{0, 2500, 2400, 180},   {1000, 1500, 2400, 270},
                                     {1000, 3500, 2400, 90}, {2000, 2500, 2400, 0},
                                     {2000, 4000, 2500, 90}, {3000, 4500, 2400, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const tDialuxE2eLamp& lamp = lamps[static_cast<std::size_t>(i)];
        EXPECT_EQ(lamp.block, "CylinderLamp");
        EXPECT_NEAR(lamp.x, downlights[i][0], 1e-6);
        EXPECT_NEAR(lamp.y, downlights[i][1], 1e-6);
        EXPECT_NEAR(lamp.z, downlights[i][2], 1e-6);
        EXPECT_NEAR(std::fmod(lamp.rotation + 360, 360), downlights[i][3], 1e-6);
        EXPECT_NEAR(lamp.sx, 300, 1e-9);
        EXPECT_NEAR(lamp.sy, 200, 1e-9);
        EXPECT_NEAR(lamp.sz, 100, 1e-9);
        EXPECT_EQ(lamp.lamps, 1);
    }
}

TEST(HousedeskDialux, HostileFilesDrawNothingAndAFailedExportKeepsTheFileThatWasThere)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path drawing = folder / "haus.dxf";
    const e2e::CadhostResult captured = e2e::runCadhostFresh(
        folder, home.path(), dialuxE2eCaptureScript(""), {"-o", drawing.string()});
    ASSERT_EQ(captured.status, 0) << captured.transcript << captured.errors;

    // The export of both rooms, once as it goes and once onto a disk that takes no more than
    // 300 bytes of a file: the file that was there keeps every byte, and the user is told.
    const fs::path exported = folder / "haus.STF";
    const std::string exportScript = "#dialog CRoomSelectDlg | Tree1=Bild:Erdgeschoss | OK\n"
                                     "#file " +
                                     exported.string() + "\nDialuxOut\n";
    const e2e::CadhostResult out =
        e2e::runCadhostFresh(folder, home.path(), exportScript, {"-i", drawing.string()});
    ASSERT_EQ(out.status, 0) << out.transcript << out.errors;
    const std::string file = e2e::readText(exported);
    ASSERT_GT(file.size(), 300u) << file;
    const std::string before = "[VERSION]\r\nSTFF=1.0.5\r\nthe planner's file, kept\r\n";
    dialuxE2eWrite(exported, before);
    const e2e::CadhostResult failed = e2e::runCadhostFreshLimited(
        folder, home.path(), exportScript, {"-i", drawing.string()}, e2e::FileSizeLimit{300});
    EXPECT_TRUE(failed.hasLine("Die Datei kann nicht geschrieben werden: " + exported.string()))
        << failed.transcript << failed.errors;
    EXPECT_EQ(e2e::readText(exported), before);
    // Nothing is left beside it.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".haus.STF"), std::string::npos)
            << entry.path();

    // Files of the planning program's shape that ask for too much: a hundred fields of 100 x 100
    // luminaires in a 3 KB file, one field of 200 x 100, and a file beyond 64 MB (sparse: no
    // disk is spent on it). Each is refused with a message naming it; nothing is drawn.
    std::string hundred = "NrStruct=100\r\n";
    for (int i = 1; i <= 100; ++i)
        hundred += "Struct" + std::to_string(i) + "=Room1.LUMFIELD.1\r\nStruct" +
                   std::to_string(i) + ".Pos=" + std::to_string(i % 4) + " 1 2.4\r\n";
    const std::string definition = "[Room1.LUMFIELD.1]\r\nType=FIELD\r\nLum=LUMINAIRE.L1\r\n"
                                   "Extend=3 2 0\r\nNrLums=";
    const std::string type = "[LUMINAIRE.L1]\r\nName=Raster 600\r\nBox=0.6 0.6 0\r\nShape=0\r\n";
    const std::size_t roomEnd = file.find("NrFurns=", file.find("[Room1]"));
    ASSERT_NE(roomEnd, std::string::npos) << file;
    const auto planned = [&](const std::string& placements, const std::string& counts) {
        return file.substr(0, roomEnd) + placements + definition + counts + "\r\n" +
               file.substr(roomEnd) + type;
    };
    const fs::path many = folder / "hundert.STF";
    const fs::path wide = folder / "breit.STF";
    const fs::path huge = folder / "riesig.STF";
    dialuxE2eWrite(many, planned(hundred, "100 100"));
    dialuxE2eWrite(wide, planned("NrStruct=1\r\nStruct1=Room1.LUMFIELD.1\r\nStruct1.Pos=0 0 2\r\n",
                                 "200 100"));
    EXPECT_LT(fs::file_size(many), 8000u);
    dialuxE2eWrite(huge, file);
    fs::resize_file(huge, (64u << 20) + 1);
    const fs::path lit = folder / "haus-leuchten.dxf";
    std::string script;
    for (const fs::path& stf : {huge, many, wide})
        script += "#file " + stf.string() +
                  "\nDialuxIn\n#dialog CRoomSelectDlg | Tree1=Bild:Erdgeschoss\\1 Büro | OK\n"
                  "DialuxDraw\n";
    const e2e::CadhostResult in = e2e::runCadhostFresh(
        folder, home.path(), script, {"-i", drawing.string(), "-o", lit.string()});
    std::printf("three hostile STF files: %.1f s, %ld MB peak\n", in.seconds,
                in.peakKilobytes / 1024);
    EXPECT_EQ(in.status, 1) << in.transcript << in.errors;
    // The large file fails its import (the draw after it has nothing to draw); the others fail
    // their drawing.
    EXPECT_TRUE(in.hasLine("3 command(s) or step(s) failed.")) << in.transcript;
    EXPECT_TRUE(in.hasLine(huge.string() + ": Die Datei ist größer als 64 MB.")) << in.transcript;
    EXPECT_TRUE(in.hasLine(many.string() + ": Zu viele Leuchten: 1000000, höchstens 50000. "
                                           "Es wurde nichts gezeichnet."))
        << in.transcript;
    EXPECT_TRUE(in.hasLine(wide.string() + ": Zu viele Leuchten in der Anordnung "
                                           "\"Room1.LUMFIELD.1\": 20000, höchstens 10000. "
                                           "Es wurde nichts gezeichnet."))
        << in.transcript;
    const auto result = e2e::readDrawing(lit);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(dialuxE2eLamps(*result).empty());
}

// A room on the ground floor over a basement that lies under part of it, stacked storeys: the
// capture splits its floor at the basement's edge into the piece over the basement room and the
// piece against the ground, and the export writes the room's whole contour all the same, not the
// first piece. An 8 x 6 m hall over a basement room under its south half, and an L-shaped room
// whose east arm lies over the basement room. By hand, in metres: the contour's points in the
// order they were entered, closed; height 2.550 (EG 2750 less its slab of 200).
TEST(HousedeskDialux, ARoomOverPartOfTheBasementGoesOutWithItsWholeContour)
{
    struct Case {
        const char* what;
        std::string basement;    // the basement's outline and room
        std::string groundFloor; // the ground floor's outline and room
        std::vector<std::string> points;
    };
    const std::string keller = "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Keller | OK\n";
    const std::string halle = "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Halle | OK\n";
    const Case cases[] = {
        {"hall over a basement under its south half",
         "InputStoreyContour\n0,0\n8600,0\n8600,3600\n0,3600\nSchließen\n" + keller +
             "InputRoomRectangle\n300,300\n8300,3300\n1000,1000\n",
         "InputStoreyContour\n0,0\n8600,0\n8600,6600\n0,6600\nSchließen\n" + halle +
             "InputRoomRectangle\n300,300\n8300,6300\n1000,1000\n",
         {"0.300 0.300", "8.300 0.300", "8.300 6.300", "0.300 6.300", "0.300 0.300"}},
        {"L-shaped room cut at the basement's edge",
         "InputStoreyContour\n4000,0\n8600,0\n8600,3600\n4000,3600\nSchließen\n" + keller +
             "InputRoomRectangle\n4300,300\n8300,3300\n5000,1000\n",
         "InputStoreyContour\n0,0\n8600,0\n8600,3600\n4600,3600\n4600,6600\n0,6600\n"
         "Schließen\n" +
             halle +
             "InputRoomContour\n300,300\n8300,300\n8300,3300\n4300,3300\n4300,6300\n300,6300\n"
             "Schließen\n1000,1000\n",
         {"0.300 0.300", "8.300 0.300", "8.300 3.300", "4.300 3.300", "4.300 6.300", "0.300 6.300",
          "0.300 0.300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path drawing = folder / "halle.dxf";
        const fs::path exported = folder / "halle.STF";
        const std::string script = "#desktop DlgDrawingMode | Uebereinander=1\n"
                                   "TvxGeschosse\nAktuell\nKG\n" +
                                   c.basement + "TvxGeschosse\nAktuell\nEG\n" + c.groundFloor +
                                   "RoomSearch\n"
                                   "DialuxOut\n"
                                   "#dialog CRoomSelectDlg | Tree1=Bild:Erdgeschoss | OK\n"
                                   "#file " +
                                   exported.string() + "\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", drawing.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(e2e::independentCheck(drawing), "");

        // The premise: the hall's floor is two pieces, one over the basement room.
        const auto db = e2e::readDrawing(drawing);
        ASSERT_TRUE(db);
        int floors = 0;
        for (ObjectId id : tvxGTecRaumManager::instance().newIterator(db.get())) {
            tvxGTecRaumRecord room;
            if (!room.open(id) || room.getName() != CString("Halle"))
                continue;
            for (ObjectId child : room.getChildIds()) {
                tvxGTecRaumbauteilRecord component;
                if (component.open(child) && (component.art == 8 || component.art == 14))
                    ++floors;
            }
        }
        EXPECT_EQ(floors, 2);

        std::string room = "Height=2.550\r\nNrPoints=" + std::to_string(c.points.size()) + "\r\n";
        for (std::size_t i = 0; i < c.points.size(); ++i)
            room += "Point" + std::to_string(i + 1) + "=" + c.points[i] + "\r\n";
        room += "NrFurns=0\r\n";
        const std::string file = e2e::readText(exported);
        EXPECT_NE(file.find("NrRooms=1\r\n"), std::string::npos) << file;
        EXPECT_NE(file.find("Name=\\\\Erdgeschoss\\Wohnung 2\\Halle\r\n"), std::string::npos)
            << file;
        EXPECT_NE(file.find(room), std::string::npos) << file;
    }
}

} // namespace
