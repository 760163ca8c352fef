// Every dialog of the suite whose fields shape the drawing is swept: the dialog classes are found
// in the source tree, and each has a row of the sweeps that types a field of it, or a reason in
// the table below why none does.
#include "tests/e2e/CadhostRun.h"
#include "tests/e2e/DialogClasses.h"
#include "tests/e2e/SweepTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

namespace dialog_sweep_completeness {
namespace {

namespace fs = std::filesystem;
using dialog_classes::DialogClass;

const std::vector<std::string> kSuiteFolders = {"bootdeck", "plantools", "bathsuite", "housedesk",
                                                "shared"};
const std::vector<std::string> kBaseFolders = {"platform"};

// Why a dialog class has no row: what it does with what is typed instead of drawing it.
const std::map<std::string, std::string> kNoRowReasons = {
    {"CCommandButtonsDialog", "the base of the command-button palettes: buttons paste commands"},
    {"CDlgAbfragen", "pastes the host's inquiry commands; no fields"},
    {"CDlgDrawUtils", "pastes drawing commands; no fields"},
    {"CDlgEditierBefehle", "pastes edit commands; no fields"},
    {"CDlgGrundelemente", "pastes the host's drawing commands; no fields"},
    {"CDlgSymbolEdit", "pastes the block edit commands; no fields"},
    {"CDlgZeichnen", "pastes its commands (construction layer, drawing aids); no fields"},
    {"CChooseValue", "chooses a runoff coefficient from a table into a drainage dialog's field, "
                     "which is swept there"},
    {"CDlgAttribute", "chooses an attribute tag of a picked block for the numbering palette"},
    {"CDlgEinbauart", "chooses an installation type of a manufacturer catalogue"},
    {"CDlgHerstellerWahl", "chooses a manufacturer catalogue"},
    {"CModulVariantenDlg", "chooses a module variant from the product line's list"},
    {"CDlgStandardTexte", "chooses a text of the trade's list; TVXTEXT draws the text chosen"},
    {"CDlgHeizkoerperListe",
     "shows a heating project's radiators to take one into the radiator page, swept there"},
    {"CFbhvListe",
     "shows a heating project's manifolds to take one into the manifold page, swept there"},
    {"CDlgMatInfo", "shows the pipe material's data"},
    {"CDlgObjektInfo", "shows a picked object's data"},
    {"CDlgIfcImportSuccessful", "shows the import's messages"},
    {"CDlgSchemeConverter", "no fields: its buttons calculate the net and convert it into a "
                            "scheme by the converter's settings kept for the trade"},
    {"CDlgSgWaterHeater",
     "the water heater's label text, kept in the scheme: only the craftsman labels show it, "
     "which the generator draws for heating schemes alone, and the water heater is a "
     "drinking-water symbol"},
    {"CGebaeudeNavigatorDlg", "shows the building's tree; its switches highlight and zoom"},
    {"CGasZaehlerCalcDlg", "a gas-meter calculation shown in the dialog"},
    {"CDlgMultiDwgEdit", "edits the drawings of a chosen folder, not the drawing open"},
    {"CFmDbMatchDlg", "compares and exchanges facility data with a workbook; no geometry"},
    {"CDlgFMAttributeDatenschema", "assigns component groups (facility data) to objects and "
                                   "keeps them in a group file; no geometry"},
    {"FmGridDialog", "the base of the facility-data grids, swept through them"},
    {"CDlgManifoldGenerator", "the base of the manifold generators, swept through them"},
    {"CDlgVerteilerStutzenNumber",
     "the base of the socket deletion and insertion, typed through them"},
    {"CVwFormPage", "the base of the wall dialog's pages, swept through them"},
    {"FlowEntryPage", "the base of the radiator page, swept through it"},
    {"ProjectListPage", "the base of the project lists"},
    {"ToolPage", "no desktop item makes it: every page has a class of its own"},
    {"CDlgSgOptionsSanitaryGt",
     "made only by the facade for a calculation module's window; no command of the suite "
     "opens it"},
    {"CDlgSgStrangSection",
     "opened only from the calculation module's drinking-water options (CDlgSgOptionsSanitaryGt), "
     "which no command of the suite opens"},
    {"CDlgSgStoreyOptionsGt",
     "made only by the facade for a calculation module's window; no command of the suite "
     "opens it"},
};

// Dialogs whose fields shape the drawing that have no row yet, with what their fields draw: the
// gap stays in sight here, and an entry must go when its row lands.
const std::map<std::string, std::string> kStillToSweep = {};

// Names a dialog takes at run time (its code sets a name it computes); each stands among the
// literals of the class's files.
const std::map<std::string, std::vector<std::string>> kRunTimeNames = {
    {"CDachablaufDlg", {"Dachablauf", "Freispiegel_Dachablauf"}},
};

std::map<std::string, DialogClass> suiteDialogs()
{
    auto classes = dialog_classes::findDialogClasses(TVX_SOURCE_DIR, kSuiteFolders, kBaseFolders);
    for (const auto& [cls, names] : kRunTimeNames)
        for (const std::string& name : names) {
            EXPECT_TRUE(classes.count(cls) && classes.at(cls).literals.count(name))
                << cls << " does not name itself " << name;
            if (classes.count(cls))
                classes.at(cls).scriptNames.insert(name);
        }
    return classes;
}

TEST(DialogSweepCompleteness, EveryDialogHasARowOrAReasonForNone)
{
    const auto classes = suiteDialogs();
    // The scan finds the dialogs it must: a palette, a modal dialog, a property page, a page of a
    // dialog base of the suite's own, a desktop page named apart from its class.
    for (const char* known : {"CDlgRohrleitung", "CDlgTrasse", "CCfgTabStavik", "CvWEcke2Dlg",
                              "CDlgSgOptionsHeating", "CGebaeudeNordpfeilDlg"})
        EXPECT_TRUE(classes.count(known)) << known;
    ASSERT_GT(classes.size(), 100u);
    EXPECT_TRUE(classes.at("CDlgAnbinden").scriptNames.count("DlgAnbindenStarr"));
    EXPECT_TRUE(
        classes.at("CDlgFMAttributeBearbeiten").scriptNames.count("DlgFMAttributeBearbeiten"));

    std::set<std::string> driven;
    std::vector<std::string> findings;
    for (const auto& row : e2e::tables::allRows()) {
        const auto typed = dialog_classes::classesTypedIn(row.command, classes);
        driven.insert(typed.begin(), typed.end());
        // A row that says which dialog it drives must type a field of it.
        for (const std::string& claim : dialog_classes::dialogsTypedIn(row.command).claimed)
            if (!typed.count(claim))
                findings.push_back(row.id() + " says it drives " + claim +
                                   ", but types no field of it");
    }
    // A dialog still to sweep counts as reasoned here, but only while it has no row.
    std::map<std::string, std::string> reasons = kNoRowReasons;
    for (const auto& [cls, draws] : kStillToSweep) {
        EXPECT_FALSE(kNoRowReasons.count(cls)) << cls << " is both reasoned and still to sweep";
        reasons[cls] = "still to sweep: " + draws;
    }
    for (const auto& f : dialog_classes::coverageFindings(classes, driven, reasons))
        findings.push_back(f);
    std::string gap;
    for (const auto& [cls, draws] : kStillToSweep)
        gap += "  " + cls + ": " + draws + "\n";
    std::cout << kStillToSweep.size() << " dialogs shape the drawing and have no row yet:\n" << gap;
    std::string all;
    for (const auto& f : findings)
        all += f + "\n";
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:\n" << all;
}

// The check on a tree of its own: a palette of a module, a page of a modal dialog with pages and
// a dialog named at run time, over a base from the platform folder.
TEST(DialogSweepCompleteness, TheCheckFindsADialogWithoutRowAndAStaleReason)
{
    e2e::TempFolder root;
    fs::create_directories(root / "platform" / "mfc");
    fs::create_directories(root / "module" / "pages");
    std::ofstream(root / "platform" / "mfc" / "Base.h")
        << "class CDialog : public CWnd {};\nclass CDialogExt : public CDialog {};\n";
    std::ofstream(root / "module" / "Palette.h")
        << "// class CCommented : public CDialog {};\n"
           "class CPalette final : public basekit::CDialogExt {\npublic:\n"
           "    std::string dialogName() const override { return \"DlgPalette\"; }\n};\n"
           "class CUnswept : public CDialogExt { void f(); };\n"
           "template <class T> class Holder : public std::vector<T> {};\n";
    std::ofstream(root / "module" / "pages" / "Sheet.cpp")
        << "class CSheet : public CDialogExt {};\nclass CPage : public CDialogExt {};\n"
           "CSheet::CSheet(CWnd* parent) : CDialogExt(7, parent)\n{\n    "
           "setDialogName(\"Blatt\");\n}\n"
           "CPage::CPage(CSheet* owner) : CDialogExt(8, owner)\n{\n"
           "    AddControl(1, \"Breite\", ControlKind::Edit);\n}\n";
    const auto classes = dialog_classes::findDialogClasses(root.path(), {"module"}, {"platform"});
    std::set<std::string> names;
    for (const auto& [name, dialog] : classes)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"CPage", "CPalette", "CSheet", "CUnswept"}));
    EXPECT_TRUE(classes.at("CPalette").scriptNames.count("DlgPalette"));
    EXPECT_TRUE(classes.at("CSheet").scriptNames.count("Blatt"));

    // A row typing the palette and, on the sheet, a control of its page that it says it drives.
    std::set<std::string> driven =
        dialog_classes::classesTypedIn("#desktop DlgPalette | Laenge=5\n# drives CPage\n"
                                       "#dialog Blatt | Breite=3 | OK\n#dialog Blatt | @describe= "
                                       "| OK\n",
                                       classes);
    EXPECT_EQ(driven, (std::set<std::string>{"CPage", "CPalette", "CSheet"}));
    // Pressing a button types no field; a claim of a class that declares no control typed there
    // counts for nothing.
    EXPECT_TRUE(dialog_classes::classesTypedIn("# drives CUnswept\n#dialog Blatt | Breite=3\n"
                                               "#dialog DlgPalette | OK\n",
                                               classes)
                    .count("CSheet"));
    EXPECT_FALSE(
        dialog_classes::classesTypedIn("# drives CUnswept\n#dialog Blatt | Breite=3\n", classes)
            .count("CUnswept"));

    // The dialog without row or reason is named; so are a reason for a class with a row and one
    // for a class that does not exist.
    const auto findings = dialog_classes::coverageFindings(
        classes, driven, {{"CPalette", "shows a list"}, {"CGone", "writes a file"}});
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].rfind("CPalette: a row types a field of it", 0), 0u) << findings[0];
    EXPECT_EQ(findings[1].rfind("CUnswept (module/Palette.h): no row", 0), 0u) << findings[1];
    EXPECT_EQ(findings[2].rfind("CGone: a reason for a dialog class", 0), 0u) << findings[2];
    EXPECT_TRUE(
        dialog_classes::coverageFindings(classes, driven, {{"CUnswept", "shows a list"}}).empty());
}

} // namespace
} // namespace dialog_sweep_completeness
