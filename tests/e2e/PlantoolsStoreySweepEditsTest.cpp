// The planning tools' edit, annotation, symbol, layer and facility commands on the storey the user
// works on, and the host's drawing commands the planning tools' desktop buttons paste: each run
// through cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose storeys lie
// side by side (StoreySweep.h). What a command draws on the current layer lies on it ("0" in the
// swept drawing); what it draws on a pipe's layer lies on that storey's pipe layer.
#include "tests/e2e/StoreySweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace storey_sweep_edits {
namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// Two flow lines of the storey meeting at a right angle in 4000,5000: a main line along y 5000
// from x 2000 and a branch up to y 7000.
const std::string kCorner = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                            "LEITUNG\n4000,5000\n4000,7000\n\n";

// The created entities of a DXF kind.
std::vector<const e2e::sweep::Made*> createdOf(const SweepRun& run, const std::string& kind)
{
    std::vector<const e2e::sweep::Made*> found;
    for (const auto& made : run.created)
        if (made.kind == kind)
            found.push_back(&made);
    return found;
}

// A created or changed line of the run from a to b (either way round), a and b on the plane.
bool hasLine(const SweepRun& run, Point3d a, Point3d b)
{
    a.z = b.z = run.floor;
    const auto matches = [&](const e2e::sweep::Made& made) {
        if (made.kind != "LINE" || !made.hasExtents)
            return false;
        const Point3d low{std::min(a.x, b.x), std::min(a.y, b.y), run.floor};
        const Point3d high{std::max(a.x, b.x), std::max(a.y, b.y), run.floor};
        return made.low.distanceTo(low) < 1e-6 && made.high.distanceTo(high) < 1e-6;
    };
    for (const auto& made : run.created)
        if (matches(made))
            return true;
    for (const auto& made : run.changed)
        if (matches(made))
            return true;
    return false;
}

const std::vector<Row> kEditRows = {
    {.name = "ANFASEN",
     .buttons = "DlgEditierBefehle \"Anfasen <\"",
     .prepare = kCorner,
     .command = "(tvxsetvar \"ANFASENABSTAND\" 50)\nANFASEN\n3000,5000\n4000,6000\n\n",
     .check =
         [](const SweepRun& run) {
             // The chamfer of 50 from 3950,5000 to 4000,5050; the branch starts at its end.
             EXPECT_TRUE(hasLine(run, {3950, 5000, 0}, {4000, 5050, 0}));
             EXPECT_TRUE(hasLine(run, {4000, 5050, 0}, {4000, 7000, 0}));
         }},
    {.name = "ANRUNDEN",
     .buttons = "DlgEditierBefehle \"Anrunden <\"",
     .prepare = kCorner,
     .command = "(tvxsetvar \"ANRUNDENABSTAND\" 100)\nANRUNDEN\n3000,5000\n4000,6000\n\n",
     .check =
         [](const SweepRun& run) {
             // The arc of radius 100 about 3900,5100 from the main line to the branch.
             const auto arcs = createdOf(run, "ARC");
             ASSERT_EQ(arcs.size(), 1u);
             EXPECT_TRUE(arcs[0]->low.isEqualTo({3900, 5000, run.floor}));
             EXPECT_TRUE(arcs[0]->high.isEqualTo({4000, 5100, run.floor}));
             EXPECT_TRUE(hasLine(run, {4000, 5100, 0}, {4000, 7000, 0}));
         }},
    {.name = "TVXVERBINDEN",
     .buttons = "DlgEditierBefehle \"Verbinden <\"",
     .prepare = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n3800,5000\n\n"
                "LEITUNG\n4000,5200\n4000,7000\n\n",
     .command = "TVXVERBINDEN\n3000,5000\n4000,6000\n#esc\n",
     .check =
         [](const SweepRun& run) {
             // Both lines brought to their corner 4000,5000, which the flow's chamfer of 10 cuts.
             EXPECT_TRUE(hasLine(run, {3990, 5000, 0}, {4000, 5010, 0}));
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3990, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {4000, 5010, 0}, {4000, 7000, 0}));
         }},
    {.name = "TRENNEN",
     .buttons = "DlgEditierBefehle \"Trennen <\"",
     .prepare = kCorner,
     .command = "TRENNEN\n2500,5000\n3000,5000\n",
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3000, 5000, 0}));
             EXPECT_TRUE(hasLine(run, {3000, 5000, 0}, {4000, 5000, 0}));
         }},
    {.name = "ZUPFEN",
     .buttons = "DlgEditierBefehle \"Zupfen <\"",
     .prepare = kCorner,
     .command = "ZUPFEN\n3000,5000\n3000,5200\n",
     .check =
         [](const SweepRun& run) {
             // Broken at 3000 and the break point pulled up by 200 on the plane.
             EXPECT_TRUE(hasLine(run, {2000, 5000, 0}, {3000, 5200, 0}));
             EXPECT_TRUE(hasLine(run, {3000, 5200, 0}, {4000, 5000, 0}));
         }},

    {.name = "STROMPFAD",
     .buttons = "DlgStrompfad \"Strompfad <\"",
     .command = "#desktop DlgStrompfad | Anzahl=4 | Klemme2\n#desktop press DlgStrompfad\n"
                "0,5000\n0,6000\n",
     .minimumCreated = 8,
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) {
             // Four terminals 3.75 × 50 = 187.5 apart, each with its line 1000 up, on the plane.
             const auto terminals = run.references("KL2");
             ASSERT_EQ(terminals.size(), 4u);
             for (int i = 0; i < 4; ++i) {
                 EXPECT_TRUE(terminals[i]->position.isEqualTo({187.5 * i, 5000, run.floor}));
                 EXPECT_TRUE(hasLine(run, {187.5 * i, 5000, 0}, {187.5 * i, 6000, 0})) << i;
             }
         }},

    {.name = "LINE",
     .buttons = "DlgGrundelemente \"Linie <\", DlgDrawUtils \"Linie\"",
     .command = "LINE\n1000,3000\n2000,3500\n\n",
     .currentLayer = "0",
     .check =
         [](const SweepRun& run) { EXPECT_TRUE(hasLine(run, {1000, 3000, 0}, {2000, 3500, 0})); }},
};

} // namespace
} // namespace storey_sweep_edits

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsEdits, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_edits::kEditRows)),
                         storeySweepName);
} // namespace e2e::sweep
