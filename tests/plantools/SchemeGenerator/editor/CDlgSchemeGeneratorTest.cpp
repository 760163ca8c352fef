// The scheme generator's main dialog: the command, loading and storing the drawing's scheme,
// closing, the canvas grid with its scroll bars, the painted risers, pipes and brackets, the cells
// of the current strand and the strand bar.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"

#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/roof/CQxUiModule.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/TradeSchemeFixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <tuple>

#include <unistd.h>

namespace {

const std::filesystem::path kSgDialogProject =
    std::filesystem::path(TVX_SOURCE_DIR) / "tests/fixtures/plantools/heating-project.pro";

// A vertical or horizontal line of a picture with its colour.
struct SgDialogLine {
    int x1, y1, x2, y2;
    std::string colour;
    bool operator<(const SgDialogLine& o) const
    {
        return std::tie(x1, y1, x2, y2, colour) < std::tie(o.x1, o.y1, o.x2, o.y2, o.colour);
    }
};

std::set<SgDialogLine> sgDialogLines(const std::string& svg)
{
    std::set<SgDialogLine> out;
    const std::regex line(
        R"re(<line x1="(-?\d+)" y1="(-?\d+)" x2="(-?\d+)" y2="(-?\d+)" stroke="([^"]+)")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it)
        out.insert({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]),
                    std::stoi((*it)[4]), (*it)[5]});
    return out;
}

class CDlgSchemeGeneratorTest : public TradeSchemeFixture {
protected:
    void SetUp() override
    {
        TradeSchemeFixture::SetUp();
        host::app::uiDriver().reset();
        plantools::app::requestedSchemeNetType() = CSgFiler::kHeating;
        SgCellTexts::forgetSlideFiles();
    }
    void TearDown() override
    {
        m_dialog.reset();
        plantools::app::requestedSchemeNetType() = -1;
        host::app::uiDriver().reset();
        TradeSchemeFixture::TearDown();
    }

    // The heating scheme the demo's project makes.
    static CSgFiler projectScheme()
    {
        std::unique_ptr<basekit::CNode> tree(
            basekit::CNode::ReadFromFile(kSgDialogProject.string().c_str()));
        CSgFiler document;
        document.newScheme(CSgFiler::kHeating);
        EXPECT_TRUE(tree && buildSchemeFromBuilding(document, *tree));
        return document;
    }

    void storeText(const CString& text, int net = CSgFiler::kHeating)
    {
        ASSERT_NE(m_store->make(getSchemeDefinitionKey(net), text, 0), 0);
        m_store->set(getSchemeDefinitionKey(net), text, 0);
    }
    void storeScheme(const CSgFiler& document)
    {
        CString text;
        document.saveToString(text);
        storeText(text, document.getTrade());
    }
    CString storedText(int net = CSgFiler::kHeating)
    {
        CString text;
        m_store->get(getSchemeDefinitionKey(net), text, 0);
        return text;
    }

    // The dialog opened modeless on a fresh document, as the command opens it modally.
    CDlgSchemeGenerator& open(const CRect* canvas = nullptr)
    {
        m_dialog.reset();
        m_document = std::make_unique<CSgFiler>();
        m_dialog = std::make_unique<CDlgSchemeGenerator>(m_document.get(), nullptr);
        if (canvas)
            m_dialog->MoveControl(CDlgSchemeGenerator::kCanvas, *canvas);
        EXPECT_TRUE(m_dialog->Create(CDlgSchemeGenerator::IDD, nullptr));
        return *m_dialog;
    }

    std::string picture()
    {
        m_dialog->RedrawWindow();
        return m_dialog->picture() ? m_dialog->picture()->toSvg() : std::string();
    }

    std::unique_ptr<CSgFiler> m_document;
    std::unique_ptr<CDlgSchemeGenerator> m_dialog;
};

} // namespace

TEST_F(CDlgSchemeGeneratorTest, OpensOnTheStoredSchemeWithItsCanvas)
{
    const CSgFiler stored = projectScheme();
    storeScheme(stored);
    CDlgSchemeGenerator& dialog = open();
    CSgFiler& document = *dialog.document();
    ASSERT_EQ(document.getStoreyCount(), 2);
    ASSERT_EQ(document.getStrangCount(), 2);
    EXPECT_FALSE(dialog.storedSchemeUnreadable());
    EXPECT_EQ(document.modified, 0);

    // The template's canvas (142, 5, 458 x 384 dialog units) grown by the 32 pixels the minimum
    // height of 750 adds: 213..900 x 8..664, so 8 rows and (900 - 216) / 39 = 17 columns with the
    // strand in the middle one.
    EXPECT_EQ(dialog.canvasRect(), CRect(213, 8, 900, 664));
    EXPECT_EQ(dialog.rows(), 8);
    EXPECT_EQ(dialog.columns(), 17);
    EXPECT_EQ(dialog.baseColumn(), 8);
    EXPECT_EQ(dialog.strandColumn(), 8);
    EXPECT_EQ(dialog.currentStrand(), 0);

    // Every symbol of strand 1 sits in the cell of its side and slot; radiators show room number
    // and output instead of a slide.
    int radiators = 0;
    for (int storey = 0; storey < 2; ++storey)
        for (int side = 0; side < 2; ++side)
            for (const SG::tSymbol& symbol :
                 document.getStorey(storey).strands[0].sides[side].symbols) {
                const SG::tSymbolPos at(storey, 0, side, symbol.slot);
                CSgSymbolButton* cell = dialog.buttonOfPosition(at);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(dialog.columnOfPosition(at),
                          side == 1 ? 9 + symbol.slot : 7 - symbol.slot);
                EXPECT_TRUE(cell->IsWindowVisible());
                if (symbol.isType(SG::eRadiator)) {
                    ++radiators;
                    EXPECT_EQ(cell->GetWindowText(), SgCellTexts::radiatorCaption(symbol));
                    EXPECT_EQ(dialog.GetTooltip(cell->GetDlgCtrlID()),
                              SgCellTexts::radiatorTooltip(symbol));
                    EXPECT_EQ(cell->GetBackColor(), 0u) << "a radiator on its pipe";
                }
            }
    EXPECT_EQ(radiators, 4);

    // Rows: the two storeys and the strand's top are shown, the rows above hidden; the top row
    // shows the strand's number in its strand cell.
    EXPECT_TRUE(dialog.buttonAt(2, 8)->IsWindowVisible());
    EXPECT_FALSE(dialog.buttonAt(3, 8) && dialog.buttonAt(3, 8)->IsWindowVisible());
    EXPECT_EQ(dialog.buttonAt(2, 8)->GetWindowText(), "1");
    EXPECT_FALSE(dialog.buttonAt(2, 9)->IsWindowEnabled());
    EXPECT_TRUE(dialog.buttonAt(2, 8)->IsWindowEnabled());

    // The strand bar: two buttons of 60 x 20, the first switched on, centred under the name field.
    ASSERT_NE(dialog.strandButton(1), nullptr);
    EXPECT_EQ(dialog.strandButton(0)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.strandButton(1)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(dialog.strandButton(0)->windowRect().Width(), 60);
    EXPECT_EQ(dialog.strandButton(1)->windowRect().left - dialog.strandButton(0)->windowRect().left,
              63);
    EXPECT_EQ(dialog.GetDlgItem(CDlgSchemeGenerator::kStrandName)->GetWindowText(),
              document.strangData(0).Name);

    // Strand 1 of 2 has a bracket to the right only; strand 2 only to the left.
    EXPECT_TRUE(dialog.connectorLine(0).isPoint());
    EXPECT_FALSE(dialog.connectorLine(1).isPoint());
    ASSERT_TRUE(dialog.pressButton("Strang2").ok());
    EXPECT_EQ(dialog.currentStrand(), 1);
    EXPECT_EQ(dialog.strandButton(1)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(dialog.strandButton(0)->GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(dialog.connectorLine(0).isPoint());
    EXPECT_TRUE(dialog.connectorLine(1).isPoint());
    EXPECT_EQ(document.settings.ActualStrangInd, 1);
}

// The picture of the dialog shows every caption of its own controls whole, inside the dialog
// and apart from the others, and the check box as a box with its caption beside it. Widths are
// taken as the picture's sans-serif font draws them at most: 0.62 of the font size a character.
TEST_F(CDlgSchemeGeneratorTest, ThePictureShowsEveryCaptionWithinTheDialogAndTheCheckBoxAsOne)
{
    storeScheme(projectScheme());
    CDlgSchemeGenerator& dialog = open();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tvx-sg-dialog-picture-" + std::to_string(::getpid()) + ".svg");
    for (const UINT check : {BST_UNCHECKED, BST_CHECKED}) {
        SCOPED_TRACE(check);
        dialog.CheckDlgButton(CDlgSchemeGenerator::kShowInsertionPoint, check);
        ASSERT_TRUE(dialog.writePicture(file.string()));
        std::ifstream in(file);
        const std::string whole((std::istreambuf_iterator<char>(in)), {});
        // The dialog's own face and controls come first; the cell buttons follow as pictures of
        // their own, each in its own coordinates.
        const std::string svg = whole.substr(0, whole.find("<svg x="));
        std::smatch size;
        ASSERT_TRUE(std::regex_search(svg, size, std::regex("<svg [^>]*width=\"(\\d+)\"")));
        const double dialogWidth = std::stod(size[1]);

        struct Caption {
            std::string text;
            double left, right, top, bottom;
        };
        std::vector<Caption> captions;
        const std::regex textElement("<text x=\"(-?[\\d.]+)\" y=\"(-?[\\d.]+)\" "
                                     "font-family=\"MS Shell Dlg\" font-size=\"([\\d.]+)\"[^>]*>"
                                     "([^<]*)</text>");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), textElement);
             it != std::sregex_iterator(); ++it) {
            const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
            const double height = std::stod((*it)[3]);
            std::string text = (*it)[4];
            for (const auto& [entity, character] :
                 {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
                for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity))
                    text.replace(at, std::strlen(entity), character);
            const double width = 0.62 * height * CString(text.c_str()).toWide().size();
            captions.push_back({text, x, x + width, y - height, y});
        }
        ASSERT_FALSE(captions.empty());
        bool insertionPoint = false;
        for (const Caption& c : captions) {
            EXPECT_GE(c.left, 0) << c.text;
            EXPECT_LE(c.right, dialogWidth) << c.text;
            insertionPoint = insertionPoint || c.text.find("Einfügepunkt") == 0;
            for (const Caption& other : captions)
                if (&other != &c && other.text != c.text) {
                    EXPECT_FALSE(c.left < other.right && other.left < c.right &&
                                 c.top < other.bottom && other.top < c.bottom)
                        << c.text << " overlaps " << other.text;
                }
        }
        EXPECT_TRUE(insertionPoint);
        // The box: 13 x 13, white, at the control's left edge (616 dialog units = 924 pixels),
        // ticked by two strokes inside it when checked.
        std::smatch box;
        ASSERT_TRUE(std::regex_search(
            svg, box,
            std::regex(
                "<rect x=\"924\" y=\"(\\d+)\" width=\"13\" height=\"13\" fill=\"#ffffff\"")));
        const int top = std::stoi(box[1]);
        int strokes = 0;
        const std::regex lineElement(
            "<line x1=\"(\\d+)\" y1=\"(\\d+)\" x2=\"(\\d+)\" y2=\"(\\d+)\"");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), lineElement);
             it != std::sregex_iterator(); ++it) {
            bool inside = true;
            for (int k : {1, 3})
                inside = inside && std::stoi((*it)[k]) > 924 && std::stoi((*it)[k]) < 937;
            for (int k : {2, 4})
                inside = inside && std::stoi((*it)[k]) > top && std::stoi((*it)[k]) < top + 13;
            strokes += inside ? 1 : 0;
        }
        EXPECT_EQ(strokes, check == BST_CHECKED ? 2 : 0);
    }
    std::filesystem::remove(file);
}

TEST_F(CDlgSchemeGeneratorTest, PaintsRisersPipesAndDropsWhereTheSchemeHasThem)
{
    storeScheme(projectScheme());
    CDlgSchemeGenerator& dialog = open();
    const std::set<SgDialogLine> lines = sgDialogLines(picture());
    // Strand cell of row 0: 528..564 x 588..624, centre 546; two heating media (flow red,
    // return blue) 4 pixels apart centred on it: F = 546 - 2 * 2 + 2 = 544.
    const auto has = [&](SgDialogLine l) { return lines.count(l) == 1; };
    EXPECT_TRUE(has({544, 568, 544, 588, "#ff0000"})) << "flow up to the storey above";
    EXPECT_TRUE(has({548, 568, 548, 588, "#0000cc"})) << "return up to the storey above";
    EXPECT_TRUE(has({544, 624, 544, 644, "#ff0000"})) << "under the lowest storey's groups";
    EXPECT_TRUE(has({548, 624, 548, 643, "#0000cc"})) << "one pixel shorter";
    EXPECT_TRUE(has({544, 643, 549, 643, "#ff0000"})) << "the foot";
    // The top storey (row 1: cells 512..548) has no riser above its cells.
    EXPECT_TRUE(has({544, 548, 544, 568, "#ff0000"}));
    EXPECT_FALSE(has({544, 492, 544, 512, "#ff0000"}));

    // The first symbol on the left of storey 0 is reached by a pipe from the riser at the
    // pipe level G = 624 + 20 - 1 = 643, and drops from its cell's bottom to it.
    const SG::tStrangSide& left = dialog.document()->getStorey(0).strands[0].sides[0];
    ASSERT_FALSE(left.symbols.IsEmpty());
    const SG::tSymbol& first = left.symbols[0];
    const SG::tSymbolPos at(0, 0, 0, first.slot);
    const CDlgSchemeGenerator::tPaintedSymbol* painted = dialog.paintedSymbol(at);
    ASSERT_NE(painted, nullptr);
    const int x = 546 - 39 * (first.slot + 1);
    EXPECT_EQ(painted->lineB, (CDlgSchemeGenerator::tLine{x, 624, x, 644}));
    EXPECT_EQ(painted->lineA.y1, 643);
    EXPECT_EQ(painted->lineA.x2, x);
    EXPECT_TRUE(has({x, 624, x, 644, "#ff0000"}));
}

TEST_F(CDlgSchemeGeneratorTest, ASanitaryStrandShowsTheRisersOfItsMedia)
{
    CSgFiler sanitary;
    sanitary.newScheme(CSgFiler::kSanitary);
    sanitary.insertStrang(0);
    sanitary.insertStorey(0);
    sanitary.getStorey(0).Height = 2800;
    sanitary.getStrangData(0).MaxPipeType = 16;
    storeScheme(sanitary);
    plantools::app::requestedSchemeNetType() = CSgFiler::kSanitary;
    CDlgSchemeGenerator& dialog = open();
    ASSERT_EQ(dialog.document()->getTrade(), CSgFiler::kSanitary);
    // Warm (red) and cold (green) water, no circulation, 4 pixels apart from F = 546 - 4 + 2 in
    // the drawing engine's order of the media (the edition decides it); the only storey's risers
    // run up; without groups nothing hangs below the cell.
    const auto riserX = [&](int medium, int count) {
        int i = 0;
        for (const int m : dialog.document()->getDrawing()->media)
            if (m == medium)
                return 546 - 2 * count + 2 + 4 * i;
            else if (m <= dialog.document()->strangData(0).MaxPipeType)
                ++i;
        return -1;
    };
    std::set<SgDialogLine> lines = sgDialogLines(picture());
    EXPECT_EQ(lines.count({riserX(16, 2), 568, riserX(16, 2), 588, "#ff0000"}), 1u);
    EXPECT_EQ(lines.count({riserX(8, 2), 568, riserX(8, 2), 588, "#00dc00"}), 1u);
    EXPECT_EQ(std::abs(riserX(16, 2) - riserX(8, 2)), 4);
    EXPECT_EQ(lines.count({riserX(8, 2), 624, riserX(8, 2), 644, "#00dc00"}), 0u);
    EXPECT_EQ(dialog.buttonAt(0, 8)->lineCount(), 2) << "the strand cell marks both media";

    // With circulation three lines: violet after EN 806 (the answer without a potable-water
    // module), orange otherwise.
    sanitary.getStrangData(0).MaxPipeType = 32;
    storeScheme(sanitary);
    CDlgSchemeGenerator& circulating = open();
    const int x = [&] {
        int i = 0;
        for (const int m : circulating.document()->getDrawing()->media) {
            if (m == 32)
                return 546 - 6 + 2 + 4 * i;
            ++i;
        }
        return -1;
    }();
    EXPECT_EQ(sgDialogLines(picture()).count({x, 568, x, 588, "#7f00ff"}), 1u);
    circulating.setEn806Mode(0);
    circulating.refreshStrangCells();
    EXPECT_EQ(sgDialogLines(picture()).count({x, 568, x, 588, "#ffbf00"}), 1u);
}

TEST_F(CDlgSchemeGeneratorTest, TheLeftSideScrollsToANegativeMinimum)
{
    // Five symbols on the left of a strand on a canvas of 9 columns (3 + 9 x 39 wide).
    CSgFiler heating;
    heating.newScheme(CSgFiler::kHeating);
    heating.insertStrang(0);
    heating.insertStorey(0);
    heating.getStorey(0).Height = 2800;
    for (int slot = 0; slot < 5; ++slot) {
        SG::tSymbol& symbol = heating.getSymbol(SG::tSymbolPos(0, 0, 0, slot));
        symbol.setBlockName("H_701");
        symbol.ConnMode = 0;
    }
    storeScheme(heating);
    const CRect canvas(213, 8, 213 + 3 + 9 * 39, 8 + 4 * 76);
    CDlgSchemeGenerator& dialog = open(&canvas);
    EXPECT_EQ(dialog.columns(), 9);
    EXPECT_EQ(dialog.baseColumn(), 4);
    EXPECT_EQ(dialog.hScrollBar().min, -2);
    EXPECT_EQ(dialog.hScrollBar().max, 8);
    EXPECT_TRUE(dialog.GetDlgItem(CDlgSchemeGenerator::kHScroll)->IsWindowEnabled());
    // The fifth symbol (slot 4) lies left of the canvas until the bar is at its minimum.
    EXPECT_EQ(dialog.columnOfPosition(SG::tSymbolPos(0, 0, 0, 4)), -1);
    ASSERT_TRUE(dialog.setControlValue("HScroll", "-2").ok());
    EXPECT_EQ(dialog.strandColumn(), 6);
    EXPECT_EQ(dialog.columnOfPosition(SG::tSymbolPos(0, 0, 0, 4)), 1);
    EXPECT_TRUE(dialog.buttonAt(0, 1)->IsWindowVisible());
    EXPECT_FALSE(dialog.setControlValue("HScroll", "-3").ok()) << "below the minimum";
    // A single storey leaves the vertical bar off.
    EXPECT_FALSE(dialog.GetDlgItem(CDlgSchemeGenerator::kVScroll)->IsWindowEnabled());
}

TEST_F(CDlgSchemeGeneratorTest, ClosingAsksOnlyAfterChanges)
{
    const CSgFiler stored = projectScheme();
    storeScheme(stored);
    const CString before = storedText();
    host::app::UiDriver& ui = host::app::uiDriver();

    // Unchanged: no question.
    CDlgSchemeGenerator& dialog = open();
    EXPECT_EQ(dialog.closeQuery(), 1);
    EXPECT_EQ(ui.lastMessageBoxText(), "");

    // A renamed strand marks the scheme modified; Cancel keeps the dialog, No closes unstored.
    ASSERT_TRUE(dialog.setControlValue("Strangname", "Strang Nord").ok());
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.document()->modified, 1);
    EXPECT_EQ(dialog.GetTooltip(dialog.strandButton(0)->GetDlgCtrlID()), "Strang Nord");
    ui.queueMessageBoxAnswer(host::app::kIdCancel);
    EXPECT_EQ(dialog.closeQuery(), 0);
    EXPECT_EQ(ui.lastMessageBoxText(), "Sollen die letzten Änderungen übernommen werden?");
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    EXPECT_EQ(dialog.closeQuery(), 1);
    EXPECT_EQ(storedText(), before);

    // Yes stores the scheme with the new name; opened again, it is the same scheme.
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ASSERT_TRUE(dialog.pressButton("Beenden").ok());
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_NE(storedText(), before);
    CDlgSchemeGenerator& again = open();
    EXPECT_EQ(again.document()->strangData(0).Name, "Strang Nord");
    CString reread;
    again.document()->saveToString(reread);
    EXPECT_EQ(reread, storedText());
}

TEST_F(CDlgSchemeGeneratorTest, AnUnreadableStoredSchemeIsKeptUnlessTheUserAgrees)
{
    // A scheme of a later program version: this one cannot read it, and overwriting it would
    // lose what the other program stored.
    const CString broken = "<Root>\n\tNetType=1\n\tVersion=99\n</Root>\n";
    storeText(broken);
    host::app::UiDriver& ui = host::app::uiDriver();
    CDlgSchemeGenerator& dialog = open();
    // The reader's reason is shown; the dialog opens on a new scheme, unmodified.
    EXPECT_EQ(ui.lastMessageBoxText(),
              "Dieses Schema wurde mit einer höheren Programmversion erstellt.");
    EXPECT_TRUE(dialog.storedSchemeUnreadable());
    EXPECT_EQ(dialog.document()->getStoreyCount(), 1);
    EXPECT_EQ(dialog.document()->modified, 0);
    EXPECT_EQ(dialog.closeQuery(), 1);
    EXPECT_EQ(storedText(), broken);

    // An edit, then "Yes" on closing: replacing the stored scheme is asked first; "No" keeps it
    // and the dialog open with the edit.
    ASSERT_TRUE(dialog.setControlValue("Strangname", "Neu").ok());
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    ASSERT_TRUE(dialog.pressButton("Beenden").ok());
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(storedText(), broken);
    EXPECT_EQ(dialog.document()->modified, 1);
    // Drawing asks the same and draws nothing when refused.
    ui.queueMessageBoxAnswer(host::app::kIdNo);
    EXPECT_FALSE(dialog.drawScheme());
    EXPECT_EQ(storedText(), broken);
    EXPECT_TRUE(dialog.isOpen());

    // Agreed, the new scheme replaces it.
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ui.queueMessageBoxAnswer(host::app::kIdYes);
    ASSERT_TRUE(dialog.pressButton("Beenden").ok());
    EXPECT_FALSE(dialog.isOpen());
    CSgFiler reread;
    ASSERT_TRUE(reread.readFromString(storedText(), CSgFiler::kHeating));
    EXPECT_EQ(reread.strangData(0).Name, "Neu");
}

TEST_F(CDlgSchemeGeneratorTest, AStoreyOfHeightZeroStopsTheDrawing)
{
    CSgFiler heating = projectScheme();
    heating.getStorey(1).Height = 0;
    heating.getStorey(1).Name = "Obergeschoss";
    storeScheme(heating);
    const CString before = storedText();
    CDlgSchemeGenerator& dialog = open();
    EXPECT_FALSE(dialog.drawScheme());
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Fehler in 'Obergeschoss'.\nHöhe muss ungleich Null sein.");
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_EQ(storedText(), before);
}

TEST_F(CDlgSchemeGeneratorTest, TheCommandRunsOnlyInSchemeDrawingsOfAKnownTrade)
{
    host::app::UiDriver& ui = host::app::uiDriver();
    // A plan drawing: the message, no dialog.
    m_store->set("FR3D_ZEICHNUNGSTYP", 0, 0);
    ui.queueDialogAnswer({"DlgSchemeGenerator", {}, "Beenden"});
    schemeGeneratorCommand();
    EXPECT_EQ(ui.lastMessageBoxText(), "Der Schemagenerator funktioniert nur in "
                                       "Schemazeichnungen.\nBitte stellen Sie zunächst den "
                                       "Zeichnungstyp um.");
    EXPECT_EQ(ui.pendingDialogAnswers(), 1u);
    EXPECT_EQ(plantools::app::requestedSchemeNetType(), -1);

    // A scheme drawing: the dialog runs on the stored scheme and the choice is used up.
    m_store->set("FR3D_ZEICHNUNGSTYP", 1, 0);
    storeScheme(projectScheme());
    plantools::app::requestedSchemeNetType() = CSgFiler::kHeating;
    schemeGeneratorCommand();
    EXPECT_EQ(ui.pendingDialogAnswers(), 0u);
    EXPECT_EQ(plantools::app::requestedSchemeNetType(), -1);

    // No choice and a trade without a scheme letter: nothing happens.
    ui.queueDialogAnswer({"DlgSchemeGenerator", {}, "Beenden"});
    tvxGewerkRecord trade;
    trade.dictKey = trade.layerKey = trade.designation = "X";
    ASSERT_TRUE(tvxGewerkeManager::instance().appendRec(trade).ok());
    ASSERT_TRUE(tvxGewerkeManager::instance().setActSelection("X").ok());
    schemeGeneratorCommand();
    EXPECT_EQ(ui.pendingDialogAnswers(), 1u);
}

TEST_F(CDlgSchemeGeneratorTest, ANewSchemeTakesTheBuildingsStoreysOnceTheDialogShows)
{
    host::app::eventLoop().reset();
    const frame3d::tvxGeschossManager& storeys = frame3d::tvxGeschossManager::instance();
    const int records = storeys.getCount();
    ASSERT_GT(records, 1);
    CDlgSchemeGenerator& dialog = open();
    CSgFiler& document = *dialog.document();
    // The new scheme first has the one storey of 2800 mm.
    ASSERT_EQ(document.getStoreyCount(), 1);
    EXPECT_EQ(document.storey(0).Height, 2800);

    host::app::eventLoop().advance(100);
    ASSERT_EQ(document.getStoreyCount(), records);
    // Storey i takes the drawing's i-th storey from below: every storey, the basement first.
    int taken = 0;
    const std::vector<tvxGeschossRecord> byHeight = frame3d::storeysByHeight();
    ASSERT_LT(byHeight.front().number, 0) << "the template has a basement";
    for (int i = 0; i < records; ++i) {
        const auto record = &byHeight[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(document.storey(i).Name, record->designation);
        EXPECT_EQ(document.storey(i).LayerKey, record->layerKey);
        EXPECT_EQ(document.storey(i).Height, static_cast<int>(record->height));
        EXPECT_EQ(document.storey(i).Bodenaufbau, static_cast<int>(record->floorBuildUp));
        ++taken;
    }
    EXPECT_EQ(taken, records);
    EXPECT_EQ(document.modified, 0);
    // The canvas shows the storeys: the vertical bar or enough rows for them.
    EXPECT_TRUE(dialog.vScrollBar().page != 0 || dialog.rows() >= records);

    // The timer ran once: a second wait changes nothing.
    host::app::eventLoop().advance(1000);
    EXPECT_EQ(document.getStoreyCount(), records);
}

TEST_F(CDlgSchemeGeneratorTest, StoreyMeasuresNoWholeMillimetreCountHoldsLeaveTheSchemesOwn)
{
    host::app::eventLoop().reset();
    const frame3d::tvxGeschossManager& storeys = frame3d::tvxGeschossManager::instance();
    // The drawing's file may hold any number: the lowest storey's three measures are no such
    // count, the next storey's are.
    tvxGeschossRecord low;
    low.dictKey = low.layerKey = low.designation = "U9";
    low.number = -9;
    low.elevation = -900000.0;
    low.height = std::nan("");
    low.floorBuildUp = 1e300;
    low.suspendedCeiling = -INFINITY;
    tvxGeschossRecord next = low;
    next.dictKey = next.layerKey = next.designation = "U8";
    next.number = -8;
    next.elevation = -800000.0;
    next.height = 3000.7;
    next.floorBuildUp = -2147483648.5;
    next.suspendedCeiling = 0.0;
    ASSERT_TRUE(storeys.appendRec(low).ok());
    ASSERT_TRUE(storeys.appendRec(next).ok());
    const std::vector<tvxGeschossRecord> byHeight = frame3d::storeysByHeight();
    ASSERT_GE(byHeight.size(), 2u);
    ASSERT_EQ(byHeight[0].dictKey, "U9");

    CDlgSchemeGenerator& dialog = open();
    CSgFiler& document = *dialog.document();
    const SG::tStorey own = document.storey(0);
    host::app::eventLoop().advance(100);
    ASSERT_EQ(document.getStoreyCount(), static_cast<int>(byHeight.size()));
    EXPECT_EQ(document.storey(0).Name, byHeight[0].designation);
    EXPECT_EQ(document.storey(0).Height, own.Height);
    EXPECT_EQ(document.storey(0).Bodenaufbau, own.Bodenaufbau);
    EXPECT_EQ(document.storey(0).Abhangdecke, own.Abhangdecke);
    EXPECT_EQ(document.storey(1).Height, 3000);
    EXPECT_EQ(document.storey(1).Bodenaufbau, INT_MIN);
}

TEST_F(CDlgSchemeGeneratorTest, ABuildingOfOneStoreyLeavesTheNewSchemeAsItIs)
{
    host::app::eventLoop().reset();
    frame3d::tvxGeschossManager& storeys = frame3d::tvxGeschossManager::instance();
    const CString active = storeys.getActDictkuerzel();
    for (const auto& record : storeys.getAll()) {
        if (record.dictKey != active) {
            ASSERT_TRUE(storeys.eraseRec(record.dictKey).ok()) << record.dictKey.GetString();
        }
    }
    ASSERT_EQ(storeys.getCount(), 1);
    CDlgSchemeGenerator& dialog = open();
    host::app::eventLoop().advance(100);
    ASSERT_EQ(dialog.document()->getStoreyCount(), 1);
    EXPECT_EQ(dialog.document()->storey(0).Height, 2800);
}

TEST_F(CDlgSchemeGeneratorTest, AStoredSchemeIsNotTouchedByTheNewSchemeTimer)
{
    host::app::eventLoop().reset();
    storeScheme(projectScheme());
    CDlgSchemeGenerator& dialog = open();
    const int before = dialog.document()->getStoreyCount();
    host::app::eventLoop().advance(1000);
    EXPECT_EQ(dialog.document()->getStoreyCount(), before);
    EXPECT_EQ(dialog.document()->modified, 0);
}

namespace {

class SgHeatingCalculation : public CQxRnModuleExports {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
};

} // namespace

TEST_F(CDlgSchemeGeneratorTest, TheFacadeOpensTheDialogModelessOnItsDocument)
{
    storeScheme(projectScheme());
    CSgFiler document;
    document.newScheme(CSgFiler::kHeating);
    plantools::app::requestedSchemeNetType() = -1;
    CQxUiModule facade;
    // Without the heating calculation no window is made.
    EXPECT_EQ(facade.openSchemeGenerator(&document, nullptr), nullptr);

    static SgHeatingCalculation calculation;
    NamedValueStore::instance().setPointer("QXRNHEIZUNG2_PTR", &calculation);
    std::unique_ptr<CWnd> window(facade.openSchemeGenerator(&document, nullptr));
    NamedValueStore::instance().remove("QXRNHEIZUNG2_PTR");
    auto* dialog = dynamic_cast<CDlgSchemeGenerator*>(window.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(plantools::app::requestedSchemeNetType(), CSgFiler::kHeating);
    // Open and shown, on the caller's document, which now holds the drawing's scheme.
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->document(), &document);
    EXPECT_EQ(document.getStrangCount(), 2);
    EXPECT_EQ(dialog->currentStrand(), 0);
    // A script reaches the open window: closing it hides it, the caller destroys it.
    host::app::uiDriver().queueDialogAnswer({"DlgSchemeGenerator", {}, "Beenden"});
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(CDlgSchemeGeneratorTest, AWiderAndHigherWindowGrowsTheCanvasAndMovesItsBars)
{
    storeScheme(projectScheme());
    CDlgSchemeGenerator& dialog = open();
    const auto rectOf = [&](int id) {
        CRect rect;
        dialog.GetDlgItemRect(id, rect);
        return rect;
    };
    const CRect canvas = rectOf(CDlgSchemeGenerator::kCanvas);
    const CRect hBar = rectOf(CDlgSchemeGenerator::kHScroll);
    const CRect vBar = rectOf(CDlgSchemeGenerator::kVScroll);
    const CRect frame = rectOf(CDlgSchemeGenerator::kPaletteFrame);
    const CRect close = rectOf(IDOK);
    ASSERT_EQ(dialog.rows(), 8);
    ASSERT_EQ(dialog.columns(), 17);

    // Two column pitches wider and two row pitches higher.
    CRect window;
    dialog.GetWindowRect(window);
    window.right += 2 * 39;
    window.bottom += 2 * 76;
    dialog.CDialogExt::MoveWindow(window);

    EXPECT_EQ(rectOf(CDlgSchemeGenerator::kCanvas),
              CRect(canvas.left, canvas.top, canvas.right + 78, canvas.bottom + 152));
    EXPECT_EQ(rectOf(CDlgSchemeGenerator::kHScroll),
              CRect(hBar.left, hBar.top + 152, hBar.right + 78, hBar.bottom + 152));
    EXPECT_EQ(rectOf(CDlgSchemeGenerator::kVScroll),
              CRect(vBar.left + 78, vBar.top, vBar.right + 78, vBar.bottom + 152));
    EXPECT_EQ(rectOf(CDlgSchemeGenerator::kPaletteFrame),
              CRect(frame.left, frame.top, frame.right, frame.bottom + 152));
    EXPECT_EQ(rectOf(IDOK), close);
    // The grid follows: two more rows and columns, the strand in the new middle column.
    EXPECT_EQ(dialog.rows(), 10);
    EXPECT_EQ(dialog.columns(), 19);
    EXPECT_EQ(dialog.baseColumn(), 9);
    EXPECT_EQ(dialog.strandColumn(), 9);
    // The palette fills its taller frame.
    ASSERT_NE(dialog.palette(), nullptr);
    EXPECT_EQ(dialog.palette()->availableHeight(), frame.Height() + 152);
    // The strand name sits under the strand column, 3 pixels below the moved bar.
    const CRect name = rectOf(CDlgSchemeGenerator::kStrandName);
    const CRect cell = SgCanvas::cellRect(dialog.canvasRect(), 0, dialog.strandColumn());
    EXPECT_EQ(name.top, hBar.bottom + 152 + 3);
    EXPECT_NEAR((name.left + name.right) / 2.0, (cell.left + cell.right) / 2.0, 1.0);
}

TEST_F(CDlgSchemeGeneratorTest, TrackMenuReturnsTheDecodedKeyAndWhereTheUserClicked)
{
    CDlgSchemeGenerator& dialog = open();
    host::app::UiDriver& ui = host::app::uiDriver();
    const auto menu = [](bool withItems) {
        auto built = std::make_unique<CDynContextMenu>(true);
        if (withItems) {
            built->AddMenuItem("NoVent", "Keine Entlüftung", 0, 1);
            built->AddSeparator(1);
            // A block name keyed in its encoded form comes back plain.
            built->AddMenuItem(TvxKeyWordManager::EncodeKeyWord("S_RBL 2"), "Be&lüfter", 0, 1);
        }
        return built;
    };
    struct Case {
        const char* name;
        bool withItems;
        std::vector<std::pair<std::string, std::string>> controls;
        const char* button;
        const char* key;
        int checkColumn;
    } cases[] = {
        {"item text", true, {}, "Belüfter", "S_RBL 2", 0},
        {"item key", true, {}, "NoVent", "NoVent", 0},
        {"check-mark column", true, {{"@Haken", "1"}}, "Keine Entlüftung", "NoVent", 1},
        {"nothing chosen", true, {}, "-", "", 0},
        {"unknown entry", true, {}, "Fehlt", "", 0},
        {"menu without items", false, {}, "NoVent", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = menu(c.withItems);
        const BOOL initialised = shown->InitMenu(&dialog, 0);
        EXPECT_EQ(initialised != FALSE, c.withItems);
        if (c.withItems)
            ui.queueDialogAnswer({"Kontextmenü", c.controls, c.button});
        int checkColumn = -1;
        EXPECT_EQ(dialog.trackMenu(*shown, 1, checkColumn), c.key);
        EXPECT_EQ(checkColumn, c.key[0] ? c.checkColumn : 0);
        ui.reset();
    }
}
