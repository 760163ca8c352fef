// The symbol pages, the options dialog and the symbol edit commands.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/symbols/CDlgSymbolEdit.h"
#include "plantools/connect/symbols/CDlgSymbolFunctions.h"
#include "plantools/connect/symbols/CDlgSymbolOptions.h"
#include "plantools/connect/symbols/SymbolEditCommands.h"
#include "plantools/connect/symbols/SymbolPartsList.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace plantools::connect;

namespace {

constexpr double kPi = std::numbers::pi;

std::optional<std::string> pasted()
{
    return host::editor::editor().commandLine().nextInput("Befehl: ");
}

TEST(SymbolMirror, AxisFollowsWhereTheSymbolWasPicked)
{
    const host::geom::Point3d at(10.0, 20.0, 0.0);
    struct Row {
        const char* name;
        double rotation;
        double pickAngleDegrees; // from the insertion point, in the drawing
        double axis;
    };
    const Row rows[] = {
        {"above: about the X axis", 0.0, 90.0, 0.0},
        {"right: about the Y axis", 0.0, 0.0, kPi / 2},
        {"exactly 45 degrees counts as beside", 0.0, 45.0, 0.0},
        {"just below 45 degrees", 0.0, 44.9, kPi / 2},
        {"exactly 135 degrees", 0.0, 135.0, 0.0},
        {"below: about the X axis", 0.0, 270.0, 0.0},
        {"exactly 315 degrees", 0.0, 315.0, 0.0},
        {"left: about the Y axis", 0.0, 180.0, kPi / 2},
        {"turned symbol, picked along its X axis", kPi / 2, 90.0, kPi},
        {"turned symbol, picked beside it", kPi / 2, 180.0, kPi / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double a = row.pickAngleDegrees * kPi / 180.0;
        const host::geom::Point3d pick(at.x + std::cos(a), at.y + std::sin(a), 0.0);
        EXPECT_NEAR(symbolMirrorAxisAngle(row.rotation, at, pick), row.axis, 1e-12);
    }
}

TEST(SymbolFactor, PromptShowsTheFactorWithTheDrawingsPrecision)
{
    EXPECT_EQ(symbolFactorPrompt(2, 0.5), CString("\nFaktor für die Symbolgröße <0.50>: "));
    EXPECT_EQ(symbolFactorPrompt(0, 1.25), CString("\nFaktor für die Symbolgröße <1>: "));
}

TEST(SymbolOptions, ColourPacking)
{
    EXPECT_EQ(packColour(10, 20, 30), 1971210);
    int red = 0, green = 0, blue = 0;
    unpackColour(16768220, red, green, blue);
    EXPECT_EQ(red, 220);
    EXPECT_EQ(green, 220);
    EXPECT_EQ(blue, 255);
}

class SymbolPagesTest : public ::testing::Test {
protected:
    SymbolPagesTest()
    {
        // The user's configuration outlives a test; each starts from the definitions.
        TARVEXVARS::eraseConfig();
        host::db::setWorkingDatabase(&database);
        plantools::app::settingsStore() = &store;
        store.make("SYMBOLE_MULTIPLE", 1, 1);
        store.make("SYMBOLE_MIRROR", 0, 1);
        store.make("SYMBOLE_USE_HELPLINE", 0, 1);
        store.make("SYMBOLE_FAKTOR", 0.5, 0);
        store.make("SYMBOLE_USE_MEDIUM", 1, 0);
        store.make("SYMBOLE_BESCHRIFTEN", 0, 0);
        store.make("SYMBOLE_BRUCHBREITE", 0.0, 0);
        store.make("SYMBOLE_MARK_CORNER", 1, 1);
        store.make("SYMBOLE_USE_BUTTON_COLOR", 0, 1);
        store.make("SYMBOLE_BUTTON_COLOR", 16768220, 1);
        host::editor::editor().reset();
        host::app::uiDriver().reset();
    }
    ~SymbolPagesTest() override
    {
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        host::db::setWorkingDatabase(nullptr);
        TARVEXVARS::eraseConfig();
    }

    host::db::Database database;
    TARVEXVARS store{&database};
};

TEST_F(SymbolPagesTest, FunctionsPageBindsItsOptionsAndPastesItsCommands)
{
    CDlgSymbolFunctions page(nullptr, &store);
    ASSERT_TRUE(page.Create(CDlgSymbolFunctions::kTemplateId, nullptr));
    EXPECT_EQ(CWnd::controlValue(*page.findControl("Mehrfach")), "1");
    EXPECT_EQ(CWnd::controlValue(*page.findControl("Faktor")), "0.5");
    ASSERT_TRUE(page.setControlValue("SpiegelnBeimEinfuegen", "1").ok());
    EXPECT_EQ(store.getInt("SYMBOLE_MIRROR", 2), 1);
    ASSERT_TRUE(page.setControlValue("Faktor", "0.75").ok());
    EXPECT_EQ(store.getDouble("SYMBOLE_FAKTOR", 2), 0.75);
    for (const SymbolPageButton& button : CDlgSymbolFunctions::buttons()) {
        SCOPED_TRACE(button.name);
        ASSERT_TRUE(page.pressButton(button.name).ok());
        EXPECT_EQ(pasted(), std::optional<std::string>(button.command));
    }
    page.DestroyWindow();
}

TEST_F(SymbolPagesTest, EditPagePastesTheBlockCommands)
{
    CDlgSymbolEdit page;
    ASSERT_TRUE(page.Create(CDlgSymbolEdit::kTemplateId, nullptr));
    for (const SymbolPageButton& button : CDlgSymbolEdit::buttons()) {
        SCOPED_TRACE(button.name);
        ASSERT_TRUE(page.pressButton(button.name).ok());
        EXPECT_EQ(pasted(), std::optional<std::string>(button.command));
    }
    page.OnButton(4711);
    EXPECT_FALSE(host::editor::editor().commandLine().hasInput());
    page.DestroyWindow();
}

TEST_F(SymbolPagesTest, OptionsDialogStoresItsValuesAndRefusesAFactorOutOfRange)
{
    host::app::uiDriver().queueDialogAnswer(
        {"Symbolleisten-Optionen", {{"Symbolfaktor", "0"}}, "OK"}); // refused: below 1e-5
    host::app::uiDriver().queueDialogAnswer({"Symbolleisten-Optionen",
                                             {{"Symbolfaktor", "2"},
                                              {"Bruchbreite", "15"},
                                              {"Kuerzel", "1"},
                                              {"FarblichHervorheben", "1"},
                                              {"Farbe", "10,20,30"}},
                                             "OK"});
    CDlgSymbolOptions dialog(nullptr, &store);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(store.getDouble("SYMBOLE_FAKTOR", 2), 2.0);
    EXPECT_EQ(store.getDouble("SYMBOLE_BRUCHBREITE", 2), 15.0);
    EXPECT_EQ(store.getInt("SYMBOLE_BESCHRIFTEN", 2), 2);
    EXPECT_EQ(store.getInt("SYMBOLE_USE_BUTTON_COLOR", 1), 1);
    EXPECT_EQ(store.getInt("SYMBOLE_BUTTON_COLOR", 1), 1971210);
}

TEST_F(SymbolPagesTest, OptionsDialogShowsTheStoredColour)
{
    host::app::uiDriver().queueDialogAnswer({"Symbolleisten-Optionen", {}, "Cancel"});
    CDlgSymbolOptions dialog(nullptr, &store);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(CWnd::controlValue(*dialog.findControl("Farbe")), "220,220,255");
    EXPECT_EQ(CWnd::controlValue(*dialog.findControl("Symbolfaktor")), "0.5");
    EXPECT_EQ(store.getInt("SYMBOLE_BUTTON_COLOR", 1), 16768220) << "cancel writes nothing";
}

} // namespace

namespace {

TEST(SymbolPartsList, SymbolsAreCountedByTextAndSortedWithoutCase)
{
    const std::map<std::string, CString> texts = {
        {"VALVE_A", "ventil"}, {"VALVE_B", "ventil"}, {"PUMP", "Pumpe"}, {"ZULAUF", "Zulauf"}};
    const auto textOf = [&texts](const std::string& block) -> std::optional<CString> {
        const auto found = texts.find(block);
        if (found == texts.end())
            return std::nullopt;
        return found->second;
    };
    const std::vector<std::string> blocks = {"VALVE_A", "valve_a", "VALVE_A", "VALVE_B", "Valve_B",
                                             "PUMP",    "*U12",    "*u3",     "FREMD",   "ZULAUF"};
    const std::vector<PartsListRow> rows = partsListRows(blocks, textOf);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, CString("Pumpe"));
    EXPECT_EQ(rows[0].quantity, 1.0);
    EXPECT_EQ(rows[1].text, CString("ventil")) << "sorted without case";
    EXPECT_EQ(rows[1].quantity, 5.0);
    EXPECT_EQ(rows[2].text, CString("Zulauf"));
    EXPECT_TRUE(partsListRows({}, textOf).empty());
}

TEST(SymbolPartsList, LabelKindChoosesTheValue)
{
    EXPECT_STREQ(labelValueName(1), "Text");
    EXPECT_STREQ(labelValueName(2), "Abbreviation");
    EXPECT_STREQ(labelValueName(0), "DisplayName");
    EXPECT_STREQ(labelValueName(7), "DisplayName");
}

} // namespace
