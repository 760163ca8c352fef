// CDlgEditionSelect: the dialog in which the user chooses the edition the suite starts as.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace basekit {

// One edition that can be chosen: its name for the user and its edition text
// ("<version name>:<edition name><number>").
struct EditionChoice {
    CString title;
    CString text;
};

// A list of the editions; OK takes the selected one. Without a selection OK is refused.
class CDlgEditionSelect : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 130;
    enum : int { kList = 1001 };

    CDlgEditionSelect(std::vector<EditionChoice> choices, int selected, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // The chosen entry's index after OK; -1 before.
    int selected() const { return m_selected; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::vector<EditionChoice> m_choices;
    int m_selected;
};

} // namespace basekit

using basekit::CDlgEditionSelect;
