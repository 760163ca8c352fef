// Pre-walls on every storey of a house a new user draws in cadhost: a basement, a ground floor
// and an upper storey stacked, each with its own rooms and the walls CreateWalls makes of them,
// the upper storey's partition standing where the ground floor has none and the ground floor's
// partition standing under the upper storey's rooms. A pre-wall picked on a wall face is measured
// from the corners of the storey it is placed on, with the other storeys' layers on or off; a WC
// and a washbasin module placed in the upper storey's pre-wall, over the basement's pre-wall in
// the plan, go into the upper wall and are each drawn once and billed once in the bill of
// materials' text, print and workbook.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/FrameBodies.h"
#include "tests/support/Prerequisites.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// The house, 12000 x 6240 with outer walls 240 thick, made as a planner makes it: the storeys
// stacked, the template's two top storeys removed, OG1 renamed OG; the ground floor 3000 high
// from 0, the upper storey 3000 high from 3000, the basement as the template has it (2750 from
// -2750). Rooms (their walls' inner faces; partitions 115 thick):
//   basement:     one room, x 240 .. 11760, y 240 .. 6000;
//   ground floor: living room x 240 .. 3800, kitchen x 3915 .. 11760;
//   upper storey: bedroom x 240 .. 6500, WC room x 6615 .. 11760.
// Each storey's outline and rooms are entered with it current; CreateWalls makes the walls of all
// three.
std::string storeysE2eHouse()
{
    std::string script = "#desktop DlgDrawingMode | Uebereinander=1\n"
                         "TvxGeschosse\nEntfernen\nDG\n"
                         "TvxGeschosse\nEntfernen\nOG2\n"
                         "TvxGeschosse\nUmbenennen\nOG1\nObergeschoss\nOG\n"
                         "TvxGeschosse\nKote\nOG\n3000\n3000\n"
                         "TvxGeschosse\nKote\nEG\n0\n3000\n";
    const struct Room {
        const char* number;
        const char* name;
        const char* from;
        const char* to;
        const char* label;
    } basement[] = {{"0.01", "Keller", "240,240", "11760,6000", "6000,3000"}},
      ground[] = {{"1.01", "Wohnen", "240,240", "3800,6000", "2000,3000"},
                  {"1.02", "Kueche", "3915,240", "11760,6000", "8000,3000"}},
      upper[] = {{"2.01", "Schlafen", "240,240", "6500,6000", "3000,3000"},
                 {"2.02", "WC", "6615,240", "11760,6000", "9000,3000"}};
    auto storey = [&](const char* key, const auto& rooms) {
        script += std::string("TvxGeschosse\nAktuell\n") + key +
                  "\nInputStoreyContour\n0,0\n12000,0\n12000,6240\n0,6240\nSchließen\n";
        for (const Room& room : rooms)
            script += std::string("#dialog CDlgRoomData | Nr=") + room.number +
                      " | Bezeichnung=" + room.name + " | OK\nInputRoomRectangle\n" + room.from +
                      "\n" + room.to + "\n" + room.label + "\n";
    };
    storey("KG", basement);
    storey("EG", ground);
    storey("OG", upper);
    script += "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n"
              // The room input showed the last storey alone: every storey's layers on again.
              "-LAYER\nON\n*\n\n";
    return script;
}

// A pre-wall 2400 long, 1500 high and 200 deep, standing on the raw floor, picked on a wall face
// at the point and placed 400 from the corner nearer to the pick.
std::string storeysE2ePreWall(const char* pick)
{
    return std::string("BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | "
                       "Laenge1=2400 | Hoehe1=1500 | Hoehe2=1500 | Tiefe=200 | Zeichnen\n") +
           pick + "\n400\n#dialog CVorwandDlg | Beenden\n";
}

// A pre-wall body as the drawing holds it: its layer and the box of its vertices.
struct StoreysE2eBody {
    std::string layer;
    Point3d low;
    Point3d high;
};

std::vector<StoreysE2eBody> storeysE2eBodies(host::db::Database& drawing)
{
    std::vector<StoreysE2eBody> bodies;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh || mesh->xData("TARVEX_Iwand").empty())
            continue;
        StoreysE2eBody body{mesh->layer(), Point3d(1e300, 1e300, 1e300),
                            Point3d(-1e300, -1e300, -1e300)};
        for (const Point3d& v : mesh->vertexPositions()) {
            body.low = Point3d(std::min(body.low.x, v.x), std::min(body.low.y, v.y),
                               std::min(body.low.z, v.z));
            body.high = Point3d(std::max(body.high.x, v.x), std::max(body.high.y, v.y),
                                std::max(body.high.z, v.z));
        }
        bodies.push_back(body);
    }
    return bodies;
}

TEST(BathsuiteStoreys, APreWallIsMeasuredFromTheCornersOfItsOwnStorey)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "haus.dxf";
    const std::string script = storeysE2eHouse() + "TvxGeschosse\nAktuell\nOG\n" +
                               // The north wall's face in the WC room and in the bedroom, over
                               // the ground floor's partition.
                               storeysE2ePreWall("7000,6000") + storeysE2ePreWall("4500,6000") +
                               // The same on the south wall with the lower storeys' layers off.
                               "-LAYER\nOFF\nEG_*,KG_*\n\n" + storeysE2ePreWall("7000,240") +
                               storeysE2ePreWall("4500,240") + "-LAYER\nON\n*\n\n" +
                               // The ground floor's kitchen and the basement, each current.
                               "TvxGeschosse\nAktuell\nEG\n" + storeysE2ePreWall("7000,6000") +
                               "TvxGeschosse\nAktuell\nKG\n" + storeysE2ePreWall("7000,6000");
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Each wall stands against its building wall and is framed.
    EXPECT_FALSE(result.hasLine("freistehende Wand")) << result.transcript;
    std::size_t framed = 0;
    for (std::size_t at = result.transcript.find("Wandgewicht Installationswand");
         at != std::string::npos;
         at = result.transcript.find("Wandgewicht Installationswand", at + 1))
        ++framed;
    EXPECT_EQ(framed, 6u) << result.transcript;
    e2e::checkDrawingAndPicture(output, "vorwaende-geschosse.png");

    // By hand, each face runs between the corners its storey's walls make with it, and the wall
    // starts 400 from the corner nearer to the pick, 2400 long, its depth on the room's side:
    //   upper storey, WC room (x 6615 .. 11760), pick at 7000: 6615 is nearer, x 7015 .. 9415;
    //   upper storey, bedroom (x 240 .. 6500; the ground floor's partition at 3800 .. 3915 lies
    //   under it), pick at 4500: 6500 is nearer, from 6100 back to 3700;
    //   ground floor, kitchen (x 3915 .. 11760; the upper partition at 6500 .. 6615 stands over
    //   it), pick at 7000: 3915 is nearer, x 4315 .. 6715;
    //   basement, one room (x 240 .. 11760), pick at 7000: 11760 is nearer, from 11360 back to
    //   8960.
    // North faces at y 6000 give y 5800 .. 6000, south faces at y 240 give y 240 .. 440; each
    // stands on its storey's raw floor (3000, 0, -2750) and is 1500 high.
    const std::vector<StoreysE2eBody> expected = {
        {"OG_1_A_01_VWÄNDE_$OHNE$", {7015, 5800, 3000}, {9415, 6000, 4500}},
        {"OG_1_A_02_VWÄNDE_$OHNE$", {3700, 5800, 3000}, {6100, 6000, 4500}},
        {"OG_1_A_03_VWÄNDE_$OHNE$", {7015, 240, 3000}, {9415, 440, 4500}},
        {"OG_1_A_04_VWÄNDE_$OHNE$", {3700, 240, 3000}, {6100, 440, 4500}},
        {"EG_1_A_05_VWÄNDE_$OHNE$", {4315, 5800, 0}, {6715, 6000, 1500}},
        {"KG_1_A_06_VWÄNDE_$OHNE$", {8960, 5800, -2750}, {11360, 6000, -1250}},
    };
    const auto drawing = e2e::readDrawing(output);
    ASSERT_TRUE(drawing);
    std::vector<StoreysE2eBody> bodies = storeysE2eBodies(*drawing);
    std::sort(bodies.begin(), bodies.end(),
              [](const StoreysE2eBody& a, const StoreysE2eBody& b) { return a.layer < b.layer; });
    std::vector<StoreysE2eBody> wanted = expected;
    std::sort(wanted.begin(), wanted.end(),
              [](const StoreysE2eBody& a, const StoreysE2eBody& b) { return a.layer < b.layer; });
    ASSERT_EQ(bodies.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(wanted[i].layer);
        EXPECT_EQ(bodies[i].layer, wanted[i].layer);
        EXPECT_TRUE(bodies[i].low.isEqualTo(wanted[i].low) &&
                    bodies[i].high.isEqualTo(wanted[i].high))
            << bodies[i].low.x << "," << bodies[i].low.y << "," << bodies[i].low.z << " .. "
            << bodies[i].high.x << "," << bodies[i].high.y << "," << bodies[i].high.z;
    }
    // On every storey the frame's profiles and angle connectors lie inside their wall.
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    int walls = 0;
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh || mesh->xData("TARVEX_Iwand").empty())
            continue;
        ++walls;
        const std::string handle = mesh->handle().toString();
        SCOPED_TRACE(mesh->layer());
        EXPECT_GT(e2e::expectProfilesInsideBody(*drawing, handle), 4);
        EXPECT_GE(e2e::expectAngleConnectorsInsideBody(*drawing, handle), 1);
    }
    EXPECT_EQ(walls, 6);
}

// The same on the house of examples/haus.ifc imported from the building manager's button: its
// architecture walls 365 thick about the axes x 0, x 10000, y 0 and y 8000 on both storeys, and
// on the ground floor only a partition 115 thick about x 5000 (faces x 4942.5 and 5057.5). On
// the upper storey (raw floor 2875) the north wall's room face (y 7817.5) runs from the west
// wall's face at x 182.5 to the east wall's at 9817.5, unbroken by the partition below: picked at
// x 6000, the east corner is nearer, and the wall runs from 9417.5 back to 7017.5.
TEST(BathsuiteStoreys, OnAnImportedHouseAPreWallIsMeasuredFromItsOwnStoreysWalls)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    fs::copy_file(fs::path(TVX_SOURCE_DIR) / "examples/haus.ifc", folder / "haus.ifc");
    const fs::path output = folder / "haus.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" +
            (folder / "haus.ifc").string() +
            " | OK\n#dialog CDlgRoomDataMapping | OK\n#dialog CDlgIfcImportSuccessful | Nein\n"
            "TvxGeschosse\nAktuell\nOG1\n" +
            storeysE2ePreWall("6000,7817.5"),
        {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Wandgewicht Installationswand 1-1: ")) << result.transcript;
    e2e::checkDrawingAndPicture(output, "haus-vorwand.png");
    const auto drawing = e2e::readDrawing(output);
    ASSERT_TRUE(drawing);
    const std::vector<StoreysE2eBody> bodies = storeysE2eBodies(*drawing);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].layer, "OG1_1_A_01_VWÄNDE_$OHNE$");
    EXPECT_TRUE(bodies[0].low.isEqualTo(Point3d(7017.5, 7617.5, 2875)) &&
                bodies[0].high.isEqualTo(Point3d(9417.5, 7817.5, 4375)))
        << bodies[0].low.x << "," << bodies[0].low.y << "," << bodies[0].low.z << " .. "
        << bodies[0].high.x << "," << bodies[0].high.y << "," << bodies[0].high.z;
}

// The block references of a block name, with their layers and places.
struct StoreysE2ePlaced {
    std::string layer;
    Point3d position;
};

std::map<std::string, std::vector<StoreysE2ePlaced>>
storeysE2eReferences(host::db::Database& drawing)
{
    std::map<std::string, std::vector<StoreysE2ePlaced>> found;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::BlockReference> reference(id); reference)
            found[reference->blockName()].push_back({reference->layer(), reference->position()});
    return found;
}

// Runs a Python script with the system's interpreter (openpyxl is the system's); its output.
std::string storeysE2ePython(const fs::path& folder, const std::string& code, const fs::path& file)
{
    const fs::path py = folder / "lesen.py";
    const fs::path out = folder / "lesen.txt";
    std::ofstream(py) << code;
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' > '" +
                           out.string() + "'")
                              .c_str()),
              0);
    return e2e::readText(out);
}

// The quantity, unit and text of the bill's row of an article number in lines of tab-separated
// cells (position, quantity, unit, number, text); every row of that number, so that a second one
// shows.
std::vector<std::string> storeysE2eRows(const std::string& text, const std::string& article)
{
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() == 5 && cells[3] == article)
            rows.push_back(cells[1] + " " + cells[2] + " " + cells[4]);
    }
    return rows;
}

TEST(BathsuiteStoreys, AModulePickedAsTheProductAndAWcWithItsModuleAreDrawnAndBilledOnce)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "wc.dxf";
    const fs::path text = folder / "stueckliste.txt";
    const fs::path workbook = folder / "stueckliste.xlsx";
    const fs::path print = folder / "stueckliste.pdf";
    // The bill of the upper storey's WC room, whole walls picked by a window round the wall.
    const std::string window = "W\n8000,5000\n12000,7000\n\n";
    const std::string script =
        storeysE2eHouse() +
        // The WC room's pre-wall, picked on its north face (x 6615 .. 11760) at x 11000: the
        // east corner is nearer, so it runs from 11360 back to 8960. Then the basement's, picked
        // at x 7000 on its face (x 240 .. 11760): from 11360 back to 8960 as well, right below
        // it in the plan and drawn last, so on top where a pick meets both.
        "TvxGeschosse\nAktuell\nOG\n" + storeysE2ePreWall("11000,6000") +
        "TvxGeschosse\nAktuell\nKG\n" + storeysE2ePreWall("7000,6000") +
        "TvxGeschosse\nAktuell\nOG\n"
        // The washbasin module itself picked as the product, on the wall's front face (y 5800)
        // at x 9600; its one variant is that module, slid to x 9600.
        "BP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4502120 | Waehlen\n"
        "BP_InsertComponent\n9600,5800\n9600,5800\n9600,5800\n"
        // The wall-hung WC at x 10600: its one variant puts the WC module under it, slid to
        // x 10600.
        "BP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4510100 | Waehlen\n"
        "BP_InsertComponent\n10600,5800\n10600,5800\n10600,5800\n"
        // The basement's layers off, so that the picks below take the upper wall alone: its
        // frame built once more and its bill.
        "-LAYER\nOFF\nKG_*\n\n"
        "BP_Construct\n10000,5800\n"
        "TvxDrucken\n#dialog Drucken | Thema=Material-Stückliste | Objekte\n" +
        window + "#dialog Drucken | Drucken=1 | Datei=" + print.string() +
        " | OK\n"
        "TvxDrucken\n#dialog Drucken | Thema=Material-Stückliste | Exportieren=1 | Format=TXT | "
        "Datei=" +
        text.string() + " | OK\n" + window +
        "TvxDrucken\n#dialog Drucken | Thema=Material-Stückliste | Exportieren=1 | Format=XLS | "
        "Datei=" +
        workbook.string() + " | OK\n" + window;
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(output, "wc-raum.png");

    // In the drawing, by hand: the pre-wall's front face runs along y 5800 on the upper
    // storey, whose finished floor lies 100 above its raw floor at 3000. The WC hangs at its
    // mounting height, 400 above the finished floor (z 3500), on the products' layer; its module
    // stands 105 above the finished floor (z 3205) on the frame's layer. The washbasin module
    // stands where its variant puts it, on the finished floor, lifted with its group by the
    // module check to clear the floor rail by the frame elements' 115 (z 3115), on the frame's
    // layer, once. All of them belong to the upper wall (number 01), none to the basement's
    // (02) below.
    const auto drawing = e2e::readDrawing(output);
    ASSERT_TRUE(drawing);
    const auto references = storeysE2eReferences(*drawing);
    const struct {
        const char* block;
        const char* layer;
        Point3d position;
    } expected[] = {{"STV_WANDWC", "OG_1_S_01_BTZUB_$OHNE$", {10600, 5800, 3500}},
                    {"STV_WC112", "OG_1_S_01_BEFEST_$OHNE$", {10600, 5800, 3205}},
                    {"STV_WT112", "OG_1_S_01_BEFEST_$OHNE$", {9600, 5800, 3115}}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.block);
        ASSERT_TRUE(references.count(row.block));
        const std::vector<StoreysE2ePlaced>& placed = references.at(row.block);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].layer, row.layer);
        EXPECT_TRUE(placed[0].position.isEqualTo(row.position))
            << placed[0].position.x << "," << placed[0].position.y << "," << placed[0].position.z;
    }
    EXPECT_TRUE(result.hasLine("Das Modul sitzt 15 mm zu niedrig")) << result.transcript;

    // Billed once each, in the text, the workbook and the print.
    const struct {
        const char* article;
        const char* row;
    } billed[] = {{"4510100", "1 Stck Wand-WC"},
                  {"4501120", "1 Stck WC-Modul H 1120"},
                  {"4502120", "1 Stck Waschtisch-Modul H 1120"}};
    const std::string exported = e2e::readText(text);
    const std::string sheet = storeysE2ePython(folder.path(), R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for row in book.worksheets[0].iter_rows(values_only=True):
    cells = ['' if c is None else ('%g' % c if isinstance(c, (int, float)) else str(c))
             for c in row]
    print('\t'.join(cells))
)",
                                               workbook);
    ASSERT_TRUE(tvxtest::haveTool("pdftotext"));
    const fs::path printText = folder / "stueckliste.pdf.txt";
    ASSERT_EQ(
        std::system(
            ("pdftotext -layout '" + print.string() + "' '" + printText.string() + "'").c_str()),
        0);
    const std::string printed = e2e::readText(printText);
    for (const auto& row : billed) {
        SCOPED_TRACE(row.article);
        EXPECT_EQ(storeysE2eRows(exported, row.article), std::vector<std::string>{row.row})
            << exported;
        EXPECT_EQ(storeysE2eRows(sheet, row.article), std::vector<std::string>{row.row}) << sheet;
        // The print: one line with the number, its quantity 1 before it.
        std::vector<std::string> lines;
        std::istringstream in(printed);
        for (std::string line; std::getline(in, line);)
            if (line.find(row.article) != std::string::npos)
                lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << printed;
        std::istringstream cells(lines[0]);
        std::string position, quantity, unit;
        cells >> position >> quantity >> unit;
        EXPECT_EQ(quantity + " " + unit, "1 Stck") << lines[0];
    }
}

// A window of the architect as a 16-vertex body in the building wall whose room face runs along
// y at `face`: its sill edge (vertices 3 and 7) on that face from x `from` to `to` at `sill` above
// the storey's floor, vertex 11 over vertex 3 by the window's height.
struct ArchitectWindow {
    double from;
    double to;
    double sill;
    double height;
};

// A drawing of the architect's windows of one storey, on that storey's window layer, for the
// planner to insert on the storey made current.
fs::path architectWindows(const fs::path& folder, const std::string& storey,
                          const std::vector<ArchitectWindow>& windows, double face)
{
    host::db::Database db;
    auto layer = std::make_unique<host::db::LayerTableRecord>(storey + "_1_A_GR_FENSTER_$OHNE$");
    ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(), host::db::OpenMode::ForWrite);
    const auto layerId = layers->add(std::move(layer));
    EXPECT_TRUE(layerId.ok());
    layers.close();
    for (const ArchitectWindow& w : windows) {
        // Four rings of four: rings 0 and 1 at the sill at `from` and `to`, rings 2 and 3 at the
        // head; corner 3 of each ring on the room face, the others deeper into the wall.
        std::vector<Point3d> vertices;
        for (int ring = 0; ring < 4; ++ring)
            for (int corner = 0; corner < 4; ++corner)
                vertices.emplace_back(ring % 2 == 0 ? w.from : w.to, face + (3 - corner) * 80.0,
                                      ring < 2 ? w.sill : w.sill + w.height);
        const std::vector<std::array<std::int16_t, 4>> faces = {
            {4, 8, 16, 12}, {1, 5, 13, 9}, {1, 4, 8, 5}, {9, 12, 16, 13}};
        auto made = std::make_unique<host::db::PolyFaceMesh>();
        made->setLayer(*layerId);
        const auto id = db.appendToModelSpace(std::move(made));
        EXPECT_TRUE(id.ok());
        if (!id.ok())
            continue;
        ObjectPtr<host::db::PolyFaceMesh> mesh(*id, host::db::OpenMode::ForWrite);
        if (!mesh)
            continue;
        for (const Point3d& v : vertices)
            EXPECT_TRUE(mesh->appendVertex(v).ok());
        for (const auto& f : faces)
            EXPECT_TRUE(mesh->appendFace(f).ok());
    }
    const fs::path path = folder / ("fenster_" + storey + ".dxf");
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return path;
}

// The vertices of the pre-wall bodies on the storey's layers.
std::vector<Point3d> preWallVertices(host::db::Database& drawing, const std::string& storey)
{
    std::vector<Point3d> out;
    ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::PolyFaceMesh> mesh(id);
        if (!mesh || mesh->xData("TARVEX_Iwand").empty() ||
            mesh->layer().rfind(storey + "_", 0) != 0)
            continue;
        for (const Point3d& v : mesh->vertexPositions())
            out.push_back(v);
    }
    return out;
}

// The house of examples/haus.ifc imported (its storeys EG from 0 and OG1 from 2875, both stacked
// by the import, or laid side by side by the planner afterwards), the architect's window bodies
// inserted on each storey, then a pre-wall on each storey along the north wall's room face
// (y 7817.5). Each pre-wall takes over the window of its own storey on its back line as an
// opening, and not the other storey's window at the same spot of the plan.
TEST(BathsuiteStoreys, APreWallTakesOverOnlyTheWindowsOfItsOwnStorey)
{
    // The ground floor's pre-wall, picked at x 6000 in the room east of the partition (faces
    // 5057.5 .. 9817.5), runs from 5457.5 to 7857.5; the upper storey's, picked at 6000 on the
    // unbroken face 182.5 .. 9817.5, from 9417.5 back to 7017.5. Both are 1500 high from their
    // storey's floor (0 and 2875).
    //   ground floor: its own window x 6000 .. 6800, sill 500, 600 high; under the upper
    //   storey's wall a window x 8000 .. 8800, sill 400, 500 high;
    //   upper storey: over the ground floor's wall a window x 7000 .. 7400, sill 300, 500 high;
    //   its own window x 8000 .. 8800, sill 600, 500 high.
    const std::vector<ArchitectWindow> ground = {{6000, 6800, 500, 600}, {8000, 8800, 400, 500}};
    const std::vector<ArchitectWindow> upper = {{7000, 7400, 300, 500}, {8000, 8800, 600, 500}};
    for (const bool stacked : {true, false}) {
        SCOPED_TRACE(stacked ? "stacked" : "side by side");
        e2e::TempFolder folder;
        e2e::TempFolder home;
        fs::copy_file(fs::path(TVX_SOURCE_DIR) / "examples/haus.ifc", folder / "haus.ifc");
        const fs::path output = folder / "haus.dxf";
        const std::string script =
            "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" +
            (folder / "haus.ifc").string() +
            " | OK\n#dialog CDlgRoomDataMapping | OK\n#dialog CDlgIfcImportSuccessful | Nein\n" +
            (stacked ? "" : "#desktop DlgDrawingMode | Nebeneinander=1\n") +
            "TvxGeschosse\nAktuell\nEG\nINSERT\n" +
            architectWindows(folder.path(), "EG", ground, 7817.5).string() +
            "\n0,0\n1\n1\n0\nEXPLODE\nL\n\nTvxGeschosse\nAktuell\nOG1\nINSERT\n" +
            architectWindows(folder.path(), "OG1", upper, 7817.5).string() +
            "\n0,0\n1\n1\n0\nEXPLODE\nL\n\n" + storeysE2ePreWall("6000,7817.5") +
            "TvxGeschosse\nAktuell\nEG\n" + storeysE2ePreWall("6000,7817.5");
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_FALSE(result.hasLine("wird ignoriert")) << result.transcript;
        const auto drawing = e2e::readDrawing(output);
        ASSERT_TRUE(drawing);

        // The imported walls keep their elevations when the storeys are laid side by side, and
        // the upper pre-wall stands on its walls' floor at 2875 either way; the windows inserted
        // there lie at the plan's floor 0 and are measured from it.
        const double upperFloor = 2875.0;
        const struct {
            const char* storey;
            double floor;
            ArchitectWindow own;
            ArchitectWindow other;
        } walls[] = {{"EG", 0.0, ground[0], upper[0]}, {"OG1", upperFloor, upper[1], ground[1]}};
        for (const auto& wall : walls) {
            SCOPED_TRACE(wall.storey);
            const std::vector<Point3d> vertices = preWallVertices(*drawing, wall.storey);
            ASSERT_FALSE(vertices.empty());
            auto has = [&](double x, double z) {
                return std::any_of(vertices.begin(), vertices.end(), [&](const Point3d& v) {
                    return std::abs(v.x - x) < 1e-6 && std::abs(v.z - z) < 1e-6;
                });
            };
            std::string seen;
            for (const Point3d& v : vertices)
                seen += " (" + std::to_string(v.x) + "," + std::to_string(v.z) + ")";
            // The own window cut out at its sill and head above the storey's floor.
            EXPECT_TRUE(has(wall.own.from, wall.floor + wall.own.sill)) << seen;
            EXPECT_TRUE(has(wall.own.to, wall.floor + wall.own.sill + wall.own.height));
            // The other storey's window at the same spot of the plan, measured as if it stood
            // on this storey, is no opening of it.
            EXPECT_FALSE(has(wall.other.from, wall.floor + wall.other.sill));
            EXPECT_FALSE(has(wall.other.to, wall.floor + wall.other.sill + wall.other.height));
        }
    }
}

} // namespace
