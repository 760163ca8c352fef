// The layouts of a drawing: found, made, cloned, deleted and made current by name, their
// viewports, and copying entities from another drawing into a layout with a map of the copies.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::db {

class Database;

// (source, copy) pairs of a copy between drawings, in the order the sources were given.
using IdMap = std::vector<std::pair<ObjectId, ObjectId>>;

inline constexpr const char* kModelLayout = "Model";
inline constexpr const char* kLayoutDictionary = "ACAD_LAYOUT";

// The layout dictionary; made on first use, with "Model" for model space and "Layout1" for paper
// space, as every drawing has them.
ObjectId layoutDictionary(Database& db);
// The layout of that name (case-insensitive); null when there is none.
ObjectId findLayout(Database& db, std::string_view name);
// The names of the layouts in name order, "Model" included.
std::vector<std::string> layoutNames(Database& db);
// The layout of a layout block; null for other blocks.
ObjectId layoutOfBlock(ObjectId block);

// Whether new layouts get their paper viewport (the sheet as a whole) at once.
void setCreateViewportsInNewLayouts(bool on);
bool createViewportsInNewLayouts();

// A new paper-space layout with a block of its own, its tab after the others. Fails for an empty
// or taken name.
tvx::Result<ObjectId> createLayout(Database& db, std::string_view name);
// A copy of a layout, its entities and plot settings with it, at tab position `tabOrder` (the
// others after it move up).
tvx::Result<ObjectId> cloneLayout(Database& db, ObjectId layout, std::string_view newName,
                                  int tabOrder);
// Erases the layout, its block and its entities. "Model" and the only paper layout stay.
tvx::Status deleteLayout(Database& db, std::string_view name);
// Makes the layout current: its block becomes the drawing's paper space ("*Paper_Space") when it
// is a paper layout.
tvx::Status setCurrentLayout(Database& db, std::string_view name);
std::string currentLayoutName(const Database& db);

// The viewports of a layout in its block's order, its own paper viewport (number 1) first.
std::vector<ObjectId> layoutViewports(ObjectId layout);

// The viewport the current layout is worked in: a viewport of the sheet entered with MSPACE,
// else the sheet's own paper viewport; null in model space or for a sheet without viewports.
ObjectId currentViewport(Database& db);
// Whether the current layout is worked in one of its viewports (in the model space it shows).
bool inViewportModelSpace(const Database& db);
// Works the current paper layout in one of its viewports, which must be on, or, for its own
// paper viewport or a null id, on its paper. Refused in model space.
tvx::Status setCurrentViewport(Database& db, ObjectId viewport);

// Copies entities of another drawing into a block of `target`, with the layers, linetypes and
// block definitions they use (records of the same name in the target are taken as they are);
// block references keep their attributes, viewports their frozen layers. `map` gets a pair per
// copied entity.
tvx::Status cloneEntitiesInto(Database& target, ObjectId targetBlock,
                              const std::vector<ObjectId>& sources, IdMap& map);

} // namespace host::db
