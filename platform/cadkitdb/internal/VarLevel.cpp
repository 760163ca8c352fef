// In-memory levels of the settings store.
#include "platform/cadkitdb/internal/VarLevel.h"

namespace cadkitdb {

std::optional<VarRecord> MemoryVarLevel::find(const std::string& name) const
{
    auto it = m_vars.find(name);
    if (it == m_vars.end()) return std::nullopt;
    return it->second;
}

bool MemoryVarLevel::write(const std::string& name, const VarRecord& record)
{
    m_vars[name] = record;
    return true;
}

std::vector<std::pair<std::string, VarRecord>> MemoryVarLevel::all() const
{
    return {m_vars.begin(), m_vars.end()};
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
    if (object == 0 || it == m_objects.end()) return std::nullopt;
    return it->second.find(name);
}

bool MemoryDrawingSide::writeOnObject(ObjectKey object, const std::string& name, const VarRecord& record)
{
    if (object == 0) return false;
    return m_objects[object].write(name, record);
}

} // namespace cadkitdb
