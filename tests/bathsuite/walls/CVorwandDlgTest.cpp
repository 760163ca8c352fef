// The wall dialog and its form pages in the in-process host: tabs, proposals, last values, the
// pages' event rules and the exchange of a pre-wall's measures with the dialog.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CVorwandDlg.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Entity.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

using namespace bathsuite::walls;
using namespace bathsuite::app;

namespace {

class WallDialog : public WallTestDrawing {
protected:
    WallDialog() : WallTestDrawing("bathsuite_wall_dialog") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        defineBathsuiteVariables3(vars());
        vars()->set("IW_VERKLEIDUNGSDICKE", 20.0, kSaveDrawing);
        // The last values live in the process's store: each case starts from none.
        for (const VarDefinition& d : bathsuiteVariables3())
            if (std::holds_alternative<CString>(d.value))
                vars()->set(d.key, CString(), kSaveLastValues);
        vars()->set("lastFormTab", 0, kSaveLastValues);
        montaroModeRef() = 0;
    }
    void TearDown() override
    {
        montaroModeRef() = 0;
        WallTestDrawing::TearDown();
    }

    std::unique_ptr<CVorwandDlg> open()
    {
        auto dialog = std::make_unique<CVorwandDlg>();
        EXPECT_TRUE(dialog->Create(CVorwandDlg::IDD, nullptr));
        return dialog;
    }

    static std::string value(const CVorwandDlg& dialog, int id)
    {
        const CWnd* control = dialog.currentPage()->GetDlgItem(id);
        return control ? CWnd::controlValue(*control) : "<none>";
    }
};

TEST_F(WallDialog, OpensOnTheLastTabOrOnTheFirst)
{
    const struct {
        int stored;
        int expected;
    } rows[] = {{3, 3}, {7, 0}, {-1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        vars()->set("lastFormTab", row.stored, kSaveLastValues);
        auto dialog = open();
        EXPECT_EQ(dialog->currentTab(), row.expected);
        ASSERT_NE(dialog->currentPage(), nullptr);
        EXPECT_TRUE(dialog->currentPage()->IsWindowVisible());
        // Nothing to change or delete before a wall was drawn or fetched.
        EXPECT_FALSE(dialog->GetDlgItem(1102)->IsWindowEnabled());
        EXPECT_FALSE(dialog->GetDlgItem(1185)->IsWindowEnabled());
    }
}

TEST_F(WallDialog, PreWallPageProposesHeightsDepthsAndKeepsAStoredWord)
{
    vars()->set("lastHoehe1", CString("zeigen"), kSaveLastValues);
    auto dialog = open();
    ASSERT_EQ(dialog->currentTab(), 0);
    // Stavik, t 20, over the finished floor: 860, 1000, 1150, the room height and "zeigen".
    const auto* heights = static_cast<const CComboBox*>(dialog->currentPage()->GetDlgItem(1158));
    ASSERT_EQ(heights->GetCount(), 5);
    CString item;
    heights->GetLBText(0, item);
    EXPECT_EQ(item, CString("860"));
    EXPECT_EQ(value(*dialog, 1158), "1150");
    EXPECT_EQ(value(*dialog, 1157), "zeigen");
    EXPECT_EQ(dialog->heights[1].GetValue(), -1.0);
    // Depths 80+20 ... with 165+20 proposed; lengths "zeigen", "1000", "max".
    EXPECT_EQ(value(*dialog, 1235), "185");
    EXPECT_EQ(value(*dialog, 1167), "zeigen");
    EXPECT_EQ(dialog->length1.GetValue(), -1.0);
}

TEST_F(WallDialog, PreWallPageHasEitherTwoHeightsOrASlope)
{
    auto dialog = open();
    // Typing the first height gives the second the same text.
    ASSERT_TRUE(dialog->setControlValue("Hoehe1", "1000"));
    EXPECT_EQ(value(*dialog, 1158), "1000");
    ASSERT_TRUE(dialog->setControlValue("Neigung", "10"));
    // A second height of its own clears the slope...
    ASSERT_TRUE(dialog->setControlValue("Hoehe2", "1200"));
    EXPECT_EQ(value(*dialog, 1203), "0");
    EXPECT_EQ(dialog->crossSlope.GetValue(), 0.0);
    // ...and a slope makes the second height the first again.
    ASSERT_TRUE(dialog->setControlValue("Neigung", "15"));
    EXPECT_EQ(value(*dialog, 1158), "1000");
    EXPECT_EQ(dialog->heights[2].GetValue(), 1000.0);
}

TEST_F(WallDialog, PartitionWallFallsBackToItsOwnDepthDefault)
{
    vars()->set("lastTiefeTrennwand", CString("250"), kSaveLastValues);
    auto dialog = open();
    ASSERT_TRUE(dialog->setControlValue("Neigung", "10"));
    ASSERT_TRUE(dialog->setControlValue("Trennwand", "1"));
    EXPECT_EQ(dialog->partitionWall, 1);
    EXPECT_EQ(value(*dialog, 1203), "0");
    // The last partition depth is forgotten: 165 + 2 * 20.
    EXPECT_EQ(value(*dialog, 1235), "205");
    EXPECT_EQ(vars()->getString("lastTiefeTrennwand", kSaveLastValues), CString());
}

TEST_F(WallDialog, CornerForm2AngleMakesLegCGiveWay)
{
    auto dialog = open();
    dialog->selectTab(CVorwandDlg::kTabEcke2);
    ASSERT_EQ(dialog->currentTab(), 2);
    ASSERT_NE(dialog->currentPage(), nullptr);
    EXPECT_EQ(value(*dialog, 1147), "90");
    ASSERT_TRUE(dialog->setControlValue("SchenkelA", "800"));
    ASSERT_TRUE(dialog->setControlValue("SchenkelB", "600"));
    ASSERT_TRUE(dialog->setControlValue("SchenkelC", "1000"));
    ASSERT_TRUE(dialog->setControlValue("Winkel", "auto"));
    EXPECT_EQ(value(*dialog, 1137), "1000");
    ASSERT_TRUE(dialog->setControlValue("Winkel", "60"));
    EXPECT_EQ(value(*dialog, 1137), "auto");
    EXPECT_EQ(dialog->cornerLengthC.GetValue(), -4.0);
    // The page left keeps its tab as the last one.
    EXPECT_EQ(vars()->getInt("lastFormTab", kSaveLastValues, -1), 2);
}

TEST_F(WallDialog, PreWallTakesItsFormAndMeasuresFromTheDialog)
{
    auto dialog = open();
    // Heights over the raw floor reach the wall as they are.
    dialog->floorReference = 0;
    const struct {
        const char* slope;
        int type;
    } rows[] = {{"49.9", 0}, {"50", 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.slope);
        dialog->crossSlope.SetString(row.slope);
        dialog->heights[1].SetString("1150");
        dialog->length1.SetString("1200");
        dialog->depth.SetString("200");
        CVorwand wall;
        ASSERT_TRUE(wall.getFromDialog(dialog.get()));
        EXPECT_EQ(wall.wallType, row.type);
        EXPECT_DOUBLE_EQ(wall.height1, 1150.0);
        EXPECT_DOUBLE_EQ(wall.length, 1200.0);
        EXPECT_DOUBLE_EQ(wall.depth, 200.0);
    }
    // And back: a roof form selects its tab, open values show as words.
    CVorwand wall;
    placeTestWall(wall);
    wall.wallType = 1;
    wall.kink1Position = -1;
    wall.wallKind = InstWall::TRENNWAND;
    ASSERT_TRUE(wall.setToDialog(dialog.get()));
    EXPECT_EQ(dialog->currentTab(), CVorwandDlg::kTabDach1);
    EXPECT_EQ(dialog->length1.GetString(), CString("1200"));
    EXPECT_EQ(dialog->length2.GetString(), CString("zeigen"));
    EXPECT_EQ(dialog->partitionWall, 1);
}

TEST_F(WallDialog, FetchShowsAWallsMeasuresAndDeleteErasesIt)
{
    // A roof wall of form 1, drawn: 1200 long, 200 deep.
    CVorwand drawn;
    placeTestWall(drawn);
    drawn.wallType = 1;
    drawn.kink1Position = 600;
    drawn.height3 = 1500;
    drawn.assignNewNumber();
    ASSERT_TRUE(drawn.draw());

    auto dialog = open();
    dialog->floorReference = 0;
    ASSERT_EQ(dialog->currentTab(), CVorwandDlg::kTabVorwand);
    // Picked on its back edge.
    host::editor::editor().commandLine().appendScript({"1500,2000"}, "test");
    ASSERT_TRUE(dialog->pressButton("Holen"));
    EXPECT_EQ(dialog->currentTab(), CVorwandDlg::kTabDach1);
    ASSERT_NE(dialog->currentPage(), nullptr);
    EXPECT_TRUE(dialog->currentPage()->IsWindowVisible());
    EXPECT_EQ(dialog->currentWallId, drawn.bodyId);
    EXPECT_EQ(value(*dialog, 1167), "1200");
    EXPECT_EQ(value(*dialog, 1168), "600");
    EXPECT_EQ(value(*dialog, 1235), "200");
    EXPECT_EQ(value(*dialog, 1159), "1500");
    EXPECT_TRUE(dialog->GetDlgItem(1102)->IsWindowEnabled());

    ASSERT_TRUE(dialog->pressButton("Loeschen"));
    host::db::ObjectPtr<host::db::Entity> body(drawn.bodyId);
    EXPECT_FALSE(body.ok());
    EXPECT_TRUE(dialog->currentWallId.isNull());
    EXPECT_FALSE(dialog->GetDlgItem(1185)->IsWindowEnabled());
    // Nothing left to change: the button is off, as a user sees it.
    EXPECT_FALSE(dialog->pressButton("Aendern"));
}

// A corner wall fetched while the dialog shows another tab keeps its legs and angle when it is
// changed: the tab's last values do not replace them.
TEST_F(WallDialog, ACornerWallFetchedFromAnotherTabKeepsItsLegsWhenChanged)
{
    vars()->set("AUTO_KOMPLETT", 0, kSaveConfig);
    // Leg b 1200 along +X from the corner at the origin, leg a 900 along -Y, the front 1500.
    CEcke drawn;
    drawn.wallType = 6;
    drawn.cornerPoint = host::geom::Point3d(0, 0, 0);
    drawn.dirB = host::geom::Vector3d(1, 0, 0);
    drawn.a = 900;
    drawn.b = 1200;
    drawn.c = 1500;
    drawn.gamma = std::numbers::pi / 2;
    drawn.height = 1200;
    ASSERT_TRUE(drawn.computeGeometry(true));
    drawn.assignNewNumber();
    ASSERT_TRUE(drawn.draw());

    // The corner tab last held other legs; the dialog opens on the pre-wall tab.
    vars()->set("lastEckLaengeA2", CString("700"), kSaveLastValues);
    vars()->set("lastEckLaengeB2", CString("800"), kSaveLastValues);
    auto dialog = open();
    ASSERT_EQ(dialog->currentTab(), CVorwandDlg::kTabVorwand);

    // Picked on leg b.
    host::editor::editor().commandLine().appendScript({"700,0"}, "test");
    ASSERT_TRUE(dialog->pressButton("Holen"));
    ASSERT_EQ(dialog->currentTab(), CVorwandDlg::kTabEcke2);
    ASSERT_EQ(dialog->currentWallId, drawn.bodyId);
    ASSERT_TRUE(dialog->pressButton("Aendern"));

    CEcke changed;
    ASSERT_TRUE(changed.loadFromBody(dialog->currentWallId, 0));
    EXPECT_NEAR(changed.a, 900, 1e-6);
    EXPECT_NEAR(changed.b, 1200, 1e-6);
    EXPECT_NEAR(changed.gamma, std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(changed.cornerPoint.isEqualTo(host::geom::Point3d(0, 0, 0)));
}

TEST_F(WallDialog, SwitchingToTheRawFloorRaisesGivenHeightsOnly)
{
    auto dialog = open();
    ASSERT_EQ(dialog->floorReference, 1);
    const double buildUp = dialog->floorBuildUp;
    ASSERT_GT(buildUp, 0.0) << "the test drawing's storey has a floor build-up";
    ASSERT_TRUE(dialog->setControlValue("Hoehe1", "1000"));
    ASSERT_TRUE(dialog->setControlValue("Hoehe2", "zeigen"));
    // Heights above the finished floor reach the wall above the raw floor.
    EXPECT_DOUBLE_EQ(dialog->getHeight(1), 1000 + buildUp);
    EXPECT_DOUBLE_EQ(dialog->getHeight(2), -1.0);
    ASSERT_TRUE(dialog->setControlValue("Rohfussboden", "1"));
    EXPECT_EQ(dialog->floorReference, 0);
    EXPECT_DOUBLE_EQ(dialog->heights[1].GetValue(), 1000 + buildUp);
    EXPECT_EQ(dialog->heights[2].GetString(), CString("zeigen"));
    EXPECT_DOUBLE_EQ(dialog->getHeight(1), 1000 + buildUp);
    // The proposals now count the build-up too: 840 + 20 + build-up first.
    const auto* list = static_cast<const CComboBox*>(dialog->currentPage()->GetDlgItem(1157));
    CString first;
    list->GetLBText(0, first);
    EXPECT_DOUBLE_EQ(std::stod(first.str()), 860 + buildUp);
}

TEST_F(WallDialog, ProductLineSwitchSetsCladdingAndForgetsTheLastValues)
{
    vars()->set("lastHoehe1", CString("999"), kSaveLastValues);
    auto dialog = open();
    EXPECT_EQ(value(*dialog, 1157), "999");
    dialog->floorReference = 1;
    ASSERT_TRUE(dialog->setControlValue("Montaro", "1"));
    EXPECT_EQ(montaroMode(), 1);
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_VERKLEIDUNGSDICKE", kSaveDrawing), 18.0);
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_VERKLEIDUNGSDICKE_CFG", kSaveConfig), 18.0);
    // Montaro heights with 18 mm over the finished floor, the second proposed; depths from
    // 100 + 18 with 150 + 18 proposed.
    const auto* heights = static_cast<const CComboBox*>(dialog->currentPage()->GetDlgItem(1157));
    CString first;
    heights->GetLBText(0, first);
    EXPECT_EQ(first, CString("1358"));
    EXPECT_EQ(value(*dialog, 1157), "1178");
    EXPECT_EQ(value(*dialog, 1235), "168");
    // Back to Stavik: 20 mm.
    ASSERT_TRUE(dialog->setControlValue("Montaro", "0"));
    EXPECT_EQ(montaroMode(), 0);
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_VERKLEIDUNGSDICKE", kSaveDrawing), 20.0);
    EXPECT_EQ(value(*dialog, 1157), "1150");
}

} // namespace
