// The commands of the connection engine: the connection variants and the automatic fittings.
#pragma once

class CConnEngine;

namespace plantools::connect {

// Connection commands; each sets the engine's flags of its variant, runs it and clears them.
void anbindenStarrCommand();
void anbindenManuellCommand();
void anbindenSchlauchCommand();
void anbindenDruckrohrCommand();
void anbindenEinrohrCommand();
void anbindenFlexibelCommand();
void leitungFlexibelCommand();

// The engine routines the connection commands run around their flags; tests put their own in.
struct ConnectionRoutines {
    void (*rigid)(CConnEngine& engine);
    void (*manual)(CConnEngine& engine);
    void (*singlePipe)(CConnEngine& engine);
    void (*flexible)(CConnEngine& engine);
};
ConnectionRoutines& connectionRoutines();
// The routines as the module starts with them.
ConnectionRoutines defaultConnectionRoutines();

// FITTINGS: places, removes or shows fittings on the line systems the user picks.
void insertFittingsCommand();

} // namespace plantools::connect
