// The hygiene station as a user places it in cadhost on a fresh machine: a wall station with two
// sensors set onto drawn cold, warm and circulation pipes, a full connector box refused, a
// cancelled placement kept or taken back as the user answers, and stations removed again with
// "Löschen <", their pipes one line from far end to far end.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Vertex.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

struct Line {
    std::string layer;
    Point3d start, end;
    std::string linetype;
    int colour = 0;
};
struct Block {
    std::string name, layer, label;
    Point3d at;
};
struct Polyline {
    std::string layer;
    std::vector<Point3d> points;
    std::string linetype;
    int colour = 0;
};
struct Drawing {
    std::vector<Line> lines;
    std::vector<Block> blocks;
    std::vector<Polyline> polylines;
};

Drawing readBack(const fs::path& path)
{
    Drawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db) << path;
    if (!db)
        return d;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line) {
            d.lines.push_back(
                {line->layer(), line->start(), line->end(), line->linetype(), line->colorIndex()});
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            Block b{ref->blockName(), ref->layer(), "",
                    Point3d::kOrigin.transformedBy(ref->blockTransform())};
            for (host::db::ObjectId attribute : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> a(attribute); a && a->tag() == "KBZ")
                    b.label = a->textString();
            d.blocks.push_back(b);
        } else if (host::db::ObjectPtr<host::db::LwPolyline> lw(id); lw) {
            Polyline p{lw->layer(), {}, lw->linetype(), lw->colorIndex()};
            for (unsigned i = 0; i < lw->numVerts(); ++i)
                p.points.push_back(lw->getPoint3dAt(i));
            d.polylines.push_back(p);
        } else if (host::db::ObjectPtr<host::db::Polyline3d> poly(id); poly) {
            Polyline p{poly->layer(), {}, poly->linetype(), poly->colorIndex()};
            for (host::db::ObjectId vertex : poly->vertexIds())
                if (host::db::ObjectPtr<host::db::Vertex> v(vertex); v)
                    p.points.push_back(v->position());
            d.polylines.push_back(p);
        }
    }
    return d;
}

// The lines of the layer at the height y (world coordinates).
std::vector<Line> linesAt(const Drawing& d, const std::string& layer, double y)
{
    std::vector<Line> found;
    for (const Line& l : d.lines)
        if (l.layer == layer && std::abs(l.start.y - y) < 1e-6 && std::abs(l.end.y - y) < 1e-6)
            found.push_back(l);
    return found;
}

bool onePipe(const Drawing& d, const std::string& layer, double y, double x0, double x1)
{
    const std::vector<Line> found = linesAt(d, layer, y);
    if (found.size() != 1)
        return false;
    const Point3d a(x0, y, 0);
    const Point3d b(x1, y, 0);
    return (found[0].start.isEqualTo(a) && found[0].end.isEqualTo(b)) ||
           (found[0].start.isEqualTo(b) && found[0].end.isEqualTo(a));
}

std::size_t blocksIn(const Drawing& d, double x0, double x1, double y0, double y1)
{
    std::size_t n = 0;
    for (const Block& b : d.blocks)
        n += b.at.x >= x0 && b.at.x <= x1 && b.at.y >= y0 && b.at.y <= y1;
    return n;
}

const Block* blockNamed(const Drawing& d, const std::string& name, const Point3d& at)
{
    for (const Block& b : d.blocks)
        if (b.name == name && b.at.distanceTo(at) < 1e-6)
            return &b;
    return nullptr;
}

std::string pipe(const char* medium, const char* from, const char* to)
{
    return std::string("-LAYER\nMake\nEG_1_S_GR_ZEICHNEN_") + medium + "\n\nLINE\n" + from + "\n" +
           to + "\n\n";
}

// A polyline of the layer from the one point to the other, either way round.
bool hasPolyline(const Drawing& d, const std::string& layer, const Point3d& a, const Point3d& b)
{
    for (const Polyline& p : d.polylines)
        if (p.layer == layer && p.points.size() >= 2 &&
            ((p.points.front().isEqualTo(a) && p.points.back().isEqualTo(b)) ||
             (p.points.front().isEqualTo(b) && p.points.back().isEqualTo(a))))
            return true;
    return false;
}

// Each drawing of a run passes the checker and is drawn as "<name>-<its stem>.png".
void checkDrawings(const std::string& name, const std::vector<fs::path>& drawings)
{
    for (const fs::path& drawing : drawings)
        e2e::checkDrawingAndPicture(drawing, name + "-" + drawing.stem().string() + ".png");
}

const std::string kCold = "EG_1_S_GR_ZEICHNEN_TWK";
const std::string kWarm = "EG_1_S_GR_ZEICHNEN_TWW";
const std::string kCirculation = "EG_1_S_GR_ZEICHNEN_TWZ";
const std::string kRing = "EG_1_S_GR_ZEICHNEN_TWR";

} // namespace

TEST(HygieneStation, PlacedOnItsPipesAndRemovedWithThePipesWholeAgain)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path before = folder / "before.dxf";
    const fs::path placed = folder / "placed.dxf";
    const fs::path cancelled = folder / "cancelled.dxf";
    const fs::path out = folder / "removed.dxf";
    const std::string script =
        pipe("TWK", "-1000,-300", "1000,-300") + pipe("TWW", "-1000,-400", "1000,-400") +
        pipe("TWZ", "-1000,-500", "1000,-500") + pipe("TWK", "2000,-1300", "4000,-1300") +
        pipe("TWK", "2000,-2300", "4000,-2300") + "#save " + before.string() +
        "\nHygieneAssistent\nNoFilter\n"
        // The wall station with its first two sensors, tied by a cable label. Its cold-water
        // point comes first and takes both sensors (number 0), then warm water and circulation.
        "#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | "
        "Auswahl 2=DN 20 | Sensor 3=0 | Beschriftung=1 | Zeichnen <\n"
        "0,0\n-500,-300\n-700,-300\n-700,-400\n-500,-400\n-500,-500\n"
        "#save " +
        placed.string() +
        "\n"
        // A second station: the first station's cold-water box has no free point left; then a
        // pipe of its own, and the first sensor is not set: No keeps what was drawn.
        "#dialog Hygiene-Assistent | Zeichnen <\n3000,-1000\n-95,5\n#msgbox OK\n2500,-1300\n\n"
        "#msgbox NO\n"
        // A third one cancelled alike, and Yes takes it back.
        "#dialog Hygiene-Assistent | Zeichnen <\n3000,-2000\n2500,-2300\n\n#msgbox YES\n"
        "#save " +
        cancelled.string() +
        "\n"
        "#dialog Hygiene-Assistent | Löschen <\n200,75\n"
        "#dialog Hygiene-Assistent | Löschen <\n3200,-925\n"
        "#dialog Hygiene-Assistent | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string& t = result.transcript;
    EXPECT_NE(t.find("Kein freier Anschluss vorhanden!"), std::string::npos) << t;
    const std::string question =
        "Befehl wurde abgebrochen.\nSoll die Hygiene-Station gelöscht werden?";
    const std::size_t asked = t.find(question);
    ASSERT_NE(asked, std::string::npos) << t;
    EXPECT_NE(t.find(question, asked + 1), std::string::npos);

    // Placed: the station on the symbol layer, labelled A0 like its two sensors, which sit in
    // the cold and the warm pipe where they were set.
    const Drawing p = readBack(placed);
    const Block* station = blockNamed(p, "HS_WAND_3D", {0, 0, 0});
    ASSERT_NE(station, nullptr) << t;
    EXPECT_EQ(station->layer, "EG_1_S_GR_SYMBOLE_$OHNE$");
    EXPECT_EQ(station->label, "A0");
    for (const double y : {-300.0, -400.0}) {
        const Block* sensor = blockNamed(p, "HS_SENSOR_T", {-700, y, 0});
        ASSERT_NE(sensor, nullptr) << y;
        EXPECT_EQ(sensor->layer, "EG_1_S_GR_SYT_$OHNE$");
        EXPECT_EQ(sensor->label, "A0");
    }
    // Each pipe is led through a box at its point (x -100, 0, 100; the box 20 wide) and down
    // again: the two legs reach the pipe, which has its gap between them; the sensors (50 to
    // either side at this scale) cut their pipes.
    struct Route {
        const std::string* layer;
        double x, y;
    };
    for (const Route& r :
         {Route{&kCold, -100, -300}, Route{&kWarm, 0, -400}, Route{&kCirculation, 100, -500}}) {
        SCOPED_TRACE(*r.layer);
        EXPECT_NE(blockNamed(p, "Dose", {r.x, 0, 0}), nullptr);
        for (const double leg : {r.x, r.x + 20}) {
            bool found = false;
            for (const Line& l : p.lines)
                found |= l.layer == *r.layer && l.start.isEqualTo({leg, 0, 0}) &&
                         std::abs(l.end.x - leg) < 1e-6 && std::abs(l.end.y - r.y) < 0.2;
            EXPECT_TRUE(found) << leg;
        }
        for (const Line& l : linesAt(p, *r.layer, r.y)) {
            const double lo = std::min(l.start.x, l.end.x);
            const double hi = std::max(l.start.x, l.end.x);
            EXPECT_FALSE(lo < r.x + 10 && hi > r.x + 10) << "no gap at the box";
            if (r.layer != &kCirculation) {
                EXPECT_FALSE(lo < -700 && hi > -700) << "no cut at the sensor";
            }
        }
    }

    // The second station stays with what it drew; the third is gone and its pipe whole.
    const Drawing c = readBack(cancelled);
    const Block* kept = blockNamed(c, "HS_WAND_3D", {3000, -1000, 0});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->label, "A1");
    EXPECT_NE(blockNamed(c, "Dose", {2900, -1000, 0}), nullptr);
    EXPECT_EQ(blocksIn(c, 2000, 4000, -2500, -1500), 0u);
    EXPECT_TRUE(onePipe(c, kCold, -2300, 2000, 4000));
    for (const Line& l : c.lines)
        EXPECT_FALSE(l.start.y < -1500 && l.start.y > -2300) << "a line of the third station";

    // Removed: nothing of either station is left and every pipe runs whole again.
    const Drawing r = readBack(out);
    EXPECT_TRUE(r.blocks.empty());
    EXPECT_TRUE(onePipe(r, kCold, -300, -1000, 1000));
    EXPECT_TRUE(onePipe(r, kWarm, -400, -1000, 1000));
    EXPECT_TRUE(onePipe(r, kCirculation, -500, -1000, 1000));
    EXPECT_TRUE(onePipe(r, kCold, -1300, 2000, 4000));
    EXPECT_TRUE(onePipe(r, kCold, -2300, 2000, 4000));
    EXPECT_EQ(r.lines.size(), 5u);

    checkDrawings("hygiene", {before, placed, out});
}

TEST(HygieneStation, ARingLineAtAFullBoxIsLedOnFromTheStation)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path before = folder / "before.dxf";
    const fs::path placed = folder / "placed.dxf";
    const fs::path out = folder / "removed.dxf";
    // A wall box at 600,-700 (its points there and 26.25 to the right) whose left point carries
    // the drinking-water ring polyline down to a second box at 600,-1200 and whose right point
    // carries a cold-water line: no point is free. The second box's right point has a line of its
    // own.
    const std::string box = (fs::path(TVX_STAGE_DIR) / "Data/Fittings/Dose.dxf").string();
    const std::string script =
        pipe("TWK", "-1000,-300", "1000,-300") + pipe("TWW", "-1000,-400", "1000,-400") +
        pipe("TWK", "626.25,-700", "1000,-700") + pipe("TWR", "626.25,-1200", "1000,-1200") +
        "INSERT\n" + box + "\n600,-700\n\n\n\n" + "INSERT\nDose\n600,-1200\n\n\n\n" +
        "PLINE\n600,-700\n600,-1200\n\n" + "#save " + before.string() +
        "\nHygieneAssistent\nNoFilter\n"
        "#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | "
        "Auswahl 2=DN 20 | Sensor 3=0 | Beschriftung=1 | Zeichnen <\n"
        // Cold and warm water to their pipes with the two sensors; the circulation point to
        // the full box, each connection line dragged and accepted as it is.
        "0,0\n-500,-300\n-700,-300\n-700,-400\n-500,-400\n613.125,-700\n\n\n"
        "#save " +
        placed.string() +
        "\n"
        "#dialog Hygiene-Assistent | Löschen <\n200,75\n"
        "#dialog Hygiene-Assistent | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string& t = result.transcript;
    EXPECT_EQ(t.find("Kein freier Anschluss vorhanden!"), std::string::npos) << t;
    EXPECT_EQ(t.find("Soll die Hygiene-Station"), std::string::npos) << t;

    const Drawing b = readBack(before);
    ASSERT_TRUE(hasPolyline(b, kRing, {600, -700, 0}, {600, -1200, 0})) << t;
    // The station's circulation point (100,0) takes the box's left point, in straight lines
    // because a line already meets the box; the ring polyline is gone and runs from the
    // station's point to the second box instead.
    const Drawing p = readBack(placed);
    ASSERT_NE(blockNamed(p, "HS_WAND_3D", {0, 0, 0}), nullptr) << t;
    EXPECT_FALSE(hasPolyline(p, kRing, {600, -700, 0}, {600, -1200, 0}));
    EXPECT_TRUE(hasPolyline(p, kRing, {100, 0, 0}, {600, -1200, 0})) << t;
    bool fromStation = false;
    bool toBox = false;
    for (const Line& l : p.lines) {
        if (l.layer != kRing)
            continue;
        fromStation |= l.start.isEqualTo({100, 0, 0}) || l.end.isEqualTo({100, 0, 0});
        toBox |= l.start.isEqualTo({600, -700, 0}) || l.end.isEqualTo({600, -700, 0});
    }
    EXPECT_TRUE(fromStation && toBox);
    EXPECT_NE(blockNamed(p, "Dose", {600, -700, 0}), nullptr);
    EXPECT_NE(blockNamed(p, "Dose", {600, -1200, 0}), nullptr);

    // Removed: the station's lines go with it, the user's pipes and boxes stay.
    const Drawing r = readBack(out);
    EXPECT_TRUE(onePipe(r, kCold, -300, -1000, 1000));
    EXPECT_TRUE(onePipe(r, kWarm, -400, -1000, 1000));
    EXPECT_FALSE(hasPolyline(r, kRing, {100, 0, 0}, {600, -1200, 0}));
    EXPECT_EQ(r.blocks.size(), 2u);

    checkDrawings("hygiene-ring", {before, placed, out});
}

TEST(HygieneStation, InASchemeTheStationIsLoopedIntoALineAndDrawsControlLines)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path placed = folder / "placed.dxf";
    const fs::path out = folder / "removed.dxf";
    // A scheme: a cold-water line from a box's right point at -1000,-300 to the left point of a
    // box at 1000,-300, and a cold-water line below for the sensors.
    const std::string box = (fs::path(TVX_STAGE_DIR) / "Data/Fittings/Dose.dxf").string();
    const std::string script =
        "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n" + pipe("TWK", "-1000,-800", "1000,-800") +
        "INSERT\n" + box + "\n-1026.25,-300\n\n\n\n" + "INSERT\nDose\n1000,-300\n\n\n\n" +
        "PLINE\n-1000,-300\n1000,-300\n\n" +
        "HygieneAssistent\nNoFilter\n"
        "#dialog Hygiene-Assistent | Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | "
        "Auswahl 2=DN 20 | Sensor 3=0 | Steuerleitung=1 | Zeichnen <\n"
        // The cold-water point takes the line; each sensor is set into the lower line and its
        // control line dragged to a height above the station; the warm-water pick is left and
        // the station kept.
        "0,0\n-500,-300\n-700,-800\n-700,600\n-900,-800\n-900,700\n\n#msgbox NO\n"
        "#save " +
        placed.string() +
        "\n"
        "#dialog Hygiene-Assistent | Löschen <\n200,300\n"
        "#dialog Hygiene-Assistent | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string& t = result.transcript;
    EXPECT_NE(t.find("Soll die Hygiene-Station"), std::string::npos) << t;

    const Drawing p = readBack(placed);
    ASSERT_NE(blockNamed(p, "HS_WAND_2D", {0, 0, 0}), nullptr) << t;
    // The line is gone; the two boxes at its ends are led to the box at the cold-water point
    // (-100,0), each by a line along the line's own height.
    EXPECT_FALSE(hasPolyline(p, kCold, {-1000, -300, 0}, {1000, -300, 0})) << t;
    ASSERT_NE(blockNamed(p, "Dose", {-100, 0, 0}), nullptr) << t;
    int looped = 0;
    for (const Polyline& l : p.polylines) {
        if (l.layer != kCold || l.points.size() < 2)
            continue;
        const bool left = l.points.front().isEqualTo({-1000, -300, 0});
        const bool right = l.points.front().isEqualTo({1000, -300, 0});
        if (!left && !right)
            continue;
        ++looped;
        EXPECT_DOUBLE_EQ(l.points.back().y, 0.0);
        EXPECT_GE(l.points.back().x, -100.0);
        EXPECT_LT(l.points.back().x, 0.0);
        for (const Point3d& at : l.points)
            EXPECT_TRUE(std::abs(at.y + 300) < 1e-6 || std::abs(at.x - l.points.back().x) < 1e-6)
                << at.x << "," << at.y;
    }
    EXPECT_EQ(looped, 2) << t;

    // The control lines: from the station's left side (-200,450) a stub to the left for each
    // sensor, 100 long for the first (a kind-1 sensor) and 50 for the second (kind 2), which
    // starts where the first ended; from each stub's end a line at the dragged height to the
    // sensor's cable point 50 above its centre. All dashed in colour 40 on the drawing layer of
    // no medium.
    const std::string control = "EG_1_S_GR_ZEICHNEN_OB";
    int stubs = 0;
    for (const Line& l : p.lines) {
        if (l.layer != control)
            continue;
        EXPECT_EQ(l.colour, 40);
        EXPECT_EQ(l.linetype, "STEUERLTG");
        stubs += (l.start.isEqualTo({-200, 450, 0}) && l.end.isEqualTo({-300, 450, 0})) ||
                 (l.start.isEqualTo({-300, 450, 0}) && l.end.isEqualTo({-350, 450, 0}));
    }
    EXPECT_EQ(stubs, 2) << t;
    int routes = 0;
    for (const Polyline& l : p.polylines) {
        if (l.layer != control)
            continue;
        EXPECT_EQ(l.colour, 40);
        EXPECT_EQ(l.linetype, "STEUERLTG");
        ++routes;
    }
    EXPECT_EQ(routes, 2) << t;
    EXPECT_TRUE(hasPolyline(p, control, {-300, 450, 0}, {-700, -750, 0}));
    EXPECT_TRUE(hasPolyline(p, control, {-350, 450, 0}, {-900, -750, 0}));

    // Removed: what the station drew is gone with it; the line it replaced is not given back.
    const Drawing r = readBack(out);
    for (const Line& l : r.lines)
        EXPECT_NE(l.layer, control);
    EXPECT_TRUE(onePipe(r, kCold, -800, -1000, 1000));

    checkDrawings("hygiene-scheme", {placed, out});
}
