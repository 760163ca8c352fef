// Xrecord layout of the layer-part records. Common groups: 1 dictionary key, 300 layer key,
// 301 designation, 290 in use, 90 order; each kind adds its own after them.
#include "platform/frame3d/internal/RecordCodec.h"

namespace frame3d::internal {
namespace {

using host::db::ResultBuffer;
using host::db::TypedValue;

// Turns each kind of layer-part record into a flat list of code and value pairs and back. Every
// encode starts from base() and appends the fields of its kind; every decode of a kind first fills
// the common fields through the base overload and stops if that fails. Values are found by code
// and not by position, so a changed code leaves values in stored drawings unread. Some codes serve
// several kinds (302 holds a Gewerk's description and a Komponente's data text), and no group
// names the kind, so the caller must pick the matching overload.
enum Code : int {
    kDictKey = 1,
    kLayerKey = 300,
    kDesignation = 301,
    kInUse = 290,
    kOrder = 90,
    kNumber = 91,
    kLinetype = 6,
    kColour = 62,
    kLineweight = 370,
    kDataText = 302,
    kDeactivatedMedium = 303, // one group per deactivated medium
    kDimension = 40,
    kChamfer = 41,
    kElevation = 42,
    kHeight = 43,
    kSlab = 44,
    kFloorBuildUp = 45,
    kSuspendedCeiling = 46,
};

// An empty dictionary key is written like any other, but decode refuses such a list.
ResultBuffer base(const tvxLayerPartsBaseRecord& r)
{
    return {TypedValue(kDictKey, r.dictKey.str()), TypedValue(kLayerKey, r.layerKey.str()),
            TypedValue(kDesignation, r.designation.str()), TypedValue(kInUse, r.inUse ? 1 : 0),
            TypedValue(kOrder, r.order)};
}

// The first group with the code wins. The pointer leads into data, so it holds only while that
// list lives unchanged.
const TypedValue* find(const ResultBuffer& data, int code)
{
    for (const TypedValue& tv : data)
        if (tv.code() == code)
            return &tv;
    return nullptr;
}

// Without the group, out stays as it was: a default in a fresh record, the earlier value in a
// reused one. readInt and readDouble do the same.
void readText(const ResultBuffer& data, int code, CString& out)
{
    if (const TypedValue* tv = find(data, code))
        out = tv->asString();
}

void readInt(const ResultBuffer& data, int code, int& out)
{
    if (const TypedValue* tv = find(data, code))
        out = static_cast<int>(tv->asInt());
}

void readDouble(const ResultBuffer& data, int code, double& out)
{
    if (const TypedValue* tv = find(data, code))
        out = tv->asDouble();
}

} // namespace

// The key is checked before anything is written, so a refused list leaves r untouched.
bool decode(const ResultBuffer& data, tvxLayerPartsBaseRecord& r)
{
    const TypedValue* key = find(data, kDictKey);
    if (!key || key->asString().empty())
        return false;
    r.dictKey = key->asString();
    readText(data, kLayerKey, r.layerKey);
    readText(data, kDesignation, r.designation);
    // Any value other than 0 counts as in use; base() writes 1 or 0.
    if (const TypedValue* tv = find(data, kInUse))
        r.inUse = tv->asInt() != 0;
    readInt(data, kOrder, r.order);
    return true;
}

ResultBuffer encode(const tvxAnlageRecord& r)
{
    return base(r);
}
ResultBuffer encode(const tvxPlanartRecord& r)
{
    return base(r);
}

ResultBuffer encode(const tvxGewerkRecord& r)
{
    ResultBuffer data = base(r);
    data.emplace_back(kDataText, r.description.str());
    // The order of the list is kept, and an empty list writes no group at all.
    for (const CString& key : r.deactivatedMedia)
        data.emplace_back(kDeactivatedMedium, key.str());
    return data;
}

ResultBuffer encode(const tvxKomponenteRecord& r)
{
    ResultBuffer data = base(r);
    data.emplace_back(kColour, r.colour);
    data.emplace_back(kLineweight, r.lineweight);
    data.emplace_back(kDataText, r.dataText.str());
    return data;
}

ResultBuffer encode(const tvxMediumRecord& r)
{
    ResultBuffer data = base(r);
    data.emplace_back(kDimension, r.dimension);
    data.emplace_back(kChamfer, r.chamferDistance);
    data.emplace_back(kColour, r.colour);
    data.emplace_back(kLinetype, r.linetype.str());
    data.emplace_back(kLineweight, r.lineweight);
    return data;
}

ResultBuffer encode(const tvxGeschossRecord& r)
{
    ResultBuffer data = base(r);
    data.emplace_back(kNumber, r.number);
    data.emplace_back(kElevation, r.elevation);
    data.emplace_back(kHeight, r.height);
    data.emplace_back(kSlab, r.slabThickness);
    data.emplace_back(kFloorBuildUp, r.floorBuildUp);
    data.emplace_back(kSuspendedCeiling, r.suspendedCeiling);
    return data;
}

bool decode(const ResultBuffer& data, tvxAnlageRecord& r)
{
    // The cast selects the base overload; without it the call would choose this same function and
    // recurse without end.
    return decode(data, static_cast<tvxLayerPartsBaseRecord&>(r));
}
bool decode(const ResultBuffer& data, tvxPlanartRecord& r)
{
    return decode(data, static_cast<tvxLayerPartsBaseRecord&>(r));
}

bool decode(const ResultBuffer& data, tvxGewerkRecord& r)
{
    if (!decode(data, static_cast<tvxLayerPartsBaseRecord&>(r)))
        return false;
    readText(data, kDataText, r.description);
    // The media are appended, so a reused record would otherwise keep its old ones; data without
    // such groups therefore give an empty list.
    r.deactivatedMedia.clear();
    for (const TypedValue& tv : data)
        if (tv.code() == kDeactivatedMedium)
            r.deactivatedMedia.emplace_back(tv.asString());
    return true;
}

bool decode(const ResultBuffer& data, tvxKomponenteRecord& r)
{
    if (!decode(data, static_cast<tvxLayerPartsBaseRecord&>(r)))
        return false;
    // Colour is taken as stored; determineProps later replaces one outside 1 to 255 by 7.
    readInt(data, kColour, r.colour);
    readInt(data, kLineweight, r.lineweight);
    readText(data, kDataText, r.dataText);
    return true;
}

bool decode(const ResultBuffer& data, tvxMediumRecord& r)
{
    if (!decode(data, static_cast<tvxLayerPartsBaseRecord&>(r)))
        return false;
    readDouble(data, kDimension, r.dimension);
    readDouble(data, kChamfer, r.chamferDistance);
    readInt(data, kColour, r.colour);
    readText(data, kLinetype, r.linetype);
    readInt(data, kLineweight, r.lineweight);
    return true;
}

// The storey number is read as an integer, the measures as doubles.
bool decode(const ResultBuffer& data, tvxGeschossRecord& r)
{
    if (!decode(data, static_cast<tvxLayerPartsBaseRecord&>(r)))
        return false;
    readInt(data, kNumber, r.number);
    readDouble(data, kElevation, r.elevation);
    readDouble(data, kHeight, r.height);
    readDouble(data, kSlab, r.slabThickness);
    readDouble(data, kFloorBuildUp, r.floorBuildUp);
    readDouble(data, kSuspendedCeiling, r.suspendedCeiling);
    return true;
}

} // namespace frame3d::internal
