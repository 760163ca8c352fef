// The planning tools' pipe, duct and connection commands on the storey the user works on: each
// command that draws a run, a part in a run or a connection from picked points, run through
// cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose storeys lie side by
// side (StoreySweep.h). A pipe or a duct drawn in the plan lies flat on the storey's floor; a
// connection from the radiator (stacked 200 above the raw floor, its connections 240 and 760)
// climbs to its connection points.
#include "tests/e2e/StoreySweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;

// Every created entity within x from..to and y from..to in the plan: the run went where it was
// picked, on the storey's own plane.
void expectWithin(const SweepRun& run, double x0, double y0, double x1, double y1)
{
    for (const auto& made : run.created) {
        if (!made.hasExtents)
            continue;
        EXPECT_GE(made.low.x, x0 - 1e-6) << made.kind << " " << made.handle;
        EXPECT_GE(made.low.y, y0 - 1e-6) << made.kind << " " << made.handle;
        EXPECT_LE(made.high.x, x1 + 1e-6) << made.kind << " " << made.handle;
        EXPECT_LE(made.high.y, y1 + 1e-6) << made.kind << " " << made.handle;
    }
}

const std::string kVentilation = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n";
const std::string kFlow = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";

const std::vector<Row> kRouteRows = {
    {.name = "ROHR",
     .buttons = "DlgRohrleitung \"Rohrkonstruktion <\"",
     .command = kFlow + "ROHR\n2000,5000\n4000,5000\n4000,6500\n\n",
     .minimumCreated = 3,
     .check = [](const SweepRun& run) { expectWithin(run, 1900, 4900, 4100, 6600); }},
    {.name = "KANAL",
     .buttons = "DlgKanal \"Kanal <\"",
     .command = kVentilation + "KANAL\n2000,5000\n6000,5000\nEnde\n",
     .minimumCreated = 2,
     .check = [](const SweepRun& run) { expectWithin(run, 1900, 4600, 6100, 5400); }},
    {.name = "RUNDROHR",
     .buttons = "none (typed; the duct page's header pastes KANAL)",
     .command = kVentilation + "RUNDROHR\n250\n2000,5000\n4000,5000\n\n",
     .minimumCreated = 2,
     .check = [](const SweepRun& run) { expectWithin(run, 1900, 4800, 4100, 5200); }},
    {.name = "FLEXROHR",
     .buttons = "none (typed; the duct page's header pastes KANAL)",
     .command = kVentilation + "FLEXROHR\n200\n2000,5000\n4000,5000\n4000,7000\n\n",
     .check = [](const SweepRun& run) { expectWithin(run, 1800, 4800, 4200, 7200); }},
    {.name = "EINBAUTEIL",
     .buttons = "DlgEinbauteile \"Einbauteile <\"",
     .prepare = kFlow + "ROHR\n2000,5000\n6000,5000\n\n",
     .command = "EINBAUTEIL\n230\n2\n4000,5000\n0\n",
     .check = [](const SweepRun& run) { expectWithin(run, 3700, 4700, 4300, 5300); }},
    {.name = "LEITUNG_FLEXIBEL",
     .buttons = "bnLeitungFlex \"Flexible Leitung zeichnen <\"",
     .command = kFlow + "LEITUNG_FLEXIBEL\n3000,1570\n6000,1000\n5000,1300\n\n\n",
     // From the radiator's flow connection (stacked 760 above the floor) down to the route.
     .high = 760,
     .highSideBySide = 0},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsRoutes, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kRouteRows)), storeySweepName);
} // namespace e2e::sweep
