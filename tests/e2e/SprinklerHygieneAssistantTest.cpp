// The sprinkler and hygiene assistants as a new user meets them in cadhost: sprinkler heads
// placed once and in rows from the shipped catalogues, room contours of two hazard classes kept
// as blocks with their data, the hygiene station's sensors and cable lengths chosen; without
// catalogues neither assistant opens.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

// The folder the cadhost executable lies in. The hygiene test builds the picture paths it expects
// from it, because the dialog's description prints them in full and they depend on where the build
// stands.
std::string stageDir()
{
    return fs::path(TVX_CADHOST).parent_path().string();
}

// One block reference of a drawing's model space, with its position and outline already in world
// coordinates, so that the tests can compare them directly with the points typed in the script.
struct PlacedBlock {
    std::string block;
    std::string layer;
    Point3d at;
    // The extended data under TARVEX_SPR. For a room contour it holds four values in this order:
    // the application name, the kind SPR_RAUMKONTUR, the hazard class and the area in square
    // metres.
    host::db::ResultBuffer data;
    std::vector<Point3d> outline; // the contour's corners in world coordinates
};

// Lists the block references in the order model space holds them, which the tests compare with the
// order of drawing. A drawing that can't be read fails the test here and gives an empty list, so a
// caller that expects no blocks can't pass on a missing file.
std::vector<PlacedBlock> placedBlocks(const fs::path& drawing)
{
    std::vector<PlacedBlock> placed;
    auto db = e2e::readDrawing(drawing);
    EXPECT_TRUE(db);
    if (!db)
        return placed;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        // Opening an entity as a block reference gives null when it is of another kind, so lines,
        // texts and the like are passed over.
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        PlacedBlock p{ref->blockName(),
                      ref->layer(),
                      Point3d::kOrigin.transformedBy(ref->blockTransform()),
                      ref->xData("TARVEX_SPR"),
                      {}};
        // The contour's polyline belongs to the block definition and is stored in the block's own
        // coordinates. Each corner therefore goes through the reference's transform before it is
        // kept.
        host::db::ObjectPtr<host::db::BlockTableRecord> block(ref->blockTableRecord());
        for (host::db::ObjectId part : block->entityIds())
            if (host::db::ObjectPtr<host::db::LwPolyline> line(part); line) {
                // A closed polyline doesn't repeat its first corner, so a rectangle gives four
                // points and a triangle three, as the corner counts in the test expect.
                EXPECT_TRUE(line->isClosed());
                for (unsigned i = 0; i < line->numVerts(); ++i)
                    p.outline.push_back(line->getPoint3dAt(i).transformedBy(ref->blockTransform()));
            }
        placed.push_back(p);
    }
    return placed;
}

// One session draws with both sprinkler dialogs, including input that must draw nothing. The
// blocks are then read back from the saved file and checked by kind, layer, place and data.
TEST(SprinklerAssistant, HeadsOnceAndInRowsAndTwoRoomContours)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "sprinkler.dxf";
    // The lines after a step that ends in "Zeichnen <" answer the prompts in the drawing. A row
    // takes its start, its end and the number of heads; the answer "Abstand" puts the two end
    // distances before them. In the refused case these are 5000 + 5000 = 10000 on a line of 6000.
    // The head is chosen only in the first step, and the later steps rely on that choice staying.
    const std::string script =
        "SprinklerAssistent\n"
        "#dialog Sprinkler-Assistent | Hersteller=Stavik Sprinkler | "
        "Auswahl 1=Hängender Sprinkler | Auswahl 2=K 80 | Auswahl 3=93 °C | @describe= | "
        "Zeichnen <\n1000,2000\n0\n"
        // A row of four on a 10 m line.
        "#dialog Sprinkler-Assistent | mit Hilfslinie=1 | Zeichnen <\n0,0\n10000,0\n4\n"
        // Start and end the same: nothing.
        "#dialog Sprinkler-Assistent | Zeichnen <\n0,0\n0,0\n"
        // Distances longer than the line: nothing.
        "#dialog Sprinkler-Assistent | Zeichnen <\nAbstand\n5000\n5000\n0,5000\n6000,5000\n2\n"
        // Three with 500 mm from the ends on 6000 mm.
        "#dialog Sprinkler-Assistent | Zeichnen <\nAbstand\n500\n500\n0,5000\n6000,5000\n3\n"
        // The link of the picture under the mouse, clicked; the data sheet opened.
        "#dialog Sprinkler-Assistent | @mouse=530,270 | @click=530,270 | @describe= | "
        "Datenblatt...\n"
        "#dialog Sprinkler-Assistent | Beenden\n"
        "SprinklerRoomAssist\n"
        "#dialog Sprinkler-Raumkontur | Brandgefahrenklasse=OH2 | Zeichnen <\n"
        "0,10000\n5000,10000\n5000,14000\n0,14000\nSchließen\n"
        "#dialog Sprinkler-Raumkontur | Brandgefahrenklasse=HHP1 | Zeichnen <\n"
        "10000,10000\n16000,10000\n16000,13000\n\n"
        // Enter before a second point, and a contour taken back point by point: no block.
        "#dialog Sprinkler-Raumkontur | Zeichnen <\n20000,0\n\n"
        "#dialog Sprinkler-Raumkontur | Zeichnen <\n20000,0\n21000,0\nZurück\nZurück\n"
        "#dialog Sprinkler-Raumkontur | &Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Dialog \"Sprinkler-Assistent\" \"Stavik Sprinkler "
                               "Sprinkler-Assistent\""))
        << result.transcript;
    EXPECT_TRUE(
        result.hasLine("Technische Info (edit) = Hängender Sprinkler K 80 mit Auslösetemperatur"));
    EXPECT_TRUE(result.hasLine("Abbruch: Startpunkt und Endpunkt sind identisch!"));
    EXPECT_TRUE(result.hasLine("Abbruch: Die vorgegebenen Abstände sind größer als die Länge!"));
    EXPECT_TRUE(result.hasLine("Link (static) = https://www.stavik.example/sprinkler/haengend"));
    EXPECT_TRUE(result.hasLine("https://www.stavik.example/sprinkler/haengend"));
    EXPECT_TRUE(result.hasLine("PDF/SP_Haengend.pdf")) << result.transcript;

    std::vector<Point3d> heads;
    std::vector<PlacedBlock> contours;
    // Every block must be a head or a room contour. A block left behind by a cancelled step fails
    // either as unexpected or through the counts below.
    for (const PlacedBlock& p : placedBlocks(out)) {
        if (p.block == "SP_HAENGEND_93_3D") {
            EXPECT_EQ(p.layer, "EG_1_H_GR_SYMBOLE_$OHNE$");
            heads.push_back(p.at);
        } else if (p.block.rfind("RoomContour_", 0) == 0) {
            contours.push_back(p);
        } else {
            ADD_FAILURE() << "unexpected block " << p.block;
        }
    }
    // The places in the order drawn. Four heads on 10000 stand 10000 / 4 = 2500 apart with half of
    // that at each end: 1250, 3750, 6250, 8750. Three heads on 6000 with 500 kept free at both
    // ends stand (6000 - 1000) / 2 = 2500 apart: 500, 3000, 5500.
    const std::vector<Point3d> expected = {{1000, 2000, 0}, {1250, 0, 0},   {3750, 0, 0},
                                           {6250, 0, 0},    {8750, 0, 0},   {500, 5000, 0},
                                           {3000, 5000, 0}, {5500, 5000, 0}};
    // This has to stop the test when it fails, because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(heads.size(), expected.size());
    for (std::size_t i = 0; i < heads.size(); ++i)
        EXPECT_LT(heads[i].distanceTo(expected[i]), 1e-6)
            << i << ": " << heads[i].x << "," << heads[i].y << "," << heads[i].z;

    ASSERT_EQ(contours.size(), 2u);
    // The outline is part of the block definition, so two rooms of different shape need
    // definitions of different names.
    EXPECT_NE(contours[0].block, contours[1].block);
    for (const PlacedBlock& c : contours) {
        EXPECT_EQ(c.layer, "EG_1_H_GR_RAUMKONT_$OHNE$");
        // Guards the indexed reads of the data, here and in the checks after the loop.
        ASSERT_EQ(c.data.size(), 4u);
        EXPECT_EQ(c.data[0].asString(), "TARVEX_SPR");
        EXPECT_EQ(c.data[1].asString(), "SPR_RAUMKONTUR");
    }
    // The block's origin is the first corner picked, and the outline keeps the order of picking.
    EXPECT_LT(contours[0].at.distanceTo({0, 10000, 0}), 1e-6);
    EXPECT_EQ(contours[0].data[2].asString(), "OH2");
    // The rectangle is 5 m by 4 m, so 20 square metres from corners given in millimetres.
    EXPECT_DOUBLE_EQ(contours[0].data[3].asDouble(), 20.0);
    const std::vector<Point3d> room = {
        {0, 10000, 0}, {5000, 10000, 0}, {5000, 14000, 0}, {0, 14000, 0}};
    ASSERT_EQ(contours[0].outline.size(), room.size());
    for (std::size_t i = 0; i < room.size(); ++i)
        EXPECT_LT(contours[0].outline[i].distanceTo(room[i]), 1e-6) << i;
    EXPECT_LT(contours[1].at.distanceTo({10000, 10000, 0}), 1e-6);
    EXPECT_EQ(contours[1].data[2].asString(), "HHP1");
    // Half of 6 m by 3 m, the area of the right-angled triangle.
    EXPECT_DOUBLE_EQ(contours[1].data[3].asDouble(), 9.0);
    // This contour was ended with an empty line instead of "Schließen", and it must still come out
    // closed with just its three picked corners.
    EXPECT_EQ(contours[1].outline.size(), 3u);
    e2e::checkDrawingAndPicture(out, "sprinkler.png");
}

// Three openings of the dialog in one session. Nothing is drawn, so the checks read the dialog's
// descriptions in the transcript.
TEST(HygieneAssistant, SensorsAndCableLengthsFollowTheStation)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "hygiene.dxf";
    // A step that ends in "-" presses no button and leaves the dialog open for the next step. The
    // first step describes the dialog twice, before anything is typed and after, so the transcript
    // holds both the defaults and the result.
    const std::string script =
        "HygieneAssistent\nNoFilter\n"
        "#dialog Hygiene-Assistent | @describe= | Hersteller=Talvo Aquaclar | "
        "Auswahl 1=Wandstation | Auswahl 2=DN 20 | Länge 1=12.84 | Länge 2=0.2 | Sensor 3=0 | "
        "@describe= | -\n"
        // The doubled flow sensor (minimum 2 m) takes no 3.9 m; the mandatory one no untick.
        "#dialog Hygiene-Assistent | Auswahl 1=Schachtstation | Länge 1=3.9 | @describe= | -\n"
        "#dialog Hygiene-Assistent | Beenden\n"
        // The assistant remembers the manufacturer; a filter lists only that catalogue.
        "HygieneAssistent\nNoFilter\n#dialog Hygiene-Assistent | @describe= | Beenden\n"
        "HygieneAssistent\nNORDALHYG\n#dialog Hygiene-Assistent | @describe= | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string& t = result.transcript;
    // The first opening: the first manufacturer by name, its sensors at their minimum lengths.
    EXPECT_TRUE(result.hasLine("Dialog \"Hygiene-Assistent\" \"Nordal Hygiene Hygiene-Assistent\""))
        << t;
    EXPECT_TRUE(result.hasLine("Bild (image) = " + stageDir() +
                               "/Data/Kataloge/Nordal Hygiene/Mmd/Bilder/NH_Kompakt_T1_Q2.bmp"))
        << t;
    // Talvo's wall station DN 20: three sensors, the third unticked, the second mandatory.
    EXPECT_TRUE(result.hasLine("Sensor 1 (check box) = 1\n  Länge 1 (edit) = 12.84")) << t;
    // The 0.2 typed for this length reads back as 1, the sensor's minimum. The disabled check box
    // is what keeps the mandatory sensor ticked.
    EXPECT_TRUE(result.hasLine("Sensor 2 (check box) = 1 [disabled]\n  Länge 2 (edit) = 1\n"));
    EXPECT_TRUE(result.hasLine("Sensor 3 (check box) = 0\n"));
    // A sensor the station doesn't have is hidden but still reads as ticked, so the tick alone
    // doesn't tell whether it is in use.
    EXPECT_TRUE(result.hasLine("Sensor 4 (check box) = 1 [hidden]\n"));
    // The catalogue's folder name differs from the manufacturer's name in the dialog's title, so
    // one can't be derived from the other.
    EXPECT_TRUE(result.hasLine("Bild (image) = " + stageDir() +
                               "/Data/Kataloge/Talvo Hygiene/Mmd/Bilder/HS_Wand.bmp"))
        << t;
    EXPECT_TRUE(result.hasLine("Auswahl 3 (combo) =  [hidden]"));
    // The shaft station: its doubled sensor raised to twice its minimum.
    EXPECT_TRUE(result.hasLine("Länge 1 (edit) = 4\n")) << t;
    // The last start of the command is the filtered opening. If it weren't found, the search after
    // it would start past the end and find nothing, which the assertion below catches.
    const std::size_t again = t.rfind("Command: HygieneAssistent");
    const std::size_t filtered = t.find("NORDALHYG", again);
    ASSERT_NE(filtered, std::string::npos);
    // Searching backwards from just before the third start finds the second one. Looking from
    // there on keeps the choice made in the first opening from passing as remembered.
    EXPECT_NE(t.find("\"Talvo Aquaclar Hygiene-Assistent\"", t.rfind("Command: Hyg", again - 1)),
              std::string::npos);
    EXPECT_NE(t.find("Hersteller (combo) = Nordal Hygiene [hidden]", filtered), std::string::npos)
        << t.substr(filtered);
    EXPECT_TRUE(placedBlocks(out).empty());
    e2e::checkDrawingAndPicture(out, "hygiene.png");
}

TEST(EquipmentAssistants, WithoutCataloguesNeitherAssistantOpens)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path stage = folder / "stage";
    // The catalogues are removed from a copy, because the other tests use the real installation.
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    // Removing a folder that doesn't exist is no error. A catalogue added or renamed later has to
    // be entered here, or the assistants find it and the message stays away.
    for (const char* name :
         {"Talvo Hygiene", "Nordal Hygiene", "Stavik Sprinkler", "Ostwerk Sprinkler"})
        fs::remove_all(stage / "Data/Kataloge" / name);
    const fs::path out = folder / "none.dxf";
    const e2e::CadhostResult run = e2e::runCadhostFreshAt(
        stage / fs::path(TVX_CADHOST).filename(), folder, home,
        "HygieneAssistent\nNoFilter\nSprinklerAssistent\n", {"-o", out.string()});
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    const std::string message = "Keine Herstellerdaten vorhanden!";
    const std::size_t first = run.transcript.find(message);
    ASSERT_NE(first, std::string::npos) << run.transcript;
    // The message must come once for each command. Starting one character after the first match
    // keeps that match from counting twice.
    EXPECT_NE(run.transcript.find(message, first + 1), std::string::npos);
    EXPECT_TRUE(placedBlocks(out).empty());
}

TEST(EquipmentAssistants, ACatalogueNested40000LevelsDeepIsLeftOutWithAMessage)
{
    // A copy of the installation whose Nordal and Ostwerk catalogues nest their selections
    // 40,000 levels deep: each is left out, named, and the assistants open with the others.
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    const fs::path hygiene = stage / "Data/Kataloge/Nordal Hygiene/Mmd/Hygiene.mmd";
    const fs::path sprinkler = stage / "Data/Kataloge/Ostwerk Sprinkler/Mmd/Sprinkler.mmd";
    for (const fs::path& file : {hygiene, sprinkler}) {
        std::string deep;
        // The first level is already in the file, so the chain starts at 2. Each table names the
        // one before it as its parent: AUSWAHL2_1 hangs under AUSWAHL1_1, AUSWAHL3_1 under
        // AUSWAHL2_1.
        for (int level = 2; level <= 40000; ++level)
            deep += "TABLE AUSWAHL" + std::to_string(level) + "_1 AUSWAHL" +
                    std::to_string(level - 1) + "_1\nROW Ebene " + std::to_string(level) +
                    "|1|1|1\n";
        std::string text = e2e::readText(file);
        const std::size_t first = text.find("TABLE AUSWAHL1_1 LOGIK\nROW ");
        ASSERT_NE(first, std::string::npos) << file;
        // The text searched for is 27 characters long and contains a line break itself. Starting
        // at 28 passes that break, so the one found ends the first row, and the chain goes in on
        // the line below it.
        const std::size_t after = text.find('\n', first + 28) + 1;
        text.insert(after, deep);
        // Binary mode keeps the line ends as they were read. The temporary stream closes at the
        // end of this statement, so the file is complete before cadhost starts.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    const e2e::CadhostResult run = e2e::runCadhostFreshAt(
        stage / fs::path(TVX_CADHOST).filename(), folder, home,
        "HygieneAssistent\nNoFilter\n#dialog Hygiene-Assistent | @describe= | Beenden\n"
        "SprinklerAssistent\n#dialog Sprinkler-Assistent | @describe= | Beenden\n",
        {});
    // Time and memory are only printed for the reader; no limit is checked.
    std::printf("two catalogues 40,000 levels deep: %.1f s, %ld MB peak\n", run.seconds,
                run.peakKilobytes / 1024);
    EXPECT_EQ(run.status, 0) << run.transcript << run.errors;
    // Both files must be named by their full path, which shows that refusing one catalogue doesn't
    // end the loading of the rest.
    for (const fs::path& file : {hygiene, sprinkler})
        EXPECT_TRUE(run.hasLine(file.string() + ": Die Auswahl ist tiefer als 32 Ebenen "
                                                "verschachtelt, der Katalog wird nicht geladen."))
            << file << "\n"
            << run.transcript;
    // The other manufacturers are there; the deep ones are not.
    EXPECT_TRUE(run.hasLine("Talvo Aquaclar")) << run.transcript;
    EXPECT_TRUE(run.hasLine("Stavik Sprinkler")) << run.transcript;
    // This manufacturer comes first by name and would open the hygiene dialog if its catalogue
    // were loaded, so its missing title shows that the catalogue was left out.
    EXPECT_FALSE(run.hasLine("Nordal Hygiene Hygiene-Assistent")) << run.transcript;
    EXPECT_FALSE(run.hasLine("Ostwerk Brandschutz")) << run.transcript;
}

} // namespace
