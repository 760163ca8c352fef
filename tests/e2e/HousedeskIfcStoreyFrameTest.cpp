// The IFC import of houses whose site or building stands above 0, as a new user runs it: the
// storeys and every wall, opening and room on them are read in one frame, so that each stands on
// its storey's floor at the file's heights, each storey is as high as the file says and the
// storey table's "Kote" values are those floors.
#include "tests/e2e/CadhostRun.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::geom::Point3d;

const fs::path kFrameFixtures = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk";

std::string frameText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with each of the replacements made once; a replacement whose text is not there fails
// the test, so that a changed fixture cannot pass unchanged.
std::string frameVariant(std::string text,
                         const std::vector<std::pair<std::string, std::string>>& replacements)
{
    for (const auto& [from, to] : replacements) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// An import run and the drawing it wrote, kept with its folders until the test is done.
struct FrameImported {
    std::unique_ptr<e2e::TempFolder> folder = std::make_unique<e2e::TempFolder>();
    std::unique_ptr<e2e::TempFolder> home = std::make_unique<e2e::TempFolder>();
    e2e::CadhostResult result;
    fs::path target;
};

// The file imported from a fresh home through the building manager's IFC button, its rooms'
// data mapped by the defaults; then the storey table listed in the drawing the import opened.
FrameImported frameImport(const std::string& name, const std::string& text)
{
    FrameImported imported;
    const fs::path source = *imported.folder / name;
    std::ofstream(source, std::ios::binary) << text;
    imported.result = e2e::runCadhostFresh(
        *imported.folder, imported.home->path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
            " | OK\n#dialog CDlgRoomDataMapping | OK\n#dialog CDlgIfcImportSuccessful | Nein\n"
            "TvxGeschosse\nListe\n",
        {});
    imported.target = fs::path(source).replace_extension("dxf");
    return imported;
}

// A height as the storey list shows it (whole millimetres here).
std::string frameMm(double value)
{
    return std::to_string(std::lround(value));
}

// What the drawing holds on each storey, by the storey's layer key: its walls (start, end, base
// height), the openings, windows and doors in them (kind and location) and the heights of its
// rooms' corners.
struct FrameWall {
    Point3d start;
    Point3d end;
    double height = 0.0;
};
struct FrameOpening {
    std::string kind;
    Point3d at;
    std::string wallStorey;
};
struct FrameStorey {
    std::vector<FrameWall> walls;
    std::vector<FrameOpening> openings;
    std::vector<std::vector<Point3d>> rooms;
};

// The storey key of a layer name ("EG_A_WÄNDE_..." is "EG").
std::string frameStoreyOf(const std::string& layer)
{
    return layer.substr(0, layer.find('_'));
}

std::map<std::string, FrameStorey> frameContents(host::db::Database* drawing)
{
    std::map<std::string, FrameStorey> storeys;
    std::map<host::db::ObjectId, std::string> wallStorey;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    const std::vector<host::db::ObjectId> ids = space->entityIds();
    space.close();
    const auto layerOf = [](host::db::ObjectId id) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        return entity ? frameStoreyOf(entity->layer()) : std::string("?");
    };
    for (const host::db::ObjectId id : ids)
        if (AecDbWall wall; wall.open(id)) {
            wallStorey[id] = layerOf(id);
            storeys[wallStorey[id]].walls.push_back(
                {wall.startPoint(), wall.endPoint(), wall.baseHeight()});
        }
    for (const host::db::ObjectId id : ids) {
        tvxDbContourArea area;
        if (AecDbOpeningBase opening; AecDbOpeningBase::kindOf(id) && opening.open(id)) {
            const std::string wall =
                opening.anchor() && wallStorey.count(opening.anchor()->referenceId()) != 0
                    ? wallStorey[opening.anchor()->referenceId()]
                    : std::string("?");
            storeys[layerOf(id)].openings.push_back(
                {opening.className(), opening.location(), wall});
        } else if (area.open(id) && area.getType() == tvxDbContourArea::kRoom) {
            storeys[layerOf(id)].rooms.push_back(area.outline());
        }
    }
    return storeys;
}

// The storey records of a drawing by their layer key.
std::map<std::string, tvxGeschossRecord> frameRecords(host::db::Database* drawing)
{
    std::map<std::string, tvxGeschossRecord> records;
    for (const tvxGeschossRecord& record : tvxGeschossManager::instance().getAll(drawing))
        records[record.layerKey.str()] = record;
    return records;
}

// The two-storey fixture as a user's import should give it, its ground floor at `ground`: the
// storey table "EG" Erdgeschoss at `ground`, 2800 high with a slab of 200 (2800 less the wall of
// 2600), "OG1" Obergeschoss 2800 above it, 2600 high to the top of its wall; on each a wall from
// (0,0) to (6000,0) 2600 high standing on the storey's floor, its opening 2000 (3500 above) along
// it on a sill of 900, and its room of 6000 x 4000 north of the wall on the floor.
void expectTwoStoreysAt(const FrameImported& imported, double ground)
{
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    ASSERT_TRUE(fs::exists(imported.target)) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    EXPECT_TRUE(result.hasLine("EG Erdgeschoss, Kote " + frameMm(ground) + ", Höhe 2800 mm\n"))
        << result.transcript;
    EXPECT_TRUE(
        result.hasLine("OG1 Obergeschoss, Kote " + frameMm(ground + 2800.0) + ", Höhe 2600 mm\n"))
        << result.transcript;
    // Nothing had to be moved onto a storey, and no two storeys became one.
    EXPECT_FALSE(result.hasLine("nicht auf der Geschosshöhe")) << result.transcript;
    EXPECT_FALSE(result.hasLine("zusammengefasst")) << result.transcript;

    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    const std::map<std::string, tvxGeschossRecord> records = frameRecords(drawing.get());
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records.count("EG"), 1u);
    ASSERT_EQ(records.count("OG1"), 1u);
    EXPECT_EQ(records.at("EG").designation, "Erdgeschoss");
    EXPECT_EQ(records.at("EG").elevation, ground);
    EXPECT_EQ(records.at("EG").height, 2800.0);
    EXPECT_EQ(records.at("EG").slabThickness, 200.0);
    EXPECT_EQ(records.at("OG1").designation, "Obergeschoss");
    EXPECT_EQ(records.at("OG1").elevation, ground + 2800.0);
    EXPECT_EQ(records.at("OG1").height, 2600.0);
    EXPECT_EQ(records.at("OG1").slabThickness, 0.0);

    const std::map<std::string, FrameStorey> storeys = frameContents(drawing.get());
    EXPECT_EQ(storeys.size(), 2u);
    for (const auto& [key, along] :
         {std::pair<std::string, double>{"EG", 2000.0}, {"OG1", 3500.0}}) {
        SCOPED_TRACE(key);
        const double floor = records.at(key).elevation;
        const auto found = storeys.find(key);
        ASSERT_NE(found, storeys.end());
        const FrameStorey& storey = found->second;
        ASSERT_EQ(storey.walls.size(), 1u);
        const FrameWall& wall = storey.walls.front();
        EXPECT_NEAR(wall.start.x, 0.0, 1e-6);
        EXPECT_NEAR(wall.start.y, 0.0, 1e-6);
        EXPECT_NEAR(wall.start.z, floor, 1e-6);
        EXPECT_NEAR(wall.end.x, 6000.0, 1e-6);
        EXPECT_NEAR(wall.end.z, floor, 1e-6);
        EXPECT_NEAR(wall.height, 2600.0, 1e-6);
        ASSERT_EQ(storey.openings.size(), 1u);
        const FrameOpening& opening = storey.openings.front();
        EXPECT_EQ(opening.kind, "AecDbOpening");
        EXPECT_EQ(opening.wallStorey, key);
        EXPECT_NEAR(opening.at.x, along, 1e-6);
        EXPECT_NEAR(opening.at.z, floor + 900.0, 1e-6);
        ASSERT_EQ(storey.rooms.size(), 1u);
        std::set<std::pair<long, long>> corners;
        for (const Point3d& corner : storey.rooms.front()) {
            EXPECT_NEAR(corner.z, floor, 1e-6);
            corners.emplace(std::lround(corner.x), std::lround(corner.y));
        }
        EXPECT_EQ(corners, (std::set<std::pair<long, long>>{
                               {0, 120}, {6000, 120}, {6000, 4120}, {0, 4120}}));
    }
}

struct FrameCase {
    const char* what;
    double ground;
    std::vector<std::pair<std::string, std::string>> replacements;
};

// The site's and the building's placement points and the storeys' placements and Elevations of
// the fixture, as it comes (the site 500 up).
const std::pair<std::string, std::string> kSiteAt0{"#9=IFCCARTESIANPOINT((0.,0.,500.));",
                                                   "#9=IFCCARTESIANPOINT((0.,0.,0.));"};
std::pair<std::string, std::string> frameSiteAt(const char* z)
{
    return {"#9=IFCCARTESIANPOINT((0.,0.,500.));",
            std::string("#9=IFCCARTESIANPOINT((0.,0.,") + z + "));"};
}
std::pair<std::string, std::string> frameBuildingAt(const char* z)
{
    return {"#13=IFCCARTESIANPOINT((0.,0.,0.));",
            std::string("#13=IFCCARTESIANPOINT((0.,0.,") + z + "));"};
}

const std::vector<FrameCase>& frameCases()
{
    static const std::vector<FrameCase> cases{
        // Everything at 0: as the import always made it.
        {"alles auf 0", 0.0, {kSiteAt0}},
        // The site 500 up (the fixture as it is), the building on it at 0.
        {"Grundstück auf 500", 0.0, {}},
        // The building 500 up on a site at 0.
        {"Gebäude auf 500", 0.0, {kSiteAt0, frameBuildingAt("500.")}},
        // At a sea-level height of 35 m, the site's or the building's.
        {"Grundstück auf 35 m", 0.0, {frameSiteAt("35000.")}},
        {"Gebäude auf 35 m", 0.0, {kSiteAt0, frameBuildingAt("35000.")}},
        // The storeys themselves 35 m up in the building: then the floors are there.
        {"Geschosse auf 35 m",
         35000.0,
         {kSiteAt0,
          {"#17=IFCCARTESIANPOINT((0.,0.,0.));", "#17=IFCCARTESIANPOINT((0.,0.,35000.));"},
          {"#21=IFCCARTESIANPOINT((0.,0.,2800.));", "#21=IFCCARTESIANPOINT((0.,0.,37800.));"},
          {"#19,$,$,.ELEMENT.,0.);", "#19,$,$,.ELEMENT.,35000.);"},
          {"#23,$,$,.ELEMENT.,2800.);", "#23,$,$,.ELEMENT.,37800.);"}}},
        // Both storeys at the building's origin, the upper one's level given by its Elevation
        // and by the placements of its wall and its room alone; the site 500 up.
        {"Geschosse im Ursprung des Gebäudes",
         0.0,
         {{"#21=IFCCARTESIANPOINT((0.,0.,2800.));", "#21=IFCCARTESIANPOINT((0.,0.,0.));"},
          {"#80=IFCCARTESIANPOINT((0.,0.,0.));", "#80=IFCCARTESIANPOINT((0.,0.,2800.));"},
          {"#106=IFCCARTESIANPOINT((0.,120.,0.));", "#106=IFCCARTESIANPOINT((0.,120.,2800.));"}}},
    };
    return cases;
}

void runFrameCases(const char* fixture)
{
    const std::string text = frameText(kFrameFixtures / fixture);
    ASSERT_FALSE(text.empty()) << fixture;
    for (const FrameCase& row : frameCases()) {
        SCOPED_TRACE(row.what);
        const FrameImported imported = frameImport(fixture, frameVariant(text, row.replacements));
        expectTwoStoreysAt(imported, row.ground);
    }
}

TEST(HousedeskIfcStoreyFrame, AnIfc2x3HouseStandsOnItsFloorsWhereverItsSiteOrBuildingIsPlaced)
{
    runFrameCases("zweigeschosser.ifc");
}

TEST(HousedeskIfcStoreyFrame, AnIfc4HouseStandsOnItsFloorsWhereverItsSiteOrBuildingIsPlaced)
{
    runFrameCases("zweigeschosser-ifc4.ifc");
}

// The example house with its site's placement, which its building and its ground floor share,
// 500 up: the drawing is the one the house gives at 0, its upper floor at 2875 by the storey's
// placement, its walls, door, window and rooms on their floors.
TEST(HousedeskIfcStoreyFrame, TheExampleHouseWithItsSite500UpComesInAsAt0)
{
    const std::string text =
        frameVariant(frameText(fs::path(TVX_SOURCE_DIR) / "examples" / "haus.ifc"),
                     {{"#30=IFCLOCALPLACEMENT($,#21);",
                       "#28=IFCCARTESIANPOINT((0.,0.,500.));\n#29=IFCAXIS2PLACEMENT3D(#28,$,$);\n"
                       "#30=IFCLOCALPLACEMENT($,#29);"}});
    const FrameImported imported = frameImport("haus.ifc", text);
    const e2e::CadhostResult& result = imported.result;
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    ASSERT_TRUE(fs::exists(imported.target)) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(imported.target), "");
    EXPECT_TRUE(result.hasLine("EG Erdgeschoss, Kote 0, Höhe 2875 mm\n")) << result.transcript;
    EXPECT_TRUE(result.hasLine("OG1 Obergeschoss, Kote 2875, Höhe 2625 mm\n")) << result.transcript;
    EXPECT_FALSE(result.hasLine("nicht auf der Geschosshöhe")) << result.transcript;

    const auto drawing = e2e::readDrawing(imported.target);
    ASSERT_TRUE(drawing);
    const std::map<std::string, tvxGeschossRecord> records = frameRecords(drawing.get());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at("EG").elevation, 0.0);
    EXPECT_EQ(records.at("OG1").elevation, 2875.0);
    const std::map<std::string, FrameStorey> storeys = frameContents(drawing.get());
    // Five walls below (four outer and the inner one), four above, each 2625 high on its floor:
    // the ground floor's slab is 2875 less 2625, the upper storey reaches to its walls' top.
    EXPECT_EQ(records.at("EG").slabThickness, 250.0);
    EXPECT_EQ(records.at("OG1").slabThickness, 0.0);
    for (const auto& [key, walls] : {std::pair<std::string, std::size_t>{"EG", 5}, {"OG1", 4}}) {
        SCOPED_TRACE(key);
        const double floor = records.at(key).elevation;
        ASSERT_EQ(storeys.count(key), 1u);
        const FrameStorey& storey = storeys.at(key);
        EXPECT_EQ(storey.walls.size(), walls);
        for (const FrameWall& wall : storey.walls) {
            EXPECT_NEAR(wall.start.z, floor, 1e-6);
            EXPECT_NEAR(wall.end.z, floor, 1e-6);
            EXPECT_NEAR(wall.height, 2625.0, 1e-6);
        }
        ASSERT_EQ(storey.rooms.size(), 1u);
        for (const Point3d& corner : storey.rooms.front())
            EXPECT_NEAR(corner.z, floor, 1e-6);
        // The door 2 m along the south wall from its start at x -182.5, on the ground floor;
        // the window 6 m along the upper one, its sill 900 over the upper floor.
        ASSERT_EQ(storey.openings.size(), 1u);
        const FrameOpening& opening = storey.openings.front();
        EXPECT_EQ(opening.kind, key == "EG" ? "AecDbDoor" : "AecDbWindow");
        EXPECT_EQ(opening.wallStorey, key);
        EXPECT_NEAR(opening.at.x, key == "EG" ? 1817.5 : 5817.5, 0.01);
        EXPECT_NEAR(opening.at.z, key == "EG" ? 0.0 : 2875.0 + 900.0, 0.01);
    }
}

} // namespace
