// The pre-wall tools' commands on the storey the user works on: each command of the bathsuite
// group that makes objects from a pick or a dialog run through cadhost on OG1 and on KG of a
// stacked drawing and on OG1 of a plan whose storeys lie side by side (StoreySweep.h). The
// commands that work on a pre-wall find one on every storey, drawn there with the storey current.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <vector>

namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;

// A free-standing pre-wall 1000 long (the most a part-height free-standing wall may be), 1500 high
// and 200 deep on the raw floor: its back along y 5000 from x 1000 to 2000, its front face at
// y 4800.
const std::string kPreWall =
    "BP_InstallWall\n#dialog CVorwandDlg | Rohfussboden=1 | Trennwand=0 | Laenge1=1000 | "
    "Hoehe1=1500 | Hoehe2=1500 | Tiefe=200 | Zeichnen\n1000,5000\n2000,5000\n1500,4000\n"
    "#dialog CVorwandDlg | Beenden\n";

// A wall-hung WC chosen from the catalogue and put into the pre-wall on its front face at x 1500.
const std::string kWc = "(tvxsetvar \"AUTO_KOMPLETT\" 1)\nBP_ShowCatalog\n#dialog tvxCatalogDlg | "
                        "Katalog=TALV_STAV | Artikel=4510100 | Waehlen\nBP_InsertComponent\n"
                        "1500,4800\n1500,4800\n1500,4800\n";

const std::string kFrame = "BP_Construct\n1500,5000\n";

void dump(const SweepRun& run)
{
    for (const auto& m : run.created) {
        std::cout << "DUMP " << m.kind << " " << m.block << " " << m.position.x << "," << m.position.y << "," << m.position.z << " " << m.low.z << ".." << m.high.z << " " << m.layer << "\n";
    }
    for (const auto& m : run.changed) {
        std::cout << "DUMPCH " << m.kind << " " << m.block << " " << m.position.x << "," << m.position.y << "," << m.position.z << " " << m.low.z << ".." << m.high.z << " " << m.layer << "\n";
    }
}

const std::vector<Row> kBathsuiteRows = {
    {.name = "BP_InstallWall",
     .buttons = "bnVorwand \"Vorwandkonstruktion ...\"",
     .command = kPreWall,
     // The body stands on the raw floor and is 1500 high.
     .high = 1500},
    {.name = "BP_Construct",
     .buttons = "none (the frame is built again by typing the command)",
     .prepare = kPreWall,
     .command = "BP_Construct\n1500,5000\n",
     .high = 1500},
    {.name = "BP_DrawOpening",
     .buttons = "none (openings are typed)",
     .prepare = kPreWall,
     .command = "BP_DrawOpening\n1400,5000\n1600,5000\n300\n200\n300\n",
     .high = 1500},
    {.name = "BP_DrawAlcove",
     .buttons = "none (alcoves are typed)",
     .prepare = kPreWall,
     .command = "(tvxsetvar \"NISCHE_BREITE\" 300)\nBP_DrawAlcove\n1900,5000\n350\n",
     .high = 1500},
    {.name = "BP_CutWall",
     .buttons = "bnVorwandTeilen \"Vorwand teilen <\"",
     .prepare = kPreWall,
     .command = "BP_CutWall\n1500,5000\n1400,5000,100\n",
     .high = 1500},
    {.name = "BP_InsertComponent",
     .buttons = "none (typed after the catalogue's choice)",
     .prepare = kPreWall,
     .command = kWc,
     .high = 1500},
    {.name = "BP_Label",
     .buttons = "bnLabelProduct \"Beschriften ...\"",
     .prepare = kPreWall + kWc,
     .command = "BP_Label\n1500,4260\n1500,3000\n\n",
     // The label lies flat on the storey's raw floor.
     .high = 0,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             EXPECT_EQ(run.created[0].kind, "MTEXT");
             EXPECT_NE(run.created[0].layer.find("_TEXTE_"), std::string::npos)
                 << run.created[0].layer;
             EXPECT_NEAR(run.created[0].low.z, run.floor, 1e-6);
         }},
    {.name = "BP_DrawProfile",
     .prepare = kPreWall + kFrame,
     .command = "BP_DrawProfile\n1500,4900\n\n300,0\n",
     .high = 1500,
     .check = dump},
    {.name = "BP_DrawConnector",
     .prepare = kPreWall + kFrame,
     .command = "BP_DrawConnector\n1500,4900\n1500,4840,1460\n",
     .high = 1500,
     .check = dump},
    {.name = "BP_DrawDoubleConnector",
     .prepare = kPreWall + kFrame,
     .command = "BP_DrawDoubleConnector\n1200,4840,1460\n180,0\n1200,4960,1460\n",
     .high = 1500,
     .check = dump},
    {.name = "BP_ChangeProfileLength",
     .prepare = kPreWall + kFrame,
     .command = "BP_ChangeProfileLength\n1500,4900\nPunkt\n60,0\n",
     .high = 1500,
     .minimumCreated = 0,
     .check = dump},
    {.name = "BP_DimWall",
     .prepare = kPreWall + kFrame,
     .command = "BP_DimWall\n1500,4800\n",
     .high = 1500,
     .check = dump},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(Bathsuite, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kBathsuiteRows)), storeySweepName);
} // namespace e2e::sweep
