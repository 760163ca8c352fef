// tvxLayerUtil and tvxLineTypeUtil: layers and linetypes found or made by name.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

namespace host::db {
class Database;
}

class tvxLayerUtil {
public:
    // The layer of that name. A colour from 1 to 255 creates a missing layer with it; 256 and
    // 257 (by layer, by block: no colour of a layer) only find. Null when there is none.
    static host::db::ObjectId getLayerId(const CString& name, int colour = 256,
                                         host::db::Database* database = nullptr);
    // The layer of an entity, or the name of a layer record; empty otherwise.
    static CString getLayername(host::db::ObjectId id);
    // Puts the entity on the layer of that name, made with colour 7 when missing; false when
    // the entity cannot be changed or the name is not valid.
    static bool setLayername(host::db::ObjectId entity, const CString& name);
    // Creates the layer when it is missing (an existing layer is left as it is): linetype by
    // name ("Continuous" when empty or unknown), line weight (-3 default), colour 1-255, off
    // and frozen. The layer's id, null when the name is not valid.
    static host::db::ObjectId addLayer(const CString& name, const CString& linetype, int lineWeight,
                                       int colour, int off = 0, int frozen = 0,
                                       host::db::Database* database = nullptr);
    // Changes an existing layer: the name stays (another one is refused), the line weight unless
    // -3, the colour when 1-255, off (1) or on (0) unless -1. False when there is no such layer or
    // a value is refused (what was set before the refusal stays).
    static bool modifyLayer(const CString& name, const CString& newName, int lineWeight, int colour,
                            int off, host::db::Database* database = nullptr);
};

class tvxLineTypeUtil {
public:
    // The linetype of that name (case-insensitive); null when the drawing has none.
    static host::db::ObjectId getTypeId(const CString& name,
                                        host::db::Database* database = nullptr);
    // The linetype of that name, loaded from the .lin file when the drawing lacks it; null when
    // the file cannot be read or does not define it.
    static host::db::ObjectId loadLinetype(const CString& name, const CString& file,
                                           host::db::Database* database = nullptr);
};
