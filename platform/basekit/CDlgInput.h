// CDlgInput: the base library's input dialog: a caption and one line of text to enter.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"

namespace basekit {

// Answered as "DlgEingabe" with the control "Text"; OK takes the text, Cancel gives none.
class CDlgInput : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 150;
    enum : int { kText = 1001 };

    CDlgInput(const CString& caption, const CString& initialText, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // The text after OK.
    const CString& text() const { return m_text; }

private:
    CString m_caption;
    CString m_text;
};

} // namespace basekit

using basekit::CDlgInput;
