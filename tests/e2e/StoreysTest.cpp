// A planner's house of three storeys in cadhost from a fresh user folder, every storey set up with
// the commands a user has (examples/storeys.scr): the template's storeys made a basement, a ground
// floor and an upper floor stacked one above the other; on each a storey outline, a room, a
// heating route and a radiator connected to it; walls made on all storeys at once; a pre-wall on
// the upper floor; the room search over all storeys; a new scheme in the scheme editor that lists
// the house's storeys. The lists to pick storeys from follow the drawing with a basement, without
// one and with ten storeys.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/ConnectionRecords.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;

struct HouseStorey {
    const char* key;
    const char* name;
    double elevation;
};
const HouseStorey kHouse[] = {
    {"KG", "Kellergeschoss", -2750.0}, {"EG", "Erdgeschoss", 0.0}, {"OG", "Obergeschoss", 2750.0}};

// The layer key of the storey a framework layer name carries; empty for any other name.
std::string storeyOfLayer(host::db::Database& db, const std::string& layer)
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, &db))
        return {};
    return tvxGeschossManager::instance()
        .layerKeyFromDictKey(frame3d::partOf(parts, frame3d::LayerPart::Geschoss), &db)
        .str();
}

double elevationOf(const std::string& storey)
{
    for (const HouseStorey& s : kHouse)
        if (storey == s.key)
            return s.elevation;
    return NAN;
}

TEST(HouseStoreys, EveryStoreyIsPlannedOnItsOwnFloorTheBasementIncluded)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path house = folder / "haus.dxf";
    // The example a planner reads in the README: on each storey made current a storey outline,
    // a room, a heating route and a radiator connected to it; walls for all storeys; a pre-wall
    // on the upper floor.
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), e2e::readText(e2e::examplePath("storeys.scr")),
                             {"-o", house.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    for (const char* line :
         {"  KG Kellergeschoss, Kote -2750, Höhe 2750 mm\n",
          "  EG Erdgeschoss, Kote 0, Höhe 2750 mm\n",
          "* OG Obergeschoss, Kote 2750, Höhe 2750 mm\n", "  Geschosse [x] Kellergeschoss\n",
          "  Geschosse [x] Erdgeschoss\n", "  Geschosse [x] Obergeschoss\n"})
        EXPECT_TRUE(result.hasLine(line)) << line << result.transcript;
    e2e::checkDrawingAndPicture(house, "haus.png");

    auto db = e2e::readDrawing(house);
    ASSERT_TRUE(db);
    // What lies on each storey: its route lines, radiator, connections and walls.
    struct OnStorey {
        int routeLines = 0;
        int radiators = 0;
        int connectedPoints = 0;
        int walls = 0;
    };
    std::map<std::string, OnStorey> found;
    TARVEXVARS store(db.get());
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    for (const ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id);
        ASSERT_TRUE(entity);
        const std::string storey = storeyOfLayer(*db, entity->layer());
        const double floor = elevationOf(storey);
        if (ObjectPtr<host::db::Line> line(id); line && line->start().z == line->end().z) {
            // Every level line of the heating lies on its storey's floor, within 1 mm.
            if (entity->layer().find("_H_GR_ZEICHNEN_") == std::string::npos)
                continue;
            EXPECT_NEAR(line->start().z, floor, 1.0) << entity->layer();
            if (line->start().distanceTo(line->end()) == 7000.0)
                ++found[storey].routeLines;
        } else if (AecDbWall wall; wall.open(id)) {
            ++found[storey].walls;
            EXPECT_NEAR(wall.startPoint().z, floor, 1.0) << entity->layer();
        } else if (ObjectPtr<host::db::BlockReference> ref(id);
                   ref && ref->blockName().rfind("HK_", 0) == 0) {
            ++found[storey].radiators;
            // 100 above the finished floor (100 above the storey's floor).
            EXPECT_NEAR(ref->position().z, floor + 200.0, 1.0) << storey;
            // Each connection point's route ends at a pipe of the radiator's own storey.
            for (const ObjectId attribute : ref->attributeIds()) {
                e2e::RawRecord route;
                if (!store.get("Connection", route, 4, attribute) || route.items.empty())
                    continue;
                const int count = std::get<int>(route.items[0].value);
                ASSERT_GT(static_cast<int>(route.items.size()), count + 1);
                const auto* pipeHandle = std::get_if<std::string>(
                    &route.items[static_cast<std::size_t>(count) + 1].value);
                ASSERT_TRUE(pipeHandle);
                const auto handle = host::db::Handle::fromString(*pipeHandle);
                ASSERT_TRUE(handle);
                ObjectPtr<host::db::Line> pipe(db->getObjectId(*handle));
                ASSERT_TRUE(pipe);
                EXPECT_EQ(storeyOfLayer(*db, pipe->layer()), storey);
                EXPECT_NEAR(pipe->start().z, floor, 1.0);
                ++found[storey].connectedPoints;
            }
        }
    }
    for (const HouseStorey& s : kHouse) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(found[s.key].routeLines, 2) << "flow and return";
        EXPECT_EQ(found[s.key].radiators, 1);
        EXPECT_EQ(found[s.key].connectedPoints, 2) << "flow and return connected";
        EXPECT_EQ(found[s.key].walls, 4);
    }

    // The pre-wall stands on the upper floor, 1500 high from its floor, against the north wall.
    int preWalls = 0;
    for (const ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id);
        if (entity->layer().find("_VWÄNDE_") == std::string::npos)
            continue;
        ++preWalls;
        EXPECT_EQ(storeyOfLayer(*db, entity->layer()), "OG");
        const auto extents = entity->getGeomExtents();
        ASSERT_TRUE(extents.ok());
        EXPECT_NEAR(extents->minPoint().z, 2750.0, 1.0);
        EXPECT_NEAR(extents->maxPoint().z, 4250.0, 1.0);
        EXPECT_NEAR(extents->maxPoint().y, 6000.0, 1.0);
    }
    EXPECT_EQ(preWalls, 1);

    // The building manager's room search on the saved house finds the room of every storey, the
    // basement's included, with its walls: 7760 x 5760 between the outer walls' faces, 8240 x
    // 6240 to their outer faces.
    const e2e::CadhostResult rooms = e2e::runCadhostFresh(
        folder, home.path(), "#desktop DlgDrawingMode | Uebereinander=1\nRoomSearch\n",
        {"-i", house.string(), "-o", (folder / "haus-raeume.dxf").string()});
    ASSERT_EQ(rooms.status, 0) << rooms.transcript << rooms.errors;
    EXPECT_TRUE(rooms.hasLine("Kellergeschoss:\n"
                              "  Raum KG: 44.70 m² netto, 51.42 m² brutto, 4 Wände\n"
                              "Erdgeschoss:\n"
                              "  Raum EG: 44.70 m² netto, 51.42 m² brutto, 4 Wände\n"
                              "Obergeschoss:\n"
                              "  Raum OG: 44.70 m² netto, 51.42 m² brutto, 4 Wände\n"
                              "Erfasste Räume: 3\n"))
        << rooms.transcript;

    // A new scheme of the house, in the drawing made a scheme drawing: its rows are the house's
    // three storeys, the basement below, and no other.
    const fs::path picture = folder / "schema.svg";
    const e2e::CadhostResult scheme = e2e::runCadhostFresh(
        folder, home.path(),
        "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n#desktop press bnSchemaAssistentH\n#wait 200\n"
        "#dialog DlgSchemeGenerator | @picture=" +
            picture.string() + " | Beenden\n",
        {"-i", house.string(), "-o", (folder / "schema.dxf").string()});
    ASSERT_EQ(scheme.status, 0) << scheme.transcript << scheme.errors;
    const std::string svg = e2e::readText(picture);
    // The storey keys beside the rows, lowest first (the lowest row is drawn lowest).
    const std::regex row(R"re(<text x="880" y="(\d+)"[^>]*>([^<]*)<)re");
    std::map<int, std::string, std::greater<>> rows;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), row); it != std::sregex_iterator();
         ++it)
        rows[std::stoi((*it)[1])] = (*it)[2];
    std::vector<std::string> keys;
    for (const auto& [y, key] : rows)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"KG", "EG", "OG"})) << svg;
}

// The storeys of a scheme file saved from the scheme editor: key and name, in the scheme's order.
std::vector<std::pair<std::string, std::string>> schemeFileStoreys(const fs::path& file)
{
    std::vector<std::pair<std::string, std::string>> storeys;
    std::unique_ptr<basekit::CNode> root(
        basekit::CNode::ReadFromString(CString(e2e::readText(file).c_str())));
    for (int i = 0; root && i < root->GetChildCount(); ++i) {
        const basekit::CNode* node = root->GetChild(i);
        if (node->GetName() != "Storey")
            continue;
        const basekit::CLeaf* key = node->GetLeaf("LayerKey");
        const basekit::CLeaf* name = node->GetLeaf("Name");
        storeys.emplace_back(key ? key->GetValue().str() : "", name ? name->GetValue().str() : "");
    }
    return storeys;
}

// The lists a user picks storeys from hold the drawing's storeys, each once, lowest first: with
// the template's basement, without a basement, and with ten storeys, two of them below the
// ground floor. The list of CreateWalls and the storeys of a new scheme of the scheme editor are
// read at each step of one session.
TEST(HouseStoreys, StoreyListsHoldExactlyTheDrawingsStoreys)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const auto lists = [&](const std::string& step) {
        return "#dialog CDlgCreateWalls | @describe= | Abbrechen\nCreateWalls\n"
               "#desktop press bnSchemaAssistentH\n#wait 200\n#file " +
               (folder / (step + ".scheme")).string() +
               "\n#dialog DlgSchemeGenerator | Speichern\n#dialog DlgSchemeGenerator | Beenden\n";
    };
    const std::string script =
        "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n" + lists("vorlage") +
        "TvxGeschosse\nEntfernen\nKG\n" + lists("ohne-keller") +
        "TvxGeschosse\nNeu\nTiefgarage\n-5500\n2750\n"
        "TvxGeschosse\nNeu\nKeller\n-2750\n2750\n"
        "TvxGeschosse\nNeu\n3. Obergeschoss\n\n\nTvxGeschosse\nNeu\n4. Obergeschoss\n\n\n"
        "TvxGeschosse\nNeu\n5. Obergeschoss\n\n\nTvxGeschosse\nNeu\n6. Obergeschoss\n\n\n" +
        lists("zehn");
    const fs::path drawing = folder / "geschosse.dxf";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", drawing.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const struct {
        const char* step;
        std::vector<std::string> names;
    } steps[] = {
        {"vorlage",
         {"Kellergeschoss", "Erdgeschoss", "1. Obergeschoss", "2. Obergeschoss", "Dachgeschoss"}},
        {"ohne-keller", {"Erdgeschoss", "1. Obergeschoss", "2. Obergeschoss", "Dachgeschoss"}},
        {"zehn",
         {"Tiefgarage", "Keller", "Erdgeschoss", "1. Obergeschoss", "2. Obergeschoss",
          "Dachgeschoss", "3. Obergeschoss", "4. Obergeschoss", "5. Obergeschoss",
          "6. Obergeschoss"}},
    };
    // CreateWalls' lists, one after another in the transcript.
    std::size_t at = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        at = result.transcript.find("Dialog \"CDlgCreateWalls\"", at);
        ASSERT_NE(at, std::string::npos) << result.transcript;
        std::vector<std::string> listed;
        const std::string marker = "  Geschosse [ ] ";
        for (std::size_t line = result.transcript.find(marker, at);
             line != std::string::npos && line < result.transcript.find("Dialog ", at + 1);
             line = result.transcript.find(marker, line + 1)) {
            const std::size_t begin = line + marker.size();
            listed.push_back(
                result.transcript.substr(begin, result.transcript.find('\n', begin) - begin));
        }
        EXPECT_EQ(listed, step.names);
        ++at;
        // The new scheme's storeys: the same names under the drawing's keys.
        std::vector<std::string> schemeNames;
        for (const auto& [key, name] :
             schemeFileStoreys(folder / (std::string(step.step) + ".scheme")))
            schemeNames.push_back(name);
        EXPECT_EQ(schemeNames, step.names);
    }
    // The last scheme's keys are the drawing's, lowest first.
    auto db = e2e::readDrawing(drawing);
    ASSERT_TRUE(db);
    std::vector<std::pair<std::string, std::string>> table;
    for (const tvxGeschossRecord& r : frame3d::storeysByHeight(db.get()))
        table.emplace_back(r.layerKey.str(), r.designation.str());
    EXPECT_EQ(schemeFileStoreys(folder / "zehn.scheme"), table);
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(frame3d::findStorey("Tiefgarage", db.get())->number, -2);
    EXPECT_EQ(frame3d::findStorey("6. Obergeschoss", db.get())->number, 7);
}

// Pipe runs, ducts and pipe lines follow the current storey in a drawing of stacked storeys:
// drawn with the upper floor current they lie on its floor (2750), with the basement current on
// its floor (-2750); a reopened drawing goes on where it was.
TEST(HouseStoreys, PipesDuctsAndLinesAreDrawnOnTheCurrentStoreysFloor)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    // A pipe run with a bend, a pipe line beside it and a duct above them, from y on.
    const auto draw = [](const char* storey, int y) {
        const auto at = [y](int x, int dy) {
            return std::to_string(x) + "," + std::to_string(y + dy) + "\n";
        };
        return std::string("TvxGeschosse\nAktuell\n") + storey +
               "\n#desktop SelectMedien | Gewerk=Heizung | Medium=Vorlauf\n"
               "ROHR\n" +
               at(0, 0) + at(2000, 0) + at(2000, 1500) +
               "\n"
               "LEITUNG\n" +
               at(5000, 500) + at(8000, 500) +
               "\n"
               "#desktop SelectMedien | Gewerk=Lüftung | Medium=Zuluft\n"
               "KANAL\n" +
               at(0, 3000) + at(5000, 3000) + "\n";
    };
    const fs::path first = folder / "geschosse.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop DlgDrawingMode | Uebereinander=1\n" + draw("OG1", 0) + draw("KG", 10000),
        {"-o", first.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // Reopened with the basement current, a pipe line and a duct are drawn on its floor again.
    const fs::path second = folder / "geschosse-2.dxf";
    const e2e::CadhostResult reopened =
        e2e::runCadhostFresh(folder, home.path(),
                             "#desktop SelectMedien | Gewerk=Heizung | Medium=Vorlauf\n"
                             "LEITUNG\n5000,20500\n8000,20500\n\n"
                             "#desktop SelectMedien | Gewerk=Lüftung | Medium=Zuluft\n"
                             "KANAL\n0,23000\n5000,23000\n\n",
                             {"-i", first.string(), "-o", second.string()});
    ASSERT_EQ(reopened.status, 0) << reopened.transcript << reopened.errors;
    EXPECT_EQ(e2e::independentCheck(second), "");

    auto db = e2e::readDrawing(second);
    ASSERT_TRUE(db);
    std::map<std::string, int> lines;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (const ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id);
        if (!line || line->start().z != line->end().z)
            continue;
        const std::string storey = storeyOfLayer(*db, line->layer());
        const double floor = storey == "OG1" ? 2750.0 : storey == "KG" ? -2750.0 : NAN;
        EXPECT_NEAR(line->start().z, floor, 1.0) << line->layer();
        // Which tool drew it: ducts on the supply air's layers, pipe lines right of x 4900,
        // pipe runs left of it; the second session's from y 20000 on.
        const bool duct = line->layer().find("_ZUL") != std::string::npos;
        const char* tool = duct ? "KANAL" : line->start().x >= 4900.0 ? "LEITUNG" : "ROHR";
        ++lines[storey + " " + tool + (line->start().y >= 20000.0 ? " wieder" : "")];
    }
    for (const char* drawn : {"OG1 ROHR", "OG1 LEITUNG", "OG1 KANAL", "KG ROHR", "KG LEITUNG",
                              "KG KANAL", "KG LEITUNG wieder", "KG KANAL wieder"})
        EXPECT_GT(lines[drawn], 0) << drawn;
}

} // namespace
