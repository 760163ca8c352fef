// The command ConvSpaces: the architecture spaces of the drawing and of its external references
// become room contours with labels and room data taken from their property sets.
#pragma once

#include "platform/mfc/CString.h"

class AecDbPropertySet;
class AecDictPropertySetDef;
class AecVariant;
class AecDbSpace;

namespace housedesk::ifc {
struct tRoomProperty;
}

namespace housedesk::rooms {

void cmdConvSpaces();

// The space's property set of the row's definition, opened into `set`, and the id of the row's
// property in it; false when the space has no such set or the set no such property.
bool findPropertyOfSpace(const ifc::tRoomProperty& row, const AecDbSpace& space,
                         AecDbPropertySet& set, const AecDictPropertySetDef& dictionary,
                         int& propertyId);
// A double, 32-bit integer or 32-bit unsigned value as a number; false for any other type.
bool readPropertyNumber(const AecVariant& value, double& number);
// The property's value when it is a text.
bool readPropertyString(const AecDbPropertySet& set, int propertyId, CString& text);

} // namespace housedesk::rooms
