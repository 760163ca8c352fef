// The planning tools' block moves on the storey the user works on: a block moved, turned or
// mirrored stays on the storey's layers and at its height above the storey's plane, stacked and
// side by side (StoreySweep.h). The moved block is the storey's radiator of the shared content.
#include "tests/e2e/StoreySweep.h"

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
};

} // namespace
} // namespace storey_sweep_more

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsMore, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_more::kMoreRows)),
                         storeySweepName);
} // namespace e2e::sweep
