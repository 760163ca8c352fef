// The connection commands on the desktop: the rigid-connection page and its buttons.
#include "plantools/connect/commands/ConnectionDesktop.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/CDlgAnbinden.h"
#include "plantools/connect/commands/CDlgFittings.h"
#include "plantools/connect/lines/CDlgLeitung.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/planlib/CSymbolToolbarManager.h"
#include "platform/planlib/DlgSymbols.h"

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

void onPipeLineItem(CString /*itemName*/)
{
    // A line started from the desktop begins without line-end symbols.
    if (TARVEXVARS* settings = plantools::app::settingsStore()) {
        settings->set("LTGSYMBOL_START", "", 2);
        settings->set("LTGSYMBOL_ENDE", "", 2);
    }
    pasteCommand("LEITUNG");
}

} // namespace plantools::connect
