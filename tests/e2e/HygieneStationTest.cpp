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
#include "platform/host/db/ObjectPtr.h"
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
};
struct Block {
    std::string name, layer, label;
    Point3d at;
};
struct Drawing {
    std::vector<Line> lines;
    std::vector<Block> blocks;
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
            d.lines.push_back({line->layer(), line->start(), line->end()});
        } else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            Block b{ref->blockName(), ref->layer(), "",
                    Point3d::kOrigin.transformedBy(ref->blockTransform())};
            for (host::db::ObjectId attribute : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> a(attribute); a && a->tag() == "KBZ")
                    b.label = a->textString();
            d.blocks.push_back(b);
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

const std::string kCold = "EG_1_S_GR_ZEICHNEN_TWK";
const std::string kWarm = "EG_1_S_GR_ZEICHNEN_TWW";
const std::string kCirculation = "EG_1_S_GR_ZEICHNEN_TWZ";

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

    e2e::checkDrawingAndPicture(before, "hygiene-before.png");
    e2e::checkDrawingAndPicture(placed, "hygiene-placed.png");
    e2e::checkDrawingAndPicture(out, "hygiene-removed.png");
}
