// The scheme generator's canvas under the mouse and the keys: clicks and the selection of symbol
// cells, the rubber band, the Delete key, the pipe lines under the cursor, and what a drop of a
// dragged cell, strand cell or palette symbol does to the scheme.
#include "plantools/SchemeGenerator/editor/CDlgSchemeGenerator.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSection.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbolProps.h"
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/SchemeGenerator/CSgUndoManager.h"
#include "plantools/SchemeGenerator/SgDataBlocks.h"
#include "plantools/SchemeGenerator/SgSymbol.h"
#include "plantools/SchemeGenerator/editor/CDlgSgSymbols.h"
#include "plantools/SchemeGenerator/editor/CSgSymbolButton.h"
#include "plantools/SchemeGenerator/editor/SgCellTexts.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/CDlgHeizkoerper.h"

#include "platform/basekit/CNode.h"
#include "platform/basekit/LoadBesideModule.h"
#include "platform/basekit/ReportException.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CException.h"
#include "platform/planlib/CDlgWohnungsstation.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Turns mouse, key and scripted input into edits of the scheme document and its selection.
// Commands from the buttons go through onCellCommand or onContextMenu, while a press on the bare
// dialog is tested against the painted pipe lines first and otherwise starts the rubber band.
// Drops go to onStrandCellDrop or onSymbolDrop, and the latter hands over to paletteDrop or
// selectionDrop depending on where the symbol came from. The drop and Delete handlers take a
// snapshot before touching the document and commit afterwards, so that order has to stay. The
// selection is a list of symbol positions, not of buttons, and the hover members link the
// highlighted line to the section dialog.
constexpr UINT_PTR kSgEditTimerScrollLeft = 1494;
constexpr UINT_PTR kSgEditTimerScrollRight = 1495;
// The planning library as this build names it; it is shipped beside this module.
constexpr const char* kSgEditPlanLibrary = "planlib_140x64.dll";

// The high bit of GetKeyState says whether the key is down; the low bit only holds the toggle
// state and is masked out.
bool sgEditKeyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// A slot record can exist without a block name and then counts as empty, so finding the slot is
// not enough.
bool sgEditHoldsSymbol(const SG::tStrangSide& side, int slot)
{
    const int index = side.findSlot(slot);
    return index >= 0 && side.symbols[index].hasBlockName();
}

// The slot after the last one that holds a symbol; 0 for an empty side.
int sgEditSlotAfterLast(const SG::tStrangSide& side)
{
    // Slots need not be contiguous and records without a block name are passed over: symbols in
    // slots 0 and 2 and an empty record in slot 5 give 3. Starting at -1 makes an empty side yield
    // 0.
    int last = -1;
    for (const SG::tSymbol& symbol : side.symbols)
        if (symbol.hasBlockName())
            last = std::max(last, static_cast<int>(symbol.slot));
    return last + 1;
}

// Used when a symbol ends up on the other side of the strand from the one it was dragged from, so
// that its connection mode faces the right way.
void sgEditMirror(SG::tSymbol& symbol)
{
    symbol.setConnMode(SG::mirrorConnMode(symbol.ConnMode));
}

// "x,y" in client pixels.
bool sgEditParsePoint(const std::string& text, CPoint& point)
{
    // Each strtol must consume at least one character, and nothing may follow the second number:
    // "12,34" is accepted, while "12 ,34", ",34" and "12,34px" are refused. The output point is
    // written only on success.
    char* end = nullptr;
    const long x = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != ',')
        return false;
    const char* rest = end + 1;
    const long y = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0')
        return false;
    point = CPoint(static_cast<int>(x), static_cast<int>(y));
    return true;
}

} // namespace

// The position is a function-local static, so one value is shared by all instances of the dialog
// and outlives each of them.
SG::tSymbolPos& CDlgSchemeGenerator::sectionEditPosition()
{
    static SG::tSymbolPos position;
    return position;
}

// Line numbers follow hitSymbolLine: 1 stands for a symbol's lineA and 0 for its lineB. The -1
// that highlightSymbolLines takes for both lines is not meant to be stored here.
int& CDlgSchemeGenerator::sectionEditLine()
{
    static int line = 1;
    return line;
}

// ---- Clicks and selection ----

void CDlgSchemeGenerator::clearSelection()
{
    // The colour has to be reset while the positions are still listed; after the clear nothing
    // would tell which cells to repaint.
    colourSelection(0);
    m_selection.clear();
}

// Strand buttons are handled first and ignore the modifier keys. For a symbol cell, Ctrl toggles
// it, Shift extends the selection, and a plain click drops the selection and opens the symbol
// menu.
void CDlgSchemeGenerator::onCellCommand(int id)
{
    m_lastCommandId = id;
    const int strand = strandButtonIndex(id);
    if (strand >= 0) {
        selectStrang(strand);
        return;
    }
    int row = 0, column = 0;
    if (!cellOfControl(id, row, column))
        return;
    SG::tSymbolPos position;
    // A grid cell need not be a symbol position. When it is not, Ctrl and Shift are ignored and
    // the click goes on to the menu call at the end.
    const bool symbolCell = positionOfCell(row, column, position);
    CSgSymbolButton* cell = buttonAt(row, column);
    // Ctrl works on the position whether or not it holds a symbol, and even if no button shows it;
    // the button is only recoloured when there is one.
    if (symbolCell && sgEditKeyHeld(VK_CONTROL)) {
        const auto at = std::find(m_selection.begin(), m_selection.end(), position);
        if (at == m_selection.end()) {
            m_selection.push_back(position);
            if (cell)
                cell->SetBackColor(m_selectionColour);
        } else {
            m_selection.erase(at);
            if (cell)
                cell->SetBackColor(0);
        }
        if (cell)
            cell->RedrawWindow();
        return;
    }
    if (symbolCell && sgEditKeyHeld(VK_SHIFT)) {
        if (m_selection.empty()) {
            m_selection.push_back(position);
        } else {
            // The entry added last is the anchor. A range is built only within the same storey,
            // strand and side; a Shift click elsewhere leaves the selection as it is.
            const SG::tSymbolPos last = m_selection.back();
            if (last.storey == position.storey && last.strand == position.strand &&
                last.side == position.side && last.slot != position.slot) {
                const int from = std::min(last.slot, position.slot);
                const int to = std::max(last.slot, position.slot);
                // With the anchor in slot 2 and a click on slot 5, slots 3, 4 and 5 are added,
                // empty ones included, and 2 is not doubled. Slots are appended in ascending
                // order, and the next Shift click extends from whichever was appended last.
                for (int slot = from; slot <= to; ++slot) {
                    const SG::tSymbolPos add(position.storey, position.strand, position.side, slot);
                    if (std::find(m_selection.begin(), m_selection.end(), add) == m_selection.end())
                        m_selection.push_back(add);
                }
            }
        }
        colourSelection(1);
        return;
    }
    // There is no return after the clearing: the same click also opens the menu of the cell.
    if (!m_selection.empty())
        clearSelection();
    showSymbolMenu(row, column);
}

void CDlgSchemeGenerator::onContextMenu(int id)
{
    const int strand = strandButtonIndex(id);
    if (strand >= 0) {
        showStrangMenu(strand);
        return;
    }
    int row = 0, column = 0;
    if (!cellOfControl(id, row, column))
        return;
    // The strand's own column stands for the whole storey, so it gets the storey menu. Other cells
    // get the symbol menu only if a button exists there.
    if (column == m_strandColumn)
        showStoreyMenu(row);
    else if (buttonAt(row, column))
        showSymbolMenu(row, column);
}

// A strand index from 0 up opens the section of that strand. A negative value means the symbol
// line under the cursor, taken from m_hoverSymbol and m_hoverLine, so the caller must set both
// first.
void CDlgSchemeGenerator::openSectionDialog(int strand)
{
    CDlgSgSection dialog(m_document, this);
    if (strand >= 0) {
        dialog.setStrand(strand, 0);
    } else {
        sectionEditPosition() = m_hoverSymbol;
        sectionEditLine() = m_hoverLine;
    }
    const INT_PTR result = dialog.DoModal();
    // Leaving the dialog without OK still counts as an edit if it reports a change; only an
    // unchanged, cancelled dialog skips the refresh.
    if (result != IDOK && !dialog.changed())
        return;
    // Only the hover mark that belongs to the edited line is forgotten.
    if (strand >= 0)
        m_hoverConnector = -1;
    else
        m_hoverSymbol.reset();
    m_document->modified = 1;
    refreshStrangCells();
}

// Returns true only when the key was used, which needs Delete and a non-empty selection; otherwise
// the caller may go on handling the key.
bool CDlgSchemeGenerator::onKeyDown(int key)
{
    if (key != VK_DELETE || m_selection.empty())
        return false;
    snapshotBefore();
    for (auto at = m_selection.rbegin(); at != m_selection.rend(); ++at) {
        // Selected positions are not tied to the document's present size, so each is checked
        // before it is used to look up a strand side.
        if (at->storey < 0 || at->storey >= m_document->getStoreyCount() || at->strand < 0 ||
            at->strand >= m_document->getStrangCount() || (at->side != 0 && at->side != 1))
            continue;
        m_document->getStrangSide(*at).removeSlot(at->slot, false);
    }
    clearSelection();
    updateHScrollRange();
    commitChange();
    refreshStrangCells();
    return true;
}

// ---- Pipe lines under the cursor ----

bool CDlgSchemeGenerator::lineHit(const tLine& line, CPoint point)
{
    // A line is hit up to 2 pixels to either side, with its end points excluded. For a vertical
    // line at x = 100 from y = 50 to 80, (102,60) hits, while (103,60) and (100,50) do not.
    // Slanted lines and lines of zero length are never hit.
    if (line.x1 == line.x2 && line.y1 != line.y2)
        return std::abs(line.x1 - point.x) < 3 && point.y > std::min(line.y1, line.y2) &&
               point.y < std::max(line.y1, line.y2);
    if (line.y1 == line.y2 && line.x1 != line.x2)
        return std::abs(line.y1 - point.y) < 3 && point.x > std::min(line.x1, line.x2) &&
               point.x < std::max(line.x1, line.x2);
    return false;
}

// Searches only the current strand, from storey 0 upwards and side 0 before side 1, and stops at
// the first hit. The output arguments stay untouched when nothing is hit.
bool CDlgSchemeGenerator::hitSymbolLine(CPoint point, SG::tSymbolPos& position, int& line) const
{
    if (m_currentStrand < 0 || m_currentStrand >= m_document->getStrangCount())
        return false;
    for (int storey = 0; storey < m_document->getStoreyCount(); ++storey) {
        const SG::tStorey& record = m_document->storey(storey);
        // Each storey keeps its own strand array, so its size is checked here besides the
        // document's strand count.
        if (m_currentStrand >= record.strands.GetSize())
            continue;
        for (int side = 0; side < 2; ++side)
            for (const SG::tSymbol& symbol : record.strands[m_currentStrand].sides[side].symbols) {
                const SG::tSymbolPos at(storey, m_currentStrand, side, symbol.slot);
                const tPaintedSymbol* painted = paintedSymbol(at);
                if (!painted)
                    continue;
                // Where both lines of a symbol are within reach, lineA wins and is reported as 1.
                const bool a = lineHit(painted->lineA, point);
                if (a || lineHit(painted->lineB, point)) {
                    position = at;
                    line = a ? 1 : 0;
                    return true;
                }
            }
    }
    return false;
}

bool CDlgSchemeGenerator::hitConnectorLine(CPoint point, int& index) const
{
    for (int i = 0; i < 2; ++i)
        if (lineHit(m_connectorLines[i], point)) {
            index = i;
            return true;
        }
    return false;
}

// Draws straight onto the dialog outside of painting, dotted for on and solid for off. The colour
// comes from m_mediumColour, which callers have to set beforehand.
void CDlgSchemeGenerator::drawHighlight(const tLine& line, bool on)
{
    CDC& dc = *GetDC();
    CPen pen(on ? PS_DOT : PS_SOLID, 1, m_mediumColour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(line.x1, line.y1);
    dc.LineTo(line.x2, line.y2);
    // The old pen goes back before the local pen is destroyed, because GDI does not delete a pen
    // that is still selected.
    dc.SelectObject(old);
}

void CDlgSchemeGenerator::highlightSymbolLines(const SG::tSymbolPos& position, int line, bool on)
{
    try {
        if (on && m_hoverSymbol.isValid() && !(m_hoverSymbol == position))
            highlightSymbolLines(m_hoverSymbol, -1, false);
        m_hoverSymbol = on ? position : SG::tSymbolPos();
        const tPaintedSymbol* painted = paintedSymbol(position);
        if (!painted)
            return;
        // Medium and colour are worked out again at each highlight, as the document's trade
        // decides them and drawHighlight reads the member.
        m_medium = SgCellTexts::tradeMedium(m_document->getTrade());
        m_mediumColour = SgCellTexts::mediumColourOf(m_medium, m_en806Mode);
        if (line == -1 || line == 1)
            drawHighlight(painted->lineA, on);
        if (line == -1 || line == 0)
            drawHighlight(painted->lineB, on);
    } catch (CException* e) {
        ReportException(e, kSource, __LINE__);
        // The exception arrives as a pointer, and the handler that ends it has to release it with
        // Delete.
        e->Delete();
    }
}

void CDlgSchemeGenerator::highlightConnector(int index, bool on)
{
    // Only two connector lines exist, so other indexes are ignored before the array is read.
    if (index < 0 || index > 1)
        return;
    try {
        m_medium = SgCellTexts::tradeMedium(m_document->getTrade());
        m_mediumColour = SgCellTexts::mediumColourOf(m_medium, m_en806Mode);
        drawHighlight(m_connectorLines[index], on);
        m_hoverConnector = on ? index : -1;
    } catch (CException* e) {
        ReportException(e, kSource, __LINE__);
        e->Delete();
    }
}

// ---- Mouse on the dialog ----

void CDlgSchemeGenerator::onLButtonDown(CPoint point)
{
    SG::tSymbolPos position;
    int line = 0;
    int connector = -1;
    if (hitSymbolLine(point, position, line)) {
        sectionEditPosition() = position;
        sectionEditLine() = line;
        // Must run before openSectionDialog(-1): it stores the position in m_hoverSymbol, from
        // which the dialog's position is taken. m_hoverLine is set separately, since the highlight
        // does not record it.
        highlightSymbolLines(position, line, true);
        m_hoverLine = line;
        openSectionDialog(-1);
        return;
    }
    if (hitConnectorLine(point, connector)) {
        // Connector 0 leads to the strand before the current one, connector 1 belongs to the
        // current strand itself: with strand 3 shown they open 2 and 3. On strand 0, connector 0
        // gives -1 and the click is ignored, which also keeps -1 from being taken as the symbol
        // line case.
        const int strand = connector == 0 ? m_currentStrand - 1 : m_currentStrand;
        if (strand < 0 || strand >= m_document->getStrangCount())
            return;
        highlightConnector(connector, true);
        openSectionDialog(strand);
        return;
    }
    if (m_bandActive || !canvasRect().PtInRect(point))
        return;
    m_bandStart = point;
    m_bandActive = true;
    // With the mouse captured, moves and the release still arrive here when the cursor leaves the
    // dialog. onLButtonUp gives the capture back.
    SetCapture(reinterpret_cast<HWND>(static_cast<CWnd*>(this)));
}

void CDlgSchemeGenerator::paintBand(CPoint to)
{
    // The canvas painted again stands for the saved image; the band goes over it.
    RedrawWindow();
    CDC& dc = *GetDC();
    CPen pen(PS_DOT, 1, 0x000000);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(m_bandStart.x, m_bandStart.y);
    dc.LineTo(to.x, m_bandStart.y);
    dc.LineTo(to.x, to.y);
    dc.LineTo(m_bandStart.x, to.y);
    dc.LineTo(m_bandStart.x, m_bandStart.y);
    dc.SelectObject(old);
}

// While a band is being drawn, the moves only repaint it and no pipe line is tested or
// highlighted.
void CDlgSchemeGenerator::onMouseMove(CPoint point)
{
    if (m_bandActive) {
        paintBand(point);
        return;
    }
    SG::tSymbolPos position;
    int line = 0;
    int connector = -1;
    const bool onSymbol = hitSymbolLine(point, position, line);
    // Symbol lines take precedence, as in onLButtonDown, so what lights up is what a click would
    // open.
    const bool onConnector = !onSymbol && hitConnectorLine(point, connector);
    if (onSymbol)
        highlightSymbolLines(position, line, true);
    else if (onConnector)
        highlightConnector(connector, true);
    if (!onSymbol && m_hoverSymbol.isValid())
        highlightSymbolLines(m_hoverSymbol, -1, false);
    else if (!onConnector && m_hoverConnector >= 0)
        highlightConnector(m_hoverConnector, false);
}

void CDlgSchemeGenerator::onLButtonUp(CPoint point)
{
    // A release without a band, for instance after a click on a pipe line opened the dialog,
    // changes nothing.
    if (!m_bandActive)
        return;
    m_bandActive = false;
    ReleaseCapture();
    RedrawWindow();
    if (!sgEditKeyHeld(VK_CONTROL) && !m_selection.empty())
        clearSelection();
    // The band can be pulled in any direction, so its corners are put in order: from (200,150) to
    // (50,40) gives left 50, top 40, right 200, bottom 150.
    CRect band(std::min(m_bandStart.x, point.x), std::min(m_bandStart.y, point.y),
               std::max(m_bandStart.x, point.x), std::max(m_bandStart.y, point.y));
    // A press and release on the same spot gives an empty band. The old selection has been cleared
    // by then unless Ctrl is held, so a plain click on the bare canvas deselects.
    if (band.IsRectEmpty())
        return;
    const int storeys = m_document->getStoreyCount();
    // Rows count from the first visible storey: with 6 storeys, m_firstStorey 2 and 10 rows, only
    // rows 0 to 3 are visited.
    for (int row = 0; row < storeys - m_firstStorey && row < m_rows; ++row) {
        if (!rowHasButtons(row))
            continue;
        for (int column = 0; column < m_columns; ++column) {
            CSgSymbolButton* cell = buttonAt(row, column);
            if (!cell)
                continue;
            const CRect rect = cell->windowRect();
            // Partial overlap is enough; rectangles that merely share an edge do not count.
            if (rect.right <= band.left || band.right <= rect.left || rect.bottom <= band.top ||
                band.bottom <= rect.top)
                continue;
            SG::tSymbolPos position;
            if (!positionOfCell(row, column, position) ||
                std::find(m_selection.begin(), m_selection.end(), position) != m_selection.end())
                continue;
            // Unlike Ctrl and Shift clicks, the band takes only cells that really hold a symbol.
            const SG::tStrangSide* side = sideOf(position.storey, position.side);
            if (side && sgEditHoldsSymbol(*side, position.slot))
                m_selection.push_back(position);
        }
    }
    colourSelection(1);
}

// ---- Drag and drop ----

int CDlgSchemeGenerator::acceptsDropAt(POINT screen) const
{
    // Without rows or columns there is no grid to measure, and the answer is the same 0 as for a
    // point inside it.
    if (m_rows == 0 || m_columns == 0)
        return 0;
    const CPoint point(screen.x - windowRect().left, screen.y - windowRect().top);
    const CRect canvas = canvasRect();
    const int topRow = std::min(m_document->getStoreyCount(), m_rows - 1);
    const CRect first = SgCanvas::cellRect(canvas, 0, 0);
    const CRect last = SgCanvas::cellRect(canvas, 0, m_columns - 1);
    const CRect top = SgCanvas::cellRect(canvas, topRow, 0);
    // The grid spans from the first to the last column and from the highest usable row down to the
    // canvas bottom. Points inside give 0 and points outside give 1.
    const CRect grid(first.left, top.top, last.right, canvas.bottom);
    return grid.PtInRect(point) ? 0 : 1;
}

// The target keeps its own slot number, which is what allows a symbol to be written into a slot
// that was just inserted or found.
void CDlgSchemeGenerator::assignSymbol(const SG::tSymbol& source, SG::tSymbol& target)
{
    SG::tSymbol::assignKeepSlot(target, source);
}

// Defaults are written only to a symbol without a data block, so one that brings its own values
// keeps them.
void CDlgSchemeGenerator::initManifoldData(SG::tSymbol& symbol)
{
    if (symbol.getDataBlock())
        return;
    tFbhVerteilerData& data = *symbol.getFHManifoldData();
    data.valid = 1;
    data.circuits = 8;
    data.reserved212 = 0;
    data.connections = 16;
}

void CDlgSchemeGenerator::initRadiatorData(SG::tSymbol& symbol)
{
    if (symbol.getDataBlock())
        return;
    // A new radiator starts as the user's last one.
    readRadiatorDataVars(*symbol.getRadiatorData(), symbol.ConnSetName);
}

std::unique_ptr<basekit::CNode> CDlgSchemeGenerator::chooseFlatStation(const CString& stationText)
{
    HMODULE own = plantools::app::moduleInstance();
    // If the module handle was not recorded, the address of a function in this code identifies the
    // module, whose folder is where the planning library is looked for.
    if (!own)
        own = win::moduleFromAddress(reinterpret_cast<const void*>(&sgEditKeyHeld));
    HMODULE library = loadLibraryBesideModule(kSgEditPlanLibrary, own, CString(), 0);
    // A library that cannot be loaded gives no station, and setupDroppedSymbol then refuses the
    // drop.
    if (!library)
        return nullptr;
    basekit::CNode param("Param");
    param.AddLeaf("SchemeNetType", m_document->getTrade());
    // An earlier station, given as text, goes to the dialog as a child of the parameters. Text
    // that yields no node is left out, and the dialog opens without it.
    if (!stationText.IsEmpty())
        if (basekit::CNode* before = basekit::CNode::ReadFromString(stationText))
            param.AddChild(before);
    // The library stays loaded for as long as the dialog runs and is released after it has
    // returned.
    std::unique_ptr<basekit::CNode> station = planlib::CDlgWohnungsstation::ShowDialog(param, this);
    FreeLibrary(library);
    return station;
}

// The common end of palette drops and of single symbol drops. It empties the selection, which is
// why selectionDrop has its own ending and can leave the moved symbols selected.
void CDlgSchemeGenerator::finishDrop()
{
    commitChange();
    clearSelection();
    updateHScrollRange();
    refreshStrangCells();
}

int CDlgSchemeGenerator::onStrandCellDrop(int targetId, int sourceId, bool copy)
{
    int row = 0, column = 0;
    if (!cellOfControl(sourceId, row, column))
        return 1;
    // Rows are screen rows; adding m_firstStorey gives the storey. Row 1 with m_firstStorey 3 is
    // storey 4.
    const int from = row + m_firstStorey;
    const int strand = m_currentStrand;
    if (from >= m_document->getStoreyCount() || strand < 0 ||
        strand >= m_document->getStrangCount())
        return 0;
    snapshotBefore();
    int targetRow = 0, targetColumn = 0;
    const int storeysBefore = m_document->getStoreyCount();
    // A target that is not a cell means the strand cell was pulled off the grid, and the strand is
    // emptied in that storey.
    if (!cellOfControl(targetId, targetRow, targetColumn)) {
        m_document->clearStrang(from, strand);
    } else {
        const int to = targetRow + m_firstStorey;
        if (to > storeysBefore || to == from)
            return 0;
        // A drop just above the top storey creates a new one: with 4 storeys, numbered 0 to 3,
        // target 4 is inserted first. Higher targets were refused above. As the new storey comes
        // last, the source index stays valid.
        if (to == storeysBefore && !m_document->insertStorey(to)) {
            SgDialogs::schemeFull(true);
            return 0;
        }
        m_document->copyStrangToStorey(from, to, strand);
        if (!copy)
            m_document->clearStrang(from, strand);
    }
    commitChange();
    clearSelection();
    // The vertical scroll range depends on the storey count, so it is updated only if a storey was
    // added.
    if (m_document->getStoreyCount() != storeysBefore)
        updateVScrollRange();
    refreshStrangCells();
    return 1;
}

bool CDlgSchemeGenerator::setupDroppedSymbol(const SG::tSymbolPos& target, SG::tSymbol& symbol)
{
    // Gives a freshly placed palette symbol the data its type needs, asking the user where
    // necessary. False means the symbol must not stay, and paletteDrop then goes back to its
    // snapshot.
    switch (symbol.getType()) {
    case SG::eRadiator: {
        // Has to be read before initRadiatorData, which gives the symbol its data block;
        // afterwards each radiator would look as if it had brought its own data.
        const bool fresh = symbol.getDataBlock() == nullptr;
        initRadiatorData(symbol);
        // The user chooses the new radiator at once; whatever the dialog answers, the drop
        // stands.
        if (fresh && target.strand >= 0 && target.strand < m_document->getStrangCount()) {
            SG::tStrangData& strand = m_document->getStrangData(target.strand);
            (void)selectRadiatorByDialog(this, *symbol.getRadiatorData(), symbol.ConnSetName,
                                         strand.VLTemp, strand.RLTemp);
        }
        if (m_palette) {
            // The palette gets a copy with connection mode 1, so the placed symbol keeps the mode
            // it was dropped with.
            SG::tSymbol recent = symbol;
            recent.setConnMode(1);
            m_palette->addRecentRadiator(recent);
        }
        break;
    }
    case SG::eFHManifold:
        initManifoldData(symbol);
        break;
    case SG::eHotWaterTank:
        symbol.getHotWaterTankData();
        break;
    case SG::eFlatStation: {
        // A flat station is placed only as the station the user chose.
        const std::unique_ptr<basekit::CNode> station = chooseFlatStation(CString());
        if (!station)
            return false;
        // The chosen station is kept as text in the symbol's water heater text, not in a data
        // block.
        station->WriteToString(symbol.getWaterHeaterText());
        break;
    }
    case SG::eSBV:
        symbol.Section0.Sewerage[0] = 8;
        symbol.Section0.Sewerage[1] = 0;
        symbol.Section0.Sewerage[2] = 1;
        symbol.Section0.Sewerage[3] = 10;
        break;
    case SG::eGasMeter:
    case SG::eMultiGasMeter:
        if (symbol.BlockName.Find("GasMeter") >= 0) {
            // A gas meter is placed only with its fittings chosen.
            CDlgSgGasMeterOptions dialog(&symbol, this);
            if (dialog.DoModal() != IDOK)
                return false;
        }
        // This block name does not contain "GasMeter", so the symbol gets no options dialog and
        // its data is fixed here instead.
        if (symbol.BlockName == "X_GZZ_AEHDRGGS") {
            SG::tGasMeterData& data = *symbol.getGasMeterData();
            data.meterKind = 1;
            data.shutOff = 1;
            data.form = 0;
            data.outletValve = 0;
        }
        break;
    default:
        break;
    }
    // House connections and water heaters qualify in each trade, heat generators in each one but
    // gas.
    const bool swissPipes =
        symbol.isOneOfTypes({SG::eHouseConnection, SG::eWaterHeater}) ||
        (symbol.isType(SG::eHeatGenerator) && m_document->getTrade() != CSgFiler::kGas);
    if (swissPipes && m_document->useSwissVariants()) {
        SG::tStorey& storey = m_document->getStorey(target.storey);
        // The pipe positions are set for all strands of the target storey, not just for the one
        // that received the symbol.
        for (SG::tStrang& strand : storey.strands) {
            strand.PipesPos[0] = 1;
            strand.PipesPos[1] = 1;
        }
    }
    return true;
}

int CDlgSchemeGenerator::paletteDrop(const SG::tSymbolPos& target, int sourceId)
{
    snapshotBefore();
    // The palette may be absent or its window closed; then there is no node to read and the drop
    // is refused.
    const basekit::CNode* node =
        m_palette && m_palette->GetSafeHwnd() ? m_palette->symbolNodeOfButton(sourceId) : nullptr;
    if (!node || !target.isValid() || target.storey >= m_document->getStoreyCount())
        return 0;
    SG::tSymbol fresh;
    readSymbolNode(*node, fresh);
    // The palette declares how its symbols connect.
    if (const basekit::CLeaf* mode = node->GetLeaf("ConnMode"))
        fresh.ConnMode = std::atoi(mode->GetValue().GetString());
    if (!fresh.hasBlockName())
        return 0;
    SG::tSymbolPos at = target;
    SG::tStrangSide& side = m_document->getStrangSide(at);
    // An empty slot record is filled in place. If the slot is taken or has no record, a new one is
    // inserted, so the symbol already there is not overwritten.
    int index = side.findSlot(at.slot);
    if (index < 0 || side.symbols[index].hasBlockName())
        index = side.insertSlot(at.slot);
    assignSymbol(fresh, side.symbols[index]);

    // Two symbols leaving the strand the same way need a T-piece at the strand to branch from.
    const int mode = fresh.ConnMode;
    // Applies to mode 0 on side 0 and mode 2 on side 1, once the side holds more than one symbol
    // of that mode and no T-piece yet. The new symbol is already in place and is counted too.
    if (((mode == 0 && at.side == 0) || (mode == 2 && at.side == 1)) &&
        side.countOfType(SG::eTPeace) == 0 && side.countConnMode(mode) > 1) {
        const bool slotZeroTaken = side.findSlot(0) >= 0;
        SG::tSymbol& tee = side.symbols[side.insertSlot(0)];
        tee.setBlockName("TPeace");
        tee.ConnMode = mode == 0 ? 3 : 5;
        // If slot 0 was taken, inserting the T-piece pushes the symbols up by one. A symbol just
        // dropped in slot 1 is then found in slot 2, and the setup below must look there.
        if (slotZeroTaken)
            ++at.slot;
    }
    if (!setupDroppedSymbol(at, side.symbols[side.findSlot(at.slot)])) {
        // The symbol, and possibly a T-piece, is already in the document when the user cancels, so
        // the whole snapshot is restored instead of removing single slots.
        revertToSnapshot();
        refreshStrangCells();
        return 0;
    }

    // A drop into the first or last visible column starts a 500 ms timer for scrolling to that
    // side. The column is taken from the final position, after any shift by a T-piece.
    const int column = columnOfPosition(at);
    if (column == 0)
        SetTimer(kSgEditTimerScrollLeft, 500);
    else if (column == m_columns - 1)
        SetTimer(kSgEditTimerScrollRight, 500);
    finishDrop();
    return 1;
}

int CDlgSchemeGenerator::selectionDrop(const SG::tSymbolPos& source, int targetId, bool copy)
{
    // Works on a sorted copy, since m_selection is in the order of picking and is refilled further
    // down.
    std::vector<SG::tSymbolPos> selected = m_selection;
    sortSelectionBySlot(selected);
    const auto valid = [this](const SG::tSymbolPos& p) {
        return p.storey >= 0 && p.storey < m_document->getStoreyCount() && p.strand >= 0 &&
               p.strand < m_document->getStrangCount() && (p.side == 0 || p.side == 1);
    };
    // Positions outside the document are dropped once here, so the removal and copying below need
    // no checks of their own.
    std::erase_if(selected, [&](const SG::tSymbolPos& p) { return !valid(p); });
    // Removal runs from the back of the sorted list, so that closing a gap does not renumber slots
    // that are still to be removed.
    const auto removeAll = [&](bool shift) {
        for (auto at = selected.rbegin(); at != selected.rend(); ++at)
            m_document->getStrangSide(*at).removeSlot(at->slot, shift);
    };
    SG::tSymbolPos target;
    const int strandTarget = strandButtonIndex(targetId);
    if (positionOfControl(targetId, target) && target.storey < m_document->getStoreyCount()) {
        // The symbols are copied by value before anything is removed or inserted, because source
        // and target may lie on the same side.
        std::vector<SG::tSymbol> copies;
        for (const SG::tSymbolPos& p : selected)
            if (const SG::tSymbol* symbol = m_document->findSymbolAt(p);
                symbol && symbol->hasBlockName())
                copies.push_back(*symbol);
        if (!copy)
            removeAll(false);
        SG::tStrangSide& side = m_document->getStrangSide(target);
        m_selection.clear();
        for (std::size_t i = 0; i < copies.size(); ++i) {
            // The symbols are packed one after another from the target slot: those from slots 2, 5
            // and 6 dropped on slot 4 land in 4, 5 and 6.
            const int slot = target.slot + static_cast<int>(i);
            SG::tSymbol& placed = side.symbols[side.insertSlot(slot)];
            assignSymbol(copies[i], placed);
            // The side of the grabbed symbol decides for the whole group whether it is mirrored.
            if (target.side != source.side)
                sgEditMirror(placed);
            // A copy must not share the entity link of its original; a moved symbol keeps it.
            if (copy)
                placed.clearEntityLink();
            m_selection.emplace_back(target.storey, m_currentStrand, target.side, slot);
        }
    } else if (strandTarget >= 0) {
        for (const SG::tSymbolPos& p : selected) {
            const SG::tSymbol* symbol = m_document->findSymbolAt(p);
            if (!symbol || !symbol->hasBlockName())
                continue;
            // Kept by value, since adding a slot to the target side may move the storage the
            // pointer refers to.
            const SG::tSymbol kept = *symbol;
            SG::tStrangSide& side =
                m_document->getStrangSide(SG::tSymbolPos(p.storey, strandTarget, p.side, 0));
            SG::tSymbol& placed = side.getSymbolInSlot(sgEditSlotAfterLast(side));
            assignSymbol(kept, placed);
            if (p.side != source.side)
                sgEditMirror(placed);
            if (copy)
                placed.clearEntityLink();
        }
        if (!copy) {
            removeAll(false);
            clearSelection();
        }
    } else {
        // Dropped on neither a cell nor a strand button, the selected symbols are deleted. Unlike
        // a move, this passes true for the shift.
        removeAll(true);
        clearSelection();
    }
    commitChange();
    updateHScrollRange();
    refreshStrangCells();
    return 1;
}

int CDlgSchemeGenerator::onSymbolDrop(int targetId, int sourceId, bool copy)
{
    SG::tSymbolPos source;
    SG::tSymbolPos target;
    const bool targetIsCell = positionOfControl(targetId, target);
    // A source that is not a cell must be a palette button. paletteDrop takes its own snapshot, so
    // this comes before the one below; an invalid target makes it refuse.
    if (!positionOfControl(sourceId, source))
        return paletteDrop(targetIsCell ? target : SG::tSymbolPos(), sourceId);
    if (source.storey >= m_document->getStoreyCount())
        return 0;
    snapshotBefore();
    // Dragging one of the selected symbols moves the whole selection; dragging any other symbol
    // moves just that one.
    if (std::find(m_selection.begin(), m_selection.end(), source) != m_selection.end())
        return selectionDrop(source, targetId, copy);

    SG::tStrangSide& from = m_document->getStrangSide(source);
    const bool holds = sgEditHoldsSymbol(from, source.slot);
    // Taken by value before any insertion, which may shift the symbols of this side or move their
    // storage.
    const SG::tSymbol kept = holds ? from.symbols[from.findSlot(source.slot)] : SG::tSymbol();
    const int strandTarget = strandButtonIndex(targetId);
    if (targetIsCell) {
        if (!holds || target.storey >= m_document->getStoreyCount())
            return 0;
        SG::tStrangSide& side = m_document->getStrangSide(target);
        const bool sameSide = target.storey == source.storey && target.side == source.side;
        bool swapped = false;
        // An occupied target is never overwritten: a direct neighbour is swapped when moving, and
        // in other cases the symbol is inserted in front of the one there.
        if (sgEditHoldsSymbol(side, target.slot)) {
            if (!copy && sameSide && std::abs(target.slot - source.slot) == 1) {
                // Neighbours change places, each place keeping its slot number.
                side.swapSlots(source.slot, target.slot);
                swapped = true;
            } else {
                assignSymbol(kept, side.symbols[side.insertSlot(target.slot)]);
                // Inserting below the source pushes it up by one: moving slot 4 to an occupied
                // slot 1 leaves the original in slot 5, and that is the one to remove below.
                if (sameSide && target.slot < source.slot)
                    ++source.slot;
            }
        } else {
            int index = side.findSlot(target.slot);
            if (index < 0)
                index = side.insertSlot(target.slot);
            assignSymbol(kept, side.symbols[index]);
        }
        SG::tSymbol& placed = side.symbols[side.findSlot(target.slot)];
        if (target.side != source.side)
            sgEditMirror(placed);
        if (copy)
            placed.clearEntityLink();
        // After a swap the source slot holds the neighbour, so nothing may be removed there.
        if (!copy && !swapped)
            m_document->getStrangSide(source).removeSlot(source.slot, false);
    } else if (strandTarget >= 0) {
        if (!holds)
            return 0;
        // Storey and side stay the same and only the strand changes. The symbol goes behind the
        // last one on that side.
        SG::tStrangSide& side =
            m_document->getStrangSide(SG::tSymbolPos(source.storey, strandTarget, source.side, 0));
        SG::tSymbol& placed = side.getSymbolInSlot(sgEditSlotAfterLast(side));
        assignSymbol(kept, placed);
        placed.setConnMode(1);
        if (copy)
            placed.clearEntityLink();
        else
            m_document->getStrangSide(source).removeSlot(source.slot, false);
    } else {
        from.removeSlot(source.slot, true);
        if (CSgSymbolButton* button = buttonOfPosition(source))
            button->WaitForModalDialog(0, 100);
    }
    finishDrop();
    return 1;
}

// ---- Scripted input ----

tvx::Status CDlgSchemeGenerator::scriptedInput(const std::string& name, const std::string& value)
{
    // Refusals share one error that names both the command and its value.
    const auto refuse = [&] {
        return tvx::Error{ERROR_INVALID_PARAMETER,
                          "\"" + name + "\" cannot take \"" + value + "\""};
    };
    const CPoint origin(windowRect().left, windowRect().top);
    const auto sgEditScreenPoint = [&](const std::string& text, POINT& screen) {
        CPoint point;
        // Text is tried as a point first, relative to the dialog's window origin, and looked up as
        // a button name only if that fails.
        if (sgEditParsePoint(text, point)) {
            screen = POINT{origin.x + point.x, origin.y + point.y};
            return true;
        }
        // The buttons are views on the controls of their dialogs: found by the control's name.
        std::vector<CSgSymbolButton*> buttons;
        for (auto& row : m_cellButtons)
            for (auto& cell : row)
                buttons.push_back(cell.get());
        for (auto& strand : m_strandButtons)
            buttons.push_back(strand.get());
        if (m_palette)
            for (CSgSymbolButton* symbol : m_palette->buttons())
                buttons.push_back(symbol);
        const CSgSymbolButton* button = nullptr;
        // The search does not stop at the first match, so with equal names the last one counts,
        // and palette buttons come after the cells and strands.
        for (const CSgSymbolButton* candidate : buttons)
            if (candidate && candidate->GetSafeHwnd() && candidate->state().name == text)
                button = candidate;
        if (!button)
            return false;
        const CPoint centre = button->windowRect().CenterPoint();
        screen = POINT{centre.x, centre.y};
        return true;
    };
    if (name == "@keys") {
        // The keys held from now on: "ctrl", "shift", "ctrl+shift" or "none".
        const bool ctrl = value.find("ctrl") != std::string::npos;
        const bool shift = value.find("shift") != std::string::npos;
        // Text with neither key name is accepted only if it is "none" or empty; both release the
        // two keys.
        if (!ctrl && !shift && value != "none" && !value.empty())
            return refuse();
        // Both keys are set each time, so "ctrl" also releases Shift. The state lasts until the
        // next "@keys" and affects the clicks and drags in between.
        win::setKeyDown(VK_CONTROL, ctrl);
        win::setKeyDown(VK_SHIFT, shift);
        return tvx::success();
    }
    if (name == "@key") {
        if (value != "Delete")
            return refuse();
        WindowProc(WM_KEYDOWN, VK_DELETE, 0);
        return tvx::success();
    }
    if (name == "@click" || name == "@move") {
        CPoint point;
        if (!sgEditParsePoint(value, point))
            return refuse();
        // The messages sent below carry no coordinates, so the cursor has to be at the point
        // first.
        SetCursorPos(origin.x + point.x, origin.y + point.y);
        if (name == "@move") {
            WindowProc(WM_MOUSEMOVE, 0, 0);
            return tvx::success();
        }
        // Only a direct child of the dialog counts as a cell and receives its command. Any other
        // point is pressed and released on the dialog itself, where it can hit a pipe line or
        // clear the selection.
        CWnd* under = mfc::WindowFromPoint(CPoint(origin.x + point.x, origin.y + point.y));
        if (under && under != this && under->GetParent() == this) {
            if (!under->IsWindowEnabled())
                return tvx::Error{ERROR_ACCESS_DENIED, "the cell at " + value + " is disabled"};
            onCellCommand(under->GetDlgCtrlID());
            return tvx::success();
        }
        WindowProc(WM_LBUTTONDOWN, 0, 0);
        WindowProc(WM_LBUTTONUP, 0, 0);
        return tvx::success();
    }
    if (name == "@rclick") {
        // The right button on a cell or strand button: a point "x,y" or the button's name.
        POINT at{0, 0};
        if (!sgEditScreenPoint(value, at))
            return refuse();
        SetCursorPos(at.x, at.y);
        CWnd* under = mfc::WindowFromPoint(CPoint(at.x, at.y));
        // A right click needs a button of the dialog itself; unlike "@click" it does not fall back
        // to the bare canvas.
        if (!under || under == this || under->GetParent() != this)
            return tvx::Error{ERROR_INVALID_PARAMETER, "no cell or strand button at " + value};
        onContextMenu(under->GetDlgCtrlID());
        return tvx::success();
    }
    if (name == "@drag") {
        // "from>to", each end a point "x,y" in client pixels or the name of a button of the
        // dialog or of its palette: pressed at the first, released at the second.
        const auto arrow = value.find('>');
        POINT start{0, 0}, end{0, 0};
        if (arrow == std::string::npos || !sgEditScreenPoint(value.substr(0, arrow), start) ||
            !sgEditScreenPoint(value.substr(arrow + 1), end))
            return refuse();
        SetCursorPos(start.x, start.y);
        // The window under the start point decides what the drag means: a symbol button starts
        // drag and drop, anything else sends the messages to the dialog, where they can draw a
        // rubber band.
        auto* button = dynamic_cast<CSgSymbolButton*>(mfc::WindowFromPoint(start));
        mfc::MessageWindow* pressed = button ? static_cast<mfc::MessageWindow*>(button)
                                             : static_cast<mfc::MessageWindow*>(this);
        pressed->WindowProc(WM_LBUTTONDOWN, 0, 0);
        // Past the drag threshold first, then to the end point.
        SetCursorPos(start.x + (end.x >= start.x ? 10 : -10), start.y);
        pressed->WindowProc(WM_MOUSEMOVE, 0, 0);
        SetCursorPos(end.x, end.y);
        pressed->WindowProc(WM_MOUSEMOVE, 0, 0);
        // The release goes to the window that got the press, whatever lies under the end point,
        // just as with a captured mouse.
        pressed->WindowProc(WM_LBUTTONUP, 0, 0);
        return tvx::success();
    }
    return tvx::Error{ERROR_INVALID_PARAMETER, "no control \"" + name + "\""};
}
