// Corner walls in cadhost on a new user's machine: a corner wall placed through the wall dialog in
// the corner of two building walls and framed at once, and one on an upper storey whose module
// is judged from the storey's floor.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/FrameBodies.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const double kRoot2 = std::sqrt(2.0);
// The cladding of the Stavik line that a new drawing takes.
constexpr double kClad = 20.0;
// The floor of the first upper storey of a new drawing.
constexpr double kUpperFloor = 2750.0;

// Two building walls 300 thick meeting at the origin, drawn face by face on the building's wall
// layer: the room faces along +X and +Y from the origin; with `upper` at the height of the
// framework's first upper storey (its floor at 2750).
fs::path buildingCorner(const fs::path& folder, bool upper)
{
    host::db::Database db;
    EXPECT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25, &db));
    auto layer = std::make_unique<host::db::LayerTableRecord>("EG_1_A_01_WÄNDE_$OHNE$");
    host::db::ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(),
                                                      host::db::OpenMode::ForWrite);
    const auto layerId = layers->add(std::move(layer));
    EXPECT_TRUE(layerId.ok());
    layers.close();
    const double z = upper ? kUpperFloor : 0.0;
    const Point3d lines[][2] = {{{0, 0, z}, {4000, 0, z}},
                                {{0, 0, z}, {0, 3000, z}},
                                {{-300, -300, z}, {4000, -300, z}},
                                {{-300, -300, z}, {-300, 3000, z}}};
    for (const auto& l : lines) {
        auto line = std::make_unique<host::db::Line>(l[0], l[1]);
        line->setLayer(*layerId);
        EXPECT_TRUE(db.appendToModelSpace(std::move(line)).ok());
    }
    const fs::path path = folder / "ecke_gebaeude.dxf";
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return path;
}

struct CornerDrawn {
    std::string block;
    Point3d position;
    double length;
    std::string link;
};

struct CornerDrawing {
    std::vector<Point3d> body;
    std::string bodyHandle;
    std::string bodyLayer;
    std::vector<CornerDrawn> blocks;
};

CornerDrawing readCorner(const fs::path& path)
{
    CornerDrawing out;
    auto drawing = readDrawing(path);
    if (!drawing)
        return out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id); mesh.ok()) {
            out.body = mesh->vertexPositions();
            out.bodyHandle = mesh->handle().toString();
            out.bodyLayer = mesh->layer();
            continue;
        }
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref.ok())
            continue;
        std::string link;
        for (const auto& item : ref->xData("TARVEX_IwEinricht"))
            if (item.code() == 1005)
                link = item.asHandle().toString();
        out.blocks.push_back({ref->blockName(), ref->position(), ref->scaleFactors().sx, link});
    }
    return out;
}

bool hasPoint(const std::vector<Point3d>& points, const Point3d& p)
{
    return std::any_of(points.begin(), points.end(),
                       [&](const Point3d& v) { return v.distanceTo(p) < 1e-6; });
}

const CornerDrawn* profileAt(const CornerDrawing& drawing, const Point3d& p)
{
    for (const CornerDrawn& b : drawing.blocks)
        if (b.block == "Profil" && b.position.distanceTo(p) < 1e-6)
            return &b;
    return nullptr;
}

TEST(BathsuiteCorner, ACornerWallFromTheDialogFillsTheRoomCornerAndIsFramed)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = buildingCorner(folder.path(), false);
    const fs::path output = folder / "ecke.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_corner.scr")),
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Wandlinie wählen: ")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Wandgewicht Installationswand 1")) << result.transcript;
    EXPECT_EQ(independentCheck(output), "");

    // The triangle: side a along the building wall on X, side b along the one on Y, the front
    // 1414.2 long between their ends; 1400 high.
    const CornerDrawing drawing = readCorner(output);
    ASSERT_EQ(drawing.body.size(), 6u) << result.transcript;
    for (const Point3d& p : {Point3d(0, 0, 0), Point3d(1000, 0, 0), Point3d(0, 1000, 0),
                             Point3d(0, 0, 1400), Point3d(1000, 0, 1400), Point3d(0, 1000, 1400)})
        EXPECT_TRUE(hasPoint(drawing.body, p)) << p.x << "," << p.y << "," << p.z;
    EXPECT_EQ(drawing.bodyLayer.find("_VWÄNDE_") != std::string::npos, true) << drawing.bodyLayer;

    // The frame, every block linked to the body. The front runs from the end of a (1000, 0)
    // along D = (-1, 1)/sqrt 2 with its inward normal N = (-1, -1)/sqrt 2; the legs stand against
    // the building walls, so only the front is clad and has a floor rail.
    ASSERT_FALSE(drawing.blocks.empty());
    for (const CornerDrawn& b : drawing.blocks)
        EXPECT_EQ(b.link, drawing.bodyHandle) << b.block;
    auto front = [](double along, double inward, double z) {
        return Point3d(1000 - along / kRoot2 - inward / kRoot2, along / kRoot2 - inward / kRoot2,
                       z);
    };
    const double c = kClad;
    const double frontLength = 1000 * kRoot2;
    // Floor rail: its ends (c + 40) from the corners at 45 degrees, its axis c + 20 inside.
    const CornerDrawn* floor = profileAt(drawing, front(c + 40, c + 20, 0));
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(floor->length, frontLength - 2 * (c + 40), 1e-6);
    // End verticals 20 further in, on the cladding, from 40 to (c + 40) under the top.
    for (const double along : {c + 60, frontLength - (c + 60)}) {
        SCOPED_TRACE(along);
        const CornerDrawn* vertical = profileAt(drawing, front(along, c, 40));
        ASSERT_NE(vertical, nullptr);
        EXPECT_NEAR(vertical->length, 1400 - 40 - (c + 40), 1e-6);
    }
    // Intermediate verticals every 500 from the start vertical and one in the middle of the
    // rest, each standing 20 beyond its position with its face towards the start.
    const double first = c + 60 + 500;
    const double second = first + (frontLength - (c + 60) - first) / 2;
    for (const double along : {first, second})
        EXPECT_NE(profileAt(drawing, front(along + 20, c + 20, 40)), nullptr) << along;

    // Every profile draws inside the triangle of the body.
    auto database = readDrawing(output);
    ASSERT_NE(database, nullptr);
    EXPECT_GT(expectProfilesInsideBody(*database, drawing.bodyHandle), 4);
    EXPECT_GE(expectAngleConnectorsInsideBody(*database, drawing.bodyHandle), 1);

    checkDrawingAndPicture(output, "ecke.png");
}

TEST(BathsuiteCorner, OnAnUpperStoreyAModuleIsJudgedFromTheStoreyFloor)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = buildingCorner(folder.path(), true);
    const fs::path placed = folder / "ecke_og.dxf";
    const CadhostResult first =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_corner_upper.scr")),
                        {"-i", input.string(), "-o", placed.string()});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    CornerDrawing drawing = readCorner(placed);
    ASSERT_EQ(drawing.body.size(), 6u) << first.transcript;
    EXPECT_TRUE(hasPoint(drawing.body, Point3d(1000, 0, kUpperFloor)));
    EXPECT_TRUE(hasPoint(drawing.body, Point3d(0, 1000, kUpperFloor + 1400)));

    // A WC set on the storey's floor at the middle of the front: 105 too low for the floor rail
    // under it, wherever the storey lies.
    const fs::path withModule = folder / "ecke_og_wc.dxf";
    {
        auto db = readDrawing(placed);
        ASSERT_NE(db, nullptr);
        ObjectId block;
        {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db->blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("STV_WC112"));
        }
        const ObjectId wc = *db->appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(500, 500, kUpperFloor), block));
        host::db::ObjectPtr<host::db::BlockReference> ref(wc, host::db::OpenMode::ForWrite);
        using host::db::TypedValue;
        const auto handle = host::db::Handle::fromString(drawing.bodyHandle);
        ASSERT_TRUE(handle);
        ASSERT_TRUE(
            ref->setXData({TypedValue(1001, "TARVEX_PRODUCT"), TypedValue(1071, 1),
                           TypedValue(1000, "TALV_STAV"), TypedValue(1000, "4501120"),
                           TypedValue(1001, "TARVEX_IwEinricht"), TypedValue(1005, *handle)})
                .ok());
        ref.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(*db, withModule).ok());
    }

    // BP_Construct on the wall; the answer moves the WC up with its ceramic.
    const fs::path output = folder / "ecke_og_rahmen.dxf";
    const CadhostResult second =
        runCadhostFresh(folder, home.path(), "BP_Construct\n#msgbox 1\n500,0,2750\n",
                        {"-i", withModule.string(), "-o", output.string()});
    ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
    EXPECT_TRUE(second.hasLine("Das Modul sitzt 105 mm zu niedrig in der Installationswand."))
        << second.transcript;
    EXPECT_EQ(independentCheck(output), "");
    drawing = readCorner(output);
    const auto wc = std::find_if(drawing.blocks.begin(), drawing.blocks.end(),
                                 [](const CornerDrawn& b) { return b.block == "STV_WC112"; });
    ASSERT_NE(wc, drawing.blocks.end());
    EXPECT_NEAR(wc->position.z, kUpperFloor + 105, 1e-6);
    // The WC's holding verticals stand on the front, 20 outside its edges: the frame is built.
    const int profiles =
        static_cast<int>(std::count_if(drawing.blocks.begin(), drawing.blocks.end(),
                                       [](const CornerDrawn& b) { return b.block == "Profil"; }));
    EXPECT_GT(profiles, 6);
    checkDrawingAndPicture(output, "ecke_og.png");
}

} // namespace

TEST(BathsuiteCorner, BP_DimWallDimensionsTheCornerWallsFrontAndItsDepthInThePlan)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = buildingCorner(folder.path(), false);
    const fs::path output = folder / "ecke_masse.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), readText(scriptPath("bathsuite_corner.scr")) + "BP_DimWall\n500,0,0\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<std::string> texts;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::Entity> e(id); e.ok())
                if (auto dim = TarvexDim::readAlignedDim(*e)) {
                    texts.push_back(dim->text);
                    EXPECT_NE(e->layer().find("_BEMASSEN_"), std::string::npos) << e->layer();
                }
    }
    // Along the front (1414.2 long) through the axes of its verticals: the end verticals' axes
    // (c + 60) + 20 = 80 from the corners, the first intermediate one 500 further, the second in
    // the middle of the rest ((1254.2 - 500) / 2), then the overall 1254.2. Across: the front
    // floor rail's axis (c + 20 inside the front, 707.1 from the room corner) to the room corner.
    EXPECT_EQ(texts, (std::vector<std::string>{"500", "377", "377", "1254", "667"}))
        << result.transcript;
    checkDrawingAndPicture(output, "ecke_masse.png");
}

namespace {

// What a sheet of a drawing shows: per viewport its number, direction, frozen layers and the
// texts of the dimensions whose first point it shows; the title block's layer and attributes;
// how far the sheet's dimensions reach.
struct SheetView {
    int number = 0;
    Vector3d direction;
    double modelPerSheet = 0.0;
    std::set<std::string> frozen;
    std::vector<std::string> dimensions;
};
struct Sheet {
    std::vector<SheetView> views;
    std::string titleLayer;
    std::map<std::string, std::string> title;
    host::geom::Extents3d dimensionReach;
};

// With TVX_KEEP_PNG set a picture is copied into that folder to be looked at.
void keepPicture(const fs::path& png)
{
    if (const char* keep = std::getenv("TVX_KEEP_PNG"); keep && fs::exists(png))
        fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
}

std::string layerName(ObjectId id)
{
    host::db::ObjectPtr<host::db::LayerTableRecord> layer(id);
    return layer.ok() ? layer->name() : std::string();
}

std::map<std::string, Sheet> readSheets(host::db::Database& db)
{
    std::map<std::string, Sheet> sheets;
    for (const std::string& name : host::db::layoutNames(db)) {
        const ObjectId layout = host::db::findLayout(db, name);
        host::db::ObjectPtr<host::db::Layout> open(layout);
        if (!open.ok() || name == "Model")
            continue;
        Sheet& sheet = sheets[name];
        struct Frame {
            double x0, x1, y0, y1;
        };
        std::vector<Frame> frames;
        for (ObjectId id : host::db::layoutViewports(layout)) {
            host::db::ObjectPtr<host::db::Viewport> vp(id);
            SheetView view{vp->number(),
                           vp->viewDirection().normal(),
                           vp->viewHeight() / vp->height(),
                           {},
                           {}};
            for (ObjectId layer : vp->frozenLayers())
                view.frozen.insert(layerName(layer));
            sheet.views.push_back(view);
            const Point3d c = vp->centerPoint();
            frames.push_back({c.x - vp->width() / 2, c.x + vp->width() / 2, c.y - vp->height() / 2,
                              c.y + vp->height() / 2});
        }
        host::db::ObjectPtr<host::db::BlockTableRecord> block(open->blockTableRecordId());
        for (ObjectId id : block->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> entity(id);
            if (auto dim = TarvexDim::readAlignedDim(*entity)) {
                // The innermost viewport (the paper viewport, first, holds them all).
                for (std::size_t i = frames.size(); i-- > 0;)
                    if (dim->first.x >= frames[i].x0 && dim->first.x <= frames[i].x1 &&
                        dim->first.y >= frames[i].y0 && dim->first.y <= frames[i].y1) {
                        sheet.views[i].dimensions.push_back(dim->text);
                        break;
                    }
                host::db::ObjectPtr<host::db::BlockTableRecord> look(db.findBlock(dim->block));
                for (ObjectId part : look->entityIds())
                    if (host::db::ObjectPtr<host::db::Entity> e(part); e.ok())
                        if (auto reach = e->getGeomExtents(); reach && !reach->isEmpty()) {
                            sheet.dimensionReach.addPoint(reach->minPoint());
                            sheet.dimensionReach.addPoint(reach->maxPoint());
                        }
                continue;
            }
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (!ref.ok() || ref->blockName() != "IW_SCHRIFTFELD")
                continue;
            sheet.titleLayer = ref->layer();
            for (ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute.ok())
                    sheet.title[attribute->tag()] = attribute->textString();
        }
    }
    return sheets;
}

// From the layout checker's line of a sheet: the frozen layers of its viewport along
// `direction` ("x,y,z" with three decimals); "-" when there is no such viewport.
std::string viewSeen(const std::string& output, const std::string& sheet,
                     const std::string& direction)
{
    const std::size_t line = output.find(sheet + "|");
    if (line == std::string::npos)
        return "-";
    const std::string text = output.substr(line, output.find('\n', line) - line);
    const std::size_t at = text.find(":" + direction + ":");
    if (at == std::string::npos)
        return "-";
    const std::size_t from = at + direction.size() + 2;
    return text.substr(from, text.find('|', from) - from);
}

// What the layout checker (ezdxf) says of the drawing's sheets, each drawn into `folder` as a
// picture; empty when ezdxf is missing. A failed read or picture fails the test.
std::string layoutsChecked(const fs::path& drawing, const fs::path& folder)
{
    const fs::path check = fs::path(TVX_SOURCE_DIR) / "tests/e2e/scripts/check_layouts.py";
    const tvxtest::PythonRun layouts =
        tvxtest::runPythonChecker(check, {drawing.string(), folder.string()});
    if (layouts.output.find("No module named 'ezdxf'") != std::string::npos)
        return {};
    EXPECT_EQ(layouts.exitCode, 0) << layouts.output;
    EXPECT_EQ(layouts.output.find("RENDER FAILED"), std::string::npos) << layouts.output;
    return layouts.output;
}

const SheetView* viewAlong(const Sheet& sheet, const Vector3d& direction)
{
    for (const SheetView& view : sheet.views)
        if (view.number != 1 &&
            view.direction.isEqualTo(direction.normal(), host::geom::Tol(1e-3, 1e-3)))
            return &view;
    return nullptr;
}

// The frame profiles of a wall (its number in the layer name) with their lengths and position
// numbers, and the numbers its position labels show.
struct Numbered {
    std::vector<std::pair<double, int>> profiles;
    std::multiset<std::string> labels;
    std::vector<double> labelHeights;
};

Numbered numbersOfWall(host::db::Database& db, const std::string& wall)
{
    Numbered out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref.ok() || ref->layer().find("_" + wall + "_") == std::string::npos)
            continue;
        if (ref->blockName() == "Profil") {
            int number = 0;
            for (const auto& item : ref->xData("TARVEX_POSNR"))
                if (item.code() != 1001)
                    number = item.asInt();
            out.profiles.emplace_back(ref->scaleFactors().sx, number);
        } else if (ref->blockName() == "PosNrCircle") {
            for (ObjectId a : ref->attributeIds())
                if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute.ok()) {
                    out.labels.insert(attribute->textString());
                    out.labelHeights.push_back(attribute->height());
                }
        }
    }
    return out;
}

std::multiset<std::string> labelTexts(const std::vector<std::pair<double, int>>& profiles)
{
    std::multiset<std::string> texts;
    for (const auto& [length, number] : profiles) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", number);
        texts.insert(text);
    }
    return texts;
}

// The README's bathroom (examples/bathroom.scr) with the mounting plans of both its walls made
// from the shipped template, picked with ALL: three views for wall 1-1, the front for 1-2;
// saved as `plans`.
CadhostResult planBathroomWalls(const TempFolder& folder, const TempFolder& home,
                                const fs::path& plans)
{
    const fs::path examples = fs::path(TVX_SOURCE_DIR) / "examples";
    const std::string script = readText(examples / "bathroom.scr") +
                               "BP_IwLayout\nALL\n\n"
                               "#dialog DlgStringSelect | Auswahl=A3 Ansichten | OK\n"
                               "#dialog DlgStringSelect | Auswahl=A3 Vorderansicht | OK\n";
    return runCadhostFresh(folder, home.path(), script,
                           {"-i", (examples / "bathroom.dxf").string(), "-o", plans.string()});
}

} // namespace

// A new user frames a corner wall and a pre-wall with a window, makes the mounting plans of both
// from the shipped template with the upper storey current, then lengthens a rail of the pre-wall,
// renews its position numbers and dimensions it in the plan.
TEST(BathsuiteMountingPlans, EachWallGetsASheetOfTheShippedTemplateWithItsViewsLabelsAndDimensions)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = buildingCorner(folder.path(), false);
    const fs::path plans = folder / "montageplaene.dxf";
    const CadhostResult first =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_mounting_plans.scr")),
                        {"-i", input.string(), "-o", plans.string()});
    ASSERT_EQ(first.status, 0) << first.transcript << first.errors;
    checkDrawingAndPicture(plans, "montageplaene.png");
    auto drawing = readDrawing(plans);
    ASSERT_NE(drawing, nullptr);
    std::map<std::string, Sheet> sheets = readSheets(*drawing);
    ASSERT_EQ(sheets.count("Installationswand 1-1"), 1u) << first.transcript;
    ASSERT_EQ(sheets.count("Installationswand 1-2"), 1u) << first.transcript;
    const Sheet& corner = sheets["Installationswand 1-1"];
    const Sheet& preWall = sheets["Installationswand 1-2"];

    // The title block of each sheet lies on the format layer of the current (upper) storey and
    // names the plan and the wall and the usual scale all views of the sheet take (the corner's
    // sheet needs 1:25 for its front view with the storey reference).
    for (const auto& [name, sheet, scale] : {std::tuple<std::string, const Sheet*, std::string>{
                                                 "Installationswand 1-1", &corner, "1:25"},
                                             {"Installationswand 1-2", &preWall, "1:20"}}) {
        EXPECT_EQ(sheet->titleLayer, "OG1_1_H_GR_@FORMAT_$OHNE$") << name;
        EXPECT_EQ(sheet->title.at("DWG_INHALT_1"), "Montageplan") << name;
        EXPECT_EQ(sheet->title.at("DWG_INHALT_2"), name);
        EXPECT_EQ(sheet->title.at("MASSSTAB"), scale) << name;
        // Every dimension stays on the A3 sheet.
        EXPECT_GE(sheet->dimensionReach.minPoint().x, 0.0) << name;
        EXPECT_GE(sheet->dimensionReach.minPoint().y, 0.0) << name;
        EXPECT_LE(sheet->dimensionReach.maxPoint().x, 420.0) << name;
        EXPECT_LE(sheet->dimensionReach.maxPoint().y, 297.0) << name;
    }

    // The pre-wall's front looks from the room (-y) with labels and dimensions: its own frame and
    // text layers thawed, the corner wall's frame and both bodies frozen.
    ASSERT_EQ(preWall.views.size(), 2u);
    const SheetView* front = viewAlong(preWall, Vector3d(0, -1, 0));
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->frozen.count("EG_1_S_01_BEFEST_$OHNE$"));
    EXPECT_TRUE(front->frozen.count("EG_1_A_02_VWÄNDE_$OHNE$"));
    EXPECT_TRUE(front->frozen.count("EG_1_A_01_VWÄNDE_$OHNE$"));
    EXPECT_FALSE(front->frozen.count("EG_1_S_02_BEFEST_$OHNE$"));
    EXPECT_FALSE(front->frozen.count("EG_1_S_02_TEXTE_$OHNE$"));
    // The plan's dimensions in model space stay out of the view; the sheet's own lie on its paper.
    EXPECT_TRUE(front->frozen.count("EG_1_S_02_BEMASSEN_$OHNE$"));
    // Along the wall (1000..2000) through the axes of its verticals, each 20 inside a face:
    // the end verticals' faces lie 20 (cladding) inside the wall's ends, those beside the window
    // (1350..1650) 20 outside its edges; the chain starts and ends 20 beyond the end axes:
    // 1020, 1040, 1310, 1690, 1960, 1980, and the overall 960. Up the wall: the sill rail's
    // axis 20 below the sill cladding (300 - 40 = 260, its point 20 lower: 240), the lintel
    // rail's at 900 + 40 = 940 (and 20 higher), the top rail's at 1150 - 40 = 1110 (and 20
    // higher), ending at the frame's top: 240, 20, 680, 20, 150, 20, the storey reference 2750
    // beside it and the overall 1130.
    EXPECT_EQ(front->dimensions,
              (std::vector<std::string>{"20", "270", "380", "270", "20", "960", "240", "20", "680",
                                        "20", "150", "20", "2750", "1130"}));

    // The corner wall: front along its front's normal with labels and dimensions, south-west
    // without either, top with dimensions only. Only the corner wall's frame is thawed; its text
    // layer only where labels are asked for.
    ASSERT_EQ(corner.views.size(), 4u);
    const Vector3d facing(kRoot2 / 2, kRoot2 / 2, 0);
    const SheetView* cornerFront = viewAlong(corner, facing);
    const SheetView* cornerTop = viewAlong(corner, Vector3d(0, 0, 1));
    // South-west in the wall's frame: x = Z x n, y = -n, so (-1, -1, 1) / sqrt 3 becomes
    // (sqrt 2, 0, 1) / sqrt 3 for n = (1, 1, 0) / sqrt 2; it asks for no dimensions.
    const SheetView* cornerSouthWest = viewAlong(corner, Vector3d(kRoot2, 0, 1));
    ASSERT_NE(cornerFront, nullptr);
    ASSERT_NE(cornerTop, nullptr);
    ASSERT_NE(cornerSouthWest, nullptr);
    EXPECT_TRUE(cornerSouthWest->dimensions.empty());
    for (const SheetView& view : corner.views) {
        if (view.number == 1)
            continue;
        EXPECT_TRUE(view.frozen.count("EG_1_S_02_BEFEST_$OHNE$")) << view.number;
        // The pre-wall's labels and dimensions, made after this sheet, are not shown either.
        EXPECT_TRUE(view.frozen.count("EG_1_S_02_TEXTE_$OHNE$")) << view.number;
        EXPECT_TRUE(view.frozen.count("EG_1_S_02_BEMASSEN_$OHNE$")) << view.number;
        EXPECT_FALSE(view.frozen.count("EG_1_S_01_BEFEST_$OHNE$")) << view.number;
        EXPECT_EQ(view.frozen.count("EG_1_S_01_TEXTE_$OHNE$"), &view == cornerFront ? 0u : 1u)
            << view.number;
    }
    // From above, as BP_DimWall gives in the plan: the front through its verticals (500, 377,
    // 377), its overall 1254 and the depth from the front rail to the room corner, 667.
    EXPECT_EQ(cornerTop->dimensions,
              (std::vector<std::string>{"500", "377", "377", "1254", "667"}));
    // From the front: up the corner from the floor to the stiffener (1200) and the top rail
    // (1380, 1400), the storey's 2750 above the frame left out of the chain; the storey
    // reference 2750 and the overall 1400.
    EXPECT_EQ(cornerFront->dimensions,
              (std::vector<std::string>{"1200", "180", "20", "2750", "1400"}));

    // Every profile is labelled with its number where a view asks for labels.
    const Numbered before = numbersOfWall(*drawing, "02");
    EXPECT_EQ(before.labels, labelTexts(before.profiles));
    // The labels are read on the sheet: their numbers 3.5 high there (POS_TXT_HOEHE).
    ASSERT_FALSE(before.labelHeights.empty());
    for (double height : before.labelHeights)
        EXPECT_NEAR(height / front->modelPerSheet, 3.5, 1e-6);
    EXPECT_EQ(numbersOfWall(*drawing, "01").labels,
              labelTexts(numbersOfWall(*drawing, "01").profiles));
    drawing.reset();

    if (const std::string seen = layoutsChecked(plans, folder.path()); !seen.empty()) {
        // The independent reader sees the same sheets: the pre-wall's front with the corner
        // wall's frame frozen and its own thawed, the corner wall's south-west view with its
        // text layer frozen, and the dimensions on the sheets.
        const std::string frontSeen = viewSeen(seen, "Installationswand 1-2", "0.000,-1.000,0.000");
        EXPECT_NE(frontSeen.find("EG_1_S_01_BEFEST_$OHNE$"), std::string::npos) << seen;
        EXPECT_EQ(frontSeen.find("EG_1_S_02_BEFEST_$OHNE$"), std::string::npos) << seen;
        const std::string southWest = viewSeen(seen, "Installationswand 1-1", "0.816,0.000,0.577");
        EXPECT_NE(southWest.find("EG_1_S_01_TEXTE_$OHNE$"), std::string::npos) << seen;
        EXPECT_EQ(southWest.find("EG_1_S_01_BEFEST_$OHNE$"), std::string::npos) << seen;
        EXPECT_NE(seen.find("Installationswand 1-1|"), std::string::npos);
        EXPECT_NE(seen.find("|dims=10\n"), std::string::npos) << seen;
        EXPECT_NE(seen.find("|dims=14\n"), std::string::npos) << seen;
        keepPicture(folder / "Installationswand 1-1.png");
        keepPicture(folder / "Installationswand 1-2.png");
    }

    // The front floor rail (960, as the back one: one position) lengthened to 1000; only the
    // pre-wall renewed.
    const fs::path updated = folder / "montageplaene_neu.dxf";
    const CadhostResult second = runCadhostFresh(
        folder, home.path(), readText(scriptPath("bathsuite_mounting_plans_update.scr")),
        {"-i", plans.string(), "-o", updated.string()});
    ASSERT_EQ(second.status, 0) << second.transcript << second.errors;
    checkDrawingAndPicture(updated, "montageplaene_neu.png");
    drawing = readDrawing(updated);
    ASSERT_NE(drawing, nullptr);
    const Numbered after = numbersOfWall(*drawing, "02");
    auto numberOf = [](const Numbered& n, double length) {
        std::set<int> numbers;
        for (const auto& [l, number] : n.profiles)
            if (std::abs(l - length) < 1e-6)
                numbers.insert(number);
        return numbers;
    };
    EXPECT_EQ(numberOf(before, 1000.0).size(), 0u);
    ASSERT_EQ(numberOf(after, 1000.0).size(), 1u);
    ASSERT_EQ(numberOf(after, 960.0).size(), 1u);
    EXPECT_NE(*numberOf(after, 1000.0).begin(), *numberOf(after, 960.0).begin());
    std::set<int> distinctBefore, distinctAfter;
    for (const auto& p : before.profiles)
        distinctBefore.insert(p.second);
    for (const auto& p : after.profiles)
        distinctAfter.insert(p.second);
    EXPECT_EQ(distinctAfter.size(), distinctBefore.size() + 1);
    // The labels show the new numbers, the corner wall's plan keeps its labels.
    EXPECT_EQ(after.labels, labelTexts(after.profiles));
    EXPECT_EQ(numbersOfWall(*drawing, "01").labels,
              labelTexts(numbersOfWall(*drawing, "01").profiles));
    // BP_DimWall in the plan: the front chain seen from above and its overall dimension.
    std::vector<std::string> plan;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds())
            if (host::db::ObjectPtr<host::db::Entity> e(id); e.ok())
                if (auto dim = TarvexDim::readAlignedDim(*e))
                    plan.push_back(dim->text);
    }
    EXPECT_EQ(plan, (std::vector<std::string>{"20", "270", "380", "270", "20", "960"}));
}

// The template's sheets offered and the choice cancelled: no plan, the drawing's sheets as they
// were, and the user told which wall got none and why.
TEST(BathsuiteMountingPlans, ACancelledTemplateChoiceChangesNoSheetAndSaysSo)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf";
    const fs::path output = folder / "ohne_plan.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), "BP_IwLayout\nALL\n\n#dialog DlgStringSelect | Abbrechen\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Kein Montageplan für Installationswand 1-1: Die Wahl der Vorlage "
                               "wurde abgebrochen."))
        << result.transcript;
    checkDrawingAndPicture(output, "ohne_plan.png");
    auto before = readDrawing(input);
    auto after = readDrawing(output);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(host::db::layoutNames(*after), host::db::layoutNames(*before));
    EXPECT_EQ(host::db::currentLayoutName(*after), host::db::currentLayoutName(*before));
    for (const std::string& name : host::db::layoutNames(*after)) {
        if (name == "Model")
            continue;
        host::db::ObjectPtr<host::db::Layout> was(host::db::findLayout(*before, name));
        host::db::ObjectPtr<host::db::Layout> is(host::db::findLayout(*after, name));
        host::db::ObjectPtr<host::db::BlockTableRecord> wasBlock(was->blockTableRecordId());
        host::db::ObjectPtr<host::db::BlockTableRecord> isBlock(is->blockTableRecordId());
        EXPECT_EQ(isBlock->entityIds().size(), wasBlock->entityIds().size()) << name;
    }
}

// The README's bathroom, two framed walls, both picked with ALL, which finds the second wall
// first in the drawing: the template is asked wall by wall in the order of their numbers, so the
// first answer (three views) goes to wall 1-1 and the second (the front view) to wall 1-2.
TEST(BathsuiteMountingPlans, WallsPickedTogetherAreAskedForInTheOrderOfTheirNumbers)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plans = folder / "bad_plaene.dxf";
    const CadhostResult result = planBathroomWalls(folder, home, plans);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Kein Montageplan")) << result.transcript;
    checkDrawingAndPicture(plans, "bad_plaene.png");
    auto drawing = readDrawing(plans);
    ASSERT_NE(drawing, nullptr);
    std::map<std::string, Sheet> sheets = readSheets(*drawing);
    ASSERT_EQ(sheets.count("Installationswand 1-1"), 1u) << result.transcript;
    ASSERT_EQ(sheets.count("Installationswand 1-2"), 1u) << result.transcript;
    EXPECT_GT(sheets["Installationswand 1-1"].views.size(), 2u);
    EXPECT_EQ(sheets["Installationswand 1-2"].views.size(), 2u);
}

namespace {

// A box on a sheet.
struct Box {
    double x0, y0, x1, y1;
};

double boxDistance(const Box& b, const Point3d& p)
{
    return std::hypot(std::max({b.x0 - p.x, 0.0, p.x - b.x1}),
                      std::max({b.y0 - p.y, 0.0, p.y - b.y1}));
}

double segmentDistance(const Point3d& a, const Point3d& b, const Point3d& p)
{
    const Vector3d ab = b - a;
    const double along = ab.lengthSqrd() > 0.0 ? (p - a).dotProduct(ab) / ab.lengthSqrd() : 0.0;
    return p.distanceTo(a + ab * std::clamp(along, 0.0, 1.0));
}

Box sheetBoxOf(const host::geom::Extents3d& e, const host::geom::Matrix3d& toPaper)
{
    Box box{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < 8; ++i) {
        Point3d corner((i & 1) ? e.maxPoint().x : e.minPoint().x,
                       (i & 2) ? e.maxPoint().y : e.minPoint().y,
                       (i & 4) ? e.maxPoint().z : e.minPoint().z);
        corner.transformBy(toPaper);
        box = {std::min(box.x0, corner.x), std::min(box.y0, corner.y), std::max(box.x1, corner.x),
               std::max(box.y1, corner.y)};
    }
    return box;
}

// What a fitter reads in one view of a sheet: the bubbles (centre and radius on the sheet), the
// boxes of the profiles, the boxes of the dimension texts and the dimensions' lines.
struct ViewContents {
    int number = 0;
    std::vector<std::pair<Point3d, double>> bubbles;
    std::vector<Box> profiles;
    std::vector<std::pair<std::string, Box>> texts;
    std::vector<std::pair<Point3d, Point3d>> lines;
};

// The views of a sheet with what model space shows through them (on the layers they leave
// thawed, inside their frames) and the dimensions drawn on the sheet inside their frames.
std::vector<ViewContents> viewContents(host::db::Database& db, const std::string& sheetName)
{
    std::vector<ViewContents> views;
    const ObjectId layout = host::db::findLayout(db, sheetName);
    host::db::ObjectPtr<host::db::Layout> open(layout);
    if (!open.ok())
        return views;
    double bubbleRadius = 0.0;
    if (host::db::ObjectPtr<host::db::BlockTableRecord> frame(db.findBlock("PosNrCircle"));
        frame.ok())
        for (ObjectId id : frame->entityIds())
            if (host::db::ObjectPtr<host::db::Circle> circle(id); circle.ok())
                bubbleRadius = circle->radius();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    const std::vector<ObjectId> modelIds = space->entityIds();
    space.close();
    host::db::ObjectPtr<host::db::BlockTableRecord> sheet(open->blockTableRecordId());
    const std::vector<ObjectId> sheetIds = sheet->entityIds();
    sheet.close();
    for (ObjectId vpId : host::db::layoutViewports(layout)) {
        host::db::ObjectPtr<host::db::Viewport> vp(vpId);
        if (!vp.ok() || vp->number() == 1)
            continue;
        ViewContents view;
        view.number = vp->number();
        const host::geom::Matrix3d toPaper = vp->modelToPaper();
        const double sheetPerModel = vp->height() / vp->viewHeight();
        const Point3d c = vp->centerPoint();
        const Box frame{c.x - vp->width() / 2, c.y - vp->height() / 2, c.x + vp->width() / 2,
                        c.y + vp->height() / 2};
        const std::vector<ObjectId> frozen = vp->frozenLayers();
        vp.close();
        for (ObjectId id : modelIds) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (!ref.ok() || std::count(frozen.begin(), frozen.end(), ref->layerId()) > 0)
                continue;
            if (ref->blockName() == "PosNrCircle") {
                Point3d centre = Point3d::kOrigin;
                centre.transformBy(ref->blockTransform());
                centre.transformBy(toPaper);
                if (boxDistance(frame, centre) == 0.0)
                    view.bubbles.push_back(
                        {centre, bubbleRadius * ref->scaleFactors().sx * sheetPerModel});
            } else if (ref->blockName() == "Profil" || ref->blockName() == "_Profil") {
                if (auto extents = ref->getGeomExtents())
                    view.profiles.push_back(sheetBoxOf(*extents, toPaper));
            }
        }
        for (ObjectId id : sheetIds) {
            host::db::ObjectPtr<host::db::Entity> entity(id);
            if (!entity.ok())
                continue;
            const auto dim = TarvexDim::readAlignedDim(*entity);
            if (!dim || boxDistance(frame, dim->first) > 0.0)
                continue;
            host::db::ObjectPtr<host::db::BlockTableRecord> look(db.findBlock(dim->block));
            for (ObjectId part : look->entityIds()) {
                if (host::db::ObjectPtr<host::db::Line> line(part); line.ok())
                    view.lines.push_back({line->start(), line->end()});
                else if (host::db::ObjectPtr<host::db::MText> text(part); text.ok())
                    if (auto e = text->getGeomExtents())
                        view.texts.push_back(
                            {dim->text, sheetBoxOf(*e, host::geom::Matrix3d::kIdentity)});
            }
        }
        views.push_back(view);
    }
    return views;
}

} // namespace

// The README's bathroom, both walls' mounting plans as a user makes them: in every view of both
// sheets each position bubble stands apart from the others, off every profile, dimension text
// and dimension line, and no dimension text covers another, so that every number can be read.
TEST(BathsuiteMountingPlans, BubblesAndDimensionTextsOfTheBathroomsSheetsStandClearOfEachOther)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plans = folder / "bad_plaene.dxf";
    const CadhostResult result = planBathroomWalls(folder, home, plans);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("Nicht jede Positionsnummer fand einen freien Platz."))
        << result.transcript;
    auto drawing = readDrawing(plans);
    ASSERT_NE(drawing, nullptr);
    int bubbles = 0;
    int texts = 0;
    for (const std::string name : {"Installationswand 1-1", "Installationswand 1-2"}) {
        const std::vector<ViewContents> views = viewContents(*drawing, name);
        ASSERT_FALSE(views.empty()) << name;
        for (const ViewContents& view : views) {
            const std::string where = name + " view " + std::to_string(view.number);
            bubbles += static_cast<int>(view.bubbles.size());
            texts += static_cast<int>(view.texts.size());
            for (std::size_t i = 0; i < view.bubbles.size(); ++i) {
                const auto& [c, r] = view.bubbles[i];
                const std::string at =
                    where + " bubble at " + std::to_string(c.x) + "," + std::to_string(c.y);
                for (std::size_t j = i + 1; j < view.bubbles.size(); ++j)
                    EXPECT_GT(c.distanceTo(view.bubbles[j].first), r + view.bubbles[j].second)
                        << at;
                for (const Box& profile : view.profiles)
                    EXPECT_GT(boxDistance(profile, c), r) << at;
                for (const auto& [text, box] : view.texts)
                    EXPECT_GT(boxDistance(box, c), r) << at << " over the text " << text;
                for (const auto& [a, b] : view.lines)
                    EXPECT_GT(segmentDistance(a, b, c), r)
                        << at << " over a dimension line " << a.x << "," << a.y << " " << b.x << ","
                        << b.y;
            }
            for (std::size_t i = 0; i < view.texts.size(); ++i)
                for (std::size_t j = i + 1; j < view.texts.size(); ++j) {
                    const Box& a = view.texts[i].second;
                    const Box& b = view.texts[j].second;
                    EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0)
                        << where << ": " << view.texts[i].first << " over " << view.texts[j].first;
                }
        }
    }
    // The sheets do show bubbles and dimensions: the checks above looked at something.
    EXPECT_GT(bubbles, 20);
    EXPECT_GT(texts, 20);
}

// A new user makes the mounting plan of a pre-wall, goes to its sheet with -LAYOUT and picks a
// view there for BP_DefineIwVpProps (a pick on the title block first, which is no viewport): the
// answers are stored on that viewport alone, and the plan made again shows the view they name.
TEST(BathsuiteMountingPlans, AViewportPickedOnTheSheetKeepsTheViewLabelsAndDimensionsAnswered)
{
    TempFolder folder;
    TempFolder home;
    const fs::path plans = folder / "ansichten.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_viewport_props.scr")),
                        {"-o", plans.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string wrongPick = "Sie haben kein Ansichtsfenster selektiert.";
    const std::size_t first = result.transcript.find(wrongPick);
    ASSERT_NE(first, std::string::npos) << result.transcript;
    EXPECT_EQ(result.transcript.find(wrongPick, first + 1), std::string::npos) << result.transcript;
    checkDrawingAndPicture(plans, "ansichten.png");
    auto drawing = readDrawing(plans);
    ASSERT_NE(drawing, nullptr);

    // The answers as stored, by the viewports' places on the sheet: only the picked one changed.
    const ObjectId layout = host::db::findLayout(*drawing, "Installationswand 1-1");
    ASSERT_FALSE(layout.isNull());
    TARVEXVARS store(drawing.get());
    std::map<std::pair<int, int>, std::string> stored;
    for (ObjectId id : host::db::layoutViewports(layout)) {
        host::db::ObjectPtr<host::db::Viewport> vp(id);
        CString value;
        if (store.get("VIEWPORT_IW_PROPS", value, 4, id) != 0)
            stored[{static_cast<int>(std::lround(vp->centerPoint().x * 10)),
                    static_cast<int>(std::lround(vp->centerPoint().y * 10))}] = value.str();
    }
    EXPECT_EQ(stored, (std::map<std::pair<int, int>, std::string>{{{1125, 2080}, "FRONT|1|1|"},
                                                                  {{3075, 2080}, "SO|1|1|"},
                                                                  {{1125, 720}, "TOP|0|1|"}}));

    // The wall faces -y, so its frame is the world's: south-east looks along (1, -1, 1) / sqrt 3,
    // now with the wall's labels (its text layer thawed) and its frame; south-west is gone.
    const std::map<std::string, Sheet> sheets = readSheets(*drawing);
    const Sheet& sheet = sheets.at("Installationswand 1-1");
    ASSERT_EQ(sheet.views.size(), 4u);
    EXPECT_EQ(viewAlong(sheet, Vector3d(-1, -1, 1)), nullptr);
    const SheetView* southEast = viewAlong(sheet, Vector3d(1, -1, 1));
    const SheetView* front = viewAlong(sheet, Vector3d(0, -1, 0));
    ASSERT_NE(southEast, nullptr);
    ASSERT_NE(front, nullptr);
    EXPECT_FALSE(southEast->frozen.count("EG_1_S_01_TEXTE_$OHNE$"));
    EXPECT_FALSE(southEast->frozen.count("EG_1_S_01_BEFEST_$OHNE$"));
    EXPECT_TRUE(southEast->frozen.count("EG_1_A_01_VWÄNDE_$OHNE$"));
    // Seen from the front side, south-east dimensions the front as the front view does (the
    // figures of BP_IwLayout's test: along the wall through the verticals' axes, up the wall to
    // the storey).
    const std::vector<std::string> frontChains{"20", "270", "380", "270", "20", "960",  "240",
                                               "20", "680", "20",  "150", "20", "2750", "1130"};
    EXPECT_EQ(southEast->dimensions, frontChains);
    EXPECT_EQ(front->dimensions, frontChains);
    // Both views with labels label every profile.
    const Numbered numbered = numbersOfWall(*drawing, "01");
    std::multiset<std::string> twice = labelTexts(numbered.profiles);
    twice.merge(labelTexts(numbered.profiles));
    EXPECT_EQ(numbered.labels, twice);
    drawing.reset();

    // The independent reader sees the south-east view with the wall's text layer thawed.
    if (const std::string seen = layoutsChecked(plans, folder.path()); !seen.empty()) {
        const std::string view = viewSeen(seen, "Installationswand 1-1", "0.577,-0.577,0.577");
        ASSERT_NE(view, "-") << seen;
        EXPECT_EQ(view.find("EG_1_S_01_TEXTE_$OHNE$"), std::string::npos) << seen;
        EXPECT_NE(view.find("EG_1_A_01_VWÄNDE_$OHNE$"), std::string::npos) << seen;
        keepPicture(folder / "Installationswand 1-1.png");
    }
}

// A free-standing pre-wall 1000 long and 1450 high, typed from 0,0 along the user's X axis and
// framed, then given its mounting plan's front view, once in world coordinates and once under
// "AlignUcs 20000,6000 -30": its rails are cut alike either way (the four rails 960 long inside the
// 20 of cladding, the six uprights 1350, the one depth piece 65), so one length carries one
// number; and the sheet shows the wall as it shows the wall along the axes: the view's height the
// same and its centre moved across by the system's origin as the view sees it, 20000 cos 30 -
// 6000 sin 30.
TEST(BathsuiteMountingPlans, AWallInATurnedWingIsCutNumberedAndFramedAsAlongTheAxes)
{
    const std::string script =
        "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Hoehe1=1450 | Hoehe2=1450 | "
        "Laenge1=1000 | Zeichnen\n0,0\n1,0\n500,-500\n#dialog CVorwandDlg | Beenden\n"
        "BP_IwLayout\nALL\n\n#dialog DlgStringSelect | Auswahl=A3 Vorderansicht | OK\n";
    std::vector<host::geom::Point2d> centres;
    std::vector<double> heights;
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "world");
        e2e::TempFolder folder;
        e2e::TempFolder home;
        const fs::path output = folder / "plan.dxf";
        const e2e::CadhostResult result = e2e::runCadhostFresh(
            folder, home.path(), (turned ? "AlignUcs\n20000,6000\n-30\n" : "") + script,
            {"-o", output.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_EQ(e2e::independentCheck(output), "");
        const auto drawing = e2e::readDrawing(output);
        ASSERT_NE(drawing, nullptr);
        std::map<double, std::set<int>> numbers;
        std::map<double, int> counts;
        host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
        for (ObjectId id : space->entityIds()) {
            host::db::ObjectPtr<host::db::BlockReference> ref(id);
            if (!ref.ok() || ref->blockName() != "Profil")
                continue;
            int number = 0;
            for (const auto& item : ref->xData("TARVEX_POSNR"))
                if (item.code() != 1001)
                    number = item.asInt();
            numbers[ref->scaleFactors().sx].insert(number);
            ++counts[ref->scaleFactors().sx];
        }
        EXPECT_EQ(counts, (std::map<double, int>{{65, 1}, {960, 4}, {1350, 6}}));
        std::set<int> distinct;
        for (const auto& [length, given] : numbers) {
            EXPECT_EQ(given.size(), 1u) << length;
            distinct.insert(given.begin(), given.end());
        }
        EXPECT_EQ(distinct, (std::set<int>{1, 2, 3}));
        for (const std::string& name : host::db::layoutNames(*drawing)) {
            const ObjectId layout = host::db::findLayout(*drawing, name);
            if (name == "Model")
                continue;
            for (ObjectId id : host::db::layoutViewports(layout)) {
                host::db::ObjectPtr<host::db::Viewport> vp(id);
                if (vp.ok() && vp->number() != 1) {
                    centres.push_back(vp->viewCenter());
                    heights.push_back(vp->viewHeight());
                }
            }
        }
    }
    ASSERT_EQ(centres.size(), 2u);
    const double across =
        20000 * std::cos(std::numbers::pi / 6) - 6000 * std::sin(std::numbers::pi / 6);
    EXPECT_NEAR(centres[1].x - centres[0].x, across, 1e-6);
    EXPECT_NEAR(centres[1].y, centres[0].y, 1e-6);
    EXPECT_NEAR(heights[1], heights[0], 1e-6);
}
