// The planning tools' block moves on the storey the user works on: a block moved, turned or
// mirrored stays on the storey's layers and at its height above the storey's plane, stacked and
// side by side (StoreySweep.h). The moved block is the storey's radiator of the shared content.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storey_sweep_more {
namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// The changed or created block references of the run.
std::vector<const e2e::sweep::Made*> referencesOf(const SweepRun& run)
{
    std::vector<const e2e::sweep::Made*> found;
    for (const auto* list : {&run.created, &run.changed})
        for (const auto& made : *list)
            if (made.kind == "INSERT")
                found.push_back(&made);
    return found;
}

// The radiator hangs 200 above the floor stacked and lies flat in a plan of storeys side by side.
double radiatorHeight(const SweepRun& run)
{
    return e2e::sweep::stacked(run.which) ? 200 : 0;
}

// The one reference of the run at the point in the plan, at the radiator's height above the
// storey's plane and on the storey's layers.
void expectRadiatorAt(const SweepRun& run, double x, double y)
{
    const auto found = referencesOf(run);
    ASSERT_EQ(found.size(), 1u) << run.result.transcript;
    const Point3d at{x, y, run.floor + radiatorHeight(run)};
    EXPECT_TRUE(found[0]->position.isEqualTo(at))
        << found[0]->position.x << "," << found[0]->position.y << "," << found[0]->position.z;
    EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, found[0]->layer), run.storey)
        << found[0]->layer;
}

// Nothing of the drawing made or changed: the command only sets or shows something.
void expectNothingDrawn(const SweepRun& run)
{
    EXPECT_TRUE(run.created.empty()) << run.result.transcript;
    EXPECT_TRUE(run.changed.empty()) << run.result.transcript;
}

// The changed lines of the run.
std::vector<const e2e::sweep::Made*> linesOf(const SweepRun& run)
{
    std::vector<const e2e::sweep::Made*> found;
    for (const auto& made : run.changed)
        if (made.kind == "LINE")
            found.push_back(&made);
    return found;
}

// A route of two lines drawn from right to left along y 5000: a stacked drawing takes the second
// point from the first, a plan absolutely.
const std::string kLeftwardRoute = "TRASSE\n6000,5000\n-4000,0\n\n";
const std::string kLeftwardRouteSideBySide = "TRASSE\n6000,5000\n2000,5000\n\n";

const std::vector<Row> kMoreRows = {
    {.name = "MOVEBLOCK",
     .buttons = "DlgEditierBefehle \"Erweiterte Editierbefehle\" (Verschieben)",
     .command = "MOVEBLOCK\n3000,1570\n3000,4000\n",
     .low = 200,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .minimumCreated = 0,
     .check = [](const SweepRun& run) { expectRadiatorAt(run, 3000, 4000); }},
    {.name = "ROTBLOCK",
     .buttons = "DlgEditierBefehle \"Erweiterte Editierbefehle\" (Drehen)",
     .command = "ROTBLOCK\n3000,1570\n90\n",
     .low = 200,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .minimumCreated = 0,
     .check = [](const SweepRun& run) { expectRadiatorAt(run, 3000, 1570); }},
    {.name = "MIRRORBLOCK",
     .buttons = "DlgEditierBefehle \"Erweiterte Editierbefehle\" (Spiegeln)",
     .command = "MIRRORBLOCK\n3000,1570\n\n2000,0\n2000,1000\nJa\n",
     .low = 200,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .minimumCreated = 0,
     .check = [](const SweepRun& run) { expectRadiatorAt(run, 1000, 1570); }},
    {.name = "EBNEN",
     .buttons = "DlgEditierBefehle \"Ebnen <\"",
     // The radiator picked, Enter for the construction height 0: it goes down onto the plane
     // worked on, the storey's floor.
     .command = "EBNEN\n3000,1570\n\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // Side by side the radiator lies on the floor already.
             if (!e2e::sweep::stacked(run.which)) {
                 expectNothingDrawn(run);
                 return;
             }
             const auto found = referencesOf(run);
             ASSERT_EQ(found.size(), 1u) << run.result.transcript;
             EXPECT_TRUE(found[0]->position.isEqualTo({3000, 1570, run.floor}))
                 << found[0]->position.z;
             EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, found[0]->layer), run.storey);
         }},
    {.name = "LINIENAUSRICHTEN",
     .buttons = "none (typed)",
     .prepare = kLeftwardRoute,
     .prepareSideBySide = kLeftwardRouteSideBySide,
     .command = "LINIENAUSRICHTEN\n3000,5000\n3000,4900\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // Each line of the route now points to the right, on the storey's floor.
             const auto lines = linesOf(run);
             EXPECT_FALSE(lines.empty()) << run.result.transcript;
             for (const auto* line : lines) {
                 EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, line->layer), run.storey);
                 EXPECT_NEAR(line->low.z, run.floor, 1e-6);
                 EXPECT_NEAR(line->high.z, run.floor, 1e-6);
                 host::db::ObjectPtr<host::db::Line> drawn(line->id);
                 ASSERT_TRUE(drawn);
                 EXPECT_LT(drawn->start().x, drawn->end().x) << line->handle;
             }
         }},
    {.name = "ATTMOVE",
     .buttons = "none (typed)",
     // The radiator's attributes picked, a new position and angle given: the host's attribute
     // editor takes them; the drawing keeps its entities.
     .command = "ATTMOVE\n3000,1570\n3600,2000\n0\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(run.result.hasLine("2 attribute(s) found.")) << run.result.transcript;
             expectNothingDrawn(run);
         }},
    {.name = "SymbolFaktor",
     .buttons = "none (typed)",
     .command = "SymbolFaktor\n0.25\n(tvxgetvar \"SYMBOLE_FAKTOR\")\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(run.result.hasLine("(tvxgetvar \"SYMBOLE_FAKTOR\")\n0.25\n"))
                 << run.result.transcript;
             expectNothingDrawn(run);
         }},
    {.name = "SymbolSpiegeln",
     .buttons = "none (typed)",
     // Picked right of the radiator along its axis: mirrored about its own Y axis through the
     // insertion point, in place of the original.
     .command = "SymbolSpiegeln\n3400,1570\n",
     .low = 200,
     .high = 800,
     .lowSideBySide = 0,
     .highSideBySide = 0,
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             // Mirrored in place or made anew with the original erased: one reference.
             const auto found = referencesOf(run);
             ASSERT_EQ(found.size(), 1u) << run.result.transcript;
             const auto& made = *found[0];
             EXPECT_TRUE(made.position.isEqualTo({3000, 1570, run.floor + radiatorHeight(run)}))
                 << made.position.x << "," << made.position.y << "," << made.position.z;
             EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, made.layer), run.storey);
             // It now reaches left of its insertion point.
             EXPECT_LT(made.low.x, 2999) << made.low.x;
         }},
};

} // namespace
} // namespace storey_sweep_more

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsMore, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_more::kMoreRows)),
                         storeySweepName);
[[maybe_unused]] const bool kPlantoolsMoreTable = tables::addTable("PlantoolsMore", [] {
    return storeyTableRows(storey_sweep_more::kMoreRows, Case::UpperStacked);
});
} // namespace e2e::sweep
