// CDialogExt: the modal dialog base of the suite: layout of control rectangles, tooltips, kept
// position.
#pragma once

#include "platform/basekit/CWindowResizing.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

#include <initializer_list>
#include <map>

namespace basekit {

// Headless, a dialog's geometry is a record: the window rectangle (screen coordinates) and
// one rectangle per control (client coordinates, the client area starting at the window's
// top left). Layout operations move and resize these rectangles; nothing is drawn.
class CDialogExt : public CDialog {
    DECLARE_DYNAMIC(CDialogExt)

public:
    explicit CDialogExt(UINT templateId = 0, CWnd* parent = nullptr);

    // Where the window position is kept: the value `valueName` (the dialog's name with
    // "_WndPos"; the suffix is added when missing) under `key` in the current user's hive.
    // The position is written when the window is destroyed.
    void SetRegistryPath(const CString& key, const CString& valueName);
    const CString& GetRegistryKey() const { return m_regKey; }
    const CString& GetRegistryValueName() const { return m_regValue; }
    // Moves the window to the kept position; its size too when `withSize` is set and the
    // dialog is resizable. Without a kept position the window goes to (x, y), or stays where
    // it is for -1. TRUE when a kept position was applied.
    BOOL RestorePosition(BOOL withSize = TRUE, int x = -1, int y = -1);
    BOOL DestroyWindow() override;

    void GetWindowRect(CRect& rect) const { rect = m_windowRect; }
    // A new size of a resizable dialog moves and stretches the controls registered with the
    // resizing (GetResizing) by their aligning mode, then OnSizeChanged runs with the new window
    // size.
    void MoveWindow(const CRect& rect);
    void GetClientRect(CRect& rect) const;

    // FALSE for an unknown control. A control never placed has the empty rectangle at 0,0.
    BOOL GetDlgItemRect(int id, CRect& rect) const;
    BOOL MoveControl(int id, const CRect& rect);
    // Moves the control's top left corner to (x, y), keeping its size.
    BOOL AdjustControlPos(int id, int x, int y);
    // Gives check boxes, radio buttons, buttons and static texts the width their text needs,
    // keeping their left edge. FALSE when one of the ids is no control (the others are done).
    BOOL AdjustControlWidths(std::initializer_list<int> ids);
    // Lines the controls up behind the first one, which stays where it is: left to right at
    // the first one's top when `horizontal`, else top to bottom at its left edge, `spacing`
    // apart. With `resize` every control gets `width` x `height`; a width or height below 1
    // keeps the control's own. Unknown ids are skipped and make the result FALSE.
    BOOL ArrangeButtonRow(int width, int height, int spacing, BOOL horizontal, BOOL resize,
                          std::initializer_list<int> ids);
    // Makes the client area end `margin` below the control's bottom edge; the width stays.
    BOOL AdjustDialogSize(int id, int margin = 0);
    // Shows (SW_SHOW) or hides (SW_HIDE) each control. FALSE when an id is no control.
    BOOL ShowWindows(int show, std::initializer_list<int> ids);

    // A control's tooltip; an empty text removes it.
    BOOL AddTooltip(int id, const CString& text);
    BOOL AddTooltip(const CWnd* control, const CString& text);
    CString GetTooltip(int id) const;

    // Only the user can resize a resizable dialog, so only its kept size is restored.
    void EnableResizing(BOOL enable = TRUE) { m_resizable = enable != FALSE; }
    bool IsResizingEnabled() const { return m_resizable; }
    CWindowResizing& GetResizing() { return m_resizing; }
    // The window's size changed (kept size restored or window resized); the aligned controls
    // have moved already.
    virtual void OnSizeChanged(int /*cx*/, int /*cy*/) {}

    // A control was changed: the controls are read into their members (with the dialog's
    // checks) and the dialog counts as modified.
    virtual void OnModified();
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

    // The width, in pixels, that a control's text needs in the dialog font: an average
    // character width per character ("&" marks a mnemonic and takes no room, "&&" shows
    // one), plus the check mark box for check boxes and radios and the border of buttons.
    static int textWidth(const CWnd& control);

private:
    bool savePosition() const;
    void takeWindowRect(const CRect& rect);
    CRect* controlRect(int id);

    CRect m_windowRect;
    std::map<int, CRect> m_controlRects;
    std::map<int, CString> m_tooltips;
    CString m_regKey;
    CString m_regValue;
    bool m_resizable = false;
    CWindowResizing m_resizing;
    bool m_modified = false;
};

} // namespace basekit

using basekit::CDialogExt;
