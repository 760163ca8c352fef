// The properties the framework gives an entity it makes for an object with a component of its
// own (a label on the object's layer, with the label's component).
#pragma once

#include "platform/frame3d/tvxLabelManager.h"

namespace frame3d {

// Colour by layer and the object's layer with the component of layer key `componentKey` (made
// when missing); the current layer (empty) when the object's layer is no framework layer or
// the component is unknown. False when the object does not open.
bool getEntityPropsFor(tvxEntityProps& props, host::db::ObjectId object,
                       const CString& componentKey);

} // namespace frame3d
