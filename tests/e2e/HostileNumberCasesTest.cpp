// The cases the hostile-number harness found, each typed as a new user types it through cadhost:
// a number far beyond the drawing where a point, a size or an angle belongs ends in a drawing or
// in a refusal that says why, never in an exception, a number that is none, or a loop that does
// not end.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/HostileNumbers.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Every drawing a case saves holds finite numbers only, read apart from the host's reader, and
// passes the independent checker.
void expectSoundDrawing(const fs::path& drawing)
{
    const e2e::hostile::StrictRead read = e2e::hostile::readGroupsStrictly(drawing);
    EXPECT_TRUE(read.read) << drawing;
    for (const std::string& problem : read.problems)
        ADD_FAILURE() << drawing << ": " << problem;
    EXPECT_EQ(e2e::independentCheck(drawing), "") << drawing;
}

// The outlines of the drawing's contour areas, each as "x,y x,y ...".
std::vector<std::string> contourOutlines(const fs::path& drawing)
{
    std::vector<std::string> outlines;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return outlines;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (!area.open(id))
            continue;
        std::string text;
        for (const Point3d& p : area.outline()) {
            char point[64];
            std::snprintf(point, sizeof point, "%g,%g ", p.x, p.y);
            text += point;
        }
        outlines.push_back(text);
    }
    std::sort(outlines.begin(), outlines.end());
    return outlines;
}

// The architecture walls of the drawing, each as "x,y-x,y wWIDTH", sorted.
std::vector<std::string> wallsOf(const fs::path& drawing)
{
    std::vector<std::string> walls;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return walls;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        AecDbWall wall;
        if (!wall.open(id))
            continue;
        Point3d a = wall.startPoint();
        Point3d b = wall.endPoint();
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
        char text[128];
        std::snprintf(text, sizeof text, "%g,%g-%g,%g w%g", a.x, a.y, b.x, b.y, wall.width());
        walls.push_back(text);
    }
    std::sort(walls.begin(), walls.end());
    return walls;
}

// A path drawn from a room's edge through a point 1e20 out is no area the contour library can
// check (its exact tests work in 64-bit integers): the room keeps its outline, as with any path
// that makes no valid area, and the command ends without failing. Before, the check threw out of
// the command ("bad numeric conversion").
TEST(HostileNumberCases, AContourPathThroughAPointFarOutLeavesTheRoomAsItWas)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "kontur.dxf";
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
                               "InputRoomRectangle\n20000,0\n28000,6000\n24000,3000\n"
                               "InsertContourPoints\n28000,2000\n30000,3000\n1e20,4000\n"
                               "28000,4000\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.errors.find("failed"), std::string::npos) << result.errors;
    EXPECT_EQ(contourOutlines(output),
              std::vector<std::string>{"20000,0 28000,0 28000,6000 20000,6000 "});
    expectSoundDrawing(output);
}

// The walls of a storey one of whose rooms reaches 1e20 out, far through the storey's outline:
// the run ends without failing, Wohnen gets its outer wall (240 thick on the axis 120 inside the
// outline, from y 120 to 5000) and no wall leaves the storey's outline of 12 x 8 m. The far room
// cannot be checked as an area and takes no part where the walls are paired. Before, CreateWalls
// threw ("bad numeric conversion") and made none.
TEST(HostileNumberCases, WallsOfAStoreyWithARoomReachingFarOutStayWithinTheStorey)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "weit.dxf";
    const std::string script =
        "#desktop DlgDrawingMode | Nebeneinander=1\n"
        "InputStoreyContour\n0,0\n12000,0\n12000,8000\n0,8000\nSchließen\n500,500\n"
        "#dialog CDlgRoomData | Nr=1 | Bezeichnung=Wohnen | OK\n"
        "InputRoomRectangle\n240,240\n6000,5000\n3000,2500\n"
        "#dialog CDlgRoomData | Nr=2 | Bezeichnung=Küche | OK\n"
        "InputRoomRectangle\n1e20,240\n6115,5000\n9000,2500\n"
        "#dialog CDlgCreateWalls | Geschosse=Erdgeschoss=1 | Generieren\nCreateWalls\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.errors.find("failed"), std::string::npos) << result.errors;
    const std::vector<std::string> walls = wallsOf(output);
    EXPECT_NE(std::find(walls.begin(), walls.end(), "120,120-120,5000 w240"), walls.end())
        << ::testing::PrintToString(walls);
    for (const std::string& wall : walls) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_EQ(std::sscanf(wall.c_str(), "%lf,%lf-%lf,%lf", &x0, &y0, &x1, &y1), 4) << wall;
        for (const double x : {x0, x1})
            EXPECT_TRUE(x >= 0 && x <= 12000) << wall;
        for (const double y : {y0, y1})
            EXPECT_TRUE(y >= 0 && y <= 8000) << wall;
    }
    expectSoundDrawing(output);
}

// The lines of the drawing, each as "x,y-x,y", sorted.
std::vector<std::string> linesOf(const fs::path& drawing)
{
    std::vector<std::string> lines;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return lines;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id);
        if (!line)
            continue;
        char text[128];
        std::snprintf(text, sizeof text, "%g,%g-%g,%g", line->start().x, line->start().y,
                      line->end().x, line->end().y);
        lines.push_back(text);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A route's next point so far out that the segment's length is no finite number is refused with
// a message and asked for again; the next point draws the route as if the far one had never
// been typed: its two lines 100 apart from x 500 to 7000. Before, the side lines and corners
// were worked out in numbers that are none, handed to the host as "inf,3000,2800" and refused
// there, or drawn out to 1e308 and back.
TEST(HostileNumberCases, ARoutePointTooFarFromTheLastIsRefusedAndAskedForAgain)
{
    for (const char* far : {"1e308,0", "-1e300,3000", "7000,1e308", "1e200,-1e200"}) {
        SCOPED_TRACE(far);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "trasse.dxf";
        const std::string script = std::string("TRASSE\n500,3000\n") + far + "\n7000,3000\n\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_NE(result.transcript.find("Der Punkt liegt zu weit vom letzten Punkt entfernt."),
                  std::string::npos)
            << result.transcript;
        EXPECT_EQ(result.transcript.find("Invalid point"), std::string::npos) << result.transcript;
        EXPECT_EQ(linesOf(output),
                  (std::vector<std::string>{"500,2900-7000,2900", "500,3000-7000,3000"}));
        expectSoundDrawing(output);
    }
}

// The polylines of the drawing, each as its vertices "x,y x,y ...", sorted.
std::vector<std::string> polylinesOf(const fs::path& drawing)
{
    std::vector<std::string> polylines;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return polylines;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::LwPolyline> polyline(id);
        if (!polyline)
            continue;
        std::string text;
        for (unsigned i = 0; i < polyline->numVerts(); ++i) {
            char point[64];
            std::snprintf(point, sizeof point, "%g,%g ", polyline->getPoint2dAt(i).x,
                          polyline->getPoint2dAt(i).y);
            text += point;
        }
        polylines.push_back(text);
    }
    std::sort(polylines.begin(), polylines.end());
    return polylines;
}

// The same for a flexible duct: a next point whose segment's square is no finite number is
// refused with a message and asked for again, and the duct of 200 runs from x 2000 to 4000 as if
// it had never been typed: its axis at y 5000, its edges 100 to either side, closed straight at
// both ends. Before, the path was rounded and offset through the far point and its edges saved
// as numbers that are none.
TEST(HostileNumberCases, AFlexibleDuctPointTooFarFromTheLastIsRefusedAndAskedForAgain)
{
    for (const char* far : {"1e300,5000", "4000,-1e300", "1e200,1e200"}) {
        SCOPED_TRACE(far);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "flex.dxf";
        const std::string script = std::string("TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n"
                                               "FLEXROHR\n200\n2000,5000\n") +
                                   far + "\n4000,5000\n\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_NE(result.transcript.find("Der Punkt liegt zu weit vom letzten Punkt entfernt."),
                  std::string::npos)
            << result.transcript;
        EXPECT_EQ(polylinesOf(output),
                  (std::vector<std::string>{"2000,4900 4000,4900 ", "2000,5000 4000,5000 ",
                                            "2000,5100 4000,5100 "}));
        EXPECT_EQ(linesOf(output),
                  (std::vector<std::string>{"2000,5100-2000,4900", "4000,5100-4000,4900"}));
        expectSoundDrawing(output);
    }
}

// The insertion points of the drawing's block references, each as "x,y", sorted.
std::vector<std::string> insertionsOf(const fs::path& drawing)
{
    std::vector<std::string> points;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return points;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::BlockReference> block(id);
        if (!block)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", block->position().x, block->position().y);
        points.push_back(text);
    }
    std::sort(points.begin(), points.end());
    return points;
}

// Roof drains and sprinkler heads along a guide line whose square of the length is no finite
// number: the placement stops with a message before the count is asked, and places nothing; the
// same dialog then places 3 along a line of 3 m from 0,0, at 500, 1500 and 2500 (each in the
// middle of its third). Before, the far line placed blocks whose geometry the save wrote as
// numbers that are none.
TEST(HostileNumberCases, DrainsAndSprinklersAlongAGuideLineTooLongAreRefused)
{
    const struct {
        const char* command;
        const char* dialog;
        const char* fields;
    } cases[] = {
        {"DACHABLAUF", "Dachablauf",
         "Hersteller=Nordal | Tab=Dachablauf | Dachabläufe=Nordal D 100 Druckablauf DN 100"},
        {"SprinklerAssistent", "Sprinkler-Assistent",
         "Hersteller=Stavik Sprinkler | Auswahl 1=Hängender Sprinkler | Auswahl 2=K 80 | "
         "Auswahl 3=93 °C"},
    };
    for (const auto& c : cases) {
        for (const char* far : {"1e308,0", "0,-1e200"}) {
            SCOPED_TRACE(std::string(c.command) + " " + far);
            e2e::TempFolder folder;
            e2e::TempFolder home;
            const fs::path output = folder / "hilfslinie.dxf";
            const std::string dialog = std::string("#dialog ") + c.dialog + " | ";
            const std::string script = std::string(c.command) + "\n" + dialog + c.fields +
                                       " | mit Hilfslinie=1 | Zeichnen <\n0,0\n" + far + "\n" +
                                       dialog + "Zeichnen <\n0,0\n3000,0\n3\n" + dialog +
                                       "Beenden\n";
            const e2e::CadhostResult result =
                e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
            EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
            EXPECT_NE(result.transcript.find("Abbruch: Die Hilfslinie ist zu lang!"),
                      std::string::npos)
                << result.transcript;
            EXPECT_EQ(insertionsOf(output),
                      (std::vector<std::string>{"1500,0", "2500,0", "500,0"}));
            expectSoundDrawing(output);
        }
    }
}

// The arcs of the drawing, each as "cx,cy rRADIUS FROM..TO" with the angles in whole degrees
// (0 to 360), sorted.
std::vector<std::string> arcsOf(const fs::path& drawing)
{
    std::vector<std::string> arcs;
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return arcs;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Arc> arc(id);
        if (!arc)
            continue;
        auto degrees = [](double radians) {
            const double d = std::fmod(radians * 180 / std::numbers::pi + 360.0, 360.0);
            return std::lround(d) % 360;
        };
        char text[128];
        std::snprintf(text, sizeof text, "%g,%g r%g %ld..%ld", arc->center().x, arc->center().y,
                      arc->radius(), degrees(arc->startAngle()), degrees(arc->endAngle()));
        arcs.push_back(text);
    }
    std::sort(arcs.begin(), arcs.end());
    return arcs;
}

// A duct bend whose angle in the fitting dialog is so large that its radians are no finite
// number: OK is refused with the dialog's message and the dialog stays; 60 then draws the bend of
// the 500 wide duct from 0,0 with its inner radius of 100: both edges' arcs about 50,350 from 270
// to 330 degrees, radii 100 and 600. Before, the bend was drawn with the angle's sine and cosine
// of no number and saved so.
TEST(HostileNumberCases, ADuctBendAngleBeyondRadiansIsRefusedInTheFittingDialog)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path output = folder / "bogen.dxf";
    const std::string script = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\nHOLEANFANG\n"
                               "#desktop DlgKanal | Fuellen=0 | Rechteck=1 | Boegen=1\n0,0\n0\n"
                               "KANAL\nBogen\n#dialog DlgKanalbauteile | Wert9=1e308 | OK\n"
                               "#dialog DlgKanalbauteile | Wert9=60 | OK\n\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
    EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_NE(result.transcript.find("Ungültiges Kanalmaß!"), std::string::npos)
        << result.transcript;
    EXPECT_EQ(arcsOf(output),
              (std::vector<std::string>{"50,350 r100 270..330", "50,350 r600 270..330"}));
    expectSoundDrawing(output);
}

// The entities of the drawing's model space, counted.
std::size_t entitiesOf(const fs::path& drawing)
{
    const auto db = e2e::readDrawing(drawing);
    if (!db)
        return 0;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    return space->entityIds().size();
}

// A manifold whose configured gasket thickness makes it taller than a whole millimetre count can
// hold is refused with the thickness and the bound, and nothing is drawn; a thick gasket within
// the bound still draws. Before, the sockets were drawn through points at infinity that the
// host's prompts turned away one by one, and the whole command was refused only at its end.
TEST(HostileNumberCases, AManifoldTallerThanTheBoundIsRefusedWithTheGasketNamed)
{
    const struct {
        const char* gasket;
        bool refused;
    } cases[] = {{"1e308", true}, {"3e9", true}, {"1e5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gasket);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "verteiler.dxf";
        const std::string script =
            std::string("VERTEILER\n"
                        "#dialog DlgVerteilerAufbau | Stutzen1\n"
                        "#dialog DlgVerteilerStutzen | Bezeichnung=Vorlauf 1 | Leistung=40 | "
                        "Dimension=50 | OK\n"
                        "#dialog DlgVerteilerAufbau | Bauteil1_1\n"
                        "#dialog DlgVerteilerBauteil | Bauteil=Absperrventil F1 | Dimension=50 | "
                        "OK\n"
                        "#dialog DlgVerteilerAufbau | Konfiguration\n"
                        "#dialog DlgVerteilerConfig | Dichtung=") +
            c.gasket +
            " | OK\n"
            "#dialog DlgVerteilerAufbau | Zeichnen\n0,0\n"
            "#dialog DlgVerteilerAufbau | Beenden\n#msgbox NO\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        EXPECT_EQ(result.transcript.find("Invalid point"), std::string::npos) << result.transcript;
        const bool named =
            result.transcript.find(std::string("Die Höhe des Verteilers aus der Dichtungsstärke ") +
                                   (c.gasket == std::string("1e308") ? "1e+308" : "3e+09") +
                                   " mm und den Höhen der Ebenen liegt nicht unter 2147483648 "
                                   "mm; der Verteiler wird nicht gezeichnet.") != std::string::npos;
        EXPECT_EQ(named, c.refused) << result.transcript;
        if (c.refused) {
            EXPECT_EQ(result.status, 1) << result.transcript << result.errors;
            EXPECT_EQ(entitiesOf(output), 0u);
        } else {
            EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
            EXPECT_GT(entitiesOf(output), 0u);
        }
        expectSoundDrawing(output);
    }
}

// Current paths from a start point at the edge of the range and a circular flat roof in a
// drawing unit of 1e-300, which saved numbers that are none before: each is refused with a
// message saying what, and the drawing holds nothing of the refused command.
TEST(HostileNumberCases, CurrentPathsAndRoofsBeyondTheRangeAreRefused)
{
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"current paths from a start point at 0,1e308",
         "#desktop DlgStrompfad | Anzahl=4 | Klemme2\n#desktop press DlgStrompfad\n0,1e308\n"
         "0,6000\n",
         "STROMPFAD refused: the "},
        {"a circular flat roof drawn in a drawing unit of 1e-300",
         "(tvxsetvar \"ZEICHNUNGSEINHEIT\" 1e-300)\n#desktop press bnDachAssistent\n"
         "#dialog DachAssist | kreisrundes Flachdach=1 | Zeichnen <\n10,10\n29,10\n"
         "#dialog DachAssist | Beenden\n",
         "Die Dachfläche übersteigt den Zahlenbereich; das Dach wird nicht gezeichnet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "weit.dxf";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), c.script, {"-o", output.string()});
        EXPECT_NE(result.transcript.find(c.message), std::string::npos)
            << result.transcript << result.errors;
        EXPECT_EQ(entitiesOf(output), 0u) << result.transcript;
        expectSoundDrawing(output);
    }
}

// A duct whose section is beyond a whole millimetre count is refused before anything is drawn,
// with the size and the bound; a duct of 1 m draws its run round the corner: the axes of the two
// straights end where the bend of axis radius 1000 about 1000,1000 begins, and the end is 1000
// wide across the axis at 2000,2000. Before, a round duct of 1e308 drew its sides 5e307 away,
// through the run's end points as if the run had no length.
TEST(HostileNumberCases, ADuctSectionBeyondTheBoundIsRefusedBeforeAnythingIsDrawn)
{
    const struct {
        const char* fields;
        const char* size;
    } cases[] = {{"Rund=1 | Durchmesser=1e308", "1e+308"},
                 {"Rechteck=1 | Breite=1e308 | Hoehe=300", "1e+308"},
                 {"Rechteck=1 | Breite=500 | Hoehe=3e9", "3e+09"},
                 {"Rund=1 | Durchmesser=1000", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "kanal.dxf";
        const std::string script = std::string("TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n"
                                               "#desktop DlgKanal | Fuellen=0 | ") +
                                   c.fields + "\nKANAL\n0,0\n2000,0\n2000,2000\nEnde\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home.path(), script, {"-o", output.string()});
        if (c.size) {
            EXPECT_NE(result.transcript.find(std::string("Das Kanalmaß ") + c.size +
                                             " mm liegt nicht unter 2147483648 mm; es wird "
                                             "nichts gezeichnet."),
                      std::string::npos)
                << result.transcript;
            EXPECT_EQ(entitiesOf(output), 0u) << result.transcript;
        } else {
            EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
            const std::vector<std::string> lines = linesOf(output);
            for (const char* line : {"0,0-1000,0", "2000,1000-2000,2000", "1500,2000-2500,2000"})
                EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                    << line << "\n"
                    << result.transcript;
        }
        expectSoundDrawing(output);
    }
}

} // namespace
