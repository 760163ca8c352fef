// The data a print layout is filled with.
#include "platform/basekit/CDataTree.h"

#include <cstdio>

namespace basekit {

// Builds and reads a tree of named text values. Each node owns its children, so a pointer from
// AddChild stays good while siblings are added and dies when RemoveAll or the parent drops the
// child.
CDataTree* CDataTree::AddChild(const CString& name)
{
    m_children.push_back(std::make_unique<CDataTree>(name));
    return m_children.back().get();
}

void CDataTree::AddValue(const CString& name, const CString& value)
{
    m_values.emplace_back(name, value);
}

void CDataTree::AddValue(const CString& name, double number, const char* format)
{
    char text[64];
    // Text beyond 63 characters is cut off; a null format falls back to "%g".
    std::snprintf(text, sizeof text, format ? format : "%g", number);
    AddValue(name, CString(text));
}

CString CDataTree::GetValue(const CString& name) const
{
    // AddValue doesn't replace, so a name may repeat; the first one added wins here.
    for (const auto& [key, value] : m_values)
        if (key == name)
            return value;
    return CString();
}

CDataTree* CDataTree::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

void CDataTree::RemoveAll()
{
    while (!m_children.empty())
        m_children.pop_back();
    m_values.clear();
}

} // namespace basekit
