// Tests of the planning library's core: symbol files, toolbar state kept for the user, symbol page.
#include "platform/planlib/CDlgWohnungsstation.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/planlib/CSymbolToolbarManager.h"
#include "platform/planlib/DlgSymbols.h"
#include "platform/planlib/NodeFilters.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/app/UiDriver.h"
#include "tests/platform/basekit/OwnRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture for the tests that need files on disk or stored user settings. gtest builds a new object
// per test, so m_registry and the folder it hands out belong to one test alone. The managers
// reached through GetInstance() are shared by the whole process, as are the station folder and the
// lent function; TearDown empties only the symbol file manager, so a test that changes one of the
// others must put it back itself.
class PlanlibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any write(): an ofstream does not create missing folders, so the file
        // would silently not appear. This call also creates m_dir itself if needed.
        fs::create_directories(m_dir / "symbols");
        CRegUtil::setRegistryKey("TARVEX", "bootdeck");
    }
    // Files read by one test would otherwise still answer LookupSymbol in the next one.
    void TearDown() override { CSymbolFileManager::GetInstance().Reset(); }
    // Replaces a file of the same name. The stream is a temporary that closes at the end of the
    // statement, so the text is on disk before the manager reads it. A failed write is not
    // reported here and only shows in the caller's later checks.
    void write(const char* name, const std::string& text)
    {
        std::ofstream(m_dir / "symbols" / name) << text;
    }
    // Must stay declared above m_dir: members are initialised in declaration order and m_dir takes
    // its path from this one.
    basekit::test::OwnRegistry m_registry;
    const fs::path m_dir = m_registry.folder();
};

TEST_F(PlanlibTest, SymbolFilesAreReadAndSymbolsFoundByBlockName)
{
    // Written before a.sym on purpose: if the order of writing decided, the lookup below would
    // give Ventil2 instead of Ventil1.
    write("b.sym", "<Symbole>\n\t<Symbol>\n\t\tBlockName=HK_VENTIL\n\t\tSlideName=Ventil2\n\t</"
                   "Symbol>\n</Symbole>\n");
    // Holds the same block name as b.sym in other letter case, a symbol without a SlideName, and a
    // group that has no BlockName at all.
    write("a.sym",
          "<Symbole>\n\t<Symbol>\n\t\tBlockName=HK_Ventil\n\t\tSlideName=Ventil1\n\t</Symbol>\n"
          "\t<Symbol>\n\t\tBlockName=S_WC\n\t</Symbol>\n\t<Gruppe>\n\t\tName=ohne "
          "Block\n\t</Gruppe>\n</Symbole>\n");
    write("notes.txt", "<Symbole>\n\t<Symbol>\n\t\tBlockName=NICHT\n\t</Symbol>\n</Symbole>\n");
    // Both tags stay open, so this file supplies the single entry expected in LastErrors().
    write("broken.sym", "<Symbole>\n\t<Symbol>\n");
    auto& files = CSymbolFileManager::GetInstance();
    // The 3 are a.sym, b.sym and broken.sym: a file that fails to parse still counts, while
    // notes.txt does not.
    EXPECT_EQ(files.CollectFiles(CString((m_dir / "symbols").string())), 3);
    ASSERT_EQ(files.LastErrors().size(), 1u);
    const basekit::CNode* valve = files.LookupSymbol("hk_ventil");
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->GetStringLeafValue(nullptr, "SlideName"), CString("Ventil1"))
        << "the first file in name order wins";
    EXPECT_NE(files.LookupSymbol("S_WC"), nullptr);
    EXPECT_EQ(files.LookupSymbol("NICHT"), nullptr) << "only .sym files";
    files.Reset();
    EXPECT_EQ(files.LookupSymbol("S_WC"), nullptr);
    // A folder that does not exist counts as empty and gives 0.
    EXPECT_EQ(files.CollectFiles(CString((m_dir / "fehlt").string())), 0);
}

// Four files differ in one point each. 1.sym names no generator and so fits any, 2.sym fits one
// generator only, 3.sym has another trade, and 4.sym has the right trade but no Pages, which keeps
// it out of both results.
TEST_F(PlanlibTest, SchemeSymbolFilesAreListedByTradeAndGenerator)
{
    write("1.sym", "<F>\n\tTrade=S\n\tExplode=1\n\t<Pages>\n\t\t<Page>\n\t\t\tHeight=5\n"
                   "\t\t\t<Symbol>\n\t\t\t\tBlockName=S_WC\n\t\t\t\tHeight=7\n"
                   "\t\t\t</Symbol>\n\t\t\t<Symbol>\n\t\t\t\tBlockName=S_DU\n"
                   "\t\t\t</Symbol>\n\t\t</Page>\n\t</Pages>\n</F>\n");
    write("2.sym", "<F>\n\tTrade=S\n\tGenerator=Generator_Sewerage\n\t<Pages>\n\t</Pages>\n</F>\n");
    write("3.sym", "<F>\n\tTrade=H\n\t<Pages>\n\t</Pages>\n</F>\n");
    write("4.sym", "<F>\n\tTrade=S\n</F>\n");
    auto& files = CSymbolFileManager::GetInstance();
    files.CollectFiles(CString((m_dir / "symbols").string()));
    std::vector<const basekit::CNode*> found;
    EXPECT_EQ(files.GetFilesForTrade("S", found, "Generator_Sanitary", 0), 1);
    // The call appends to the vector without clearing it: 1.sym from the first call, then 1.sym
    // and 2.sym from this one, three entries in all.
    EXPECT_EQ(files.GetFilesForTrade("S", found, "Generator_Sewerage", 0), 2);
    ASSERT_EQ(found.size(), 3u);
    // Both calls hand out the same node for 1.sym, not a copy for each.
    EXPECT_EQ(found[0], found[1]);

    const basekit::CNode* wc = files.LookupSymbol("S_WC");
    const basekit::CNode* du = files.LookupSymbol("S_DU");
    ASSERT_NE(wc, nullptr) << "symbols on pages are found too";
    ASSERT_NE(du, nullptr);
    // GetSymbolValue searches from the inside out: the symbol, its page, then the file. S_WC has
    // its own Height of 7, which hides the page's 5; S_DU has none and gets the 5. A name found on
    // no level gives an empty string.
    EXPECT_EQ(CSymbolFile::GetSymbolValue(found[0], wc, "Height"), "7");
    EXPECT_EQ(CSymbolFile::GetSymbolValue(found[0], du, "Height"), "5") << "the page's value";
    EXPECT_EQ(CSymbolFile::GetSymbolValue(found[0], du, "Explode"), "1") << "the file's value";
    EXPECT_EQ(CSymbolFile::GetSymbolValue(found[0], du, "UseMedium"), "");
}

TEST_F(PlanlibTest, ToolbarsOpenedAreRestoredForTheUser)
{
    auto& toolbars = CSymbolToolbarManager::GetInstance();
    // The toolbar manager outlives single tests, so the starting state is set here; nothing has
    // been stored in this test's registry yet.
    toolbars.RestoreToolbars();
    EXPECT_FALSE(toolbars.IsOpen(planlib::SymbolToolbar::Symbols));
    SymbolToolbars::OnOpenUserToolbar("bnUserToolbar");
    EXPECT_TRUE(toolbars.IsShown(planlib::SymbolToolbar::User));
    toolbars.StoreToolbars();
    // Open and shown are separate states: hiding with 0 leaves the user toolbar open.
    toolbars.ShowToolbars(0);
    EXPECT_TRUE(toolbars.IsOpen(planlib::SymbolToolbar::User));
    EXPECT_FALSE(toolbars.IsShown(planlib::SymbolToolbar::User));

    SymbolToolbars::OnOpenToolbar("bnSymbolToolbar"); // opened after the store: not kept
    // Restoring replaces the current state by the stored one rather than adding to it: the hidden
    // user toolbar is shown again, and the symbol toolbar opened since is closed.
    toolbars.RestoreToolbars();
    EXPECT_TRUE(toolbars.IsShown(planlib::SymbolToolbar::User));
    EXPECT_FALSE(toolbars.IsOpen(planlib::SymbolToolbar::Symbols));
}

// Only the address matters, as a value to lend and compare; no check here depends on the returned
// 1.
int options(CWnd*)
{
    return 1;
}

TEST_F(PlanlibTest, SymbolPageAndLentFunctions)
{
    DlgSymbols::SetShowSymbolOptionsFunc(&options);
    EXPECT_EQ(DlgSymbols::GetShowSymbolOptionsFunc(), &options);
    // The lent function is kept statically, so it is taken back here and does not leak into later
    // tests.
    DlgSymbols::SetShowSymbolOptionsFunc(nullptr);
    EXPECT_EQ(DlgSymbols::GetShowSymbolOptionsFunc(), nullptr);
    EXPECT_EQ(DlgSymbols::GetSymbolProps(), nullptr);

    // Not a real window, only a non-null start value that CreateWnd has to replace; it must not be
    // dereferenced before that call succeeds.
    CWnd* page = reinterpret_cast<CWnd*>(1);
    ASSERT_EQ(CDlgSymbols::CreateWnd(page, nullptr), 1);
    ASSERT_NE(page, nullptr);
    CString title;
    page->GetWindowText(title);
    EXPECT_EQ(title, CString("Symbole"));
    // The caller owns the page: its window is closed first, then the object is deleted.
    page->DestroyWindow();
    delete page;
}

} // namespace

TEST_F(PlanlibTest, AFileAddedLaterIsReadAgainInItsPlace)
{
    write("a.sym", "<Symbole>\n\t<Symbol>\n\t\tBlockName=S_WC\n\t</Symbol>\n</Symbole>\n");
    CSymbolFileManager& files = CSymbolFileManager::GetInstance();
    ASSERT_EQ(files.CollectFiles(CString((m_dir / "symbols").string())), 1);
    // Lies outside the symbols folder and has another extension, so CollectFiles does not pick it
    // up and only AddFile can bring it in.
    const CString user((m_dir / "user.inf").string());
    std::ofstream(user.str())
        << "<Symbole>\n\t<Symbol>\n\t\tBlockName=HK_1\n\t</Symbol>\n</Symbole>\n";
    const basekit::CNode* added = files.AddFile(user);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(files.GetFilePath(added), user);
    EXPECT_NE(files.LookupSymbol("HK_1"), nullptr);
    // S_WC from a.sym plus HK_1 from user.inf.
    EXPECT_EQ(files.GetSymbolCount(), 2);

    // Written again and added again: the old symbols go, the new ones come.
    std::ofstream(user.str())
        << "<Symbole>\n\t<Symbol>\n\t\tBlockName=HK_2\n\t</Symbol>\n</Symbole>\n";
    // The node from the first AddFile is not used after this call, since the file's content is
    // replaced.
    ASSERT_NE(files.AddFile(user), nullptr);
    EXPECT_EQ(files.LookupSymbol("HK_1"), nullptr);
    EXPECT_NE(files.LookupSymbol("HK_2"), nullptr);
    // Still S_WC plus one user symbol; 3 would mean that HK_1 had stayed beside HK_2.
    EXPECT_EQ(files.GetSymbolCount(), 2);
    EXPECT_EQ(files.AddFile(CString((m_dir / "missing.inf").string())), nullptr);
    EXPECT_EQ(files.GetFilePath(nullptr), "");
}

// Needs no fixture, as Check works on a node and two strings alone. The table covers its rules:
// lists are split at colons, letter case and surrounding blanks do not matter, a leading !
// excludes a region, and edition and region must both pass.
TEST(NodeFilters, PagesAndSymbolsNarrowedByEditionAndRegion)
{
    // A null pointer means that the node gets no such leaf, an empty string that it gets an empty
    // one; both count as no restriction.
    struct Case {
        const char* editions;
        const char* regions;
        bool passes;
    } cases[] = {
        {nullptr, nullptr, true},
        {"", "", true},
        {"Professional:Standard", nullptr, true},
        {"professional", nullptr, true},
        {"Standard", nullptr, false},
        {nullptr, "DEU:AUT", true},
        {nullptr, "CHE", false},
        {nullptr, "!CHE", true},
        {nullptr, "!DEU", false},
        {"Professional", "CHE", false},
        {" Professional : Standard ", "!CHE", true},
    };
    for (const Case& c : cases) {
        // Names the failing row in the output, with "-" for a leaf that was not added.
        SCOPED_TRACE(std::string(c.editions ? c.editions : "-") + " / " +
                     (c.regions ? c.regions : "-"));
        basekit::CNode node("Page");
        if (c.editions)
            node.AddLeaf("Editions", c.editions);
        if (c.regions)
            node.AddLeaf("Regions", c.regions);
        EXPECT_EQ(planlib::NodeFilters::Check(&node, "Professional", "DEU"), c.passes);
    }
    EXPECT_FALSE(planlib::NodeFilters::Check(nullptr, "Professional", "DEU"));
}

TEST_F(PlanlibTest, TheFlatStationDialogOffersLeftStationsAndChecksItsValues)
{
    // Of a left and right pair only the left one is offered; any case, DXF files only.
    const fs::path folder = m_dir / "stations";
    fs::create_directories(folder);
    // A_R.DXF drops out because A_L.dxf exists, despite the different case of the extensions.
    // C_r.dxf has no left partner and stays; D_L.dwg and notes.txt are no DXF files.
    for (const char* file : {"A_L.dxf", "A_R.DXF", "B.dxf", "C_r.dxf", "D_L.dwg", "notes.txt"})
        std::ofstream(folder / file) << "0\nEOF\n";
    std::vector<std::string> names;
    for (const CString& name :
         planlib::CDlgWohnungsstation::StationsIn(CString(folder.string().c_str())))
        names.emplace_back(name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"A_L", "B", "C_r"}));

    // The folder is static state of the dialog class, so the test clears it again at its end.
    planlib::CDlgWohnungsstation::SetStationFolder(CString(folder.string().c_str()));
    host::app::UiDriver& ui = host::app::uiDriver();
    ui.reset();
    basekit::CNode param("Param");
    // Added once here so that the later GetLeaf calls find a leaf whose value they can change.
    param.AddLeaf("SchemeNetType", 0);
    // Each refused answer keeps the dialog open with a message; Cancel gives no station.
    struct Refused {
        int netType;
        const char* control;
        const char* value;
        const char* message;
    } refused[] = {
        {1, "Vorlauf Heizkreis", "45", "Die Vorlauftemperatur muss über der Rücklauftemperatur"},
        {0, "Warmwassertemperatur", "120", "zwischen 0 und 100"},
        {0, "Warmwassertemperatur", "heiß", "Zahl"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.control);
        param.GetLeaf("SchemeNetType")->SetValue(r.netType);
        ui.reset();
        // Two answers are queued for one ShowDialog: the refused OK leaves the dialog open, and
        // the Cancel then closes it. Without the second one there would be no answer left to end
        // it.
        ui.queueDialogAnswer({"Wohnungsstation", {{r.control, r.value}}, "OK"});
        ui.queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
        EXPECT_EQ(planlib::CDlgWohnungsstation::ShowDialog(param), nullptr);
        EXPECT_NE(ui.lastMessageBoxText().find(r.message), std::string::npos)
            << ui.lastMessageBoxText();
        // Zero left proves that the OK was refused: had it closed the dialog, the Cancel would
        // still be waiting.
        EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    }
    param.GetLeaf("SchemeNetType")->SetValue(0);
    // A drinking-water scheme leaves the heating values as they are: the field takes no input
    // and the answer ends the dialog.
    ui.reset();
    ui.queueDialogAnswer({"Wohnungsstation", {{"Heizleistung", "9000"}}, "OK"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    EXPECT_EQ(planlib::CDlgWohnungsstation::ShowDialog(param), nullptr);
    // The Cancel was not needed, so one answer is left; the reset below drops it before the next
    // case.
    EXPECT_EQ(ui.pendingDialogAnswers(), 1u);
    // Without any station there is nothing to choose.
    planlib::CDlgWohnungsstation::SetStationFolder(CString((m_dir / "none").string().c_str()));
    // The folder "none" is never created, so the dialog has an empty list and refuses OK with a
    // message.
    ui.reset();
    ui.queueDialogAnswer({"Wohnungsstation", {}, "OK"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    EXPECT_EQ(planlib::CDlgWohnungsstation::ShowDialog(param), nullptr);
    EXPECT_EQ(ui.lastMessageBoxText(), "Bitte wählen Sie eine Wohnungsstation.");
    planlib::CDlgWohnungsstation::SetStationFolder(CString());
    ui.reset();
}

TEST_F(PlanlibTest, TheFlatStationDialogFiltersAndAnswersItsActions)
{
    const fs::path folder = m_dir / "stations";
    fs::create_directories(folder);
    for (const char* file : {"HS_TE_WoSt_L.dxf", "HS_TEZ_WoSt_L.dxf", "Vitotrans_L.dxf"})
        std::ofstream(folder / file) << "0\nEOF\n";
    planlib::CDlgWohnungsstation::SetStationFolder(CString(folder.string().c_str()));
    host::app::UiDriver& ui = host::app::uiDriver();

    // The filter typed after the command keeps the stations whose name holds it, in any case;
    // the answer names the block file for 2D and 3D.
    basekit::CNode param("Param");
    param.AddLeaf("CatFilter", "vito");
    ui.reset();
    // No station is named in the answer: OK takes the one the filter leaves, Vitotrans_L.
    ui.queueDialogAnswer({"Wohnungsstation", {}, "OK"});
    std::unique_ptr<basekit::CNode> drawn = planlib::CDlgWohnungsstation::ShowDialog(param);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->GetName(), "DrawStation");
    const CString file = drawn->GetStringLeafValue(nullptr, "BlockFile2D");
    // The folder holds only Vitotrans_L.dxf, so the .dwg name is derived from the station's name
    // and does not depend on such a file being there.
    EXPECT_NE(file.Find("Vitotrans_L.dwg"), -1) << file.str();
    // The 3D drawing's block has the same name in the station folder's 3D folder.
    EXPECT_EQ(fs::path(basekit::toSlashes(drawn->GetStringLeafValue(nullptr, "BlockFile3D")).str()),
              folder / "3D" / "Vitotrans_L.dwg");
    ui.reset();
    ui.queueDialogAnswer({"Wohnungsstation", {{"Station", "HS_TE_WoSt"}}, "OK"});
    ui.queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    EXPECT_EQ(planlib::CDlgWohnungsstation::ShowDialog(param), nullptr)
        << "a station the filter left out cannot be chosen";

    // The two other actions answer with their names alone.
    for (const char* action : {"DeleteStation", "GetStation"}) {
        SCOPED_TRACE(action);
        ui.reset();
        // The answer's third part is the caption of the button to press, which differs from the
        // name of the node returned.
        ui.queueDialogAnswer(
            {"Wohnungsstation",
             {},
             std::string(action) == "DeleteStation" ? "Station entfernen" : "Station holen"});
        std::unique_ptr<basekit::CNode> answer =
            planlib::CDlgWohnungsstation::ShowDialog(basekit::CNode("Param"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetName(), action);
        EXPECT_EQ(answer->GetChildCount(), 0);
        EXPECT_EQ(answer->GetLeafCount(), 0);
    }

    // A station read back without its block file is found again by its stored name.
    basekit::CNode loaded("Param");
    // Builds the shape of a placed station: DrawStation below the parameter node, with the station
    // data in WOST below that. Both pointers lead into the tree of loaded, which has to outlive
    // them.
    basekit::CNode* before = loaded.AddChild(CString("DrawStation"));
    before->AddLeaf("Mirror", 1);
    basekit::CNode* data = before->AddChild(CString("WOST"));
    // Stored without the _L ending; the dialog still has to arrive at HS_TEZ_WoSt_L and not at the
    // similar HS_TE_WoSt_L.
    data->AddLeaf("Bezeichnung", "HS_TEZ_WoSt");
    // Its calculation values come back in its station data alone (the placed station keeps
    // them apart from its node): they are shown and handed on unchanged.
    data->AddLeaf("Q", 7500.0);
    // Given in kelvin, 60 + 273.15 = 333.15, whereas the hot water value in the next line carries
    // no such offset.
    data->AddLeaf("auslTemp_K_VL", 60.0 + 273.15);
    data->AddLeaf("PWH-Temperatur", 55.0);
    ui.reset();
    ui.queueDialogAnswer({"Wohnungsstation", {}, "OK"});
    drawn = planlib::CDlgWohnungsstation::ShowDialog(loaded);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn->GetStringLeafValue(nullptr, "BlockFile2D").Find("HS_TEZ_WoSt_L.dwg"), -1);
    EXPECT_EQ(drawn->GetIntLeafValue(nullptr, "Mirror"), 1);
    // The heating values have to appear in both nodes, although the input held them in WOST only.
    for (const char* holder : {"HzEed", "WOST"}) {
        SCOPED_TRACE(holder);
        const basekit::CNode* values = drawn->GetChild(CString(holder));
        ASSERT_TRUE(values);
        EXPECT_DOUBLE_EQ(values->GetDoubleLeafValue(nullptr, "Q"), 7500.0);
        // Compared with a tolerance because adding and removing 273.15 can change the last digits
        // of a double.
        EXPECT_NEAR(values->GetDoubleLeafValue(nullptr, "auslTemp_K_VL"), 60.0 + 273.15, 1e-9);
        // The input has no t_RL and the answer sets no field, so 45.0 is the dialog's own preset.
        EXPECT_DOUBLE_EQ(values->GetDoubleLeafValue(nullptr, "t_RL"), 45.0);
    }
    EXPECT_DOUBLE_EQ(
        drawn->GetChild(CString("TwEed"))->GetDoubleLeafValue(nullptr, "PWH-Temperatur"), 55.0);
    // Clears the static folder and the driver's queue, so that later tests do not meet this test's
    // stations or answers.
    planlib::CDlgWohnungsstation::SetStationFolder(CString());
    ui.reset();
}
