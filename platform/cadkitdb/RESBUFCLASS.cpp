// RESBUFCLASS: value kinds of codes and the list with its cursor.
#include "platform/cadkitdb/RESBUFCLASS.h"

#include <algorithm>
#include <utility>

namespace cadkitdb {

// Sorts group and result-type codes into value kinds, and keeps the ordered list of coded values
// that is read through a cursor. Appending stores a value under its code without checking that the
// two fit; the kind table is consulted later, when GetInt decides how wide an integer is. Readers
// place the cursor, move it with Next or NextIf, and take the value with a getter that falls back
// when the kind differs. ToResultBuffer and FromResultBuffer convert the whole list to and from
// the database's groups, and the cursor plays no part in what is written.
ResbufKind resbufKindOfCode(int code)
{
    // The highest block is tested first: the extended-data tests below start at 1000, so 5005
    // would otherwise reach them and come out as None instead of String.
    if (code >= 5000) {
        switch (code) {
        case 5001:
        case 5004:
        case 5008:
            return ResbufKind::Real; // real, angle, orientation
        case 5002:
        case 5009:
            return ResbufKind::Point; // 2D and 3D point
        case 5003:
            return ResbufKind::Short;
        case 5005:
        case 5006:
            return ResbufKind::String; // text, entity name
        case 5010:
            return ResbufKind::Long;
        default:
            return ResbufKind::None; // list marks, nil, T ...
        }
    }
    if (code >= 1000) {
        // 1004 has to be picked out before the range test after it, which would take it as a
        // String along with 1000 to 1009.
        if (code == 1004)
            return ResbufKind::Binary;
        if (code <= 1009)
            return ResbufKind::String;
        if (code <= 1039)
            return ResbufKind::Point;
        if (code <= 1059)
            return ResbufKind::Real;
        if (code <= 1070)
            return ResbufKind::Short;
        if (code == 1071)
            return ResbufKind::Long;
        return ResbufKind::None;
    }
    // Negative codes count as text, except -3, which carries no value of its own.
    if (code < 0)
        return code == -3 ? ResbufKind::None : ResbufKind::String;
    // From here up to 149 the tests are a ladder of upper bounds, each relying on the ones before
    // it, so their order matters. Code 62 fails the tests for 9, 39 and 59 and stops at 79, giving
    // Short.
    if (code <= 9)
        return ResbufKind::String;
    if (code <= 39)
        return ResbufKind::Point;
    if (code <= 59)
        return ResbufKind::Real;
    if (code <= 79)
        return ResbufKind::Short;
    if (code <= 99)
        return ResbufKind::Long;
    if (code <= 109)
        return ResbufKind::String;
    if (code <= 139)
        return ResbufKind::Point;
    if (code <= 149)
        return ResbufKind::Real;
    // From here on the ranges have gaps, so both bounds are tested. A code in a gap, such as 155
    // or 205, falls through to None at the end.
    if (code >= 160 && code <= 169)
        return ResbufKind::Long;
    if (code >= 170 && code <= 179)
        return ResbufKind::Short;
    if (code == 210)
        return ResbufKind::Point;
    if (code >= 211 && code <= 239)
        return ResbufKind::Real;
    if (code >= 270 && code <= 299)
        return ResbufKind::Short;
    if (code >= 300 && code <= 309)
        return ResbufKind::String;
    if (code >= 310 && code <= 319)
        return ResbufKind::Binary;
    if (code >= 320 && code <= 369)
        return ResbufKind::String; // handles and object ids
    if (code >= 370 && code <= 389)
        return ResbufKind::Short;
    if (code >= 390 && code <= 399)
        return ResbufKind::String;
    if (code >= 400 && code <= 409)
        return ResbufKind::Short;
    if (code >= 410 && code <= 419)
        return ResbufKind::String;
    if (code >= 420 && code <= 429)
        return ResbufKind::Long;
    if (code >= 430 && code <= 439)
        return ResbufKind::String;
    if (code >= 440 && code <= 449)
        return ResbufKind::Long;
    if (code >= 450 && code <= 459)
        return ResbufKind::Long;
    if (code >= 460 && code <= 469)
        return ResbufKind::Real;
    if (code >= 470 && code <= 479)
        return ResbufKind::String;
    if (code == 999)
        return ResbufKind::String;
    // None also tells XData::LoadFromNode to refuse the item, so adding a range here widens what
    // can be loaded from a node.
    return ResbufKind::None;
}

} // namespace cadkitdb

using cadkitdb::ResbufItem;

void RESBUFCLASS::Add(int code, int value)
{
    m_items.push_back({code, value});
}

void RESBUFCLASS::Add(int code, double value)
{
    m_items.push_back({code, value});
}

void RESBUFCLASS::Add(int code, const char* value)
{
    // A null pointer is stored as empty text, because building a std::string from null is
    // undefined.
    m_items.push_back({code, std::string(value ? value : "")});
}

void RESBUFCLASS::Add(int code, const std::string& value)
{
    m_items.push_back({code, value});
}

void RESBUFCLASS::Add(int code, const host::geom::Point3d& value)
{
    m_items.push_back({code, value});
}

void RESBUFCLASS::Add(int code, const std::vector<std::uint8_t>& value)
{
    m_items.push_back({code, value});
}

void RESBUFCLASS::Add(const ResbufItem& item)
{
    // Appending leaves the cursor alone. If it stood at the end, the new item becomes the current
    // one: with two items and the cursor at 2, a third item lands at index 2.
    m_items.push_back(item);
}

void RESBUFCLASS::Empty()
{
    m_items.clear();
    m_pos = 0;
}

void RESBUFCLASS::RemoveLast()
{
    if (m_items.empty())
        return;
    m_items.pop_back();
    // Keeps the cursor no greater than the count. With three items and the cursor at 2, the count
    // drops to 2 and the cursor is now at the end; a cursor at 0 stays there.
    m_pos = std::min(m_pos, m_items.size());
}

void RESBUFCLASS::SetItems(std::vector<ResbufItem> items)
{
    m_items = std::move(items);
    // The old position means nothing in the new items, so reading starts at the first one.
    m_pos = 0;
}

bool RESBUFCLASS::Next()
{
    // Stopping here keeps the cursor from running past the count, however often Next is called.
    if (AtEnd())
        return false;
    ++m_pos;
    // The answer tells whether an item is there after the move. In a list of two, the first call
    // gives true, and the second moves to the end and gives false.
    return !AtEnd();
}

bool RESBUFCLASS::NextIf(int code)
{
    // Looks at the item after the cursor, not at the cursor. On a mismatch nothing moves, so a
    // reader can try another code, or treat the item as optional and carry on.
    if (m_pos + 1 >= m_items.size() || m_items[m_pos + 1].code != code)
        return false;
    ++m_pos;
    return true;
}

int RESBUFCLASS::GetInt(int fallback) const
{
    const ResbufItem* item = Current();
    if (!item)
        return fallback;
    // Only a stored int counts; a double is not rounded but gives the fallback. Under code 1070, a
    // Short, a stored 65535 reads as -1 and 40000 as -25536, while under 1071, a Long, both come
    // back unchanged.
    if (const int* v = std::get_if<int>(&item->value)) {
        // A short reads back sign-extended from its 16 bits, as the host's short results do.
        if (cadkitdb::resbufKindOfCode(item->code) == cadkitdb::ResbufKind::Short)
            return static_cast<std::int16_t>(*v);
        return *v;
    }
    return fallback;
}

double RESBUFCLASS::GetDouble(double fallback) const
{
    const ResbufItem* item = Current();
    if (!item)
        return fallback;
    if (const double* v = std::get_if<double>(&item->value))
        return *v;
    return fallback;
}

std::string RESBUFCLASS::GetString(const std::string& fallback) const
{
    const ResbufItem* item = Current();
    if (!item)
        return fallback;
    if (const std::string* v = std::get_if<std::string>(&item->value))
        return *v;
    return fallback;
}

host::geom::Point3d RESBUFCLASS::GetPoint(const host::geom::Point3d& fallback) const
{
    const ResbufItem* item = Current();
    if (!item)
        return fallback;
    if (const auto* v = std::get_if<host::geom::Point3d>(&item->value))
        return *v;
    return fallback;
}

host::db::ResultBuffer RESBUFCLASS::ToResultBuffer() const
{
    using host::db::TypedValue;
    host::db::ResultBuffer out;
    for (const ResbufItem& item : m_items) {
        // Each item yields exactly one group, so positions in the result match positions in the
        // list.
        if (const int* i = std::get_if<int>(&item.value))
            out.emplace_back(item.code, *i);
        else if (const double* d = std::get_if<double>(&item.value))
            out.emplace_back(item.code, *d);
        else if (const auto* p = std::get_if<host::geom::Point3d>(&item.value))
            out.emplace_back(item.code, *p);
        else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&item.value))
            out.emplace_back(item.code, *b);
        else if (const std::string* s = std::get_if<std::string>(&item.value)) {
            // The database's own type table is asked here, because resbufKindOfCode calls handle
            // codes plain String and could not tell them apart.
            if (TypedValue::typeOfCode(item.code) == host::db::ValueType::Handle) {
                // An empty or unreadable handle text is the null handle, kept in its place: the
                // lists are read by position.
                out.emplace_back(item.code,
                                 host::db::Handle::fromString(*s).value_or(host::db::Handle()));
            } else {
                out.emplace_back(item.code, *s);
            }
        } else {
            // An item that holds no value still takes its place, as empty text.
            out.emplace_back(item.code, std::string());
        }
    }
    return out;
}

void RESBUFCLASS::FromResultBuffer(const host::db::ResultBuffer& groups)
{
    using host::db::ValueType;
    // Clears the old items and puts the cursor at 0, so the list can be read from its first item
    // straight after the conversion.
    Empty();
    for (const auto& tv : groups) {
        switch (tv.type()) {
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            Add(tv.code(), static_cast<int>(tv.asInt()));
            break;
        case ValueType::Double:
            Add(tv.code(), tv.asDouble());
            break;
        case ValueType::Point:
            Add(tv.code(), tv.asPoint());
            break;
        case ValueType::Handle:
            // The null handle reads back as the empty handle text the lists write.
            Add(tv.code(), tv.asHandle().isNull() ? std::string() : tv.asHandle().toString());
            break;
        case ValueType::Binary:
            Add(tv.code(), tv.asBinary());
            break;
        default:
            Add(tv.code(), tv.asString());
            break;
        }
    }
}
