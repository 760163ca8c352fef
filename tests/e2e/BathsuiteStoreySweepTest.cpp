// The pre-wall tools' commands on the storey the user works on: each command of the bathsuite
// group that makes objects from a pick or a dialog run through cadhost on OG1 and on KG of a
// stacked drawing and on OG1 of a plan whose storeys lie side by side (StoreySweep.h). The
// commands that work on a pre-wall find one on every storey, drawn there with the storey current.
#include "tests/e2e/StoreySweep.h"

#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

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

// The frame of the pre-wall built by the command: its profiles 40 square, their axes 20 inside
// the wall's faces, the top rails' axes at 1460 above the floor and the depth piece under the
// middle's top at x 1500 running from y 4860 to 4940.
const std::string kFrame = "BP_Construct\n1500,5000\n";

// The one block reference of that name the run made, or changed where `changed` is set.
const e2e::sweep::Made* onlyOf(const std::vector<e2e::sweep::Made>& made, const std::string& block)
{
    const e2e::sweep::Made* found = nullptr;
    for (const e2e::sweep::Made& one : made)
        if (one.block == block) {
            EXPECT_EQ(found, nullptr) << "more than one " << block;
            found = &one;
        }
    EXPECT_NE(found, nullptr) << "no " << block;
    return found;
}

// What a row made reaches from the storey's floor exactly up to the top given (mm above it).
std::function<void(const SweepRun&)> reachesFromTheFloorTo(double top)
{
    return [top](const SweepRun& run) {
        double low = INFINITY;
        double high = -INFINITY;
        for (const e2e::sweep::Made& made : run.created)
            if (made.hasExtents) {
                low = std::min(low, made.low.z);
                high = std::max(high, made.high.z);
            }
        EXPECT_NEAR(low, run.floor, 1e-6);
        EXPECT_NEAR(high, run.floor + top, 1e-6);
    };
}

const std::vector<Row> kBathsuiteRows = {
    {.name = "BP_InstallWall",
     .buttons = "bnVorwand \"Vorwandkonstruktion ...\"",
     .command = kPreWall,
     // The body stands on the raw floor and is 1500 high.
     .high = 1500,
     .check = reachesFromTheFloorTo(1500)},
    {.name = "BP_Construct",
     .buttons = "none (the frame is built again by typing the command)",
     .prepare = kPreWall,
     .command = "BP_Construct\n1500,5000\n",
     .high = 1500,
     .check = reachesFromTheFloorTo(1480)},
    {.name = "BP_DrawOpening",
     .buttons = "none (openings are typed)",
     .prepare = kPreWall,
     .command = "BP_DrawOpening\n1400,5000\n1600,5000\n300\n200\n300\n",
     .high = 1500,
     .check = reachesFromTheFloorTo(1500)},
    {.name = "BP_DrawAlcove",
     .buttons = "none (alcoves are typed)",
     .prepare = kPreWall,
     .command = "(tvxsetvar \"NISCHE_BREITE\" 300)\nBP_DrawAlcove\n1900,5000\n350\n",
     .high = 1500,
     .check = reachesFromTheFloorTo(1500)},
    {.name = "BP_CutWall",
     .buttons = "bnVorwandTeilen \"Vorwand teilen <\"",
     .prepare = kPreWall,
     .command = "BP_CutWall\n1500,5000\n1400,5000,100\n",
     .high = 1500,
     .check = reachesFromTheFloorTo(1500)},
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
     .buttons = "bnDrawProfile \"Profil zeichnen <\"",
     .prepare = kPreWall + kFrame,
     // From the depth piece's near end (Enter: no clear distance) straight down 300.
     .command = "BP_DrawProfile\n1500,4900\n\n300,0\n",
     .high = 1500,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             const e2e::sweep::Made* profile = onlyOf(run.created, "Profil");
             ASSERT_NE(profile, nullptr);
             // Its top on the depth piece's underside (1460 - 20), 280 long after its 20 of
             // clear start.
             EXPECT_NEAR(profile->high.z, run.floor + 1440, 1e-6);
             EXPECT_NEAR(profile->low.z, run.floor + 1160, 1e-6);
         }},
    {.name = "BP_DrawConnector",
     .buttons = "bnDrawConnector \"Winkelverbinder zeichnen <\"",
     .prepare = kPreWall + kFrame,
     // The depth piece, then the front top rail beside the middle.
     .command = "BP_DrawConnector\n1500,4900\n1450,4840,1460\n",
     .high = 1500,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             const e2e::sweep::Made* connector = onlyOf(run.created, "Verbinder");
             ASSERT_NE(connector, nullptr);
             // In the corner, 20 from each axis, at the rails' axis height.
             EXPECT_TRUE(
                 connector->position.isEqualTo(host::geom::Point3d(1480, 4860, run.floor + 1460)))
                 << connector->position.x << "," << connector->position.y << ","
                 << connector->position.z;
         }},
    {.name = "BP_DrawDoubleConnector",
     .buttons = "bnDrawDoubleConnector \"Parallelverbinder zeichnen <\"",
     .prepare = kPreWall + kFrame,
     // The front top rail 180 from its end at x 1020, then the back one, picked in the plane
     // across the first (its y towards the back).
     .command = "BP_DrawDoubleConnector\n1200,4840,1460\n180,0\n0,120,0\n",
     // The connector faces the viewer: its strap lies on the rails' top faces (1480), within the
     // wall's top (1500).
     .high = 1500,
     .check =
         [](const SweepRun& run) {
             ASSERT_EQ(run.created.size(), 1u);
             const e2e::sweep::Made* connector = onlyOf(run.created, "Parallelverbinder_160_60");
             ASSERT_NE(connector, nullptr);
             // Midway between the rails' axes (4840 and 4960), 120 apart.
             EXPECT_TRUE(
                 connector->position.isEqualTo(host::geom::Point3d(1200, 4900, run.floor + 1480)))
                 << connector->position.x << "," << connector->position.y << ","
                 << connector->position.z;
             // The strap 3 thick on the rails, its clamps 25 down into their channels.
             EXPECT_NEAR(connector->high.z, run.floor + 1483, 1e-6);
             EXPECT_NEAR(connector->low.z, run.floor + 1455, 1e-6);
         }},
    {.name = "BP_ChangeProfileLength",
     .buttons = "bnChangeProfileLength \"Profillänge ändern <\"",
     .prepare = kPreWall + kFrame,
     // The depth piece (80 long) given 60 from its far end.
     .command = "BP_ChangeProfileLength\n1500,4900\nPunkt\n60,0\n",
     .high = 1500,
     // It changes the profile it is given and makes nothing.
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             const e2e::sweep::Made* profile = onlyOf(run.changed, "Profil");
             ASSERT_NE(profile, nullptr);
             EXPECT_NE(e2e::sweep::storeyOfLayer(*run.drawing, profile->layer), "");
             EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, profile->layer), run.storey);
             // The near end moved 20 towards the back; the piece keeps its height.
             EXPECT_TRUE(
                 profile->position.isEqualTo(host::geom::Point3d(1500, 4880, run.floor + 1480)))
                 << profile->position.x << "," << profile->position.y << "," << profile->position.z;
             EXPECT_NEAR(profile->low.z, run.floor + 1440, 1e-6);
         }},
    {.name = "BP_DimWall",
     .buttons = "none (walls are dimensioned by typing the command)",
     .prepare = kPreWall + kFrame,
     .command = "BP_DimWall\n1500,4800\n",
     .high = 0,
     .dimensionsByCheck = true,
     .check =
         [](const SweepRun& run) {
             // The chain through the front verticals' axes and the overall dimension, in the
             // plan on the storey's floor.
             int dimensions = 0;
             for (const e2e::sweep::Made& made : run.created) {
                 host::db::ObjectPtr<host::db::Entity> entity(made.id);
                 ASSERT_TRUE(entity.ok());
                 const auto dim = TarvexDim::readAlignedDim(*entity);
                 ASSERT_TRUE(dim) << made.kind;
                 ++dimensions;
                 EXPECT_NE(made.layer.find("BEMASSEN"), std::string::npos) << made.layer;
                 for (const host::geom::Point3d& p : {dim->first, dim->second, dim->linePoint})
                     EXPECT_NEAR(p.z, run.floor, 1e-6);
                 EXPECT_NEAR(dim->first.y, 4840, 1e-6);
                 EXPECT_GE(std::min(dim->first.x, dim->second.x), 1000 - 1e-6);
                 EXPECT_LE(std::max(dim->first.x, dim->second.x), 2000 + 1e-6);
             }
             EXPECT_GE(dimensions, 2);
         }},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(Bathsuite, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kBathsuiteRows)), storeySweepName);
[[maybe_unused]] const bool kBathsuiteTable = tables::addTable(
    "Bathsuite", [] { return storeyTableRows(kBathsuiteRows, Case::UpperStacked); });
} // namespace e2e::sweep
