// The connection engine's handlers in the module's command table, its desktop items and what it
// keeps per drawing.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CommandTable.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/ConnectionDesktop.h"
#include "plantools/connect/fittings/AcDbFittingsLayerReactor.h"
#include "plantools/connect/lines/AutoConnectLines.h"
#include "plantools/connect/lines/LineCommands.h"
#include "plantools/connect/lines/PipeLine.h"
#include "plantools/connect/routes/CTraceDrawer.h"
#include "plantools/connect/symbols/SymbolInsert.h"

namespace plantools::connect {

// Ties command names to handlers, then sets the hooks that follow a drawing's life. The names must
// match the strings the desktop items paste: onConnectionItem and onPipeLineItem only put text on
// the command line, and the handler is found through this table.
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
    // One handler serves inserting, removing and showing the shortest line; the keyword at its
    // first prompt decides.
    setCommandHandler("FITTINGS", &insertFittingsCommand);
    setCommandHandler("3DLINIE", &line3dCommand);
    setCommandHandler("LLINIE", &lLineCommand);
    setCommandHandler("ULINIE", &uLineCommand);
    setCommandHandler("LINIENAUSRICHTEN", &alignLinesCommand);
    // The desktop reaches this through onPipeLineItem, which empties the two line-end symbols
    // first; typing LEITUNG skips that step.
    setCommandHandler("LEITUNG", &pipeLineCommand);
    setCommandHandler("TRASSE", &Trasse::routeCommand);
    setCommandHandler("AutoConnectLines", &autoConnectLinesCommand);
    installSymbolCommands();
    // The markers of fittings follow their layers in every drawing the module meets.
    plantools::app::DrawingToolHooks& hooks = plantools::app::drawingToolHooks();
    // The three hooks belong together: what is installed for a drawing is taken off again with its
    // database, and the last one runs at unload.
    hooks.initDrawing = [] { installFittingsLayerReactor(); };
    hooks.cleanupDatabase = &removeFittingsLayerReactor;
    hooks.unload = &deleteFittingsLayerReactor;
}

} // namespace plantools::connect
