// The planning tools' commands on the storey the user works on: each command of the group
// "TARVEX-PLANUNG" that makes objects from a pick or a dialog, and the desktop buttons that paste
// them, run through cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose
// storeys lie side by side (StoreySweep.h). Heights are the storey's floor plus what each tool
// adds by hand: a radiator 200 above the raw floor (100 of floor build-up, 100 to its underside).
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// The created references of the block: exactly `count`, each on the run's storey.
void expectPlaced(const SweepRun& run, const std::string& block, std::size_t count)
{
    const auto found = run.references(block);
    EXPECT_EQ(found.size(), count) << block;
    for (const auto* made : found)
        EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, made->layer), run.storey) << made->layer;
}

const std::vector<Row> kPlantoolsRows = {
    {.name = "TRASSE",
     .buttons = "DlgTrasse \"Trasse <\"",
     .command = "TRASSE\n500,3000\n4000,0\n\n",
     .commandSideBySide = "TRASSE\n500,3000\n4500,3000\n\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // Flow along y 3000 and the return 100 beside it, both on the floor.
             int lines = 0;
             for (const auto& made : run.created)
                 if (made.kind == "LINE") {
                     ++lines;
                     EXPECT_NEAR(made.low.x, 500, 1e-6);
                     EXPECT_NEAR(made.high.x, 4500, 1e-6);
                 }
             EXPECT_EQ(lines, 2);
         }},
    {.name = "HEIZKOERPER",
     .buttons = "bnHeizkoerper \"Heizkörper ...\"",
     .command = "HEIZKOERPER\n#dialog Heizkörper | Bauhöhe [mm]=500 | Baulänge [mm]=800 | "
                "Bautiefe [mm]=100 | Anschlusslage=HGU | &Zeichnen <\n5000,1600\n0\n#esc\n"
                "#dialog Heizkörper | &Beenden\n",
     // Stacked, a radiator stands 200 above the raw floor and is 500 high; in a plan its top view
     // lies flat at 0.
     .low = 200,
     .high = 700,
     .lowSideBySide = 0,
     .highSideBySide = 0},
    {.name = "FBHVERTEILER",
     .buttons = "none (the manifold dialog is reached from the command)",
     .command = "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\nFBHVERTEILER\n"
                "#dialog Fußbodenheizungs-Verteiler | Heizkreise=4 | Zeichnen <\n1000,3000\n0\n"
                "#dialog Fußbodenheizungs-Verteiler | Beschriften <\n1000,3000\n1000,4000\n0\n\n"
                "#dialog Fußbodenheizungs-Verteiler | Beenden\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // The top view of 4 circuits at 1000,3000 and its label at 1000,4000, both on the
             // storey's floor.
             expectPlaced(run, "FBHVDL04", 1);
             expectPlaced(run, "Heizung_FBH-Verteiler", 1);
             for (const auto* made : run.references("FBHVDL04"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 3000, run.floor})) << made->position.z;
             for (const auto* made : run.references("Heizung_FBH-Verteiler"))
                 EXPECT_TRUE(made->position.isEqualTo({1000, 4000, run.floor})) << made->position.z;
         }},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(Plantools, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kPlantoolsRows)), storeySweepName);
} // namespace e2e::sweep
