// The flat station as a user runs it in cadhost on a fresh machine: pipes of the five media drawn
// on their layers, a station chosen in the dialog and placed, its points connected to the pipes,
// then removed again through the same dialog.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

struct StationLine {
    std::string layer;
    Point3d start, end;
};
struct StationBlock {
    std::string name, layer;
    Point3d at;
    double sx = 0;
};
struct StationDrawing {
    std::vector<StationLine> lines;
    std::vector<StationBlock> blocks;
    std::vector<Point3d> circles;
};

StationDrawing stationDrawing(const fs::path& path)
{
    StationDrawing d;
    auto db = e2e::readDrawing(path);
    EXPECT_TRUE(db);
    if (!db)
        return d;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line> line(id); line)
            d.lines.push_back({line->layer(), line->start(), line->end()});
        else if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref)
            d.blocks.push_back(
                {ref->blockName(), ref->layer(), ref->position(), ref->scaleFactors().sx});
        else if (host::db::ObjectPtr<host::db::Circle> c(id); c)
            d.circles.push_back(c->center());
    }
    return d;
}

bool hasLine(const StationDrawing& d, const std::string& layer, const Point3d& a, const Point3d& b)
{
    for (const StationLine& l : d.lines)
        if (l.layer == layer && l.start.distanceTo(a) < 1e-6 && l.end.distanceTo(b) < 1e-6)
            return true;
    return false;
}

// The lines of the layer, followed from the start point end to end: the point reached.
Point3d followPipe(const StationDrawing& d, const std::string& layer, Point3d from)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const StationLine& l : d.lines)
            if (l.layer == layer && l.start.distanceTo(from) < 1e-6 &&
                l.end.distanceTo(from) > 1e-6) {
                from = l.end;
                moved = true;
            }
    }
    return from;
}

std::size_t linesOn(const StationDrawing& d, const std::string& layer)
{
    std::size_t n = 0;
    for (const StationLine& l : d.lines)
        n += l.layer == layer;
    return n;
}

std::string pipe(const char* layer, const char* from, const char* to)
{
    return std::string("-LAYER\nMake\n") + layer + "\n\nLINE\n" + from + "\n" + to + "\n\n";
}

// A point of the station connected to its pipe: the pipe's layer, the point's x, the pipe's y.
struct Expected {
    const char* layer;
    double x, y;
};

// Each point (50 below the foot) runs straight down to its pipe on the pipe's layer and meets it
// in a tee of a tenth of the drawing unit, marked by a circle.
void expectConnected(const StationDrawing& d, const std::vector<Expected>& connections)
{
    for (const Expected& c : connections) {
        SCOPED_TRACE(c.layer);
        EXPECT_TRUE(hasLine(d, c.layer, {c.x, -50, 0}, {c.x, c.y + 0.1, 0}));
        bool tee = false;
        for (const StationBlock& b : d.blocks)
            tee |= b.name == "FIT_T" && b.layer == c.layer && b.at.isEqualTo({c.x, c.y, 0});
        EXPECT_TRUE(tee);
        bool marker = false;
        for (const Point3d& centre : d.circles)
            marker |= centre.isEqualTo({c.x, c.y, 0});
        EXPECT_TRUE(marker);
    }
}

// Removed: no block or marker is left, and every pipe runs again from x -1000 to 1000 at its y.
void expectPipesWhole(const StationDrawing& after, const std::vector<Expected>& connections)
{
    EXPECT_TRUE(after.blocks.empty());
    EXPECT_TRUE(after.circles.empty());
    for (const Expected& c : connections) {
        SCOPED_TRACE(c.layer);
        EXPECT_TRUE(followPipe(after, c.layer, {-1000, c.y, 0}).isEqualTo({1000, c.y, 0}));
        for (const StationLine& l : after.lines)
            if (l.layer == c.layer) {
                EXPECT_DOUBLE_EQ(l.start.y, c.y);
                EXPECT_DOUBLE_EQ(l.end.y, c.y);
            }
        EXPECT_LE(linesOn(after, c.layer), 2u);
    }
}

// Runs the placing script on a fresh home, saves the drawing as "placed.dxf", removes the station
// (its foot picked at 0,300) through the dialog and ends with the drawing "removed.dxf".
e2e::CadhostResult placeAndRemove(const e2e::TempFolder& folder, const e2e::TempFolder& home,
                                  const std::string& placing)
{
    const std::string script = placing + "#save " + (folder / "placed.dxf").string() +
                               "\nWohnungsstation\nNoFilter\n"
                               "#dialog Wohnungsstation | Station entfernen\n0,300\n"
                               "#dialog Wohnungsstation | Cancel\n";
    return e2e::runCadhostFresh(folder, home.path(), script,
                                {"-o", (folder / "removed.dxf").string()});
}

} // namespace

TEST(FlatStation, AStationIsConnectedToItsPipesAndRemovedAgain)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path placed = folder / "placed.dxf";
    const fs::path out = folder / "removed.dxf";
    const std::string script = pipe("EG_1_H_GR_ZEICHNEN_VL", "-1000,-300", "1000,-300") +
                               pipe("EG_1_H_GR_ZEICHNEN_RL", "-1000,-400", "1000,-400") +
                               pipe("EG_1_S_GR_ZEICHNEN_TWK", "-1000,-500", "1000,-500") +
                               pipe("EG_1_S_GR_ZEICHNEN_TWW", "-1000,-600", "1000,-600") +
                               "Wohnungsstation\nNoFilter\n"
                               "#dialog Wohnungsstation | Station=HS_TE_WoSt | OK\n"
                               "0,0\n800,-300\n800,-400\n800,-500\n800,-600\n"
                               "#dialog Wohnungsstation | Cancel\n";
    const e2e::CadhostResult result = placeAndRemove(folder, home, script);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The station: the left-hand block at the picked point, unmirrored, on the station layer of
    // the active trade.
    const StationDrawing d = stationDrawing(placed);
    ASSERT_EQ(d.blocks.size(), 5u) << result.transcript;
    EXPECT_EQ(d.blocks[0].name, "HS_TE_WoSt_L");
    EXPECT_TRUE(d.blocks[0].at.isEqualTo({0, 0, 0}));
    EXPECT_DOUBLE_EQ(d.blocks[0].sx, 1.0);
    EXPECT_NE(d.blocks[0].layer.find("SYHT"), std::string::npos) << d.blocks[0].layer;
    // The points 50 below the foot: flow 150 and return 100 left of the middle, cold and hot
    // water 100 and 150 right.
    const std::vector<Expected> connections = {{"EG_1_H_GR_ZEICHNEN_VL", -150, -300},
                                               {"EG_1_H_GR_ZEICHNEN_RL", -100, -400},
                                               {"EG_1_S_GR_ZEICHNEN_TWK", 100, -500},
                                               {"EG_1_S_GR_ZEICHNEN_TWW", 150, -600}};
    expectConnected(d, connections);
    expectPipesWhole(stationDrawing(out), connections);

    for (const fs::path& drawing : {placed, out})
        e2e::checkDrawingAndPicture(drawing, "flat_station_" + drawing.stem().string() + ".png");
}

TEST(FlatStation, AStationInAnUpperStoreyIsLoadedBackWithItsValuesAndRemoved)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path placed = folder / "placed.dxf";
    const fs::path out = folder / "removed.dxf";
    // The storey, the trades and their media chosen as a user does; each pipe drawn with the
    // pipe command on the layer that this gives.
    const auto pipeOf = [](const char* medium, int y) {
        return std::string("TvxMedien\nMedium\n") + medium + "\nLEITUNG\n-1000," +
               std::to_string(y) + "\n1000," + std::to_string(y) + "\n\n";
    };
    const std::string script =
        "TvxGeschosse\nAktuell\nOG1\nTvxMedien\nGewerk\nH\n" + pipeOf("VL", -300) +
        pipeOf("RL", -400) + "TvxMedien\nGewerk\nS\n" + pipeOf("TWK", -500) + pipeOf("TWW", -600) +
        pipeOf("TWZ", -700) +
        "Wohnungsstation\nNoFilter\n"
        "#dialog Wohnungsstation | Station=HS_TEZ_WoSt | Heizleistung=7500 | Vorlauf Netz=65 | "
        "Warmwassertemperatur=55 | OK\n"
        "0,0\n600,-300\n600,-400\n600,-500\n600,-600\n600,-700\n"
        // Loaded back: the dialog shows the placed station with the values it was given.
        "#dialog Wohnungsstation | Station holen\n0,300\n"
        "#dialog Wohnungsstation | @describe= | Cancel\n";
    const e2e::CadhostResult result = placeAndRemove(folder, home, script);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::size_t asked = result.transcript.find("Wohnungsstation wählen: 0,300");
    ASSERT_NE(asked, std::string::npos) << result.transcript;
    const std::string shown = result.transcript.substr(asked);
    for (const char* value : {"Station (combo) = HS_TEZ_WoSt", "Gespiegelt (check box) = 0",
                              "Heizleistung (edit) = 7500", "Vorlauf Netz (edit) = 65",
                              "Ruecklauf Netz (edit) = 45", "Warmwassertemperatur (edit) = 55"})
        EXPECT_NE(shown.find(value), std::string::npos) << value << "\n" << shown;

    // The station at the picked point on the station layer of the storey and the last trade,
    // carrying the heating and drinking-water values for the calculations.
    const StationDrawing d = stationDrawing(placed);
    ASSERT_FALSE(d.blocks.empty()) << result.transcript;
    EXPECT_EQ(d.blocks[0].name, "HS_TEZ_WoSt_L");
    EXPECT_TRUE(d.blocks[0].at.isEqualTo({0, 0, 0}));
    EXPECT_EQ(d.blocks[0].layer, "OG1_1_S_GR_SYHT_$OHNE$");
    {
        auto db = e2e::readDrawing(placed);
        ASSERT_TRUE(db);
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        for (host::db::ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::BlockReference> ref(id);
                ref && ref->blockName() == "HS_TEZ_WoSt_L") {
                const host::db::ResultBuffer heating = ref->xData("TVX_HZ_BT");
                ASSERT_EQ(heating.size(), 20u);
                EXPECT_DOUBLE_EQ(heating[7].asDouble(), 7500.0); // "Q"
                EXPECT_DOUBLE_EQ(heating[10].asDouble(), 65.0);  // "t_VL"
                const host::db::ResultBuffer water = ref->xData("TVX_TW_BT");
                ASSERT_EQ(water.size(), 31u);
                EXPECT_DOUBLE_EQ(water[29].asDouble(), 55.0); // "PWH-Temperatur"
            }
    }
    // The points 50 below the foot: flow 150 and return 100 left of the middle, cold and hot
    // water 100 and 150 right, circulation under the middle.
    const std::vector<Expected> connections = {{"OG1_1_H_GR_ZEICHNEN_VL", -150, -300},
                                               {"OG1_1_H_GR_ZEICHNEN_RL", -100, -400},
                                               {"OG1_1_S_GR_ZEICHNEN_TWK", 100, -500},
                                               {"OG1_1_S_GR_ZEICHNEN_TWW", 150, -600},
                                               {"OG1_1_S_GR_ZEICHNEN_TWZ", 0, -700}};
    expectConnected(d, connections);
    EXPECT_EQ(d.circles.size(), 5u);
    // Removed: only the pipes are left, each running from end to end again.
    const StationDrawing after = stationDrawing(out);
    EXPECT_EQ(after.lines.size(), 10u);
    expectPipesWhole(after, connections);

    for (const fs::path& drawing : {placed, out})
        e2e::checkDrawingAndPicture(drawing,
                                    "flat_station_storey_" + drawing.stem().string() + ".png");
}
