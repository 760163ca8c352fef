// The commands of the connection engine: the connection variants and the automatic fittings.
#pragma once

namespace plantools::connect {

// Gives the module's command table the handlers of these commands; runs before the table is
// added to the host.
void installConnectCommands();

// Connection commands; each sets the engine's flags of its variant, runs it and clears them.
void anbindenStarrCommand();
void anbindenManuellCommand();
void anbindenSchlauchCommand();
void anbindenDruckrohrCommand();
void anbindenEinrohrCommand();
void anbindenFlexibelCommand();
void leitungFlexibelCommand();

// FITTINGS: places, removes or shows fittings on the line systems the user picks.
void insertFittingsCommand();

} // namespace plantools::connect
