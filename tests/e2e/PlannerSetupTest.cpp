// cadhost as a new planner uses it on a new drawing: the ventilation trade and a duct medium
// chosen on the framework's page, a KANAL run, the template storeys made a two-storey plan, a
// room contour entered on the upper storey, a storey renamed and removed; the drawing saved,
// reopened and plotted, and refused changes that leave it as it was.
#include "tests/e2e/CadhostRun.h"
#include "tests/support/Prerequisites.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

// Everything a user starts with is chosen through the desktop and the command line.
const char* const kPlanScript =
    // A new drawing has no medium: KANAL asks for one. Trade and medium are chosen on the
    // framework's page, then a duct run of three points is drawn.
    "KANAL\n"
    "#desktop SelectMedien | Gewerk=Lüftung | Medium=Zuluft\n"
    "KANAL\n0,0\n5000,0\n5000,3000\n\n"
    // The template's upper storeys go; the ground floor becomes 2800 high on the height page.
    "TvxGeschosse\nEntfernen\nOG1\n"
    "TvxGeschosse\nEntfernen\n2. Obergeschoss\n"
    "TvxGeschosse\nEntfernen\nDG\n"
    "#desktop SelectGeschossHoehe | Höhe=2800 | Übernehmen\n"
    "TvxGeschosse\nNeu\n1. OG\n2800\n2800\n"
    "#desktop Geschosse | Geschosse=1. OG | Aktivieren\n"
    // Storeys stacked: the room stands at the storey's height.
    "#desktop DlgDrawingMode | Uebereinander=1\n"
    "#dialog CDlgRoomData | Nr=1.01 | Bezeichnung=Büro | OK\n"
    "InputRoomContour\n0,0\n6000,0\n6000,4000\n0,4000\nSchließen\n3000,2000\n"
    "TvxGeschosse\nUmbenennen\nKellergeschoss\nKeller\nUG\n"
    "TvxGeschosse\nEntfernen\nKeller\n";

struct StoreyRow {
    std::string key;
    std::string name;
    double elevation;
    double height;
    bool operator==(const StoreyRow&) const = default;
};

std::vector<StoreyRow> storeys(host::db::Database& db)
{
    std::vector<StoreyRow> rows;
    for (const tvxGeschossRecord& s : tvxGeschossManager::instance().getAll(&db))
        rows.push_back({s.layerKey.str(), s.designation.str(), s.elevation, s.height});
    return rows;
}

// The entities of model space, counted by layer.
std::map<std::string, int> entitiesByLayer(host::db::Database& db)
{
    std::map<std::string, int> counts;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds())
        if (ObjectPtr<host::db::Entity> entity(id); entity)
            ++counts[entity->layer()];
    return counts;
}

bool hasLine(host::db::Database& db, const Point3d& a, const Point3d& b, const std::string& layer)
{
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Line> line(id);
        if (!line || line->layer() != layer)
            continue;
        if ((line->start().distanceTo(a) < 1e-6 && line->end().distanceTo(b) < 1e-6) ||
            (line->start().distanceTo(b) < 1e-6 && line->end().distanceTo(a) < 1e-6))
            return true;
    }
    return false;
}

std::vector<std::string> layerNames(host::db::Database& db)
{
    std::vector<std::string> names;
    ObjectPtr<host::db::SymbolTable> layers(db.layerTableId());
    for (ObjectId id : layers->liveRecordIds())
        if (ObjectPtr<host::db::SymbolTableRecord> layer(id); layer)
            names.push_back(layer->name());
    return names;
}

// The two-storey plan made by the script in a fresh home; fails the test when the run did.
void makePlan(const e2e::TempFolder& folder, const fs::path& home, const fs::path& output)
{
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, kPlanScript, {"-o", output.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("not used")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Wählen Sie ein passendes Medium aus.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Aktives Gewerk: Lüftung.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Aktives Medium: Zuluft.")) << result.transcript;
    EXPECT_TRUE(
        result.hasLine("Geschoss \"1. OG\" (Kürzel 1OG) angelegt: Kote 2800, Höhe 2800 mm."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Geschoss \"Kellergeschoss\" heißt jetzt \"Keller\" (Kürzel UG)."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Geschoss \"Keller\" gelöscht.")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(output), "");
}

TEST(PlannerSetup, ADuctAndATwoStoreyRoomPlanMadeByHandAreKeptOverSaveAndReopen)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    makePlan(folder, home.path(), plan);
    if (::testing::Test::HasFatalFailure())
        return;

    const auto drawing = e2e::readDrawing(plan);
    ASSERT_NE(drawing, nullptr);
    host::db::Database& db = *drawing;
    EXPECT_EQ(storeys(db), (std::vector<StoreyRow>{{"EG", "Erdgeschoss", 0, 2800},
                                                   {"1OG", "1. OG", 2800, 2800}}));
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(&db), CString("1OG"));
    EXPECT_EQ(tvxGewerkeManager::instance().getActDictkuerzel(&db), CString("L"));
    EXPECT_EQ(tvxMedienManager::instance().getActDictkuerzel(&db), CString("ZUL"));

    // The duct on the ground floor's supply-air layer: 500 wide, drawn in 2000 long pieces
    // along x, its end 3000 up at x 5000.
    const std::string duct = "EG_1_L_GR_ZEICHNEN_ZUL";
    EXPECT_TRUE(hasLine(db, Point3d(0, 250, 0), Point3d(2000, 250, 0), duct));
    EXPECT_TRUE(hasLine(db, Point3d(0, -250, 0), Point3d(2000, -250, 0), duct));
    EXPECT_TRUE(hasLine(db, Point3d(4750, 3000, 0), Point3d(5250, 3000, 0), duct));

    // The room on the upper storey's contour layer, at its height.
    int rooms = 0;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        tvxDbContourArea area;
        if (!area.open(id))
            continue;
        ++rooms;
        ObjectPtr<host::db::Entity> entity(id);
        EXPECT_EQ(entity->layer(), "1OG_1_A_GR_RAUMKONT_$OHNE$");
        const std::vector<Point3d> expected{
            {0, 0, 2800}, {6000, 0, 2800}, {6000, 4000, 2800}, {0, 4000, 2800}};
        const std::vector<Point3d> outline = area.outline();
        ASSERT_EQ(outline.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_LT(outline[i].distanceTo(expected[i]), 1e-6) << i;
    }
    EXPECT_EQ(rooms, 1);
    // No layer is named after a storey that is gone.
    for (const std::string& name : layerNames(db))
        for (const char* gone : {"KG_", "UG_", "OG1_", "OG2_", "DG_"})
            EXPECT_NE(name.rfind(gone, 0), 0u) << name;

    // Reopened: the lists and pages show the same, and the plan is printed from the desktop.
    const fs::path pdf = folder / "plan.pdf";
    const e2e::CadhostResult reopened = e2e::runCadhostFresh(
        folder, home.path(),
        "TvxGeschosse\n\nTvxMedien\n\n#desktop show Geschosse\n#desktop show SelectMedien\n"
        "#file " +
            pdf.string() + "\n#desktop press bnPlot\n",
        {"-i", plan.string(), "-o", (folder / "plan2.dxf").string()});
    ASSERT_EQ(reopened.status, 0) << reopened.transcript << reopened.errors;
    for (const char* line :
         {"  EG Erdgeschoss, Kote 0, Höhe 2800 mm\n", "* 1OG 1. OG, Kote 2800, Höhe 2800 mm\n",
          "* L Lüftung: ZUL Zuluft *, ABL Abluft", "Aktives Medium: ZUL Zuluft\n",
          "  Aktuell (static) = Aktuelles Geschoss: 1. OG (1OG), Kote 2800, Höhe 2800 mm\n",
          "  Medium (combo) = Zuluft\n", "  Layer (static) = 1OG_1_L_GR_ZEICHNEN_ZUL\n",
          "Command: _plot\n"})
        EXPECT_TRUE(reopened.hasLine(line)) << line << reopened.transcript;
    // Stacked storeys show the current one only: the room, 6 x 4 m, at 1:50 on A4 across.
    EXPECT_TRUE(reopened.hasLine("Plotted to " + pdf.string() + ": A4 297 x 210 mm at 1:50."))
        << reopened.transcript;
    const std::string content = e2e::readText(pdf);
    EXPECT_EQ(content.rfind("%PDF", 0), 0u);
    EXPECT_TRUE(tvxtest::haveTool("pdftotext")) << "the plot cannot be read back";
    const fs::path text = folder / "plan.txt";
    ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
    const std::string shown = e2e::readText(text);
    EXPECT_NE(shown.find("Büro"), std::string::npos) << shown;
    EXPECT_NE(shown.find("M 1:50"), std::string::npos) << shown;
    if (const char* keep = std::getenv("TVX_KEEP_PDF"))
        fs::copy_file(pdf, fs::path(keep), fs::copy_options::overwrite_existing);
}

TEST(PlannerSetup, RefusedChangesAreSaidAndLeaveTheDrawingAsItWas)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path plan = folder / "plan.dxf";
    makePlan(folder, home.path(), plan);
    if (::testing::Test::HasFatalFailure())
        return;
    const fs::path after = folder / "after.dxf";
    const e2e::CadhostResult result = e2e::runCadhostFresh(
        folder, home.path(),
        // Into the upper storey; a name the ground floor has; the storey that holds the duct;
        // a medium the drawing lacks (typed on the page) and one of another trade; the storey
        // page while a pipe line is drawn (the line is then given up and its layer taken back).
        "TvxGeschosse\nNeu\nZwischengeschoss\n4000\n2800\n"
        "TvxGeschosse\nNeu\nerdgeschoss\n9000\n2800\n"
        "TvxGeschosse\nEntfernen\nErdgeschoss\n"
        "#desktop SelectMedien | Medium=Wasser\n"
        "TvxMedien\nMedium\nVorlauf\n"
        "LEITUNG\n0,0\n#desktop Geschosse | Geschosse=Erdgeschoss | Aktivieren\n#esc\nU\n",
        {"-i", plan.string(), "-o", after.string()});
    EXPECT_EQ(result.status, 1) << "refused commands count as failed";
    for (const char* message :
         {"Das Geschoss von 4000 bis 6800 mm überschneidet das Geschoss \"1. OG\" (2800 bis "
          "5600 mm).",
          "Ein Geschoss mit dem Namen \"erdgeschoss\" gibt es bereits.",
          "Ein Medium \"Wasser\" gibt es in der Zeichnung nicht.",
          "Das Medium \"Vorlauf\" gehört nicht zum Gewerk \"Lüftung\".",
          "Das Element \"Geschosse\" ist gesperrt."}) {
        EXPECT_TRUE(result.hasLine(message)) << message << result.transcript;
        EXPECT_NE(result.errors.find(message), std::string::npos) << message;
    }
    EXPECT_EQ(e2e::independentCheck(after), "");

    const auto before = e2e::readDrawing(plan);
    const auto kept = e2e::readDrawing(after);
    ASSERT_TRUE(before && kept);
    // The duct's lines, arcs, fills and labels all stand on the ground floor's layers.
    int onGroundFloor = 0;
    for (const auto& [layer, count] : entitiesByLayer(*before))
        onGroundFloor += layer.rfind("EG_", 0) == 0 ? count : 0;
    EXPECT_GT(onGroundFloor, 3);
    const std::string held = "Das Geschoss \"Erdgeschoss\" enthält noch " +
                             std::to_string(onGroundFloor) + " Objekte und wird nicht gelöscht.";
    EXPECT_TRUE(result.hasLine(held)) << held << result.transcript;
    EXPECT_EQ(storeys(*kept), storeys(*before));
    for (frame3d::LayerPart part : frame3d::kAllLayerParts)
        EXPECT_EQ(frame3d::managerOf(part).getActDictkuerzel(kept.get()),
                  frame3d::managerOf(part).getActDictkuerzel(before.get()));
    EXPECT_EQ(entitiesByLayer(*kept), entitiesByLayer(*before));
    EXPECT_EQ(layerNames(*kept), layerNames(*before));
}

} // namespace
