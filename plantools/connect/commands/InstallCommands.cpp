// The connection engine's handlers in the module's command table, and its desktop items.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CommandTable.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/ConnectionDesktop.h"

namespace plantools::connect {

void installConnectCommands()
{
    using plantools::app::setCommandHandler;
    setCommandHandler("ANBINDEN_STARR", &anbindenStarrCommand);
    setCommandHandler("ANBINDEN_MANUELL", &anbindenManuellCommand);
    setCommandHandler("ANBINDEN_SCHLAUCH", &anbindenSchlauchCommand);
    setCommandHandler("ANBINDEN_DRUCKROHR", &anbindenDruckrohrCommand);
    setCommandHandler("ANBINDEN_EINROHR", &anbindenEinrohrCommand);
    setCommandHandler("ANBINDEN_FLEXIBEL", &anbindenFlexibelCommand);
    setCommandHandler("LEITUNG_FLEXIBEL", &leitungFlexibelCommand);
    setCommandHandler("FITTINGS", &insertFittingsCommand);
    plantools::app::toolDesktopItems() = &addConnectionDesktopItems;
}

} // namespace plantools::connect
