// Which layers and block definitions of a drawing nothing uses, as the host's purge finds them.
#pragma once

#include "platform/host/db/ObjectId.h"

#include <vector>

namespace host::db {

class Database;

// Of the given layer and block table record ids, those the drawing could lose: a layer no
// entity (in any block, attributes included) lies on that is neither "0", "Defpoints" nor the
// current one; a block no reference inserts that is no layout. Other ids are never purgeable.
std::vector<ObjectId> purgeableIds(Database& db, const std::vector<ObjectId>& ids);

// The same ids in the rounds a purge takes them: the first round is what nothing uses, each
// further round what only the blocks of the rounds before used (their contents going with
// them). Each round keeps the order of `ids`. The drawing is not changed.
std::vector<std::vector<ObjectId>> purgeRounds(Database& db, const std::vector<ObjectId>& ids);

} // namespace host::db
