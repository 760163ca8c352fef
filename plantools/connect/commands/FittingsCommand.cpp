// The FITTINGS command.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CommandTable.h"

namespace plantools::connect {

void insertFittingsCommand()
{
    plantools::app::commandNotAvailable();
}

} // namespace plantools::connect
