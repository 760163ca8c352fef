// CSymbolButton: the planning library's slide button: a desktop button that shows the slide
// (the picture file) of a symbol.
#pragma once

#include "platform/deskshell/CDesktopButton.h"
#include "platform/mfc/MessageWindow.h"

namespace planlib {

class CSymbolButton : public CDesktopButton, public mfc::MessageWindow {
public:
    CSymbolButton() = default;
    ~CSymbolButton() override = default;

    void SetSlide(const CString& slideFile) { m_slide = slideFile; }
    CString GetSlide() const { return m_slide; }

    // Paint: the slide fills the button's client rectangle.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CString m_slide;
};

} // namespace planlib

using planlib::CSymbolButton;
