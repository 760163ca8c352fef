// CNumString: number fields whose text may name a macro, a value that is computed when it is
// asked for (a cladding thickness the wall tools keep in the settings).
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

class CNumString {
public:
    // Answers the value of the macro `name` as text; false when it does not handle the name.
    using MacroFn = bool (*)(const CString& name, CString& value);

    // A later definition of the same name replaces the earlier one.
    static void DefineMacro(const CString& name, MacroFn fn);
    // False when no macro of that name was defined. A module that defined one takes it away
    // before its code goes.
    static bool RemoveMacro(const CString& name);
    static bool HasMacro(const CString& name);
    // The macro's value; false (and `value` unchanged) when no macro of that name is defined or
    // it did not answer.
    static bool ExpandMacro(const CString& name, CString& value);
};

} // namespace basekit

using basekit::CNumString;
