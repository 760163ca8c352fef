// ConnTypes: the medium bit mask, the connection point and pipe records, and the medium rules
// that need no engine state.
#pragma once

#include "shared/CArrayEx.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>
#include <string>
#include <vector>

// A connection of a framework connected object; owned by the framework, only borrowed here.
class TvxAnschluss;

namespace ConnTypes {

// One bit per medium; points carry one bit, a combined code, or the generic bit with a medium
// named in their text. Masks combine bits to filter.
using EPipeType = std::int32_t;

inline constexpr EPipeType kNoMedium = 0;
inline constexpr EPipeType kFlow = 0x1;
inline constexpr EPipeType kReturn = 0x2;
inline constexpr EPipeType kRingLine = 0x4;
inline constexpr EPipeType kColdWater = 0x8;
inline constexpr EPipeType kWarmWater = 0x10;
inline constexpr EPipeType kCirculation = 0x20;
inline constexpr EPipeType kMixedWater = 0x40;
inline constexpr EPipeType kWasteWater = 0x80;
inline constexpr EPipeType kRainWater = 0x100;
inline constexpr EPipeType kSpecialLine = 0x200;
inline constexpr EPipeType kGenericPoint = 0x400;
inline constexpr EPipeType kPressureLine = 0x800;
inline constexpr EPipeType kVentilation = 0x1000;
inline constexpr EPipeType kGas = 0x2000;
inline constexpr EPipeType kLayerCodeSt = 0x4000;
inline constexpr EPipeType kFireWater = 0x8000;
inline constexpr EPipeType kCoolingFlow = 0x10000;
inline constexpr EPipeType kCoolingReturn = 0x20000;
// Layer code XL: heating and cooling flow and return.
inline constexpr EPipeType kHeatingCoolingAll = 0x30003;
// Layer code XW: every water bit from flow to mixed water.
inline constexpr EPipeType kAllWater = 0x7F;
inline constexpr EPipeType kAnyMedium = 0xFFFFF;

// One connection point of a placed component, held by value in arrays.
struct tAttrData {
    tAttrData() = default;

    // The tag and the text value of the point's attribute; empty when it cannot be opened.
    std::string GetTag() const;
    std::string GetText() const;

    EPipeType medium = kNoMedium;
    // Null for points read from a framework connected object.
    host::db::ObjectId attributeId;
    host::geom::Point3d position;
    // 1 when the point is connected through a connector box ("A" as third tag letter).
    int viaBox = 0;
    int free = 1;
    TvxAnschluss* connection = nullptr;
};

// One pipe chosen or reached for one medium.
struct tPipeData {
    EPipeType medium = kNoMedium;
    host::db::ObjectId pipeId;
    host::db::ObjectId layerId;
    host::geom::Point3d point;
    int mediumDimension = 0;
};

using AttrArray = std::vector<tAttrData>;
using PipeArray = std::vector<tPipeData>;

} // namespace ConnTypes

// In an array two connection points are the same point when they stand for the same attribute,
// however their copies differ in medium, position or flags.
template <> struct CArrayExCompare<ConnTypes::tAttrData> {
    static int compare(const ConnTypes::tAttrData& element, const ConnTypes::tAttrData& value)
    {
        return element.attributeId == value.attributeId ? 0 : 1;
    }
};

// The via-box flag of a tag: at least three characters with a capital "A" as the third.
int viaBoxFromTag(const std::string& tag);

// True when the values are equal, share a bit, or the generic bit of the first is allowed.
bool matchPipeType(ConnTypes::EPipeType first, ConnTypes::EPipeType second, bool allowGeneric);

// The German medium name of a single value, or the value's decimal number.
std::string pipeTypeToString(ConnTypes::EPipeType medium);

// Manifold blocks: "VV_", "V3_", "VDV_" or "VDVH_" in any case, with a capital "V" first.
bool isManifoldBlockName(const std::string& blockName);

// The first point at or after `start` whose medium equals `medium` exactly; -1 when none.
int findConnectionOfMedium(const ConnTypes::AttrArray& points, ConnTypes::EPipeType medium,
                           int start);

// The first point whose attribute's tag equals `tag` in any case; unreadable points are passed.
int findConnectionIndexByTag(const ConnTypes::AttrArray& points, const std::string& tag);
