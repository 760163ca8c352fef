// LEITUNG: a pipe line of the active medium on its drawing layer, with chamfers at the bends and
// line-end symbols.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

class TvxUcs;

namespace plantools::connect {

// The command handler.
void pipeLineCommand();
// The body of the command; `is3D` draws at the construction height.
void drawPipeLine(bool is3D);

// Set while LEITUNG waits for its line: the next symbol click on the pipe-line page chooses the
// end symbol and ends the input. Shared by the page and the command.
int& pipeLineEndSymbolState();

// The folder of the shipped line-end symbols, "Leitung\" in the module's data folder.
CString lineSymbolFolder();

// The shipped line-end symbols: a code is the base name of a block file in "Leitung\".
// "Enddecke", "Reinig" and "Sprung" are turned along the line they end.
bool isAlignedLineSymbol(const CString& code);
// Whether a code places a symbol: not empty and neither "SOben" nor "SUnten".
bool isPlacedLineSymbol(const CString& code);

// Turns the block reference to point along the line (into it from its start when `forward`,
// back into it from its end otherwise); true when the reference took the turn.
bool alignSymbolToLine(host::db::ObjectId blockRef, host::db::ObjectId lineId, bool forward);
// The chamfer distance of the medium; 0 when the drawing does not know it.
int getMediumChamferDistance(const CString& mediumKey);
// Puts the keeper's UCS back at the elevation of the current UCS origin.
void restoreUcsKeepElevation(TvxUcs& keeper);

} // namespace plantools::connect
