// The line edit commands ANFASEN, ANRUNDEN, TVXVERBINDEN, TRENNEN, ZUPFEN and EBNEN.
#pragma once

namespace plantools::drafting {

void anfasenCommand();      // ANFASEN
void anrundenCommand();     // ANRUNDEN
void tvxVerbindenCommand(); // TVXVERBINDEN
void trennenCommand();      // TRENNEN
void zupfenCommand();       // ZUPFEN
void ebnenCommand();        // EBNEN

// Puts the handlers into the module's command table.
void installLineEditCommands();

} // namespace plantools::drafting
