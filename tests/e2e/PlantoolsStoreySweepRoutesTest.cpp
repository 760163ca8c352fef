// The planning tools' pipe, duct and connection commands on the storey the user works on: each
// command that draws a run, a part in a run or a connection from picked points, run through
// cadhost on OG1 and on KG of a stacked drawing and on OG1 of a plan whose storeys lie side by
// side (StoreySweep.h). A pipe or a duct drawn in the plan lies flat on the storey's floor; a
// connection from the radiator (stacked 200 above the raw floor, its connections 240 and 760)
// climbs to its connection points.
#include "tests/e2e/StoreySweep.h"

#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using e2e::sweep::Row;
using e2e::sweep::SweepRun;

// The created references of the block: exactly `count`, each on the run's storey.
void expectRoutePlaced(const SweepRun& run, const std::string& block, std::size_t count)
{
    const auto found = run.references(block);
    EXPECT_EQ(found.size(), count) << block;
    for (const auto* made : found)
        EXPECT_EQ(e2e::sweep::storeyOfLayer(*run.drawing, made->layer), run.storey) << made->layer;
}

// Every created entity within x from..to and y from..to in the plan: the run went where it was
// picked, on the storey's own plane.
void expectRouteWithin(const SweepRun& run, double x0, double y0, double x1, double y1)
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

// The references of the block model space holds after the run: its storey and insertion point.
std::multimap<std::string, host::geom::Point3d> routeReferencesByStorey(const SweepRun& run,
                                                                        const std::string& block)
{
    std::multimap<std::string, host::geom::Point3d> found;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(run.drawing->modelSpaceId());
    for (const host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> reference(id);
            reference && reference->blockName() == block)
            found.emplace(e2e::sweep::storeyOfLayer(*run.drawing, reference->layer()),
                          reference->position());
    return found;
}

const std::string kRouteVentilation = "TvxMedien\nGewerk\nL\nTvxMedien\nMedium\nOB\n";
const std::string kRouteRainwater = "#desktop SelectMedien | Gewerk=Sanitär | Medium=Regenwasser\n";
const std::string kRouteFlow = "TvxMedien\nGewerk\nH\nTvxMedien\nMedium\nVL\n";

// The drainage generator on a roof of 8 m x 6 m from 0,10000, its outline picked in the drawing,
// of the height typed, with one roof drain at 4000,13000; the net drawn.
std::string drainageRoof(const std::string& height)
{
    return "EntwGenerator\n"
           "#dialog DrainageGenerator | Dachkontur abgreifen <\n"
           "0,10000\n8000,10000\n8000,16000\n0,16000\nSchließen\n"
           "#dialog DrainageGenerator | @point=4000,16000 | Dachhöhe, über 0=" +
           height +
           " | Sammelleitung, bezogen auf Dach=500 | Grundleitungshöhe=1000 | -\n"
           "#dialog DrainageGenerator | Dachablauf zeichnen...\n"
           "#dialog Dachablauf | Dachabläufe=Nordal D 70 Druckablauf DN 70 | Zeichnen <\n"
           "#dialog DrainageGenerator | @point=4000,13000 | -\n"
           "#dialog DrainageGenerator | @key=Escape | -\n"
           "#dialog DrainageGenerator | Zeichnen <\n";
}

// Two flow lines of the storey meeting at a right angle in 4000,5000, drawn on every storey at the
// same spot of the plan.
const std::string kRouteCorner = "TvxMedien\nMedium\nVL\nLEITUNG\n2000,5000\n4000,5000\n\n"
                                 "LEITUNG\n4000,5000\n4000,7000\n\n";

// The run's created or changed line from a to b on the storey's plane, either way round.
bool routeHasLine(const SweepRun& run, double ax, double ay, double bx, double by)
{
    for (const auto* list : {&run.created, &run.changed})
        for (const auto& made : *list) {
            if (made.kind != "LINE" || !made.hasExtents)
                continue;
            const host::geom::Point3d low{std::min(ax, bx), std::min(ay, by), run.floor};
            const host::geom::Point3d high{std::max(ax, bx), std::max(ay, by), run.floor};
            if (made.low.distanceTo(low) < 1e-6 && made.high.distanceTo(high) < 1e-6)
                return e2e::sweep::storeyOfLayer(*run.drawing, made.layer) == run.storey;
        }
    return false;
}

// A round duct of 250 from 2000,5000 to 5000,5000 on every storey, each a run of its own.
const std::string kRouteRoundDuct =
    kRouteVentilation + "#desktop DlgKanal | Fuellen=0 | Rund=1 | Durchmesser=250 | Anfang\n"
                        "2000,5000\n0\n#desktop DlgKanal | bnGerader\n5000,5000\nEnde\n";

const std::vector<Row> kRouteRows = {
    {.name = "KANAL_Einbauteil",
     .buttons = "DlgKanal \"Einbauen\", \"Einbauteil <\"",
     .prepare = kRouteRoundDuct,
     // A damper of 300 set into the storey's straight, its middle 1500 from the picked end; the
     // other storeys' straights lie at the same spot, stacked and side by side.
     .command = "#desktop DlgKanal | Einbauen=1 | bnEinbauteil\n"
                "#dialog DlgKanalEinbauteile | Einbauteile=Drosselklappe, rund | Wert1=300 | OK\n"
                "2500,5125\nMittig\n1500\n",
     .minimumCreated = 3,
     .check =
         [](const SweepRun& run) {
             expectRoutePlaced(run, "DK", 1);
             for (const auto* made : run.references("DK"))
                 EXPECT_TRUE(made->position.isEqualTo({3500, 5000, run.floor}))
                     << made->position.x << "," << made->position.y << "," << made->position.z;
             expectRouteWithin(run, 2000, 4875, 5000, 5125);
         }},
    {.name = "EDITUMLENKUNG",
     .buttons = "none (typed)",
     .prepare = kRouteCorner,
     // The corner enclosed by a crossing window, which stacked or side by side also meets the
     // other storeys' lines there; made two 45 degree bends.
     .command = "EDITUMLENKUNG\n3700,4700\n4300,5300\n1\n",
     .check =
         [](const SweepRun& run) {
             EXPECT_FALSE(run.result.hasLine("Ungültige Auswahl")) << run.result.transcript;
             // The chamfer from 100 along one leg to 100 along the other, 3900,5000 to
             // 4000,5100; the 45 degree bends at its ends take 20 of each leg and of the chamfer.
             EXPECT_TRUE(routeHasLine(run, 2000, 5000, 3880, 5000)) << run.result.transcript;
             EXPECT_TRUE(routeHasLine(run, 4000, 5120, 4000, 7000));
             int chamfers = 0;
             for (const auto& made : run.created)
                 if (made.kind == "LINE" && made.hasExtents && made.low.x > 3900 &&
                     made.high.x < 4000 && std::fabs(made.low.y - made.low.x - 1100) < 1e-6 &&
                     std::fabs(made.high.y - made.high.x - 1100) < 1e-6 &&
                     std::fabs(made.low.z - run.floor) < 1e-6 &&
                     e2e::sweep::storeyOfLayer(*run.drawing, made.layer) == run.storey)
                     ++chamfers;
             EXPECT_EQ(chamfers, 1);
         }},
    {.name = "ROHR",
     .buttons = "DlgRohrleitung \"Rohrkonstruktion <\"",
     .command = kRouteFlow + "ROHR\n2000,5000\n4000,5000\n4000,6500\n\n",
     .minimumCreated = 3,
     .check = [](const SweepRun& run) { expectRouteWithin(run, 1900, 4900, 4100, 6600); }},
    {.name = "KANAL",
     .buttons = "DlgKanal \"Kanal <\"",
     .command = kRouteVentilation + "KANAL\n2000,5000\n6000,5000\nEnde\n",
     .minimumCreated = 2,
     .check = [](const SweepRun& run) { expectRouteWithin(run, 1900, 4600, 6100, 5400); }},
    {.name = "RUNDROHR",
     .buttons = "none (typed; the duct page's header pastes KANAL)",
     .command = kRouteVentilation + "RUNDROHR\n250\n2000,5000\n4000,5000\n\n",
     .minimumCreated = 2,
     .check = [](const SweepRun& run) { expectRouteWithin(run, 1900, 4800, 4100, 5200); }},
    {.name = "FLEXROHR",
     .buttons = "none (typed; the duct page's header pastes KANAL)",
     .command = kRouteVentilation + "FLEXROHR\n200\n2000,5000\n4000,5000\n4000,7000\n\n",
     .check = [](const SweepRun& run) { expectRouteWithin(run, 1800, 4800, 4200, 7200); }},
    {.name = "EINBAUTEIL",
     .buttons = "DlgEinbauteile \"Einbauteile <\"",
     .prepare = kRouteFlow + "ROHR\n2000,5000\n6000,5000\n\n",
     .command = "EINBAUTEIL\n230\n2\n4000,5000\n0\n0\n",
     .check = [](const SweepRun& run) { expectRouteWithin(run, 3700, 4700, 4300, 5300); }},
    {.name = "EINBAUTEILEDIT",
     .buttons = "DlgKanal \"Editieren <\"",
     // A round duct of 250 from 2000,5000 to 6000,5000 with a damper of 300 in its middle, at the
     // same spot of the plan on every storey.
     .prepare = kRouteVentilation +
                "HOLEANFANG\n#desktop DlgKanal | Fuellen=0 | Rund=1 | Durchmesser=250\n"
                "2000,5000\n0\nKANAL\n6000,5000\nEnde\n"
                "KANAL\n#desktop DlgKanal | Einbauen=1\nEInbauteil\n"
                "#dialog DlgKanalEinbauteile | Einbauteile=Drosselklappe, rund | Wert1=300 | OK\n"
                "2500,5125\nMittig\n2000\n",
     // The damper picked on its edge and made a silencer of 1000 with reduced ends of 200 and a
     // housing of 400.
     .command = "EINBAUTEILEDIT\n4000,5125\n#dialog DlgKanalEinbauteile | "
                "Einbauteile=Rohrschalldämpfer | Wert1=1000 | Wert3=200 | Wert4=400 | OK\n",
     .minimumCreated = 4,
     .check =
         [](const SweepRun& run) {
             EXPECT_FALSE(run.result.hasLine("Kein Einbauteil gewählt!")) << run.result.transcript;
             // The silencer centred where the damper was, 3500 to 4500; its housing 75 beyond
             // the duct on either side, from 3700 to 4300.
             EXPECT_TRUE(routeHasLine(run, 3700, 5200, 4300, 5200)) << run.result.transcript;
             EXPECT_TRUE(routeHasLine(run, 3700, 4800, 4300, 4800));
             expectRouteWithin(run, 1900, 4700, 6100, 5300);
             // The damper is gone from the storey worked on only; the others keep theirs where
             // they were drawn, in the duct's middle on their own floor.
             const auto dampers = routeReferencesByStorey(run, "DK");
             EXPECT_EQ(dampers.size(), 2u);
             for (const auto& [storey, at] : dampers) {
                 EXPECT_NE(storey, run.storey);
                 EXPECT_TRUE(at.isEqualTo({4000, 5000, e2e::sweep::floorOf(run.which, storey)}))
                     << storey << " " << at.x << "," << at.y << "," << at.z;
             }
         }},
    {.name = "HOLEANSCHLUSS",
     .buttons = "DlgKanal \"Anschluss <\"",
     // A round duct of 250 from 2000,5000 to 6000,5000 on every storey at the same spot.
     .prepare = kRouteVentilation +
                "HOLEANFANG\n#desktop DlgKanal | Fuellen=0 | Rund=1 | Durchmesser=250\n"
                "2000,5000\n0\nKANAL\n6000,5000\nEnde\n",
     // Its end line picked, not turned; the run goes on from there to 8000,5000.
     .command = "HOLEANSCHLUSS\n6000,5050\n\nKANAL\n8000,5000\nEnde\n",
     .minimumCreated = 2,
     .check =
         [](const SweepRun& run) {
             // The new straight of 250 from the picked end, on the storey worked on.
             EXPECT_TRUE(routeHasLine(run, 6000, 5125, 8000, 5125)) << run.result.transcript;
             EXPECT_TRUE(routeHasLine(run, 6000, 4875, 8000, 4875));
             expectRouteWithin(run, 6000, 4875, 8000, 5125);
         }},
    {.name = "KANAL_Anschluss",
     .buttons = "DlgKanal \"Anschluss <\", \"Gerader <\"",
     .prepare = kRouteRoundDuct,
     // The run taken back from the storey's duct end, where the other storeys' duct ends lie
     // too, and continued from there on the storey worked on.
     .command = "#desktop DlgKanal | Anschluss\n5000,5125\nNein\n#desktop show DlgKanal\n"
                "#desktop DlgKanal | bnGerader\n7000,5000\nEnde\n",
     .minimumCreated = 3,
     .check = [](const SweepRun& run) { expectRouteWithin(run, 5000, 4875, 7000, 5125); }},
    {.name = "ROHR_TeeOnNoPipe",
     .buttons = "DlgRohrleitung \"T-Stück, seitlich\"",
     // Only the other storeys hold a pipe through 4000,5000: on the storey worked on the side
     // tee finds no pipe axis there and asks again; Enter ends it with nothing drawn.
     .prepareOtherStoreys = kRouteFlow + "ROHR\n2000,5000\n6000,5000\n\n",
     .command = kRouteFlow + "ROHR\nTSeite\n4000,5000\n\n",
     .minimumCreated = 0,
     .check =
         [](const SweepRun& run) {
             EXPECT_TRUE(run.created.empty()) << run.result.transcript;
             EXPECT_TRUE(run.changed.empty()) << run.result.transcript;
         }},
    {.name = "EINBAUTEIL_OtherStoreysAcross",
     .buttons = "DlgEinbauteile \"Einbauteile <\"",
     // The other storeys' pipes run along y through the part's spot, drawn before the storey's
     // own pipe along x: the part follows the storey's pipe and cuts only that one.
     .prepareOtherStoreys = kRouteFlow + "LEITUNG\n4000,3000\n4000,7000\n\n",
     .command = kRouteFlow + "LEITUNG\n2000,5000\n6000,5000\n\nEINBAUTEIL\n230\n2\n4000,5000\n0\n",
     .check = [](const SweepRun& run) { expectRouteWithin(run, 1900, 4800, 6100, 5200); }},
    {.name = "LEITUNG_FLEXIBEL",
     .buttons = "bnLeitungFlex \"Flexible Leitung zeichnen <\"",
     .command = kRouteFlow + "LEITUNG_FLEXIBEL\n3000,1570\n6000,1000\n5000,1300\n\n\n",
     // From the radiator's flow connection (stacked 760 above the floor) down to the route.
     .high = 760,
     .highSideBySide = 0},
    {.name = "3DLINIE",
     .buttons = "none (typed)",
     // After the first line each point is taken from the one before.
     .command = "3DLINIE\n2000,5000\n4000,5000\n0,1500\n\n",
     .minimumCreated = 2,
     .currentLayer = "0",
     .check = [](const SweepRun& run) { expectRouteWithin(run, 2000, 5000, 4000, 6500); }},
    {.name = "DACHABLAUF",
     .buttons = "bnDachAblauf \"Dachablauf ...\"",
     .command = "DACHABLAUF\n#dialog Dachablauf | Hersteller=Nordal | Tab=Dachablauf | "
                "Dachabläufe=Nordal D 100 Druckablauf DN 100 | Abdichtung=Kunststoffbahn | "
                "Aufstockelement=Aufstockelement 120-250 mm | Zeichnen <\n5000,3000\n0\n"
                "#dialog Dachablauf | Beenden\n",
     // The drain's body reaches 155 below the roof surface it is set in.
     .low = -155,
     .check =
         [](const SweepRun& run) {
             // The 3D body stacked, the plan symbol side by side: one drain at the point.
             int drains = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("DACHABLAUF_DEW_NORDALPVC_A250_", 0) == 0) {
                     ++drains;
                     EXPECT_TRUE(made.position.isEqualTo({5000, 3000, run.floor}))
                         << made.position.z;
                 }
             EXPECT_EQ(drains, 1);
         }},
    {.name = "FREISPIEGELABLAUF",
     .buttons = "bnFreispiegelAblauf \"Freispiegel-Dachablauf ...\"",
     .command = "FREISPIEGELABLAUF\n#dialog Freispiegel_Dachablauf | Hersteller=Nordal | "
                "Tab=Dachablauf | Zeichnen <\n5000,3000\n0\n"
                "#dialog Freispiegel_Dachablauf | Beenden\n",
     .low = -155,
     .check =
         [](const SweepRun& run) {
             int drains = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("FRSP_DACHABLAUF_", 0) == 0) {
                     ++drains;
                     EXPECT_TRUE(made.position.isEqualTo({5000, 3000, run.floor}))
                         << made.position.z;
                 }
             EXPECT_EQ(drains, 1);
         }},
    {.name = "ANBINDEN_SCHLAUCH",
     .buttons = "none (typed)",
     // A washbasin above a waste pipe along y 4300.
     .prepare = "#desktop SelectMedien | Gewerk=Sanitär | Medium=Schmutzwasser\n"
                "LEITUNG\n2000,4300\n9000,4300\n\n"
                "#desktop DlgSymbols | Symbol=Waschtisch | Einfügen\n2500,5200\n0\n#esc\n",
     // Connected by a hose to the waste pipe, cold and warm water declined.
     .command = "ANBINDEN_SCHLAUCH\n2700,5200\n\n2700,5200\nNicht\nNicht\n3000,4300\n",
     .check =
         [](const SweepRun& run) {
             int tubes = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("S_TUBE_", 0) == 0)
                     ++tubes;
             EXPECT_EQ(tubes, 1) << run.result.transcript;
         }},
    {.name = "INSERTTUBE",
     .buttons = "none (typed)",
     .prepare =
         kRouteRainwater + "LEITUNG\n2000,6000\n2000,5000\n\nLEITUNG\n2000,5000\n5000,5000\n\n",
     .command = "INSERTTUBE\n2000,5600\n4000,5000\n",
     .check =
         [](const SweepRun& run) {
             // The tube from the drain pipe's far end to the point on the collecting pipe.
             int tubes = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("S_TUBE_", 0) == 0)
                     ++tubes;
             EXPECT_EQ(tubes, 1);
             expectRouteWithin(run, 1900, 4900, 4100, 6100);
         }},
    {.name = "ANBINDEN_MANUELL",
     .buttons = "none (typed)",
     .command = "ANBINDEN_MANUELL\n3000,1570\n\n3000,1570\n5000,1000\n5000,900\n",
     .high = 760,
     .highSideBySide = 0,
     .minimumCreated = 2},
    {.name = "ANBINDEN_DRUCKROHR",
     .buttons = "bnAnbindenDruck \"Starr anbinden 45° <\"",
     .command = "ANBINDEN_DRUCKROHR\n3000,1570\n\n3000,1570\n5000,1000\n5000,900\n",
     .high = 760,
     .highSideBySide = 0,
     .minimumCreated = 2},
    {.name = "ANBINDEN_EINROHR",
     .buttons = "bnAnbindenEinrohr \"Einrohranbindung <\"",
     .command = "ANBINDEN_EINROHR\n3000,1570\n\n3000,1570\n5000,1000\n5000,900\n",
     .high = 760,
     .highSideBySide = 0,
     .minimumCreated = 2},
    {.name = "ANBINDEN_FLEXIBEL",
     .buttons = "DlgAnbindenFlex \"Flexibel anbinden <\"",
     .command = kRouteFlow + "ANBINDEN_FLEXIBEL\n3000,1570\n5000,1000\n\n\n",
     .high = 760,
     .highSideBySide = 0},
    {.name = "AutoConnectLines",
     .buttons = "bnLeitungenVerbinden \"Leitungen verbinden <\"",
     .prepare = kRouteFlow + "LEITUNG\n2000,5000\n4000,5000\n\nLEITUNG\n5000,5500\n5000,6500\n\n",
     .command = "AutoConnectLines\n3900,5000\n5000,5600\nSTART\n\n",
     .check = [](const SweepRun& run) { expectRouteWithin(run, 3900, 4900, 5100, 5600); }},
    {.name = "INSERTUNETZ",
     .buttons = "none (typed)",
     .command = "#dialog Netzgenerator | OK\nINSERTUNETZ\n10000,5000\n0\n",
     // The riser climbs 5000 from the storey's floor to the net's top.
     .high = 5000,
     .minimumCreated = 10},
    {.name = "DACHASSISTENT",
     .buttons = "bnDachAssistent \"Dach-Assistent ...\"",
     .command = "DACHASSISTENT\n#dialog DachAssist | Abflussbeiwert=0.8 | Bezeichnung=Halle | "
                "Zeichnen <\n0,10000\n8000,10000\n8000,16000\n0,16000\nSchließen\n"
                "#dialog DachAssist | Beenden\n"},
    {.name = "EntwGenerator",
     .buttons = "bnEntwGenerator \"Netzgenerator ...\"",
     // A roof of 8 m x 6 m picked as a closed outline, its height typed above the building's ±0:
     // 2600 above the storey's raw floor (OG1 at 2800, KG at -2500); one roof drain on it.
     .command = drainageRoof("5400"),
     .commandBasement = drainageRoof("100"),
     // The drain's body reaches 155 below the roof surface it is set in.
     .low = 2600 - 155,
     .high = 2600,
     .check =
         [](const SweepRun& run) {
             // Stacked the roof stands at its height in the building; side by side, where the
             // storey's floor lies at 0, as high above that floor.
             const double roof = run.floor + 2600;
             int outlines = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("*U", 0) == 0) {
                     ++outlines;
                     EXPECT_TRUE(made.position.isEqualTo({0, 10000, roof})) << made.position.z;
                     EXPECT_NE(made.layer.find("DACH"), std::string::npos) << made.layer;
                 }
             EXPECT_EQ(outlines, 1) << run.result.transcript;
             int drains = 0;
             for (const auto& made : run.created)
                 if (made.block.rfind("DACHABLAUF_", 0) == 0) {
                     ++drains;
                     EXPECT_TRUE(made.position.isEqualTo({4000, 13000, roof})) << made.position.z;
                 }
             EXPECT_EQ(drains, 1);
         }},
    {.name = "VERTEILER",
     .buttons = "bnVerteiler \"Verteiler ...\"",
     .command = "VERTEILER\n#dialog DlgVerteilerAufbau | Stutzen1\n#dialog DlgVerteilerStutzen | "
                "Bezeichnung=Vorlauf 1 | Leistung=40 | Dimension=50 | OK\n"
                "#dialog DlgVerteilerAufbau | Bauteil1_1\n#dialog DlgVerteilerBauteil | "
                "Bauteil=Absperrventil F1 | Dimension=50 | OK\n"
                "#dialog DlgVerteilerAufbau | Stutzen2\n#dialog DlgVerteilerStutzen | OK\n"
                "#dialog DlgVerteilerAufbau | Bauteil2_1\n#dialog DlgVerteilerBauteil | "
                "Bauteil=Absperrventil F1 | Dimension=50 | OK\n"
                "#dialog DlgVerteilerAufbau | Zeichnen\n10000,5000\n"
                "#dialog DlgVerteilerAufbau | Beenden\n#msgbox NO\n",
     .minimumCreated = 3,
     .check =
         [](const SweepRun& run) {
             // The front view drawn flat from 10000,5000: the flow socket's valve 100 along and
             // 652 up, the return's 290 beside it.
             expectRoutePlaced(run, "V_AV150_6_230_VL", 1);
             expectRoutePlaced(run, "V_AV150_6_230_RL", 1);
             for (const auto* made : run.references("V_AV150_6_230_VL"))
                 EXPECT_TRUE(made->position.isEqualTo({10100, 5652, run.floor}))
                     << made->position.z;
         }},
};

} // namespace

namespace e2e::sweep {
INSTANTIATE_TEST_SUITE_P(PlantoolsRoutes, StoreySweep,
                         testing::ValuesIn(storeySweepCases(kRouteRows)), storeySweepName);
[[maybe_unused]] const bool kPlantoolsRoutesTable = tables::addTable(
    "PlantoolsRoutes", [] { return storeyTableRows(kRouteRows, Case::UpperStacked); });
} // namespace e2e::sweep
