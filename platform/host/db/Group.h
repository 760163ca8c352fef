// A named group of entities, kept in the "ACAD_GROUP" dictionary.
#pragma once

#include "platform/host/db/DbObject.h"

#include <string>
#include <vector>

namespace host::db {

class Group : public DbObject {
public:
    Group() = default;
    Group(std::string description, bool selectable)
        : m_description(std::move(description)), m_selectable(selectable)
    {
    }

    const char* className() const override { return "AcDbGroup"; }
    const char* dxfName() const override { return "GROUP"; }

    // The group's key in the group dictionary; empty when it is in none.
    std::string name() const;
    const std::string& description() const { return m_description; }
    void setDescription(std::string d)
    {
        assertWriteEnabled();
        m_description = std::move(d);
    }
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool on)
    {
        assertWriteEnabled();
        m_selectable = on;
    }
    bool isAnonymous() const;

    // Members in order; appending a member twice changes nothing. The member learns of the
    // group (a persistent reactor) when both are in a database.
    tvx::Status append(ObjectId entity);
    tvx::Status remove(ObjectId entity);
    bool has(ObjectId entity) const;
    void clear();
    // Live members (erased entities are left out).
    std::vector<ObjectId> allEntityIds() const;
    // As stored, erased ones included, for writers.
    const std::vector<ObjectId>& memberIds() const { return m_members; }
    std::size_t numEntities() const { return allEntityIds().size(); }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::vector<ObjectId> m_members;
    std::string m_description;
    bool m_selectable = true;
};

} // namespace host::db
