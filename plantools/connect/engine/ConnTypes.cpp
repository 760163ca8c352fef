// The connection records and the medium rules without engine state.
#include "plantools/connect/engine/ConnTypes.h"

#include "plantools/app/TextCase.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/ObjectPtr.h"

#include <string>

namespace {

// The length test comes first, so a text shorter than the prefix fails instead of being compared
// in part.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

namespace ConnTypes {

std::string tAttrData::GetTag() const
{
    host::db::ObjectPtr<host::db::Attribute> attribute(attributeId);
    return attribute ? attribute->tag() : std::string();
}

std::string tAttrData::GetText() const
{
    host::db::ObjectPtr<host::db::Attribute> attribute(attributeId);
    return attribute ? attribute->textString() : std::string();
}

} // namespace ConnTypes

// The size test guards the index: "VLA" gives 1, while "VL_____K", "VLa" and "VL" give 0.
int viaBoxFromTag(const std::string& tag)
{
    return tag.size() >= 3 && tag[2] == 'A' ? 1 : 0;
}

bool matchPipeType(ConnTypes::EPipeType first, ConnTypes::EPipeType second, bool allowGeneric)
{
    // The equality test lets two empty media (0 and 0) match, which share no bit. A combined 0x3
    // matches 0x1 through the shared bit.
    if (first == second || (first & second) != 0)
        return true;
    // The rule is one-sided: a generic bit in the second value has no effect here, so the order of
    // the arguments matters.
    return allowGeneric && (first & ConnTypes::kGenericPoint) != 0;
}

std::string pipeTypeToString(ConnTypes::EPipeType medium)
{
    switch (medium) {
    case 0:
        return "None";
    case ConnTypes::kFlow:
        return "Vorlauf";
    case ConnTypes::kReturn:
        return "Rücklauf";
    case ConnTypes::kColdWater:
        return "Kaltwasser";
    case ConnTypes::kWarmWater:
        return "Warmwasser";
    case ConnTypes::kCirculation:
        return "Zirkulation";
    case ConnTypes::kWasteWater:
        return "Schmutzwasser";
    case ConnTypes::kVentilation:
        return "Lüftung";
    case ConnTypes::kGas:
        return "Gas";
    default:
        // Combined codes and media without a case above end here, so 0x3 gives "3" and the ring
        // line gives "4".
        return std::to_string(medium);
    }
}

bool isManifoldBlockName(const std::string& blockName)
{
    // This test respects case and the prefix test below does not: "Vv_12" passes, "vv_12" fails.
    if (blockName.empty() || blockName[0] != 'V')
        return false;
    for (const char* prefix : {"VV_", "V3_", "VDV_", "VDVH_"}) {
        if (startsWithNoCase(blockName, prefix))
            return true;
    }
    return false;
}

int findConnectionOfMedium(const ConnTypes::AttrArray& points, ConnTypes::EPipeType medium,
                           int start)
{
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(points.size()); ++i) {
        // Whole values are compared, not bits, so a point carrying 0x3 is not found for 0x1. To
        // search on after a hit, pass its index plus one.
        if (points[i].medium == medium)
            return i;
    }
    return -1;
}

int findConnectionIndexByTag(const ConnTypes::AttrArray& points, const std::string& tag)
{
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        host::db::ObjectPtr<host::db::Attribute> attribute(points[i].attributeId);
        if (attribute && equalNoCase(attribute->tag(), tag))
            return i;
    }
    return -1;
}
