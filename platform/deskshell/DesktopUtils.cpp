// DesktopUtils: page creation, data exchange and desktop messages for items named by tools.
#include "platform/deskshell/DesktopUtils.h"

#include "platform/deskshell/CDesktopManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/mfc/CDialog.h"

#include <string>

namespace deskshell {
namespace {

// Null when no item has the name. The functions here look the item up on each call and keep no
// pointer, because findItem itself may drop items of unloaded modules.
DesktopItem* item(const CString& name)
{
    return CDesktopManager::GetDesktopManager()->findItem(name);
}

// Delivery on the user-interface loop: the item may have gone meanwhile.
void deliver(const CString& name, UINT msg, WPARAM wParam, LPARAM lParam, const CString& text)
{
    DesktopItem* target = item(name);
    if (!target)
        return;
    // Handled on the item itself: the page's OnDesktopMessage doesn't see it, and no page is made
    // for it.
    if (msg == kDesktopMsgNotify && text == "ENABLE") {
        target->enabled = lParam != 0;
        if (target->page)
            target->page->EnableWindow(target->enabled);
        return;
    }
    if (msg == kDesktopMsgRegisterPage) {
        target->linkedPage = reinterpret_cast<CWnd*>(wParam);
        return;
    }
    // Other messages make the page if needed. The cast gives null for a missing page or one that
    // takes no messages, and the message is then dropped.
    CWnd* page = CDesktopManager::GetDesktopManager()->ensurePage(*target);
    if (auto* receiver = dynamic_cast<IDesktopMessageTarget*>(page))
        receiver->OnDesktopMessage(msg, wParam, lParam, text);
}

} // namespace
} // namespace deskshell

namespace DesktopUtils {

using deskshell::CDesktopManager;
using deskshell::DesktopItem;

bool WaitForModalDialog(const CString& itemName)
{
    return deskshell::item(itemName) != nullptr;
}

bool CreateExpandingWindow(const CString& itemName)
{
    DesktopItem* found = deskshell::item(itemName);
    if (!found || found->kind != deskshell::ItemKind::ExpandWnd)
        return false;
    found->expanded = true;
    // An existing page is reused; after a failed factory call this stays false, as ensurePage
    // doesn't ask again.
    return CDesktopManager::GetDesktopManager()->ensurePage(*found) != nullptr;
}

BOOL UpdateData(const CString& itemName, BOOL saveAndValidate)
{
    DesktopItem* found = deskshell::item(itemName);
    CWnd* page = found ? CDesktopManager::GetDesktopManager()->ensurePage(*found) : nullptr;
    // Data exchange needs a CDialog; a missing item, a missing page or another kind of window ends
    // in FALSE.
    auto* dialog = dynamic_cast<CDialog*>(page);
    return dialog ? dialog->UpdateData(saveAndValidate) : FALSE;
}

BOOL PostMessageW(const CString& itemName, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!deskshell::item(itemName))
        return FALSE;
    // The sender's text may be gone when the message arrives.
    CString text;
    // Only 2025 carries text in wParam; for 2026 it is a window pointer and must not be read as
    // characters.
    if (msg == deskshell::kDesktopMsgNotify && wParam)
        text = reinterpret_cast<const char*>(wParam);
    // Captured by value, since the call runs after this function has returned. TRUE therefore
    // means queued, not delivered, and a receiver of 2025 should read the text argument, not
    // wParam.
    host::app::eventLoop().post([itemName, msg, wParam, lParam, text] {
        deskshell::deliver(itemName, msg, wParam, lParam, text);
    });
    return TRUE;
}

} // namespace DesktopUtils
