// The duct commands: KANAL draws a ventilation duct run in plan point by point; the round,
// flexible, dimensioning, start, connection and inline-part edit commands.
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
// HOLEANFANG: a run end (point and direction) the next KANAL goes on from.
void holeAnfangCommand();
// HOLEANSCHLUSS: the run end and duct size taken from a duct end or net component.
void holeAnschlussCommand();
// EINBAUTEILEDIT: a drawn inline part edited in the inline-part dialog and replaced.
void einbauteilEditCommand();

} // namespace plantools::ducts2d
