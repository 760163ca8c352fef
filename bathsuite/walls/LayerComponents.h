// The layer components of bathsuite: the parts of a layer name that its walls, accessories and
// fixings are drawn on.
#pragma once

namespace bathsuite::walls {

// Defines the module's layer components in the working drawing.
void defineLayerComponents();

} // namespace bathsuite::walls
