// The symbol pages, the options dialog and the symbol edit commands.
#include "plantools/app/ModuleGlobals.h"

#include "plantools/connect/symbols/CDlgSymbolEdit.h"
#include "plantools/connect/symbols/CDlgSymbolFunctions.h"
#include "plantools/connect/symbols/CDlgSymbolOptions.h"
#include "plantools/connect/symbols/SymbolEditCommands.h"
#include "plantools/connect/symbols/SymbolPartsList.h"
#include "tests/TestAngles.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace plantools::connect;

namespace {

// Exercises the symbol pages, their options dialog, the small functions behind the symbol commands
// and the parts list. The fixture installs one settings store and one database for a test; pages
// and dialog work on that store, so a value set in a control is checked by reading the store. A
// pressed button leaves its command as text on the editor's command line, and this helper takes it
// off again as the next input. Modal dialogs run on answers queued in the UI driver beforehand.
// The plain TEST cases need none of this, and the last one works on real folders.
std::optional<std::string> pastedSymbols()
{
    return host::editor::editor().commandLine().nextInput("Befehl: ");
}

// The pick direction counts relative to the symbol's own rotation. Picked above or below, the axis
// is the rotation itself; picked to the right or left, it is the rotation plus a quarter turn. A
// symbol turned by 90 degrees and picked at 90 degrees lies at 0 degrees relative to itself, hence
// 90 + 90 = 180 degrees.
TEST(SymbolMirror, AxisFollowsWhereTheSymbolWasPicked)
{
    const host::geom::Point3d at(10.0, 20.0, 0.0);
    struct Row {
        const char* name;
        double rotation;
        double pickAngleDegrees; // from the insertion point, in the drawing
        // Expected axis in radians, measured in the drawing and not relative to the symbol.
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
        // The pick is built from rounded sines and cosines added to 10 and 20, so the "exactly"
        // rows meet their diagonal only to within rounding. The choice made on a diagonal has to
        // hold in spite of that.
        const host::geom::Point3d pick(at.x + std::cos(a), at.y + std::sin(a), 0.0);
        EXPECT_NEAR(symbolMirrorAxisAngle(row.rotation, at, pick), row.axis, 1e-12);
    }
}

TEST(SymbolFactor, PromptShowsTheFactorWithTheDrawingsPrecision)
{
    // The first argument is the number of decimals: with 2 the factor 0.5 is padded to 0.50, with
    // 0 the factor 1.25 is shortened to 1. Only the displayed text is rounded.
    EXPECT_EQ(symbolFactorPrompt(2, 0.5), CString("\nFaktor für die Symbolgröße <0.50>: "));
    EXPECT_EQ(symbolFactorPrompt(0, 1.25), CString("\nFaktor für die Symbolgröße <1>: "));
}

TEST(SymbolOptions, ColourPacking)
{
    // Red sits in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 = 1971210.
    EXPECT_EQ(packColour(10, 20, 30), 1971210);
    int red = 0, green = 0, blue = 0;
    // The way back: 16768220 = 220 + 220 * 256 + 255 * 65536. Swapping red and blue would show
    // here, because they differ.
    unpackColour(16768220, red, green, blue);
    EXPECT_EQ(red, 220);
    EXPECT_EQ(green, 220);
    EXPECT_EQ(blue, 255);
}

// Gives each test a fresh database and store and hooks them into the process-wide accessors. Those
// accessors keep plain pointers to members of this object, so whatever the constructor installs
// the destructor must take out again.
class SymbolPagesTest : public ::testing::Test {
protected:
    SymbolPagesTest()
    {
        // The user's configuration outlives a test; each starts from the definitions.
        TARVEXVARS::eraseConfig();
        host::db::setWorkingDatabase(&database);
        // Code that looks up the settings globally now sees the same store that the tests hand to
        // pages and dialogs as &store.
        plantools::app::settingsStore() = &store;
        // The starting values the tests count on: the factor 0.5 is what the controls show at
        // first, and the colour 16768220 is what appears as 220,220,255.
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
        // Editor and UI driver are shared by the whole process. Text or dialog answers left over
        // from another test would otherwise be consumed by this one.
        host::editor::editor().reset();
        host::app::uiDriver().reset();
    }
    ~SymbolPagesTest() override
    {
        // The members are destroyed only after this body has run, so the global pointers are
        // cleared while store and database still exist.
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        host::db::setWorkingDatabase(nullptr);
        TARVEXVARS::eraseConfig();
    }

    // Must stay declared before the store, which takes its address: members are built in this
    // order and destroyed in reverse, so the database outlives the store.
    host::db::Database database;
    TARVEXVARS store{&database};
};

TEST_F(SymbolPagesTest, FunctionsPageBindsItsOptionsAndPastesItsCommands)
{
    CDlgSymbolFunctions page(nullptr, &store);
    ASSERT_TRUE(page.Create(CDlgSymbolFunctions::kTemplateId, nullptr));
    EXPECT_EQ(CWnd::controlValue(*page.findControl("Mehrfach")), "1");
    EXPECT_EQ(CWnd::controlValue(*page.findControl("Faktor")), "0.5");
    // A changed control writes through to the store at once; no OK or closing of the page comes
    // between this call and the check.
    ASSERT_TRUE(page.setControlValue("SpiegelnBeimEinfuegen", "1").ok());
    EXPECT_EQ(store.getInt("SYMBOLE_MIRROR", 2), 1);
    ASSERT_TRUE(page.setControlValue("Faktor", "0.75").ok());
    EXPECT_EQ(store.getDouble("SYMBOLE_FAKTOR", 2), 0.75);
    // The expected command comes from the same table the page publishes, so a button added there
    // is tested without a change here. Reading the input after each press keeps one button's text
    // from being taken for the next one's.
    for (const SymbolPageButton& button : CDlgSymbolFunctions::buttons()) {
        SCOPED_TRACE(button.name);
        ASSERT_TRUE(page.pressButton(button.name).ok());
        EXPECT_EQ(pastedSymbols(), std::optional<std::string>(button.command));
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
        EXPECT_EQ(pastedSymbols(), std::optional<std::string>(button.command));
    }
    // An id that belongs to no button must paste nothing. The check also shows that the loop above
    // left no text behind.
    page.OnButton(4711);
    EXPECT_FALSE(host::editor::editor().commandLine().hasInput());
    page.DestroyWindow();
}

TEST_F(SymbolPagesTest, OptionsDialogStoresItsValuesAndRefusesAFactorOutOfRange)
{
    // Answers are consumed in the order queued. The refused factor keeps the dialog open, so the
    // single DoModal call below goes on to the second answer and returns IDOK for that one.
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
    // The radio button Kuerzel is stored as 2, the number for which labelValueName gives
    // "Abbreviation".
    EXPECT_EQ(store.getInt("SYMBOLE_BESCHRIFTEN", 2), 2);
    EXPECT_EQ(store.getInt("SYMBOLE_USE_BUTTON_COLOR", 1), 1);
    // The typed "10,20,30" arrives in packed form, the same number that packColour(10, 20, 30)
    // yields.
    EXPECT_EQ(store.getInt("SYMBOLE_BUTTON_COLOR", 1), 1971210);
}

// A factor confirmed in the options dialog shows at once on the symbol-functions page of the
// desktop, which the dialog finds under the name the page is added with.
TEST_F(SymbolPagesTest, OptionsDialogRefreshesTheFunctionsPageOnTheDesktop)
{
    CDesktopManager& desktop = *CDesktopManager::GetDesktopManager();
    const _PlacementInfo placement(3, "", 1, 0);
    ASSERT_EQ(desktop.AddExpandWnd("DlgSymbolFuncs", nullptr, placement, "Symbole-Funktionen",
                                   nullptr, nullptr, &CDlgSymbolFunctions::CreateWnd, 0),
              1);
    deskshell::DesktopItem* item = desktop.findItem("DlgSymbolFuncs");
    ASSERT_NE(item, nullptr);
    // The page has to exist before the dialog runs. Created afterwards, it would simply read the
    // new factor, and the test would not show that an open page is refreshed.
    CWnd* page = desktop.ensurePage(*item);
    ASSERT_NE(page, nullptr);
    // No store is passed when the page is registered, yet it must show the fixture's value.
    EXPECT_EQ(CWnd::controlValue(*page->findControl("Faktor")), "0.5");
    host::app::uiDriver().queueDialogAnswer(
        {"Symbolleisten-Optionen", {{"Symbolfaktor", "2"}}, "OK"});
    CDlgSymbolOptions dialog(nullptr, &store);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(CWnd::controlValue(*page->findControl("Faktor")), "2");
    // The desktop manager outlives the test. Pages are removed by the module that holds their
    // create function, so that no page stays registered after this fixture's store has gone.
    desktop.RemoveControls(
        win::moduleFromAddress(reinterpret_cast<const void*>(&CDlgSymbolFunctions::CreateWnd)));
}

// Each edit and the radio group carry the label that says what they are for, right before them.
TEST_F(SymbolPagesTest, OptionsDialogLabelsItsFieldsAndItsRadioGroup)
{
    // The dialog is neither created nor run here: its controls and their order are already there
    // after construction.
    CDlgSymbolOptions dialog(nullptr, &store);
    const std::vector<CWnd*> controls = dialog.controls();
    // Returns the text of the control directly before the named one. The result is empty when the
    // name is unknown, when nothing precedes the control, or when the predecessor is not a static
    // text, so each of these cases fails the comparison below.
    const auto labelBefore = [&](const char* name) {
        const CWnd* control = dialog.findControl(name);
        const auto at = std::find(controls.begin(), controls.end(), control);
        if (at == controls.end() || at == controls.begin())
            return std::string();
        const CWnd* label = *(at - 1);
        return label->state().kind == mfc::ControlKind::Static ? CWnd::controlValue(*label)
                                                               : std::string();
    };
    EXPECT_EQ(labelBefore("Info"), "Beschriften mit");
    EXPECT_EQ(labelBefore("Symbolfaktor"), "Symbolfaktor");
    EXPECT_EQ(labelBefore("Bruchbreite"), "Bruchbreite");
}

TEST_F(SymbolPagesTest, OptionsDialogShowsTheStoredColour)
{
    // Cancelling without any input leaves the controls as the dialog filled them, and they can
    // still be read after DoModal has returned.
    host::app::uiDriver().queueDialogAnswer({"Symbolleisten-Optionen", {}, "Cancel"});
    CDlgSymbolOptions dialog(nullptr, &store);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(CWnd::controlValue(*dialog.findControl("Farbe")), "220,220,255");
    EXPECT_EQ(CWnd::controlValue(*dialog.findControl("Symbolfaktor")), "0.5");
    EXPECT_EQ(store.getInt("SYMBOLE_BUTTON_COLOR", 1), 16768220) << "cancel writes nothing";
}

} // namespace

namespace {

// Rows are formed by text, not by block: two blocks labelled "ventil" share one row.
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
    // The five spellings of the two valve blocks add up to 5. The lookup knows upper-case names
    // only, so mixed-case names count only if they are converted before it is asked. The names
    // starting with * and FREMD have no text and give no row.
    const std::vector<std::string> blocks = {"VALVE_A", "valve_a", "VALVE_A", "VALVE_B", "Valve_B",
                                             "PUMP",    "*U12",    "*u3",     "FREMD",   "ZULAUF"};
    const std::vector<PartsListRow> rows = partsListRows(blocks, textOf);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, CString("Pumpe"));
    EXPECT_EQ(rows[0].quantity, 1.0);
    // By plain character codes "Zulauf" would come before "ventil", since capitals sort ahead of
    // small letters.
    EXPECT_EQ(rows[1].text, CString("ventil")) << "sorted without case";
    EXPECT_EQ(rows[1].quantity, 5.0);
    EXPECT_EQ(rows[2].text, CString("Zulauf"));
    EXPECT_TRUE(partsListRows({}, textOf).empty());
}

// Just 1 and 2 have names of their own; 0 and the unknown number 7 fall back to the display name.
TEST(SymbolPartsList, LabelKindChoosesTheValue)
{
    EXPECT_STREQ(labelValueName(1), "Text");
    EXPECT_STREQ(labelValueName(2), "Abbreviation");
    EXPECT_STREQ(labelValueName(0), "DisplayName");
    EXPECT_STREQ(labelValueName(7), "DisplayName");
}

// The parts list goes into a new file of its own, in a folder only the user may use; a folder
// someone else could have put there (a link, a folder others may write) is not used.
TEST(SymbolPartsList, TheListFileIsNewEachTimeInTheUsersOwnFolder)
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char base[] = "/tmp/partslist-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::string temp = base;
    const char* before = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. Later that pointer
    // serves only to tell whether the variable was set at all.
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    const std::string own = temp + "/tarvex-" + std::to_string(::getuid());

    const CString first = newPartsListFile("Stueckliste.txt");
    const CString second = newPartsListFile("Stueckliste.txt");
    const std::string a = first.GetString(), b = second.GetString();
    EXPECT_EQ(a.rfind(own + "/Stueckliste-", 0), 0u) << a;
    EXPECT_EQ(a.substr(a.size() - 4), ".txt");
    EXPECT_NE(a, b);
    struct stat info {};
    // lstat does not follow links, so a link in this place would be reported as a link and not as
    // its target.
    ASSERT_EQ(::lstat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(a.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The file already exists, empty, when its name is returned, which is how a second call with
    // the same name comes to get a different one.
    EXPECT_EQ(info.st_size, 0);
    std::filesystem::remove_all(own);

    // A link in the user's place, or a folder others may write into, gives no file.
    const std::string elsewhere = temp + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The target is itself open to its owner only. The refusal below must therefore come from the
    // link and not from the rights of the folder behind it.
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(elsewhere, own);
    EXPECT_TRUE(newPartsListFile("Stueckliste.txt").IsEmpty());
    // Removes the link and leaves its target in place, so the target can still be inspected at the
    // end.
    std::filesystem::remove(own);
    std::filesystem::create_directory(own);
    // Set explicitly because the process umask may take write rights away from a newly created
    // folder.
    std::filesystem::permissions(own, std::filesystem::perms::all);
    EXPECT_TRUE(newPartsListFile("Stueckliste.txt").IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_TRUE(std::filesystem::is_empty(own));

    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(temp);
}

} // namespace
