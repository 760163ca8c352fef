// Property sets: named, typed properties attached to architecture objects (a space's number,
// its temperatures). A property-set definition names the properties and their types; an object
// carries at most one property set per definition, holding a value for each property.
//
// Definitions are records of the dictionary "AEC_PROPERTY_SET_DEFS" among the drawing's named
// objects, one per definition name; an object's property sets are records of the dictionary
// "AEC_PROPERTY_SETS" in its extension dictionary, one per definition.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <vector>

namespace host::db {
class Database;
}

// A property value with its type, numbered as automation variants number them.
class AecVariant {
public:
    enum Type { kEmpty = 0, kI4 = 3, kR8 = 5, kBStr = 8, kUI4 = 19 };

    AecVariant() = default;
    static AecVariant fromInt(std::int32_t v);
    static AecVariant fromUInt(std::uint32_t v);
    static AecVariant fromDouble(double v);
    static AecVariant fromString(const CString& v);
    // The empty value of a type (0, 0.0, ""); empty for a type not listed above.
    static AecVariant ofType(int type);

    int vt() const { return m_type; }
    std::int32_t intVal() const { return static_cast<std::int32_t>(m_int); }
    std::uint32_t uintVal() const { return static_cast<std::uint32_t>(m_int); }
    double dblVal() const { return m_double; }
    const CString& bstrVal() const { return m_text; }

    bool operator==(const AecVariant& other) const;

private:
    int m_type = kEmpty;
    std::int64_t m_int = 0;
    double m_double = 0.0;
    CString m_text;
};

struct AecPropertyDefinition {
    int id = 0;
    CString name;
    int type = AecVariant::kEmpty;
    bool operator==(const AecPropertyDefinition&) const = default;
};

// A property definition being made or read: its name and type.
class AecPropertyDef {
public:
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }

private:
    CString m_name;
    int m_type = AecVariant::kBStr;
};

class AecDbPropertySetDef {
public:
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    const std::vector<AecPropertyDefinition>& properties() const { return m_properties; }
    // Adds a property; its id (ids count from 1 in the order of adding), -1 when the name is
    // empty or taken (case ignored) or the type is not one of 3, 5, 8, 19.
    int addProperty(const CString& name, int type);
    // The same for a definition made on its own, which the set then keeps.
    int addPropertyDef(const AecPropertyDef& definition)
    {
        return addProperty(definition.name(), definition.type());
    }
    int numPropertyDefs() const { return static_cast<int>(m_properties.size()); }
    // False for an index out of range.
    bool getPropertyDefAt(int index, AecPropertyDef& definition) const;
    // The id of the property of that name (case ignored); -1 for none.
    int propertyNameToId(const CString& name) const;

    bool open(host::db::ObjectId id);
    // Keeps the definition under its name in `db` (replacing one of that name); its id, null
    // for a definition without name or a drawing that refuses it.
    host::db::ObjectId save(host::db::Database* db);

private:
    CString m_name;
    std::vector<AecPropertyDefinition> m_properties;
};

// The property-set definitions of one drawing, by name.
class AecDictPropertySetDef {
public:
    host::db::Database* database() const { return m_db; }
    void setDatabase(host::db::Database* db) { m_db = db; }
    // The definition of that name; null when the drawing has none.
    host::db::ObjectId getAt(const CString& name) const;
    std::vector<CString> names() const;

private:
    host::db::Database* m_db = nullptr;
};

namespace archlink {
// Binds the dictionary to the definitions of `db` (the working drawing when none is given);
// false without a drawing.
bool InitAecDict(AecDictPropertySetDef& dictionary, host::db::Database* db = nullptr);
// The names of all property-set definitions of the dictionary's drawing, into `names`.
void GetPropSetNames(const AecDictPropertySetDef& dictionary, std::vector<CString>& names);
} // namespace archlink

class AecDbPropertySet {
public:
    // The property set of definition `definitionId` on `object`; null when it has none.
    static host::db::ObjectId getPropertySet(host::db::ObjectId object,
                                             host::db::ObjectId definitionId);
    // Gives `object` a property set of the definition (its values empty of their types) unless
    // it has one; the set's id, null when the object or definition cannot be opened.
    static host::db::ObjectId addPropertySet(host::db::ObjectId object,
                                             host::db::ObjectId definitionId);

    // Reads a property set; false when `id` is none or its definition cannot be opened.
    bool open(host::db::ObjectId id);
    // Puts the values back; false without an opened set.
    bool write() const;
    host::db::ObjectId id() const { return m_id; }
    host::db::ObjectId definitionId() const { return m_definition; }

    int propertyNameToId(const CString& name) const;
    // False for an unknown id.
    bool getAt(int id, AecVariant& value) const;
    // False (nothing changed) for an unknown id or a value of another type than the property's.
    bool setAt(int id, const AecVariant& value);
    // The value as text: whole numbers as they are, doubles in their shortest exact form,
    // texts unchanged. False for an unknown id.
    bool getAsString(int id, CString& text) const;

private:
    struct Value {
        AecPropertyDefinition definition;
        AecVariant value;
    };
    const Value* find(int id) const;

    host::db::ObjectId m_id;
    host::db::ObjectId m_definition;
    std::vector<Value> m_values;
};
