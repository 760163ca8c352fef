// CDlgSymbolToolbarBase: the planning library's base of symbol palettes: a list of pages from the
// trade's symbol files, a grid of symbol buttons under it, and the layout of those buttons.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CNode.h"
#include "platform/planlib/CSymbolButton.h"

#include <memory>
#include <vector>

namespace planlib {

class CDlgSymbolToolbarBase : public CDialogExt {
public:
    // The drop-down list of pages.
    enum : int { kPageList = 2682 };

    CDlgSymbolToolbarBase(UINT templateId, CWnd* parent);
    ~CDlgSymbolToolbarBase() override;

    BOOL OnInitDialog() override;

    // Places the palette (its client area) at `area` of the parent's client area; the buttons
    // are placed in the parent's coordinates. A changed height lays the buttons out again.
    void placeIn(const CRect& area);
    CPoint origin() const { return m_area.TopLeft(); }

    // The page list: an entry per page with the file it comes from.
    void clearPages();
    void addPage(const CString& text, int fileIndex, const basekit::CNode* page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The page node of the selected entry; null when none is selected.
    const basekit::CNode* selectedPage() const;
    CString pageText(int index) const;
    // Selects an entry (clamped to the list) and runs the page change, which fills the page.
    void SelectPage(int index);

    // The layout: buttons of this size (scaled by the size factor, in per cent) in rows under
    // the page list. RecalcLayout starts the flow at the top; CalcButtonRect gives the next
    // button's place in palette coordinates (a symbol with "ButtonSizeWidthFactor" above 1 takes
    // a row of its own).
    void RecalcLayout(int width, int height);
    CRect CalcButtonRect(const basekit::CNode* symbol);
    int sizeFactor() const { return m_sizeFactor; }
    void setSizeFactor(int factor) { m_sizeFactor = factor; }
    int topOffset() const { return m_topOffset; }
    int availableHeight() const { return m_area.Height(); }

    // What the palette shows: the trade's files, the one whose page is selected, the buttons.
    std::vector<const basekit::CNode*> m_files;
    int m_fileIndex = -1;
    std::vector<std::unique_ptr<CSymbolButton>> m_buttons;

protected:
    virtual void fillPage() = 0;
    virtual void loadPages() = 0;

private:
    struct Page {
        int fileIndex;
        const basekit::CNode* node;
    };
    std::vector<Page> m_pages;
    CRect m_area;
    int m_topOffset = 26;
    int m_sizeFactor = 100;
    int m_buttonWidth = 36;
    int m_buttonHeight = 40;
    CPoint m_cursor;
    int m_rowBottom = 0;
};

} // namespace planlib

using planlib::CDlgSymbolToolbarBase;
