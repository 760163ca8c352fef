// Editing the components that sit in pipe runs: the block is taken out of its pipe before the
// edit and cut into the pipes again after it, so that no pipe is left open or uncut.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::drafting {

void moveBlockCommand();     // MOVEBLOCK
void rotBlockCommand();      // ROTBLOCK
void mirrorBlockCommand();   // MIRRORBLOCK
void copyBlockCommand();     // COPYBLOCK
void copyDrehCommand();      // COPYDREH
void blockVariaCommand();    // BLOCKVARIA
void blockTauschenCommand(); // BLOCKTAUSCHEN
void delBlockCommand();      // DELBLOCK and DeleteSymbol
void murSprungCommand();     // MURSPRUNG

// True when the layer is a framework layer of the drawing whose medium part is set.
bool hasMediumLayer(const CString& layer);

} // namespace plantools::drafting
