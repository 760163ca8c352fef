// CDlgStringSelect: a list of texts from which the user chooses one.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace basekit {

class CDlgStringSelect : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 131;
    enum : int { kList = 1001 };

    CDlgStringSelect(CString title, std::vector<CString> items, int selected,
                     CWnd* parent = nullptr);

    // Shows the list titled `title`; the index chosen, or -1 when the user cancelled (or there
    // was nothing to choose).
    static int ShowSelection(const CString& title, const std::vector<CString>& items,
                             int selected = 0);

    BOOL OnInitDialog() override;
    int selected() const { return m_selected; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::vector<CString> m_items;
    int m_selected;
};

} // namespace basekit

using basekit::CDlgStringSelect;
