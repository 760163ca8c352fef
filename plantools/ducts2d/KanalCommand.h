// The KANAL command: a ventilation duct run drawn in plan point by point.
#pragma once

namespace plantools::ducts2d {

// The command entry.
void kanalCommand();
// DIMHILFE: the dimensioning aid; its sizes become the current duct sizes.
void dimHilfeCommand();

} // namespace plantools::ducts2d
