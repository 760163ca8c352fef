// The connection commands.
#include "plantools/connect/commands/ConnectCommands.h"

#include "plantools/app/CommandTable.h"

namespace plantools::connect {

void anbindenStarrCommand()
{
    plantools::app::commandNotAvailable();
}
void anbindenManuellCommand()
{
    plantools::app::commandNotAvailable();
}
void anbindenSchlauchCommand()
{
    plantools::app::commandNotAvailable();
}
void anbindenDruckrohrCommand()
{
    plantools::app::commandNotAvailable();
}
void anbindenEinrohrCommand()
{
    plantools::app::commandNotAvailable();
}
void anbindenFlexibelCommand()
{
    plantools::app::commandNotAvailable();
}
void leitungFlexibelCommand()
{
    plantools::app::commandNotAvailable();
}

} // namespace plantools::connect
