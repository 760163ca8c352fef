/*
 * Runs the dialog in which a pipe scheme is edited on a canvas of button cells, one row per storey
 * and the current strand in a middle column with its symbols to both sides. The scheme is read
 * from the drawing's settings store on opening, and it is written back before drawing or when the
 * user agrees on closing. Changes of strand, scroll position or size lead to refreshStrangCells,
 * which shows the rows, paints the pipes between them and then fills the cells. The cells rely on
 * the lines recorded by that painting, so this order matters. The document belongs to the caller
 * and must outlive the dialog.
 */
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/CSgUndoManager.h"
#include "plantools/SchemeGenerator/drawing/SgDrawing.h"
#include "plantools/SchemeGenerator/editor/CDlgSgOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgStoreyOptions.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/Conversions.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"

#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/DialogEx.h"
#include "platform/basekit/ReportException.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/Controls.h"
#include "platform/namedvalues/CQxRnTrinkw.h"
#include "platform/win/WinInput.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using plantools::app::translate;
using SgCanvas::kRowGap;

// The system's button face and the colours the picture draws the dialog's own controls in.
constexpr COLORREF kButtonFace = 0xF0F0F0;
constexpr COLORREF kButtonBorder = 0xA0A0A0;
constexpr COLORREF kSwitchedOn = 0xD8D8D8;
// A COLORREF holds blue, green and red from the high byte to the low one, so 0x00FFFF is full red
// and full green, which gives yellow.
constexpr COLORREF kYellow = 0x00FFFF;
// The three timers share OnTimer, which tells them apart by these ids. It stops each on its first
// tick, so they work as delayed single calls.
constexpr UINT_PTR kTimerNewScheme = 1493;
constexpr UINT_PTR kTimerScrollLeft = 1494;
constexpr UINT_PTR kTimerScrollRight = 1495;
// The dialog template's size in dialog units and the units' size in pixels for its font.
constexpr int kTemplateWidth = 693;
constexpr int kTemplateHeight = 442;
// In pixels, unlike the template size above. The template comes to 442 * 13 / 8 = 718 pixels, so
// applyMinimumSize has to raise the height even when no size was kept.
constexpr int kMinimumHeight = 750;

// Integer arithmetic that drops the fraction: 693 units become 1039 pixels. Callers convert the
// right edge itself and not the width, so two controls that meet at the same unit also meet at the
// same pixel.
int dluX(int x)
{
    return x * 3 / 2;
}
int dluY(int y)
{
    return y * 13 / 8;
}

// One row of the control table. It serves declareControls, which creates and places the controls,
// and writePicture, which goes over the same rows to paint them.
struct ControlSpec {
    int id;
    const char* name;
    mfc::ControlKind kind;
    const char* text;
    int x, y, w, h; // dialog units
};

using Kind = mfc::ControlKind;
// The names are what scripted input finds a control by. The rectangles are the starting layout;
// OnInitDialog sets how they follow a resize, and the strand name and the two new-strand buttons
// are placed later by refreshStrangCells and layoutStrangBar.
const ControlSpec kControls[] = {
    {CDlgSchemeGenerator::kPaletteFrame, "Symbolpalette", Kind::Static, "", 6, 5, 132, 384},
    {CDlgSchemeGenerator::kCanvas, "Zeichenflaeche", Kind::Static, "", 142, 5, 458, 384},
    {CDlgSchemeGenerator::kHScroll, "HScroll", Kind::Window, "", 142, 390, 458, 8},
    {CDlgSchemeGenerator::kVScroll, "VScroll", Kind::Window, "", 601, 5, 8, 384},
    {CDlgSchemeGenerator::kNewStrandLeft, "StrangLinks", Kind::Button, "", 300, 418, 13, 12},
    {CDlgSchemeGenerator::kNewStrandRight, "StrangRechts", Kind::Button, "", 400, 418, 13, 12},
    {CDlgSchemeGenerator::kStrandName, "Strangname", Kind::Edit, "", 331, 401, 60, 12},
    {CDlgSchemeGenerator::kUndo, "Rueckgaengig", Kind::Button, "", 616, 5, 16, 14},
    {CDlgSchemeGenerator::kRedo, "Wiederherstellen", Kind::Button, "", 636, 5, 16, 14},
    {CDlgSchemeGenerator::kNew, "Neu", Kind::Button, "&Neu", 616, 30, 70, 14},
    {CDlgSchemeGenerator::kLoad, "Laden", Kind::Button, "&Laden...", 616, 48, 70, 14},
    {CDlgSchemeGenerator::kSave, "Speichern", Kind::Button, "&Speichern...", 616, 66, 70, 14},
    {CDlgSchemeGenerator::kOptions, "Optionen", Kind::Button, "&Optionen...", 616, 90, 70, 14},
    {CDlgSchemeGenerator::kImport, "Import", Kind::Button, "&Import...", 616, 108, 70, 14},
    {CDlgSchemeGenerator::kStoreys, "Geschosse", Kind::Button, "&Geschosse...", 616, 126, 70, 14},
    {CDlgSchemeGenerator::kDraw, "Zeichnen", Kind::Button, "&Zeichnen <", 616, 350, 70, 14},
    // Two lines high: beside the draw button, the column is too narrow for the text in one.
    {CDlgSchemeGenerator::kShowInsertionPoint, "Einfuegepunkt", Kind::CheckBox,
     "Einfügepunkt zeigen", 616, 370, 76, 20},
    {IDOK, "Beenden", Kind::Button, "&Beenden", 616, 420, 70, 14},
};

CString withoutMnemonic(const CString& text)
{
    CString plain = text;
    plain.Replace("&", "");
    return plain;
}

// A check box as the system draws one: a small white square, ticked when checked, and the
// caption left-aligned beside it, broken between words onto further lines where the control is
// too narrow for it in one.
void paintCheckBox(CDC& dc, const CRect& rect, bool checked, const CString& caption, CFont& font)
{
    CFont* oldFont = dc.SelectObject(&font);
    // Lines a little apart, as the system sets a caption of several lines.
    const int lineHeight = dc.GetTextExtent("X").cy + 2;
    // The square shrinks with a low control, and the text starts 4 pixels to its right. The
    // insertion point box is 1038 - 924 = 114 pixels wide at template size, which leaves 114 - 13
    // - 4 = 97 pixels for the caption.
    const int box = std::min(13, static_cast<int>(rect.Height()));
    const int textLeft = rect.left + box + 4;
    const int room = rect.right - textLeft;
    std::vector<CString> lines;
    CString line;
    CString rest = caption;
    while (!rest.IsEmpty()) {
        const int space = rest.Find(' ');
        const CString word = space < 0 ? rest : rest.Left(space);
        rest = space < 0 ? CString() : rest.Mid(space + 1);
        const CString longer = line.IsEmpty() ? word : line + " " + word;
        // A line is closed when the next word would overflow it. An empty line takes its word
        // whatever the width, so a word wider than the control still gets out and the loop ends.
        if (!line.IsEmpty() && dc.GetTextExtent(longer).cx > room) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // An empty caption still yields one empty line; the vertical centring below counts lines, and
    // the square is set against the first of them.
    if (!line.IsEmpty() || lines.empty())
        lines.push_back(line);
    const int top = rect.top + (rect.Height() - lineHeight * static_cast<int>(lines.size())) / 2;
    CPen border(PS_SOLID, 1, kButtonBorder);
    CBrush white(0xFFFFFF);
    CPen* oldPen = dc.SelectObject(&border);
    CBrush* oldBrush = dc.SelectObject(&white);
    const CRect square(rect.left, top + (lineHeight - box) / 2, rect.left + box,
                       top + (lineHeight - box) / 2 + box);
    dc.Rectangle(&square);
    if (checked) {
        CPen tick(PS_SOLID, 2, 0x000000);
        dc.SelectObject(&tick);
        dc.MoveTo(square.left + 3, square.top + box / 2);
        dc.LineTo(square.left + box / 2 - 1, square.bottom - 4);
        dc.LineTo(square.right - 3, square.top + 3);
        // The tick pen is a local of this block, so the border pen has to be back in the device
        // context before the tick pen is destroyed.
        dc.SelectObject(&border);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < lines.size(); ++i)
        dc.TextOut(textLeft, top + lineHeight * static_cast<int>(i), lines[i]);
    dc.SelectObject(oldFont);
}

// One window's picture as an SVG element placed at (x, y) of the dialog's picture.
std::string nestedSvg(const CDC& picture, int x, int y)
{
    std::string svg = picture.toSvg();
    // Whatever stands before the root element, such as an XML declaration, may not appear inside
    // another SVG and is cut off. The position then goes in after the 5 characters of "<svg ". A
    // picture without that text comes back unchanged.
    if (const auto start = svg.find("<svg "); start != std::string::npos) {
        svg.erase(0, start);
        svg.insert(5, "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" ");
    }
    return svg;
}

// The face of a button with its caption lines, centred.
void paintFace(CDC& dc, const CRect& rect, COLORREF face, const CString& caption, CFont& font)
{
    CPen border(PS_SOLID, 1, kButtonBorder);
    CBrush fill(face);
    CPen* oldPen = dc.SelectObject(&border);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.Rectangle(&rect);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    if (caption.IsEmpty())
        return;
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    std::vector<CString> lines;
    CString rest = caption;
    // Splits at line feeds only, with no wrapping by width. The remainder after the last line feed
    // is added below, so a caption without one still gives a single line.
    for (int at = rest.Find('\n'); at >= 0; at = rest.Find('\n')) {
        lines.push_back(rest.Left(at));
        rest = rest.Mid(at + 1);
    }
    lines.push_back(rest);
    const int lineHeight = dc.GetTextExtent("X").cy;
    int y = rect.top + (rect.Height() - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const CString& line : lines) {
        const CSize extent = dc.GetTextExtent(line);
        dc.TextOut(rect.left + (rect.Width() - extent.cx) / 2, y, line);
        y += lineHeight;
    }
    dc.SelectObject(oldFont);
}

void fillRect(CDC& dc, const CRect& rect, COLORREF colour)
{
    dc.FillSolidRect(&rect, colour);
}

// The number of slots a side takes up, counted from the strand outwards: slots 0 and 3 give 4,
// since the gaps count too. The symbols need not be sorted, and an empty side gives 0.
int lastSlotWidth(const SG::tStrangSide& side)
{
    int width = 0;
    for (const SG::tSymbol& symbol : side.symbols)
        width = std::max(width, symbol.slot + 1);
    return width;
}

} // namespace

// Orders by storey, then strand, side and slot. Two positions count as the same key only when all
// four agree, so a lookup cannot mix up the same slot on the two sides of a strand.
bool CDlgSchemeGenerator::PositionLess::operator()(const SG::tSymbolPos& a,
                                                   const SG::tSymbolPos& b) const
{
    if (a.storey != b.storey)
        return a.storey < b.storey;
    if (a.strand != b.strand)
        return a.strand < b.strand;
    if (a.side != b.side)
        return a.side < b.side;
    return a.slot < b.slot;
}

// The undo manager gets the same document pointer as the dialog, so both work on one scheme.
// Controls are declared here, before any window is created; the cell buttons follow later from
// layoutRow, when the canvas size is known.
CDlgSchemeGenerator::CDlgSchemeGenerator(CSgFiler* document, CWnd* parent)
    : CDialogExt(IDD, parent), m_document(document),
      m_undoManager(std::make_unique<CSgUndoManager>(document))
{
    setDialogName("DlgSchemeGenerator");
    EnableResizing(TRUE);
    m_cellFont.CreateFont(12, "MS Shell Dlg", 400);
    m_labelFont.CreateFont(-9, "Arial", 400);
    SetWindowText("Schemagenerator");
    declareControls();
}

// The palette and the buttons were made with this dialog as their parent, so they are released
// here, while the dialog's own members and base class still exist.
CDlgSchemeGenerator::~CDlgSchemeGenerator()
{
    m_selection.clear();
    m_clipboardPositions.clear();
    m_palette.reset();
    m_strandButtons.clear();
    m_cellButtons.clear();
    m_cellIds.clear();
}

// Creates the fixed controls from the table, sizes the dialog and its picture alike, and binds the
// buttons. The handlers capture this, so they are valid only as long as the dialog lives.
void CDlgSchemeGenerator::declareControls()
{
    for (const ControlSpec& spec : kControls) {
        AddControl(spec.id, spec.name, spec.kind, spec.text);
        MoveControl(spec.id, CRect(dluX(spec.x), dluY(spec.y), dluX(spec.x + spec.w),
                                   dluY(spec.y + spec.h)));
    }
    CDialogExt::MoveWindow(CRect(0, 0, dluX(kTemplateWidth), dluY(kTemplateHeight)));
    mfc::MessageWindow::MoveWindow(0, 0, dluX(kTemplateWidth), dluY(kTemplateHeight));
    setClickHandler(kDraw, [this] { drawScheme(); });
    setClickHandler(kNew, [this] { onNewScheme(); });
    setClickHandler(kLoad, [this] { onLoadScheme(); });
    setClickHandler(kSave, [this] { onSaveScheme(); });
    setClickHandler(kOptions, [this] { onOptions(); });
    setClickHandler(kImport, [this] { onImport(); });
    setClickHandler(kStoreys, [this] { onStoreys(); });
    setClickHandler(kNewStrandLeft, [this] {
        // Set before the call, so that the command already finds its own id when it runs. The
        // other three handlers of this kind do the same.
        m_lastCommandId = kNewStrandLeft;
        onNewStrand(false);
    });
    setClickHandler(kNewStrandRight, [this] {
        m_lastCommandId = kNewStrandRight;
        onNewStrand(true);
    });
    setClickHandler(kUndo, [this] {
        m_lastCommandId = kUndo;
        onUndoRedo(false);
    });
    setClickHandler(kRedo, [this] {
        m_lastCommandId = kRedo;
        onUndoRedo(true);
    });
}

CRect CDlgSchemeGenerator::canvasRect() const
{
    CRect rect;
    GetDlgItemRect(kCanvas, rect);
    return rect;
}

// ---- Life cycle ----

BOOL CDlgSchemeGenerator::OnInitDialog()
{
    // The registry path must be known before applyMinimumSize calls RestorePosition further down.
    if (plantools::app::CApp* app = plantools::app::application())
        SetRegistryPath(app->registryPath() + "\\Dialogs", "DlgSchemeGenerator_WndPos");
    UINT help = 0;
    switch (plantools::app::requestedSchemeNetType()) {
    case CSgFiler::kSanitary:
        help = 0x0C1B0000;
        break;
    case CSgFiler::kHeating:
        help = 0x0C490000;
        break;
    case CSgFiler::kGas:
        help = 0x0C4A0000;
        break;
    case CSgFiler::kSewerage:
        help = 0x0C480000;
        break;
    default:
        break;
    }
    DialogEx::OnInitDialog(this, help, plantools::app::translationModule());
    CDialogExt::OnInitDialog();

    CWindowResizing& resizing = GetResizing();
    resizing.SetAligning(kPaletteFrame, CWindowResizing::kStretchHeight);
    resizing.SetAligning(kHScroll, CWindowResizing::kStretchWidthMoveDown);
    resizing.SetAligning(kVScroll, CWindowResizing::kMoveRightStretchHeight);
    resizing.SetAligning(kCanvas, CWindowResizing::kStretchBoth);
    // Placed by the strand view and the strand bar.
    for (const int id : {kStrandName, kNewStrandLeft, kNewStrandRight})
        resizing.SetAligning(id, CWindowResizing::kFixed);

    // The module is consulted only for drinking water. If module 0 is missing or of another class,
    // the cast gives null and m_en806Mode keeps its value. The mode later picks medium colours and
    // the palette page to open.
    if (plantools::app::requestedSchemeNetType() == CSgFiler::kSanitary)
        if (auto* module = dynamic_cast<CQxRnTrinkw*>(plantools::app::calcModules().get(0)))
            m_en806Mode = module->isEn806() ? 1 : 0;

    // Comes before the palette exists, so OnSizeChanged returns early for these moves and the
    // palette is then built straight into the final frame.
    applyMinimumSize();

    if (loadSchemeFromDrawing())
        resetStrangView();
    // Reached with an empty document when the drawing holds no scheme or one that could not be
    // read. A document handed in with content keeps it.
    if (m_document->isEmpty() && m_document->getStoreyCount() == 0) {
        newSchemeWithoutQuestion();
        // newSchemeWithoutQuestion leaves the flag at 1, which closeQuery would ask about. A
        // starting scheme made here is no edit by the user, so the flag goes back to 0.
        m_document->modified = 0;
    }

    createSymbolPalette();
    // Needs the palette from the line before; without one it returns and does nothing.
    selectPalettePage();

    const int net = plantools::app::requestedSchemeNetType();
    // Gas has no other net to import from. Sanitary and sewerage import from each other and say so
    // in the caption, while heating keeps the caption of the control table.
    ShowWindows(net == CSgFiler::kGas ? SW_HIDE : SW_SHOW, {kImport});
    if (net == CSgFiler::kSanitary)
        SetDlgItemText(kImport, translate("@Abwasser@Import aus AW"));
    else if (net == CSgFiler::kSewerage)
        SetDlgItemText(kImport, translate("@Trinkwasser@Import aus TW"));

    CSgSymbolButton::shiftMoves() = false;
    CSgSymbolButton::ctrlCopies() = true;

    AddTooltip(kNewStrandLeft, translate("neuen Strang links anlegen"));
    AddTooltip(kNewStrandRight, translate("neuen Strang rechts anlegen"));
    AddTooltip(kUndo, translate("Rückgängig"));
    AddTooltip(kRedo, translate("Wiederherstellen"));
    m_undoManager->setButtons(GetDlgItem(kUndo), GetDlgItem(kRedo));
    m_undoManager->updateButtons();

    if (CWnd* close = GetDlgItem(IDOK))
        close->SetFocus();
    plantools::app::calcModules().query(m_document->getTrade(), 0);
    // The focus was set by hand just above. FALSE tells the dialog framework to leave it there and
    // not move it to the first control.
    return FALSE;
}

// Takes the width before RestorePosition as the smallest one, because a restored size may be
// narrower. Width and height are raised independently, so a kept 1200 x 600 becomes 1200 x 750,
// while a window that is already large enough is not moved.
void CDlgSchemeGenerator::applyMinimumSize()
{
    CRect window;
    GetWindowRect(window);
    const int minWidth = window.Width();
    // A kept size or the minimum moves and stretches the anchored controls (OnSizeChanged).
    RestorePosition();
    GetWindowRect(window);
    if (window.Width() < minWidth || window.Height() < kMinimumHeight) {
        window.right = window.left + std::max(window.Width(), minWidth);
        window.bottom = window.top + std::max(window.Height(), kMinimumHeight);
        CDialogExt::MoveWindow(window);
    }
}

void CDlgSchemeGenerator::OnSizeChanged(int cx, int cy)
{
    mfc::MessageWindow::MoveWindow(0, 0, cx, cy);
    // Size changes also arrive while the dialog is still being set up. Until the palette exists
    // there is no layout to adjust, so only the picture takes the new size.
    if (!m_palette || !m_palette->GetSafeHwnd())
        return;
    createSymbolPalette();
    updateHScrollRange();
    updateVScrollRange();
    refreshStrangCells();
    // Must follow refreshStrangCells, which can move the strand name field; the strand bar centres
    // itself on that field.
    layoutStrangBar();
    RedrawWindow();
}

// Makes the smallest scheme that can be edited: one strand and one storey, 2800 high. A trade
// already set in the document wins over the requested net. The storeys of the drawing are not read
// here but by the timer, through completeNewScheme.
void CDlgSchemeGenerator::newSchemeWithoutQuestion()
{
    const int trade = m_document->getTrade() >= 0 ? m_document->getTrade()
                                                  : plantools::app::requestedSchemeNetType();
    m_document->newScheme(trade);
    m_document->insertStrang(0);
    m_document->insertStorey(0);
    m_document->getStorey(0).Height = 2800;
    m_document->modified = 1;
    resetStrangView();
    SetTimer(kTimerNewScheme, 100);
}

void CDlgSchemeGenerator::completeNewScheme()
{
    // The new scheme has the drawing's storeys, the basement included, lowest first; a drawing
    // of one storey leaves the new scheme's own.
    const int records =
        static_cast<int>(frame3d::storeysByHeight(host::db::workingDatabase()).size());
    if (records <= 1)
        return;
    // Adds what is lacking to the storeys already present. With 4 storeys in the drawing and 1 in
    // the scheme, i runs over 1, 2 and 3. The loop also ends as soon as insertStorey refuses, and
    // the values are then read for the storeys that exist.
    for (int i = m_document->getStoreyCount(); i < records && m_document->insertStorey(i); ++i) {
    }
    readStoreysFromBuilding();
    resetStrangView();
}

// Returns 1 if the document now holds a scheme from the drawing and 0 if not. The net's own entry
// is tried first. Sewerage then falls back to an import from drinking water and goes no further,
// while the other nets try the common entry "SchemeDefinition".
int CDlgSchemeGenerator::loadSchemeFromDrawing()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return 0;
    const int net = plantools::app::requestedSchemeNetType();
    CString key = getSchemeDefinitionKey(net);
    CString text;
    const auto read = [&](const CString& name) {
        text.Empty();
        // An entry that exists but holds no text counts as not found, so the fallbacks are tried
        // for it as well.
        return store->get(name, text, 0) != 0 && !text.IsEmpty();
    };
    bool found = read(key);
    if (!found && net == CSgFiler::kSewerage) {
        // A sewerage drawing without its own scheme starts from the drinking-water one.
        if (m_document->getTrade() < 0)
            m_document->newScheme(net);
        return importOtherNet(CSgFiler::kSanitary) ? 1 : 0;
    }
    if (!found) {
        key = "SchemeDefinition";
        found = read(key);
    }
    if (!found)
        return 0;
    if (!m_document->readFromString(text, net)) {
        // What the drawing holds stays untouched until the user agrees to replace it.
        m_unreadableKey = key;
        if (!schemeErrorText().IsEmpty())
            AfxMessageBox(schemeErrorText(), MB_ICONWARNING);
        return 0;
    }
    if (!schemeReadNotes().IsEmpty())
        AfxMessageBox(schemeReadNotes(), MB_ICONINFORMATION);
    return 1;
}

// Writes the document under the key of its trade and clears the modified flag. False means that
// there is no store or that the user refused to replace an unreadable entry; callers then keep the
// dialog open.
bool CDlgSchemeGenerator::storeSchemeInDrawing()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return false;
    const CString key = getSchemeDefinitionKey(m_document->getTrade());
    // Asks only when the entry about to be written is the very one that failed to read. If the
    // common entry failed and this trade writes to its own, nothing unreadable is lost and no
    // question is needed.
    if (!m_unreadableKey.IsEmpty() && key == m_unreadableKey) {
        const int answer = AfxMessageBox(
            translate("Das in der Zeichnung gespeicherte Schema konnte nicht gelesen werden.\n"
                      "Soll es durch dieses Schema ersetzt werden?"),
            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES)
            return false;
        // Forgets the key after a yes, so later saves in the same session go ahead without asking
        // again.
        m_unreadableKey.Empty();
    }
    CString text;
    m_document->saveToString(text);
    if (store->make(key, text, 0) != 2)
        store->set(key, text, 0);
    m_document->modified = 0;
    return true;
}

// Returns 1 when the dialog may close and 0 when it must stay. An unmodified document closes
// without a question, a no drops the edits, and a yes closes only if storing succeeded.
int CDlgSchemeGenerator::closeQuery()
{
    if (!m_document->modified)
        return 1;
    const int answer = AfxMessageBox(translate("Sollen die letzten Änderungen übernommen werden?"),
                                     MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return 0;
    if (answer == IDNO)
        return 1;
    // A stored scheme the user chose to keep: the dialog stays open with the edits.
    return storeSchemeInDrawing() ? 1 : 0;
}

// Stores the scheme and then draws it, closing the dialog only on success. A scheme whose drawing
// fails has therefore already been stored, and the dialog stays open on the faulty place.
bool CDlgSchemeGenerator::drawScheme()
{
    // Takes over the strand name being typed and the check box, both of which are used further
    // down.
    if (!UpdateData(TRUE))
        return false;
    // Merging comes before storing, so the entry in the drawing holds the same symbols that the
    // engine draws.
    for (int s = 0; s < m_document->getStoreyCount(); ++s)
        SG::mergeAdjacentSymbols(m_document->getStorey(s));
    if (!checkStoreyHeights())
        return false;
    // Declared after the checks, so the height message still appears over the dialog itself. The
    // guard lasts until the function returns, covering the question in storeSchemeInDrawing and
    // the drawing.
    plantools::app::SwitchToAcadGuard toDrawing(this);
    if (!storeSchemeInDrawing())
        return false;
    SG::tDrawOptions options(0);
    // Labels need both the heating trade and the user's setting; for the other trades the option
    // stays 0 whatever the setting says.
    options.drawLabels =
        m_document->getTrade() == CSgFiler::kHeating && m_document->settings.DrawSymbolLabels ? 1
                                                                                              : 0;
    options.askInsertionPoint = m_showInsertionPoint;
    CSgDrawing* drawing = m_document->getDrawing();
    if (!drawing || !drawing->Draw(options)) {
        focusDrawError();
        return false;
    }
    EndDialog(IDOK);
    return true;
}

void CDlgSchemeGenerator::OnOK()
{
    // The exchange may change the strand name and set the modified flag, so it has to run before
    // closeQuery looks at that flag.
    if (!UpdateData(TRUE))
        return;
    if (closeQuery())
        EndDialog(IDOK);
}

// Cancelling while a button is being dragged ends that drag and nothing else. Only without a drag
// does it ask about changes and close the dialog.
void CDlgSchemeGenerator::OnCancel()
{
    const HWND captured = GetCapture();
    const auto holds = [captured](CSgSymbolButton* button) {
        // makeButton gives a button its own CWnd address as window handle, so the handle that
        // holds the mouse capture can be compared with the address directly.
        return button && captured == reinterpret_cast<HWND>(static_cast<CWnd*>(button));
    };
    for (auto& row : m_cellButtons)
        for (auto& button : row)
            if (holds(button.get())) {
                button->endDrag();
                return;
            }
    for (auto& button : m_strandButtons)
        if (holds(button.get())) {
            button->endDrag();
            return;
        }
    if (closeQuery())
        EndDialog(IDCANCEL);
}

// First step of an undoable edit: call it before the document is touched. The edit is then
// finished by commitChange or dropped by revertToSnapshot.
void CDlgSchemeGenerator::snapshotBefore()
{
    m_undoManager->prepare();
}

void CDlgSchemeGenerator::revertToSnapshot()
{
    m_undoManager->revert();
}

// Marks the document as changed as well, so closeQuery asks about the edit. Without this call
// after an edit, the prepared snapshot is not committed as an undo step.
void CDlgSchemeGenerator::commitChange()
{
    m_document->modified = 1;
    m_undoManager->commitSnapshot();
}

void CDlgSchemeGenerator::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Check(dx, kShowInsertionPoint, m_showInsertionPoint);
    // The check box is exchanged even without a current strand, whereas the name field has no
    // record to go to then.
    if (m_currentStrand < 0 || m_currentStrand >= m_document->getStrangCount())
        return;
    SG::tStrangData& data = m_document->getStrangData(m_currentStrand);
    // A copy, because DDX_Text writes straight into the strand's record. Comparing afterwards
    // keeps an unchanged name from marking the document as modified.
    const CString before = data.Name;
    DDX_Text(dx, kStrandName, data.Name);
    if (dx->m_bSaveAndValidate && data.Name != before) {
        if (CSgSymbolButton* button = strandButton(m_currentStrand))
            setCellTooltip(button, data.Name);
        m_document->modified = 1;
    }
}

// Handles scrolling, painting and mouse input along with the messages of the palette and the
// symbol buttons. The result matters to some senders: for a drag query it is the answer of
// acceptsDropAt. Messages not listed give 0.
LRESULT CDlgSchemeGenerator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paintAll();
        return 0;
    case WM_HSCROLL:
        // The low word of wParam is the scroll code and the high word the thumb position, which
        // counts only for thumb codes.
        onScroll(kHScroll, static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    case WM_VSCROLL:
        onScroll(kVScroll, static_cast<int>(wParam & 0xFFFF), static_cast<int>(wParam >> 16));
        return 0;
    case kPalettePage:
        // Keeps the chosen page in the scheme's own settings, where selectPalettePage finds it
        // when the dialog is next opened.
        m_document->settings.PageInd = static_cast<int>(wParam);
        return 0;
    case kAnswerOne:
        return 1;
    case kAnswerZero:
        return 0;
    case kHighlightSection:
        highlightSymbolLines(sectionEditPosition(), sectionEditLine(), true);
        return 1;
    case kRepaintSectionRow:
        paintRow(sectionEditPosition().storey - m_firstStorey);
        return 1;
    case CSgSymbolButton::kDragQuery: {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        return acceptsDropAt(cursor);
    }
    case CSgSymbolButton::kDropOccupied:
        // The two 16-bit halves of wParam are passed on as separate numbers, the high one first,
        // and any nonzero lParam becomes true.
        return onStrandCellDrop(static_cast<int>(wParam >> 16), static_cast<int>(wParam & 0xFFFF),
                                lParam != 0);
    case CSgSymbolButton::kDropEmpty:
        return onSymbolDrop(static_cast<int>(wParam >> 16), static_cast<int>(wParam & 0xFFFF),
                            lParam != 0);
    case WM_KEYDOWN:
        return onKeyDown(static_cast<int>(wParam)) ? 1 : 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        // The position is taken from the cursor, not from lParam, and made relative to the
        // dialog's window, which is the origin the painted lines are stored in.
        const CPoint point(cursor.x - windowRect().left, cursor.y - windowRect().top);
        if (message == WM_LBUTTONDOWN)
            onLButtonDown(point);
        else if (message == WM_MOUSEMOVE)
            onMouseMove(point);
        else
            onLButtonUp(point);
        return 0;
    }
    default:
        return 0;
    }
}

void CDlgSchemeGenerator::OnTimer(UINT_PTR id)
{
    if (id == kTimerNewScheme) {
        // Stopped before the work starts, so the storeys are completed once even if
        // completeNewScheme takes longer than the interval.
        KillTimer(id);
        completeNewScheme();
        return;
    }
    if (id != kTimerScrollLeft && id != kTimerScrollRight) {
        CDialogExt::OnTimer(id);
        return;
    }
    KillTimer(id);
    // One tick scrolls by one line and then ends the scroll, the same pair of calls that a click
    // on the bar's arrow would bring.
    onScroll(kHScroll, id == kTimerScrollLeft ? SB_LINELEFT : SB_LINERIGHT, 0);
    onScroll(kHScroll, SB_ENDSCROLL, 0);
}

// Lets a script set controls by name. Names starting with '@' go to scriptedInput and the two
// scroll bars are handled here; the rest, unknown names included, goes to the base class.
tvx::Status CDlgSchemeGenerator::setControlValue(const std::string& name, const std::string& value)
{
    if (!name.empty() && name[0] == '@')
        return scriptedInput(name, value);
    const CWnd* control = findControl(name);
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (id != kHScroll && id != kVScroll)
        return CDialogExt::setControlValue(name, value);
    if (!control->IsWindowEnabled())
        return tvx::Error{ERROR_ACCESS_DENIED, "control \"" + name + "\" is disabled"};
    const SgCanvas::tScrollInfo& bar = id == kHScroll ? m_hBar : m_vBar;
    char* end = nullptr;
    const long position = std::strtol(value.c_str(), &end, 10);
    // Accepts whole decimal numbers only: an empty value or trailing text such as "3x" is refused.
    // The last position is max - page + 1, so a range of 0 to 9 with a page of 4 ends at 6.
    if (value.empty() || *end != '\0' || position < bar.min || position > bar.max - bar.page + 1)
        return tvx::Error{ERROR_INVALID_PARAMETER,
                          "control \"" + name + "\" cannot take \"" + value + "\""};
    // Goes through onScroll like a drag of the thumb, so the view follows the bar.
    onScroll(id, SB_THUMBPOSITION, static_cast<int>(position));
    onScroll(id, SB_ENDSCROLL, 0);
    return tvx::success();
}

// ---- Canvas grid ----

int CDlgSchemeGenerator::visibleRowCount() const
{
    return SgCanvas::rowsOfCanvas(canvasRect());
}

// Wraps a newly added control in a symbol button. The handle is the object's own address, which
// makes GetSafeHwnd non-null for rowHasButtons and lets OnCancel recognise the button that holds
// the capture. The button must therefore not be moved in memory, which is why the owners keep it
// behind a unique_ptr.
void CDlgSchemeGenerator::makeButton(CSgSymbolButton& button, int id, const CString& name,
                                     const CRect& rect)
{
    button.attach(*AddControl(id, name.GetString(), mfc::ControlKind::Button));
    button.m_hWnd = reinterpret_cast<HWND>(static_cast<CWnd*>(&button));
    button.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
    button.SetDrawRoundCorners(FALSE);
}

// Makes sure a row has its buttons in the right places. Row 0, or a row not laid out before, also
// measures the grid again, so a pass over the rows has to start at row 0 to pick up a new canvas
// size.
void CDlgSchemeGenerator::layoutRow(int row)
{
    if (!GetDlgItem(kCanvas) || row < 0)
        return;
    if (row == 0 || row >= static_cast<int>(m_cellIds.size())) {
        const int oldRows = m_rows;
        const int oldColumns = m_columns;
        const int oldBase = m_baseColumn;
        m_rows = visibleRowCount();
        m_columns = SgCanvas::columnsOfCanvas(canvasRect());
        // A new column count puts the strand back in the middle, 9 columns giving column 4. This
        // also discards a horizontal offset of the strand column.
        if (m_columns != oldColumns)
            m_baseColumn = m_strandColumn = m_columns / 2;
        // The row lists grow but are not shortened. If the canvas gets lower, the surplus rows are
        // hidden below and are ready for use when it grows again.
        while (static_cast<int>(m_cellIds.size()) < m_rows) {
            m_cellIds.emplace_back(static_cast<std::size_t>(m_columns), 0);
            m_cellButtons.emplace_back(static_cast<std::size_t>(m_columns));
        }
        if (m_rows < oldRows)
            for (int r = m_rows; r < static_cast<int>(m_cellButtons.size()); ++r)
                for (auto& button : m_cellButtons[r])
                    if (button)
                        button->ShowWindow(SW_HIDE);
        // Rows created earlier still have the old width. Surplus cells are destroyed, and added
        // ones get id 0 and no button, which is the sign for the loop at the end to create them.
        if (m_columns != oldColumns && oldRows > 0) {
            for (std::size_t r = 0; r < m_cellButtons.size(); ++r) {
                for (std::size_t c = static_cast<std::size_t>(m_columns);
                     c < m_cellButtons[r].size(); ++c)
                    if (m_cellButtons[r][c]) {
                        m_cellButtons[r][c]->ShowWindow(SW_HIDE);
                        m_cellButtons[r][c]->DestroyWindow();
                    }
                m_cellButtons[r].resize(static_cast<std::size_t>(m_columns));
                m_cellIds[r].resize(static_cast<std::size_t>(m_columns), 0);
            }
        }
        // The middle has moved, so the cells of the former strand column must lose their riser
        // lines before they serve as symbol cells.
        if (m_baseColumn != oldBase && oldRows > 0)
            clearColumnMarks(oldBase);
    }
    if (row >= m_rows)
        return;
    const CRect canvas = canvasRect();
    for (int c = 0; c < m_columns; ++c) {
        const CRect rect = SgCanvas::cellRect(canvas, row, c);
        auto& slot = m_cellButtons[row][c];
        // An existing button is moved and keeps its id. Its name and click handler hang on that
        // id, so a resize does not disturb them.
        if (m_cellIds[row][c] != 0 && slot) {
            slot->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
            continue;
        }
        slot = std::make_unique<CSgSymbolButton>();
        CString name;
        name.Format("Zelle%d", m_nextControlId);
        makeButton(*slot, m_nextControlId, name, rect);
        const int id = m_nextControlId;
        // The handler keeps the id and not the row and column, because the storey and slot shown
        // by a cell change with scrolling. cellOfControl finds the current place from the id.
        setClickHandler(id, [this, id] { onCellCommand(id); });
        slot->ShowWindow(SW_HIDE);
        m_cellIds[row][c] = m_nextControlId++;
    }
}

// Finds a cell by its button's id. An id of 0 is refused because it marks cells without a button,
// and the search stops at m_rows so that hidden surplus rows do not answer.
bool CDlgSchemeGenerator::cellOfControl(int id, int& row, int& column) const
{
    if (id == 0)
        return false;
    for (int r = 0; r < std::min(m_rows, static_cast<int>(m_cellIds.size())); ++r)
        for (int c = 0; c < static_cast<int>(m_cellIds[r].size()); ++c)
            if (m_cellIds[r][c] == id) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

// Turns a cell into a place in the scheme by its distance from the strand column. With the strand
// in column 4, column 6 is side 1, slot 1, and column 3 is side 0, slot 0. Column 4 itself gives
// slot -1 and false, though storey and strand are filled in all the same.
bool CDlgSchemeGenerator::positionOfCell(int row, int column, SG::tSymbolPos& position) const
{
    position.storey = row + m_firstStorey;
    position.strand = m_currentStrand;
    position.side = column >= m_strandColumn ? 1 : 0;
    position.slot = std::abs(column - m_strandColumn) - 1;
    return position.slot >= 0;
}

bool CDlgSchemeGenerator::positionOfControl(int id, SG::tSymbolPos& position) const
{
    int row = 0, column = 0;
    return cellOfControl(id, row, column) && positionOfCell(row, column, position);
}

// The reverse of positionOfCell: with the strand in column 4, side 1, slot 1 gives column 6. The
// result can lie outside the grid; side 0, slot 5 gives -2. Callers therefore check it or go
// through buttonAt, which returns null for such columns.
int CDlgSchemeGenerator::columnOfPosition(const SG::tSymbolPos& position) const
{
    if (position.slot < 0)
        return -1;
    return position.side == 1 ? m_strandColumn + position.slot + 1
                              : m_strandColumn - (position.slot + 1);
}

CSgSymbolButton* CDlgSchemeGenerator::buttonAt(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_cellButtons.size()) || column < 0 ||
        column >= static_cast<int>(m_cellButtons[row].size()))
        return nullptr;
    return m_cellButtons[row][column].get();
}

CSgSymbolButton* CDlgSchemeGenerator::buttonOfPosition(const SG::tSymbolPos& position) const
{
    if (!position.isValid())
        return nullptr;
    return buttonAt(position.storey - m_firstStorey, columnOfPosition(position));
}

// Returns the strand that a bar button stands for, or -1 if the id belongs to no such button. The
// index equals the strand number because layoutStrangBar reuses button k for strand k.
int CDlgSchemeGenerator::strandButtonIndex(int id) const
{
    for (std::size_t k = 0; k < m_strandButtons.size(); ++k)
        if (m_strandButtons[k] && m_strandButtons[k]->GetDlgCtrlID() == id)
            return static_cast<int>(k);
    return -1;
}

CSgSymbolButton* CDlgSchemeGenerator::strandButton(int strand) const
{
    if (strand < 0 || strand >= static_cast<int>(m_strandButtons.size()))
        return nullptr;
    return m_strandButtons[strand].get();
}

// Gives the x at which the pipe to a slot ends. For a slot scrolled out of view, inside becomes 0
// and x is the near edge of the grid, so the pipe still runs out of the picture on the correct
// side.
int CDlgSchemeGenerator::cellCentreX(int side, int slot, int row, int& inside) const
{
    const CRect canvas = canvasRect();
    const int column =
        columnOfPosition(SG::tSymbolPos(row + m_firstStorey, m_currentStrand, side, slot));
    inside = 0;
    if (column < 0)
        return SgCanvas::cellRect(canvas, row, 0).left;
    if (column >= m_columns)
        return SgCanvas::cellRect(canvas, row, m_columns - 1).right;
    inside = 1;
    return SgCanvas::cellRect(canvas, row, column).CenterPoint().x;
}

// Looking at the first cell is enough, since layoutRow fills a row from column 0 to the last in
// one go.
bool CDlgSchemeGenerator::rowHasButtons(int row) const
{
    return row >= 0 && row < m_rows && row < static_cast<int>(m_cellButtons.size()) &&
           !m_cellButtons[row].empty() && m_cellButtons[row][0] &&
           m_cellButtons[row][0]->GetSafeHwnd() != nullptr;
}

// Takes the riser lines and the mark of a strand cell off a column. Call it with the old column
// before m_strandColumn changes; afterwards nothing here remembers where the lines were.
void CDlgSchemeGenerator::clearColumnMarks(int column)
{
    const int storeys = m_document->getStoreyCount();
    for (int r = 0; r < m_rows && r < storeys; ++r)
        if (CSgSymbolButton* button = buttonAt(r, column)) {
            button->clearLines();
            button->setOccupied(0);
            button->RedrawWindow();
        }
}

void CDlgSchemeGenerator::clearRow(int row)
{
    if (!rowHasButtons(row))
        return;
    for (int c = 0; c < static_cast<int>(m_cellButtons[row].size()); ++c) {
        CSgSymbolButton* button = m_cellButtons[row][c].get();
        if (!button)
            continue;
        button->SetSlide(CString());
        button->SetWindowText("");
        button->setOccupied(0);
        button->SetBackColor(0);
        AddTooltip(button, CString());
        // Riser lines exist in the strand column only, so the other cells need no clearing of
        // lines here.
        if (c == m_strandColumn)
            button->clearLines();
        button->RedrawWindow();
    }
}

// The strand column stays enabled even when the row is switched off. That keeps the cell above the
// top storey, with the strand's number or vent, open to clicks while its neighbours are not.
void CDlgSchemeGenerator::enableRow(int row, bool enable)
{
    if (!rowHasButtons(row))
        return;
    for (int c = 0; c < static_cast<int>(m_cellButtons[row].size()); ++c)
        if (CSgSymbolButton* button = m_cellButtons[row][c].get())
            button->EnableWindow(enable || c == m_strandColumn ? TRUE : FALSE);
}

// Returns one side of the current strand in a storey, or null for an index out of range. The
// pointer leads into the document's own record, so changes through it change the scheme, and it
// must not be kept while strands or storeys are inserted or removed.
SG::tStrangSide* CDlgSchemeGenerator::sideOf(int storey, int side) const
{
    if (storey < 0 || storey >= m_document->getStoreyCount() || m_currentStrand < 0 || side < 0 ||
        side > 1)
        return nullptr;
    SG::tStorey& record = m_document->getStorey(storey);
    // A storey's strand list is checked by its own size, as it may hold fewer entries than the
    // document has strands.
    if (m_currentStrand >= record.strands.GetSize())
        return nullptr;
    return &record.strands[m_currentStrand].sides[side];
}

// Takes the widest storey of the whole scheme and not just of the visible rows, so the horizontal
// range stays the same while scrolling vertically.
int CDlgSchemeGenerator::sideExtent(int side) const
{
    int width = 0;
    for (int s = 0; s < m_document->getStoreyCount(); ++s)
        if (const SG::tStrangSide* record = sideOf(s, side))
            width = std::max(width, lastSlotWidth(*record));
    return width;
}

void CDlgSchemeGenerator::updateHScrollRange()
{
    const SgCanvas::tScrollInfo bar = SgCanvas::horizontalRange(
        sideExtent(0), sideExtent(1), m_columns, m_baseColumn, m_hScrollPos);
    // The bar is replaced only when its limits changed; otherwise the present one, with its
    // position, stays. A page of 0 means there is nothing to scroll, and the control is disabled.
    if (bar.min != m_hBar.min || bar.max != m_hBar.max)
        m_hBar = bar;
    if (CWnd* control = GetDlgItem(kHScroll))
        control->EnableWindow(m_hBar.page != 0);
}

void CDlgSchemeGenerator::updateVScrollRange()
{
    const int storeys = m_document->getStoreyCount();
    const SgCanvas::tVerticalScroll result =
        SgCanvas::verticalRange(m_rows, storeys, m_firstStorey);
    CWnd* control = GetDlgItem(kVScroll);
    // One row more than the storeys is needed, for the strand's top cell. Five storeys need 6
    // rows, so a canvas of 5 rows scrolls and one of 6 does not.
    if (m_rows < storeys + 1) {
        if (result.info.min != m_vBar.min || result.info.max != m_vBar.max ||
            result.info.page != m_vBar.page) {
            m_vBar = result.info;
            m_vScrollPos = m_vBar.pos;
        }
        if (control)
            control->EnableWindow(m_vBar.page != 0);
        return;
    }
    // Everything fits, so any earlier offset must go; otherwise the lower storeys would stay out
    // of view with the bar disabled.
    m_firstStorey = 0;
    m_vBar = SgCanvas::tScrollInfo();
    m_vScrollPos = 0;
    if (control)
        control->EnableWindow(FALSE);
}

// Moves the view for either bar. A code that leaves the position unchanged, such as the end of a
// scroll, returns before the costly refresh of the cells.
void CDlgSchemeGenerator::onScroll(int bar, int code, int track)
{
    if (bar == kHScroll) {
        const int position = SgCanvas::newScrollPosition(code, m_hBar, track);
        if (position == m_hScrollPos)
            return;
        m_hScrollPos = position;
        m_hBar.pos = position;
        // Must use the old strand column, hence before the next line. With the base in column 4,
        // position 2 puts the strand in column 2 and so shows two more slots on its right.
        clearColumnMarks(m_strandColumn);
        m_strandColumn = m_baseColumn - m_hScrollPos;
        refreshStrangCells();
        return;
    }
    if (bar != kVScroll)
        return;
    const int position = SgCanvas::newScrollPosition(code, m_vBar, track);
    if (position == m_vScrollPos)
        return;
    m_vScrollPos = position;
    m_vBar.pos = position;
    m_firstStorey = SgCanvas::firstStoreyOfPosition(m_vBar, position);
    refreshStrangCells();
}

// ---- Painting ----

int CDlgSchemeGenerator::riserMedia(std::vector<int>& media) const
{
    // Lists the media with a riser line and returns their number. For sanitary these are the
    // nonzero media up to the strand's MaxPipeType. For other trades the count includes zero
    // entries that the list leaves out, so it may be larger than the list and must not be used as
    // an index limit for it.
    media.clear();
    CSgDrawing* drawing = m_document->getDrawing();
    if (!drawing || m_currentStrand < 0 || m_currentStrand >= m_document->getStrangCount())
        return 0;
    const bool sanitary = m_document->getTrade() == CSgFiler::kSanitary;
    const int maxPipe = m_document->strangData(m_currentStrand).MaxPipeType;
    for (const int medium : drawing->media)
        if (medium != 0 && (!sanitary || medium <= maxPipe))
            media.push_back(medium);
    return sanitary ? static_cast<int>(media.size()) : static_cast<int>(drawing->media.size());
}

void CDlgSchemeGenerator::drawLine(CDC& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Puts the text on top of the line at y. With endAtX the text ends at x, otherwise it starts
// there, so it can be kept on either side of a pipe's end. A section without text draws nothing.
void CDlgSchemeGenerator::drawSectionText(CDC& dc, const SG::tSection& section, int x, int y,
                                          bool endAtX)
{
    const CString text = SgCellTexts::sectionText(section);
    if (text.IsEmpty())
        return;
    const CSize extent = dc.GetTextExtent(text);
    dc.TextOut(endAtX ? x - extent.cx : x, y - extent.cy, text);
}

// Null means that no pipe was painted to this position, either because it is scrolled out of the
// grid or because no group reaches it. refreshStrangCells uses that to detect radiators without a
// connection.
const CDlgSchemeGenerator::tPaintedSymbol*
CDlgSchemeGenerator::paintedSymbol(const SG::tSymbolPos& position) const
{
    const auto found = m_painted.find(position);
    return found == m_painted.end() ? nullptr : &found->second;
}

// Paints what lies between the buttons of a row: pipes to the symbols, riser pieces, the storey's
// key and, for row 0, the links to the neighbouring strands. It also renews the m_painted records
// of its storey, on which later steps depend. Cell contents are left to refreshStrangCells.
void CDlgSchemeGenerator::paintRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_cellIds.size()) || m_cellIds[row].empty() ||
        m_cellIds[row][0] == 0 || row >= m_rows)
        return;
    CDC& dc = *GetDC();
    const int m = kRowGap / 2;
    const CRect canvas = canvasRect();
    const CRect first = SgCanvas::cellRect(canvas, row, 0);
    const CRect last = SgCanvas::cellRect(canvas, row, m_columns - 1);
    // Clears half the gap above and below the cells and the space to their right. Each row clears
    // its own halves, so one row can be repainted without touching its neighbours.
    fillRect(dc, CRect(canvas.left + 1, first.top - m, canvas.right - 1, first.top), kButtonFace);
    fillRect(dc, CRect(canvas.left + 1, first.bottom, canvas.right - 1, first.bottom + m),
             kButtonFace);
    fillRect(dc, CRect(last.right, first.top, canvas.right - 1, first.bottom), kButtonFace);
    CFont* oldFont = dc.SelectObject(&m_labelFont);
    dc.SetBkMode(TRANSPARENT);
    CPen* oldPen = nullptr;
    try {
        const int storeyIndex = row + m_firstStorey;
        const int storeys = m_document->getStoreyCount();
        if (storeyIndex >= storeys || m_currentStrand < 0 ||
            m_currentStrand >= m_document->getStrangCount()) {
            // The one early exit inside the block has to put the font back itself. No pen has been
            // selected yet at this point.
            dc.SelectObject(oldFont);
            return;
        }
        SG::tStorey& storey = m_document->getStorey(storeyIndex);
        std::vector<int> media;
        const int f = riserMedia(media);
        CPen tradePen(PS_SOLID, 1, m_mediumColour);
        oldPen = dc.SelectObject(&tradePen);
        // When the strand is scrolled out of view, the nearest edge column stands in for it, so
        // the risers and pipes still have a place to start.
        const int anchorColumn = std::clamp(m_strandColumn, 0, m_columns - 1);
        const CRect anchor = SgCanvas::cellRect(canvas, row, anchorColumn);
        // The first of f riser lines set 4 pixels apart and centred on the cell. For f = 3 this is
        // the centre minus 4, which puts the lines at -4, 0 and +4.
        const int F = anchor.CenterPoint().x - 2 * f + 2;
        const int G = anchor.bottom + m - 1;

        bool hangsBelow = false;
        for (int side = 0; side < 2; ++side) {
            // Old records of this storey and side go first, so a symbol that was moved or removed
            // does not keep a line. Records of the other rows stay.
            for (auto it = m_painted.begin(); it != m_painted.end();)
                it = it->first.storey == storeyIndex && it->first.side == side ? m_painted.erase(it)
                                                                               : std::next(it);
            SG::tStrangSide* record = sideOf(storeyIndex, side);
            if (!record)
                continue;
            if (record->hasSymbol(SG::eHouseConnection) || record->hasSymbol(SG::eGasHeater))
                hangsBelow = true;
            if (record->symbols.IsEmpty() || f <= 0)
                continue;
            // Groups refer to symbols by index, so they are built again for a modified document.
            // An unmodified one keeps the groups it has.
            if (record->groups.IsEmpty() || m_document->modified)
                record->buildGroups(m_document->getTrade(), m_medium, 0);
            if (!record->groups.IsEmpty())
                hangsBelow = true;
            const int direction = side == 0 ? -1 : 1;
            CPoint start(F, G);
            const int groups = record->groups.GetSize();
            // Runs from the last group to the first. After a group, the start moves 4 pixels
            // outwards and 4 up with a short joining stroke, so the runs lie as steps above one
            // another and do not cover each other.
            for (int g = groups - 1; g >= 0; --g) {
                const CArrayEx<SG::tSymbolRef>& refs = record->groups[g].refs;
                paintGroup(side, refs, -1, -1, start, -4, row, dc);
                if (refs.IsEmpty() || g == 0)
                    continue;
                int move = 4 * direction;
                // On the right side the first step must also cross the riser lines. With 3 lines
                // it is 4 + 4 * 2 = 12 pixels, which lands one spacing beyond the last line at F +
                // 8.
                if (side == 1 && g == groups - 1)
                    move += 4 * (f - 1);
                start.x += move;
                drawLine(dc, start.x, start.y, start.x, start.y - 4);
                start.y -= 4;
            }
        }

        // Draws one coloured riser line per medium, in the gaps above and below the cell. The top
        // storey gets no piece above unless it is the only storey, and the lowest gets one below
        // only if something is connected there.
        for (int i = 0; i < static_cast<int>(media.size()); ++i) {
            CPen pen(PS_SOLID, 1, SgCellTexts::mediumColourOf(media[i], m_en806Mode));
            CPen* previous = dc.SelectObject(&pen);
            const int x = F + 4 * i;
            if (storeyIndex < storeys - 1 || storeys == 1)
                drawLine(dc, x, anchor.top - m, x, anchor.top);
            if (storeyIndex != 0)
                drawLine(dc, x, anchor.bottom, x, anchor.bottom + m);
            else if (hangsBelow)
                drawLine(dc, x, anchor.bottom, x, anchor.bottom + m - (i > 0 ? 1 : 0));
            dc.SelectObject(previous);
        }
        // Closes the risers at the bottom of the lowest storey. With 3 lines the stroke runs from
        // F to F + 9, one past the last riser at F + 8.
        if (storeyIndex == 0 && f > 0)
            drawLine(dc, F, anchor.bottom + m - 1, F + 4 * f - 3, anchor.bottom + m - 1);

        const CSize nameSize = dc.GetTextExtent(storey.LayerKey);
        dc.TextOut(last.right + 4, last.top + (last.Height() - nameSize.cy) / 2, storey.LayerKey);

        // Row 0 also carries the links to the neighbouring strands, 60 pixels wide and 3 away from
        // the name field on both sides.
        if (row == 0) {
            CRect edit;
            GetDlgItemRect(kStrandName, edit);
            const CRect left(edit.left - 63, edit.top, edit.left - 3, edit.bottom);
            const CRect right(edit.right + 3, edit.top, edit.right + 63, edit.bottom);
            fillRect(dc, left, kButtonFace);
            fillRect(dc, right, kButtonFace);
            // Emptied first, so the first or last strand does not keep the line of a neighbour
            // that it does not have.
            m_connectorLines[0] = tLine();
            m_connectorLines[1] = tLine();
            const auto bracket = [&](const CRect& area, int which, const SG::tSection& section) {
                drawLine(dc, area.left, area.top + 4, area.left, area.bottom - 2);
                drawLine(dc, area.right - 1, area.top + 4, area.right - 1, area.bottom - 2);
                const int y = area.bottom - 6;
                drawLine(dc, area.left, y, area.right, y);
                m_connectorLines[which] = {area.left, y, area.right, y};
                if (section.hasData(m_medium)) {
                    const CString text = SgCellTexts::sectionText(section);
                    const CSize extent = dc.GetTextExtent(text);
                    dc.TextOut(area.left + (area.Width() - extent.cx) / 2, y - extent.cy, text);
                }
            };
            if (m_currentStrand >= 1)
                bracket(left, 0, m_document->strangData(m_currentStrand - 1).Section);
            // A strand's section describes the link to the next strand. The left bracket therefore
            // reads the strand before the current one, and the right bracket the current one.
            if (m_currentStrand < m_document->getStrangCount() - 1)
                bracket(right, 1, m_document->strangData(m_currentStrand).Section);
        }
    } catch (CException* e) {
        ReportException(e, kSource, __LINE__);
        e->Delete();
    }
    if (oldPen)
        dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

// Draws one run of symbols as a horizontal line at start.y with a drop to each cell, then calls
// itself for the branches of the T-pieces, shifted by step. Symbols inside the grid get a record
// in m_painted. The caller has to erase older records first.
void CDlgSchemeGenerator::paintGroup(int side, const CArrayEx<SG::tSymbolRef>& group,
                                     int anchorIndex, int parentMode, CPoint start, int step,
                                     int row, CDC& dc)
{
    const int storeyIndex = row + m_firstStorey;
    SG::tStrangSide* record = sideOf(storeyIndex, side);
    if (!record)
        return;
    const CRect canvas = canvasRect();
    if (parentMode == 4 && anchorIndex >= 0 && anchorIndex < record->symbols.GetSize()) {
        // A T-piece that branches both ways: the symbols before it and after it in slot order
        // leave from the same point.
        const int anchorSlot = record->symbols[anchorIndex].slot;
        CArrayEx<SG::tSymbolRef> before, after;
        // With the T-piece in slot 2, branches in slots 0 and 1 form one run and slot 3 the other.
        // Both calls pass mode -1, so they are not split again.
        for (const SG::tSymbolRef& ref : group)
            (record->symbols[ref.index].slot < anchorSlot ? before : after).Add(ref);
        paintGroup(side, before, anchorIndex, -1, start, step, row, dc);
        paintGroup(side, after, anchorIndex, -1, start, step, row, dc);
        return;
    }
    CPoint previous = start;
    tPaintedSymbol* lastPainted = nullptr;
    for (const SG::tSymbolRef& ref : group) {
        if (ref.index < 0 || ref.index >= record->symbols.GetSize())
            continue;
        const SG::tSymbol& symbol = record->symbols[ref.index];
        if (!symbol.hasBlockName())
            continue;
        const SG::tSymbolPos position(storeyIndex, m_currentStrand, side, symbol.slot);
        int inside = 0;
        const int x = cellCentreX(side, symbol.slot, row, inside);
        drawLine(dc, previous.x, previous.y, x, start.y);
        const tLine lineA{previous.x, previous.y, x, start.y};
        // Advanced before the check for visibility, so a run goes on from the canvas edge when one
        // of its symbols is scrolled out. Such a symbol gets no record.
        previous = CPoint(x, start.y);
        if (!inside)
            continue;
        tPaintedSymbol& painted = m_painted[position];
        painted = tPaintedSymbol();
        painted.lineA = lineA;
        lastPainted = &painted;
        const CRect cell = SgCanvas::cellRect(canvas, row, columnOfPosition(position));
        if (symbol.Section0.hasData(m_medium)) {
            // True for a run going right. The text then ends 3 pixels before the drop; for a run
            // going left it starts 3 pixels after it. In both cases it stands over the pipe of its
            // own section.
            const bool endAtX = x >= start.x;
            drawSectionText(dc, symbol.Section0, endAtX ? x - 3 : x + 3, start.y, endAtX);
        }
        if (!symbol.isType(SG::eTPeace)) {
            const bool loop = m_document->getTrade() == CSgFiler::kSanitary &&
                              (symbol.LoopMode[0] == 1 || symbol.LoopMode[1] == 1);
            if (loop) {
                drawLine(dc, x - 1, cell.bottom, x - 1, start.y + 1);
                drawLine(dc, x + 1, cell.bottom, x + 1, start.y + 1);
            } else {
                drawLine(dc, x, cell.bottom, x, start.y + 1);
            }
            painted.lineB = {x, cell.bottom, x, start.y + 1};
        }
        if (symbol.Section1.hasData(m_medium)) {
            const CString text = SgCellTexts::sectionText(symbol.Section1);
            dc.TextOut(cell.left + 1, cell.bottom + 1, text);
        }
    }
    // Marks the outermost symbol of the run that is in view; symbols beyond the edge of the grid
    // do not count.
    if (lastPainted)
        lastPainted->lastOfGroup = true;
    // A second pass, after the run itself is complete. A child run starts 4 pixels higher for a
    // step of -4, so nested branches lie at G, G - 4, G - 8. The T-piece's ConnMode decides
    // whether its children are split to both sides.
    for (const SG::tSymbolRef& ref : group) {
        if (!ref.children || ref.index < 0 || ref.index >= record->symbols.GetSize())
            continue;
        const SG::tSymbol& tee = record->symbols[ref.index];
        if (!tee.isType(SG::eTPeace))
            continue;
        int inside = 0;
        const int x = cellCentreX(side, tee.slot, row, inside);
        drawLine(dc, x, start.y, x, start.y + step);
        paintGroup(side, *ref.children, ref.index, tee.ConnMode, CPoint(x, start.y + step), step,
                   row, dc);
    }
}

// Fills the strand's own cells: the section's text if it has a length, otherwise the coloured
// riser lines. Above the top storey comes the cell with the vent symbol or the strand number.
// Nothing is done while the column is scrolled out of view.
void CDlgSchemeGenerator::paintStrandColumn()
{
    if (m_strandColumn < 0 || m_strandColumn >= m_columns || m_currentStrand < 0 ||
        m_currentStrand >= m_document->getStrangCount())
        return;
    std::vector<int> media;
    riserMedia(media);
    CArray<COLORREF> colours;
    for (const int medium : media)
        colours.Add(SgCellTexts::mediumColourOf(medium, m_en806Mode));
    const int storeys = m_document->getStoreyCount();
    const int visible = std::min(m_rows, storeys - m_firstStorey);
    for (int i = 0; i < visible; ++i) {
        CSgSymbolButton* button = buttonAt(i, m_strandColumn);
        if (!button)
            continue;
        const SG::tStorey& storey = m_document->getStorey(i + m_firstStorey);
        const SG::tSection* section = m_currentStrand < storey.strands.GetSize()
                                          ? &storey.strands[m_currentStrand].Section
                                          : nullptr;
        button->clearLines();
        if (section && section->Length > 0)
            button->SetWindowText(SgCellTexts::sectionText(*section));
        else
            button->setLines(colours);
        // Sets the strand cells apart from symbol cells, which stay at 0 so that symbols can be
        // dropped on them.
        button->setOccupied(1);
        button->RedrawWindow();
    }
    const SG::tStrangData& data = m_document->strangData(m_currentStrand);
    // The row just above the last storey: with 3 storeys and no offset this is row 3. If it lies
    // outside the grid, buttonAt gives null and nothing is shown.
    if (CSgSymbolButton* top = buttonAt(storeys - m_firstStorey, m_strandColumn)) {
        top->clearLines();
        top->setOccupied(1);
        if (data.VentBlockName.IsEmpty()) {
            top->SetSlide(CString());
            CString number;
            number.Format("%d", m_currentStrand + 1);
            top->SetWindowText(number);
        } else {
            top->SetWindowText("");
            top->SetSlide(SgCellTexts::slideFile(m_slidesFolder, data.VentBlockName));
        }
        setCellTooltip(top, SgCellTexts::displayName(data.VentBlockName));
        top->RedrawWindow();
    }
    // In heating, the lowest cell also shows the strand's valve, as long as storey 0 is the first
    // row in view. This comes after the loop above because the valve replaces the text or lines
    // set there.
    if (m_document->getTrade() == CSgFiler::kHeating && m_firstStorey == 0 && storeys > 0)
        if (CSgSymbolButton* bottom = buttonAt(0, m_strandColumn)) {
            if (data.ValveType > 0) {
                bottom->SetWindowText("");
                bottom->clearLines();
            }
            static const char* const valves[] = {"H_STRV_Vert", "DIFFREG_Vert", "H_701_Vert"};
            // ValveType counts from 1, so type 2 takes the second name. Any other value clears the
            // slide, which also removes a valve that was shown before.
            bottom->SetSlide(data.ValveType >= 1 && data.ValveType <= 3
                                 ? m_slidesFolder + valves[data.ValveType - 1] + ".sld"
                                 : CString());
            setCellTooltip(bottom, SgCellTexts::strandTooltip(*m_document, m_currentStrand));
            bottom->RedrawWindow();
        }
}

void CDlgSchemeGenerator::paintAll()
{
    // The picture starts again: the dialog's face, the canvas's frame, then every row.
    mfc::MessageWindow::MoveWindow(0, 0, windowRect().Width(), windowRect().Height());
    CRect window;
    GetWindowRect(window);
    if (windowRect().Width() != window.Width() || windowRect().Height() != window.Height())
        mfc::MessageWindow::MoveWindow(0, 0, window.Width(), window.Height());
    CDC& dc = *GetDC();
    fillRect(dc, CRect(0, 0, window.Width(), window.Height()), kButtonFace);
    CPen frame(PS_SOLID, 1, kButtonBorder);
    CBrush face(kButtonFace);
    CPen* oldPen = dc.SelectObject(&frame);
    CBrush* oldBrush = dc.SelectObject(&face);
    const CRect canvasFrame = canvasRect();
    dc.Rectangle(&canvasFrame);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    for (int row = 0; row < m_rows; ++row)
        paintRow(row);
}

// Writes the dialog as one SVG picture. The base is the dialog's own picture with its plain
// controls painted in, and every visible symbol button follows as a nested SVG, so the buttons lie
// on top.
tvx::Status CDlgSchemeGenerator::writePicture(const std::string& path)
{
    paintAll();
    CDC& dc = *GetDC();
    // The dialog's own controls: the strand name field and the buttons with a caption.
    CRect edit;
    GetDlgItemRect(kStrandName, edit);
    if (const CWnd* name = GetDlgItem(kStrandName); name && name->IsWindowVisible()) {
        paintFace(dc, edit, 0xFFFFFF, name->GetWindowText(), m_cellFont);
    }
    for (const ControlSpec& spec : kControls) {
        const CWnd* control = GetDlgItem(spec.id);
        // Frames, scroll bars and edit fields are left out here; the one edit field has just been
        // painted with its text.
        if (!control || !control->IsWindowVisible() || spec.kind == Kind::Static ||
            spec.kind == Kind::Edit || spec.kind == Kind::Window)
            continue;
        CRect rect;
        GetDlgItemRect(spec.id, rect);
        const CString caption = withoutMnemonic(control->GetWindowText());
        if (spec.kind == Kind::CheckBox)
            paintCheckBox(dc, rect, IsDlgButtonChecked(spec.id) == BST_CHECKED, caption,
                          m_cellFont);
        else
            paintFace(dc, rect, kButtonFace, caption, m_cellFont);
    }
    // The palette's page list with the page shown.
    if (m_palette && m_palette->GetSafeHwnd() && m_palette->IsWindowVisible()) {
        CRect list;
        m_palette->GetDlgItemRect(CDlgSymbolToolbarBase::kPageList, list);
        // The list's rectangle is relative to the palette, so the palette's origin has to be added
        // before painting into the dialog's picture.
        list.OffsetRect(m_palette->origin().x, m_palette->origin().y);
        CString page;
        if (const auto* combo = static_cast<const CComboBox*>(
                m_palette->GetDlgItem(CDlgSymbolToolbarBase::kPageList));
            combo && combo->GetCurSel() >= 0)
            page = m_palette->pageText(combo->GetCurSel());
        paintFace(dc, list, 0xFFFFFF, page, m_cellFont);
    }

    std::string svg = dc.toSvg();
    // Cuts off the last closing tag so that the buttons can be appended inside the root element;
    // it is put back at the end.
    const auto close = svg.rfind("</svg>");
    if (close != std::string::npos)
        svg.erase(close);
    const auto addButton = [&](CSgSymbolButton* button) {
        if (!button || !button->GetSafeHwnd() || !button->IsWindowVisible())
            return;
        const CRect rect = button->windowRect();
        CDC face(rect.Width(), rect.Height());
        // A back colour of 0 stands for "none set", so the normal button face is used. A checked
        // button turns grey only in that case and otherwise keeps its own colour.
        COLORREF colour = button->GetBackColor() ? button->GetBackColor() : kButtonFace;
        if (button->GetCheck() == BST_CHECKED && colour == kButtonFace)
            colour = kSwitchedOn;
        // A button with a slide shows the slide alone, so its caption is left out of the face.
        const CString caption = button->GetSlide().IsEmpty() ? button->GetWindowText() : "";
        paintFace(face, CRect(0, 0, rect.Width(), rect.Height()), colour, caption, m_cellFont);
        svg += nestedSvg(face, rect.left, rect.top);
        // Redrawn first, so that the picture fetched in the next line is up to date. It goes over
        // the face just added.
        button->RedrawWindow();
        if (const CDC* picture = button->picture())
            svg += nestedSvg(*picture, rect.left, rect.top);
    };
    for (auto& row : m_cellButtons)
        for (auto& button : row)
            addButton(button.get());
    for (auto& button : m_strandButtons)
        addButton(button.get());
    if (m_palette)
        for (CSgSymbolButton* button : m_palette->buttons())
            addButton(button);
    svg += "</svg>\n";
    // Put in place whole: a failed write keeps an earlier picture.
    if (const tvx::Status written = host::dxf::writeFileAtomically(path, svg); !written)
        return tvx::Error{ERROR_WRITE_FAULT, written.error().message};
    return tvx::success();
}

// ---- Canvas operations ----

CString CDlgSchemeGenerator::trackMenu(basekit::CDynContextMenu& menu, int menuPosition,
                                       int& checkColumn)
{
    // Shows the menu and returns the decoded key of the chosen command. An empty key means that
    // nothing was chosen; the dialog is then redrawn and checkColumn stays 0.
    CPoint opened(-1, -1);
    const CString key =
        TvxKeyWordManager::DecodeKeyWord(menu.getCommandFromContextMenu(menuPosition == 1, opened));
    checkColumn = 0;
    if (key.IsEmpty()) {
        RedrawWindow();
        return key;
    }
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The cursor still stands where the entry was clicked, so its distance from the menu's left
    // edge tells whether the check column or the text was hit.
    if (cursor.x - opened.x < basekit::CDynContextMenu::kCheckColumnWidth)
        checkColumn = 1;
    return key;
}

// The path keeps a closing backslash, because paintStrandColumn appends the file name directly to
// it. Without an application or data folder it becomes a relative path.
void CDlgSchemeGenerator::setSlidesFolder()
{
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getStandardDataFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += "\\";
    m_slidesFolder = folder + "Symbol Toolbars\\" + getNetSymbolFolder(*m_document) + "\\Slides\\";
}

void CDlgSchemeGenerator::setCellTooltip(CWnd* cell, const CString& text)
{
    if (cell)
        AddTooltip(cell, text);
}

// Brings the whole canvas up to date for the current strand and scroll position. Rows are shown
// and emptied first, then pipes are painted, then cells filled, then the selection and the strand
// column laid over them. Each step overwrites or reads what an earlier one left, so their order
// has to stay.
void CDlgSchemeGenerator::refreshStrangCells()
{
    if (m_currentStrand < 0 || m_currentStrand >= m_document->getStrangCount())
        return;
    const int n = visibleRowCount();
    const int s0 = m_firstStorey;
    const int storeys = m_document->getStoreyCount();
    for (int i = 0; i < n; ++i) {
        // Shows one row more than there are storeys left, for the strand's top cell, while the
        // next line enables just the storeys. With 3 storeys, rows 0 to 3 are visible and rows 0
        // to 2 enabled.
        showRow(i, i <= storeys - s0);
        enableRow(i, i < storeys - s0);
        clearRow(i);
    }
    const SG::tStrangData& data = m_document->strangData(m_currentStrand);
    m_medium = SgCellTexts::tradeMedium(m_document->getTrade());
    m_mediumColour = SgCellTexts::mediumColourOf(m_medium, m_en806Mode);
    // The positions belong to the strand shown before, so the records go before paintRow fills
    // them again.
    m_painted.clear();
    CSgDrawing* drawing = m_document->getDrawing();
    try {
        for (int i = 0; i < n; ++i) {
            // Must come before the cells of this row, since radiators are judged by the line that
            // paintRow records for them.
            paintRow(i);
            const int f = i + s0;
            if (f >= storeys)
                break;
            if (!rowHasButtons(i))
                continue;
            for (int side = 0; side < 2; ++side) {
                SG::tStrangSide* record = sideOf(f, side);
                if (!record)
                    continue;
                for (SG::tSymbol& symbol : record->symbols) {
                    const SG::tSymbolPos position(f, m_currentStrand, side, symbol.slot);
                    const int column = columnOfPosition(position);
                    if (column < 0 || column >= m_columns || !symbol.hasBlockName())
                        continue;
                    CSgSymbolButton* cell = buttonAt(i, column);
                    if (!cell)
                        continue;
                    CString slide = SgCellTexts::slideFile(m_slidesFolder, symbol.BlockName);
                    CString tip = SgCellTexts::displayName(symbol.BlockName);
                    if (symbol.isType(SG::eRadiator)) {
                        const tPaintedSymbol* painted = paintedSymbol(position);
                        // A radiator that no pipe reaches, or just a line without length, is
                        // marked in yellow with a warning as its tooltip. A connected one shows
                        // its data as text and so gives up its slide.
                        if (!painted || painted->lineA.isPoint()) {
                            cell->SetWindowText("");
                            cell->SetBackColor(kYellow);
                            tip = translate("Falscher Anbindetyp");
                        } else {
                            cell->SetWindowText(SgCellTexts::radiatorCaption(symbol));
                            slide.Empty();
                            tip = SgCellTexts::radiatorTooltip(symbol);
                        }
                    } else if (symbol.ConsumUnitId > 0 &&
                               !(symbol.isType(SG::eFHManifold) && symbol.Pin > 0)) {
                        // Symbols of a usage unit take its colour, and the unit's name is added to
                        // the tooltip. Radiators do not get here because the branch above has
                        // dealt with them, and a manifold with a Pin above 0 is excluded.
                        cell->SetBackColor(SgCellTexts::usageUnitColour(symbol));
                        const int unit = m_document->findUsageUnit(symbol.ConsumUnitId);
                        if (unit >= 0 && !m_document->usageUnit(unit).name.IsEmpty())
                            tip += ", " + m_document->usageUnit(unit).name;
                    }
                    if (symbol.hasBlockClass(SG::kClassGas) && drawing &&
                        drawing->hasConsumerArmatures(symbol, m_medium)) {
                        CString mark;
                        mark.Format(" (%s)", translate("@Gas@mit TAE").GetString());
                        tip += mark;
                    }
                    cell->SetSlide(slide);
                    setCellTooltip(cell, tip);
                    // A symbol cell stays of kind 0 so that symbols can be dropped on it.
                    cell->RedrawWindow();
                }
            }
        }
    } catch (CSimpleException* e) {
        ReportException(e, kSource, __LINE__);
        e->Delete();
    }
    // clearRow has reset all back colours, so the selection has to be coloured anew once the cells
    // are filled.
    if (!m_selection.empty())
        colourSelection(1);
    const int top = storeys - s0;
    if (top >= 0 && top < n) {
        showRow(top, true);
        enableRow(top, false);
        if (!data.VentBlockName.IsEmpty())
            if (CSgSymbolButton* cell = buttonAt(top, m_strandColumn))
                cell->SetSlide(SgCellTexts::slideFile(m_slidesFolder, data.VentBlockName));
    }
    paintStrandColumn();
    if (CWnd* name = GetDlgItem(kStrandName)) {
        name->EnableWindow(TRUE);
        name->SetWindowText(data.Name);
        // The name field is centred below the strand while the view is not scrolled sideways. When
        // it is, the field stays where it was and does not wander with the strand column.
        if (m_hScrollPos == 0 && rowHasButtons(0) && m_strandColumn >= 0 &&
            m_strandColumn < m_columns) {
            CRect field, bar;
            GetDlgItemRect(kStrandName, field);
            GetDlgItemRect(kHScroll, bar);
            const CRect cell = SgCanvas::cellRect(canvasRect(), 0, m_strandColumn);
            const int width = field.Width();
            const int height = field.Height();
            field.left = cell.CenterPoint().x - width / 2;
            field.right = field.left + width;
            field.top = bar.bottom + 3;
            field.bottom = field.top + height;
            MoveControl(kStrandName, field);
        }
    }
    // Stored with the scheme, so resetStrangView can return to this strand.
    m_document->settings.ActualStrangInd = m_currentStrand;
}

// Shows the current strand from its unscrolled position. The marks are cleared while
// m_strandColumn still names the old column, and the range is computed last, from the new strand's
// extent.
void CDlgSchemeGenerator::rebuildStrangView()
{
    clearColumnMarks(m_strandColumn);
    m_hScrollPos = 0;
    m_hBar.pos = 0;
    m_strandColumn = m_baseColumn;
    refreshStrangCells();
    updateHScrollRange();
}

// Sets up the view for a document whose contents were replaced. The slides folder depends on the
// net and is therefore renewed first. A document without strands leaves an empty, disabled canvas
// and a current strand of -1.
void CDlgSchemeGenerator::resetStrangView()
{
    setSlidesFolder();
    if (m_document->getStrangCount() == 0) {
        m_currentStrand = -1;
        for (const int id : {kStrandName, kHScroll, kVScroll})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(FALSE);
        SetDlgItemText(kStrandName, "");
        for (int row = 0; row < m_rows; ++row) {
            showRow(row, false);
            enableRow(row, false);
        }
        clearColumnMarks(m_strandColumn);
        layoutStrangBar();
        return;
    }
    const int wanted = m_document->settings.ActualStrangInd;
    // The stored index may not fit the document any more; anything outside the range falls back to
    // the first strand.
    m_currentStrand = wanted >= 0 && wanted < m_document->getStrangCount() ? wanted : 0;
    // The grid exists before the first row is shown.
    if (m_rows == 0)
        layoutRow(0);
    rebuildStrangView();
    layoutStrangBar();
    updateVScrollRange();
    // The cells were filled before the vertical range was worked out, so a view that does not
    // begin at storey 0 is filled once more.
    if (m_firstStorey != 0)
        refreshStrangCells();
}

// The check mark is moved by hand from the old button to the new one, since the bar is not laid
// out again here. An index out of range is ignored.
void CDlgSchemeGenerator::selectStrang(int strand)
{
    if (strand < 0 || strand >= m_document->getStrangCount())
        return;
    if (CSgSymbolButton* old = strandButton(m_currentStrand))
        old->SetCheck(BST_UNCHECKED);
    m_currentStrand = strand;
    if (CSgSymbolButton* current = strandButton(strand))
        current->SetCheck(BST_CHECKED);
    rebuildStrangView();
}

// Showing a row lays it out first, which creates missing buttons; hiding a row that has none does
// nothing. In both cases the back colours are reset, so colours must be applied afterwards.
void CDlgSchemeGenerator::showRow(int row, bool show)
{
    if (show)
        layoutRow(row);
    if (!rowHasButtons(row))
        return;
    for (auto& button : m_cellButtons[row])
        if (button) {
            button->ShowWindow(show ? SW_SHOW : SW_HIDE);
            button->SetBackColor(0);
            button->RedrawWindow();
        }
}

void CDlgSchemeGenerator::layoutStrangBar()
{
    const int count = m_document->getStrangCount();
    const CRect area = canvasRect();
    CRect name;
    GetDlgItemRect(kStrandName, name);
    int pitch = 63, width = 60, gap = 3;
    // The row of buttons is centred on the name field. Five strands take 5 * 63 - 3 = 312 pixels
    // and start 156 left of the centre.
    int left = name.CenterPoint().x - (count * 63 - 3) / 2;
    // Too many strands for the canvas are squeezed together. At template size it is 687 pixels
    // wide, so 11 strands, which need 693, get a pitch of 62 and a width of 60, starting at the
    // left edge.
    if (count > 0 && count * 63 > area.Width()) {
        pitch = area.Width() / count;
        width = pitch - 2;
        gap = 2;
        left = area.left;
    }
    const int top = name.bottom + gap;
    for (int k = 0; k < count; ++k) {
        if (static_cast<int>(m_strandButtons.size()) <= k)
            m_strandButtons.resize(static_cast<std::size_t>(k) + 1);
        auto& button = m_strandButtons[k];
        if (!button) {
            button = std::make_unique<CSgSymbolButton>();
            CString controlName;
            controlName.Format("Strang%d", k + 1);
            makeButton(*button, m_nextControlId++, controlName, CRect());
            button->setNoDrag(1);
            // The handler captures the strand number for good. That holds because the button at
            // index k is reused for strand k, and surplus buttons are hidden and not removed.
            const int strand = k;
            setClickHandler(button->GetDlgCtrlID(), [this, strand] { selectStrang(strand); });
        }
        button->MoveWindow(left + k * pitch, top, width, 20);
        button->SetCheck(k == m_currentStrand ? BST_CHECKED : BST_UNCHECKED);
        button->ShowWindow(SW_SHOW);
        CString caption;
        caption.Format("%d", k + 1);
        button->SetWindowText(caption);
        button->RedrawWindow();
        setCellTooltip(button.get(), SgCellTexts::strandTooltip(*m_document, k));
    }
    for (std::size_t k = static_cast<std::size_t>(count); k < m_strandButtons.size(); ++k)
        if (m_strandButtons[k])
            m_strandButtons[k]->ShowWindow(SW_HIDE);
    // The two buttons for new strands sit directly at the ends of the bar and so move whenever the
    // number of strands changes.
    CRect leftButton, rightButton;
    GetDlgItemRect(kNewStrandLeft, leftButton);
    GetDlgItemRect(kNewStrandRight, rightButton);
    const int height = leftButton.Height();
    MoveControl(kNewStrandLeft, CRect(left - gap - 20, top, left - gap, top + height));
    const int end = left + (count - 1) * pitch + width;
    MoveControl(kNewStrandRight, CRect(end + gap, top, end + gap + 20, top + height));
}

// Colours the selected cells of the current strand for flag 1 and gives them back their normal
// colour for flag 0. To undo a selection, call it with 0 before m_selection is emptied, as it
// finds the cells through that list.
void CDlgSchemeGenerator::colourSelection(int flag)
{
    for (const SG::tSymbolPos& position : m_selection) {
        if (position.strand != m_currentStrand || position.storey < 0 ||
            position.storey >= m_document->getStoreyCount())
            continue;
        CSgSymbolButton* cell = buttonOfPosition(position);
        if (!cell)
            continue;
        COLORREF colour = flag == 1 ? m_selectionColour : 0;
        if (const SG::tSymbol* symbol = m_document->findSymbolAt(position)) {
            const tPaintedSymbol* painted = paintedSymbol(position);
            // The yellow warning of an unconnected radiator wins over the selection colour, so
            // selecting it does not hide the problem.
            if (flag == 1 && symbol->isType(SG::eRadiator) &&
                (!painted || painted->lineA.isPoint()))
                colour = kYellow;
            if (flag == 0 && symbol->ConsumUnitId > 0)
                colour = SgCellTexts::usageUnitColour(*symbol);
        }
        cell->SetBackColor(colour);
        cell->RedrawWindow();
    }
}

// Brings a place of the scheme into focus for the given time, switching strands if needed. A
// position with a strand but no slot leads to the strand's cell in row 0. A position outside the
// visible grid has no button and is passed over.
void CDlgSchemeGenerator::focusPosition(const SG::tSymbolPos& position, int ms)
{
    if (position.strand >= 0 && position.strand < m_document->getStrangCount() &&
        position.strand != m_currentStrand) {
        m_currentStrand = position.strand;
        rebuildStrangView();
        layoutStrangBar();
    }
    CSgSymbolButton* cell = nullptr;
    if (position.storey >= 0 && position.strand >= 0 &&
        (position.side == 0 || position.side == 1) && position.slot >= 0)
        cell = buttonAt(position.storey - m_firstStorey, columnOfPosition(position));
    else if (position.strand >= 0 && position.slot < 0)
        cell = buttonAt(0, m_strandColumn);
    if (cell)
        cell->WaitForModalDialog(1, ms);
}

void CDlgSchemeGenerator::focusDrawError()
{
    // The engine keeps the position at which drawing failed, so this has to be called before
    // another attempt.
    if (CSgDrawing* drawing = m_document->getDrawing())
        focusPosition(drawing->failedPosition, 5000);
}

void CDlgSchemeGenerator::createSymbolPalette()
{
    CRect area;
    GetDlgItemRect(kPaletteFrame, area);
    // A frame without area has no room for the palette, so an existing one is left where it is.
    if (area.IsRectEmpty())
        return;
    // The palette is created once; later calls, as from OnSizeChanged, just fit it into the frame
    // again. After a failure the pointer is cleared, so the tests for a missing palette elsewhere
    // keep working.
    if (!m_palette || !m_palette->GetSafeHwnd()) {
        m_palette = std::make_unique<CDlgSgSymbols>(this);
        if (!m_palette->Create(CDlgSgSymbols::IDD, this)) {
            m_palette.reset();
            return;
        }
    }
    m_palette->ShowWindow(SW_SHOW);
    m_palette->placeIn(area);
}

// Sorts by slot alone, from the strand outwards. Positions of equal slot but different storey or
// side may come out in any order.
void CDlgSchemeGenerator::sortSelectionBySlot(std::vector<SG::tSymbolPos>& positions)
{
    std::sort(positions.begin(), positions.end(),
              [](const SG::tSymbolPos& a, const SG::tSymbolPos& b) { return a.slot < b.slot; });
}

void CDlgSchemeGenerator::readStoreysFromBuilding()
{
    // The scheme's storey i is the drawing's i-th storey from below; scheme storeys above the
    // drawing's highest keep their values.
    const std::vector<tvxGeschossRecord> records =
        frame3d::storeysByHeight(host::db::workingDatabase());
    for (int i = 0; i < m_document->getStoreyCount(); ++i) {
        if (i >= static_cast<int>(records.size()))
            break;
        const tvxGeschossRecord* record = &records[static_cast<std::size_t>(i)];
        SG::tStorey& storey = m_document->getStorey(i);
        // Name and key are taken over in any case, whereas the three measures below fall back to
        // the scheme's own value when they cannot be converted.
        storey.Name = record->designation;
        storey.LayerKey = record->layerKey;
        // The drawing's measures are as its file has them: one that is no whole millimetre
        // count the scheme can hold leaves the scheme's own.
        storey.Height = plantools::app::truncatedInt(record->height, storey.Height);
        storey.Bodenaufbau = plantools::app::truncatedInt(record->floorBuildUp, storey.Bodenaufbau);
        storey.Abhangdecke =
            plantools::app::truncatedInt(record->suspendedCeiling, storey.Abhangdecke);
    }
}

void CDlgSchemeGenerator::selectPalettePage()
{
    if (!m_palette || !m_palette->GetSafeHwnd())
        return;
    int page = m_document->settings.PageInd;
    // A negative index means that no page was kept. Sanitary then opens page 1 if the EN 806 mode
    // is on and HmVersionIs confirms neither 5 nor 6, and page 0 otherwise. The other trades come
    // to page 0 through the lower limit below.
    if (m_document->getTrade() == CSgFiler::kSanitary && page < 0)
        page = !HmVersionIs(5) && !HmVersionIs(6) && m_en806Mode ? 1 : 0;
    // The filter is set before the page is selected, so the index refers to the pages of this
    // trade.
    m_palette->setTradeFilter(m_document->getTradeKey(), m_document->getGeneratorName());
    m_palette->SelectPage(std::max(page, 0));
}

bool CDlgSchemeGenerator::checkStoreyHeights()
{
    for (int i = 0; i < m_document->getStoreyCount(); ++i) {
        const SG::tStorey& storey = m_document->storey(i);
        // Zero is the only height refused. The check stops at the first such storey and names it,
        // so several faults are reported one after another.
        if (storey.Height != 0)
            continue;
        CString text;
        text.Format(translate("Fehler in '%s'.\nHöhe muss ungleich Null sein.").GetString(),
                    storey.Name.GetString());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// ---- The command ----

void schemeGeneratorCommand()
{
    // A reference to the shared setting and not a copy: the dialog reads the same value again
    // through requestedSchemeNetType while it runs.
    int& netType = plantools::app::requestedSchemeNetType();
    // A choice of a desktop button is used by this run only, whatever becomes of it.
    struct ResetNetType {
        int& value;
        // Works on every way out of the function, early returns and exceptions included, so the
        // next run does not inherit the net type.
        ~ResetNetType() { value = -1; }
    } reset{netType};

    TARVEXVARS* store = plantools::app::settingsStore();
    // Without a settings store the value can never be 1, so the command ends with the same message
    // as in a drawing of another type.
    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0x7FFFFFFF) : 0x7FFFFFFF;
    if (drawingType != 1) {
        AfxMessageBox(translate("Der Schemagenerator funktioniert nur in Schemazeichnungen.\n"
                                "Bitte stellen Sie zunächst den Zeichnungstyp um."),
                      MB_ICONWARNING);
        return;
    }
    if (netType == -1) {
        const CString trade =
            tvxGewerkeManager::instance().getActDictkuerzel(host::db::workingDatabase());
        // The first letter of the drawing's trade key decides the net when no button chose one. An
        // empty or unknown key ends the command without a message.
        const int fromTrade = trade.IsEmpty() ? -1 : getTradeFromLetter(trade.Left(1));
        if (fromTrade < 0)
            return;
        netType = fromTrade;
    }
    // The dialog's resources are looked up in this module while it is open. The former handle is
    // put back when the function is left, by whichever way.
    const HINSTANCE previous = AfxGetResourceHandle();
    if (HINSTANCE own = plantools::app::moduleInstance())
        AfxSetResourceHandle(own);
    struct RestoreResource {
        HINSTANCE handle;
        ~RestoreResource() { AfxSetResourceHandle(handle); }
    } restore{previous};

    // Declared before the dialog, which holds a plain pointer to it, so the document is destroyed
    // last even if DoModal throws.
    CSgFiler document;
    auto dialog = std::make_unique<CDlgSchemeGenerator>(&document, nullptr);
    dialog->DoModal();
    netType = -1;
    dialog.reset();
}

CWnd* createSchemeGeneratorWindow(CSgFiler* document, CWnd* parent)
{
    // Creates the dialog without a modal loop. On success ownership passes to the caller with the
    // returned pointer, and the document must live as long as the window; if creation fails, the
    // dialog is deleted here and null returned.
    auto dialog = std::make_unique<CDlgSchemeGenerator>(document, parent);
    if (!dialog->Create(CDlgSchemeGenerator::IDD, parent))
        return nullptr;
    return dialog.release();
}
