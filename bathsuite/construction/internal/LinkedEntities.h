// The drawing's entities linked to a wall by its handle in their extended data, found through the
// drawing's link index rather than a selection of the whole drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"

#include <vector>

class CString;
class RESBUFCLASS;

namespace bathsuite::walls {
class CIWProduct;
}

namespace bathsuite::construction {
class CIwBlocker;
}

namespace bathsuite::construction::frame {

// The block references in model or paper space whose extended data names the handle and that
// the selection filter groups (0 type, 2 block name, -4 operators) take; by rising handle.
std::vector<host::db::ObjectId> linkedEntities(const CString& handle,
                                               const host::db::ResultBuffer& filter);

// The handle text of the first 1005 group of a link record; empty without one.
CString linkHandle(const RESBUFCLASS& data);

// Catalogue key and article of a module's product record: the two texts after a count of at
// least 1. False when the record names none; `shortRecord` tells a record that has the count but
// ends before its texts.
bool productOf(const RESBUFCLASS& data, CString& catalogue, CString& article, bool& shortRecord);

// The catalogue product of a module linked to the wall of the handle, when it belongs to the
// product line's catalogue; null for anything else, a product on the wall's accessories layer
// included. A module whose product record ends before its article is told on the command line
// and left out rather than read past its data.
const walls::CIWProduct* linkedModuleProduct(host::db::ObjectId id, const CString& handle,
                                             const char* lineCatalogue);

// The exchange sort by left edge: an element moves ahead only for a strictly smaller edge.
void sortByLeft(std::vector<CIwBlocker>& records);

} // namespace bathsuite::construction::frame
