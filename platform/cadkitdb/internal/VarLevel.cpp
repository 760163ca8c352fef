// In-memory levels of the settings store.
#include "platform/cadkitdb/internal/VarLevel.h"

#include "platform/host/db/SymbolTable.h"

namespace cadkitdb {

std::optional<VarRecord> MemoryVarLevel::find(const std::string& name) const
{
    // The key ignores case, so any spelling of a name finds its entry; the caller gets a copy of
    // the record.
    auto it = m_vars.find(host::db::upperKey(name));
    if (it == m_vars.end())
        return std::nullopt;
    return it->second.second;
}

bool MemoryVarLevel::write(const std::string& name, const VarRecord& record, bool /*quiet*/)
{
    // An existing entry keeps its first spelling and only its record is replaced: writing "Foo",
    // then "FOO", leaves one entry named "Foo" with the second record.
    auto [it, added] = m_vars.try_emplace(host::db::upperKey(name), name, record);
    if (!added)
        it->second.second = record;
    return true;
}

std::vector<std::pair<std::string, VarRecord>> MemoryVarLevel::all() const
{
    std::vector<std::pair<std::string, VarRecord>> out;
    for (const auto& [key, entry] : m_vars)
        out.push_back(entry);
    return out;
}

bool ConfigVarLevel::write(const std::string& name, const VarRecord& record, bool quiet)
{
    // Moving the baseline along with the value keeps a default out of changes(); other writes
    // leave the baseline behind.
    if (quiet)
        m_baseline[host::db::upperKey(name)] = record;
    return MemoryVarLevel::write(name, record, quiet);
}

void ConfigVarLevel::clear()
{
    MemoryVarLevel::clear();
    // A baseline left over would hide a later write of the same value from changes().
    m_baseline.clear();
}

std::vector<std::pair<std::string, VarRecord>> ConfigVarLevel::changes() const
{
    std::vector<std::pair<std::string, VarRecord>> changed;
    for (auto& [name, record] : all()) {
        const auto it = m_baseline.find(host::db::upperKey(name));
        // A name without a baseline counts as changed; one set from 5 to 7 and back to 5 does not.
        if (it == m_baseline.end() || !(it->second == record))
            changed.emplace_back(name, record);
    }
    return changed;
}

void ConfigVarLevel::markSaved(const std::vector<std::pair<std::string, VarRecord>>& saved)
{
    // Only the records passed in become the baseline, so a different value written since is still
    // reported.
    for (const auto& [name, record] : saved)
        m_baseline[host::db::upperKey(name)] = record;
}

VarLevel* MemoryDrawingSide::drawingLevel(bool& firstUse)
{
    firstUse = !m_used;
    m_used = true;
    return &m_drawing;
}

std::optional<VarRecord> MemoryDrawingSide::findOnObject(ObjectKey object, const std::string& name)
{
    auto it = m_objects.find(object);
    if (object.isNull() || it == m_objects.end())
        return std::nullopt;
    return it->second.find(name);
}

bool MemoryDrawingSide::writeOnObject(ObjectKey object, const std::string& name,
                                      const VarRecord& record, bool /*quiet*/)
{
    if (object.isNull())
        return false;
    // The first write to an object creates its level here.
    return m_objects[object].write(name, record);
}

} // namespace cadkitdb
