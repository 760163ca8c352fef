// The framework's place in a drawing: one dictionary of layer-part records per part, and settings.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/db/TypedValue.h"

#include <optional>
#include <vector>

namespace host::db {
class Database;
}

namespace frame3d::internal {

// In the named-object dictionary: "TVX_FRAMEWORK" holds a dictionary per part ("GESCHOSSE",
// "ANLAGEN", "GEWERKE", "PLANARTEN", "KOMPONENTEN", "MEDIEN") with one xrecord per record,
// keyed by its dictionary key, and the xrecord "EINSTELLUNGEN": 1 layer mask, 290 layer manager
// on, 300 + part number the active key of each part.
inline constexpr const char* kFrameworkDictionary = "TVX_FRAMEWORK";
inline constexpr const char* kDefaultLayerMask =
    "<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>";

// The drawing meant: `db`, else the working drawing; null when there is none.
host::db::Database* resolve(host::db::Database* db);

// Gives a drawing without framework dictionary the default content (quietly: the drawing does
// not count as modified and nothing joins the undo journal). False when there is no drawing
// or the dictionary cannot be made.
bool ensureFramework(host::db::Database* db);

// The framework's dictionary and the dictionary of a part; null when there is none.
host::db::ObjectId frameworkDictionaryId(host::db::Database* db);
host::db::ObjectId partDictionaryId(host::db::Database* db, LayerPart part);

// What the key maps kept per drawing beside the layer-name matching know of a part: whether its
// layer keys are unique, the dictionary key of the record holding a layer key, and the next free
// order number. Kept current as records are added, so that adding one costs no walk over all.
struct PartKeys {
    bool unique = false;
    std::optional<CString> holder;
    int nextOrder = 0;
};
PartKeys partKeys(host::db::Database* db, LayerPart part, const CString& layerKey);

// The records of one part, ordered by their order field and then by key.
std::vector<host::db::ResultBuffer> readAll(host::db::Database* db, LayerPart part);
std::optional<host::db::ResultBuffer> read(host::db::Database* db, LayerPart part,
                                           const CString& dictKey);
// Stores the record under its key, replacing one of the same key.
tvx::Status write(host::db::Database* db, LayerPart part, const CString& dictKey,
                  host::db::ResultBuffer data, bool quiet = false);
tvx::Status erase(host::db::Database* db, LayerPart part, const CString& dictKey);
// The next free order number of a part.
int nextOrder(host::db::Database* db, LayerPart part);

struct FrameworkSettings {
    CString layerMask = kDefaultLayerMask;
    bool layerManagerOn = true;
    CString active[kLayerPartCount];
};
FrameworkSettings readSettings(host::db::Database* db);
tvx::Status writeSettings(host::db::Database* db, const FrameworkSettings& settings,
                          bool quiet = false);

// Loads the default content file (a node tree, see data/Data/frame3d/Rahmen.txt) into a drawing
// that has no such records yet; records already there are kept.
tvx::Status loadDefaultContent(host::db::Database* db, const CString& path);
// The default content file beside the framework library: <root>/Data/frame3d/Rahmen.txt.
CString defaultContentPath();

} // namespace frame3d::internal
