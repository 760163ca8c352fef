// CStoreyItemsLock: keeps the desktop's storey choice locked while a drawing command runs.
#include "plantools/app/CStoreyItemsLock.h"

#include "platform/deskshell/DesktopUtils.h"

namespace plantools::app {

namespace {

void enableStoreyItems(LPARAM enable)
{
    static const char kEnable[] = "ENABLE";
    for (const char* item : {"SelectGeschossHoehe", "Geschosse"})
        DesktopUtils::PostMessageW(item, deskshell::kDesktopMsgNotify,
                                   reinterpret_cast<WPARAM>(kEnable), enable);
}

} // namespace

CStoreyItemsLock::CStoreyItemsLock()
{
    enableStoreyItems(0);
}

CStoreyItemsLock::~CStoreyItemsLock()
{
    enableStoreyItems(1);
}

} // namespace plantools::app
