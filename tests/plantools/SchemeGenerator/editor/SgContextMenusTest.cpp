// The scheme generator's context menus: the entries of the storey, strand and symbol menus by
// trade and symbol, their check marks, and what the entries do to the scheme.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"

#include "plantools/SchemeGenerator/CSgUndoManager.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/SgSymbolXData.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/roof/CQxUiModule.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "platform/planlib/CDlgWohnungsstation.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinModule.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <string>
#include <vector>

namespace {

// The gas calculation as the component-data entry meets it: it answers the facade's query and,
// asked for an entity, writes its data onto it. It stays published for the process because
// the facade keeps a module once found.
class SgMenuGasCalculation : public CQxRnModuleExports {
public:
    int processEntity(const CString& handle, void*) override
    {
        handles.push_back(handle);
        host::db::Database* db = host::db::workingDatabase();
        const auto parsed = host::db::Handle::fromString(handle.str());
        if (!db || !parsed)
            return 0;
        basekit::CNode tree("XData");
        tree.AddChild("TVX_GAS_CALC")->AddLeaf("1000", "Anschlussleistung 25 kW");
        CString text;
        tree.WriteToString(text);
        return writeXDataText(db->getObjectId(*parsed), text) ? 1 : 0;
    }
    void* queryObject(int argument) override { return argument == 1 ? this : nullptr; }
    CString getDataFolder() override { return {}; }
    std::vector<CString> handles;
};

SgMenuGasCalculation& sgMenuGasCalculation()
{
    static SgMenuGasCalculation module;
    NamedValueStore::instance().setPointer("QXRNGAS_PTR", &module);
    return module;
}

// A scheme of 3 strands by 3 storeys of the trade, named "Strang 1" .. "Strang 3".
CSgFiler sgMenuScheme(int trade)
{
    CSgFiler document;
    document.newScheme(trade);
    for (int strand = 0; strand < 3; ++strand)
        document.insertStrang(strand);
    for (int storey = 0; storey < 3; ++storey) {
        document.insertStorey(storey);
        document.getStorey(storey).Height = 2800;
    }
    return document;
}

void sgMenuPut(CSgFiler& document, const SG::tSymbolPos& at, const char* block, int mode = -1)
{
    SG::tSymbol& symbol = document.getSymbol(at);
    symbol.setBlockName(block);
    symbol.ConnMode = mode;
}

// The menu as lines "key text", "key text [x]" for a checked item, "-" for a separator.
std::vector<std::string> sgMenuLines(const basekit::CDynContextMenu& menu)
{
    std::vector<std::string> lines;
    for (const auto& item : menu.items()) {
        if (item.separator) {
            lines.push_back("-");
            continue;
        }
        std::string line = TvxKeyWordManager::DecodeKeyWord(item.key).str() + " " + item.text.str();
        if (item.state & basekit::CDynContextMenu::kChecked)
            line += " [x]";
        lines.push_back(line);
    }
    return lines;
}

CString sgMenuText(const CSgFiler& document)
{
    CString text;
    document.saveToString(text);
    return text;
}

const std::vector<std::string> kSgMenuClipboard = {"-", "CutSymbol Ausschneiden",
                                                   "CopySymbol Kopieren", "PasteSymbol Einfügen",
                                                   "RemoveSymbol Löschen"};

std::vector<std::string> sgMenuWithClipboard(std::vector<std::string> lines)
{
    lines.insert(lines.end(), kSgMenuClipboard.begin(), kSgMenuClipboard.end());
    return lines;
}

class SgContextMenuTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        host::app::uiDriver().reset();
        SgCellTexts::forgetSlideFiles();
        win::setKeyDown(VK_CONTROL, false);
        win::setKeyDown(VK_SHIFT, false);
        CDlgSchemeGenerator::copiedSymbol().clear();
        planlib::CSymbolFileManager::GetInstance().CollectFiles(CString(
            (std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/planlib").string().c_str()));
    }
    void TearDown() override
    {
        m_dialog.reset();
        CDlgSchemeGenerator::copiedSymbol().clear();
        plantools::app::requestedSchemeNetType() = -1;
        host::app::uiDriver().reset();
        // A test's printer writes into its own text, gone after it.
        host::app::uiDriver().setPrinter(nullptr);
        planlib::CSymbolFileManager::GetInstance().Reset();
        TradeSchemeFixture::TearDown();
    }

    CDlgSchemeGenerator& open(const CSgFiler& stored)
    {
        plantools::app::requestedSchemeNetType() = stored.getTrade();
        const CString key = getSchemeDefinitionKey(stored.getTrade());
        const CString text = sgMenuText(stored);
        EXPECT_NE(m_store->make(key, text, 0), 0);
        m_store->set(key, text, 0);
        m_dialog.reset();
        m_document = std::make_unique<CSgFiler>();
        m_dialog = std::make_unique<CDlgSchemeGenerator>(m_document.get(), nullptr);
        EXPECT_TRUE(m_dialog->Create(CDlgSchemeGenerator::IDD, nullptr));
        return *m_dialog;
    }

    // The canvas row of a storey.
    int row(int storey) const { return storey - m_dialog->firstStorey(); }
    int column(const SG::tSymbolPos& at) const { return m_dialog->columnOfPosition(at); }

    std::vector<std::string> symbolMenu(const SG::tSymbolPos& at)
    {
        SG::tSymbol symbol;
        EXPECT_TRUE(m_dialog->symbolOfCell(row(at.storey), column(at), symbol));
        basekit::CDynContextMenu menu(true);
        EXPECT_TRUE(m_dialog->buildSymbolMenu(menu, symbol));
        return sgMenuLines(menu);
    }
    std::vector<std::string> storeyMenu(int storey)
    {
        basekit::CDynContextMenu menu(true);
        EXPECT_TRUE(m_dialog->buildStoreyMenu(menu, row(storey)));
        return sgMenuLines(menu);
    }
    std::vector<std::string> strandMenu(int strand)
    {
        basekit::CDynContextMenu menu(true);
        EXPECT_TRUE(m_dialog->buildStrangMenu(menu, strand));
        return sgMenuLines(menu);
    }

    // Chooses `entry` in the next menu.
    void choose(const std::string& entry, bool checkColumn = false)
    {
        host::app::DialogAnswer answer{"Kontextmenü", {}, entry};
        if (checkColumn)
            answer.controls.push_back({"@Haken", "1"});
        host::app::uiDriver().queueDialogAnswer(answer);
    }
    void answer(const std::string& dialog,
                std::vector<std::pair<std::string, std::string>> controls,
                const std::string& button)
    {
        host::app::uiDriver().queueDialogAnswer({dialog, std::move(controls), button});
    }
    // Chooses the entry in the cell's symbol menu; the dialogs it opens take the answers.
    void symbolMenuChoice(const SG::tSymbolPos& at, const std::string& entry,
                          std::vector<host::app::DialogAnswer> answers = {})
    {
        choose(entry);
        for (auto& next : answers)
            host::app::uiDriver().queueDialogAnswer(std::move(next));
        m_dialog->showSymbolMenu(row(at.storey), column(at));
    }
    void storeyMenuChoice(int storey, const std::string& entry)
    {
        choose(entry);
        m_dialog->showStoreyMenu(row(storey));
    }

    std::unique_ptr<CSgFiler> m_document;
    std::unique_ptr<CDlgSchemeGenerator> m_dialog;
};

SG::tSymbolPos sgMenuAt(int storey, int side, int slot, int strand = 0)
{
    return SG::tSymbolPos(storey, strand, side, slot);
}

} // namespace

TEST_F(SgContextMenuTest, TheStoreyAndStrandMenusOfferTheirEntriesVerbatim)
{
    struct Case {
        const char* name;
        int trade;
        bool left;
        bool right;
        int level;
        std::vector<std::string> lines;
    } cases[] = {
        {"sanitary, left side filled, cold and warm water",
         CSgFiler::kSanitary,
         true,
         false,
         16,
         {"8 Kaltwasser [x]", "16 Warmwasser [x]", "32 Zirkulation", "-",
          "InsertStorey Geschoss einfügen", "RemoveStorey Geschoss entfernen",
          "CopyStorey Geschossinhalt kopieren...", "RemoveSymbols Geschossinhalt löschen",
          "MirrorLeftSide Linke Geschossseite spiegeln", "StoreyOptions Geschossoptionen...", "-",
          "StrangOptions Strangoptionen...", "CopyStrang Strang kopieren...",
          "RemoveStrang Strang entfernen"}},
        {"heating, both sides filled",
         CSgFiler::kHeating,
         true,
         true,
         0,
         {"-", "InsertStorey Geschoss einfügen", "RemoveStorey Geschoss entfernen",
          "CopyStorey Geschossinhalt kopieren...", "RemoveSymbols Geschossinhalt löschen",
          "MirrorLeftSide Linke Geschossseite spiegeln",
          "MirrorRightSide Rechte Geschossseite spiegeln", "StoreyOptions Geschossoptionen...", "-",
          "StrangOptions Strangoptionen...", "CopyStrang Strang kopieren...",
          "RemoveStrang Strang entfernen"}},
        {"sewerage, right side filled: no options",
         CSgFiler::kSewerage,
         false,
         true,
         0,
         {"-", "InsertStorey Geschoss einfügen", "RemoveStorey Geschoss entfernen",
          "CopyStorey Geschossinhalt kopieren...", "RemoveSymbols Geschossinhalt löschen",
          "MirrorRightSide Rechte Geschossseite spiegeln", "-", "CopyStrang Strang kopieren...",
          "RemoveStrang Strang entfernen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSgFiler scheme = sgMenuScheme(c.trade);
        if (c.left)
            sgMenuPut(scheme, sgMenuAt(1, 0, 0), "H_701");
        if (c.right)
            sgMenuPut(scheme, sgMenuAt(1, 1, 0), "H_701");
        if (c.level)
            scheme.getStrangData(0).MaxPipeType = c.level;
        open(scheme);
        EXPECT_EQ(storeyMenu(1), c.lines);
    }

    // The row above the top storey of a sanitary scheme: insert, and the vent choice (the symbol
    // files here know neither vent block).
    open(sgMenuScheme(CSgFiler::kSanitary));
    EXPECT_EQ(storeyMenu(3), (std::vector<std::string>{"InsertStorey Geschoss einfügen", "-",
                                                       "NoVent keine Rohrbelüftung [x]"}));
    open(sgMenuScheme(CSgFiler::kHeating));
    EXPECT_EQ(storeyMenu(3), (std::vector<std::string>{"InsertStorey Geschoss einfügen"}));

    // The strand menu: moves only where there is a neighbour, no separator for one strand.
    const std::vector<std::string> head = {
        "StrangOptions Strangoptionen...", "CopyStrang Strang kopieren...",
        "InsertStrang Strang einfügen", "RemoveStrang Strang entfernen"};
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = head;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return lines;
    };
    EXPECT_EQ(strandMenu(0), with({"-", "MoveRight Nach rechts verschieben..."}));
    EXPECT_EQ(strandMenu(1), with({"-", "MoveLeft Nach links verschieben...",
                                   "MoveRight Nach rechts verschieben..."}));
    EXPECT_EQ(strandMenu(2), with({"-", "MoveLeft Nach links verschieben..."}));
    CSgFiler one;
    one.newScheme(CSgFiler::kSewerage);
    one.insertStrang(0);
    one.insertStorey(0);
    open(one);
    EXPECT_EQ(strandMenu(0), (std::vector<std::string>{"CopyStrang Strang kopieren...",
                                                       "InsertStrang Strang einfügen",
                                                       "RemoveStrang Strang entfernen"}));
    basekit::CDynContextMenu none(true);
    EXPECT_FALSE(m_dialog->buildStrangMenu(none, 1)) << "no strand 2: no menu";
}

TEST_F(SgContextMenuTest, TheSymbolMenuOffersTheEntriesOfTradeAndType)
{
    struct Case {
        const char* name;
        int trade;
        const char* block;
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty cell", CSgFiler::kHeating, nullptr, -1, {}},
        {"radiator without a mode: in series is ticked",
         CSgFiler::kHeating,
         "Radiator_1",
         -1,
         {"RadiatorProps Heizkörperdaten...", "-", "ConnMode0 Letzter Heizkörper (links)",
          "ConnMode1 Heizkörper in Reihe [x]", "ConnMode2 Letzter Heizkörper (rechts)"}},
        {"T-piece",
         CSgFiler::kHeating,
         "TPeace3",
         4,
         {"-", "ConnMode3 Abzweig (links)", "ConnMode4 Abzweig (gegenstrom) [x]",
          "ConnMode5 Abzweig (rechts)"}},
        {"hot-water tank",
         CSgFiler::kHeating,
         "X_TE_SIB_V",
         -1,
         {"NetCalcProps Bauteildaten...", "HotWaterTankProps Warmwasserspeicher..."}},
        {"house connection outside the Swiss variants",
         CSgFiler::kGas,
         "HouseConnection",
         -1,
         {"NetCalcProps Bauteildaten..."}},
        {"gas meter",
         CSgFiler::kGas,
         "GasMeter",
         -1,
         {"NetCalcProps Bauteildaten...", "GasMeterProps Gaszähler..."}},
        {"main manifold of a heating scheme: one outlet per strand",
         CSgFiler::kHeating,
         "H_MainManifold",
         -1,
         {"-", "ManifoldSection_0 1. Abgang am Verteiler: 1. Strang...",
          "ManifoldSection_1 2. Abgang am Verteiler: 2. Strang... [x]",
          "ManifoldSection_2 3. Abgang am Verteiler: 3. Strang..."}},
        {"flat station",
         CSgFiler::kSanitary,
         "WoSt",
         -1,
         // A consumer of drinking water to the drawing engine.
         {"NetCalcProps Bauteildaten...", "WoStProps Wohnungsstation...", "-",
          "ConnMode0 Letzter Verbraucher (links)", "ConnMode1 Verbraucher in Reihe [x]",
          "ConnMode2 Letzter Verbraucher (rechts)"}},
        {"water heater",
         CSgFiler::kSanitary,
         "WWB_Direkt",
         -1,
         {"NetCalcProps Bauteildaten...", "WaterHeaterProps Beschriftung..."}},
        // The connection types by their display texts (here their names), the own one ticked;
        // the ring outside the editions 5 and 6 is the cold-water ring.
        {"connection type",
         CSgFiler::kSanitary,
         "ConnType_Reihe",
         -1,
         {"NetCalcProps Bauteildaten...", "Height Einbauhöhe...", "-",
          "ConnType_Einzel ConnType_Einzel", "ConnType_Ring ConnType_Ring KW",
          "ConnType_RingKwWw ConnType_RingKwWw", "ConnType_Reihe ConnType_Reihe [x]",
          "ConnType_TStueck ConnType_TStueck"}},
        // The distance to each strand, ticked where the strand's outlet section has data.
        {"multiple water counter",
         CSgFiler::kSanitary,
         "MultiWaterCounter",
         -1,
         {"NetCalcProps Bauteildaten...", "-", "ManifoldSection_0 Abstand zu 1. Strang...",
          "ManifoldSection_1 Abstand zu 2. Strang... [x]",
          "ManifoldSection_2 Abstand zu 3. Strang..."}},
        // A drinking-water symbol without cold or warm water to loop: the separator alone.
        {"potable-water consumer",
         CSgFiler::kSanitary,
         "S_PotableWaterConsumer",
         -1,
         {"NetCalcProps Bauteildaten...", "-", "Height Einbauhöhe..."}},
        {"floor-heating manifold",
         CSgFiler::kHeating,
         "FHManifold",
         -1,
         // The drawing engine counts the manifold as a consumer with armatures of the flow.
         {"FHManifoldProps FBH-Verteiler...", "Height Einbauhöhe...",
          "ConsumerArmatures Armaturen...", "-", "ConnMode0 Letzter Verbraucher (links)",
          "ConnMode1 Verbraucher in Reihe [x]", "ConnMode2 Letzter Verbraucher (rechts)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSgFiler scheme = sgMenuScheme(c.trade);
        if (c.block)
            sgMenuPut(scheme, sgMenuAt(0, 1, 0), c.block, c.mode);
        scheme.getStrangData(1).ManifoldSection.Dim[0] = 25;
        open(scheme);
        EXPECT_EQ(symbolMenu(sgMenuAt(0, 1, 0)), sgMenuWithClipboard(c.lines));
    }

    // A drinking-water main manifold has an outlet per socket, for the strands that hold
    // symbols; strands that share an outlet number share a socket, whose item leads to the
    // first of them.
    const auto sanitaryManifold = [&](std::vector<int> outlets) {
        CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
        sgMenuPut(scheme, sgMenuAt(0, 1, 0), "S_MainManifold", -1);
        for (int strand = 0; strand < 3; ++strand) {
            sgMenuPut(scheme, sgMenuAt(1, 0, 0, strand), "S_WC");
            scheme.getStrangData(strand).OutletNr = outlets[static_cast<std::size_t>(strand)];
        }
        scheme.getStrangData(1).ManifoldSection.Dim[0] = 25;
        open(scheme);
        return symbolMenu(sgMenuAt(0, 1, 0));
    };
    EXPECT_EQ(sanitaryManifold({-1, -1, -1}),
              sgMenuWithClipboard({"-", "ManifoldSection_0 1. Abgang am Verteiler: 1. Strang...",
                                   "ManifoldSection_1 2. Abgang am Verteiler: 2. Strang... [x]",
                                   "ManifoldSection_2 3. Abgang am Verteiler: 3. Strang..."}));
    EXPECT_EQ(sanitaryManifold({-1, 1, 1}),
              sgMenuWithClipboard({"-", "ManifoldSection_0 1. Abgang am Verteiler: 1. Strang...",
                                   "ManifoldSection_1 2. Abgang am Verteiler: 2. Strang... [x]"}));

    // A house connection of the Swiss variants: its pressure and the water softener, which is
    // offered for activation until its flag is set; no component data.
    const auto swissConnection = [&](int softener) {
        CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
        scheme.EditionName = "Quelmark";
        sgMenuPut(scheme, sgMenuAt(0, 1, 0), "HouseConnection");
        if (softener >= 0)
            scheme.getSymbol(sgMenuAt(0, 1, 0)).getHouseConnData()->last = softener;
        open(scheme);
        return symbolMenu(sgMenuAt(0, 1, 0));
    };
    EXPECT_EQ(swissConnection(-1),
              sgMenuWithClipboard({"HouseConnProps Versorgungsdruck...",
                                   "WaterSoftenerActivate Wasserenthärter aktivieren"}));
    EXPECT_EQ(swissConnection(0),
              sgMenuWithClipboard({"HouseConnProps Versorgungsdruck...",
                                   "WaterSoftenerActivate Wasserenthärter aktivieren"}));
    EXPECT_EQ(swissConnection(1),
              sgMenuWithClipboard({"HouseConnProps Versorgungsdruck...",
                                   "WaterSoftenerProps Wasserenthärter... [x]"}));
    // A symbol of a usage unit: renamed or removed from its menu.
    {
        CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
        sgMenuPut(scheme, sgMenuAt(0, 0, 0), "MultiWaterCounter");
        scheme.getSymbol(sgMenuAt(0, 0, 0)).ConsumUnitId = scheme.addUsageUnit("Wohnung 1");
        open(scheme);
        EXPECT_EQ(symbolMenu(sgMenuAt(0, 0, 0)),
                  sgMenuWithClipboard({"NetCalcProps Bauteildaten...", "-",
                                       "RenameUsageUnit Nutzungseinheit umbenennen...",
                                       "RemoveUsageUnit Nutzungseinheit löschen", "-",
                                       "ManifoldSection_0 Abstand zu 1. Strang...",
                                       "ManifoldSection_1 Abstand zu 2. Strang...",
                                       "ManifoldSection_2 Abstand zu 3. Strang..."}));
    }

    // Two selected positions in a sanitary scheme: the usage-unit group and the clipboard only.
    CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "MultiWaterCounter");
    sgMenuPut(scheme, sgMenuAt(0, 0, 1), "MultiWaterCounter");
    open(scheme);
    m_dialog->selection() = {sgMenuAt(0, 0, 0), sgMenuAt(0, 0, 1)};
    EXPECT_EQ(symbolMenu(sgMenuAt(0, 0, 0)),
              sgMenuWithClipboard({"-", "CreateUsageUnit Nutzungseinheit anlegen..."}));
}

TEST_F(SgContextMenuTest, TheStoreyMenuInsertsRemovesAndSwitchesMedia)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
    scheme.getStorey(2).Name = "Dachgeschoss";
    scheme.getStrangData(0).MaxPipeType = 32;
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "S_PotableWaterConsumer");
    CDlgSchemeGenerator& dialog = open(scheme);
    CSgFiler& document = *dialog.document();

    // Media (level before, key, level after): switching a medium on brings the lower ones,
    // warm water off leaves cold water, circulation off leaves warm water, cold water stays.
    const struct {
        int before;
        const char* key;
        int after;
    } media[] = {{32, "16", 8}, {32, "32", 16}, {32, "8", 8},
                 {8, "32", 32}, {8, "8", 8},    {16, "8", 8}};
    for (const auto& step : media) {
        SCOPED_TRACE(std::string(step.key) + " on " + std::to_string(step.before));
        document.getStrangData(0).MaxPipeType = step.before;
        storeyMenuChoice(0, step.key);
        EXPECT_EQ(document.strangData(0).MaxPipeType, step.after);
    }

    // Inserting a storey below the top renames every storey above it, a changed name too.
    const int undos = dialog.undoManager().undoCount();
    storeyMenuChoice(1, "Geschoss einfügen");
    ASSERT_EQ(document.getStoreyCount(), 4);
    CString longName, shortName;
    document.getDefaultStoreyNames(3, longName, shortName);
    EXPECT_EQ(document.storey(3).Name, longName) << "\"Dachgeschoss\" took its default name";
    EXPECT_EQ(dialog.undoManager().undoCount(), undos + 1);

    // Removing it again, and clearing and mirroring the storey's content.
    storeyMenuChoice(1, "Geschoss entfernen");
    EXPECT_EQ(document.getStoreyCount(), 3);
    storeyMenuChoice(0, "Linke Geschossseite spiegeln");
    EXPECT_EQ(document.storey(0).strands[0].sides[1].symbols.GetSize(), 1);
    storeyMenuChoice(0, "Geschossinhalt löschen");
    EXPECT_EQ(document.storey(0).strands[0].sides[0].symbols.GetSize(), 0);
    EXPECT_EQ(document.storey(0).strands[0].sides[1].symbols.GetSize(), 0);

    // Nothing chosen: no undo step.
    const int before = dialog.undoManager().undoCount();
    storeyMenuChoice(0, "-");
    EXPECT_EQ(dialog.undoManager().undoCount(), before);
}

TEST_F(SgContextMenuTest, TheStrandMenuMovesAndRemovesStrandsAndKeepsTheCanvasOnItsStrand)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0, 2), "H_701");
    CDlgSchemeGenerator& dialog = open(scheme);
    CSgFiler& document = *dialog.document();
    dialog.selectStrang(0);
    // Moving strand 3 (not shown) to the left leaves the canvas on the strand it showed.
    choose("Nach links verschieben...");
    dialog.showStrangMenu(2);
    EXPECT_EQ(dialog.currentStrand(), 0);
    EXPECT_EQ(document.storey(0).strands[1].sides[0].symbols.GetSize(), 1);
    // Moving the shown strand takes the canvas with it.
    choose("Nach rechts verschieben...");
    dialog.showStrangMenu(0);
    EXPECT_EQ(dialog.currentStrand(), 1);
    // Removing every strand leaves the empty view with no current strand.
    for (int i = 0; i < 3; ++i) {
        choose("Strang entfernen");
        dialog.showStrangMenu(0);
    }
    EXPECT_EQ(document.getStrangCount(), 0);
    EXPECT_EQ(dialog.currentStrand(), -1);
    // Undo brings the last one back.
    dialog.onUndoRedo(false);
    EXPECT_EQ(document.getStrangCount(), 1);
}

TEST_F(SgContextMenuTest, ASymbolIsCopiedAndPastedIntoAnotherStrand)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    sgMenuPut(scheme, sgMenuAt(1, 0, 0), "H_701", 0);
    sgMenuPut(scheme, sgMenuAt(1, 0, 1), "H_STRV", 0);
    CDlgSchemeGenerator& dialog = open(scheme);
    CSgFiler& document = *dialog.document();
    dialog.selectStrang(0);
    symbolMenuChoice(sgMenuAt(1, 0, 1), "Kopieren");
    EXPECT_EQ(CDlgSchemeGenerator::copiedSymbol().BlockName, "H_STRV");
    const int undos = dialog.undoManager().undoCount();
    EXPECT_EQ(undos, 0) << "copying changes nothing";

    // Into strand 3, right side, slot 0: the symbol arrives with its connection mode.
    dialog.selectStrang(2);
    symbolMenuChoice(sgMenuAt(1, 1, 0, 2), "Einfügen");
    const SG::tSymbol* pasted = document.findSymbolAt(sgMenuAt(1, 1, 0, 2));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->BlockName, "H_STRV");
    EXPECT_EQ(pasted->ConnMode, 0);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    // The canvas shows it in its cell.
    EXPECT_EQ(dialog.GetTooltip(dialog.buttonOfPosition(sgMenuAt(1, 1, 0, 2))->GetDlgCtrlID()),
              SgCellTexts::displayName("H_STRV"));

    // Pasting onto the occupied cell puts the copy before the occupant, which moves out.
    symbolMenuChoice(sgMenuAt(1, 1, 0, 2), "Einfügen");
    EXPECT_EQ(document.storey(1).strands[2].sides[1].symbols.GetSize(), 2);
    // Cut takes the symbol out and closes the gap.
    dialog.selectStrang(0);
    symbolMenuChoice(sgMenuAt(1, 0, 0), "Ausschneiden");
    EXPECT_EQ(CDlgSchemeGenerator::copiedSymbol().BlockName, "H_701");
    ASSERT_NE(document.findSymbolAt(sgMenuAt(1, 0, 0)), nullptr);
    EXPECT_EQ(document.findSymbolAt(sgMenuAt(1, 0, 0))->BlockName, "H_STRV");
    // Undo of all three steps gives the scheme back as it was.
    for (int i = 0; i < 3; ++i)
        dialog.onUndoRedo(false);
    EXPECT_EQ(sgMenuText(document), [&] {
        CSgFiler expected = scheme;
        expected.modified = document.modified;
        expected.settings.ActualStrangInd = document.settings.ActualStrangInd;
        return sgMenuText(expected);
    }());
}

TEST_F(SgContextMenuTest, LoopModesFlipAgainstTheSchemeDefault)
{
    // (LoopConnection, before, after)
    const int cases[][3] = {{1, -1, 0}, {1, 0, -1}, {0, -1, 1}, {0, 1, -1}, {1, 1, 0}, {0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + ": " + std::to_string(c[1]));
        CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
        scheme.settings.LoopConnection = c[0];
        sgMenuPut(scheme, sgMenuAt(0, 0, 0), "S_PotableWaterConsumer");
        scheme.getSymbol(sgMenuAt(0, 0, 0)).LoopMode[0] = c[1];
        CDlgSchemeGenerator& dialog = open(scheme);
        dialog.selectStrang(0);
        // A toggle asks for the menu again.
        EXPECT_TRUE(dialog.runSymbolCommand("LoopModeKw", 0, sgMenuAt(0, 0, 0)));
        EXPECT_EQ(dialog.document()->findSymbolAt(sgMenuAt(0, 0, 0))->LoopMode[0], c[2]);
        EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    }
}

TEST_F(SgContextMenuTest, TheHeightIsEnteredAndZeroGivesTheBlocksHeightBack)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "S_PotableWaterConsumer");
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    const SG::tSymbolPos at = sgMenuAt(0, 0, 0);
    const auto symbol = [&] { return dialog.document()->findSymbolAt(at); };
    symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", "1150"}}, "OK"}});
    ASSERT_TRUE(symbol()->hasOwnProps());
    EXPECT_EQ(symbol()->findOwnProps()->Height, 1150);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    // The menu now names the height.
    EXPECT_EQ(SgCellTexts::heightMenuText(*symbol()), "Einbauhöhe (1150) ...");
    // The same height again changes nothing; Cancel neither.
    symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", "1150"}}, "OK"}});
    symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", "900"}}, "Cancel"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    EXPECT_EQ(symbol()->findOwnProps()->Height, 1150);
    // A height no whole millimetre count holds leaves the symbol as it was; the largest one
    // that fits is taken.
    for (const char* text : {"2147483648", "1e300"}) {
        SCOPED_TRACE(text);
        symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", text}}, "OK"}});
        EXPECT_EQ(symbol()->findOwnProps()->Height, 1150);
        EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    }
    symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", "2147483647.9"}}, "OK"}});
    EXPECT_EQ(symbol()->findOwnProps()->Height, 2147483647);
    // 0 removes the own height.
    symbolMenuChoice(at, "Height", {{"DlgEingabe", {{"Text", "0"}}, "OK"}});
    EXPECT_FALSE(symbol()->hasOwnProps());
}

TEST_F(SgContextMenuTest, ASecondLastRadiatorWithoutABranchIsNamedButSetAllTheSame)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "Radiator_1", 0);
    sgMenuPut(scheme, sgMenuAt(0, 0, 1), "Radiator_1", 1);
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    symbolMenuChoice(sgMenuAt(0, 0, 1), "Letzter Heizkörper (links)");
    EXPECT_EQ(dialog.document()->findSymbolAt(sgMenuAt(0, 0, 1))->ConnMode, 0);
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find(
                  "Für die Option 'Letzter' ist zusätzlich ein Abzweig-Symbol notwendig."),
              std::string::npos);
}

TEST_F(SgContextMenuTest, UsageUnitsAreMadeForTheSelectionRenamedAndRemoved)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kSanitary);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "S_PotableWaterConsumer");
    sgMenuPut(scheme, sgMenuAt(0, 0, 1), "S_PotableWaterConsumer");
    CDlgSchemeGenerator& dialog = open(scheme);
    CSgFiler& document = *dialog.document();
    dialog.selectStrang(0);
    dialog.selection() = {sgMenuAt(0, 0, 1)};
    // The proposed name carries the next number.
    symbolMenuChoice(sgMenuAt(0, 0, 0), "Nutzungseinheit anlegen...",
                     {{"Nutzungseinheit", {}, "OK"}});
    ASSERT_EQ(document.getUsageUnitCount(), 1);
    EXPECT_EQ(document.usageUnit(0).name, "Nutzungseinheit 1");
    EXPECT_EQ(document.findSymbolAt(sgMenuAt(0, 0, 0))->ConsumUnitId, document.usageUnit(0).Id);
    EXPECT_EQ(document.findSymbolAt(sgMenuAt(0, 0, 1))->ConsumUnitId, document.usageUnit(0).Id);
    EXPECT_TRUE(dialog.selection().empty());
    // The canvas shows both cells in the unit's colour, the unit's name in their tooltips.
    const auto cell = [&](int slot) { return dialog.buttonOfPosition(sgMenuAt(0, 0, slot)); };
    const auto tip = [&](int slot) { return dialog.GetTooltip(cell(slot)->GetDlgCtrlID()); };
    const COLORREF colour = SgCellTexts::usageUnitColour(*document.findSymbolAt(sgMenuAt(0, 0, 0)));
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(cell(slot)->GetBackColor(), colour) << slot;
        EXPECT_NE(tip(slot).Find(", Nutzungseinheit 1"), -1) << tip(slot);
    }
    symbolMenuChoice(sgMenuAt(0, 0, 0), "Nutzungseinheit umbenennen...",
                     {{"Nutzungseinheit", {{"Text", "Wohnung 3"}}, "OK"}});
    EXPECT_EQ(document.usageUnit(0).name, "Wohnung 3");
    EXPECT_NE(tip(1).Find(", Wohnung 3"), -1) << tip(1);
    symbolMenuChoice(sgMenuAt(0, 0, 0), "Nutzungseinheit löschen");
    EXPECT_EQ(document.getUsageUnitCount(), 0);
    EXPECT_EQ(document.findSymbolAt(sgMenuAt(0, 0, 1))->ConsumUnitId, 0);
    EXPECT_EQ(tip(1).Find("Wohnung 3"), -1) << tip(1);
    EXPECT_NE(cell(1)->GetBackColor(), colour);
}

TEST_F(SgContextMenuTest, ATransferFromTheStoreyOptionsIsAnUndoableChangeEvenAfterCancel)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    CDlgSchemeGenerator& dialog = open(scheme);
    CSgFiler& document = *dialog.document();
    dialog.selectStrang(0);
    const CString before = sgMenuText(document);
    document.modified = 0;
    // "oben" for all strands of storey 1, then Cancel.
    choose("Geschossoptionen...");
    answer("Geschossoptionen", {{"oben", "1"}}, "Uebertragen");
    choose("auf alle Stränge in diesem Geschoss");
    answer("Geschossoptionen", {}, "Cancel");
    dialog.showStoreyMenu(row(1));
    for (int strand = 0; strand < 3; ++strand)
        EXPECT_EQ(document.getStrang(1, strand).PipesPos[0], 1) << strand;
    EXPECT_EQ(document.getStrang(0, 1).PipesPos[0], 0) << "another storey";
    EXPECT_EQ(document.modified, 1);
    ASSERT_EQ(dialog.undoManager().undoCount(), 1);
    dialog.onUndoRedo(false);
    for (int strand = 0; strand < 3; ++strand)
        EXPECT_EQ(document.getStrang(1, strand).PipesPos[0], 0) << strand;

    // OK with changed heights after a transfer: the other strands keep the transferred routing.
    choose("Geschossoptionen...");
    answer("Geschossoptionen", {{"oben", "1"}}, "Uebertragen");
    choose("auf alle Stränge und Geschosse");
    answer("Geschossoptionen", {{"Gesamthoehe", "3000"}}, "OK");
    dialog.showStoreyMenu(row(1));
    EXPECT_EQ(document.storey(1).Height, 3000);
    EXPECT_EQ(document.getStrang(0, 2).PipesPos[0], 1);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    (void)before;
}

TEST_F(SgContextMenuTest, TheSymbolMenuRunsTheGasMeterDialogAndCancelChangesNothing)
{
    CSgFiler scheme = sgMenuScheme(CSgFiler::kGas);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "GasMeter");
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    const SG::tSymbolPos at = sgMenuAt(0, 0, 0);
    symbolMenuChoice(at, "Gaszähler...", {{"Gaszähler", {{"Zweirohrzaehler", "1"}}, "Cancel"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 0);
    symbolMenuChoice(at, "Gaszähler...", {{"Gaszähler", {{"Zweirohrzaehler", "1"}}, "OK"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    SG::tSymbol* meter = dialog.document()->findSymbolAt(at);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getGasMeterData()->meterKind, 1);
}

TEST_F(SgContextMenuTest, ComponentDataAreEditedInTheCalculationAndKeptOnTheSymbol)
{
    SgMenuGasCalculation& calculation = sgMenuGasCalculation();
    calculation.handles.clear();
    // A gas armature whose block the drawing holds.
    defineSymbol("G_Testarmatur", 50, 100, {{"P1", {0, 0, 0}}, {"P2", {0, 100, 0}}});
    CSgFiler scheme = sgMenuScheme(CSgFiler::kGas);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "G_Testarmatur");
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    const SG::tSymbolPos at = sgMenuAt(0, 0, 0);
    symbolMenuChoice(at, "Bauteildaten...");
    // The calculation was asked for the drawn symbol, and its data stay with the symbol as one
    // undo step; the symbol drawn for it is gone again.
    ASSERT_EQ(calculation.handles.size(), 1u);
    SG::tSymbol* connection = dialog.document()->findSymbolAt(at);
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(connection->xData.Find("Anschlussleistung 25 kW"), -1) << connection->xData;
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    const auto parsed = host::db::Handle::fromString(calculation.handles[0].str());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(host::db::workingDatabase()->getObjectId(*parsed).isNull() ||
                host::db::workingDatabase()->getObjectId(*parsed).isErased());

    // Asked again with nothing new from the calculation: no further step.
    symbolMenuChoice(at, "Bauteildaten...");
    EXPECT_EQ(calculation.handles.size(), 2u);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
}

TEST_F(SgContextMenuTest, AManifoldsDataAreEditedInTheManifoldDialogAtTheStationsTemperatures)
{
    // A flat station below the manifold names its design temperatures in Kelvin: the dialog
    // shows them in degrees Celsius instead of the strand's.
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "WoSt");
    basekit::CNode station("Station");
    basekit::CNode* heating = station.AddChild(CString("HzEed"));
    heating->AddLeaf("auslTemp_K_VL", 313.15);
    heating->AddLeaf("auslTemp_K_RL", 303.15);
    station.WriteToString(scheme.getSymbol(sgMenuAt(0, 0, 0)).getWaterHeaterText());
    sgMenuPut(scheme, sgMenuAt(0, 0, 1), "FHManifold");
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    const SG::tSymbolPos at = sgMenuAt(0, 0, 1);
    std::string shown;
    host::app::uiDriver().setPrinter([&shown](std::string_view line) {
        shown += line;
        shown += '\n';
    });
    const char* const name = "Fußbodenheizungs-Verteiler";
    // Cancel: the new symbol's defaults, no step.
    symbolMenuChoice(at, "FBH-Verteiler...", {{name, {{"@describe", "1"}}, "Cancel"}});
    EXPECT_NE(shown.find("Vorlauftemperatur (edit) = 40"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Rücklauftemperatur (edit) = 30"), std::string::npos) << shown;
    // Caller mode: the close button reads "OK", drawing is off.
    EXPECT_NE(shown.find("Beenden (button) = OK"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Zeichnen < (button) = Zeichnen < [disabled]"), std::string::npos);
    EXPECT_EQ(dialog.undoManager().undoCount(), 0);
    SG::tSymbol* manifold = dialog.document()->findSymbolAt(at);
    ASSERT_NE(manifold, nullptr);
    ASSERT_NE(manifold->getFHManifoldData(), nullptr);
    EXPECT_EQ(manifold->getFHManifoldData()->circuits, 8);
    // OK with new data: one step, the block written back; OK without a change adds none.
    symbolMenuChoice(at, "FBH-Verteiler...",
                     {{name, {{"Heizkreise", "6"}, {"Bezeichnung", "HKV 1"}}, "OK"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    manifold = dialog.document()->findSymbolAt(at);
    EXPECT_EQ(manifold->getFHManifoldData()->circuits, 6);
    EXPECT_EQ(manifold->getFHManifoldData()->connections, 12);
    EXPECT_EQ(manifold->getFHManifoldData()->GetName(), "HKV 1");
    symbolMenuChoice(at, "FBH-Verteiler...", {{name, {}, "OK"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    EXPECT_DOUBLE_EQ(dialog.document()->getStrangData(0).VLTemp, scheme.getStrangData(0).VLTemp)
        << "the strand keeps its temperatures";
}

TEST_F(SgContextMenuTest, AFlatStationIsChosenInThePlanningLibraryAndKeptOnTheSymbol)
{
    // The planning library lies beside the module that asks for it.
    struct Restore {
        ~Restore()
        {
            plantools::app::moduleInstance() = nullptr;
            planlib::CDlgWohnungsstation::SetStationFolder(CString());
        }
    } restore;
    HINSTANCE& own = plantools::app::moduleInstance();
    own = win::moduleFromAddress(
        reinterpret_cast<const void*>(&planlib::CDlgWohnungsstation::ShowDialog));
    planlib::CDlgWohnungsstation::SetStationFolder(
        CString((std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/planlib/Wohnungsstationen")
                    .string()
                    .c_str()));
    // A station chosen before: its values are offered again, and what the dialog does not show
    // stays with it.
    CSgFiler scheme = sgMenuScheme(CSgFiler::kHeating);
    sgMenuPut(scheme, sgMenuAt(0, 0, 0), "WoSt");
    {
        basekit::CNode before("DrawStation");
        before.AddLeaf("BlockFile2D", "/somewhere/HS_TE_WoSt_L.dwg");
        before.AddLeaf("StationType", 1);
        basekit::CNode* heating = before.AddChild("HzEed");
        heating->AddLeaf("Q", 3500.0);
        heating->AddLeaf("kv-Wert_HZ_Prim", 2.5);
        before.WriteToString(scheme.getSymbol(sgMenuAt(0, 0, 0)).getWaterHeaterText());
    }
    CDlgSchemeGenerator& dialog = open(scheme);
    dialog.selectStrang(0);
    const SG::tSymbolPos at = sgMenuAt(0, 0, 0);
    const CString stored = dialog.document()->findSymbolAt(at)->getWaterHeaterText();

    // Cancel keeps the station as it was.
    symbolMenuChoice(at, "Wohnungsstation...", {{"Wohnungsstation", {}, "Cancel"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 0);
    EXPECT_EQ(dialog.document()->findSymbolAt(at)->getWaterHeaterText(), stored);

    // OK with another station and the heating circuit at 40/30 degrees.
    symbolMenuChoice(at, "Wohnungsstation...",
                     {{"Wohnungsstation",
                       {{"Station", "HS_TEZ_WoSt"},
                        {"Gespiegelt", "1"},
                        {"Vorlauf Heizkreis", "40"},
                        {"Ruecklauf Heizkreis", "30"}},
                       "OK"}});
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    const CString text = dialog.document()->findSymbolAt(at)->getWaterHeaterText();
    std::unique_ptr<basekit::CNode> station(basekit::CNode::ReadFromString(text));
    ASSERT_NE(station, nullptr) << text;
    EXPECT_EQ(station->GetName(), "DrawStation");
    const CString file = station->GetLeaf("BlockFile2D")->GetValue();
    EXPECT_NE(file.Find("Wohnungsstationen/HS_TEZ_WoSt_L.dwg"), -1) << file;
    EXPECT_EQ(station->GetIntLeafValue(nullptr, "Mirror"), 1);
    EXPECT_EQ(station->GetIntLeafValue(nullptr, "StationType"), 1) << "kept";
    EXPECT_EQ(station->GetStringLeafValue("WOST", "Bezeichnung"), "HS_TEZ_WoSt");
    EXPECT_DOUBLE_EQ(station->GetDoubleLeafValue("HzEed", "Q"), 3500.0) << "offered again";
    EXPECT_DOUBLE_EQ(station->GetDoubleLeafValue("HzEed", "kv-Wert_HZ_Prim"), 2.5) << "kept";
    EXPECT_NEAR(station->GetDoubleLeafValue("HzEed", "auslTemp_K_VL"), 313.15, 1e-9);
    EXPECT_NEAR(station->GetDoubleLeafValue("HzEed", "auslTemp_K_RL"), 303.15, 1e-9);
    EXPECT_DOUBLE_EQ(station->GetDoubleLeafValue("TwEed", "PWH-Temperatur"), 50.0);
    dialog.onUndoRedo(false);
    EXPECT_EQ(dialog.document()->findSymbolAt(at)->getWaterHeaterText(), stored);

    // Without the library beside the module the user is told, no dialog opens and nothing
    // changes.
    own = win::moduleFromAddress(reinterpret_cast<const void*>(&sgMenuScheme));
    symbolMenuChoice(at, "Wohnungsstation...", {{"Wohnungsstation", {}, "OK"}});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "\nError loading module: planlib_140x64.dll\n126");
    EXPECT_EQ(dialog.document()->findSymbolAt(at)->getWaterHeaterText(), stored);
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 1u) << "the dialog never opened";
}
