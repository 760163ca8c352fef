// CPropertyPage and CPropertySheet: tabbed dialogs as headless models.
#include "platform/mfc/CPropertyPage.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    m_modified = false;
    return TRUE;
}

CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT selectPage)
    : m_selectPage(selectPage)
{
    m_parent = parent;
    SetWindowText(caption);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page)
        m_pages.push_back(page);
}

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    m_pages.erase(m_pages.begin() + index);
    if (m_active >= GetPageCount())
        m_active = GetPageCount() - 1;
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)]
                                                : nullptr;
}

bool CPropertySheet::activate(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return false;
    // A page is created the first time it is shown, as on Windows.
    if (!page->isCreated())
        page->Create(0, this);
    if (!page->OnSetActive())
        return false;
    m_active = index;
    return true;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    if (index == m_active)
        return TRUE;
    if (CPropertyPage* current = GetActivePage(); current && m_hWnd && !current->OnKillActive())
        return FALSE;
    if (!m_hWnd) {
        m_selectPage = static_cast<UINT>(index);
        return TRUE;
    }
    return activate(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? FALSE : SetActivePage(static_cast<int>(it - m_pages.begin()));
}

std::string CPropertySheet::dialogName() const
{
    if (!m_name.empty())
        return m_name;
    if (GetRuntimeClass() != RUNTIME_CLASS(CPropertySheet))
        return GetRuntimeClass()->m_lpszClassName;
    return GetWindowText().str();
}

BOOL CPropertySheet::OnInitDialog()
{
    m_active = -1;
    activate(static_cast<int>(
        std::min<std::size_t>(m_selectPage, m_pages.empty() ? 0 : m_pages.size() - 1)));
    return TRUE;
}

void CPropertySheet::OnOK()
{
    if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->isCreated()) {
            page->OnOK();
            page->OnApply();
        }
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_pages)
        if (page->isCreated())
            page->OnCancel();
    EndDialog(IDCANCEL);
}

BOOL CPropertySheet::DestroyWindow()
{
    for (CPropertyPage* page : m_pages)
        if (page->isCreated())
            page->DestroyWindow();
    return CDialog::DestroyWindow();
}

tvx::Status CPropertySheet::setControlValue(const std::string& name, const std::string& value)
{
    // The shown page first, then the others in tab order.
    std::vector<int> order;
    if (m_active >= 0)
        order.push_back(m_active);
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != m_active)
            order.push_back(i);
    for (int i : order) {
        CPropertyPage* page = GetPage(i);
        if (!page->findControl(name))
            continue;
        if (i != m_active && !SetActivePage(i))
            return tvx::Error{mfc::kRefusedByCheck,
                              "page \"" + GetActivePage()->dialogName() + "\" cannot be left"};
        return page->setControlValue(name, value);
    }
    return CDialog::setControlValue(name, value);
}

tvx::Status CPropertySheet::pressButton(const std::string& name)
{
    if (!findControl(name) && (name == "Apply" || name == "Übernehmen")) {
        if (CPropertyPage* current = GetActivePage(); current && current->OnKillActive())
            for (CPropertyPage* page : m_pages)
                if (page->isCreated() && page->isModified())
                    page->OnApply();
        return tvx::success();
    }
    if (CPropertyPage* page = GetActivePage(); page && page->findControl(name))
        return page->pressButton(name);
    return CDialog::pressButton(name);
}

std::string CPropertySheet::describe() const
{
    std::string out = CDialog::describe();
    for (int i = 0; i < GetPageCount(); ++i) {
        const CPropertyPage* page = GetPage(i);
        out += "  page " + std::to_string(i) + (i == m_active ? " (shown)" : "") + ": ";
        out += page->describe();
    }
    return out;
}
