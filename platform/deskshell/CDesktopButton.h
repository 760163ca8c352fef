// CDesktopButton: the push button of desktop pages (the "<" buttons that take a value).
#pragma once

#include "platform/mfc/CRect.h"
#include "platform/mfc/Controls.h"

#include <string>

class CDC;

namespace deskshell {

// Bound to its page's control with DDX_Control; it shares the control's state. It may show a
// bitmap in place of its caption, act as a switch (it stays pressed while checked) and be kept
// from ever becoming the default button.
class CDesktopButton : public CButton {
    DECLARE_DYNAMIC(CDesktopButton)

public:
    CDesktopButton();
    ~CDesktopButton() override;

    // Shows the button's command as running (wait 1) until it is called with 0; a running
    // command longer than the timeout (ms) no longer shows. Headless the state is kept only.
    void WaitForModalDialog(int wait, int timeoutMs);
    bool IsWaiting() const { return m_waiting; }
    void SetDrawRoundCorners(BOOL round) { m_roundCorners = round != FALSE; }
    bool DrawsRoundCorners() const { return m_roundCorners; }
    // The face's colour; 0 (black, as a colour value) stands for the system's button face.
    void SetBackColor(COLORREF colour) { m_backColour = colour; }
    COLORREF GetBackColor() const { return m_backColour; }

    // Shows bitmap `id` of the module whose resources are current (AfxGetResourceHandle) in
    // place of the caption. A module that ships no readable PNG of that id leaves the button
    // with its caption, and FALSE is returned.
    BOOL SetBitmap(UINT id);
    // The same from a picture file; FALSE, and the caption shown, for a file that cannot be
    // read or is no PNG picture.
    BOOL SetBitmapFile(const CString& path);
    bool HasBitmap() const { return !m_bitmap.empty(); }
    UINT GetBitmapId() const { return m_bitmapId; }
    int GetBitmapWidth() const { return m_bitmapWidth; }
    int GetBitmapHeight() const { return m_bitmapHeight; }

    // A button that never becomes the default button: Enter never presses it.
    void SetNeverDefault(BOOL never) { m_neverDefault = never != FALSE; }
    bool IsNeverDefault() const { return m_neverDefault; }
    // A switch is drawn pressed while it is checked.
    void SetSwitch(BOOL isSwitch) { m_switch = isSwitch != FALSE; }
    bool IsSwitch() const { return m_switch; }

    // The button's face in the rectangle: its frame, pressed for a switch that is on, then the
    // bitmap centred in it, or the caption when it has none.
    void PaintFace(CDC& dc, const CRect& rect) const;

private:
    std::string m_bitmap; // the PNG file's bytes
    UINT m_bitmapId = 0;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    bool m_neverDefault = false;
    bool m_switch = false;
    bool m_waiting = false;
    bool m_roundCorners = true;
    COLORREF m_backColour = 0;
};

} // namespace deskshell

using deskshell::CDesktopButton;
