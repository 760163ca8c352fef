// The drainage generator as a user runs it in cadhost: a flat roof of two areas picked in the
// drawing, a hall roof selected and given its heights, collector, connection and ground pipes
// drawn with clicks on the canvas, the balance read, the height check refusing first and the net
// then stored in the drawing; ten steps undone bring the document back to its empty start.
#include "tests/e2e/CadhostRun.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string storedDrainage(const fs::path& drawing)
{
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return "(no drawing)";
    TARVEXVARS store(db.get());
    CString text;
    if (!store.get("DrainageDefinition", text, 0))
        return "(none)";
    return text.str();
}

int drainageCount(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Two roof areas picked as closed outlines: a hall of 12 m × 8 m and an annex of 8 m × 5 m
// beside it.
const char* const kDrainageRoofs = "EntwGenerator\n"
                                   "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
                                   "0,0\n12000,0\n12000,8000\n0,8000\nSchließen\n"
                                   "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
                                   "12000,0\n20000,0\n20000,5000\n12000,5000\n12000,0\n";

// One pipe drawn on the canvas: the button, then clicks at model points, then Enter.
std::string drainagePipe(const char* button, std::initializer_list<const char*> points)
{
    std::string out = std::string("#dialog DrainageGenerator | ") + button + "\n";
    for (const char* p : points)
        out += std::string("#dialog DrainageGenerator | @point=") + p + " | -\n";
    return out + "#dialog DrainageGenerator | @key=Enter | -\n";
}

} // namespace

TEST(DrainageGenerator, AFlatRoofOfTwoAreasIsPlannedBalancedAndStored)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path picture = folder / "net.svg";
    const fs::path out = folder / "drainage.dxf";

    std::string script = kDrainageRoofs;
    // The hall selected by a click on its upper edge; its name and heights typed in.
    script += "#dialog DrainageGenerator | @point=6000,8000 | Bezeichnung=Halle | "
              "Dachhöhe, über 0=3000 | -\n";
    // A roof drain chosen in the roof drain dialog and clicked onto the hall where its connecting
    // pipe will start; Escape ends the placing.
    script += "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
              "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | Zeichnen <\n"
              "#dialog DrainageGenerator | @point=4000,6000 | -\n"
              "#dialog DrainageGenerator | @key=Escape | -\n";
    script += drainagePipe("Sammelleitung zeichnen", {"2000,4000", "10000,4000"});
    script += drainagePipe("Sammelleitung zeichnen", {"14000,2500", "18000,2500"});
    script += drainagePipe("Anbindeleitung zeichnen", {"4000,6000", "4000,4000"});
    script += drainagePipe("Anbindeleitung zeichnen", {"8000,6000", "8000,4000"});
    script += drainagePipe("Anbindeleitung zeichnen", {"16000,4000", "16000,2500"});
    script += drainagePipe("Grundleitung zeichnen", {"10000,4000", "10000,-2000"});
    // A pipe of one point adds nothing and records no step.
    script += drainagePipe("Anbindeleitung zeichnen", {"6000,2000"});
    script += drainagePipe("Grundleitung zeichnen", {"18000,2500", "18000,-2000"});
    // The hall's collector and ground pipe need heights below the roof: the check refuses.
    script += "#dialog DrainageGenerator | @describe=1 | Zeichnen <\n"
              "#msgbox OK\n"
              "#dialog DrainageGenerator | Sammelleitung, bezogen auf Dach=500 | "
              "Grundleitungshöhe=1000 | -\n";
    // The annex's own heights, then stored.
    script += "#dialog DrainageGenerator | @point=16000,5000 | Dachhöhe, über 0=3000 | "
              "Sammelleitung, bezogen auf Dach=400 | Grundleitungshöhe=1000 | "
              "@picture=" +
              picture.string() + " | Zeichnen <\n";
    script += "#dialog DrainageGenerator | Beenden\n";

    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    // The hall's balance: 96 m², 300 l/(s·ha), C 1: 2.88 l/s against the D 70 of 6 l/s at 55 mm,
    // taken at 80 % for pressure drainage: 4.8 l/s, 167 %.
    EXPECT_TRUE(result.hasLine("Dachfläche: 96 m²")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Dachleistung: 2.9 l/s")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Ablaufleistung: 4.8 l/s")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Deckungsgrad: 167 %"));
    EXPECT_TRUE(result.hasLine("Bezeichnung (edit) = Halle")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Eine der angegebenen Höhen ist unzulässig.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Symbol: Nordal D 70 Druckablauf DN 70")) << result.transcript;
    EXPECT_FALSE(result.hasLine("Sollen die letzten")) << "stored: nothing left to ask";

    const std::string stored = storedDrainage(out);
    ASSERT_NE(stored.find("<Root>"), std::string::npos) << stored;
    EXPECT_EQ(drainageCount(stored, "<Roof>"), 2) << stored;
    EXPECT_NE(stored.find("Halle"), std::string::npos);
    EXPECT_EQ(e2e::independentCheck(out), "");

    // The canvas: roofs and pipes in their colours.
    const std::string svg = e2e::readText(picture);
    EXPECT_NE(svg.find("#0000ff"), std::string::npos) << "collector pipes in blue";
    EXPECT_NE(svg.find("#a52a2a"), std::string::npos) << "ground pipes in brown";
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") == 0) {
        const fs::path png = fs::path(picture).replace_extension(".png");
        const std::string command =
            "rsvg-convert -b white -o '" + png.string() + "' '" + picture.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        if (const char* keep = std::getenv("TVX_KEEP_PNG_DIR"))
            fs::copy_file(png, fs::path(keep) / "drainage_generator.png",
                          fs::copy_options::overwrite_existing);
    }
}

TEST(DrainageGenerator, TenStepsUndoneReturnTheDocumentToItsStart)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);

    // The empty document as the generator stores it.
    const fs::path empty = folder / "empty.dxf";
    e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home,
                             "EntwGenerator\n#dialog DrainageGenerator | Zeichnen <\n"
                             "#dialog DrainageGenerator | Beenden\n",
                             {"-o", empty.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    const std::string start = storedDrainage(empty);
    ASSERT_NE(start.find("<Root>"), std::string::npos) << start;

    // Two roofs and eight pipes are ten steps; all undone, one redone and undone again.
    std::string script = kDrainageRoofs;
    script += drainagePipe("Sammelleitung zeichnen", {"2000,4000", "10000,4000"});
    script += drainagePipe("Sammelleitung zeichnen", {"14000,2500", "18000,2500"});
    for (const char* x : {"3000", "5000", "7000", "9000"}) {
        const std::string from = std::string(x) + ",6000";
        const std::string to = std::string(x) + ",4000";
        script += drainagePipe("Anbindeleitung zeichnen", {from.c_str(), to.c_str()});
    }
    script += drainagePipe("Grundleitung zeichnen", {"10000,4000", "10000,-2000"});
    script += drainagePipe("Grundleitung zeichnen", {"18000,2500", "18000,-2000"});
    for (int i = 0; i < 10; ++i)
        script += "#dialog DrainageGenerator | Rückgängig\n";
    script += "#dialog DrainageGenerator | @describe=1 | Wiederherstellen\n"
              "#dialog DrainageGenerator | Rückgängig\n"
              "#dialog DrainageGenerator | @describe=1 | Zeichnen <\n"
              "#dialog DrainageGenerator | Beenden\n";
    const fs::path out = folder / "undone.dxf";
    result = e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(storedDrainage(out), start);
    // After the tenth undo nothing is left to undo; the redo was possible.
    EXPECT_TRUE(result.hasLine("Rückgängig (button) = Rückgängig [disabled]")) << result.transcript;
    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(DrainageGenerator, OutlinesAreCheckedAndTheNetGoesThroughAFileAndBack)
{
    e2e::TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path file = folder / "halle.drainage";
    const fs::path out = folder / "kept.dxf";
    const std::string script =
        "EntwGenerator\n"
        // A point taken back with Zurück, then a 10 m square closed.
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n7000,0\nZurück\n10000,0\n10000,10000\n0,10000\nSchließen\n"
        // A bow tie and an outline that notches through its first edge are refused.
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n10000,10000\n10000,0\n0,10000\nSchließen\n"
        "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
        "0,0\n10000,0\n10000,10000\n6000,10000\n5000,-3000\n4000,10000\n0,10000\nSchließen\n"
        "#dialog DrainageGenerator | Speichern...\n"
        "#file " +
        file.string() +
        "\n"
        // A new document asks first; the saved one is loaded back.
        "#dialog DrainageGenerator | Neu\n"
        "#msgbox YES\n"
        "#dialog DrainageGenerator | Laden...\n"
        "#file " +
        file.string() +
        "\n"
        "#dialog DrainageGenerator | Beenden\n"
        "#msgbox YES\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home, script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("Aktuelles Entwässerungsnetz verwerfen?")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Sollen die letzten Änderungen übernommen werden?"));
    ASSERT_TRUE(fs::exists(file));

    const std::string stored = storedDrainage(out);
    EXPECT_EQ(drainageCount(stored, "<Roof>"), 1) << stored;
    std::string saved = e2e::readText(file);
    if (saved.rfind("\xEF\xBB\xBF", 0) == 0) // the file starts with its byte order mark
        saved.erase(0, 3);
    EXPECT_EQ(stored, saved) << "the file's net is the one kept";
    EXPECT_NE(stored.find("10000"), std::string::npos);
    EXPECT_EQ(stored.find("7000"), std::string::npos) << "the point taken back is gone";
    EXPECT_EQ(e2e::independentCheck(out), "");
}
