// The floor-heating manifold dialog as a user runs it in cadhost on a fresh machine: a manifold of
// 6 circuits drawn in a plan at an angle and mirrored, a second one of 4 circuits, the first
// labelled, its data read back and assigned again with a new name (the label refreshed in
// place); and the messages that change nothing.
#include "tests/e2e/CadhostRun.h"

#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FbhPlaced {
    std::string block;
    std::string layer;
    host::geom::Point3d at;
    double rotation = 0;
    host::geom::Scale3d scale;
    std::map<std::string, std::string> texts;
    std::size_t payload = 0;
};

std::vector<FbhPlaced> fbhPlacedReferences(const fs::path& drawing)
{
    std::vector<FbhPlaced> out;
    auto db = e2e::readDrawing(drawing);
    if (!db)
        return out;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (host::db::ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::BlockReference> ref(id);
        if (!ref)
            continue;
        FbhPlaced p{ref->blockName(),
                    ref->layer(),
                    ref->position(),
                    ref->rotation(),
                    ref->scaleFactors(),
                    {},
                    0};
        for (host::db::ObjectId a : ref->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> attribute(a); attribute)
                p.texts[attribute->tag()] = attribute->textString();
        for (const host::db::TypedValue& value : ref->xData("TARVEX"))
            if (value.code() == 1004)
                p.payload += value.asBinary().size();
        out.push_back(p);
    }
    return out;
}

} // namespace

TEST(FbhVerteiler, ManifoldsAreDrawnLabelledReadBackAndAssigned)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "fbhverteiler.dxf";
    // A line below the manifolds: picked, it is no manifold.
    const std::string script = "(tvxsetvar \"SYMBOLE_MIRROR\" 1)\n"
                               "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
                               "LINE\n0,-1000\n6000,-1000\n\n"
                               "FBHVERTEILER\n"
                               // A new user has no circuits: nothing is drawn.
                               "#dialog Fußbodenheizungs-Verteiler | Heizkreise=0 | Zeichnen <\n"
                               "#dialog Fußbodenheizungs-Verteiler | Nr.=3 | "
                               "Bezeichnung=Verteiler OG | Heizkreise=6 | Massenstrom=123.456 | "
                               "Wasservolumen=12.5 | Zeichnen <\n1000,1000\n30\n"
                               "#dialog Fußbodenheizungs-Verteiler | Heizkreise=4 | Zeichnen <\n"
                               "4000,1000\n0\n"
                               // Labelled; a pick on the line ends the labelling.
                               "#dialog Fußbodenheizungs-Verteiler | Beschriften <\n"
                               "1000,1000\n1000,2000\n0\n3000,-1000\n"
                               "#dialog Fußbodenheizungs-Verteiler | Daten holen <\n3000,-1000\n"
                               "#dialog Fußbodenheizungs-Verteiler | Nr.=9 | Heizkreise=2 | "
                               "Daten holen <\n1000,1000\n"
                               "#dialog Fußbodenheizungs-Verteiler | @describe=1 | "
                               "Bezeichnung=Verteiler EG | Daten zuweisen <\n1000,1000\n"
                               "#dialog Fußbodenheizungs-Verteiler | Daten zuweisen <\n"
                               "3000,-1000\n"
                               "#dialog Fußbodenheizungs-Verteiler | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("[cadhost] (48) Die Anzahl der Heizkreise fehlt!"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("[cadhost] (48) Gewähltes Element ist kein FBH-Verteiler!"))
        << result.transcript;
    // Read back: the drawn manifold's values, not the ones typed before the pick.
    EXPECT_TRUE(result.hasLine("  Nr. (edit) = 3")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Heizkreise (edit) = 6")) << result.transcript;

    const std::vector<FbhPlaced> placed = fbhPlacedReferences(out);
    ASSERT_EQ(placed.size(), 3u) << result.transcript;
    // Plan view: the top-view block of 6 circuits at 30 degrees, mirrored (x scale -1).
    EXPECT_EQ(placed[0].block, "FBHVDL06");
    EXPECT_TRUE(placed[0].at.isEqualTo({1000, 1000, 0}));
    EXPECT_NEAR(placed[0].rotation, std::numbers::pi / 6, 1e-9);
    EXPECT_DOUBLE_EQ(placed[0].scale.sx, -1.0);
    EXPECT_DOUBLE_EQ(placed[0].scale.sy, 1.0);
    EXPECT_EQ(placed[0].payload, 224u) << "the data block travels whole";
    EXPECT_NE(placed[0].layer, "0");
    EXPECT_EQ(placed[1].block, "FBHVDL04");
    EXPECT_TRUE(placed[1].at.isEqualTo({4000, 1000, 0}));
    // The label, refreshed in place by the assignment: the new name, the rounded mass flow, the
    // pressure loss in mbar and twice the circuits as connections; 2.5 mm text at 1:50.
    EXPECT_EQ(placed[2].block, "Heizung_FBH-Verteiler");
    EXPECT_TRUE(placed[2].at.isEqualTo({1000, 2000, 0}));
    EXPECT_DOUBLE_EQ(placed[2].scale.sx, 50.0);
    const std::map<std::string, std::string> expected = {
        {"VE_NR", "3"},        {"VE_NAME", "Verteiler EG"}, {"QNORM+", "716.0 W"},
        {"MS+", "123.5 kg/h"}, {"DP_MBAR+", "250 mbar"},    {"N", "12"},
        {"WI+", "12.5 l"}};
    EXPECT_EQ(placed[2].texts, expected);

    e2e::checkDrawingAndPicture(out, "fbhverteiler.png");
}

TEST(FbhVerteiler, AProjectManifoldIsTickedOnlyOnceItIsPlaced)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path project = folder / "projekt.pro";
    const fs::path empty = folder / "leer.pro";
    std::ofstream(project)
        << "<PROJEKT>\n\tVERSION=9\n\t<GEBAEUDE>\n\t\t<RootWarm>\n\t\t\t<STRANG>\n"
           "\t\t\t\t<FBHVERTEILER>\n\t\t\t\t\tProEl=3:301::HKV Ost\n"
           "\t\t\t\t\tGD2=40\n\t\t\t\t\tExp=120.5:250:6:4800::::12.5\n"
           "\t\t\t\t</FBHVERTEILER>\n\t\t\t</STRANG>\n\t\t</RootWarm>\n"
           "\t</GEBAEUDE>\n</PROJEKT>\n";
    std::ofstream(empty) << "<PROJEKT>\n\tVERSION=9\n\t<GEBAEUDE>\n\t</GEBAEUDE>\n</PROJEKT>\n";
    const fs::path out = folder / "projekt.dxf";
    // A project without manifolds is refused; the project's manifold is taken, its placing
    // cancelled (not ticked), then placed in a second run (ticked), and shown on the single page
    // with its flow temperature and a return 10 K lower.
    const std::string script = "FBHVERTEILER\n"
                               "#dialog Fußbodenheizungs-Verteiler | Liste=1 | &Laden...\n"
                               "#file " +
                               empty.string() +
                               "\n"
                               "#dialog Fußbodenheizungs-Verteiler | @describe=1 | &Laden...\n"
                               "#file " +
                               project.string() +
                               "\n"
                               "#dialog Fußbodenheizungs-Verteiler | Zeichnen <\n#esc\n"
                               "#dialog Fußbodenheizungs-Verteiler | @describe=1 | Beenden\n"
                               "FBHVERTEILER\n"
                               "#dialog Fußbodenheizungs-Verteiler | Zeichnen <\n2000,0\n0\n"
                               "#dialog Fußbodenheizungs-Verteiler | @describe=1 | Einzeln=1 | "
                               "@describe=1 | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_TRUE(result.hasLine("[cadhost] (48) Projekt enthält keinen Fußbodenheizungs-Verteiler!"))
        << result.transcript;
    EXPECT_TRUE(result.hasLine("  Zeichnen < (button) = Zeichnen < [disabled]"))
        << "nothing to draw from the empty project";
    EXPECT_TRUE(result.hasLine("0 | 3 | HKV Ost | 120.50 | 25000 | 6 | 40")) << result.transcript;
    EXPECT_TRUE(result.hasLine("1 | 3 | HKV Ost | 120.50 | 25000 | 6 | 40")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Rücklauftemperatur (edit) = 30")) << result.transcript;
    EXPECT_TRUE(result.hasLine("  Bezeichnung (edit) = HKV Ost")) << result.transcript;

    const std::vector<FbhPlaced> placed = fbhPlacedReferences(out);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].block, "FBHVDL06");
    EXPECT_TRUE(placed[0].at.isEqualTo({2000, 0, 0}));
    EXPECT_EQ(placed[0].payload, 224u);
    EXPECT_EQ(e2e::independentCheck(out), "");
}

TEST(FbhVerteiler, ASchemeDrawingTakesTheFrontViewWithoutAnAngle)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "schema.dxf";
    const std::string script = "(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 1)\n"
                               "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
                               "FBHVERTEILER\n"
                               "#dialog Fußbodenheizungs-Verteiler | Heizkreise=4 | Zeichnen <\n"
                               "500,300\n"
                               "#dialog Fußbodenheizungs-Verteiler | Beenden\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;
    EXPECT_EQ(result.transcript.find("Drehwinkel"), std::string::npos) << "no angle asked";
    const std::vector<FbhPlaced> placed = fbhPlacedReferences(out);
    ASSERT_EQ(placed.size(), 1u) << result.transcript;
    EXPECT_EQ(placed[0].block, "FBHVVL04");
    EXPECT_TRUE(placed[0].at.isEqualTo({500, 300, 0}));
    EXPECT_DOUBLE_EQ(placed[0].rotation, 0.0);
    EXPECT_DOUBLE_EQ(placed[0].scale.sx, 1.0);
    EXPECT_EQ(e2e::independentCheck(out), "");
}

// In a house whose storeys are stacked (KG at -2500, EG at 0, OG1 at 2800, made with the storey
// commands), a manifold of 4 circuits placed at 1000,1000 and labelled at 1000,2000 with OG1
// current, then again with KG current (and one on EG, at 4000,1000): each manifold and its label
// stand on the floor of the storey worked on, on that storey's layers, so that switching the
// ground floor's layers off hides only the ground floor's manifold.
TEST(FbhVerteiler, AManifoldAndItsLabelStandOnTheStoreyWorkedOn)
{
    e2e::TempFolder folder;
    e2e::TempFolder home;
    const fs::path out = folder / "geschosse.dxf";
    const auto place = [](const std::string& at) {
        return "FBHVERTEILER\n"
               "#dialog Fußbodenheizungs-Verteiler | Heizkreise=4 | Zeichnen <\n" +
               at + "\n0\n#dialog Fußbodenheizungs-Verteiler | Beschriften <\n" + at +
               "\n1000,2000\n0\n\n#dialog Fußbodenheizungs-Verteiler | Beenden\n";
    };
    const std::string script = "#desktop DlgDrawingMode | Uebereinander=1\n"
                               "TvxGeschosse\nEntfernen\nDG\nTvxGeschosse\nEntfernen\nOG2\n"
                               "TvxGeschosse\nKote\nOG1\n2800\n2800\n"
                               "TvxGeschosse\nKote\nEG\n0\n2800\n"
                               "TvxGeschosse\nKote\nKG\n-2500\n2500\n"
                               "(tvxsetvar \"SYMBOLE_MULTIPLE\" 0)\n"
                               "TvxGeschosse\nAktuell\nOG1\n" +
                               place("1000,1000") + "TvxGeschosse\nAktuell\nKG\n" +
                               place("1000,1000") + "TvxGeschosse\nAktuell\nEG\n" +
                               place("4000,1000") + "-LAYER\nOFF\nEG_*\n\n";
    const e2e::CadhostResult result =
        e2e::runCadhostFresh(folder, home.path(), script, {"-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.transcript << result.errors;

    const std::vector<FbhPlaced> placed = fbhPlacedReferences(out);
    ASSERT_EQ(placed.size(), 6u) << result.transcript;
    const struct {
        const char* block;
        const char* layer;
        host::geom::Point3d at;
        bool shown;
    } expected[] = {
        {"FBHVDL04", "OG1_1_H_GR_SYMBOLE_$OHNE$", {1000, 1000, 2800}, true},
        {"Heizung_FBH-Verteiler", "OG1_1_H_GR_TEXTE_$OHNE$", {1000, 2000, 2800}, true},
        {"FBHVDL04", "KG_1_H_GR_SYMBOLE_$OHNE$", {1000, 1000, -2500}, true},
        {"Heizung_FBH-Verteiler", "KG_1_H_GR_TEXTE_$OHNE$", {1000, 2000, -2500}, true},
        {"FBHVDL04", "EG_1_H_GR_SYMBOLE_$OHNE$", {4000, 1000, 0}, false},
        {"Heizung_FBH-Verteiler", "EG_1_H_GR_TEXTE_$OHNE$", {1000, 2000, 0}, false},
    };
    auto db = e2e::readDrawing(out);
    ASSERT_TRUE(db);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(expected[i].layer);
        EXPECT_EQ(placed[i].block, expected[i].block);
        EXPECT_EQ(placed[i].layer, expected[i].layer);
        EXPECT_TRUE(placed[i].at.isEqualTo(expected[i].at))
            << placed[i].at.x << "," << placed[i].at.y << "," << placed[i].at.z;
        // The label names the manifold it was placed for: 4 circuits, 8 connections.
        if (placed[i].block == "Heizung_FBH-Verteiler") {
            const auto connections = placed[i].texts.find("N");
            ASSERT_NE(connections, placed[i].texts.end());
            EXPECT_EQ(connections->second, "8");
        }
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(db->findLayer(placed[i].layer));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->isOff(), !expected[i].shown);
    }
    e2e::checkDrawingAndPicture(out, "fbhverteiler-geschosse.png");
}
