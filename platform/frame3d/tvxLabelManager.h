// tvxLabelManager and tvxDbLabel: label texts filled by functions that modules register per label
// group.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <map>
#include <string>

namespace frame3d {

// The variables of one label, by name; a label's text is made from them.
class tvxDbLabel {
public:
    void setVar(const CString& name, const CString& value) { m_vars[name.str()] = value.str(); }
    // Empty when the label has no such variable.
    CString getVar(const CString& name) const;
    bool hasVar(const CString& name) const { return m_vars.count(name.str()) != 0; }
    const std::map<std::string, std::string>& vars() const { return m_vars; }

private:
    std::map<std::string, std::string> m_vars;
};

// Fills a label's variables from the labelled object.
using LabelUpdateFunc = void (*)(host::db::ObjectId labelledObject, tvxDbLabel& label);

class tvxLabelManager {
public:
    static tvxLabelManager& instance();

    // A group has one function; setting it again replaces it. A null function removes it.
    void setLabelUpdateFunc(const CString& group, LabelUpdateFunc fn);
    void removeLabelUpdateFunc(const CString& group);
    LabelUpdateFunc getLabelUpdateFunc(const CString& group) const;
    // Runs the group's function on the label; false when the group has none.
    bool updateLabel(const CString& group, host::db::ObjectId labelledObject,
                     tvxDbLabel& label) const;

private:
    std::map<std::string, LabelUpdateFunc> m_funcs;
};

} // namespace frame3d

using frame3d::tvxDbLabel;
using frame3d::tvxLabelManager;
