// FormatText: texts with numbered placeholders, so that a translation may reorder its values.
#pragma once

#include "platform/mfc/CString.h"

#include <variant>
#include <vector>

namespace basekit {

// One value for FormatText: a whole number, a real or a text.
using FormatArg = std::variant<long long, double, CString>;

// "n!%spec" stands for value n (from 1) formatted with the printf conversion spec ("2!%i",
// "1!%.2f", "1!%s"). A placeholder whose number has no value, or whose conversion does not fit
// the value's kind, stays as it is.
CString FormatText(const CString& format, const std::vector<FormatArg>& args);

} // namespace basekit
