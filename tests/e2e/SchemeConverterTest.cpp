// SchemeConverter on the 3D connection example, on a fresh machine, with the calculation modules'
// stand-in holding a sanitary net of the example's ring line and washbasin: the net is
// calculated with "Berechnen", read and laid out with "Erstellen" (what is wrong with it
// reported, the scheme drawing said to be missing), and the configuration is kept in the
// drawing. A plan drawing gets the 3D-drawing message and no dialog.
#include "tests/e2e/CadhostRun.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const fs::path kExample = fs::path(TVX_SOURCE_DIR) / "examples" / "connect3d.dxf";
const fs::path kNet =
    fs::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/converter/connect3d-sanitary.tree";

TEST(SchemeConverterTest, TheNetOfTheExampleIsCalculatedAndRead)
{
    TempFolder folder;
    TempFolder home;
    const fs::path out = folder / "converted.dxf";
    const std::string script = "RNNETZ\n" + kNet.string() +
                               "\n"
                               "SchemeConverter\n"
                               "#dialog DlgSchemeConverter | @describe= | -\n"
                               "#dialog DlgSchemeConverter | Berechnen\n"
                               "#dialog DlgSchemeConverter | @describe= | -\n"
                               "#dialog DlgSchemeConverter | Erstellen\n"
                               "#dialog DlgSchemeConverter | Schliessen\n";
    const CadhostResult result =
        runCadhostFresh(folder, home.path(), script,
                        {"--module", TVX_CALCFAKE, "-i", kExample.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    // The dialog as the user sees it, before and after the calculation.
    EXPECT_TRUE(result.hasLine("Dialog \"DlgSchemeConverter\" \"Schemagenerator\""))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Status (static) = Rohrnetz muss berechnet werden."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Status (static) = Rohrnetz ist berechnet worden."))
        << result.transcript;
    // The net read: the component whose Id names nothing of the drawing and the link to an
    // unknown component reported, the open end of the ring line taken as it is.
    EXPECT_TRUE(result.hasLine("Bauteil 3: Id '99' nennt kein Objekt der Zeichnung."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("ConnId '77' nennt kein Bauteil des Rohrnetzes."))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("Rohrnetz gelesen: 3 Bauteile, 5 Anschlüsse, 1 Anlagen, "
                               "2 Fließwege, 3 Teilstrecken."))
        << result.transcript;
    // The net's first component is no block with connections: the plant gets no graph and the
    // layout places nothing.
    EXPECT_TRUE(result.hasLine("Schema angeordnet: 0 Stränge, 0 Symbole.")) << result.transcript;
    EXPECT_TRUE(result.hasLine("Die Schemazeichnung kann in dieser Version noch nicht erstellt "
                               "werden."))
        << result.transcript;

    // The configuration of the sanitary net is kept in the drawing.
    auto db = readDrawing(out);
    ASSERT_TRUE(db);
    TARVEXVARS store(db.get());
    CString record;
    ASSERT_TRUE(store.get("ScConfig_S", record, 0));
    const std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(record));
    ASSERT_TRUE(tree) << record.GetString();
    EXPECT_EQ(tree->GetName(), "Root");
    EXPECT_EQ(tree->GetIntLeafValue(nullptr, "Version", -1), 0);
    EXPECT_EQ(tree->GetIntLeafValue(nullptr, "NetType", -1), 0);
    EXPECT_EQ(independentCheck(out), "");
}

TEST(SchemeConverterTest, APlanDrawingGetsTheMessageAndNoDialog)
{
    TempFolder folder;
    TempFolder home;
    const CadhostResult result = runCadhostFresh(
        folder, home.path(), "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 0)\nSchemeConverter\n#msgbox OK\n",
        {"--module", TVX_CALCFAKE, "-i", kExample.string(), "-o", (folder / "plan.dxf").string()});
    EXPECT_TRUE(result.hasLine("Der Schemakonverter funktioniert nur in 3D-Zeichnungen."))
        << result.transcript << result.errors;
    EXPECT_FALSE(result.hasLine("DlgSchemeConverter")) << result.transcript;
}

} // namespace
