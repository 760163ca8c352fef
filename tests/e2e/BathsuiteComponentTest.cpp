// Products placed into a pre-wall in cadhost: a WC dragged onto the wall's face by its mounting
// slot with its module, the frame rebuilt around the module, the WC labelled and removed, a window
// drawn and framed; a cancelled placement leaves the product's block definition whole; a second
// WC whose module has no room beside the first ends the module checks once, the first left in
// place, while one with room is placed; a WC placed and labelled under a user coordinate system
// stands where the user put it.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

using namespace e2e;
namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

struct Reference {
    std::string name;
    Point3d position;
    double length = 0;
    std::string layer;
    std::string wallLink;
    std::vector<std::string> product;
    std::vector<std::pair<std::string, Point3d>> attributes;
};

// The shipped pre-wall (1200 long, 1150 high) stretched to 2400 x 1500; `handle` its body's.
void writeComponentWall(const fs::path& path, std::string& handle)
{
    auto drawing = readDrawing(fs::path(TVX_SOURCE_DIR) / "tests/fixtures/bathsuite/prewall.dxf");
    ASSERT_NE(drawing, nullptr);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::PolyFaceMesh> body(id, host::db::OpenMode::ForWrite);
        if (!body)
            continue;
        std::vector<Point3d> vertices = body->vertexPositions();
        for (Point3d& v : vertices) {
            if (v.x > 1600)
                v.x += 1200;
            if (v.z > 1000)
                v.z = 1500;
        }
        ASSERT_TRUE(body->setGeometry(vertices, body->faces()).ok());
        handle = body->handle().toString();
    }
    space.close();
    ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, path).ok());
}

std::vector<Reference> referencesOf(host::db::Database& drawing)
{
    std::vector<Reference> found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        Reference r{
            ref->blockName(), ref->position(), ref->scaleFactors().sx, ref->layer(), {}, {}, {}};
        for (const auto& item : ref->xData("TARVEX_IwEinricht"))
            if (item.code() == 1005)
                r.wallLink = item.asHandle().toString();
        for (const auto& item : ref->xData("TARVEX_PRODUCT"))
            if (item.code() == 1000)
                r.product.push_back(item.asString());
        for (ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute)
                r.attributes.emplace_back(attribute->tag(), attribute->position());
        found.push_back(r);
    }
    return found;
}

const Reference* find(const std::vector<Reference>& references, const std::string& name)
{
    for (const Reference& r : references)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Whether a profile of the length starts at the point.
bool hasProfile(const std::vector<Reference>& references, const Point3d& at, double length)
{
    for (const Reference& r : references)
        if (r.name == "Profil" && r.position.distanceTo(at) < 1e-6 &&
            (length <= 0 || std::abs(r.length - length) < 1e-6))
            return true;
    return false;
}

std::vector<std::string> attributeDefinitionsOf(host::db::Database& drawing, const char* block)
{
    std::vector<std::string> tags;
    const ObjectId id = drawing.findBlock(block);
    if (id.isNull())
        return tags;
    host::db::ObjectPtr<host::db::BlockTableRecord> record(id);
    for (ObjectId e : record->entityIds())
        if (host::db::ObjectPtr<host::db::AttributeDefinition> d(e); d)
            tags.push_back(d->tag());
    return tags;
}

// Each case runs cadhost with a fresh home on the stretched wall.
class BathsuiteComponent : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(writeComponentWall(input, wall)); }
    CadhostResult run(const std::string& script, const fs::path& output)
    {
        return runCadhostFresh(folder, home.path(), script,
                               {"-i", input.string(), "-o", output.string()});
    }

    // The wall dialog switches to the Montaro line; the product is placed on the wall's face at
    // x 1600 and its variant chosen in the variant list, as Montaro always asks; its module
    // slides to x 1600. The references of the drawing written.
    std::vector<Reference> placeInMontaro(const std::string& article, const fs::path& output)
    {
        placed = run("BP_InstallWall\n#dialog CVorwandDlg | Montaro=1 | Beenden\nBP_ShowCatalog\n"
                     "#dialog tvxCatalogDlg | Katalog=TALVO_MONTARO | Artikel=" +
                         article +
                         " | Waehlen\n"
                         "BP_InsertComponent\n1600,1800\n1600,1800\n#dialog CModulVariantenDlg | "
                         "OK\n1600,1800\n",
                     output);
        EXPECT_EQ(placed.status, 0) << placed.transcript << placed.errors;
        EXPECT_EQ(independentCheck(output), "");
        auto drawing = readDrawing(output);
        return drawing ? referencesOf(*drawing) : std::vector<Reference>{};
    }

    TempFolder folder;
    TempFolder home;
    const fs::path input = folder / "vorwand.dxf";
    std::string wall;
    CadhostResult placed; // the last run of `placeInMontaro`
};

TEST_F(BathsuiteComponent, AWcIsPlacedOnItsSlotFramedLabelledAndRemovedAndAWindowFramed)
{
    const fs::path output = folder / "fertig.dxf";
    // The drawing as it stands after the placement is saved into the test's folder.
    const fs::path placed = folder / "placed.dxf";
    std::string script = readText(scriptPath("bathsuite_component.scr"));
    const std::string save = "#save placed.dxf";
    script.replace(script.find(save), save.size(), "#save " + placed.string());
    const CadhostResult result = run(script, output);
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(placed), "");
    EXPECT_EQ(independentCheck(output), "");

    {
        auto drawing = readDrawing(placed);
        ASSERT_NE(drawing, nullptr);
        const std::vector<Reference> references = referencesOf(*drawing);
        // The WC's slot sits on the face at x 1600, 400 above the finished floor (100).
        const Reference* wc = find(references, "STV_WANDWC");
        ASSERT_NE(wc, nullptr);
        EXPECT_TRUE(wc->position.isEqualTo(Point3d(1600, 1800, 500)))
            << wc->position.x << "," << wc->position.y << "," << wc->position.z;
        ASSERT_FALSE(wc->attributes.empty());
        EXPECT_EQ(wc->attributes[0].first, "SWP1");
        EXPECT_TRUE(wc->attributes[0].second.isEqualTo(Point3d(1600, 1800, 500)));
        EXPECT_EQ(wc->product, (std::vector<std::string>{"TALV_STAV", "4510100"}));
        EXPECT_EQ(wc->wallLink, wall);
        EXPECT_NE(wc->layer.find("_BTZUB_"), std::string::npos) << wc->layer;
        // Its module stands on the wall face 105 above the finished floor, where it was slid.
        const Reference* module = find(references, "STV_WC112");
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(module->position.isEqualTo(Point3d(1600, 1800, 205)))
            << module->position.x << "," << module->position.y << "," << module->position.z;
        EXPECT_EQ(module->product, (std::vector<std::string>{"TALV_STAV", "4501120"}));
        EXPECT_EQ(module->wallLink, wall);
        EXPECT_NE(module->layer.find("_BEFEST_"), std::string::npos) << module->layer;
        // The frame was rebuilt around the module: holding verticals on the front axis (20
        // behind the face) 40 outside its edges (x 1350 and 1850).
        bool left = false;
        bool right = false;
        for (const Reference& r : references) {
            if (r.name != "Profil" || std::abs(r.position.y - 1820) > 1e-6 || r.wallLink != wall)
                continue;
            left = left || std::abs(r.position.x - 1310) < 1e-6;
            right = right || std::abs(r.position.x - 1890) < 1e-6;
        }
        EXPECT_TRUE(left);
        EXPECT_TRUE(right);
    }
    EXPECT_TRUE(result.hasLine("Wandgewicht Installationswand 1-1: ")) << result.transcript;

    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    const std::vector<Reference> references = referencesOf(*drawing);
    // Removed: the WC is gone, its module stays.
    EXPECT_EQ(find(references, "STV_WANDWC"), nullptr);
    ASSERT_NE(find(references, "STV_WC112"), nullptr);
    // The label is the product's name at the picked point on the storey's text layer.
    bool label = false;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing->modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::MText> text(id); text) {
            label = text->contents() == "Wand-WC" &&
                    text->location().isEqualTo(Point3d(1600, 1000, 0)) &&
                    text->layer().find("_TEXTE_") != std::string::npos;
        }
    EXPECT_TRUE(label);
    // The window replaced the body: the frame, linked to the new body, has a sill and a lintel
    // of 400 from the window's left edge (x 2600) on the front axis.
    const std::string body = find(references, "STV_WC112")->wallLink;
    EXPECT_NE(body, wall);
    EXPECT_TRUE(hasProfile(references, Point3d(2600, 1820, 300), 400));
    EXPECT_TRUE(hasProfile(references, Point3d(2600, 1820, 900), 400));
}

TEST_F(BathsuiteComponent, ACancelledPlacementLeavesTheBlockDefinitionWhole)
{
    const fs::path output = folder / "abgebrochen.dxf";
    // The script ends while the WC is being dragged: the placement is cancelled.
    const CadhostResult result = run(
        "BP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4510100 | Waehlen\n"
        "BP_InsertComponent\n1600,1800\n#drag 1500,1800\n",
        output);
    EXPECT_TRUE(result.hasLine("*Cancel*")) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(find(referencesOf(*drawing), "STV_WANDWC"), nullptr);
    EXPECT_EQ(attributeDefinitionsOf(*drawing, "STV_WANDWC"),
              (std::vector<std::string>{"SWP1", "BEZEICHNUNG"}));
}

TEST_F(BathsuiteComponent, InMontaroAWashbasinModuleStandsOnItsFrameFeet)
{
    const fs::path output = folder / "montaro.dxf";
    const std::vector<Reference> references = placeInMontaro("910620", output);
    ASSERT_FALSE(references.empty());
    // The washbasin at its mounting height (850) above the finished floor (100), its module on
    // the finished floor.
    const Reference* basin = find(references, "MON_WT");
    ASSERT_NE(basin, nullptr);
    EXPECT_TRUE(basin->position.isEqualTo(Point3d(1600, 1800, 950)));
    const Reference* module = find(references, "MON_WT112");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->position.isEqualTo(Point3d(1600, 1800, 100)));
    // The module's specialities ask for frame feet: half its width (250) and 20 to each side,
    // 40 above the raw floor, linked to the wall.
    std::vector<double> feet;
    for (const Reference& r : references)
        if (r.name == "Gestellfuss") {
            EXPECT_NEAR(r.position.y, 1800, 1e-6);
            EXPECT_NEAR(r.position.z, 40, 1e-6);
            EXPECT_EQ(r.wallLink, wall);
            feet.push_back(r.position.x);
        }
    std::sort(feet.begin(), feet.end());
    EXPECT_EQ(feet, (std::vector<double>{1330, 1870}));
}

TEST_F(BathsuiteComponent, InMontaroAWcElementGetsItsFixingAndItsPlateOnTheCladding)
{
    const fs::path output = folder / "montaro-wc.dxf";
    const std::vector<Reference> references = placeInMontaro("910610", output);
    ASSERT_FALSE(references.empty());
    // The WC element on the finished floor (100); its fixing drawing at the mounting height
    // (400) above it; the flush plate 1000 above the finished floor on the cladding (18 in
    // front of the wall face).
    const struct {
        const char* name;
        Point3d position;
    } expected[] = {{"MON_WANDWC", {1600, 1800, 500}},
                    {"MON_WC112", {1600, 1800, 100}},
                    {"WC_Befestigung", {1600, 1800, 500}},
                    {"MON_BP", {1600, 1782, 1100}}};
    for (const auto& row : expected) {
        SCOPED_TRACE(row.name);
        const Reference* r = find(references, row.name);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->position.isEqualTo(row.position))
            << r->position.x << "," << r->position.y << "," << r->position.z;
        EXPECT_EQ(r->wallLink, wall);
    }
}

TEST_F(BathsuiteComponent, InMontaroAWcElementIsFramedAroundItsModuleWithItsPlateOnTheCladding)
{
    const fs::path output = folder / "montaro-element.dxf";
    const std::vector<Reference> references = placeInMontaro("910710", output);
    ASSERT_FALSE(references.empty());
    // The element picked as the product is its variant's module: it is drawn once, where the
    // variant puts it (slid to x 1600, on the finished floor at 100) on the frame's layer, not
    // a second time on the accessories layer at the variant's height. Its flush plate stands
    // 1000 above that floor on the cladding, 18 in front of the wall face at y 1800, as the
    // plate of the WC's variant: not turned with the element and pushed 1000 along it.
    std::vector<const Reference*> elements;
    for (const Reference& r : references)
        if (r.name == "MON_WC112")
            elements.push_back(&r);
    ASSERT_EQ(elements.size(), 1u);
    const Reference* module = elements.front();
    EXPECT_TRUE(module->position.isEqualTo(Point3d(1600, 1800, 100)))
        << module->position.x << "," << module->position.y << "," << module->position.z;
    EXPECT_NE(module->layer.find("_BEFEST_"), std::string::npos) << module->layer;
    EXPECT_EQ(module->product, (std::vector<std::string>{"TALVO_MONTARO", "910710"}));
    EXPECT_EQ(module->wallLink, wall);
    const Reference* plate = find(references, "MON_BP");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->position.isEqualTo(Point3d(module->position.x, 1782, 1100)))
        << plate->position.x << "," << plate->position.y << "," << plate->position.z;
    EXPECT_EQ(plate->wallLink, wall);

    // Only the module counts for the frame: nothing overlaps, the checks pass at once and the
    // frame is built, with holding verticals standing on the front floor rail (z 40, on the front
    // profile axis at y 1838) 40 outside the module's edges (x 1350 and 1850).
    EXPECT_FALSE(placed.hasLine("außerhalb der Installationswand")) << placed.transcript;
    EXPECT_FALSE(placed.hasLine("überschneidet")) << placed.transcript;
    EXPECT_FALSE(placed.hasLine("bleiben, wo sie waren")) << placed.transcript;
    EXPECT_TRUE(placed.hasLine("Wandgewicht Installationswand 1-1: ")) << placed.transcript;
    EXPECT_TRUE(hasProfile(references, Point3d(1310, 1838, 40), 0));
    EXPECT_TRUE(hasProfile(references, Point3d(1890, 1838, 40), 0));
    checkDrawingAndPicture(output, "montaro-element.png");
}

TEST_F(BathsuiteComponent, LabellingSaysWhatWasPickedInstead)
{
    // Two blocks: one without product data, one naming an article no catalogue has.
    {
        auto drawing = readDrawing(input);
        ASSERT_NE(drawing, nullptr);
        host::db::ObjectPtr<host::db::SymbolTable> blocks(drawing->blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        const ObjectId block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("TEIL"));
        blocks.close();
        {
            host::db::ObjectPtr<host::db::BlockTableRecord> record(block,
                                                                   host::db::OpenMode::ForWrite);
            (void)record->appendEntity(
                std::make_unique<host::db::Line>(Point3d(-50, 0, 0), Point3d(50, 0, 0)));
        }
        (void)*drawing->appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(700, 700, 0), block));
        const ObjectId unknown = *drawing->appendToModelSpace(
            std::make_unique<host::db::BlockReference>(Point3d(500, 500, 0), block));
        host::db::ObjectPtr<host::db::BlockReference> ref(unknown, host::db::OpenMode::ForWrite);
        using host::db::TypedValue;
        ASSERT_TRUE(ref->setXData({TypedValue(1001, "TARVEX_PRODUCT"), TypedValue(1071, 1),
                                   TypedValue(1000, "TALV_STAV"), TypedValue(1000, "9999999")})
                        .ok());
        ref.close();
        ASSERT_TRUE(host::dxf::writeDxfFile(*drawing, input).ok());
    }
    const CadhostResult result = run("BP_Label\n1600,1800\n700,700\n500,500\n", folder / "l.dxf");
    EXPECT_TRUE(result.hasLine("Sie haben kein beschriftbares Bauteil ausgewählt."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Das Bauteil konnte nicht als Produkt erkannt werden."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine(
        "Das gewählte Produkt mit der Artikelnummer '9999999' wurde nicht gefunden."))
        << result.transcript;
}

// A new user's wall: free-standing, built with BP_InstallWall from (0,0) to (1000,0), 1500 high,
// its front face along y -185; the Stavik WC placed on it at x 500, saved, then placed there once
// more. The two 500 wide modules cannot both stand in the wall: moving the first one out of the
// way pushes it past the wall's end, and bringing it back pushes it into the second again.
TEST(BathsuiteComponentRoom, ASecondWcWithoutRoomEndsTheChecksOnceAndTheFirstStaysInPlace)
{
    TempFolder folder;
    TempFolder home;
    const fs::path first = folder / "first.dxf";
    const fs::path output = folder / "second.dxf";
    const std::string placeWc = "BP_InsertComponent\n500,-185\n500,-185\n500,-185\n";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(),
        "BP_InstallWall\n#dialog CVorwandDlg | Hoehe1=1500 | Hoehe2=1500 | Zeichnen\n0,0\n1000,0\n"
        "500,-500\n#dialog CVorwandDlg | Beenden\nBP_ShowCatalog\n#dialog tvxCatalogDlg | "
        "Katalog=TALV_STAV | Artikel=4510100 | Waehlen\n" +
            placeWc + "#save " + first.string() + "\n" + placeWc,
        {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(first), "");
    EXPECT_EQ(independentCheck(output), "");
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = result.transcript.find(text); at != std::string::npos;
             at = result.transcript.find(text, at + 1))
            ++n;
        return n;
    };
    // The check asks a few times, sees its corrections go round in a circle and gives up once.
    EXPECT_LE(count("überschneidet sich mit dem 2. Modul"), 2u) << result.transcript;
    EXPECT_EQ(count("Die Module bleiben, wo sie waren."), 1u);

    // The first WC and its module stay where they were.
    auto after = readDrawing(output);
    ASSERT_TRUE(after);
    for (const Reference& r : referencesOf(*after)) {
        if (r.name == "STV_WANDWC" || r.name == "STV_WC112") {
            EXPECT_NEAR(r.position.x, 500.0, 1e-6) << r.name;
        }
    }
}

// The bathroom example's first wall, 2400 long, built with BP_InstallWall: a WC at x 1800 and a
// second one at x 600 both find their room and are framed.
TEST(BathsuiteComponentRoom, ASecondWcWithRoomIsPlacedBesideTheFirst)
{
    TempFolder folder;
    TempFolder home;
    const fs::path output = folder / "bad.dxf";
    const fs::path input = fs::path(TVX_SOURCE_DIR) / "examples/bathroom.dxf";
    const CadhostResult result = runCadhostFresh(
        folder, home.path(),
        "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | Laenge1=2400 | "
        "Hoehe1=1500 | Hoehe2=1500 | Tiefe=200 | Zeichnen\n1200,0\n700\n#dialog CVorwandDlg | "
        "Beenden\nBP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4510100 | "
        "Waehlen\nBP_InsertComponent\n1800,-200\n1800,-200\n1800,-200\n"
        "BP_InsertComponent\n600,-200\n600,-200\n600,-200\n",
        {"-i", input.string(), "-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(independentCheck(output), "");
    EXPECT_FALSE(result.hasLine("überschneidet")) << result.transcript;
    EXPECT_FALSE(result.hasLine("keinen Platz"));
    auto drawing = readDrawing(output);
    ASSERT_NE(drawing, nullptr);
    std::vector<double> wcs;
    std::vector<double> modules;
    for (const Reference& r : referencesOf(*drawing)) {
        if (r.name == "STV_WANDWC")
            wcs.push_back(r.position.x);
        if (r.name == "STV_WC112")
            modules.push_back(r.position.x);
    }
    std::sort(wcs.begin(), wcs.end());
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(wcs, (std::vector<double>{600, 1800}));
    EXPECT_EQ(modules, (std::vector<double>{600, 1800}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A wall-hung WC put into a pre-wall and labelled while the user works in a system of their own:
// the wall typed, the WC's wall picked, its place along the wall given and its module slid, and
// the label's point typed, all in the user's system. Under "AlignUcs 0,0 90" the user's point
// x,y lies at world -y,x and what stands along the user's X axis stands along the world's Y axis;
// the same script in world coordinates draws as it always did. Each row is a run of its own from
// a fresh user folder.
namespace prewall_ucs {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kDegree = std::numbers::pi / 180.0;

// A free-standing pre-wall typed from 0,0 along the user's X axis, 1000 long and 1450 high, built
// up towards the user's -Y (its room face at user y -185); the Stavik wall WC chosen with the
// catalogue's mounting height 500, its wall picked on that face at x 500, its place along the
// wall and its module's place given at the same point; then labelled: the WC picked at its front,
// 540 before the face, and the label put at user 500,-1500.
const std::string kScript =
    "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Hoehe1=1450 | Hoehe2=1450 | "
    "Laenge1=1000 | Zeichnen\n0,0\n1,0\n500,-500\n#dialog CVorwandDlg | Beenden\n"
    "BP_ShowCatalog\n#dialog tvxCatalogDlg | Katalog=TALV_STAV | Artikel=4510100 | -\n"
    "#dialog CDlgMontageHeight | Montagehoehe=500 | -\n#dialog tvxCatalogDlg | Waehlen\n"
    "BP_InsertComponent\n500,-185\n500,-185\n500,-185\n"
    "BP_Label\n500,-725\n500,-1500\n\n";

struct PreWallRow {
    const char* name;
    const char* system;
    // Where the WC and its module stand, and the turn of what stands along the user's X axis.
    Point3d wc, module, label;
    double degrees;
};

void PrintTo(const PreWallRow& row, std::ostream* os)
{
    *os << row.name;
}

const PreWallRow kRows[] = {
    {"PreWallWorld", "", {500, -185, 500}, {500, -185, 0}, {500, -1500, 0}, 0},
    {"PreWallTurned", "AlignUcs\n0,0\n90\n", {185, 500, 500}, {185, 500, 0}, {1500, 500, 0}, 90},
};

class UserSystemPreWall : public testing::TestWithParam<PreWallRow> {};

TEST_P(UserSystemPreWall, TheWcAndItsLabelStandWhereTheUserPutThem)
{
    const PreWallRow& row = GetParam();
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / (std::string(row.name) + ".dxf");
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(), std::string(row.system) + kScript, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    e2e::checkDrawingAndPicture(out, std::string("ucs_") + row.name + ".png");

    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    // The WC's back faces the wall: its insertion turned by the system's turn from the world run's.
    const double turn = row.degrees * kDegree;
    const Vector3d alongUserX(std::cos(turn), std::sin(turn), 0);
    int wcs = 0;
    int modules = 0;
    int labels = 0;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        if (ObjectPtr<host::db::BlockReference> ref(id); ref) {
            const Point3d at = ref->position();
            // The blocks lie flat, their X axes along the wall, which runs along the user's X.
            const Vector3d xAxis = Vector3d::kXAxis.transformedBy(ref->blockTransform()).normal();
            if (ref->blockName() == "STV_WANDWC") {
                ++wcs;
                EXPECT_LT(at.distanceTo(row.wc), 1e-6) << at.x << "," << at.y << "," << at.z;
                EXPECT_TRUE(xAxis.isEqualTo(alongUserX) || xAxis.isEqualTo(-alongUserX))
                    << xAxis.x << "," << xAxis.y << "," << xAxis.z;
            } else if (ref->blockName() == "STV_WC112") {
                ++modules;
                EXPECT_NEAR(at.x, row.module.x, 1e-6);
                EXPECT_NEAR(at.y, row.module.y, 1e-6);
            }
        } else if (ObjectPtr<host::db::MText> text(id); text) {
            ++labels;
            EXPECT_LT(text->location().distanceTo(row.label), 1e-6)
                << text->location().x << "," << text->location().y;
            // The label reads along the user's X axis.
            EXPECT_TRUE(text->direction().normal().isEqualTo(alongUserX))
                << text->direction().x << "," << text->direction().y;
        }
    }
    EXPECT_EQ(wcs, 1);
    EXPECT_EQ(modules, 1);
    EXPECT_EQ(labels, 1);
}

INSTANTIATE_TEST_SUITE_P(UserCoordinateSystem, UserSystemPreWall, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace prewall_ucs
