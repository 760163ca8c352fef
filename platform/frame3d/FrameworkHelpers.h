// FrameworkHelpers: the short forms tools use to define layer parts and to get framework layers.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cstdint>

namespace host::db {
class Database;
}

// Every operation works on the given drawing, else the working drawing. Parts are numbered as
// the layer-name parts: 1 storey, 2 system, 3 trade, 4 plan type, 5 component, 6 medium.
class FrameworkHelpers {
public:
    // Define a component or medium (display name, dictionary key, layer key, colour, line
    // weight [, linetype]); an existing record of the key is kept as the drawing has it.
    static tvx::Status appendKomponente(const CString& display, const CString& key,
                                        const CString& layerKey, int colour, int lineweight,
                                        host::db::Database* db = nullptr);
    static tvx::Status appendMedium(const CString& display, const CString& key,
                                    const CString& layerKey, int colour, int lineweight,
                                    const CString& linetype, host::db::Database* db = nullptr);

    static bool IsLayerMgrActive(host::db::Database* db = nullptr);

    // The layer of the active storey, system and plan type with the trade (empty: the active
    // one), component and medium; `create` makes a missing layer. Empty or null on failure.
    static CString GetLayerNameFor(const CString& trade, const CString& component,
                                   const CString& medium, bool create,
                                   host::db::Database* db = nullptr);
    static host::db::ObjectId GetLayerId(const CString& trade, const CString& component,
                                         const CString& medium, bool create,
                                         host::db::Database* db = nullptr);
    // The framework layer name with its component replaced; empty when `layer` is not a
    // framework layer or the component is unknown.
    static CString SetComponentInLayerName(const CString& layer, const CString& component,
                                           host::db::Database* db = nullptr);

    // Between a part's dictionary key and layer key; empty when unknown.
    static CString DKeyToLKey(const CString& dictKey, int part, host::db::Database* db = nullptr);
    // The dictionary key of one part of a framework layer name; empty for other names.
    static CString DecomposeLayerPart(const CString& layer, int part,
                                      host::db::Database* db = nullptr);
    static CString DecomposeLayerPartDKey(const CString& layer, int part,
                                          host::db::Database* db = nullptr)
    {
        return DecomposeLayerPart(layer, part, db);
    }
    // Changes whenever a layer name may decompose otherwise than before.
    static std::uint64_t DecompositionGeneration(host::db::Database* db = nullptr);
    // The longest layer key the layer mask allows the part of this letter ('E', 'A', 'G',
    // 'P', 'K', 'M'); 0 when the mask does not carry the part.
    static int GetMaxLayerKeyLength(char letter, host::db::Database* db = nullptr);

    // A wildcard pattern for the layers of the trade, component and medium (empty: any), on
    // every storey, system and plan type; for selection filters and visibility.
    static CString ComposeLayerMaskFor(const CString& trade, const CString& component,
                                       const CString& medium, host::db::Database* db = nullptr);
    // 1 when the drawing's layer names carry the part of this letter; else 0, and the command
    // line says why.
    static int CheckLayerMask(char letter, host::db::Database* db = nullptr);
    // Gives the drawing a new layer mask; with `renameLayers` its framework layers take the new
    // form. The save type is accepted for callers' sake: the mask always lives in the drawing.
    static tvx::Status ChangeLayerMask(const CString& mask, int saveType, int renameLayers,
                                       host::db::Database* db = nullptr);
};

// The framework's display texts of its keys ("KOMPONENTE_GERAET", "Planung Heizung 2D"), from
// its default content file; a key without a text is shown as it is.
namespace frame3dLayers {
CString GetDisplayString(const CString& key);
}
