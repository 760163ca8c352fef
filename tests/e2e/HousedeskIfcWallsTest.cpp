// An architect's IFC house imported by a new user and checked as a fitter would, against the file
// read apart from the importer: every wall lies on its body, every opening, window and door where
// the file has it, the rooms as large as the spaces.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/IfcFileGeometry.h"
#include "tests/housedesk/IfcCorpusStoreys.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using IfcFile = e2e::ifcfile::File;
using IfcProduct = e2e::ifcfile::Product;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

const fs::path kIfcWallsCorpus = tvxtest::testdataDir() / "ifc";
const fs::path kIfcWallsProbe =
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/sondenhaus.ifc";
// An office with a partition at 45 degrees and a door in it.
const fs::path kIfcWallsOffice = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/buero.ifc";
// A house of two storeys whose site stands 500 up, in IFC2X3 and in IFC4.
const fs::path kIfcWallsRaised[] = {
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/zweigeschosser.ifc",
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/zweigeschosser-ifc4.ifc"};

// The files with walls: the corpus and its neighbour folder ifc-more when they are there, and the
// probe house and the office.
std::vector<fs::path> ifcWallsFiles()
{
    std::vector<fs::path> files;
    for (const fs::path& path : housedesk::test::ifcCorpusFiles())
        if (!IfcFile(path).ofType("IFCWALL").empty() ||
            !IfcFile(path).ofType("IFCWALLSTANDARDCASE").empty())
            files.push_back(path);
    files.push_back(kIfcWallsProbe);
    files.push_back(kIfcWallsOffice);
    files.insert(files.end(), std::begin(kIfcWallsRaised), std::end(kIfcWallsRaised));
    return files;
}

// Openings worked out by hand from their files' placements: the wall's placement, the opening's
// placement in it and its extruded profile. Along the wall's line from `x0` to `x1` (world x, the
// walls run along x), its foot at `z`.
struct IfcWallsHandOpening {
    const char* file;
    const char* what;
    double x0, x1, y, z;
};
const IfcWallsHandOpening kIfcWallsHandOpenings[] = {
    // Wall #2310 placed at (-1.9238, -5.7260) m with its x axis along -X; the opening #2321's
    // profile of 4.925 x 1.1 m is centred 2.3125 m along the wall, 2.55 m up: it runs from 0.15 m
    // before the wall's start to 4.775 m after it, 2.0 to 3.1 m up.
    {"CPM.ifc", "#2321 in wall #2310", -6698.8, -1773.8, -5726.0, 2000.0},
    // Wall #306 placed at (-11.8488, 8.2740) m along +X; the opening #321 placed 1.6899 m along
    // it, its profile 1.696 m wide (along the wall) and 1.5 m high centred 0.848 m along and
    // 0.75 m up from there, 1.0 m above the wall's foot.
    {"CPM.ifc", "#321 in wall #306", -10158.9, -8462.5, 8274.0, 1000.0},
    // Wall #144 placed at (11000, -7000) on the slab 150 above the storey at -600, its x axis
    // along -X; the garage door's opening #5980 placed 4250 along it, turned to run along +X, its
    // profile 3000 wide from there and 2500 high from the wall's foot.
    {"House.ifc", "#5980 in wall #144 (the garage door)", 6750.0, 9750.0, -7000.0, -450.0},
};

// The import of a fresh copy, its room data mapped as `mapping` answers the dialog (the defaults
// by its OK), the new drawing made current; `more` runs on it afterwards.
e2e::CadhostResult ifcWallsImport(const fs::path& original, const e2e::TempFolder& folder,
                                  const std::string& more = {}, const std::string& mapping = "OK")
{
    e2e::TempFolder home;
    const fs::path source = folder / original.filename().string();
    fs::copy_file(original, source);
    const bool spaces = !IfcFile(original).ofType("IFCSPACE").empty();
    return e2e::runCadhostFresh(
        folder, home.path(),
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() + " | OK\n" +
            (spaces ? "#dialog CDlgRoomDataMapping | " + mapping + "\n" : "") +
            "#dialog CDlgIfcImportSuccessful | Ja\n" + more,
        {});
}

// A line's extent across and along a direction in the plan.
struct IfcWallsBand {
    double across0 = std::numeric_limits<double>::max();
    double across1 = -std::numeric_limits<double>::max();
    double along0 = std::numeric_limits<double>::max();
    double along1 = -std::numeric_limits<double>::max();
    double z0 = std::numeric_limits<double>::max();

    void add(const Point3d& p, const Vector3d& u)
    {
        const Vector3d v(-u.y, u.x, 0.0);
        const double a = p.x * u.x + p.y * u.y;
        const double c = p.x * v.x + p.y * v.y;
        across0 = std::min(across0, c);
        across1 = std::max(across1, c);
        along0 = std::min(along0, a);
        along1 = std::max(along1, a);
        z0 = std::min(z0, p.z);
    }
};

// The direction a wall runs in: its axis, else the longest edge of its footprint.
Vector3d ifcWallsDirection(const IfcProduct& wall)
{
    if (wall.axisDirection) {
        Vector3d u = *wall.axisDirection;
        u.z = 0.0;
        if (!u.isZeroLength())
            return u.normal();
    }
    Vector3d longest;
    for (std::size_t i = 0; i < wall.footprint.size(); ++i) {
        Vector3d edge = wall.footprint[(i + 1) % wall.footprint.size()] - wall.footprint[i];
        edge.z = 0.0;
        if (edge.length() > longest.length())
            longest = edge;
    }
    return longest.isZeroLength() ? Vector3d(1, 0, 0) : longest.normal();
}

struct IfcWallsHost {
    ObjectId id;
    std::array<Point3d, 4> outline;
    Vector3d direction;
    bool taken = false;
};

struct IfcWallsOpening {
    ObjectId wall;
    Point3d first;
    Point3d second;
    double height = 0.0;
    const char* kind = "";
};

struct IfcWallsImported {
    std::vector<IfcWallsHost> walls;
    std::vector<IfcWallsOpening> openings;
};

IfcWallsImported ifcWallsRead(host::db::Database* drawing)
{
    IfcWallsImported made;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    for (const ObjectId id : ids) {
        if (AecDbWall wall; wall.open(id)) {
            ObjectPtr<host::db::ArchWall> outline(id);
            if (outline)
                made.walls.push_back({id, outline->outline(), wall.direction()});
        } else if (AecDbOpeningBase opening;
                   AecDbOpeningBase::kindOf(id) && opening.open(id) && opening.anchor()) {
            IfcWallsOpening o;
            o.wall = opening.anchor()->referenceId();
            (void)opening.getEndPoints(o.first, o.second);
            o.height = opening.height();
            o.kind = opening.className();
            made.openings.push_back(o);
        }
    }
    return made;
}

// The products of the file of these types that have a body this reader knows.
std::vector<IfcProduct> ifcWallsProducts(const IfcFile& file,
                                         std::initializer_list<const char*> types)
{
    std::vector<IfcProduct> out;
    for (const char* type : types)
        for (const std::string& id : file.ofType(type)) {
            const std::optional<IfcProduct> product = file.product(id);
            if (product)
                out.push_back(*product);
            else
                std::printf("%s %s: a body this test does not read\n", id.c_str(), type);
        }
    return out;
}

TEST(HousedeskIfcWalls, EveryWallStandsOnItsBodyAndEveryOpeningWhereTheFileHasIt)
{
    if (!fs::is_directory(kIfcWallsCorpus))
        tvxtest::reportPartialRun("the IFC files of other programs are absent (" +
                                  kIfcWallsCorpus.string() + "): the probe house only");
    std::size_t handChecked = 0;
    for (const fs::path& path : ifcWallsFiles()) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const IfcFile file(path);
        ASSERT_TRUE(file.ok());
        e2e::TempFolder folder;
        const e2e::CadhostResult result = ifcWallsImport(path, folder);
        const fs::path target = (folder / name).replace_extension("dxf");
        if (result.hasLine("Keinerlei Wände konnten importiert werden. Import abgebrochen.")) {
            // Not one of its walls can be made (project0-openings.ifc): the drawing keeps what
            // else was converted, the message says that no wall came in, and the run counts the
            // import as incomplete.
            EXPECT_NE(result.status, 0) << result.transcript;
            EXPECT_TRUE(result.hasLine("Es wurde keine Wand importiert.")) << result.transcript;
            ASSERT_TRUE(fs::exists(target));
            EXPECT_EQ(e2e::independentCheck(target), "");
            const auto drawing = e2e::readDrawing(target);
            ASSERT_TRUE(drawing);
            EXPECT_TRUE(ifcWallsRead(drawing.get()).walls.empty());
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(e2e::independentCheck(target), "");
        const auto drawing = e2e::readDrawing(target);
        ASSERT_TRUE(drawing);
        IfcWallsImported made = ifcWallsRead(drawing.get());

        // Each host wall stands on the body of its own wall of the file: both its faces within
        // 1 mm of the body's, and along the wall within the body. A wall the import could not
        // make is named in the report (the import's own test counts them).
        const std::vector<IfcProduct> walls =
            ifcWallsProducts(file, {"IFCWALL", "IFCWALLSTANDARDCASE"});
        EXPECT_LE(made.walls.size(), walls.size());
        if (path.parent_path() == kIfcWallsProbe.parent_path()) {
            EXPECT_EQ(made.walls.size(), walls.size());
        }
        std::vector<bool> taken(walls.size(), false);
        double worst = 0.0;
        for (const IfcWallsHost& host : made.walls) {
            const Vector3d u = host.direction;
            IfcWallsBand band;
            for (const Point3d& p : host.outline)
                band.add(p, u);
            std::size_t best = walls.size();
            double off = std::numeric_limits<double>::max();
            for (std::size_t i = 0; i < walls.size(); ++i) {
                const Vector3d w = ifcWallsDirection(walls[i]);
                if (taken[i] || std::abs(w.x * u.y - w.y * u.x) > 1e-6)
                    continue;
                IfcWallsBand body;
                for (const Point3d& p : walls[i].bodyPoints)
                    body.add(p, u);
                if (band.along1 <= body.along0 || band.along0 >= body.along1)
                    continue;
                const double d = std::max(std::abs(band.across0 - body.across0),
                                          std::abs(band.across1 - body.across1));
                if (d < off) {
                    off = d;
                    best = i;
                }
            }
            ASSERT_LT(best, walls.size()) << "a host wall along no wall of the file";
            taken[best] = true;
            // A battered wall (CPM.ifc's two walls of "spessore variabile", one 571 thick at its
            // foot and 271 at its head) has a face that is no plane standing upright: corners of
            // its body lie between its faces. No one width a host wall takes is its body; where
            // its faces are not the body's, the host wall stands within its body's extent across.
            IfcWallsBand body;
            for (const Point3d& p : walls[best].bodyPoints)
                body.add(p, u);
            const bool battered =
                std::any_of(walls[best].bodyPoints.begin(), walls[best].bodyPoints.end(),
                            [&](const Point3d& p) {
                                const double across = p.y * u.x - p.x * u.y;
                                return across > body.across0 + 1.0 && across < body.across1 - 1.0;
                            });
            if (off > 1.0 && battered) {
                EXPECT_GE(band.across0, body.across0 - 1.0) << walls[best].id;
                EXPECT_LE(band.across1, body.across1 + 1.0) << walls[best].id;
                std::printf("%s %s: battered, %.1f thick at most; the host wall %.1f within it\n",
                            walls[best].id.c_str(), walls[best].name.c_str(),
                            body.across1 - body.across0, band.across1 - band.across0);
                continue;
            }
            worst = std::max(worst, off);
            EXPECT_LE(off, 1.0) << walls[best].id << " " << walls[best].name << " stands " << off
                                << " mm off its body";
        }

        // Every opening, window and door anchored in its wall runs along the wall where the
        // opening of the file does, and stands on its sill.
        const std::vector<IfcProduct> holes = ifcWallsProducts(file, {"IFCOPENINGELEMENT"});
        double worstOpening = 0.0;
        for (const IfcWallsOpening& opening : made.openings) {
            SCOPED_TRACE(opening.kind);
            Vector3d u = opening.second - opening.first;
            u.z = 0.0;
            ASSERT_FALSE(u.isZeroLength());
            u = u.normal();
            IfcWallsBand host;
            host.add(opening.first, u);
            host.add(opening.second, u);
            double off = std::numeric_limits<double>::max();
            for (const IfcProduct& hole : holes) {
                IfcWallsBand body;
                for (const Point3d& p : hole.bodyPoints)
                    body.add(p, u);
                if (host.across0 < body.across0 - 1.0 || host.across0 > body.across1 + 1.0)
                    continue;
                off = std::min(off, std::max({std::abs(host.along0 - body.along0),
                                              std::abs(host.along1 - body.along1),
                                              std::abs(opening.first.z - body.z0)}));
            }
            worstOpening = std::max(worstOpening, off);
            EXPECT_LE(off, 1.0) << "the opening stands " << off << " mm off the file's";
        }
        // And the ones worked out by hand: made where the file puts them, within 1 mm.
        for (const IfcWallsHandOpening& hand : kIfcWallsHandOpenings) {
            if (name != hand.file)
                continue;
            ++handChecked;
            SCOPED_TRACE(hand.what);
            const auto at = std::find_if(
                made.openings.begin(), made.openings.end(), [&](const IfcWallsOpening& o) {
                    return std::abs(o.first.y - hand.y) < 1.0 &&
                           std::abs(std::min(o.first.x, o.second.x) - hand.x0) < 1.0 &&
                           std::abs(std::max(o.first.x, o.second.x) - hand.x1) < 1.0 &&
                           std::abs(o.first.z - hand.z) < 1.0;
                });
            EXPECT_NE(at, made.openings.end());
        }
        std::printf("%-42s walls %zu/%zu (worst %.3f mm)  openings %zu (worst %.3f mm)\n",
                    name.c_str(), made.walls.size(), walls.size(), worst, made.openings.size(),
                    worstOpening);
    }
    if (fs::is_directory(kIfcWallsCorpus)) {
        EXPECT_EQ(handChecked, std::size(kIfcWallsHandOpenings));
    }
}

// The rooms a drawing holds: each contour area of type room with its outline and label.
struct IfcWallsRoom {
    std::vector<Point3d> outline;
    double area = 0.0;
    ObjectId label;
};

std::vector<IfcWallsRoom> ifcWallsRooms(host::db::Database* drawing, int type)
{
    std::vector<IfcWallsRoom> rooms;
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    const std::vector<ObjectId> ids = space->entityIds();
    space.close();
    for (const ObjectId id : ids) {
        tvxDbContourArea area;
        if (!area.open(id) || area.getType() != type)
            continue;
        rooms.push_back({area.outline(), area.flaeche().getArea(true), area.getLabelId()});
    }
    return rooms;
}

std::map<std::string, std::string> ifcWallsLabel(ObjectId label)
{
    std::map<std::string, std::string> texts;
    ObjectPtr<host::db::BlockReference> reference(label);
    if (!reference)
        return texts;
    for (const ObjectId id : reference->attributeIds())
        if (ObjectPtr<host::db::Attribute> attribute(id); attribute)
            texts[attribute->tag()] = attribute->textString();
    return texts;
}

// The reals of a room's data record, in their order: heating and cooling temperature, then
// heating and cooling load.
struct IfcWallsRoomRecord : TarvexVarsContainer {
    std::vector<double> reals;
    int fromResbuf(RESBUFCLASS& list) override
    {
        for (; !list.AtEnd(); list.Next())
            if (list.CurrentCode() == 40)
                reals.push_back(list.GetDouble(0.0));
        return 1;
    }
    int toResbuf(RESBUFCLASS&) override { return 0; }
};

TEST(HousedeskIfcWalls, TheProbeHouseBecomesItsWallsAndRoomsWithTheirData)
{
    // The file's counts, the rooms as large as its spaces, the winter temperature shown as the
    // label shows temperatures and the heat load kept with the room's data.
    const IfcFile file(kIfcWallsProbe);
    e2e::TempFolder folder;
    // The user maps the heating temperature and the heat load onto the spaces' thermal set.
    const e2e::CadhostResult result =
        ifcWallsImport(kIfcWallsProbe, folder, {},
                       "Grid=2,1=Pset_SpaceThermalRequirements | Grid=2,2=SpaceTemperatureWinter | "
                       "Grid=4,1=Pset_SpaceThermalRequirements | Grid=4,2=HeatLoad | OK");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const auto drawing = e2e::readDrawing(folder / "sondenhaus.dxf");
    ASSERT_TRUE(drawing);
    const IfcWallsImported made = ifcWallsRead(drawing.get());
    EXPECT_EQ(made.walls.size(),
              file.ofType("IFCWALL").size() + file.ofType("IFCWALLSTANDARDCASE").size());
    int doors = 0;
    for (const IfcWallsOpening& o : made.openings)
        doors += std::string(o.kind) == "AecDbDoor" ? 1 : 0;
    EXPECT_EQ(doors, static_cast<int>(file.ofType("IFCDOOR").size()));
    EXPECT_EQ(made.openings.size() - static_cast<std::size_t>(doors),
              file.ofType("IFCWINDOW").size());

    const std::vector<IfcWallsRoom> rooms = ifcWallsRooms(drawing.get(), tvxDbContourArea::kRoom);
    const std::vector<std::string> spaces = file.ofType("IFCSPACE");
    ASSERT_EQ(rooms.size(), spaces.size());
    const std::map<std::string, std::pair<std::string, double>> data{
        {"0.01", {"20°C", 2150.0}}, {"0.02", {"20°C", 1240.0}}, {"0.03", {"24°C", 980.0}}};
    TARVEXVARS settings(drawing.get());
    for (const IfcWallsRoom& room : rooms) {
        const auto texts = ifcWallsLabel(room.label);
        const std::string number = texts.count("RNR") ? texts.at("RNR") : "";
        SCOPED_TRACE(number);
        ASSERT_EQ(data.count(number), 1u);
        EXPECT_EQ(texts.at("TI"), data.at(number).first);
        IfcWallsRoomRecord record;
        ASSERT_NE(settings.get("RoomData", record, 4, room.label), 0);
        ASSERT_GE(record.reals.size(), 3u);
        EXPECT_DOUBLE_EQ(record.reals[2], data.at(number).second);
        // The space whose footprint holds the room.
        const tvxFlaecheMitPunkten area(room.outline);
        double expected = -1.0;
        for (const std::string& id : spaces)
            if (const auto space = file.product(id);
                space &&
                area.isPointInside(tvxFlaecheMitPunkten(space->footprint).getCenterPoint(false),
                                   false, true, true))
                expected = tvxFlaecheMitPunkten(space->footprint).getArea(false);
        EXPECT_NEAR(room.area, expected, 1.0);
    }
    // The storey's outline runs round the outer faces of its walls: the L of 10.3 m by 6.3 m and
    // 5.3 m by 4 m.
    const std::vector<IfcWallsRoom> outlines =
        ifcWallsRooms(drawing.get(), tvxDbContourArea::kStorey);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines.front().area, 10300.0 * 6300.0 + 5300.0 * 4000.0, 1.0);
}

// FindRoomContour clicked into the middle of each space of the ground floor of an imported file,
// then into the given points outside every room; the rooms found with their areas.
struct IfcWallsFound {
    e2e::CadhostResult result;
    std::vector<IfcWallsRoom> rooms;
    std::vector<std::pair<Point3d, double>> spaces; // a point inside and the area
};

IfcWallsFound ifcWallsFindRooms(const fs::path& path, const std::vector<Point3d>& outside)
{
    IfcWallsFound found;
    const IfcFile file(path);
    std::string clicks;
    std::string dialogs;
    double ground = std::numeric_limits<double>::max();
    std::vector<IfcProduct> spaces;
    for (const std::string& id : file.ofType("IFCSPACE"))
        if (const auto space = file.product(id)) {
            spaces.push_back(*space);
            for (const Point3d& p : space->footprint)
                ground = std::min(ground, p.z);
        }
    int n = 0;
    for (const IfcProduct& space : spaces) {
        if (std::abs(space.footprint.front().z - ground) > 1.0)
            continue; // a room of an upper storey
        Point3d inside;
        if (!tvxFlaecheMitPunkten(space.footprint).getPointInFlaeche(inside))
            continue;
        found.spaces.emplace_back(inside, tvxFlaecheMitPunkten(space.footprint).getArea(false));
        // The point in the room, then its label's insertion point.
        char text[96];
        std::snprintf(text, sizeof text, "%.3f,%.3f\n", inside.x, inside.y);
        clicks += std::string(text) + text;
        dialogs += "#dialog CDlgRoomData | Nr=R" + std::to_string(++n) + " | OK\n";
    }
    for (const Point3d& p : outside) {
        char text[96];
        std::snprintf(text, sizeof text, "%.3f,%.3f\n", p.x, p.y);
        clicks += text;
    }
    e2e::TempFolder folder;
    const fs::path output = folder / "raeume.dxf";
    found.result = ifcWallsImport(
        path, folder, dialogs + "FindRoomContour\n" + clicks + "\n#save " + output.string() + "\n");
    const auto drawing = e2e::readDrawing(output);
    if (!drawing)
        return found;
    // The rooms the clicks made: those with a label numbered by the dialogs above.
    for (IfcWallsRoom& room : ifcWallsRooms(drawing.get(), tvxDbContourArea::kRoom)) {
        const auto texts = ifcWallsLabel(room.label);
        if (texts.count("RNR") && texts.at("RNR").rfind("R", 0) == 0)
            found.rooms.push_back(std::move(room));
    }
    return found;
}

TEST(HousedeskIfcWalls, FindRoomContourFindsEachRoomOfTheImportedGroundFloorAndNoneOutside)
{
    // The houses whose spaces their walls enclose: the probe house and the example. (Of the
    // corpus only acad2010_objects.ifc has spaces, and they stand apart from its walls, which
    // spell a word.)
    for (const fs::path& path : {kIfcWallsProbe, fs::path(TVX_SOURCE_DIR) / "examples/haus.ifc"}) {
        SCOPED_TRACE(path.filename().string());
        // In the probe house: the notch of its L, and far off.
        const std::vector<Point3d> outside =
            path == kIfcWallsProbe ? std::vector<Point3d>{{7500, 8000, 0}, {30000, -5000, 0}}
                                   : std::vector<Point3d>{};
        const IfcWallsFound found = ifcWallsFindRooms(path, outside);
        ASSERT_EQ(found.result.status, 0) << found.result.transcript << found.result.errors;
        EXPECT_EQ(found.rooms.size(), found.spaces.size()) << found.result.transcript;
        for (const auto& [inside, area] : found.spaces) {
            const IfcWallsRoom* room = nullptr;
            for (const IfcWallsRoom& r : found.rooms)
                if (tvxFlaecheMitPunkten(r.outline).isPointInside(inside, false, true, true))
                    room = &r;
            ASSERT_NE(room, nullptr) << "no room found round " << inside.x << "," << inside.y;
            EXPECT_NEAR(room->area, area, area / 100.0) << inside.x << "," << inside.y;
        }
        // A click outside every room finds none, and says so.
        std::size_t said = 0;
        for (std::size_t at = found.result.transcript.find(
                 "Um den gewählten Punkt wurde kein geschlossener Raum gefunden.");
             at != std::string::npos;
             at = found.result.transcript.find(
                 "Um den gewählten Punkt wurde kein geschlossener Raum gefunden.", at + 1))
            ++said;
        EXPECT_EQ(said, outside.size()) << found.result.transcript;
    }
}

TEST(HousedeskIfcWalls, CreateWallsOnTheImportedGroundFloorMakesItsWallsFromTheRooms)
{
    // The probe house imported, then CreateWalls on its storey: walls between the rooms and
    // round them against the storey's outline, where the imported ones stood; none is lost.
    e2e::TempFolder folder;
    const fs::path output = folder / "waende.dxf";
    const e2e::CadhostResult result = ifcWallsImport(
        kIfcWallsProbe, folder,
        "#dialog CDlgCreateWalls | AlleGeschosse=1 | Generieren\nCreateWalls\n#save " +
            output.string() + "\n");
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(e2e::independentCheck(output), "");
    const auto imported = e2e::readDrawing(folder / "sondenhaus.dxf");
    const auto generated = e2e::readDrawing(output);
    ASSERT_TRUE(imported && generated);
    std::set<std::string> before;
    ObjectPtr<host::db::BlockTableRecord> space(imported->modelSpaceId());
    for (const ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Entity> entity(id); entity && AecDbWall().open(id))
            before.insert(entity->handle().toString());
    space.close();
    const IfcWallsImported made = ifcWallsRead(generated.get());
    ASSERT_FALSE(made.walls.empty());
    int fresh = 0;
    std::set<std::string> layers;
    for (const IfcWallsHost& wall : made.walls) {
        ObjectPtr<host::db::Entity> entity(wall.id);
        fresh += before.count(entity->handle().toString()) == 0 ? 1 : 0;
        layers.insert(entity->layer());
    }
    EXPECT_GT(fresh, 0);
    // One wall layer for the walls imported and made.
    EXPECT_EQ(layers.size(), 1u) << *layers.begin();
    // The door and the window went into the new walls.
    EXPECT_EQ(made.openings.size(), 2u);
}

TEST(HousedeskIfcWalls, AMillimetreFileDeclaredInMetresIsReportedWithTheSizeFound)
{
    // The probe house with its length unit declared as the metre: a building kilometres long.
    std::ifstream in(kIfcWallsProbe, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string millimetre = "IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.)";
    ASSERT_NE(text.find(millimetre), std::string::npos);
    text.replace(text.find(millimetre), millimetre.size(), "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)");
    e2e::TempFolder folder;
    const fs::path wrong = folder / "metres.ifc";
    std::ofstream(wrong, std::ios::binary) << text;
    e2e::TempFolder work;
    const e2e::CadhostResult result = ifcWallsImport(wrong, work);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("[Warnung] IFC-Import: Das importierte Gebäude misst 10300.00 m × "
                               "10300.00 m × 2750.00 m und ist damit weit größer als ein Gebäude "
                               "sein kann. Bitte die Längeneinheit der IFC-Datei prüfen."))
        << result.transcript;
    // As the file declares it, the house raises no such doubt.
    e2e::TempFolder right;
    const e2e::CadhostResult plain = ifcWallsImport(kIfcWallsProbe, right);
    ASSERT_EQ(plain.status, 0) << plain.transcript << plain.errors;
    EXPECT_FALSE(plain.hasLine("Längeneinheit")) << plain.transcript;
}

} // namespace
