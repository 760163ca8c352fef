// tvxFrameworkManager: framework layer names composed from and decomposed into their six parts.
#pragma once

#include "platform/Result.h"
#include "platform/frame3d/tvxLayerPartRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace host::db {
class Database;
}

namespace frame3d {

// Dictionary keys of the six parts, at index part number - 1 (storey first, medium last).
using LayerNameParts = std::array<CString, kLayerPartCount>;

inline CString& partOf(LayerNameParts& parts, LayerPart part)
{
    return parts[static_cast<int>(part) - 1];
}
inline const CString& partOf(const LayerNameParts& parts, LayerPart part)
{
    return parts[static_cast<int>(part) - 1];
}

// What a layer made for a component and medium gets.
struct LayerProps {
    int colour = 7;
    CString linetype = "Continuous";
    int lineweight = -1;
};

// A drawing's layer mask says which parts its layer names carry, how long each part's layer
// key may be and how they are joined: "<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>"
// (the default) gives "EG_1_H_GR_ZEICHNEN_VL"; each part is the layer key of its record. Every
// operation works on the given drawing, else on the working drawing.
class tvxFrameworkManager {
public:
    static tvxFrameworkManager& instance();

    CString getLayerMask(host::db::Database* db = nullptr) const;
    // Refuses a mask with an unknown or repeated letter, without any part, with two parts
    // not parted by text, or with characters that layer names may not hold. With
    // `renameLayers` the drawing's framework layers are renamed to the new form (a layer whose
    // new name is taken or too long for the mask keeps its name and is reported).
    tvx::Status setLayerMask(const CString& mask, host::db::Database* db = nullptr,
                             bool renameLayers = false) const;
    // The longest layer key the mask allows the part of this letter; 0 when it is not carried.
    int getLayerKeyWidth(char letter, host::db::Database* db = nullptr) const;
    // Whether the layer names carry the part of this letter ("E", "A", "G", "P", "K", "M").
    bool isKeyInLayerMask(const CString& letter, host::db::Database* db = nullptr) const;

    bool isLayerMgrActive(host::db::Database* db = nullptr) const;
    tvx::Status setLayerMgrActive(bool on, host::db::Database* db = nullptr) const;

    // The layer name of the parts (dictionary keys; an empty key means the part's active record).
    // Fails when a part the mask carries has no record of that key.
    tvx::Result<CString> composeLayername(const LayerNameParts& dictKeys,
                                          host::db::Database* db = nullptr) const;
    // The dictionary keys of a framework layer name; parts the mask does not carry come back
    // empty. False, and `dictKeys` unchanged, for any other name.
    bool deComposeLayername(const CString& layer, LayerNameParts& dictKeys,
                            host::db::Database* db = nullptr) const;
    // A count that changes whenever a layer name may decompose otherwise than it did before (the
    // mask or the parts' keys changed): what keeps decomposed names compares it.
    std::uint64_t decompositionGeneration(host::db::Database* db = nullptr) const;
    // As composeLayername; with `create` the layer is also made when missing, with the
    // properties of its component and medium.
    tvx::Result<CString> getLayername(const LayerNameParts& dictKeys, bool create,
                                      host::db::Database* db = nullptr) const;
    // The drawing's framework layers whose parts equal the pattern's non-empty keys, in table
    // order.
    std::vector<CString> getAllMatchingLayers(const LayerNameParts& pattern,
                                              host::db::Database* db = nullptr) const;
    // A wildcard pattern of the host's selection filters (group 8) for the layers of the given
    // parts; an empty part matches any. Empty when a given key is unknown.
    CString composeLayerMaskFor(const LayerNameParts& dictKeys,
                                host::db::Database* db = nullptr) const;
    // Of the layers matching a wildcard pattern: 0 none matches, 1 all shown, 2 all hidden
    // (off or frozen), 3 some of each.
    int determineLayerVisibility(const CString& pattern, host::db::Database* db = nullptr) const;
    // Shows (mode 1: on and thawed) or hides (mode 0: off) the layers matching the pattern;
    // returns how many changed.
    int ensureLayerVisibility(int mode, const CString& pattern,
                              host::db::Database* db = nullptr) const;

    // A medium other than "$OHNE$" gives its colour, linetype and line weight where it has
    // them; the component gives the rest.
    LayerProps determineProps(const CString& componentKey, const CString& mediumKey,
                              host::db::Database* db = nullptr) const;
};

} // namespace frame3d

using frame3d::LayerNameParts;
using frame3d::tvxFrameworkManager;
