// CDataTree: the data a print layout is filled with: named values and child trees.
#pragma once

#include "platform/mfc/CString.h"

#include <memory>
#include <utility>
#include <vector>

namespace basekit {

class CDataTree {
public:
    explicit CDataTree(const CString& name = CString()) : m_name(name) {}

    // A new child at the end; the tree owns it.
    CDataTree* AddChild(const CString& name = CString());
    void AddValue(const CString& name, const CString& value);
    // The number written with a printf format ("%.f").
    void AddValue(const CString& name, double number, const char* format);

    const CString& GetName() const { return m_name; }
    // The value of that name; empty when there is none.
    CString GetValue(const CString& name) const;
    const std::vector<std::pair<CString, CString>>& GetValues() const { return m_values; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CDataTree* GetChild(int index) const;
    // Removes the children from the last one on, and the values.
    void RemoveAll();

private:
    CString m_name;
    std::vector<std::pair<CString, CString>> m_values;
    std::vector<std::unique_ptr<CDataTree>> m_children;
};

} // namespace basekit

using basekit::CDataTree;
