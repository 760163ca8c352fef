// The macros of number fields.
#include "platform/basekit/CNumString.h"

#include <map>
#include <string>

namespace basekit {
namespace {

std::map<std::string, CNumString::MacroFn>& macros()
{
    static std::map<std::string, CNumString::MacroFn> table;
    return table;
}

} // namespace

void CNumString::DefineMacro(const CString& name, MacroFn fn)
{
    if (name.IsEmpty() || !fn)
        return;
    macros()[name.str()] = fn;
}

bool CNumString::RemoveMacro(const CString& name)
{
    return macros().erase(name.str()) > 0;
}

bool CNumString::HasMacro(const CString& name)
{
    return macros().count(name.str()) > 0;
}

bool CNumString::ExpandMacro(const CString& name, CString& value)
{
    const auto found = macros().find(name.str());
    if (found == macros().end())
        return false;
    CString answer;
    if (!found->second(name, answer))
        return false;
    value = answer;
    return true;
}

} // namespace basekit
