/*
 * Keeps a palette's drop-down list in step with its page records and works out where the symbol
 * buttons go. A page change, by the user or through SelectPage, sets the file index first and then
 * calls the derived class's fillPage. The button layout is a running flow: RecalcLayout resets the
 * cursor, and each CalcButtonRect call advances it, so the order of calls decides the places. The
 * row width comes from the area given to placeIn, which therefore has to come before the layout.
 */
#include "platform/planlib/CDlgSymbolToolbarBase.h"

#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cstdlib>

namespace planlib {
namespace {

constexpr int kMargin = 2;

} // namespace

CDlgSymbolToolbarBase::CDlgSymbolToolbarBase(UINT templateId, CWnd* parent)
    : CDialogExt(templateId, parent)
{
    AddControl(kPageList, "Seite", mfc::ControlKind::Combo);
    setSelectionHandler(kPageList, [this] {
        const auto* list = static_cast<const CComboBox*>(GetDlgItem(kPageList));
        const int index = list->GetCurSel();
        m_fileIndex = index >= 0 && index < pageCount() ? m_pages[index].fileIndex : -1;
        fillPage();
    });
}

CDlgSymbolToolbarBase::~CDlgSymbolToolbarBase() = default;

BOOL CDlgSymbolToolbarBase::OnInitDialog()
{
    return CDialogExt::OnInitDialog();
}

void CDlgSymbolToolbarBase::placeIn(const CRect& area)
{
    // Compared before m_area is overwritten; afterwards the old height is lost.
    const bool heightChanged = area.Height() != m_area.Height();
    m_area = area;
    MoveWindow(area);
    MoveControl(kPageList, CRect(kMargin, kMargin, area.Width() - kMargin, 22));
    if (heightChanged && selectedPage())
        fillPage();
}

// Drops the records and the list entries together; the page nodes are not owned here and are not
// deleted.
void CDlgSymbolToolbarBase::clearPages()
{
    m_pages.clear();
    m_fileIndex = -1;
    static_cast<CComboBox*>(GetDlgItem(kPageList))->ResetContent();
}

void CDlgSymbolToolbarBase::addPage(const CString& text, int fileIndex, const basekit::CNode* page)
{
    auto* list = static_cast<CComboBox*>(GetDlgItem(kPageList));
    const int index = list->AddString(text);
    // The size before push_back is the index the new record will get.
    list->SetItemData(index, static_cast<DWORD_PTR>(m_pages.size()));
    m_pages.push_back({fileIndex, page});
}

const basekit::CNode* CDlgSymbolToolbarBase::selectedPage() const
{
    const auto* list = static_cast<const CComboBox*>(GetDlgItem(kPageList));
    const int index = list->GetCurSel();
    if (index < 0)
        return nullptr;
    const auto page = static_cast<std::size_t>(list->GetItemData(index));
    return page < m_pages.size() ? m_pages[page].node : nullptr;
}

CString CDlgSymbolToolbarBase::pageText(int index) const
{
    CString text;
    if (index >= 0 && index < pageCount())
        static_cast<const CComboBox*>(GetDlgItem(kPageList))->GetLBText(index, text);
    return text;
}

void CDlgSymbolToolbarBase::SelectPage(int index)
{
    // Without this return the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (m_pages.empty())
        return;
    index = std::clamp(index, 0, pageCount() - 1);
    static_cast<CComboBox*>(GetDlgItem(kPageList))->SetCurSel(index);
    m_fileIndex = m_pages[index].fileIndex;
    // Called directly because setting a combo box's selection by code sends no change
    // notification.
    fillPage();
}

void CDlgSymbolToolbarBase::RecalcLayout(int width, int height)
{
    // Integer per cent: a width of 36 at factor 150 gives 54. The minimum of 1 keeps tiny factors
    // from giving empty buttons.
    m_buttonWidth = std::max(1, width * m_sizeFactor / 100);
    m_buttonHeight = std::max(1, height * m_sizeFactor / 100);
    m_cursor = CPoint(kMargin, m_topOffset);
    m_rowBottom = m_topOffset;
}

// With a width of 120 and buttons of 36 by 40, the row ends at 118: buttons start at x 2, 40 and
// 78, and the fourth would reach 152, so it wraps from y 26 to y 68.
CRect CDlgSymbolToolbarBase::CalcButtonRect(const basekit::CNode* symbol)
{
    // Leaves room for at least one button, however narrow the palette is.
    const int right = std::max(m_area.Width() - kMargin, kMargin + m_buttonWidth);
    const basekit::CLeaf* factor = symbol ? symbol->GetLeaf("ButtonSizeWidthFactor") : nullptr;
    const bool wide = factor && std::atoi(factor->GetValue().GetString()) > 1;
    const int width = wide ? right - kMargin : m_buttonWidth;
    if (m_cursor.x + width > right || (wide && m_cursor.x > kMargin)) {
        m_cursor = CPoint(kMargin, m_rowBottom + kMargin);
    }
    const CRect rect(m_cursor.x, m_cursor.y, m_cursor.x + width, m_cursor.y + m_buttonHeight);
    m_rowBottom = std::max(m_rowBottom, rect.bottom);
    m_cursor.x = rect.right + kMargin;
    // The next button starts below the wide one; a following wide button then finds the cursor at
    // the margin and leaves no empty row.
    if (wide)
        m_cursor = CPoint(kMargin, m_rowBottom + kMargin);
    return rect;
}

} // namespace planlib
