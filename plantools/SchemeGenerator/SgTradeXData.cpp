// The scheme trades' extended-data records and their writing.
#include "plantools/SchemeGenerator/SgTradeXData.h"

#include "plantools/equipment/FlatStationData.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

#include <bit>
#include <cstdint>
#include <string>

namespace SgXData {

using host::db::Handle;
using host::db::TypedValue;

namespace {

// Every trade record but gas opens with kind 1, 0 and -1.
void addHeader(ResultBuffer& r, const char* application, int kind)
{
    // The application name has to come first: writeRecord registers the name it finds there, and
    // relinkGasRecord checks for it before reading the kind from the second group.
    r.emplace_back(1001, application);
    r.emplace_back(1071, kind);
    r.emplace_back(1071, 0);
    r.emplace_back(1071, -1);
}

TypedValue emptyHandle()
{
    // A null handle holds the place of a link, so the groups behind it keep their positions when
    // nothing is linked.
    return TypedValue(1005, Handle());
}

} // namespace

int componentKind(double value)
{
    // The comparison is exact, so only the constant passed on unchanged gives 0; a rounded 0.1133
    // gives 2.
    return value == kTinyComponentValue ? 0 : 2;
}

double bendTagValue(int bends)
{
    // Only the low byte counts: 256 bends become 0 and -1 becomes 255. The largest product,
    // 0xFF00, never carries into the upper half of the pattern.
    const std::uint32_t count = static_cast<std::uint32_t>(bends) & 0xFFu;
    // Three bends give the bits 0x55AA0300. Widening a float to double is exact, so narrowing the
    // stored value again returns the same bits.
    return static_cast<double>(std::bit_cast<float>(0x55AA0000u + count * 256u));
}

ResultBuffer sanitaryComponent(double value)
{
    ResultBuffer r;
    addHeader(r, "TVX_TW_BT", 1);
    // The null handle sits in the group where sanitaryLink puts the linked object; the link record
    // ends there and carries no values.
    r.push_back(emptyHandle());
    r.emplace_back(1040, value);
    r.emplace_back(1040, -100.0);
    r.emplace_back(1071, componentKind(value));
    return r;
}

ResultBuffer sanitaryLink(Handle linked)
{
    ResultBuffer r;
    addHeader(r, "TVX_TW_BT", 1);
    r.emplace_back(1005, linked);
    return r;
}

ResultBuffer sanitaryDimension(int dimension)
{
    ResultBuffer r;
    addHeader(r, "TVX_TW_ANS", 1);
    r.emplace_back(1071, dimension);
    r.emplace_back(1070, 1);
    return r;
}

ResultBuffer sanitaryMaterial(int material)
{
    ResultBuffer r;
    // The material record passes kind 2, while the other drinking water records pass 1.
    addHeader(r, "TVX_TW_MAT", 2);
    r.emplace_back(1071, -1);
    r.emplace_back(1071, material);
    return r;
}

ResultBuffer sanitarySection(int bends)
{
    ResultBuffer r;
    addHeader(r, "TVX_TW_TS", 1);
    r.emplace_back(1071, 0);
    // The bend count is stored here as a plain integer; heatingSection stores it as a tagged real
    // instead.
    r.emplace_back(1071, bends);
    for (double v : {0.0, 0.0, 100.0, 0.0})
        r.emplace_back(1040, v);
    for (int k = 0; k < 4; ++k)
        r.emplace_back(1071, 0);
    r.emplace_back(1070, 0);
    r.emplace_back(1071, 0);
    return r;
}

ResultBuffer heatingComponent(double value)
{
    ResultBuffer r;
    addHeader(r, "TVX_HZ_BT", 1);
    r.push_back(emptyHandle());
    r.push_back(emptyHandle());
    r.emplace_back(1000, "");
    r.emplace_back(1040, value);
    r.emplace_back(1040, 0.0);
    r.emplace_back(1070, 0);
    r.emplace_back(1070, 0);
    // The closing kind is a 1070 group here, as in the sewerage record, while the sanitary
    // component uses 1071.
    r.emplace_back(1070, componentKind(value));
    return r;
}

ResultBuffer heatingDimension(int dimension)
{
    // Only the kind follows the name, without the 0 and -1 of the longer header, so addHeader
    // cannot build this record.
    return {{1001, "TVX_HZ_ANS"}, {1071, 1}, {1070, dimension}, {1070, 1}};
}

ResultBuffer heatingMaterial(int material)
{
    return {{1001, "TVX_HZ_MAT"}, {1071, 1}, {1000, ""}, {1000, ""},
            {1000, ""},           {1071, 0}, {1071, -1}, {1071, material}};
}

ResultBuffer heatingSection(int bends)
{
    // The last real carries the bend count through bendTagValue, so it must not be rounded or
    // scaled: two bends are the bits 0x55AA0200.
    return {{1001, "TVX_HZ_TS"}, {1071, 1}, {1040, 0.0}, {1040, 0.0}, {1040, bendTagValue(bends)}};
}

ResultBuffer gasComponent(double value)
{
    ResultBuffer r;
    addHeader(r, "TVX_GAS_BT", 3);
    r.emplace_back(1000, "");
    r.emplace_back(1000, "");
    r.emplace_back(1070, 0);
    // This is the record's only handle group, and its kind 3 is below 5, so relinkGasRecord can
    // later replace the null handle in place.
    r.push_back(emptyHandle());
    r.emplace_back(1040, value);
    r.emplace_back(1000, "");
    return r;
}

ResultBuffer gasLink(Handle linked)
{
    ResultBuffer r;
    addHeader(r, "TVX_GAS_BT", 3);
    r.emplace_back(1000, "");
    r.emplace_back(1000, "");
    r.emplace_back(1070, 0);
    // The handle stands at index 7, the same place as in gasComponent, but no component value
    // follows it.
    r.emplace_back(1005, linked);
    r.emplace_back(1000, "");
    return r;
}

ResultBuffer gasSection(int dimension, int bends, int material)
{
    ResultBuffer r;
    addHeader(r, "TVX_GAS_TS", 3);
    r.emplace_back(1071, dimension);
    r.emplace_back(1071, bends);
    r.emplace_back(1071, 0);
    // Dimension, bends and material share one record, so the material group is written even when
    // the section has none of its own.
    r.emplace_back(1071, material);
    return r;
}

bool relinkGasRecord(ResultBuffer& record, Handle linked)
{
    // The first group is the application name; the kind follows it.
    if (record.size() < 2 || record[0].code() != 1001 || record[1].code() != 1071)
        return false;
    // Kinds below 5 have a handle slot already. Only the first 1005 group is overwritten, whether
    // null or set, and the size of the record stays the same.
    if (record[1].asInt() < 5) {
        for (TypedValue& group : record)
            if (group.code() == 1005) {
                group = TypedValue(1005, linked);
                return true;
            }
        return false;
    }
    // The later kinds keep a link count behind their fixed groups; only an unlinked record
    // takes the link.
    constexpr int kFixed[] = {1071, 1071, 1000, 1000, 1070};
    // The walk starts at the kind itself, which is the first of the five fixed codes, and so ends
    // with the link count expected at index 6.
    std::size_t at = 1;
    for (int code : kFixed) {
        if (at >= record.size() || record[at].code() != code)
            return false;
        ++at;
    }
    // A count other than 0 is refused, so a second call on the same record returns false. Nothing
    // has been changed up to here, which leaves a refused record intact.
    if (at >= record.size() || record[at].code() != 1071 || record[at].asInt() != 0)
        return false;
    record[at] = TypedValue(1071, 1);
    const auto where = record.begin() + static_cast<std::ptrdiff_t>(at + 1);
    // With the count at index 6, the link lands at 7 and a null handle at 8, and later groups move
    // back by two. The insertion may reallocate, so earlier iterators are invalid afterwards.
    record.insert(where, {TypedValue(1005, linked), emptyHandle()});
    return true;
}

ResultBuffer sewerageComponent(double value)
{
    ResultBuffer r;
    addHeader(r, "TVX_AW_BT", 1);
    r.push_back(emptyHandle());
    r.emplace_back(1000, "");
    r.emplace_back(1040, value);
    r.emplace_back(1070, componentKind(value));
    return r;
}

ResultBuffer sewerageLink(Handle linked)
{
    ResultBuffer r;
    addHeader(r, "TVX_AW_BT", 1);
    r.emplace_back(1005, linked);
    return r;
}

ResultBuffer sewerageDimension(int dimension)
{
    return {{1001, "TVX_AW_ANS"}, {1071, 1}, {1070, dimension}, {1070, 1}};
}

ResultBuffer sewerageMaterial(int material)
{
    return {{1001, "TVX_AW_MAT"}, {1071, 1}, {1000, ""}, {1000, ""},
            {1000, ""},           {1071, 0}, {1071, -1}, {1071, material}};
}

ResultBuffer sewerageSection(int bends, const std::int32_t (&sewer)[4])
{
    ResultBuffer r = {{1001, "TVX_AW_TS"}, {1071, 1}, {1040, 0.0}, {1040, 0.0}, {1040, 0.0},
                      {1071, 0},           {1070, 1}, {1040, 0.0}, {1040, 0.0}};
    for (int k = 0; k < 4; ++k)
        r.emplace_back(1070, 0);
    r.emplace_back(1070, bends);
    // The first sewerage value is not written; it only helps sectionRecords decide whether this
    // record is needed. The other three go into separate groups.
    r.emplace_back(1070, sewer[1]);
    for (int k = 0; k < 5; ++k)
        r.emplace_back(1070, 0);
    r.emplace_back(1071, 0);
    r.emplace_back(1071, sewer[2]);
    r.emplace_back(1071, 0);
    // The group holds 16 bits; the calculation reads the low half of the value.
    r.emplace_back(1070, static_cast<std::int16_t>(static_cast<std::uint32_t>(sewer[3]) & 0xFFFFu));
    return r;
}

bool writeRecord(const host::db::ObjectId& entity, const ResultBuffer& record)
{
    return FlatStation::writeXDataRecord(entity, record);
}

ResultBuffer readRecord(const host::db::ObjectId& entity, const char* application)
{
    host::db::ObjectPtr<host::db::Entity> object(entity);
    return object ? object->xData(application) : ResultBuffer();
}

tSectionRecords sectionRecords(int trade, int medium, const SG::tSection& section)
{
    tSectionRecords out;
    const int lane = SG::getSectionLane(medium);
    // A medium without a lane gives dimension 0, which keeps the index in range and suppresses the
    // dimension record.
    const int dimension = lane >= 0 ? section.Dim[lane] : 0;
    // Both conditions are needed, because a section can have the default switched off while its
    // index is still -1.
    const bool ownMaterial = section.UseDefaultMat == 0 && section.MatInd >= 0;
    const int bends = section.AddBend90Count;
    switch (trade) {
    case CSgFiler::kSanitary:
        if (dimension > 0)
            out.everyPipe.push_back(sanitaryDimension(dimension));
        if (ownMaterial)
            out.everyPipe.push_back(sanitaryMaterial(section.MatInd));
        // Bends belong to the section as a whole, so a section drawn as three pipes carries them
        // on one pipe only.
        if (bends > 0)
            out.firstPipe = sanitarySection(bends);
        break;
    case CSgFiler::kHeating:
        // Flow and return share the first dimension.
        if (section.Dim[0] > 0)
            out.everyPipe.push_back(heatingDimension(section.Dim[0]));
        if (ownMaterial)
            out.everyPipe.push_back(heatingMaterial(section.MatInd));
        if (bends > 0)
            out.firstPipe = heatingSection(bends);
        break;
    case CSgFiler::kGas:
        // One value is enough to write the combined record; the missing ones go out as 0, or as -1
        // for the material.
        if (bends > 0 || dimension > 0 || ownMaterial)
            out.everyPipe.push_back(
                gasSection(dimension, bends, ownMaterial ? section.MatInd : -1));
        break;
    case CSgFiler::kSewerage:
        if (dimension > 0)
            out.everyPipe.push_back(sewerageDimension(dimension));
        if (ownMaterial)
            out.everyPipe.push_back(sewerageMaterial(section.MatInd));
        // Sewerage data alone also calls for the record, which then holds a bend count of 0.
        if (bends > 0 || section.Sewerage[0] > 0)
            out.firstPipe = sewerageSection(bends, section.Sewerage);
        break;
    default:
        break;
    }
    return out;
}

void writeSectionRecords(const tSectionRecords& records, const SG::tSection& section)
{
    bool first = true;
    for (const host::db::ObjectId& pipe : section.drawnIds.ids) {
        // The pointer is a temporary that is gone after this test, so it no longer holds the pipe
        // when writeRecord opens it.
        if (!host::db::ObjectPtr<host::db::Entity>(pipe))
            continue;
        for (const ResultBuffer& record : records.everyPipe)
            writeRecord(pipe, record);
        if (first && !records.firstPipe.empty())
            writeRecord(pipe, records.firstPipe);
        // The mark falls at the first pipe that opens, not at the first of the list: if the first
        // id does not open, the second pipe gets the single record.
        first = false;
    }
}

} // namespace SgXData
