// The construction layer (KLAYER) and the pick-up of an object's properties (EIGHOLEN), and what
// the drawing palette's construction-layer buttons do.
#pragma once

#include "platform/mfc/CString.h"

namespace plantools::drafting {

void klayerCommand();   // KLAYER: set, reset or empty the layer named by the setting KLAYER
void eigHolenCommand(); // EIGHOLEN: the picked object's properties become the current ones

// The palette's construction layer: the translation of "@Layername@Konstruktion".
CString constructionLayerName();
// On: the current layer is kept in KLAYER_SAVED and the construction layer (made with colour 6
// when missing) becomes current. Off: the kept layer becomes current again.
void switchConstructionLayer(bool on);
// Erases every object on the palette's construction layer.
void eraseConstructionLayer();

} // namespace plantools::drafting
