// The cable labels ("KBZ" attributes) of the block references of a drawing's model space, kept
// current with the drawing's changes, so that the labels in use are found without a walk over
// the whole drawing.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <functional>
#include <string>

namespace host::db {
class Database;
}

namespace CableLabels {

// A live block reference of model space whose first "KBZ" attribute holds the text (exactly)
// and that the test accepts; null when there is none. One that was accepted once is tried first
// the next time, so that asking again and again stays cheap.
host::db::ObjectId findLabelled(host::db::Database& db, const std::string& text,
                                const std::function<bool(host::db::ObjectId)>& accept);

} // namespace CableLabels
