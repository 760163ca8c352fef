// Which blocks entities copied from one drawing into another take there: each block they refer
// to, directly or through other blocks, is settled before anything is copied, so that no copy
// ever refers to a block half made, and no block comes to insert itself.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"

#include <map>
#include <string>
#include <vector>

namespace host::db {

class Database;

struct BlockCopyPlan {
    // Each source block the entities refer to, and the block of the target drawing that stands
    // for it: one of the same name already there, else null until the copy is made.
    std::map<ObjectId, ObjectId> blocks;
    // The source blocks to copy, in an order where a block comes after those it inserts, each
    // with the name its copy gets ("*U" for an anonymous one: the table numbers it).
    std::vector<std::pair<ObjectId, std::string>> copies;
    // Copies made under another name than their own: (own name, name given).
    std::vector<std::pair<std::string, std::string>> renamed;
    // A source block that inserts itself, directly or through others to copy: the copy cannot
    // be made. Empty when there is none.
    std::string insertsItself;
};

// Settles the blocks for copying `entities` (of a source drawing) into the target's block named
// `into`: a block being made for them (not yet in the target), or one the target has. A source
// block whose name is that of `into`, or whose namesake in the target inserts `into`, would
// make `into` insert itself: it is copied under a free name ("NAME$2", "NAME$3" ...) instead,
// and named among the renamed. A source block that inserts itself, directly or through others
// to copy, cannot be copied: the plan names it (`insertsItself`), and nothing is to be made. A
// failure when a source block cannot be read.
tvx::Result<BlockCopyPlan> planBlockCopy(const Database& target,
                                         const std::vector<ObjectId>& entities,
                                         const std::string& into);

} // namespace host::db
