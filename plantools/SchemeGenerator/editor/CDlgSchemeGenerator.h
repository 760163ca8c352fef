// CDlgSchemeGenerator: the scheme generator's main dialog. It edits one scheme document on a
// canvas that shows one strand at a time (a row per storey, the strand's column with the slots of
// its two sides), exchanges the scheme with the drawing and hands it to the drawing engine.
#pragma once

#include "plantools/SchemeGenerator/SgTypes.h"
#include "plantools/SchemeGenerator/editor/SgCanvasGrid.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/MessageWindow.h"
#include "shared/CArrayEx.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CSgFiler;
class CSgSymbolButton;
class CSgUndoManager;
class CDlgSgSymbols;
namespace basekit {
class CDynContextMenu;
class CNode;
} // namespace basekit
namespace SG {
struct tStrangSide;
struct tSymbolRef;
class tSymbol;
} // namespace SG

class CDlgSchemeGenerator : public CDialogExt, public mfc::MessageWindow {
public:
    enum : UINT { IDD = 4023 };
    enum : int {
        kPaletteFrame = 2683,
        kCanvas = 2551,
        kHScroll = 2541,
        kVScroll = 2686,
        kNewStrandLeft = 2549,
        kNewStrandRight = 2550,
        kStrandName = 2531,
        kUndo = 2684,
        kRedo = 2685,
        kNew = 2535,
        kLoad = 2533,
        kSave = 2534,
        kOptions = 2546,
        kImport = 2530,
        kStoreys = 2532,
        kDraw = 2539,
        kShowInsertionPoint = 2728,
        kFirstCellId = 6000
    };
    // Messages the dialog answers: from the palette, and from the pipe section dialog (highlight
    // the edited section's lines, repaint its row).
    enum : UINT {
        kPalettePage = 2664,
        kAnswerOne = 2527,
        kAnswerZero = 2528,
        kHighlightSection = 2424,
        kRepaintSectionRow = 2425
    };
    // The source name exceptions of the canvas are reported with.
    static constexpr const char* kSource = "SchemeGenerator\\DlgSchemeGenerator";

    // A pipe line as painted on the canvas (client pixels).
    struct tLine {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool isPoint() const { return x1 == x2 && y1 == y2; }
        bool operator==(const tLine&) const = default;
    };
    // What the painting leaves for a symbol of the current strand: the horizontal pipe that
    // reaches it (A) and its vertical drop (B).
    struct tPaintedSymbol {
        tLine lineA;
        tLine lineB;
        bool lastOfGroup = false;
    };

    CDlgSchemeGenerator(CSgFiler* document, CWnd* parent);
    ~CDlgSchemeGenerator() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    // A new window size: the palette, scroll ranges, cells and strand bar follow the canvas.
    void OnSizeChanged(int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The scroll bars take a position from a script or test as a user's drag of the thumb.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // The dialog as the user sees it: canvas, cells, strand bar and palette.
    tvx::Status writePicture(const std::string& path) override;

    // The scheme with the drawing: 1 when a stored scheme was loaded. A stored scheme that could
    // not be read is kept from being overwritten unless the user agrees (storeSchemeInDrawing).
    int loadSchemeFromDrawing();
    // False when nothing was stored: the user kept an unreadable stored scheme.
    bool storeSchemeInDrawing();
    // 1 when the dialog may close.
    int closeQuery();
    bool drawScheme();

    // The undo pattern of every edit.
    void snapshotBefore();
    void revertToSnapshot();
    void commitChange();

    // ---- Canvas grid ----
    void layoutRow(int row);
    int visibleRowCount() const;
    bool cellOfControl(int id, int& row, int& column) const;
    bool positionOfCell(int row, int column, SG::tSymbolPos& position) const;
    bool positionOfControl(int id, SG::tSymbolPos& position) const;
    int columnOfPosition(const SG::tSymbolPos& position) const;
    CSgSymbolButton* buttonAt(int row, int column) const;
    CSgSymbolButton* buttonOfPosition(const SG::tSymbolPos& position) const;
    int strandButtonIndex(int id) const;
    int cellCentreX(int side, int slot, int row, int& inside) const;
    bool rowHasButtons(int row) const;
    void clearColumnMarks(int column);
    void clearRow(int row);
    void enableRow(int row, bool enable);
    void updateHScrollRange();
    void updateVScrollRange();
    // A scroll message on bar kHScroll or kVScroll.
    void onScroll(int bar, int code, int track);

    // ---- Painting ----
    void paintRow(int row);
    void paintStrandColumn();

    // ---- Canvas operations ----
    void setSlidesFolder();
    // Shows the menu at the cursor (menu position 1: at the cursor) and returns the chosen key,
    // decoded; empty when nothing was chosen. `checkColumn` becomes 1 when the user clicked into
    // the item's check-mark column.
    CString trackMenu(basekit::CDynContextMenu& menu, int menuPosition, int& checkColumn);
    void setCellTooltip(CWnd* cell, const CString& text);
    void resetStrangView();
    void refreshStrangCells();
    void rebuildStrangView();
    void focusPosition(const SG::tSymbolPos& position, int ms);
    void focusDrawError();
    void showRow(int row, bool show);
    void layoutStrangBar();
    void colourSelection(int flag);
    void createSymbolPalette();
    static void sortSelectionBySlot(std::vector<SG::tSymbolPos>& positions);
    void selectStrang(int strand);
    void readStoreysFromBuilding();
    void selectPalettePage();
    bool checkStoreyHeights();

    // ---- Context menus ----
    // The storey menu of a canvas row (the current strand), the strand menu of a strand button
    // and the symbol menu of a cell; each shows its menu and carries out the choice.
    void showStoreyMenu(int row);
    void showStrangMenu(int strand);
    void showSymbolMenu(int row, int column);
    // The menus filled and initialised (check marks set) without showing them; false when there
    // is no menu to show.
    bool buildStoreyMenu(basekit::CDynContextMenu& menu, int row);
    bool buildStrangMenu(basekit::CDynContextMenu& menu, int strand);
    bool buildSymbolMenu(basekit::CDynContextMenu& menu, const SG::tSymbol& symbol);
    // The symbol of a cell: the symbol in its slot, else an empty record; its position is the
    // cell's. False for a cell that is no symbol cell.
    bool symbolOfCell(int row, int column, SG::tSymbol& symbol);
    // Carries out one choice of the symbol menu; true when the menu is to be shown again.
    bool runSymbolCommand(const CString& key, int checkColumn, const SG::tSymbolPos& position);
    // The part of a composite symbol whose calculation data are edited; null when none is.
    SG::tSymbol* chooseCalcElement(SG::tSymbol& symbol);
    // "StrangOptions", "CopyStrang" or "RemoveStrang" of the storey and strand menus.
    void runStrangCommand(const CString& key, int strand);
    // The symbol the menus copy and paste, shared by the whole process.
    static SG::tSymbol& copiedSymbol();
    std::vector<SG::tSymbolPos>& clipboardPositions() { return m_clipboardPositions; }

    // ---- Clicks, selection and keys ----
    // A click on a canvas button (cell or strand button) with the keys held now.
    void onCellCommand(int id);
    void clearSelection();
    // The right button on a cell or strand button: the menu of what lies there.
    void onContextMenu(int id);
    // The pipe section dialog on the hovered symbol line, or on a strand's connecting section.
    void openSectionDialog(int strand);
    // A pipe line of the current strand under the point: its symbol and 1 for line A, 0 for B.
    bool hitSymbolLine(CPoint point, SG::tSymbolPos& position, int& line) const;
    bool hitConnectorLine(CPoint point, int& index) const;
    // Whether a painted line passes within 2 pixels of the point, its ends excluded.
    static bool lineHit(const tLine& line, CPoint point);
    void highlightSymbolLines(const SG::tSymbolPos& position, int line, bool on);
    void highlightConnector(int index, bool on);
    // Mouse and keys on the dialog itself (not on a button); points in client pixels.
    void onLButtonDown(CPoint point);
    void onMouseMove(CPoint point);
    void onLButtonUp(CPoint point);
    // True when the key was used (Delete with a selection).
    bool onKeyDown(int key);
    bool bandActive() const { return m_bandActive; }
    const SG::tSymbolPos& hoverSymbol() const { return m_hoverSymbol; }
    int hoverConnector() const { return m_hoverConnector; }
    int lastCommandId() const { return m_lastCommandId; }

    // ---- Drag and drop ----
    // Answer to a drag query over the dialog itself: 1 outside the grid.
    int acceptsDropAt(POINT screen) const;
    // The drop messages; 1 when the scheme changed.
    int onStrandCellDrop(int targetId, int sourceId, bool copy);
    int onSymbolDrop(int targetId, int sourceId, bool copy);
    static void assignSymbol(const SG::tSymbol& source, SG::tSymbol& target);
    static void initManifoldData(SG::tSymbol& symbol);
    static void initRadiatorData(SG::tSymbol& symbol);
    // The flat-station dialog of the planning library, loaded from beside this module, for a
    // station whose node text is `stationText` (empty for a new one); the chosen station's node,
    // or null when the library cannot be loaded (the user was told) or the user cancelled.
    std::unique_ptr<basekit::CNode> chooseFlatStation(const CString& stationText);

    // ---- Commands on the whole scheme ----
    void onNewScheme();
    void onLoadScheme();
    void onSaveScheme();
    // The drawing's storey table, edited with the scheme's storeys; they follow it after OK.
    void onStoreys();
    // The file name the save proposes: the drawing's name and the trade's suffix.
    CString proposedSchemeFileName() const;
    void onNewStrand(bool right);
    // The trade's options dialog; it writes the settings itself, so no undo step is taken.
    void onOptions();
    void onUndoRedo(bool redo);
    void onImport();
    // The scheme of another net type stored in the drawing becomes this trade's scheme.
    bool importOtherNet(int sourceNet);
    bool importBuilding();

    // The pipe line the section dialog edits, shared with it.
    static SG::tSymbolPos& sectionEditPosition();
    static int& sectionEditLine();

    // State the canvas shows.
    CSgFiler* document() const { return m_document; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int baseColumn() const { return m_baseColumn; }
    int strandColumn() const { return m_strandColumn; }
    int currentStrand() const { return m_currentStrand; }
    int firstStorey() const { return m_firstStorey; }
    int hScrollPos() const { return m_hScrollPos; }
    const SgCanvas::tScrollInfo& hScrollBar() const { return m_hBar; }
    const SgCanvas::tScrollInfo& vScrollBar() const { return m_vBar; }
    const CString& slidesFolder() const { return m_slidesFolder; }
    int en806Mode() const { return m_en806Mode; }
    void setEn806Mode(int mode) { m_en806Mode = mode; }
    CDlgSgSymbols* palette() const { return m_palette.get(); }
    CSgUndoManager& undoManager() { return *m_undoManager; }
    std::vector<SG::tSymbolPos>& selection() { return m_selection; }
    const tLine& connectorLine(int which) const { return m_connectorLines[which]; }
    // The painted lines of a symbol of the current strand; null when it was not painted.
    const tPaintedSymbol* paintedSymbol(const SG::tSymbolPos& position) const;
    CSgSymbolButton* strandButton(int strand) const;
    // The canvas rectangle in client pixels.
    CRect canvasRect() const;
    // Whether the stored scheme could not be read when the dialog opened.
    bool storedSchemeUnreadable() const { return !m_unreadableKey.IsEmpty(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    struct PositionLess {
        bool operator()(const SG::tSymbolPos& a, const SG::tSymbolPos& b) const;
    };

    void declareControls();
    void applyMinimumSize();
    void newSchemeWithoutQuestion();
    // A new scheme takes the building's storeys once the dialog shows (timer 1493).
    void completeNewScheme();
    void onStrandNameChanged();
    // The whole dialog painted again into its picture.
    void paintAll();
    void paintGroup(int side, const CArrayEx<SG::tSymbolRef>& group, int anchorIndex,
                    int parentMode, CPoint start, int step, int row, CDC& dc);
    void drawLine(CDC& dc, int x1, int y1, int x2, int y2);
    void drawSectionText(CDC& dc, const SG::tSection& section, int x, int y, bool endAtX);
    // Number of riser lines of the current strand and the media it carries, in drawing order.
    int riserMedia(std::vector<int>& media) const;
    SG::tStrangSide* sideOf(int storey, int side) const;
    int sideExtent(int side) const;
    void makeButton(CSgSymbolButton& button, int id, const CString& name, const CRect& rect);
    // Scripted mouse and key input: "@keys", "@click", "@move", "@drag", "@key".
    tvx::Status scriptedInput(const std::string& name, const std::string& value);
    int paletteDrop(const SG::tSymbolPos& target, int sourceId);
    int selectionDrop(const SG::tSymbolPos& source, int targetId, bool copy);
    // The last steps of a successful drop.
    void finishDrop();
    // Paints the rubber band over the canvas as it is.
    void paintBand(CPoint to);
    void drawHighlight(const tLine& line, bool on);
    // False when the user cancelled a dialog the symbol needs: the drop fails.
    bool setupDroppedSymbol(const SG::tSymbolPos& target, SG::tSymbol& symbol);

    CSgFiler* m_document;
    int m_rows = 0;
    int m_columns = 0;
    int m_baseColumn = -1;
    int m_currentStrand = -1;
    int m_hScrollPos = 0;
    int m_vScrollPos = 0;
    int m_strandColumn = -1;
    int m_firstStorey = 0;
    int m_nextControlId = kFirstCellId;
    std::vector<std::vector<int>> m_cellIds;
    std::vector<std::vector<std::unique_ptr<CSgSymbolButton>>> m_cellButtons;
    std::vector<std::unique_ptr<CSgSymbolButton>> m_strandButtons;
    CString m_slidesFolder;
    std::unique_ptr<CDlgSgSymbols> m_palette;
    std::unique_ptr<CSgUndoManager> m_undoManager;
    CFont m_cellFont;
    CFont m_labelFont;
    int m_medium = 0;
    COLORREF m_mediumColour = 0;
    int m_en806Mode = 1;
    int m_showInsertionPoint = 0;
    std::vector<SG::tSymbolPos> m_selection;
    std::vector<SG::tSymbolPos> m_clipboardPositions;
    COLORREF m_selectionColour = 0xF2D5C0;
    SG::tSymbolPos m_hoverSymbol;
    int m_hoverConnector = -1;
    int m_hoverLine = 1;
    int m_lastCommandId = 0;
    bool m_bandActive = false;
    CPoint m_bandStart{0, 0};
    tLine m_connectorLines[2];
    SgCanvas::tScrollInfo m_hBar;
    SgCanvas::tScrollInfo m_vBar;
    std::map<SG::tSymbolPos, tPaintedSymbol, PositionLess> m_painted;
    // The key of a stored scheme that could not be read; empty when there was none.
    CString m_unreadableKey;
    CString m_strandNameShown;
};

// The SchemeGenerator command: opens the dialog on the drawing's scheme of the chosen net type.
void schemeGeneratorCommand();
// The dialog opened modeless on a document for the facade; null when no window could be made.
CWnd* createSchemeGeneratorWindow(CSgFiler* document, CWnd* parent);
