// The planning tools' translation of texts on the storey the user works on (StoreySweep.h): a
// translated copy of the storey's text, dragged to a new point or set beside each text, lies on
// the text's storey layer and on its plane, stacked and side by side.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace storey_sweep_redraw {
namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;
using host::geom::Point3d;

// A text "Heizung" of the storey at 2500,5500, written with the flow medium chosen.
const std::string kText = "TvxMedien\nMedium\nVL\nTVXTEXT\nHeizung\n2500,5500\n";

// The created texts of the run reading `contents`.
std::vector<const e2e::sweep::Made*> textsReading(const SweepRun& run, const std::string& contents)
{
    std::vector<const e2e::sweep::Made*> found;
    for (const auto& made : run.created)
        if (made.kind == "TEXT")
            if (host::db::ObjectPtr<host::db::Text> text(made.id);
                text && text->textString() == contents)
                found.push_back(&made);
    return found;
}

const std::vector<Row> kRedrawRows = {
    {.name = "UEBERSETZUNG",
     .buttons = "DlgUebersetzung (Manuell)",
     .prepare = kText,
     .command = "#dialog DlgTranslation | Manuell=1 | Ueberschreiben=1 | OK\nUEBERSETZUNG\n"
                "2510,5505\n#drag 2600,6000\n2510,6505\n\n",
     .check =
         [](const SweepRun& run) {
             // The copy moved by the drag's 0,1000 on the storey's plane, on the text's layer.
             const auto copies = textsReading(run, "heating");
             ASSERT_EQ(copies.size(), 1u) << run.result.transcript;
             EXPECT_TRUE(copies[0]->position.isEqualTo({2500, 6500, run.floor}))
                 << copies[0]->position.x << "," << copies[0]->position.y << ","
                 << copies[0]->position.z;
             EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, copies[0]->layer), run.storey)
                 << copies[0]->layer;
         }},
    {.name = "UEBERSETZUNG_Copies",
     .buttons = "DlgUebersetzung (Automatisch, Kopieren)",
     .prepare = kText,
     .command = "#dialog DlgTranslation | Automatisch=1 | AlleObjekte=1 | Kopieren=1 | "
                "Position=Unten | OK\nUEBERSETZUNG\n",
     .minimumCreated = 3,
     // Every text of the drawing is translated, each storey's beside its own.
     .everyStorey = true,
     .check =
         [](const SweepRun& run) {
             const auto copies = textsReading(run, "heating");
             ASSERT_EQ(copies.size(), 3u) << run.result.transcript;
             for (const auto* copy : copies) {
                 const std::string storey = e2e::sweep::storeyOfLayer(*run.drawing, copy->layer);
                 const double floor = e2e::sweep::floorOf(run.which, storey);
                 EXPECT_NEAR(copy->position.x, 2500, 1e-6) << storey;
                 EXPECT_LT(copy->position.y, 5500) << storey;
                 EXPECT_NEAR(copy->position.z, floor, 1e-6) << storey;
             }
         }},
};

} // namespace
} // namespace storey_sweep_redraw

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsRedraw, StoreySweep,
                         testing::ValuesIn(storeySweepCases(storey_sweep_redraw::kRedrawRows)),
                         storeySweepName);
} // namespace e2e::sweep
