// The line edit commands ANFASEN, ANRUNDEN, TVXVERBINDEN, TRENNEN, ZUPFEN and EBNEN.
#pragma once

namespace plantools::drafting {

void anfasenCommand();      // ANFASEN
void anrundenCommand();     // ANRUNDEN
void tvxVerbindenCommand(); // TVXVERBINDEN
void trennenCommand();      // TRENNEN
void zupfenCommand();       // ZUPFEN
void ebnenCommand();        // EBNEN

} // namespace plantools::drafting
