// The connection commands on the desktop: the rigid-connection page and its buttons.
#include "plantools/connect/commands/ConnectionDesktop.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/CDlgAnbinden.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/deskshell/CDesktopManager.h"

#include <iterator>

namespace plantools::connect {
namespace {

struct ConnectionItem {
    const char* name;
    const char* caption; // German source text, translated when added
    const char* command;
};

// The page first, then the buttons, in the order of the desktop.
constexpr ConnectionItem kItems[] = {
    {"DlgAnbindenStarr", "Starr anbinden <", "ANBINDEN_STARR"},
    {"DlgAnbindenFlex", "Flexibel anbinden <", "ANBINDEN_FLEXIBEL"},
    {"bnLeitungFlex", "Flexible Leitung zeichnen <", "LEITUNG_FLEXIBEL"},
    {"bnAnbindenDruck", "Starr anbinden 45° <", "ANBINDEN_DRUCKROHR"},
    {"bnAnbindenSchlauch", "Anbinden mit Schlauch <", "ANBINDEN_SCHLAUCH"},
    {"bnAnbindenEinrohr", "Einrohranbindung <", "ANBINDEN_EINROHR"},
};

} // namespace

void pasteCommand(const char* command)
{
    TarvexPasteToCommandLine(FmtCmd(command, nullptr), 1, 1);
}

const char* connectionItemCommand(const CString& itemName)
{
    for (const ConnectionItem& item : kItems)
        if (itemName == item.name)
            return item.command;
    return nullptr;
}

void onConnectionItem(CString itemName)
{
    if (const char* command = connectionItemCommand(itemName))
        pasteCommand(command);
}

void addConnectionDesktopItems()
{
    CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
    const _PlacementInfo placement(3, "", 1, 0);
    const ConnectionItem& page = kItems[0];
    desktop->AddExpandWnd(page.name, nullptr, placement, plantools::app::translate(page.caption),
                          nullptr, &onConnectionItem, &CDlgAnbinden::CreateWnd, 0);
    for (std::size_t i = 1; i < std::size(kItems); ++i) {
        const CString caption = plantools::app::translate(kItems[i].caption);
        desktop->AddButton(kItems[i].name, nullptr, placement, caption.GetString(), nullptr,
                           &onConnectionItem);
    }
}

} // namespace plantools::connect
