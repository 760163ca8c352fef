// The planning tools' translation of texts on the storey the user works on (StoreySweep.h): a
// translated copy of the storey's text, dragged to a new point or set beside each text, lies on
// the text's storey layer and on its plane, stacked and side by side. A radiator of a plan whose
// storeys lie side by side, redrawn by the heating calculation while another storey is current,
// stays on its own storey. A scheme drawn at a corner picked in a coordinate system of the user's
// lands at that corner.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace storey_sweep_redraw {
namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// A text "Heizung" of the storey at 2500,5500 on the current layer, where the text tool writes.
const std::string kText = "TVXTEXT\nHeizung\n2500,5500\n";

// Where the created texts of the run reading `contents` stand.
std::vector<Point3d> textsReading(const SweepRun& run, const std::string& contents)
{
    std::vector<Point3d> found;
    for (const auto& made : run.created)
        if (host::db::ObjectPtr<host::db::Text> text(made.id);
            text && text->textString() == contents)
            found.push_back(text->position());
        else if (host::db::ObjectPtr<host::db::MText> note(made.id);
                 note && note->contents() == contents)
            found.push_back(note->location());
    return found;
}

const std::vector<Row> kRedrawRows = {
    {.name = "UEBERSETZUNG",
     .buttons = "DlgUebersetzung (Manuell)",
     .prepare = kText,
     .command = "#dialog DlgTranslation | Manuell=1 | Ueberschreiben=1 | OK\nUEBERSETZUNG\n"
                "2502,5499\n#drag 2600,6000\n2502,6499\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // The copy moved by the drag's 0,1000 on the storey's plane.
             const auto copies = textsReading(run, "heating");
             ASSERT_EQ(copies.size(), 1u) << run.result.transcript;
             EXPECT_TRUE(copies[0].isEqualTo({2500, 6500, run.floor}))
                 << copies[0].x << "," << copies[0].y << "," << copies[0].z;
         }},
    {.name = "UEBERSETZUNG_Copies",
     .buttons = "DlgUebersetzung (Automatisch, Kopieren)",
     .prepare = kText,
     .command = "#dialog DlgTranslation | Automatisch=1 | AlleObjekte=0 | Kopieren=1 | "
                "Position=Unten | OK\nUEBERSETZUNG\n2502,5499\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // The storey's text translated below itself, on its plane.
             const auto copies = textsReading(run, "heating");
             ASSERT_EQ(copies.size(), 1u) << run.result.transcript;
             EXPECT_NEAR(copies[0].x, 2500, 1e-6);
             EXPECT_LT(copies[0].y, 5500);
             EXPECT_NEAR(copies[0].z, run.floor, 1e-6);
         }},
};

// A heating surface as the heating calculation writes it: height 600, length `length`, depth 100,
// code "ABU", 850 W, room 0.12 Küche on storey 1; `redraw` asks for the radiator drawn last to be
// redrawn.
void writeHeatingSurface(const std::filesystem::path& file, int length, bool redraw)
{
    std::ostringstream gd;
    for (int k = 1; k <= 60; ++k) {
        std::string value = "0";
        if (k == 4)
            value = "1";
        else if (k == 5)
            value = "600";
        else if (k == 6 || k == 18 || k == 58)
            value = std::to_string(length);
        else if (k == 7)
            value = "100";
        else if (k == 25)
            value = "ABU";
        else if (k == 33)
            value = "850";
        gd << (k == 1 ? "" : ":") << value;
    }
    std::ofstream out(file);
    out << "<HEIZFLAECHE>\n\tExp=TARVEX:PK:Typ22:5.4:0\n\tGD=" << gd.str()
        << "\n\traumNrName=0.12:Küche:20:x:1\n";
    if (redraw)
        out << "\tRedraw=1\n";
    out << "</HEIZFLAECHE>\n";
}

// The handles the heating calculation was answered with, in order.
std::vector<std::string> answeredHandles(const std::string& transcript)
{
    std::vector<std::string> out;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag, leaf, handle;
        if (words >> tag >> leaf >> handle && tag == "Heizkoerper")
            out.push_back(handle);
    }
    return out;
}

// What model space holds, each entity as its kind, layer and extents rounded to 0.01 mm, sorted.
std::vector<std::string> modelSpaceShapes(host::db::Database& drawing)
{
    std::vector<std::string> shapes;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(drawing.modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        std::ostringstream shape;
        shape << entity->dxfName() << " " << entity->layer();
        if (const auto box = entity->getGeomExtents(); box.ok())
            for (const double v : {box->minPoint().x, box->minPoint().y, box->minPoint().z,
                                   box->maxPoint().x, box->maxPoint().y, box->maxPoint().z})
                shape << " " << std::round(v * 100) / 100;
        shapes.push_back(shape.str());
    }
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

} // namespace
} // namespace storey_sweep_redraw

// A plan of storeys side by side: the calculation's radiator is drawn on EG (a plan radiator,
// whose layer names its storey by the one current), then OG1 is made current and the calculation
// has it redrawn 200 longer. The radiator keeps its handle, EG's layer and its plane, and OG1 has
// nothing.
TEST(PlantoolsRedrawStoreys, APlanRadiatorRedrawnWithAnotherStoreyCurrentStaysOnItsOwn)
{
    namespace fs = std::filesystem;
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path first = folder / "heizflaeche.txt";
    const fs::path longer = folder / "heizflaeche-lang.txt";
    storey_sweep_redraw::writeHeatingSurface(first, 1000, false);
    storey_sweep_redraw::writeHeatingSurface(longer, 1200, true);
    const fs::path out = folder / "plan.dxf";
    const std::string script = "#desktop DlgDrawingMode | Nebeneinander=1\n"
                               "TvxGeschosse\nAktuell\nEG\n"
                               "HKZEICHNEN\n" +
                               first.string() +
                               "\n7500,900\n\n"
                               "TvxGeschosse\nAktuell\nOG1\n"
                               "HKZEICHNEN\n" +
                               longer.string() + "\n";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home, script, {"--module", TVX_SERVICECALLER, "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::vector<std::string> handles =
        storey_sweep_redraw::answeredHandles(result.transcript);
    ASSERT_EQ(handles.size(), 2u) << result.transcript;
    EXPECT_EQ(handles[0], handles[1]) << "the redraw keeps the radiator's handle";

    auto drawing = e2e::readDrawing(out);
    ASSERT_TRUE(drawing);
    const auto handle = host::db::Handle::fromString(handles[0]);
    ASSERT_TRUE(handle);
    host::db::ObjectPtr<host::db::BlockReference> radiator(drawing->getObjectId(*handle));
    ASSERT_TRUE(radiator);
    EXPECT_EQ(radiator->blockName(), "O_HK_0600_1200_100_ABU");
    EXPECT_EQ(e2e::sweep::storeyOfLayer(*drawing, radiator->layer()), "EG") << radiator->layer();
    EXPECT_NEAR(radiator->position().z, 0, 1e-6);
    EXPECT_EQ(e2e::independentCheck(out), "");
}

// The demo's heating scheme drawn again with "Zeichnen <" at a corner shown by the user: once at
// 5000,3000 in the world, once with a storey made current and the coordinate system moved to
// 1000,500, at 4000,2500 in it, which is the same world point. Both drawings hold the same scheme
// in the same place.
TEST(PlantoolsRedrawStoreys, ASchemeDrawnAtACornerInAMovedCoordinateSystemLandsThere)
{
    namespace fs = std::filesystem;
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path scheme = folder / "scheme.dxf";
    {
        const fs::path project =
            fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home, "PROJEKTSCHEMA\n" + project.string() + "\n0,0\n",
                                 {"--module", TVX_SCHEME_EXAMPLE, "-o", scheme.string()});
        ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    }
    const auto drawAt = [&](const std::string& name, const std::string& before,
                            const std::string& corner) {
        const fs::path out = folder / name;
        const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n" + before +
                                   "#desktop press bnSchemaAssistentH\n"
                                   "#dialog DlgSchemeGenerator | Einfuegepunkt=1 | Zeichnen\n" +
                                   corner +
                                   "\n"
                                   "#dialog DlgSchemeGenerator | Beenden\n";
        const e2e::CadhostResult result =
            e2e::runCadhostFresh(folder, home, script, {"-i", scheme.string(), "-o", out.string()});
        EXPECT_EQ(result.status, 0) << result.transcript << result.errors;
        EXPECT_TRUE(result.hasLine("Position der linken unteren Ecke zeigen: " + corner))
            << result.transcript;
        EXPECT_EQ(e2e::independentCheck(out), "");
        auto drawing = e2e::readDrawing(out);
        return drawing ? storey_sweep_redraw::modelSpaceShapes(*drawing)
                       : std::vector<std::string>{};
    };
    const auto world = drawAt("world.dxf", "", "5000,3000");
    const auto moved =
        drawAt("moved.dxf", "TvxGeschosse\nAktuell\nEG\nUCS\n1000,500\n", "4000,2500");
    ASSERT_FALSE(world.empty());
    EXPECT_EQ(moved, world);
}

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsRedraw, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_redraw::kRedrawRows)),
                         storeySweepName);
[[maybe_unused]] const bool kPlantoolsRedrawTable = tables::addTable("PlantoolsRedraw", [] {
    return storeyTableRows(storey_sweep_redraw::kRedrawRows, Case::UpperStacked);
});
} // namespace e2e::sweep
