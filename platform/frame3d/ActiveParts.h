// Choosing the records new work goes to: the active trade and medium, system and plan type, each
// named as a user names them.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <optional>
#include <vector>

namespace host::db {
class Database;
}

namespace frame3d {

// Each operation works on the drawing given, else the working drawing; a refusal changes nothing
// and says why in German.

// The record a user names: by its name, else its dictionary key, else its layer key; case is
// ignored.
std::optional<tvxLayerPartsBaseRecord> findPartRecord(LayerPart part, const CString& nameOrKey,
                                                      host::db::Database* db = nullptr);

// The media the trade offers, in list order, without "$OHNE$".
std::vector<tvxMediumRecord> tradeMedia(const tvxGewerkRecord& trade,
                                        host::db::Database* db = nullptr);

// Makes the trade active. When it does not offer the active medium, no medium is active
// afterwards ("$OHNE$"), and the result says so with true.
tvx::Result<bool> setActiveTrade(const CString& nameOrKey, host::db::Database* db = nullptr);
// Makes the medium active; refused for a medium the drawing lacks or the active trade does not
// offer. "$OHNE$" (or its name) makes none active.
tvx::Status setActiveMedium(const CString& nameOrKey, host::db::Database* db = nullptr);
// The same for systems and plan types, which offer no choice beyond their records.
tvx::Status setActivePart(LayerPart part, const CString& nameOrKey,
                          host::db::Database* db = nullptr);

} // namespace frame3d
