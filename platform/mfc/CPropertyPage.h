// CPropertyPage and CPropertySheet: tabbed dialogs as headless models.
#pragma once

#include "platform/mfc/CDialog.h"

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0);

    // Becoming the shown page; FALSE refuses.
    virtual BOOL OnSetActive();
    // Leaving the page (another tab, OK, Apply): the page's data are read and checked;
    // FALSE keeps the page shown.
    virtual BOOL OnKillActive();
    // The sheet's OK or Apply for a page whose data were accepted.
    virtual BOOL OnApply();
    void OnOK() override {}
    void OnCancel() override {}
    void SetModified(BOOL changed = TRUE) { m_modified = changed != FALSE; }
    bool isModified() const { return m_modified; }
    bool isCreated() const { return m_hWnd != nullptr; }

private:
    friend class CPropertySheet;
    bool m_modified = false;
};

// The pages' own controls are set through the sheet: naming a control of another page
// switches to that page first, as a user clicks its tab.
class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    explicit CPropertySheet(LPCTSTR caption = "", CWnd* parent = nullptr, UINT selectPage = 0);

    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    // FALSE when the shown page refuses to be left or the new one to be shown.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    // Set by the class, else its run-time class name, else the sheet's caption.
    std::string dialogName() const override;
    BOOL OnInitDialog() override;
    // OK: the shown page is checked; then every created page applies; the sheet ends.
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;

private:
    bool activate(int index);

    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    UINT m_selectPage;
};
