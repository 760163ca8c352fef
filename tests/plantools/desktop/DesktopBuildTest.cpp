// The desktop's items: their order, kinds, captions and what the user gets from them.
#include "plantools/desktop/DesktopBuild.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/desktop/ToolPages.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3dui/CFmAttribTextLabel.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace plantools::desktop;
using deskshell::ItemKind;

namespace {

// Pins the whole item table by position. Adding, removing or moving an item means changing the
// list here and, further down, the count of its kind.
TEST(DesktopBuild, ItemsComeInTheDesktopsOrder)
{
    // Names are not unique: bnTextstilAendern stands here twice, as items 29 and 48. A lookup by
    // name alone therefore cannot tell these two apart, while the comparison by index below checks
    // both places.
    const char* const expected[] = {"DlgZeichnen",
                                    "DlgRohrleitung",
                                    "DlgEinbauteile",
                                    "bnVerteiler",
                                    "bnSchemaAssistentS",
                                    "bnSchemaAssistentA",
                                    "bnSchemaAssistentH",
                                    "bnSchemaAssistentG",
                                    "DlgGeschossSchnitt",
                                    "DlgSymbolFuncs",
                                    "DlgSymbols",
                                    "bnSymbolToolbar",
                                    "bnUserToolbar",
                                    "DlgLeitung",
                                    "DlgTrasse",
                                    "DlgAnbindenStarr",
                                    "DlgAnbindenFlex",
                                    "DlgFittings",
                                    "DlgKnoten",
                                    "DlgKreuzung",
                                    "bnLeitungenVerbinden",
                                    "bnHeizkoerper",
                                    "DlgKanal",
                                    "DlgStrompfad",
                                    "DlgNummerierung",
                                    "bnGaszaehler",
                                    "DlgGrundelemente",
                                    "bnBlockEinfuegen",
                                    "bnTextstilAendern",
                                    "bnMText",
                                    "DlgStandardTexte",
                                    "DlgBezugsLinie",
                                    "bnRaumnummer",
                                    "DlgLegende",
                                    "bnLTBuchstabe",
                                    "bnEditieren",
                                    "DlgSearchAndReplace",
                                    "bnTranslation",
                                    "bnLeitungsHoehe",
                                    "bnRemoveMarker",
                                    "bnLIK",
                                    "bnLIV",
                                    "DlgEditierBefehle",
                                    "DlgSymbolEdit",
                                    "DlgTeilAendern",
                                    "DlgEigenschaften",
                                    "bnFarbenAendern",
                                    "bnTextstilAendern",
                                    "bnDWGKonverter",
                                    "bnDXFKonverter",
                                    "bnMultiDwgEdit",
                                    "bnLVW",
                                    "DlgELayer",
                                    "DlgEinstellungen",
                                    "DlgAbfragen",
                                    "bnZeichnungshilfen",
                                    "bnPlot",
                                    "bnFMAttributeBearbeiten",
                                    "bnFMAttributeDatenschema",
                                    "bnFMAttribute2Blockattribute",
                                    "DlgFMBeschriften",
                                    "DlgFmDbMatch",
                                    "DlgEinbauart",
                                    "DlgFasenFaktor",
                                    "DlgDrawUtils",
                                    "bnLeitungStarr",
                                    "bnLeitungFlex",
                                    "bnDachAssistent",
                                    "bnDachAblauf",
                                    "bnBefestigungen",
                                    "bnAnbindenDruck",
                                    "bnAnbindenSchlauch",
                                    "bnAnbindenEinrohr",
                                    "bnSprinklerRoomAssistent",
                                    "bnSprinklerAssistent",
                                    "bnSprinklerBefestigungen",
                                    "labEntwStep1",
                                    "labEntwStep2",
                                    "labEntwStep3",
                                    "labEntwStep4",
                                    "labEntwStep5",
                                    "labEntwStep6",
                                    "bnEntwGenerator",
                                    "bnEntwAusgabe",
                                    "bnFreispiegelAblauf",
                                    "bnHygieneSettings",
                                    "bnKelvorndeskBrowser",
                                    "bnHydraulics",
                                    "bnWohnungsstation",
                                    "bnHygieneAssistent",
                                    "bnKelvornCompose"};
    const auto specs = desktopItemSpecs();
    // A fatal check, since the loop below indexes the expected names with the length of the specs
    // and would read past the array if the table had grown.
    ASSERT_EQ(specs.size(), std::size(expected));
    // Compares the characters and not the pointers, and reports the position counted from 1, so a
    // moved item shows up as a run of mismatches starting at its place.
    for (std::size_t i = 0; i < specs.size(); ++i)
        EXPECT_STREQ(specs[i].name, expected[i]) << "item " << i + 1;

    // One counter for each kind; a comparison yields 0 or 1, so adding it counts the matches. The
    // four expected totals, 4 + 28 + 53 + 6, make 91, the length of the name list, so an item of
    // some further kind would break at least one of them.
    int fixed = 0, expandable = 0, buttons = 0, labels = 0;
    for (const DesktopItemSpec& spec : specs) {
        fixed += spec.kind == ItemKind::StaticWnd;
        expandable += spec.kind == ItemKind::ExpandWnd;
        buttons += spec.kind == ItemKind::Button;
        labels += spec.kind == ItemKind::Label;
        // Both window kinds get their content from a factory, so a missing one would leave the
        // item without a page. Buttons and labels are not held to this.
        if (spec.kind == ItemKind::StaticWnd || spec.kind == ItemKind::ExpandWnd) {
            EXPECT_NE(spec.factory, nullptr) << spec.name << " needs its page";
        }
    }
    EXPECT_EQ(fixed, 4);
    // The name prefix does not decide the kind. There are 33 names starting with Dlg but only 4 +
    // 28 = 32 window items, because DlgAnbindenFlex is a button.
    EXPECT_EQ(expandable, 28);
    EXPECT_EQ(buttons, 53);
    EXPECT_EQ(labels, 6);
    // Index 1 is DlgRohrleitung in the order checked above, so this line depends on that position
    // too.
    EXPECT_EQ(specs[1].flag, 1) << "only the pipe construction page takes flag 1";
}

TEST(DesktopBuild, CaptionsOfTheSpecialItems)
{
    // Finds a spec by name and returns a reference to it, which relies on desktopItemSpecs()
    // handing out storage that outlives the loop. For a name that occurs twice it gives the first
    // one.
    const auto find = [](const char* name) -> const DesktopItemSpec& {
        for (const DesktopItemSpec& spec : desktopItemSpecs())
            if (std::string_view(spec.name) == name)
                return spec;
        // An unknown name ends the test with the name as the message, so no caller has to deal
        // with a missing spec.
        throw std::runtime_error(name);
    };
    EXPECT_EQ(desktopItemCaption(find("labEntwStep4")), CString("Schritt 4"));
    // An empty caption is the expected result for this button, not a sign of a failed lookup,
    // since the lookup throws for an unknown name.
    EXPECT_EQ(desktopItemCaption(find("bnHygieneSettings")), CString(""));
    EXPECT_EQ(desktopItemCaption(find("bnKelvornCompose")), CString("Schema-Composer ..."));
    EXPECT_EQ(desktopItemCaption(find("bnMText")), CString("M-Text <"));
    EXPECT_EQ(desktopItemCaption(find("DlgAnbindenFlex")), CString("Flexibel anbinden <"));
    EXPECT_EQ(find("DlgAnbindenFlex").kind, ItemKind::Button);
}

// The component-data labelling page is the framework's own; its button starts the labelling.
TEST(ToolPages, ComponentDataLabelsAreTheFrameworksPage)
{
    // Stays null if the name is missing, which the assertion after the loop catches before the
    // pointer is used. The pointer is kept beyond the loop, so the spec has to live in lasting
    // storage here as well.
    const DesktopItemSpec* spec = nullptr;
    for (const DesktopItemSpec& item : desktopItemSpecs())
        if (std::string_view(item.name) == "DlgFMBeschriften")
            spec = &item;
    ASSERT_NE(spec, nullptr);
    // Compares the function pointers themselves: the item must use the framework's factory
    // directly, and a wrapper that builds the same page would fail.
    ASSERT_EQ(spec->factory, &CFmAttribTextLabel::CreateWnd);
    // The editor is shared by the whole process. Input left over from another test would be read
    // first below and be taken for the button's command.
    host::editor::editor().reset();
    CWnd* page = nullptr;
    // The factory returns 1 on success and hands the new page back through its first argument,
    // which is why the pointer starts as null and is checked afterwards.
    ASSERT_EQ(spec->factory(page, nullptr), 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dynamic_cast<CDialog*>(page)->dialogName(), "DlgFMBeschriften");
    ASSERT_TRUE(page->pressButton("FmaBeschriften").ok());
    // Reading takes the input off the queue, so the check sees the first thing the button pasted.
    EXPECT_EQ(host::editor::editor().commandLine().nextInput("Befehl: "),
              std::optional<std::string>("FmaBeschriften"));
    // Ends the window only. The C++ object belongs to the caller of the factory and is deleted
    // separately, in this order, so that the window is gone before its object.
    page->DestroyWindow();
    delete page;
    host::editor::editor().reset();
}

// Every page of a later tool is made by its factory, shows its button and pastes its command.
TEST(ToolPages, PagesAreMadeAndTheirButtonsPasteTheirCommand)
{
    host::editor::editor().reset();
    // The position in the table doubles as the page id, so the order of ToolPageId and the order
    // of toolPageSpecs() must stay the same. If one of them is reordered alone, the name and
    // template checks below compare a page with another page's row.
    for (std::size_t i = 0; i < toolPageSpecs().size(); ++i) {
        const ToolPageSpec& spec = toolPageSpecs()[i];
        // Adds the item's name to every failure inside the loop, since the assertions themselves
        // do not say which page they were working on.
        SCOPED_TRACE(spec.item);
        CWnd* page = nullptr;
        ASSERT_EQ(createToolPageAt(static_cast<ToolPageId>(i), page, nullptr), 1);
        ASSERT_NE(page, nullptr);
        auto* dialog = dynamic_cast<CDialog*>(page);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->dialogName(), spec.item);
        EXPECT_EQ(dialog->templateId(), spec.templateId);
        // A row without a command describes a page that is only created and identified; no button
        // is pressed for it.
        if (spec.command) {
            ASSERT_TRUE(page->pressButton(spec.command).ok());
            EXPECT_EQ(host::editor::editor().commandLine().nextInput("Befehl: "),
                      std::optional<std::string>(spec.command));
            // The option is a second input of its own behind the command. It has to be read in
            // this order, and it must be taken off the queue, or the next page's check would find
            // it.
            if (spec.option) {
                EXPECT_EQ(host::editor::editor().commandLine().nextInput("Befehl: "),
                          std::optional<std::string>(spec.option));
            }
        }
        // Done inside the loop for each page, so that no window or object of one row is still
        // around when the next row is created.
        page->DestroyWindow();
        delete page;
    }
    CWnd* none = nullptr;
    // Count lies one past the last page id. The factory answers 0 and leaves the pointer as it
    // was, so a caller can tell failure by the result as well as by the null page.
    EXPECT_EQ(createToolPageAt(ToolPageId::Count, none, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    host::editor::editor().reset();
}

} // namespace
