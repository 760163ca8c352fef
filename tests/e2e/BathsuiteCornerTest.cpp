// Corner walls in cadhost on a new user's machine: a corner wall placed through the wall dialog in
// the corner of two building walls and framed at once, and one on an upper storey whose module
// is judged from the storey's floor.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/FrameBodies.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

void renderPng(const fs::path& dxf, const fs::path& png)
{
    const fs::path checker = fs::path(TVX_SOURCE_DIR) / "../shared/tools/dxfcheck.py";
    if (!fs::exists("/usr/bin/python3") || !fs::exists(checker))
        return;
    EXPECT_EQ(tvxtest::runPythonChecker(checker, {dxf.string(), png.string()}).exitCode, 0);
    EXPECT_TRUE(fs::exists(png));
    if (const char* keep = std::getenv("TVX_KEEP_PNG"))
        fs::copy_file(png, fs::path(keep), fs::copy_options::overwrite_existing);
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

    renderPng(output, folder / "ecke.png");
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
    renderPng(output, folder / "ecke_og.png");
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
    renderPng(output, folder / "ecke_masse.png");
}

TEST(BathsuiteMountingPlans, EachWallGetsASheetOfTheShippedTemplateShowingOnlyItsOwnLayers)
{
    TempFolder folder;
    TempFolder home;
    const fs::path input = buildingCorner(folder.path(), false);
    const fs::path output = folder / "montageplaene.dxf";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), readText(scriptPath("bathsuite_mounting_plans.scr")),
                        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    const fs::path checker = fs::path(TVX_SOURCE_DIR) / "tests/e2e/scripts/check_layouts.py";
    if (!fs::exists("/usr/bin/python3"))
        return;
    const tvxtest::PythonRun run =
        tvxtest::runPythonChecker(checker, {output.string(), folder.path().string()});
    if (run.output.find("No module named 'ezdxf'") != std::string::npos)
        return;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // One sheet per wall, named after it, from the sheet chosen in the template: the corner wall
    // on the sheet of three views (front along its front side's normal, south-west, top), the
    // pre-wall on the single front view, looking from the room (-y). Every view has the other
    // walls' and the bodies' layers frozen; the dimensions lie on the sheets.
    EXPECT_NE(run.output.find("Installationswand 1-1|1:0.000,0.000,1.000:0|3:0.707,0.707,0.000:"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Installationswand 1-2|1:0.000,0.000,1.000:0|7:0.000,-1.000,0.000:"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(":0|dims=0"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("RENDER FAILED"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(folder / "Installationswand 1-1.png"));
}
