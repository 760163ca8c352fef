// The suite's own installation data found empty or missing, through cadhost from a fresh user
// folder on a copy of the stage: the manifold type table, the slot-planning legend drawing, the
// duct material file of the dimensioning aid. Each is named, nothing is drawn from it, and the
// dimensioning aid's refusals show the stop icon.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace installed_data_refusals {
namespace {

namespace fs = std::filesystem;

// A copy of the stage whose data file `relative` holds `text`; with `remove` it is gone.
fs::path stageWith(const e2e::TempFolder& folder, const std::string& relative,
                   const std::string& text, bool remove = false)
{
    const fs::path stage = folder / "stage";
    fs::copy(fs::path(TVX_CADHOST).parent_path(), stage, fs::copy_options::recursive);
    const fs::path file = stage / relative;
    if (remove)
        fs::remove(file);
    else
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return stage / fs::path(TVX_CADHOST).filename();
}

std::size_t modelSpaceCount(const fs::path& drawing)
{
    auto db = e2e::readDrawing(drawing);
    EXPECT_TRUE(db);
    if (!db)
        return 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId());
    return model->entityIds().size();
}

// A drawing with nothing in it, as a DXF file.
std::string emptyDrawing(const e2e::TempFolder& folder)
{
    const fs::path path = folder / "leer.dxf";
    host::db::Database db;
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return e2e::readText(path);
}

// VERTEILER with a type table of no rows: an empty file, and one with its title and sections
// but no row in them. The table is named when the dialog opens and again when drawing is asked
// for, and no manifold of 0 kW is drawn.
TEST(InstalledDataRefusals, AnEmptyManifoldTypeTableIsNamedAndNothingIsDrawn)
{
    const std::pair<const char*, std::string> tables[] = {
        {"empty file", ""},
        {"sections without rows", "Tarvex Desktop Verteilergenerierung\nKOMPAKTVERTEILER:\nENDE\n"
                                  "KOMPAKTVERTEILERISO:\nENDE\nRUNDROHRVERTEILER:\nENDE\n"}};
    for (const auto& [what, text] : tables) {
        SCOPED_TRACE(what);
        e2e::TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home);
        const fs::path cadhost = stageWith(folder, "Data/2D-Rohr/Verteiler.par", text);
        const fs::path out = folder / "verteiler.dxf";
        const std::string script =
            "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n"
            "VERTEILER\n"
            "#dialog DlgVerteilerAufbau | Stutzen1\n"
            "#dialog DlgVerteilerStutzen | Bezeichnung=Heizkreis 1 Vorlauf | Leistung=40 | "
            "Dimension=50 | OK\n"
            "#dialog DlgVerteilerAufbau | Zeichnen\n"
            "#dialog DlgVerteilerAufbau | OK\n";
        const e2e::CadhostResult run =
            e2e::runCadhostFreshAt(cadhost, folder, home, script, {"-o", out.string()});
        const std::string named = "Die Verteiler-Typdatei " + (folder / "stage/Data/").string() +
                                  "2D-Rohr\\Verteiler.par enthält keine Verteilertypen.";
        std::size_t times = 0;
        for (std::size_t at = run.transcript.find(named); at != std::string::npos;
             at = run.transcript.find(named, at + 1))
            ++times;
        EXPECT_EQ(times, 2u) << "on opening and on drawing\n" << run.transcript << run.errors;
        // The socket's load is checked against no type (0 kW), but no manifold is drawn.
        EXPECT_FALSE(run.hasLine("Anfangspunkt für den Verteiler")) << run.transcript;
        EXPECT_EQ(modelSpaceCount(out), 0u);
        EXPECT_EQ(e2e::independentCheck(out), "");
    }
}

// LEGENDE "SChlitzplanung" draws its title over the prepared legend drawing "Tools\SLegende":
// missing, empty or a drawing of nothing, it is named, nothing is drawn and the command fails.
TEST(InstalledDataRefusals, AMissingOrEmptySlotLegendIsNamedAndTheLegendFails)
{
    struct Case {
        const char* what;
        bool remove;
        bool emptyDxf;
        const char* said;
    };
    const Case cases[] = {{"missing", true, false, "fehlt."},
                          {"empty file", false, false, "kann nicht gelesen werden"},
                          {"drawing of nothing", false, true, "ist leer."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home);
        const fs::path cadhost = stageWith(folder, "Data/Tools/SLegende.dxf",
                                           c.emptyDxf ? emptyDrawing(folder) : "", c.remove);
        const fs::path out = folder / "legende.dxf";
        const e2e::CadhostResult run = e2e::runCadhostFreshAt(
            cadhost, folder, home, "LEGENDE\nSChlitzplanung\n30000,5000\n", {"-o", out.string()});
        EXPECT_EQ(run.status, 1) << run.transcript << run.errors;
        EXPECT_TRUE(run.hasLine("Der Legendenblock ")) << run.transcript;
        EXPECT_TRUE(run.hasLine("SLegende")) << run.transcript;
        EXPECT_TRUE(run.hasLine(c.said)) << run.transcript;
        EXPECT_EQ(modelSpaceCount(out), 0u) << "not even the title";
        EXPECT_EQ(e2e::independentCheck(out), "");
    }
}

// DIMHILFE's refusals are stops: an air flow of 0 for the velocity and for the sizes, a velocity
// of 0 for the air flow; without its material file the file and the cross-section of no size.
TEST(InstalledDataRefusals, TheDimensioningAidsRefusalsShowTheStopIcon)
{
    {
        e2e::TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home);
        const std::string script =
            "DIMHILFE\n"
            "#dialog DlgDimHelp | Volumenstrom=0 | BerechnenGeschwindigkeit\n"
            "#dialog DlgDimHelp | Volumenstrom=1000 | Geschwindigkeit=0 | "
            "BerechnenVolumenstrom\n"
            "#dialog DlgDimHelp | Volumenstrom=0 | Geschwindigkeit=4 | "
            "BerechnenAbmessungen\n"
            "#dialog DlgDimHelp | Cancel\n";
        const e2e::CadhostResult run = e2e::runCadhostFresh(folder, home, script, {});
        const auto count = [&](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = run.transcript.find(text); at != std::string::npos;
                 at = run.transcript.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("[TARVEX] (16) Ungültige Luftmenge!"), 2u) << run.transcript;
        EXPECT_EQ(count("[TARVEX] (16) Ungültige Geschwindigkeit!"), 1u) << run.transcript;
        EXPECT_EQ(count("(48) Ungültig"), 0u) << run.transcript;
    }
    {
        e2e::TempFolder folder;
        const fs::path home = folder / "home";
        fs::create_directories(home);
        const fs::path cadhost = stageWith(folder, "Data/Duct/2dKanal.mat", "");
        const std::string script =
            "DIMHILFE\n"
            "#dialog DlgDimHelp | Volumenstrom=1000 | BerechnenGeschwindigkeit\n"
            "#dialog DlgDimHelp | Cancel\n";
        const e2e::CadhostResult run = e2e::runCadhostFreshAt(cadhost, folder, home, script, {});
        EXPECT_TRUE(run.hasLine("[TARVEX] (16) Materialdatei konnte nicht geladen werden!"))
            << run.transcript;
        EXPECT_TRUE(run.hasLine("[TARVEX] (16) Ungültiger Querschnitt!")) << run.transcript;
    }
}

} // namespace
} // namespace installed_data_refusals
