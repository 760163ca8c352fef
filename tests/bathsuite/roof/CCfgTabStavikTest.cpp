// The configuration page "Badgestaltung": values read from the settings, written back as the
// drawing's and as the configuration's, the inverted text and material choices, the smaller
// page of the Montaro system and the position-number settings behind its button.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/roof/CCfgTabStavik.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace bathsuite::roof;
using namespace bathsuite::app;
using Page = CCfgTabStavik;

namespace {

// Prepares a drawing with known settings for the page. SetUp saves the configuration values before
// changing them, the tests drive the page through its controls and read the variables back, and
// TearDown restores what was saved.
class ConfigurationPage : public WallTestDrawing {
protected:
    ConfigurationPage() : WallTestDrawing("bathsuite_config_page") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        TARVEXVARS* store = vars();
        // The variables are defined before the loops below read them, so that each key has a value
        // to save.
        defineBathsuiteVariables1(store, 0);
        // Configuration values live as long as the process: the page's are put back afterwards.
        for (const char* key : kConfigNumbers)
            m_numbers.emplace_back(key, store->getDouble(key, kSaveConfig));
        for (const char* key : kConfigChoices)
            m_choices.emplace_back(key, store->getInt(key, kSaveConfig));
        // These four are set for the drawing only, not under their _CFG names. A test that later
        // finds them under a _CFG name therefore knows that the page wrote them there.
        store->set("IW_VERKLEIDUNGSDICKE", 12.5, kSaveDrawing);
        store->set("IW_MAX_STABLAENGE", 4000.0, kSaveDrawing);
        store->set("IW_MAX_WANDLAENGE", 2600.0, kSaveDrawing);
        store->set("IW_DIST_INSTWAND", 15.0, kSaveDrawing);
        store->set("STL_LANGTEXT", 1, kSaveConfig);
        store->set("STL_GANZEWAND", 0, kSaveConfig);
        store->set("STL_AUSGABE_SCHIENE_TYP", 2, kSaveConfig);
    }
    // Restoring comes before the base TearDown because vars() is still needed. If SetUp stopped
    // early, both lists are empty and nothing is written.
    void TearDown() override
    {
        for (const auto& [key, value] : m_numbers)
            vars()->set(key, value, kSaveConfig);
        for (const auto& [key, value] : m_choices)
            vars()->set(key, value, kSaveConfig);
        // The mode is shared by the whole process, and the last test sets it to 1; without the
        // reset, later tests would start in the Montaro system.
        montaroModeRef() = 0;
        WallTestDrawing::TearDown();
    }

    // Keys whose configuration value the page may overwrite. A new number on the page belongs
    // here, or its value leaks into later tests; choices go into the list below, which is restored
    // as integers.
    static constexpr const char* kConfigNumbers[] = {
        "IW_VERKLEIDUNGSDICKE_CFG", "IW_MAX_STABLAENGE_CFG",  "IW_MAX_WANDLAENGE_CFG",
        "IW_MAX_WANDBREITE_CFG",    "IW_MAX_WANDGEWICHT_CFG", "IW_DIST_MASSIV_CFG",
        "IW_DIST_BODEN_CFG",        "IW_DIST_INSTWAND_CFG"};
    static constexpr const char* kConfigChoices[] = {"IW_USE_SIMPLE_DRAWINGS_CFG",
                                                     "IW_VORMONTAGE_CFG",
                                                     "IW_VERKLEIDUNGSPLATTE_TYP",
                                                     "STL_LANGTEXT",
                                                     "STL_GANZEWAND",
                                                     "STL_AUSGABE_SCHIENE_TYP",
                                                     "STL_AUSGABE_VERBINDER_TYP",
                                                     "STL_AUSGABE_BEPLANKUNGS_TYP",
                                                     "STL_AUSGABE_SPACHTEL_TYP"};

    std::vector<std::pair<CString, double>> m_numbers;
    std::vector<std::pair<CString, int>> m_choices;
};

TEST_F(ConfigurationPage, ReadsTheSettingsAndWritesThemToTheDrawingAndTheConfiguration)
{
    // The constructor's mode and the template passed to Create are separate arguments and have to
    // agree: 0 with the Stavik template, 1 with the Montaro one.
    Page page(0);
    page.Create(Page::kStavikTemplate);
    EXPECT_EQ(page.GetDlgItem(Page::kCladdingThickness)->GetWindowText(), "12.5");
    EXPECT_EQ(page.GetDlgItem(Page::kMaxNetLength)->GetWindowText(), "2600");
    // STL_LANGTEXT 1 shows long texts; STL_GANZEWAND 0 shows "only the chosen material".
    EXPECT_EQ(page.GetCheckedRadioButton(Page::kLongTexts, Page::kShortTexts), Page::kLongTexts);
    // Both calls name the first and last button of a group, so the result is the one button
    // checked within that range.
    EXPECT_EQ(page.GetCheckedRadioButton(Page::kWholeWalls, Page::kSelectedOnly),
              Page::kSelectedOnly);
    EXPECT_EQ(page.GetCheckedRadioButton(Page::kRailsMetres, Page::kRailsPiecesWithWaste),
              Page::kRailsPiecesWithWaste);

    // These calls change the controls only. UpdateData(TRUE) then moves the contents into the
    // page's members, and OnApply writes those to the variables; leaving out either step would
    // keep the old settings.
    ASSERT_TRUE(page.setControlValue("Verkleidungsdicke", "15"));
    ASSERT_TRUE(page.setControlValue("MaxNettoLaenge", "3000"));
    ASSERT_TRUE(page.setControlValue("Kurztexte", "1"));
    ASSERT_TRUE(page.setControlValue("GanzeWaende", "1"));
    ASSERT_TRUE(page.setControlValue("VerbinderVollePakete", "1"));
    EXPECT_TRUE(page.isModified());
    ASSERT_TRUE(page.UpdateData(TRUE));
    page.OnApply();

    TARVEXVARS* store = vars();
    // One edit reaches two places: 15 is stored for the drawing and, under the _CFG name, for the
    // configuration.
    EXPECT_DOUBLE_EQ(store->getDouble("IW_VERKLEIDUNGSDICKE", kSaveDrawing), 15.0);
    EXPECT_DOUBLE_EQ(store->getDouble("IW_VERKLEIDUNGSDICKE_CFG", kSaveConfig), 15.0);
    EXPECT_DOUBLE_EQ(store->getDouble("IW_MAX_WANDLAENGE", kSaveAnyLevel), 3000.0);
    EXPECT_DOUBLE_EQ(store->getDouble("IW_MAX_WANDLAENGE_CFG", kSaveConfig), 3000.0);
    // This field was not edited. The 4000 that SetUp gave the drawing still arrives in the
    // configuration, so applying writes untouched fields too.
    EXPECT_DOUBLE_EQ(store->getDouble("IW_MAX_STABLAENGE_CFG", kSaveConfig), 4000.0);
    // The choices after the edits: short texts stores 0, whole walls stores 1 and full packages
    // for connectors stores 2. The rails were left alone and keep their 2.
    EXPECT_EQ(store->getInt("STL_LANGTEXT", kSaveAnyLevel), 0);
    EXPECT_EQ(store->getInt("STL_GANZEWAND", kSaveAnyLevel), 1);
    EXPECT_EQ(store->getInt("STL_AUSGABE_VERBINDER_TYP", kSaveAnyLevel), 2);
    EXPECT_EQ(store->getInt("STL_AUSGABE_SCHIENE_TYP", kSaveAnyLevel), 2);
    page.DestroyWindow();
}

// Although the page has no controls for the limits, applying it still writes them, using the
// values read when the page was made.
TEST_F(ConfigurationPage, MontaroPageLacksTheLimitsAndWritesThemBackUnchanged)
{
    Page page(1);
    page.Create(Page::kMontaroTemplate);
    for (int id : {Page::kMaxNetLength, Page::kMaxNetWidth, Page::kMaxWeight, Page::kDistSolid,
                   Page::kDistFloor, Page::kDistWalls, Page::kPreAssembly})
        EXPECT_EQ(page.GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(page.GetDlgItem(Page::kBoardFirst)->GetWindowText(), "GKV-Platte");
    // Changed behind the page's back after it was created. Finding 2600 again afterwards shows
    // that OnApply writes the value the page holds and does not read the variable anew.
    vars()->set("IW_MAX_WANDLAENGE", 9999.0, kSaveDrawing);
    ASSERT_TRUE(page.UpdateData(TRUE));
    page.OnApply();
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_MAX_WANDLAENGE", kSaveAnyLevel), 2600.0);
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_MAX_WANDLAENGE_CFG", kSaveConfig), 2600.0);
    EXPECT_DOUBLE_EQ(vars()->getDouble("IW_DIST_INSTWAND_CFG", kSaveConfig), 15.0);
    page.DestroyWindow();
}

// The labels and group boxes a user reads on the page: all of them on the Stavik page, those
// of the missing fields left off the Montaro page.
TEST_F(ConfigurationPage, ThePagesShowTheirLabelsAndGroupBoxes)
{
    // Each row pairs a control with its exact text, trailing blank included, and tells whether the
    // Montaro template has it too.
    const struct {
        int id;
        const char* text;
        bool onMontaro;
    } labels[] = {{Page::kLabelPreAssembly, "Angaben zur Vormontage ", false},
                  {Page::kLabelDistFloor, "Abstand zum Boden", false},
                  {Page::kLabelDistSolid, "Abstand zum Baukörper", false},
                  {Page::kLabelDistWalls, "Abstand untereinander", false},
                  {Page::kLabelMaxNetLength, "maximale Netto-Länge", false},
                  {Page::kLabelMaxNetWidth, "maximale Netto-Breite", false},
                  {Page::kLabelMaxRailLength, "maximale Stablänge", true},
                  {Page::kLabelMaxWeight, "maximales Gewicht", false},
                  {Page::kLabelCladding, "Beplankung", true},
                  {Page::kGroupWall, "Installationswand", true},
                  {Page::kGroupLists, "Stückliste / Sägeliste", true},
                  {Page::kGroupBoards, "Verkleidungsplatten", true},
                  {Page::kLabelLimitsNote,
                   "Die oben stehenden Maximalmaße beziehen sich auf OKRFB und werden ohne "
                   "Beplankung+Fliesenstärke angegeben.",
                   false}};
    for (const int montaro : {0, 1}) {
        SCOPED_TRACE(montaro);
        Page page(montaro);
        page.Create(montaro == 1 ? Page::kMontaroTemplate : Page::kStavikTemplate);
        for (const auto& label : labels) {
            const CWnd* control = page.GetDlgItem(label.id);
            // On the Montaro page a control marked false must be absent, not just hidden or empty.
            // The continue also keeps the text comparison away from the null pointer.
            if (montaro == 1 && !label.onMontaro) {
                EXPECT_EQ(control, nullptr) << label.text;
                continue;
            }
            ASSERT_NE(control, nullptr) << label.text;
            EXPECT_EQ(control->GetWindowText(), label.text);
        }
        page.DestroyWindow();
    }
}

TEST_F(ConfigurationPage, PositionNumberSettingsMarkThePageOnlyWhenAccepted)
{
    Page page(0);
    page.Create(Page::kStavikTemplate);
    auto& driver = host::app::uiDriver();
    // The answer has to be queued before the button is pressed, because the dialog opens and
    // closes within pressButton.
    driver.queueDialogAnswer({"CPosPropDlg", {}, "Cancel"});
    ASSERT_TRUE(page.pressButton("Positionsnummern"));
    // The cancelled run comes first: once OK has marked the page, a wrongly set mark could no
    // longer be told from the right one.
    EXPECT_FALSE(page.isModified());
    driver.queueDialogAnswer({"CPosPropDlg", {}, "OK"});
    ASSERT_TRUE(page.pressButton("Positionsnummern"));
    EXPECT_TRUE(page.isModified());
    page.DestroyWindow();
}

TEST_F(ConfigurationPage, TheFrameworkShowsThePageOfTheProductLine)
{
    // CreatePage receives no product line, so this shared mode is all the test gives it to choose
    // by.
    montaroModeRef() = 1;
    CWnd* made = nullptr;
    ASSERT_EQ(Page::CreatePage(made, nullptr), 1);
    // The page comes back through a plain CWnd pointer; the cast checks the real type before the
    // page's own methods are used.
    auto* page = dynamic_cast<Page*>(made);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isMontaro());
    EXPECT_EQ(page->templateId(), static_cast<UINT>(Page::kMontaroTemplate));
}

} // namespace
