// The KANAL command: a ventilation duct run drawn in plan point by point.
#pragma once

namespace plantools::ducts2d {

// The command entry.
void kanalCommand();
// RUNDROHR: one straight round duct between two picked points.
void rundRohrCommand();
// FLEXROHR: one flexible duct along a picked path.
void flexRohrCommand();
// DIMHILFE: the dimensioning aid; its sizes become the current duct sizes.
void dimHilfeCommand();

} // namespace plantools::ducts2d
