// Property-set definitions and property sets kept as records.
#include "platform/archlink/AecPropertySet.h"

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

using host::db::Database;
using host::db::DbObject;
using host::db::Dictionary;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::db::XRecord;

namespace {

constexpr const char* kDefinitions = "AEC_PROPERTY_SET_DEFS";
constexpr const char* kSets = "AEC_PROPERTY_SETS";

// The gate for addProperty() and both open() methods. Because kEmpty is refused here, the default
// branches of psetWriteValue() and psetReadValue() are reached only by kBStr.
bool psetKnownType(int type)
{
    return type == AecVariant::kI4 || type == AecVariant::kR8 || type == AecVariant::kBStr ||
           type == AecVariant::kUI4;
}

// The dictionary of property sets in the object's extension dictionary.
ObjectId psetSetsOf(ObjectId object, bool create)
{
    // Creating the extension dictionary changes the object, so only the creating path opens it for
    // write; a plain lookup reads and leaves the object as it was.
    ObjectPtr<DbObject> owner(object, create ? OpenMode::ForWrite : OpenMode::ForRead);
    if (!owner)
        return {};
    ObjectId ext = owner->extensionDictionary();
    if (ext.isNull()) {
        if (!create)
            return {};
        auto made = owner->createExtensionDictionary();
        if (!made)
            return {};
        ext = *made;
    }
    owner.close();
    return archlink::kept::subDictionary(ext, kSets, create);
}

// The group code depends on the type and must match the one psetReadValue() asks for. Unsigned
// values go out under the 64-bit code 160, since 4294967295 would not fit the signed 32-bit code
// 90.
void psetWriteValue(ResultBuffer& out, const AecVariant& v)
{
    switch (v.vt()) {
    case AecVariant::kI4:
        out.emplace_back(90, static_cast<std::int64_t>(v.intVal()));
        break;
    case AecVariant::kUI4:
        out.emplace_back(160, static_cast<std::int64_t>(v.uintVal()));
        break;
    case AecVariant::kR8:
        out.emplace_back(40, v.dblVal());
        break;
    default:
        out.emplace_back(1, v.bstrVal().str());
        break;
    }
}

// The type has to come from the item before the value, because the value's group code cannot be
// chosen without it. The integer limits are those of the target types.
AecVariant psetReadValue(archlink::kept::Cursor& c, int type)
{
    switch (type) {
    case AecVariant::kI4:
        return AecVariant::fromInt(static_cast<std::int32_t>(c.integer(90, INT32_MIN, INT32_MAX)));
    case AecVariant::kUI4:
        return AecVariant::fromUInt(static_cast<std::uint32_t>(c.integer(160, 0, UINT32_MAX)));
    case AecVariant::kR8:
        return AecVariant::fromDouble(c.real(40));
    default:
        return AecVariant::fromString(CString(c.text(1)));
    }
}

} // namespace

// ---- values

AecVariant AecVariant::fromInt(std::int32_t v)
{
    AecVariant r;
    r.m_type = kI4;
    r.m_int = v;
    return r;
}

AecVariant AecVariant::fromUInt(std::uint32_t v)
{
    AecVariant r;
    r.m_type = kUI4;
    // The 64-bit m_int holds the full unsigned range without a sign change, so 4294967295 comes
    // back whole from uintVal().
    r.m_int = v;
    return r;
}

AecVariant AecVariant::fromDouble(double v)
{
    AecVariant r;
    r.m_type = kR8;
    r.m_double = v;
    return r;
}

AecVariant AecVariant::fromString(const CString& v)
{
    AecVariant r;
    r.m_type = kBStr;
    r.m_text = v;
    return r;
}

AecVariant AecVariant::ofType(int type)
{
    switch (type) {
    case kI4:
        return fromInt(0);
    case kUI4:
        return fromUInt(0);
    case kR8:
        return fromDouble(0.0);
    case kBStr:
        return fromString(CString());
    default:
        return {};
    }
}

bool AecVariant::operator==(const AecVariant& other) const
{
    // Each factory sets one payload field and leaves the others at their defaults, so comparing
    // all of them is sound for every type. The type counts too: fromInt(5) and fromUInt(5) differ
    // although both hold 5 in m_int.
    return m_type == other.m_type && m_int == other.m_int && m_double == other.m_double &&
           m_text.str() == other.m_text.str();
}

// ---- definitions

int AecDbPropertySetDef::addProperty(const CString& name, int type)
{
    if (name.IsEmpty() || !psetKnownType(type) || propertyNameToId(name) >= 0)
        return -1;
    // One above the highest id in use, not the number of properties plus one: with ids 1, 2 and 5
    // the next is 6. Property sets store their values by id, so an id must not be given to two
    // properties of a definition.
    int id = 1;
    for (const AecPropertyDefinition& p : m_properties)
        id = std::max(id, p.id + 1);
    m_properties.push_back({id, name, type});
    return id;
}

int AecDbPropertySetDef::propertyNameToId(const CString& name) const
{
    for (const AecPropertyDefinition& p : m_properties)
        if (p.name.CompareNoCase(name) == 0)
            return p.id;
    return -1;
}

// Reads the items in the order save() writes them: name, count, then id, name and type of each
// property. Everything is gathered in a local definition and moved over at the end, so a failure
// leaves this one unchanged.
bool AecDbPropertySetDef::open(ObjectId id)
{
    ObjectPtr<XRecord> record(id);
    // Only a record owned by the drawing's definitions dictionary is taken for a definition; a
    // record kept elsewhere is refused before its data is read.
    if (!record || record->database() == nullptr ||
        record->ownerId() !=
            archlink::kept::namedDictionary(record->database(), kDefinitions, false))
        return false;
    archlink::kept::Cursor c(record->data());
    const std::string name = c.text(1);
    const std::int64_t count = c.integer(90, 0, 100000);
    AecDbPropertySetDef read;
    read.m_name = CString(name);
    // Testing the cursor on each turn ends the loop at the first bad item, instead of running on
    // to a count that may be as high as 100000.
    for (std::int64_t i = 0; i < count && c.ok(); ++i) {
        AecPropertyDefinition p;
        p.id = static_cast<int>(c.integer(90, 1, INT32_MAX));
        p.name = CString(c.text(3));
        p.type = static_cast<int>(c.integer(70));
        if (!psetKnownType(p.type) || p.name.IsEmpty())
            return false;
        read.m_properties.push_back(std::move(p));
    }
    if (!c.ok() || name.empty())
        return false;
    *this = std::move(read);
    return true;
}

ObjectId AecDbPropertySetDef::save(Database* db)
{
    if (m_name.IsEmpty())
        return {};
    // The count comes first because open() relies on it to know how many groups of three follow.
    // Two properties make eight items: the name, the count and twice three.
    ResultBuffer data{TypedValue(1, m_name.str()),
                      TypedValue(90, static_cast<int>(m_properties.size()))};
    for (const AecPropertyDefinition& p : m_properties) {
        data.emplace_back(90, p.id);
        data.emplace_back(3, p.name.str());
        data.emplace_back(70, p.type);
    }
    return archlink::kept::putRecord(archlink::kept::namedDictionary(db, kDefinitions, true),
                                     m_name.str(), data);
}

ObjectId AecDictPropertySetDef::getAt(const CString& name) const
{
    ObjectPtr<Dictionary> dict(archlink::kept::namedDictionary(m_db, kDefinitions, false));
    return dict ? dict->getAt(name.str()) : ObjectId();
}

// The names are the dictionary's keys, which save() sets to the definition's name; the records
// themselves are not opened.
std::vector<CString> AecDictPropertySetDef::names() const
{
    std::vector<CString> out;
    ObjectPtr<Dictionary> dict(archlink::kept::namedDictionary(m_db, kDefinitions, false));
    if (dict)
        for (const auto& [key, id] : dict->entries())
            out.emplace_back(key);
    return out;
}

bool AecDbPropertySetDef::getPropertyDefAt(int index, AecPropertyDef& definition) const
{
    if (index < 0 || index >= numPropertyDefs())
        return false;
    // The index is a position counted from 0, not a property id, and the id is not passed on. A
    // caller who needs it gets it through propertyNameToId().
    const AecPropertyDefinition& kept = m_properties[static_cast<std::size_t>(index)];
    definition.setName(kept.name);
    definition.setType(kept.type);
    return true;
}

void archlink::GetPropSetNames(const AecDictPropertySetDef& dictionary, std::vector<CString>& names)
{
    names = dictionary.names();
}

bool archlink::InitAecDict(AecDictPropertySetDef& dictionary, Database* db)
{
    if (!db)
        db = host::db::workingDatabase();
    // Set even when no drawing was found, so a failed call also drops the drawing the dictionary
    // was bound to before.
    dictionary.setDatabase(db);
    return db != nullptr;
}

// ---- property sets

ObjectId AecDbPropertySet::getPropertySet(ObjectId object, ObjectId definitionId)
{
    // Looking up must not create anything, so an object without property sets simply yields null
    // here.
    ObjectPtr<Dictionary> sets(psetSetsOf(object, false));
    if (!sets || definitionId.isNull())
        return {};
    for (const auto& [key, id] : sets->entries()) {
        ObjectPtr<XRecord> record(id);
        // A set is recognised by the definition handle in its first item, not by its key. Records
        // that do not begin with code 320 are passed over.
        if (!record || record->data().empty() || record->data()[0].code() != 320)
            continue;
        if (record->data()[0].asHandle() == definitionId.handle())
            return id;
    }
    return {};
}

ObjectId AecDbPropertySet::addPropertySet(ObjectId object, ObjectId definitionId)
{
    // An existing set is returned as it is, with its values untouched, so calling this twice does
    // not reset anything.
    if (ObjectId found = getPropertySet(object, definitionId); !found.isNull())
        return found;
    AecDbPropertySetDef definition;
    if (!definition.open(definitionId))
        return {};
    ResultBuffer data{archlink::kept::handleOf(320, definitionId),
                      TypedValue(90, static_cast<int>(definition.properties().size()))};
    for (const AecPropertyDefinition& p : definition.properties()) {
        data.emplace_back(90, p.id);
        data.emplace_back(70, p.type);
        psetWriteValue(data, AecVariant::ofType(p.type));
    }
    // The object's dictionary is created only now, after the definition has opened, so a bad
    // definition id leaves the object unchanged.
    return archlink::kept::putRecord(psetSetsOf(object, true), definition.name().str(), data);
}

// Matches the stored values against the definition as it stands now. If the record holds ids 1 and
// 2 and the definition now has 1 and 3, the result is the stored value of 1 and an empty value for
// 3. The members are set only at the end, so a failed call keeps the set opened before.
bool AecDbPropertySet::open(ObjectId id)
{
    ObjectPtr<XRecord> record(id);
    if (!record)
        return false;
    archlink::kept::Cursor c(record->data());
    const ObjectId definitionId = c.id(record->database(), 320);
    AecDbPropertySetDef definition;
    if (!c.ok() || !definition.open(definitionId))
        return false;
    const std::int64_t count = c.integer(90, 0, 100000);
    std::vector<Value> values;
    for (std::int64_t i = 0; i < count && c.ok(); ++i) {
        const int propertyId = static_cast<int>(c.integer(90));
        const int type = static_cast<int>(c.integer(70));
        // Without a known type the value's group code is unknown, so the cursor could not get past
        // it to the next property.
        if (!psetKnownType(type))
            return false;
        // Read before the definition is consulted: even a value that is then dropped must be
        // consumed, or the next property would be read from the wrong item.
        const AecVariant value = psetReadValue(c, type);
        // A value whose property the definition no longer has, or has with another type, is
        // not offered.
        for (const AecPropertyDefinition& p : definition.properties())
            if (p.id == propertyId && p.type == type)
                values.push_back({p, value});
    }
    if (!c.ok())
        return false;
    // Properties added to the definition since: their empty values.
    for (const AecPropertyDefinition& p : definition.properties()) {
        // This also catches a property whose type changed: a value stored as type 3 was dropped
        // above if the definition now says 5, and the property starts again at 0.0.
        const bool has = std::any_of(values.begin(), values.end(),
                                     [&](const Value& v) { return v.definition.id == p.id; });
        if (!has)
            values.push_back({p, AecVariant::ofType(p.type)});
    }
    m_id = id;
    m_definition = definitionId;
    m_values = std::move(values);
    return true;
}

// Rewrites the whole record from m_values, so changes made by setAt() reach the drawing only here.
// Values that open() dropped disappear from the record, and those it filled in are stored.
bool AecDbPropertySet::write() const
{
    ObjectPtr<XRecord> record(m_id, OpenMode::ForWrite);
    if (!record)
        return false;
    ResultBuffer data{archlink::kept::handleOf(320, m_definition),
                      TypedValue(90, static_cast<int>(m_values.size()))};
    for (const Value& v : m_values) {
        data.emplace_back(90, v.definition.id);
        data.emplace_back(70, v.definition.type);
        psetWriteValue(data, v.value);
    }
    return record->setData(data).ok();
}

// The pointer leads into m_values and holds only until the next successful open() replaces them.
const AecDbPropertySet::Value* AecDbPropertySet::find(int id) const
{
    for (const Value& v : m_values)
        if (v.definition.id == id)
            return &v;
    return nullptr;
}

int AecDbPropertySet::propertyNameToId(const CString& name) const
{
    for (const Value& v : m_values)
        if (v.definition.name.CompareNoCase(name) == 0)
            return v.definition.id;
    return -1;
}

bool AecDbPropertySet::getAt(int id, AecVariant& value) const
{
    const Value* v = find(id);
    if (!v)
        return false;
    value = v->value;
    return true;
}

bool AecDbPropertySet::setAt(int id, const AecVariant& value)
{
    for (Value& v : m_values) {
        if (v.definition.id != id)
            continue;
        // The types must match exactly, with no conversion: fromInt(21) is refused for a kR8
        // property. Infinities and NaN are refused as well.
        if (value.vt() != v.definition.type ||
            (value.vt() == AecVariant::kR8 && !std::isfinite(value.dblVal())))
            return false;
        v.value = value;
        return true;
    }
    return false;
}

bool AecDbPropertySet::getAsString(int id, CString& text) const
{
    const Value* v = find(id);
    if (!v)
        return false;
    const AecVariant& value = v->value;
    switch (value.vt()) {
    case AecVariant::kI4:
        text = CString(std::to_string(value.intVal()));
        return true;
    case AecVariant::kUI4:
        text = CString(std::to_string(value.uintVal()));
        return true;
    case AecVariant::kR8: {
        char buffer[64];
        // Without a format or precision, to_chars gives the shortest text that reads back as the
        // same double, whatever the locale: 0.1 gives "0.1" and 21.0 gives "21". It writes no
        // terminating null, so the string is built up to r.ptr. At most 24 characters are needed,
        // well within the buffer.
        const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value.dblVal());
        text = CString(std::string(buffer, r.ptr));
        return true;
    }
    default:
        text = value.bstrVal();
        return true;
    }
}
