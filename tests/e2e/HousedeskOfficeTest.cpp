// The whole job on a two-storey office an architect gave as an IFC file
// (tests/fixtures/housedesk/buero.ifc: a wall at 45 degrees, rooms of five and three corners and
// an L, a WC room upstairs, a flat roof that the upper storey holds), each run by a new user from
// the building manager's import button on: the storeys and the roof where the file puts them,
// the rooms by hand, radiators turned every way on both storeys joined flexibly and rigidly and
// converted into their scheme, a pre-wall upstairs, a washbasin module and a WC with its module
// in it billed, and the plans printed.
#include "tests/e2e/CadhostRun.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Vertex.h"
#include "tests/housedesk/HousedeskTestDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

const fs::path kOfficeIfc = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/housedesk/buero.ifc";

// One run of a new user: the office's IFC file copied into the folder and imported from the
// building manager's button (buero.dxf beside it, made the current drawing), the room data
// mapped as proposed and the summary closed; then the scripts of tests/e2e/scripts named, then
// `more`. "{FOLDER}" in a script stands for the run's folder.
struct OfficeRun {
    e2e::CadhostResult result;
    fs::path plan;
};

OfficeRun officeRun(const e2e::TempFolder& folder, const e2e::TempFolder& home,
                    const std::vector<std::string>& scripts, const std::string& more = {})
{
    const fs::path source = folder / "buero.ifc";
    fs::copy_file(kOfficeIfc, source, fs::copy_options::overwrite_existing);
    std::string script =
        "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei=" + source.string() +
        " | OK\n#dialog CDlgRoomDataMapping | OK\n"
        "#dialog CDlgIfcImportSuccessful | Nein\n";
    for (const std::string& name : scripts)
        script += e2e::readText(e2e::scriptPath(name));
    // Files the scripts write go into the run's folder.
    for (std::size_t at = script.find("{FOLDER}"); at != std::string::npos;
         at = script.find("{FOLDER}", at))
        script.replace(at, 8, folder.path().string());
    OfficeRun run;
    run.result = e2e::runCadhostFresh(folder, home.path(), script + more, {});
    run.plan = folder / "buero.dxf";
    return run;
}

// Prints of the plan, one storey each: the other storey's layers off while it prints.
std::string officePrints(const fs::path& lower, const fs::path& upper)
{
    return "-LAYER\nOFF\nOG1_*\n\n#file " + lower.string() +
           "\nPLOT\n-LAYER\nON\nOG1_*\n\n-LAYER\nOFF\nEG_*\n\n#file " + upper.string() +
           "\nPLOT\n-LAYER\nON\nEG_*\n\n";
}

// The storey key and the component of an entity's framework layer ("" when it is none).
std::pair<std::string, std::string> officeLayerParts(host::db::Database* drawing,
                                                     const std::string& layer)
{
    frame3d::LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(CString(layer), parts, drawing))
        return {};
    return {frame3d::partOf(parts, frame3d::LayerPart::Geschoss).str(),
            frame3d::partOf(parts, frame3d::LayerPart::Komponente).str()};
}

std::vector<ObjectId> officeModelSpace(host::db::Database* drawing)
{
    ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    return space ? space->entityIds() : std::vector<ObjectId>{};
}

bool officeNear(const Point3d& a, const Point3d& b, double within = 0.5)
{
    return a.distanceTo(b) <= within;
}

TEST(OfficeJob, TheImportPutsEveryElementAndTheRoofOnTheStoreyThatHoldsIt)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path lower = folder / "erdgeschoss.pdf";
    const fs::path upper = folder / "obergeschoss.pdf";
    // The rooms captured, the plans printed storey by storey, and the ground floor's layers
    // switched off as a planner does to work upstairs.
    const OfficeRun run =
        officeRun(folder, home, {},
                  "RoomSearch\n" + officePrints(lower, upper) + "-LAYER\nOFF\nEG_*\n\n#save\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    EXPECT_TRUE(run.result.hasLine("IFC-Import: Zeichnung geschrieben: " + run.plan.string()))
        << run.result.transcript;
    e2e::checkDrawingAndPicture(run.plan, "buero.png");

    // The rooms by hand, net between the walls' inner faces, gross up to the partitions' middles
    // and the outer faces: the L-shaped office 5650 x 3650 + 2650 x 3750 net, 6000 x 4000 +
    // 3000 x 4000 gross; the meeting room of five corners 5650 x 7400 less the corner beyond the
    // 45-degree partition's face (x + y = 16400, legs 3000) net, 6000 x 8000 less the corner
    // beyond its axis (x + y = 16470.71, legs 3529.29) gross; the triangular archive with legs of
    // 2858.58 (from its face x + y = 16541.42) net, 3529.29 gross; the others rectangles.
    EXPECT_TRUE(run.result.hasLine("Erdgeschoss:\n"
                                   "  Büro: 30.56 m² netto, 36.00 m² brutto, 6 Wände\n"
                                   "  Teeküche: 10.59 m² netto, 12.00 m² brutto, 4 Wände\n"
                                   "  Besprechung: 37.31 m² netto, 41.77 m² brutto, 5 Wände\n"
                                   "  Archiv: 4.09 m² netto, 6.23 m² brutto, 3 Wände\n"
                                   "Obergeschoss:\n"
                                   "  Büro: 26.27 m² netto, 30.00 m² brutto, 4 Wände\n"
                                   "  Putzraum: 4.37 m² netto, 6.00 m² brutto, 4 Wände\n"
                                   "  WC: 10.34 m² netto, 12.00 m² brutto, 4 Wände\n"
                                   "  Großraum: 41.81 m² netto, 48.00 m² brutto, 4 Wände\n"
                                   "Erfasste Räume: 8\n"))
        << run.result.transcript;

    const auto drawing = e2e::readDrawing(run.plan);
    ASSERT_TRUE(drawing);
    host::db::Database* db = drawing.get();
    // The storeys of the file: the ground floor up to the upper storey, the upper storey up to
    // its walls' top, on which the roof rests.
    const auto ground = tvxGeschossManager::instance().getAtDictkuerzel("EG", db);
    const auto upstairs = tvxGeschossManager::instance().getAtDictkuerzel("OG1", db);
    ASSERT_TRUE(ground && upstairs);
    EXPECT_EQ(ground->designation, "Erdgeschoss");
    EXPECT_EQ(ground->elevation, 0.0);
    EXPECT_EQ(ground->height, 3000.0);
    EXPECT_EQ(upstairs->designation, "Obergeschoss");
    EXPECT_EQ(upstairs->elevation, 3000.0);
    EXPECT_EQ(upstairs->height, 2800.0);

    // Every object on the layers of the storey that holds it in the file, by kind.
    std::map<std::string, int> made;
    std::vector<ObjectId> roofs;
    ObjectId diagonal;
    for (const ObjectId id : officeModelSpace(db)) {
        ObjectPtr<host::db::Entity> entity(id);
        ASSERT_TRUE(entity);
        const auto [storey, component] = officeLayerParts(db, entity->layer());
        std::string kind;
        double z = 0.0;
        if (AecDbWall wall; wall.open(id)) {
            kind = "wall";
            z = wall.startPoint().z;
            const Point3d a = wall.startPoint();
            const Point3d b = wall.endPoint();
            if (std::abs(std::abs(b.x - a.x) - std::abs(b.y - a.y)) < 1e-6)
                diagonal = id;
        } else if (const auto opening = AecDbOpeningBase::kindOf(id)) {
            kind = *opening == AecDbOpeningBase::kDoor ? "door" : "window";
            AecDbOpeningBase filling;
            AecDbWall anchored;
            ASSERT_TRUE(filling.open(id) && filling.anchor() &&
                        anchored.open(filling.anchor()->referenceId()));
            z = anchored.startPoint().z;
        } else if (tvxDbContourArea area; area.open(id)) {
            if (area.getType() == tvxDbContourArea::kStorey)
                continue;
            kind = area.getType() == tvxDbContourArea::kRoof ? "roof" : "room";
            z = area.outline().front().z;
            if (kind == "roof") {
                roofs.push_back(id);
                continue;
            }
        } else {
            continue;
        }
        SCOPED_TRACE(kind + " on " + entity->layer());
        EXPECT_EQ(storey, z < 3000.0 ? "EG" : "OG1");
        ++made[storey + " " + kind];
    }
    EXPECT_EQ(made, (std::map<std::string, int>{{"EG wall", 8},
                                                {"EG door", 4},
                                                {"EG window", 6},
                                                {"EG room", 4},
                                                {"OG1 wall", 7},
                                                {"OG1 door", 3},
                                                {"OG1 window", 6},
                                                {"OG1 room", 4}}));

    // The partition at 45 degrees: its axis x + y = 16470.71 from the east wall to the north
    // wall (drawn 35.36 into both), its door in its middle.
    AecDbWall wall;
    ASSERT_TRUE(wall.open(diagonal));
    EXPECT_TRUE(officeNear(wall.startPoint(), {11735.355, 4735.355, 0.0}, 0.01))
        << wall.startPoint().x << "," << wall.startPoint().y;
    EXPECT_TRUE(officeNear(wall.endPoint(), {8735.355, 7735.355, 0.0}, 0.01))
        << wall.endPoint().x << "," << wall.endPoint().y;

    // The flat roof: one contour round the house at the walls' top, on the upper storey's roof
    // layer, which stays on with the ground floor's layers off.
    ASSERT_EQ(roofs.size(), 1u);
    tvxDbContourArea roof;
    ASSERT_TRUE(roof.open(roofs.front()));
    std::vector<std::string> corners;
    for (const Point3d& p : roof.outline()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f", p.x, p.y, p.z);
        corners.emplace_back(text);
    }
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::vector<std::string>{"0.0,0.0,5800.0", "0.0,8000.0,5800.0",
                                                 "12000.0,0.0,5800.0", "12000.0,8000.0,5800.0"}));
    ObjectPtr<host::db::Entity> roofEntity(roofs.front());
    EXPECT_EQ(officeLayerParts(db, roofEntity->layer()),
              (std::pair<std::string, std::string>{"OG1", "DACHKONT"}))
        << roofEntity->layer();
    ObjectPtr<host::db::LayerTableRecord> roofLayer(roofEntity->layerId());
    ASSERT_TRUE(roofLayer);
    EXPECT_FALSE(roofLayer->isOff()) << roofEntity->layer();
    int groundLayersOff = 0;
    for (const ObjectId id : officeModelSpace(db))
        if (ObjectPtr<host::db::Entity> entity(id); entity && entity->layer().rfind("EG_", 0) == 0)
            if (ObjectPtr<host::db::LayerTableRecord> layer(entity->layerId()); layer)
                groundLayersOff += layer->isOff() ? 1 : 0;
    EXPECT_GT(groundLayersOff, 0);

    // The rooms' records as RoomSearch made them: each room's ceiling 2800 above its floor, the
    // ground floor's under the upper storey's rooms (kind 9, against a room), the upper storey's
    // the roof (kind 4, against the outside); their volumes follow, 2800 high each.
    std::map<ObjectId, const tvxGTecBaseRecord*> records;
    const auto all = housedesk::test::housedeskTestBuildingRecords(db);
    for (const auto& record : all)
        records[record->id()] = record.get();
    std::map<std::string, int> ceilings;
    for (const auto& record : all) {
        if (record->kind() != tvxGTecKind::Raum)
            continue;
        const auto& room = static_cast<const tvxGTecRaumRecord&>(*record);
        SCOPED_TRACE(room.getName().str() + " at " + std::to_string(room.elevation));
        EXPECT_NEAR(room.netVolume, 2800.0 * room.netArea, 1e-3 * room.netVolume);
        for (const ObjectId child : room.getChildIds()) {
            const auto& component =
                static_cast<const tvxGTecRaumbauteilRecord&>(*records.at(child));
            std::vector<Point3d> outline;
            component.getKonturPoints(outline, false);
            if (outline.size() < 3 ||
                std::any_of(outline.begin(), outline.end(), [&](const Point3d& p) {
                    return std::abs(p.z - room.elevation - 2800.0) > 1e-6;
                }))
                continue;
            ++ceilings[std::to_string(static_cast<int>(room.elevation)) + ": kind " +
                       std::to_string(component.art) + " against " +
                       std::to_string(component.lastValue)];
        }
    }
    EXPECT_EQ(ceilings, (std::map<std::string, int>{{"0: kind 9 against 3", 4},
                                                    {"3000: kind 4 against 0", 4}}));

    // Each storey printed on its own, the roof with the upper storey.
    for (const auto& [pdf, picture] :
         {std::pair{lower, "buero-eg-druck.png"}, std::pair{upper, "buero-og-druck.png"}}) {
        SCOPED_TRACE(pdf.string());
        EXPECT_TRUE(run.result.hasLine("Plotted to " + pdf.string() + ": "))
            << run.result.transcript;
        EXPECT_EQ(e2e::readPrintedPdf(pdf, picture).pages, 1);
    }
}

// A scheme drawing as a fitter reads it: its pipe lines, its symbols with their points, the start
// symbol, the storey section's texts and level lines.
struct OfficeScheme {
    struct Segment {
        Point3d a, b;
        std::string layer;
    };
    struct Symbol {
        std::string name, layer;
        Point3d at;
        host::geom::Extents3d extents;
        std::vector<Point3d> points;
    };
    std::vector<Segment> pipes;
    std::vector<Segment> levels;
    std::vector<Symbol> symbols;
    std::map<std::string, double> texts;

    std::vector<const Symbol*> named(const std::string& prefix) const
    {
        std::vector<const Symbol*> out;
        for (const Symbol& symbol : symbols)
            if (symbol.name.rfind(prefix, 0) == 0)
                out.push_back(&symbol);
        return out;
    }
};

OfficeScheme officeScheme(host::db::Database* drawing)
{
    OfficeScheme scheme;
    for (const ObjectId id : officeModelSpace(drawing)) {
        if (ObjectPtr<host::db::Line> line(id); line) {
            const bool level = line->layer().find("_GSCHNITT_") != std::string::npos;
            (level ? scheme.levels : scheme.pipes)
                .push_back({line->start(), line->end(), line->layer()});
        } else if (ObjectPtr<host::db::Text> text(id); text) {
            scheme.texts[text->textString()] = text->alignmentPoint().y;
        } else if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            OfficeScheme::Symbol symbol{ref->blockName(), ref->layer(), ref->position(), {}, {}};
            if (auto extents = ref->getGeomExtents())
                symbol.extents = *extents;
            for (const ObjectId a : ref->attributeIds())
                if (ObjectPtr<host::db::Attribute> attribute(a); attribute)
                    symbol.points.push_back(attribute->position());
            scheme.symbols.push_back(symbol);
        }
    }
    return scheme;
}

double officeDistanceToSegment(const Point3d& p, const Point3d& a, const Point3d& b)
{
    const host::geom::Vector3d ab = b - a;
    const double length = ab.dotProduct(ab);
    const double t = length > 0.0 ? std::clamp((p - a).dotProduct(ab) / length, 0.0, 1.0) : 0.0;
    return p.distanceTo(a + ab * t);
}

// The radiators' points of the scheme that the pipes lead to from its start symbol: pipes meet
// where one ends on another (a fitting's cut of 0.1 counts as met), a symbol passes the way on
// between its points (a pump, a fitting), a radiator does not.
std::set<std::pair<double, double>> officeReached(const OfficeScheme& scheme)
{
    const std::size_t n = scheme.pipes.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const auto touches = [&](const Point3d& p, std::size_t i) {
        return officeDistanceToSegment(p, scheme.pipes[i].a, scheme.pipes[i].b) <= 0.5;
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (touches(scheme.pipes[i].a, j) || touches(scheme.pipes[i].b, j) ||
                touches(scheme.pipes[j].a, i) || touches(scheme.pipes[j].b, i))
                parent[find(i)] = find(j);
    for (const OfficeScheme::Symbol& symbol : scheme.symbols) {
        if (symbol.name.rfind("V_HK_", 0) == 0)
            continue;
        std::size_t first = n;
        for (const Point3d& p : symbol.points)
            for (std::size_t i = 0; i < n; ++i)
                if (touches(p, i)) {
                    if (first == n)
                        first = i;
                    parent[find(i)] = find(first);
                }
    }
    std::set<std::size_t> fromStart;
    for (const OfficeScheme::Symbol* start : scheme.named("H_12"))
        for (std::size_t i = 0; i < n; ++i)
            for (const Point3d& end : {scheme.pipes[i].a, scheme.pipes[i].b})
                if (!start->extents.isEmpty() && end.x >= start->extents.minPoint().x - 0.5 &&
                    end.x <= start->extents.maxPoint().x + 0.5 &&
                    end.y >= start->extents.minPoint().y - 0.5 &&
                    end.y <= start->extents.maxPoint().y + 0.5)
                    fromStart.insert(find(i));
    std::set<std::pair<double, double>> reached;
    for (const OfficeScheme::Symbol* radiator : scheme.named("V_HK_"))
        for (const Point3d& p : radiator->points)
            for (std::size_t i = 0; i < n; ++i)
                if (touches(p, i) && fromStart.count(find(i)) != 0)
                    reached.insert({p.x, p.y});
    return reached;
}

// What a converted plan of the office must show: its eight radiators as the net's consumers and,
// in the scheme drawing beside the plan, each in the band of its storey (the ground floor from 0
// to 2800 under its slab, the upper storey from 3000 to 5800) with both its points led by the
// pipes to the start symbol, and the storey section with each storey's name and levels.
void expectOfficeScheme(const OfficeRun& run, const e2e::TempFolder& folder,
                        const std::string& picture)
{
    EXPECT_TRUE(run.result.hasLine("Rohrnetz Heizung berechnet: 1 Anlagen, 8 Verbraucher,"))
        << run.result.transcript;
    EXPECT_FALSE(run.result.hasLine("fehlt in der Berechnung")) << run.result.transcript;
    EXPECT_FALSE(run.result.hasLine("CalcNet Failed")) << run.result.transcript;
    const fs::path schemeFile = folder / "buero Schema.dxf";
    ASSERT_TRUE(run.result.hasLine("Schemazeichnung gespeichert: " + schemeFile.string()))
        << run.result.transcript;
    e2e::checkDrawingAndPicture(schemeFile, picture);
    const auto drawing = e2e::readDrawing(schemeFile);
    ASSERT_TRUE(drawing);
    const OfficeScheme scheme = officeScheme(drawing.get());

    const auto radiators = scheme.named("V_HK_");
    ASSERT_EQ(radiators.size(), 8u);
    int lower = 0;
    int upper = 0;
    for (const OfficeScheme::Symbol* radiator : radiators) {
        SCOPED_TRACE(radiator->layer + " at " + std::to_string(radiator->at.y));
        const bool up = radiator->layer.rfind("OG1_", 0) == 0;
        EXPECT_TRUE(up || radiator->layer.rfind("EG_", 0) == 0);
        (up ? upper : lower) += 1;
        const double floor = up ? 3000.0 : 0.0;
        EXPECT_GE(radiator->extents.minPoint().y, floor - 0.5);
        EXPECT_LE(radiator->extents.maxPoint().y, floor + 2800.0 + 0.5);
        EXPECT_EQ(radiator->points.size(), 2u);
    }
    EXPECT_EQ(lower, 4);
    EXPECT_EQ(upper, 4);
    const std::set<std::pair<double, double>> reached = officeReached(scheme);
    for (const OfficeScheme::Symbol* radiator : radiators)
        for (const Point3d& p : radiator->points)
            EXPECT_EQ(reached.count({p.x, p.y}), 1u)
                << "no way from the start to the point " << p.x << "," << p.y << " of the "
                << radiator->layer << " radiator";

    // The storey section: each storey's name in the middle of its clear height, the top of its
    // clear height drawn as a level line, and the ground floor's slab over it up to 3000.
    ASSERT_EQ(scheme.texts.count("Erdgeschoss"), 1u);
    ASSERT_EQ(scheme.texts.count("Obergeschoss"), 1u);
    EXPECT_DOUBLE_EQ(scheme.texts.at("Erdgeschoss"), 1400.0);
    EXPECT_DOUBLE_EQ(scheme.texts.at("Obergeschoss"), 3000.0 + 1400.0);
    for (const double level : {2800.0, 3000.0, 5800.0})
        EXPECT_TRUE(std::any_of(scheme.levels.begin(), scheme.levels.end(),
                                [level](const OfficeScheme::Segment& line) {
                                    return std::abs(line.a.y - level) < 1e-6 &&
                                           std::abs(line.b.y - level) < 1e-6;
                                }))
            << "no level line at " << level;
}

// The pipe lines of the plan (lines and 3D polylines of the heating trade's drawing layers),
// segment by segment, with their medium.
struct OfficePipe {
    Point3d a, b;
    std::string medium;
};

std::string officeText(const OfficePipe& pipe)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %.1f,%.1f,%.1f - %.1f,%.1f,%.1f", pipe.medium.c_str(),
                  pipe.a.x, pipe.a.y, pipe.a.z, pipe.b.x, pipe.b.y, pipe.b.z);
    return text;
}

std::vector<OfficePipe> officePipes(host::db::Database* drawing)
{
    std::vector<OfficePipe> pipes;
    for (const ObjectId id : officeModelSpace(drawing)) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity || entity->layer().find("_H_GR_ZEICHNEN_") == std::string::npos)
            continue;
        const std::string medium = entity->layer().substr(entity->layer().rfind('_') + 1);
        if (ObjectPtr<host::db::Line> line(id); line) {
            pipes.push_back({line->start(), line->end(), medium});
        } else if (ObjectPtr<host::db::Polyline3d> polyline(id); polyline) {
            std::vector<Point3d> points;
            for (const ObjectId vertexId : polyline->vertexIds())
                if (ObjectPtr<host::db::Vertex> vertex(vertexId); vertex)
                    points.push_back(vertex->position());
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                pipes.push_back({points[i], points[i + 1], medium});
        }
    }
    return pipes;
}

TEST(OfficeJob, RadiatorsTurnedEveryWayAndJoinedFlexiblyAreTheSchemesConsumers)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path lower = folder / "heizung-eg.pdf";
    const fs::path upper = folder / "heizung-og.pdf";
    const OfficeRun run = officeRun(folder, home, {"office_heating.scr", "office_flexible.scr"},
                                    officePrints(lower, upper));
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    e2e::checkDrawingAndPicture(run.plan, "buero-heizung-flexibel.png");
    expectOfficeScheme(run, folder, "buero-schema-flexibel.png");

    // Each radiator's flow and return joined by its own flexible line, ending on a tee in the
    // pipe of its medium.
    const auto drawing = e2e::readDrawing(run.plan);
    ASSERT_TRUE(drawing);
    int flexible = 0;
    std::vector<Point3d> tees;
    for (const ObjectId id : officeModelSpace(drawing.get())) {
        if (ObjectPtr<host::db::Polyline3d>(id))
            ++flexible;
        else if (ObjectPtr<host::db::BlockReference> tee(id); tee && tee->blockName() == "FIT_TF")
            tees.push_back(tee->position());
    }
    EXPECT_EQ(flexible, 16);
    EXPECT_EQ(tees.size(), 16u);
    for (const auto& [pdf, picture] : {std::pair{lower, "buero-heizung-eg-druck.png"},
                                       std::pair{upper, "buero-heizung-og-druck.png"}}) {
        EXPECT_TRUE(run.result.hasLine("Plotted to " + pdf.string() + ": "))
            << run.result.transcript;
        EXPECT_EQ(e2e::readPrintedPdf(pdf, picture).pages, 1);
    }
}

TEST(OfficeJob, RadiatorsJoinedRigidlyKeepFlowAndReturnApartAndAreTheSchemesConsumers)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const OfficeRun run = officeRun(folder, home, {"office_heating.scr", "office_rigid.scr"});
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    e2e::checkDrawingAndPicture(run.plan, "buero-heizung-starr.png");
    expectOfficeScheme(run, folder, "buero-schema-starr.png");
    // The open-plan office's radiator returns at 3140 onto a return at 3150: its route rises
    // 10 from its box at x 8660, too little for a whole bend (legs of 20). That bend alone is
    // reduced (legs of 4), the one warning, marked at the riser's top; the run stays level.
    EXPECT_TRUE(run.result.hasLine(
        "Beim Einsetzen der Fittings sind 1 Warnungen an den markierten Stellen aufgetreten."))
        << run.result.transcript;

    // No flow line runs along a return line, and no tee joins two media: each tee's points
    // are met by pipes of one medium only. The open-plan office's radiator on the north wall
    // has both its pipes running towards the wall beside each other at one height.
    const auto drawing = e2e::readDrawing(run.plan);
    ASSERT_TRUE(drawing);
    const std::vector<OfficePipe> pipes = officePipes(drawing.get());
    // Mains and connections alike run level or plumb.
    for (const OfficePipe& pipe : pipes)
        EXPECT_TRUE(std::abs(pipe.a.z - pipe.b.z) < 1e-6 ||
                    std::hypot(pipe.a.x - pipe.b.x, pipe.a.y - pipe.b.y) < 1e-6)
            << officeText(pipe) << " is neither level nor plumb";
    // The stretch of `inner` that runs along `outer`, when both of its ends lie on it.
    const auto shared = [](const OfficePipe& outer, const OfficePipe& inner) {
        const double length = outer.a.distanceTo(outer.b);
        if (length < 1e-6 || officeDistanceToSegment(inner.a, outer.a, outer.b) > 1.0 ||
            officeDistanceToSegment(inner.b, outer.a, outer.b) > 1.0)
            return 0.0;
        const host::geom::Vector3d along = (outer.b - outer.a) / length;
        const double from = (inner.a - outer.a).dotProduct(along);
        const double to = (inner.b - outer.a).dotProduct(along);
        return std::min(std::max(from, to), length) - std::max(std::min(from, to), 0.0);
    };
    for (std::size_t i = 0; i < pipes.size(); ++i)
        for (std::size_t j = i + 1; j < pipes.size(); ++j) {
            if (pipes[i].medium == pipes[j].medium)
                continue;
            EXPECT_LE(std::max(shared(pipes[i], pipes[j]), shared(pipes[j], pipes[i])), 1.0)
                << officeText(pipes[i]) << " runs along " << officeText(pipes[j]);
        }
    std::vector<Point3d> marks;
    for (const ObjectId id : officeModelSpace(drawing.get()))
        if (ObjectPtr<host::db::BlockReference> mark(id); mark && mark->layer() == "Report")
            marks.push_back(mark->position());
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(officeNear(marks[0], Point3d(8660, 7620, 3150)))
        << marks[0].x << "," << marks[0].y << "," << marks[0].z;
    const auto bend = std::find_if(pipes.begin(), pipes.end(), [](const OfficePipe& pipe) {
        return officeNear(pipe.a, Point3d(8664, 7620, 3150)) &&
               officeNear(pipe.b, Point3d(9280, 7620, 3150));
    });
    EXPECT_NE(bend, pipes.end()) << "the return's level run from its riser to its main";
    int tees = 0;
    for (const ObjectId id : officeModelSpace(drawing.get())) {
        ObjectPtr<host::db::BlockReference> tee(id);
        if (!tee || tee->blockName().rfind("FIT_T", 0) != 0)
            continue;
        ++tees;
        std::set<std::string> media;
        for (const ObjectId a : tee->attributeIds())
            if (ObjectPtr<host::db::Attribute> point(a); point)
                for (const OfficePipe& pipe : pipes)
                    if (officeNear(pipe.a, point->position()) ||
                        officeNear(pipe.b, point->position()))
                        media.insert(pipe.medium);
        EXPECT_LE(media.size(), 1u)
            << "a tee at " << tee->position().x << "," << tee->position().y << ","
            << tee->position().z << " joins " << media.size() << " media";
    }
    EXPECT_GT(tees, 0);
}

// The upper storey's radiators are drawn in 3D: bodies of faces with no line of their own along
// their sides. Picked exactly on each edge and corner of its body in plan, far sides included,
// each is the one picked: the open-plan office's at 8100,7670 (turned 0: x 7600..8600,
// y 7570..7670) and the office's at 330,2100 (turned 90: x 330..430, y 1600..2600).
TEST(OfficeJob, ARadiatorDrawnIn3DIsPickedOnEveryEdgeOfItsBody)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    struct Body {
        const char* at; // its insertion point as LIST gives it
        double minX, minY, maxX, maxY;
    };
    const Body bodies[] = {
        {"X = 8100.0000     Y = 7670.0000     Z = 3100.0000", 7600, 7570, 8600, 7670},
        {"X = 330.0000     Y = 2100.0000     Z = 3100.0000", 330, 1600, 430, 2600}};
    std::string picks;
    std::vector<std::pair<std::string, std::string>> expected; // the pick, the body's point
    for (const Body& body : bodies) {
        const double midX = (body.minX + body.maxX) / 2.0;
        const double midY = (body.minY + body.maxY) / 2.0;
        const std::pair<double, double> points[] = {{body.minX, midY},      {body.maxX, midY},
                                                    {midX, body.minY},      {midX, body.maxY},
                                                    {body.minX, body.minY}, {body.maxX, body.minY},
                                                    {body.maxX, body.maxY}, {body.minX, body.maxY}};
        for (const auto& [x, y] : points) {
            char pick[64];
            std::snprintf(pick, sizeof pick, "%.0f,%.0f", x, y);
            picks += std::string("#select ") + pick + "\nLIST\n";
            expected.emplace_back(pick, body.at);
        }
    }
    const OfficeRun run = officeRun(folder, home, {"office_heating.scr"}, picks);
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    // Each LIST names what its pick took.
    std::vector<std::string> listed;
    const std::string& out = run.result.transcript;
    for (std::size_t at = out.find("Command: LIST"); at != std::string::npos;
         at = out.find("Command: LIST", at + 1)) {
        const std::size_t next = out.find("Command: LIST", at + 1);
        const std::string part =
            out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        const std::size_t point = part.find("at point, ");
        listed.push_back(part.find("Block Name: \"HK_0600_1000_100_HGU\"") == std::string::npos ||
                                 point == std::string::npos
                             ? std::string("nothing of a radiator")
                             : part.substr(point + 10, part.find('\n', point) - point - 10));
    }
    ASSERT_EQ(listed.size(), expected.size()) << out;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(listed[i], expected[i].second) << "picked at " << expected[i].first;
}

// The pre-wall's body: its corners' extents.
host::geom::Extents3d officePreWall(host::db::Database* drawing)
{
    host::geom::Extents3d body;
    for (const ObjectId id : officeModelSpace(drawing))
        if (ObjectPtr<host::db::PolyFaceMesh> mesh(id);
            mesh && officeLayerParts(drawing, mesh->layer()).second == "VWÄNDE")
            for (const Point3d& p : mesh->vertexPositions())
                body.addPoint(p);
    return body;
}

TEST(OfficeJob, APreWallUpstairsStandsFromTheCornerOfItsOwnStorey)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const OfficeRun run = officeRun(folder, home, {"office_prewall.scr"}, "#save\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    e2e::checkDrawingAndPicture(run.plan, "buero-vorwand.png");
    const auto drawing = e2e::readDrawing(run.plan);
    ASSERT_TRUE(drawing);
    // By hand: the face picked runs as the north wall is drawn, from east to west; its start in
    // the WC room is the room's corner at the partition's face, x 5950. 400 from it the wall
    // begins and runs 2400 west (x 5550 to 3150), 200 deep into the room from the face at 7700,
    // 1500 high from the upper storey's raw floor at 3000. The ground floor's partition, whose
    // faces meet its own north wall's face below at x 2950 and 3050, plays no part.
    const host::geom::Extents3d body = officePreWall(drawing.get());
    ASSERT_FALSE(body.isEmpty());
    EXPECT_TRUE(officeNear(body.minPoint(), {3150, 7500, 3000}, 0.01))
        << body.minPoint().x << "," << body.minPoint().y << "," << body.minPoint().z;
    EXPECT_TRUE(officeNear(body.maxPoint(), {5550, 7700, 4500}, 0.01))
        << body.maxPoint().x << "," << body.maxPoint().y << "," << body.maxPoint().z;
}

// The rows of a bill of materials with an article number, by number: quantity and text.
std::map<std::string, std::pair<std::string, std::string>> officeBillRows(const std::string& text)
{
    std::map<std::string, std::pair<std::string, std::string>> rows;
    static const std::regex row(
        R"((?:^|\n)\s*#?\d+\s+#?(\d+)\s+Stck\s+(\d{7})\s+([^\n]*?)\s*(?=\n|$))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it)
        rows[(*it)[2]] = {(*it)[1], (*it)[3]};
    return rows;
}

TEST(OfficeJob, AWashbasinModuleAndAWcWithItsModuleAreDrawnAndBilledOnce)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const OfficeRun run =
        officeRun(folder, home, {"office_prewall.scr", "office_modules.scr"}, "#save\n");
    ASSERT_EQ(run.result.status, 0) << run.result.transcript << run.result.errors;
    e2e::checkDrawingAndPicture(run.plan, "buero-vorwand-module.png");

    // Drawn once each, by hand: the upper storey's floor at 3000 (the import gives it no floor
    // build-up); the WC hangs at its mounting height, 400 above it, on the products' layer; its
    // module stands 105 above it and the washbasin module, lifted by the module check to clear
    // the floor rail by the frame elements' 115, 115 above it, both on the frame's layer, each
    // at its slot on the front face (y 7500).
    EXPECT_TRUE(run.result.hasLine("Das Modul sitzt 115 mm zu niedrig")) << run.result.transcript;
    const auto drawing = e2e::readDrawing(run.plan);
    ASSERT_TRUE(drawing);
    std::map<std::string, std::vector<std::pair<std::string, Point3d>>> blocks;
    for (const ObjectId id : officeModelSpace(drawing.get()))
        if (ObjectPtr<host::db::BlockReference> ref(id); ref)
            blocks[ref->blockName()].emplace_back(ref->layer(), ref->position());
    const struct {
        const char* block;
        const char* layer;
        Point3d at;
    } placed[] = {{"STV_WANDWC", "OG1_1_S_01_BTZUB_$OHNE$", {4800, 7500, 3400}},
                  {"STV_WC112", "OG1_1_S_01_BEFEST_$OHNE$", {4800, 7500, 3105}},
                  {"STV_WT112", "OG1_1_S_01_BEFEST_$OHNE$", {3800, 7500, 3115}}};
    for (const auto& row : placed) {
        SCOPED_TRACE(row.block);
        ASSERT_EQ(blocks[row.block].size(), 1u);
        EXPECT_EQ(blocks[row.block][0].first, row.layer);
        const Point3d& at = blocks[row.block][0].second;
        EXPECT_TRUE(officeNear(at, row.at, 0.01)) << at.x << "," << at.y << "," << at.z;
    }

    // Billed once each in the text, the print and the workbook.
    const std::map<std::string, std::pair<std::string, std::string>> once{
        {"4510100", {"1", "Wand-WC"}},
        {"4501120", {"1", "WC-Modul H 1120"}},
        {"4502120", {"1", "Waschtisch-Modul H 1120"}},
    };
    const auto expectOnce = [&once](const std::string& what, const std::string& text) {
        SCOPED_TRACE(what);
        const auto rows = officeBillRows(text);
        for (const auto& [number, row] : once) {
            const auto found = rows.find(number);
            ASSERT_NE(found, rows.end()) << number << "\n" << text;
            EXPECT_EQ(found->second, row) << number;
        }
    };
    expectOnce("text", e2e::readText(folder / "stueckliste.txt"));
    expectOnce("print",
               e2e::readPrintedPdf(folder / "stueckliste.pdf", "buero-stueckliste.png").text);
    expectOnce("workbook", e2e::xlsxSheetRows(folder / "stueckliste.xlsx"));
}

} // namespace
