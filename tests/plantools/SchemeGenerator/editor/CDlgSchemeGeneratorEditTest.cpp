// The scheme generator's canvas edited with the mouse and keys: clicks with Ctrl and Shift, the
// rubber band, Delete, the pipe lines under the cursor, drops of cells, strand cells and palette
// symbols; and the buttons acting on the whole scheme: new, files, storeys, new strands, undo and
// redo, and the import of the other net's scheme or of a heating project.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"

#include "plantools/SchemeGenerator/CSgUndoManager.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "platform/basekit/CNode.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/planlib/CDlgWohnungsstation.h"
#include "platform/planlib/CSymbolFileManager.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinModule.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"
#include "tests/platform/win/TempDir.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSgEditProject =
    std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";

// A heating scheme of 3 strands by 4 storeys; strand 1 has four valves on the left of storeys 0
// and 1 (connection mode 0) and a pump on the right of storey 0.
CSgFiler sgEditScheme(int trade = CSgFiler::kHeating)
{
    CSgFiler document;
    document.newScheme(trade);
    for (int strand = 0; strand < 3; ++strand)
        document.insertStrang(strand);
    for (int storey = 0; storey < 4; ++storey) {
        document.insertStorey(storey);
        document.getStorey(storey).Height = 2800;
    }
    const char* const left[] = {"H_701", "H_STRV", "H_731", "H_PUMP2"};
    for (int storey = 0; storey < 2; ++storey)
        for (int slot = 0; slot < 4; ++slot) {
            SG::tSymbol& symbol = document.getSymbol(SG::tSymbolPos(storey, 0, 0, slot));
            symbol.setBlockName(left[slot]);
            symbol.ConnMode = 0;
        }
    SG::tSymbol& pump = document.getSymbol(SG::tSymbolPos(0, 0, 1, 0));
    pump.setBlockName("H_PUMP2");
    pump.ConnMode = 2;
    return document;
}

CString sgEditText(const CSgFiler& document)
{
    CString text;
    document.saveToString(text);
    return text;
}

// The block names of one side of strand 1 by slot; "-" for a slot without a symbol.
std::string sgEditSide(const CSgFiler& document, int storey, int side, int strand = 0)
{
    std::string out;
    const SG::tStrangSide& record = document.storey(storey).strands[strand].sides[side];
    int next = 0;
    for (const SG::tSymbol& symbol : record.symbols) {
        for (; next < symbol.slot; ++next)
            out += "- ";
        out += symbol.hasBlockName() ? symbol.BlockName.str() : std::string("-");
        out += ' ';
        next = symbol.slot + 1;
    }
    return out;
}

class SgEditDialogTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        host::app::uiDriver().reset();
        plantools::app::requestedSchemeNetType() = CSgFiler::kHeating;
        SgCellTexts::forgetSlideFiles();
        win::setKeyDown(VK_CONTROL, false);
        win::setKeyDown(VK_SHIFT, false);
        planlib::CSymbolFileManager::GetInstance().CollectFiles(CString(
            (std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/planlib").string().c_str()));
    }
    void TearDown() override
    {
        m_dialog.reset();
        win::setKeyDown(VK_CONTROL, false);
        win::setKeyDown(VK_SHIFT, false);
        plantools::app::requestedSchemeNetType() = -1;
        host::app::uiDriver().reset();
        planlib::CSymbolFileManager::GetInstance().Reset();
        TradeSchemeFixture::TearDown();
    }

    void storeScheme(const CSgFiler& document)
    {
        const CString key = getSchemeDefinitionKey(document.getTrade());
        const CString text = sgEditText(document);
        ASSERT_NE(m_store->make(key, text, 0), 0);
        m_store->set(key, text, 0);
    }

    CDlgSchemeGenerator& open(const CSgFiler& stored)
    {
        storeScheme(stored);
        return open();
    }
    CDlgSchemeGenerator& open()
    {
        m_dialog.reset();
        m_document = std::make_unique<CSgFiler>();
        m_dialog = std::make_unique<CDlgSchemeGenerator>(m_document.get(), nullptr);
        EXPECT_TRUE(m_dialog->Create(CDlgSchemeGenerator::IDD, nullptr));
        return *m_dialog;
    }

    // "x,y" of the centre of a position's cell.
    std::string cellPoint(const SG::tSymbolPos& position)
    {
        CSgSymbolButton* cell = m_dialog->buttonOfPosition(position);
        EXPECT_NE(cell, nullptr);
        const CPoint centre = cell ? cell->windowRect().CenterPoint() : CPoint(0, 0);
        return std::to_string(centre.x) + "," + std::to_string(centre.y);
    }
    int cellId(const SG::tSymbolPos& position)
    {
        CSgSymbolButton* cell = m_dialog->buttonOfPosition(position);
        return cell ? cell->GetDlgCtrlID() : 0;
    }
    void input(const std::string& name, const std::string& value)
    {
        const tvx::Status status = m_dialog->setControlValue(name, value);
        ASSERT_TRUE(status.ok()) << name << "=" << value << ": " << status.error().message;
    }

    std::unique_ptr<CSgFiler> m_document;
    std::unique_ptr<CDlgSchemeGenerator> m_dialog;
};

SG::tSymbolPos sgAt(int storey, int side, int slot)
{
    return SG::tSymbolPos(storey, 0, side, slot);
}

} // namespace

TEST_F(SgEditDialogTest, CtrlAndShiftClicksBuildTheSelection)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    ASSERT_EQ(dialog.document()->getStrangCount(), 3);
    ASSERT_EQ(dialog.document()->getStoreyCount(), 4);
    constexpr COLORREF kSelected = 0xF2D5C0;

    // Ctrl: a click adds the cell with the selection colour, a second click takes it out again.
    input("@keys", "ctrl");
    input("@click", cellPoint(sgAt(0, 0, 1)));
    ASSERT_EQ(dialog.selection().size(), 1u);
    EXPECT_EQ(dialog.buttonOfPosition(sgAt(0, 0, 1))->GetBackColor(), kSelected);
    input("@click", cellPoint(sgAt(0, 0, 1)));
    EXPECT_TRUE(dialog.selection().empty());
    EXPECT_EQ(dialog.buttonOfPosition(sgAt(0, 0, 1))->GetBackColor(), 0u);

    // Shift: from the last selected cell to the clicked one on the same side; another storey
    // adds nothing.
    input("@keys", "shift");
    input("@click", cellPoint(sgAt(0, 0, 0)));
    input("@click", cellPoint(sgAt(0, 0, 3)));
    EXPECT_EQ(dialog.selection(), (std::vector<SG::tSymbolPos>{sgAt(0, 0, 0), sgAt(0, 0, 1),
                                                               sgAt(0, 0, 2), sgAt(0, 0, 3)}));
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(dialog.buttonOfPosition(sgAt(0, 0, slot))->GetBackColor(), kSelected) << slot;
    input("@click", cellPoint(sgAt(1, 0, 1)));
    EXPECT_EQ(dialog.selection().size(), 4u);
    input("@click", cellPoint(sgAt(0, 1, 0)));
    EXPECT_EQ(dialog.selection().size(), 4u) << "the other side";

    // A plain click drops the selection.
    input("@keys", "none");
    input("@click", cellPoint(sgAt(1, 0, 2)));
    EXPECT_TRUE(dialog.selection().empty());
    EXPECT_EQ(dialog.buttonOfPosition(sgAt(0, 0, 2))->GetBackColor(), 0u);
    EXPECT_EQ(dialog.undoManager().undoCount(), 0) << "selecting changes nothing";
}

TEST_F(SgEditDialogTest, TheBandSelectsTheCellsItTouchesThatHoldSymbols)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    // Row 0 (storey 0) lies at 588..624, row 1 at 512..548, column c at 216 + 39 c .. + 36; the
    // strand is column 8. The band runs from the gap left of column 5 above row 1 to the gap
    // right of column 10 below row 0: side 0 slots 0..2 and side 1 slots 0..1 of both storeys.
    input("@drag", "409,500>643,630");
    EXPECT_FALSE(dialog.bandActive());
    std::vector<SG::tSymbolPos> expected = {sgAt(0, 0, 2), sgAt(0, 0, 1), sgAt(0, 0, 0),
                                            sgAt(0, 1, 0), sgAt(1, 0, 2), sgAt(1, 0, 1),
                                            sgAt(1, 0, 0)};
    std::vector<SG::tSymbolPos> got = dialog.selection();
    const auto order = [](const SG::tSymbolPos& a, const SG::tSymbolPos& b) {
        return std::tie(a.storey, a.side, a.slot) < std::tie(b.storey, b.side, b.slot);
    };
    std::sort(got.begin(), got.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(got, expected) << "empty slots and the strand cell are not selected";

    // Without Ctrl a new band starts a new selection; with Ctrl it adds. A band over empty
    // storeys selects nothing.
    input("@drag", "370,580>400,630"); // column 4 of row 0: slot 3 of side 0
    EXPECT_EQ(dialog.selection(), (std::vector<SG::tSymbolPos>{sgAt(0, 0, 3)}));
    input("@keys", "ctrl");
    input("@drag", "409,580>450,630"); // column 5 of row 0: slot 2
    EXPECT_EQ(dialog.selection().size(), 2u);
    input("@drag", "409,350>643,400"); // rows 3 and 4: storeys without symbols
    EXPECT_EQ(dialog.selection().size(), 2u);
}

TEST_F(SgEditDialogTest, DeleteRemovesTheSelectedSymbolsAndLeavesTheirSlots)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    // Delete without a selection is not used.
    EXPECT_FALSE(dialog.onKeyDown(VK_DELETE));
    input("@keys", "ctrl");
    input("@click", cellPoint(sgAt(0, 0, 1)));
    input("@click", cellPoint(sgAt(0, 0, 3)));
    input("@key", "Delete");
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0), "H_701 - H_731 ");
    EXPECT_TRUE(dialog.selection().empty());
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    EXPECT_EQ(dialog.document()->modified, 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 0), "H_701 H_STRV H_731 H_PUMP2 ");
}

TEST_F(SgEditDialogTest, ALineHitNeedsLessThanThreePixelsAndNoEnd)
{
    using Line = CDlgSchemeGenerator::tLine;
    struct Case {
        Line line;
        CPoint point;
        bool hit;
    };
    const Case cases[] = {
        {{10, 0, 10, 20}, {12, 10}, true},  {{10, 0, 10, 20}, {8, 10}, true},
        {{10, 0, 10, 20}, {13, 10}, false}, {{10, 0, 10, 20}, {10, 0}, false},
        {{10, 0, 10, 20}, {10, 20}, false}, {{10, 20, 10, 0}, {10, 1}, true},
        {{0, 5, 20, 5}, {10, 7}, true},     {{0, 5, 20, 5}, {10, 8}, false},
        {{0, 5, 20, 5}, {20, 5}, false},    {{3, 3, 3, 3}, {3, 3}, false},
        {{0, 0, 10, 10}, {5, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgSchemeGenerator::lineHit(c.line, c.point), c.hit)
            << c.line.x1 << "," << c.line.y1 << "-" << c.line.x2 << "," << c.line.y2 << " at "
            << c.point.x << "," << c.point.y;
}

TEST_F(SgEditDialogTest, AClickOnAPipeLineTakesThatPipeAndNothingElse)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    const SG::tSymbolPos target = sgAt(0, 0, 1);
    const CDlgSchemeGenerator::tPaintedSymbol* painted = dialog.paintedSymbol(target);
    ASSERT_NE(painted, nullptr);
    // The drop under the cell: 2 pixels beside its middle.
    const CDlgSchemeGenerator::tLine drop = painted->lineB;
    const int middle = (drop.y1 + drop.y2) / 2;
    input("@click", std::to_string(drop.x1 + 2) + "," + std::to_string(middle));
    EXPECT_EQ(CDlgSchemeGenerator::sectionEditPosition(), target);
    EXPECT_EQ(CDlgSchemeGenerator::sectionEditLine(), 0);
    EXPECT_EQ(dialog.hoverSymbol(), target);
    EXPECT_TRUE(dialog.selection().empty());
    EXPECT_FALSE(dialog.bandActive()) << "a pipe click starts no band";
    SG::tSymbolPos hit;
    int line = -1;
    EXPECT_FALSE(dialog.hitSymbolLine(CPoint(drop.x1 + 3, middle), hit, line));

    // The horizontal pipe that reaches it is its line A.
    const CDlgSchemeGenerator::tLine feed = painted->lineA;
    ASSERT_EQ(feed.y1, feed.y2);
    input("@move", std::to_string((feed.x1 + feed.x2) / 2) + "," + std::to_string(feed.y1 + 1));
    ASSERT_TRUE(dialog.hitSymbolLine(CPoint((feed.x1 + feed.x2) / 2, feed.y1 + 1), hit, line));
    EXPECT_EQ(hit, target);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(dialog.hoverSymbol(), target);
    // Away from every line the highlight goes.
    input("@move", "100,100");
    EXPECT_FALSE(dialog.hoverSymbol().isValid());

    // The first strand has no left neighbour: its left bracket opens nothing.
    EXPECT_TRUE(dialog.connectorLine(0).isPoint());
    int connector = -1;
    EXPECT_FALSE(dialog.hitConnectorLine(CPoint(0, 0), connector));
}

TEST_F(SgEditDialogTest, DroppedCellsSwapInsertMirrorOrGo)
{
    struct Case {
        const char* what;
        SG::tSymbolPos source;
        SG::tSymbolPos target; // invalid: the dialog's background
        bool copy;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"move onto the occupied neighbour swaps", sgAt(0, 0, 1), sgAt(0, 0, 2), false,
         "H_701 H_731 H_STRV H_PUMP2 ", "H_PUMP2 "},
        {"move onto an occupied slot further on inserts and leaves the old slot", sgAt(0, 0, 0),
         sgAt(0, 0, 2), false, "- H_STRV H_701 H_731 H_PUMP2 ", "H_PUMP2 "},
        {"copy onto the occupied neighbour inserts", sgAt(0, 0, 1), sgAt(0, 0, 2), true,
         "H_701 H_STRV H_STRV H_731 H_PUMP2 ", "H_PUMP2 "},
        {"move onto a free slot", sgAt(0, 0, 3), sgAt(0, 0, 5), false,
         "H_701 H_STRV H_731 - - H_PUMP2 ", "H_PUMP2 "},
        {"move to the other side", sgAt(0, 0, 0), sgAt(0, 1, 1), false, "- H_STRV H_731 H_PUMP2 ",
         "H_PUMP2 H_701 "},
        {"move onto the background deletes and closes the gap", sgAt(0, 0, 1), SG::tSymbolPos(),
         false, "H_701 H_731 H_PUMP2 ", "H_PUMP2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDlgSchemeGenerator& dialog = open(sgEditScheme());
        const int target = c.target.isValid() ? cellId(c.target) : dialog.GetDlgCtrlID();
        EXPECT_EQ(dialog.onSymbolDrop(target, cellId(c.source), c.copy), 1);
        EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0), c.left);
        EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), c.right);
        EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    }

    // The mode of a symbol moved across the strand is mirrored: 0 becomes 2.
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 2)), cellId(sgAt(0, 0, 0)), true), 1);
    EXPECT_EQ(dialog.document()->findSymbolAt(sgAt(0, 1, 2))->ConnMode, 2);
    EXPECT_EQ(dialog.document()->findSymbolAt(sgAt(0, 0, 0))->ConnMode, 0) << "copied";

    // A drag from an empty slot onto a cell changes nothing.
    const CString before = sgEditText(*dialog.document());
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 0, 1)), cellId(sgAt(2, 0, 0)), false), 0);
    EXPECT_EQ(sgEditText(*dialog.document()), before);
}

TEST_F(SgEditDialogTest, DraggingWithTheMouseMovesASymbolToAnotherStorey)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    // Pressed on storey 0's pump right of the strand and released over storey 2's first slot.
    input("@drag", cellPoint(sgAt(0, 1, 0)) + ">" + cellPoint(sgAt(2, 1, 0)));
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "");
    EXPECT_EQ(sgEditSide(*dialog.document(), 2, 1), "H_PUMP2 ");
    // With Ctrl held the drop copies.
    input("@keys", "ctrl");
    input("@drag", cellPoint(sgAt(1, 0, 0)) + ">" + cellPoint(sgAt(3, 0, 0)));
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 0), "H_701 H_STRV H_731 H_PUMP2 ");
    EXPECT_EQ(sgEditSide(*dialog.document(), 3, 0), "H_701 ");
    // Dropped onto the strand button of strand 3: after its last symbol, connection mode 1.
    input("@keys", "none");
    const CPoint bar = dialog.strandButton(2)->windowRect().CenterPoint();
    input("@drag",
          cellPoint(sgAt(1, 0, 3)) + ">" + std::to_string(bar.x) + "," + std::to_string(bar.y));
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 0), "H_701 H_STRV H_731 ");
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 0, 2), "H_PUMP2 ");
    EXPECT_EQ(dialog.document()->findSymbolAt(SG::tSymbolPos(1, 2, 0, 0))->ConnMode, 1);
    EXPECT_EQ(dialog.undoManager().undoCount(), 3);
}

TEST_F(SgEditDialogTest, ADraggedSelectionMovesAsAWhole)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    input("@keys", "ctrl");
    input("@click", cellPoint(sgAt(0, 0, 2)));
    input("@click", cellPoint(sgAt(0, 0, 0)));
    input("@keys", "none");
    // Dragged by one of them onto slot 1 of the right side of storey 1: both go there in slot
    // order, mirrored, and stay selected at their new places.
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(1, 1, 1)), cellId(sgAt(0, 0, 0)), false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0), "- H_STRV - H_PUMP2 ");
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 1), "- H_701 H_731 ");
    EXPECT_EQ(dialog.document()->findSymbolAt(sgAt(1, 1, 1))->ConnMode, 2);
    EXPECT_EQ(dialog.selection(), (std::vector<SG::tSymbolPos>{sgAt(1, 1, 1), sgAt(1, 1, 2)}));
    // Dragged onto the background: the selected symbols go and the gaps close.
    EXPECT_EQ(dialog.onSymbolDrop(dialog.GetDlgCtrlID(), cellId(sgAt(1, 1, 1)), false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 1), "");
    EXPECT_TRUE(dialog.selection().empty());
}

TEST_F(SgEditDialogTest, StrandCellDropsCopyMoveOrEmptyAStorey)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    const int strandColumn = dialog.strandColumn();
    const auto strandCell = [&](int row) { return dialog.buttonAt(row, strandColumn); };
    // Storey 0's strand cell dropped on the strand's top (row 4): a fifth storey with a copy.
    input("@keys", "ctrl");
    const CPoint from = strandCell(0)->windowRect().CenterPoint();
    const CPoint to = strandCell(4)->windowRect().CenterPoint();
    input("@drag", std::to_string(from.x) + "," + std::to_string(from.y) + ">" +
                       std::to_string(to.x) + "," + std::to_string(to.y));
    ASSERT_EQ(dialog.document()->getStoreyCount(), 5);
    EXPECT_EQ(sgEditSide(*dialog.document(), 4, 0), "H_701 H_STRV H_731 H_PUMP2 ");
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0), "H_701 H_STRV H_731 H_PUMP2 ");
    // A move empties the source storey of the strand.
    EXPECT_EQ(dialog.onStrandCellDrop(strandCell(3)->GetDlgCtrlID(), strandCell(1)->GetDlgCtrlID(),
                                      false),
              1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 3, 0), "H_701 H_STRV H_731 H_PUMP2 ");
    EXPECT_EQ(sgEditSide(*dialog.document(), 1, 0), "");
    // Onto the background: the storey of the strand is emptied.
    EXPECT_EQ(dialog.onStrandCellDrop(dialog.GetDlgCtrlID(), strandCell(0)->GetDlgCtrlID(), false),
              1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0), "");
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "");
    EXPECT_EQ(dialog.undoManager().undoCount(), 3);
}

TEST_F(SgEditDialogTest, PaletteSymbolsAreSetUpWhereTheyAreDropped)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    CDlgSgSymbols* palette = dialog.palette();
    ASSERT_NE(palette, nullptr);
    const auto buttonOf = [&](const char* block) {
        for (CSgSymbolButton* button : palette->buttons())
            if (const basekit::CNode* node = palette->symbolNodeOfButton(button->GetDlgCtrlID()))
                if (const basekit::CLeaf* name = node->GetLeaf("BlockName");
                    name && name->GetValue() == block)
                    return button->GetDlgCtrlID();
        return 0;
    };
    palette->SelectPage(1); // "Heizflächen"
    const int radiator = buttonOf("Radiator");
    const int manifold = buttonOf("FHManifold");
    ASSERT_NE(radiator, 0);
    ASSERT_NE(manifold, 0);

    // A radiator dropped on storey 2 of the strand, a manifold onto the occupied slot 0 of
    // storey 0's right side: it goes in before the pump.
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(2, 1, 0)), radiator, false), 1);
    const SG::tSymbol* placed = dialog.document()->findSymbolAt(sgAt(2, 1, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->isType(SG::eRadiator));
    EXPECT_EQ(placed->ConnMode, 1);
    EXPECT_EQ(placed->getDataLength(), static_cast<int>(sizeof(tRadiatorData)));
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 0)), manifold, false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "FHManifold H_PUMP2 ");
    const tFbhVerteilerData* data =
        dialog.document()->findSymbolAt(sgAt(0, 1, 0))->getFHManifoldData();
    EXPECT_EQ(data->valid, 1);
    EXPECT_EQ(data->circuits, 8);
    EXPECT_EQ(data->connections, 16);
    EXPECT_EQ(dialog.undoManager().undoCount(), 2);
    // Only a symbol cell takes a palette symbol.
    const CString before = sgEditText(*dialog.document());
    EXPECT_EQ(dialog.onSymbolDrop(dialog.GetDlgCtrlID(), radiator, false), 0);
    EXPECT_EQ(sgEditText(*dialog.document()), before);
}

TEST_F(SgEditDialogTest, AFlatStationIsPlacedOnlyAsTheStationChosenForIt)
{
    struct Restore {
        ~Restore()
        {
            plantools::app::moduleInstance() = nullptr;
            planlib::CDlgWohnungsstation::SetStationFolder(CString());
        }
    } restore;
    plantools::app::moduleInstance() = win::moduleFromAddress(
        reinterpret_cast<const void*>(&planlib::CDlgWohnungsstation::ShowDialog));
    planlib::CDlgWohnungsstation::SetStationFolder(
        CString((std::filesystem::path(TVX_SOURCE_DIR) / "data/Data/planlib/Wohnungsstationen")
                    .string()
                    .c_str()));
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    CDlgSgSymbols* palette = dialog.palette();
    ASSERT_NE(palette, nullptr);
    palette->SelectPage(0); // "Wärmeerzeuger"
    int station = 0;
    for (CSgSymbolButton* button : palette->buttons())
        if (const basekit::CNode* node = palette->symbolNodeOfButton(button->GetDlgCtrlID()))
            if (const basekit::CLeaf* name = node->GetLeaf("BlockName");
                name && name->GetValue() == "WoSt")
                station = button->GetDlgCtrlID();
    ASSERT_NE(station, 0);
    const CString before = sgEditText(*dialog.document());

    // Cancelled, and refused for a return above the flow and then cancelled: no station, no step;
    // the pump that the drop pushed aside is back in its slot.
    host::app::uiDriver().queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 0)), station, false), 0);
    host::app::uiDriver().queueDialogAnswer(
        {"Wohnungsstation", {{"Vorlauf Netz", "40"}, {"Ruecklauf Netz", "60"}}, "OK"});
    host::app::uiDriver().queueDialogAnswer({"Wohnungsstation", {}, "Cancel"});
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 0)), station, false), 0);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Die Vorlauftemperatur muss über der Rücklauftemperatur liegen.");
    EXPECT_EQ(sgEditText(*dialog.document()), before);
    EXPECT_EQ(dialog.undoManager().undoCount(), 0);

    // Chosen: the station's node is the symbol's text.
    host::app::uiDriver().queueDialogAnswer(
        {"Wohnungsstation", {{"Station", "HS_TE_WoSt"}, {"Heizleistung", "4200"}}, "OK"});
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 0)), station, false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "WoSt H_PUMP2 ");
    SG::tSymbol* placed = dialog.document()->findSymbolAt(sgAt(0, 1, 0));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->isType(SG::eFlatStation));
    std::unique_ptr<basekit::CNode> node(
        basekit::CNode::ReadFromString(placed->getWaterHeaterText()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "DrawStation");
    EXPECT_NE(node->GetLeaf("BlockFile2D")->GetValue().Find("HS_TE_WoSt_L.dwg"), -1);
    EXPECT_EQ(node->GetIntLeafValue(nullptr, "StationType"), 0);
    EXPECT_DOUBLE_EQ(node->GetDoubleLeafValue("HzEed", "Q"), 4200.0);
    EXPECT_DOUBLE_EQ(node->GetDoubleLeafValue("HzEed", "t_VL"), 70.0);
    EXPECT_NEAR(node->GetDoubleLeafValue("HzEed", "auslTemp_K_VL"), 328.15, 1e-9);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);

    // Without the planning library the drop fails at once.
    plantools::app::moduleInstance() =
        win::moduleFromAddress(reinterpret_cast<const void*>(&sgEditScheme));
    const CString placedOnce = sgEditText(*dialog.document());
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(1, 1, 0)), station, false), 0);
    EXPECT_NE(host::app::uiDriver().lastMessageBoxText().find("Error loading module"),
              std::string::npos);
    EXPECT_EQ(sgEditText(*dialog.document()), placedOnce);
}

TEST_F(SgEditDialogTest, TheSecondBranchLeavingTheStrandBringsATPiece)
{
    CSgFiler scheme = sgEditScheme();
    CDlgSchemeGenerator& dialog = open(scheme);
    // The pump (mode 2) already leaves storey 0 to the right; a palette symbol of mode 2
    // dropped there makes two, so a T-piece of mode 5 goes into slot 0. The palette's valve is
    // given that mode here.
    CDlgSgSymbols* palette = dialog.palette();
    ASSERT_NE(palette, nullptr);
    palette->SelectPage(2); // "Armaturen": valves without a declared mode
    int valve = 0;
    for (CSgSymbolButton* button : palette->buttons())
        if (const basekit::CNode* node = palette->symbolNodeOfButton(button->GetDlgCtrlID()))
            if (const basekit::CLeaf* name = node->GetLeaf("BlockName");
                name && name->GetValue() == "H_701") {
                valve = button->GetDlgCtrlID();
                const_cast<basekit::CNode*>(node)->AddLeaf("ConnMode", "2");
            }
    ASSERT_NE(valve, 0);
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 1)), valve, false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "TPeace H_PUMP2 H_701 ");
    EXPECT_EQ(dialog.document()->findSymbolAt(sgAt(0, 1, 0))->ConnMode, 5);
    // With the T-piece there, a third branch brings none.
    EXPECT_EQ(dialog.onSymbolDrop(cellId(sgAt(0, 1, 3)), valve, false), 1);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 1), "TPeace H_PUMP2 H_701 H_701 ");
}

TEST_F(SgEditDialogTest, NewStrandsLeftAndRightTakeTheLevelsOfTheCurrentOne)
{
    plantools::app::requestedSchemeNetType() = CSgFiler::kSanitary;
    CSgFiler sanitary = sgEditScheme(CSgFiler::kSanitary);
    sanitary.getStrangData(0).MaxPipeType = 32;
    CDlgSchemeGenerator& dialog = open(sanitary);
    ASSERT_EQ(dialog.currentStrand(), 0);
    ASSERT_TRUE(dialog.pressButton("StrangLinks").ok());
    EXPECT_EQ(dialog.document()->getStrangCount(), 4);
    EXPECT_EQ(dialog.currentStrand(), 0);
    EXPECT_EQ(dialog.document()->strangData(0).MaxPipeType, 32);
    EXPECT_EQ(sgEditSide(*dialog.document(), 0, 0, 1), "H_701 H_STRV H_731 H_PUMP2 ")
        << "the old first strand is second now";
    ASSERT_TRUE(dialog.pressButton("StrangRechts").ok());
    EXPECT_EQ(dialog.document()->getStrangCount(), 5);
    EXPECT_EQ(dialog.currentStrand(), 4);
    EXPECT_EQ(dialog.document()->strangData(4).MaxPipeType, 32);
    EXPECT_EQ(dialog.document()->settings.ActualStrangInd, 4);
    ASSERT_NE(dialog.strandButton(4), nullptr);
    EXPECT_EQ(dialog.strandButton(4)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.undoManager().undoCount(), 2);
}

TEST_F(SgEditDialogTest, TwentyEditsUndoneAndRedoneGiveBackEveryStoredText)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    CSgFiler& document = *dialog.document();
    std::vector<CString> texts{sgEditText(document)};
    // The strand that holds the symbols moves right with every strand added on the left; it is
    // shown again after each new strand.
    int shown = 0;
    const SG::tSymbolPos deleted[] = {sgAt(0, 0, 0), sgAt(0, 0, 1), sgAt(0, 0, 2), sgAt(0, 0, 3),
                                      sgAt(0, 1, 0)};
    const auto at = [&](SG::tSymbolPos position) {
        position.strand = shown;
        return position;
    };
    for (int edit = 0; edit < 20; ++edit) {
        switch (edit % 4) {
        case 0:
            if (edit % 8 == 0) {
                ASSERT_TRUE(dialog.pressButton("StrangRechts").ok());
            } else {
                ASSERT_TRUE(dialog.pressButton("StrangLinks").ok());
                ++shown;
            }
            ASSERT_TRUE(dialog.pressButton("Strang" + std::to_string(shown + 1)).ok());
            break;
        case 1:
            // Storey 1's first symbol copied onto storey 2's first slot.
            ASSERT_EQ(
                dialog.onSymbolDrop(cellId(at(sgAt(2, 0, 0))), cellId(at(sgAt(1, 0, 0))), true), 1);
            break;
        case 2:
            win::setKeyDown(VK_CONTROL, true);
            dialog.onCellCommand(cellId(at(deleted[edit / 4])));
            win::setKeyDown(VK_CONTROL, false);
            ASSERT_TRUE(dialog.onKeyDown(VK_DELETE));
            break;
        default:
            // Storey 2's first symbol dropped onto the background.
            ASSERT_EQ(dialog.onSymbolDrop(dialog.GetDlgCtrlID(), cellId(at(sgAt(2, 0, 0))), false),
                      1);
            break;
        }
        texts.push_back(sgEditText(document));
        ASSERT_NE(texts.back(), texts[texts.size() - 2]) << "edit " << edit << " changed nothing";
    }
    ASSERT_EQ(dialog.undoManager().undoCount(), 20);
    for (int step = 19; step >= 0; --step) {
        ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
        EXPECT_EQ(sgEditText(document), texts[step]) << "undo to " << step;
    }
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSchemeGenerator::kUndo)->IsWindowEnabled());
    for (int step = 1; step <= 20; ++step) {
        ASSERT_TRUE(dialog.pressButton("Wiederherstellen").ok());
        EXPECT_EQ(sgEditText(document), texts[step]) << "redo to " << step;
    }
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSchemeGenerator::kRedo)->IsWindowEnabled());
    EXPECT_EQ(dialog.document()->getStrangCount(), 8);
}

TEST_F(SgEditDialogTest, ANewSchemeAfterYesCanBeUndone)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    const CString before = sgEditText(*dialog.document());
    host::app::UiDriver& ui = host::app::uiDriver();
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    ASSERT_TRUE(dialog.pressButton("Neu").ok());
    EXPECT_EQ(ui.lastMessageBoxText(), "Das aktuelle Schema verwerfen?");
    EXPECT_EQ(sgEditText(*dialog.document()), before);
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ASSERT_TRUE(dialog.pressButton("Neu").ok());
    EXPECT_EQ(dialog.document()->getStoreyCount(), 1);
    EXPECT_EQ(dialog.document()->getStrangCount(), 1);
    EXPECT_EQ(dialog.document()->storey(0).Height, 2800);
    ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
    EXPECT_EQ(sgEditText(*dialog.document()), before);
    EXPECT_EQ(dialog.document()->getStrangCount(), 3);
}

TEST_F(SgEditDialogTest, TheStoreysFollowTheStoreyTableAfterOkOnly)
{
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    host::app::UiDriver& ui = host::app::uiDriver();
    const CString before = sgEditText(*dialog.document());
    const int steps = dialog.undoManager().undoCount();
    const char* const table = "Geschosstabelle";

    // Cancel: neither the scheme nor its undo stack changes.
    ui.queueDialogAnswer({table, {{"Name", "Spitzboden"}, {"Höhe", "2400"}}, "Hinzufügen"});
    ui.queueDialogAnswer({table, {}, "Cancel"});
    ASSERT_TRUE(dialog.pressButton("Geschosse").ok());
    EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    EXPECT_EQ(sgEditText(*dialog.document()), before);
    EXPECT_EQ(dialog.undoManager().undoCount(), steps);

    // OK: the table holds the scheme's four storeys; one changed and one added on top.
    ui.queueDialogAnswer({table, {{"Geschosse", "1. Obergeschoss"}, {"Höhe", "3000"}}, "Ändern"});
    ui.queueDialogAnswer(
        {table, {{"Name", "Spitzboden"}, {"Höhe", "2400"}, {"Deckendicke", "150"}}, "Hinzufügen"});
    ui.queueDialogAnswer({table, {}, "OK"});
    ASSERT_TRUE(dialog.pressButton("Geschosse").ok());
    EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    const CSgFiler& document = *dialog.document();
    ASSERT_EQ(document.getStoreyCount(), 5);
    EXPECT_EQ(document.storey(0).Height, 2800);
    EXPECT_EQ(document.storey(1).Height, 3000);
    EXPECT_EQ(document.storey(1).Name, CString("1. Obergeschoss"));
    EXPECT_EQ(document.storey(4).Name, CString("Spitzboden"));
    EXPECT_EQ(document.storey(4).Height, 2400);
    EXPECT_EQ(document.storey(4).Deckendicke, 150);
    // The symbols stay on their storeys.
    EXPECT_EQ(sgEditSide(document, 1, 0), "H_701 H_STRV H_731 H_PUMP2 ");
    EXPECT_EQ(dialog.undoManager().undoCount(), steps + 1);
    EXPECT_TRUE(document.modified);

    ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
    EXPECT_EQ(sgEditText(*dialog.document()), before);
}

TEST_F(SgEditDialogTest, SchemeFilesAreSavedAndLoadedAndABadOneChangesNothing)
{
    win::test::TempDir folder;
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    host::app::UiDriver& ui = host::app::uiDriver();
    // The proposal ends in the trade's suffix.
    const std::pair<int, const char*> suffixes[] = {{CSgFiler::kSanitary, "_TW"},
                                                    {CSgFiler::kHeating, "_HZ"},
                                                    {CSgFiler::kGas, "_Gas"},
                                                    {CSgFiler::kSewerage, "_AW"}};
    for (const auto& [trade, suffix] : suffixes) {
        dialog.document()->setTrade(trade);
        const CString name = dialog.proposedSchemeFileName();
        EXPECT_EQ(name.Right(static_cast<int>(std::strlen(suffix))), suffix) << name.GetString();
    }
    dialog.document()->setTrade(CSgFiler::kHeating);

    const std::string saved = (folder.path() / "kept.scheme").string();
    ui.queueFileAnswer(saved);
    ASSERT_TRUE(dialog.pressButton("Speichern").ok());
    ASSERT_TRUE(std::filesystem::exists(saved));

    // Changed, then the saved file loaded again: one undo step back to the change.
    ASSERT_TRUE(dialog.pressButton("StrangRechts").ok());
    const CString changed = sgEditText(*dialog.document());
    ui.queueFileAnswer(saved);
    ASSERT_TRUE(dialog.pressButton("Laden").ok());
    EXPECT_EQ(dialog.document()->getStrangCount(), 3);
    EXPECT_EQ(dialog.undoManager().undoCount(), 2);

    // A file that is no scheme: the reader's reason, and the scheme stays.
    const std::string broken = (folder.path() / "broken.scheme").string();
    std::ofstream(broken) << "kaputt\n";
    const CString loaded = sgEditText(*dialog.document());
    ui.queueFileAnswer(broken);
    ASSERT_TRUE(dialog.pressButton("Laden").ok());
    EXPECT_FALSE(ui.lastMessageBoxText().empty());
    EXPECT_EQ(sgEditText(*dialog.document()), loaded);
    EXPECT_EQ(dialog.undoManager().undoCount(), 2);
    ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
    EXPECT_EQ(sgEditText(*dialog.document()), changed);
}

TEST_F(SgEditDialogTest, ASewerageSchemeBecomesTheSanitaryScheme)
{
    // The sewerage scheme: a house connection "S_98", a valve no sanitary symbol file knows, a
    // T-piece; two strands, the second one current.
    CSgFiler sewerage;
    sewerage.newScheme(CSgFiler::kSewerage);
    sewerage.insertStrang(0);
    sewerage.insertStrang(1);
    sewerage.insertStorey(0);
    sewerage.getStorey(0).Height = 2800;
    sewerage.getSymbol(sgAt(0, 0, 0)).setBlockName("S_98");
    sewerage.getSymbol(sgAt(0, 1, 0)).setBlockName("TPeace");
    SG::tSymbol& other = sewerage.getSymbol(sgAt(0, 1, 1));
    other.setBlockName("X_UNBEKANNT");
    other.Section0.MatInd = 4;
    other.Section0.UseDefaultMat = 0;
    other.Section0.Dim[0] = 50;
    sewerage.settings.ActualStrangInd = 1;
    storeScheme(sewerage);

    plantools::app::requestedSchemeNetType() = CSgFiler::kSanitary;
    CSgFiler sanitary = sgEditScheme(CSgFiler::kSanitary);
    sanitary.settings.PageInd = 3;
    CDlgSchemeGenerator& dialog = open(sanitary);
    host::app::UiDriver& ui = host::app::uiDriver();
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ASSERT_TRUE(dialog.pressButton("Import").ok());
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Soll das Schema aus dem Bereich Abwasser importiert werden?");
    CSgFiler& document = *dialog.document();
    EXPECT_EQ(document.getTrade(), CSgFiler::kSanitary);
    ASSERT_EQ(document.getStrangCount(), 2);
    EXPECT_EQ(document.findSymbolAt(sgAt(0, 0, 0))->BlockName, "EN806_HouseConnection");
    EXPECT_TRUE(document.findSymbolAt(sgAt(0, 1, 0))->isType(SG::eTPeace));
    const SG::tSymbol* emptied = document.findSymbolAt(sgAt(0, 1, 1));
    EXPECT_TRUE(!emptied || !emptied->hasBlockName()) << "no sanitary medium";
    for (int strand = 0; strand < 2; ++strand)
        EXPECT_EQ(document.strangData(strand).MaxPipeType, 32);
    // A water heater after the last symbol on the right of strand 1 in storey 0; the own
    // settings stay; strand 1 is shown.
    EXPECT_EQ(sgEditSide(document, 0, 1), "TPeace - EN806_WWB_Direkt ");
    EXPECT_EQ(document.settings.PageInd, 3);
    EXPECT_EQ(document.settings.ActualStrangInd, 0);
    EXPECT_EQ(dialog.currentStrand(), 0);
    EXPECT_EQ(dialog.undoManager().undoCount(), 1);
    ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
    EXPECT_EQ(document.getStrangCount(), 3);
}

TEST_F(SgEditDialogTest, ASewerageDrawingWithoutItsSchemeStartsFromTheSanitaryOne)
{
    CSgFiler sanitary;
    sanitary.newScheme(CSgFiler::kSanitary);
    sanitary.insertStrang(0);
    sanitary.insertStorey(0);
    sanitary.getStorey(0).Height = 2800;
    SG::tSymbol& connection = sanitary.getSymbol(sgAt(0, 0, 0));
    connection.setBlockName("EN806_HouseConnection");
    connection.type = SG::eHouseConnection;
    storeScheme(sanitary);
    plantools::app::requestedSchemeNetType() = CSgFiler::kSewerage;
    CDlgSchemeGenerator& dialog = open();
    CSgFiler& document = *dialog.document();
    EXPECT_EQ(document.getTrade(), CSgFiler::kSewerage);
    // The house connection became the sewer connection "S_98"; none is added beside it.
    EXPECT_EQ(sgEditSide(document, 0, 0), "S_98 ");
}

TEST_F(SgEditDialogTest, AFailedImportLeavesTheSchemeAsItWas)
{
    win::test::TempDir folder;
    host::app::UiDriver& ui = host::app::uiDriver();
    CDlgSchemeGenerator& dialog = open(sgEditScheme());
    ASSERT_TRUE(dialog.pressButton("StrangRechts").ok());
    const CString before = sgEditText(*dialog.document());

    // A project file that is not one: the message, and the scheme and its undo steps stay.
    const std::string broken = (folder.path() / "broken.pro").string();
    std::ofstream(broken) << "<Projekt>\nVERSION=9\n<Strang\n";
    for (const std::string& file : {broken, (folder.path() / "missing.pro").string()}) {
        SCOPED_TRACE(file);
        ui.queueFileAnswer(file);
        ASSERT_TRUE(dialog.pressButton("Import").ok());
        EXPECT_FALSE(ui.lastMessageBoxText().empty());
        EXPECT_EQ(sgEditText(*dialog.document()), before);
        EXPECT_EQ(dialog.undoManager().undoCount(), 1);
        EXPECT_EQ(dialog.document()->getStrangCount(), 4);
    }

    // The project itself: its storeys and strands replace the scheme, one undo step.
    ui.queueFileAnswer(kSgEditProject.string());
    ASSERT_TRUE(dialog.pressButton("Import").ok());
    EXPECT_EQ(dialog.document()->getStoreyCount(), 2);
    EXPECT_EQ(dialog.document()->getStrangCount(), 2);
    EXPECT_EQ(dialog.undoManager().undoCount(), 2);
    ASSERT_TRUE(dialog.pressButton("Rueckgaengig").ok());
    EXPECT_EQ(sgEditText(*dialog.document()), before);

    // A stored sewerage text that does not read: the sanitary scheme stays, nothing is asked
    // beyond the question.
    m_store->make(getSchemeDefinitionKey(CSgFiler::kSewerage), "kaputt", 0);
    m_store->set(getSchemeDefinitionKey(CSgFiler::kSewerage), "kaputt", 0);
    plantools::app::requestedSchemeNetType() = CSgFiler::kSanitary;
    CDlgSchemeGenerator& sanitary = open(sgEditScheme(CSgFiler::kSanitary));
    const CString kept = sgEditText(*sanitary.document());
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ASSERT_TRUE(sanitary.pressButton("Import").ok());
    EXPECT_EQ(sgEditText(*sanitary.document()), kept);
    EXPECT_EQ(sanitary.undoManager().undoCount(), 0);
    EXPECT_EQ(sanitary.document()->modified, 0);
}
