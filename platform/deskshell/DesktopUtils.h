// DesktopUtils: what tools ask of the desktop by item name: pages, data exchange and messages.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

class CWnd;

namespace deskshell {

// Desktop messages. 2025: with a text in wParam, "ENABLE" enables (lParam 1) or disables
// (lParam 0) the item; any other text (or none) tells the item's page that the settings
// variable of that name changed. 2026: registers the page in wParam with the item.
inline constexpr UINT kDesktopMsgNotify = 2025;
inline constexpr UINT kDesktopMsgRegisterPage = 2026;

// A page that wants desktop messages derives from this as well as from its dialog class.
class IDesktopMessageTarget {
public:
    virtual ~IDesktopMessageTarget() = default;
    // `text` is the message's text for 2025 (empty when none was given).
    virtual LRESULT OnDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                     const CString& text) = 0;
};

} // namespace deskshell

namespace DesktopUtils {

// Before a button's command opens a modal dialog. The headless desktop has no modal state
// to wait for, so it returns at once; true when the item exists.
bool WaitForModalDialog(const CString& itemName);
// Opens an expandable page (made through its factory when needed); false when it cannot.
bool CreateExpandingWindow(const CString& itemName);
// Data exchange of the item's page: 0 loads the controls from the data, 1 stores them.
// False when the item has no page or the exchange fails.
BOOL UpdateData(const CString& itemName, BOOL saveAndValidate);
// Queues a desktop message for the item; it is delivered on the host's user-interface
// loop. A text in wParam (message 2025) is copied now. False when there is no such item.
BOOL PostMessageW(const CString& itemName, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace DesktopUtils
