// The LISP functions tvxgetvar and tvxsetvar: settings variables read and written from drawings.
#pragma once

#include "platform/host/editor/LispFunctions.h"
#include "platform/mfc/CString.h"

#include <functional>
#include <optional>

class TARVEXVARS;

namespace bootdeck {

using LispPrinter = std::function<void(const CString&)>;

// (tvxgetvar "NAME"): the variable as an integer, else a real, else a text; nil and a message
// for a name that is none of them. Nothing (no result) for a missing or non-text name.
std::optional<host::editor::LispList>
tvxgetvar(TARVEXVARS& store, const host::editor::LispList& args, const LispPrinter& print);
// (tvxsetvar "NAME" value): an integer also sets a real variable and a real an integer one
// (truncated towards zero); the value set is returned, nil and a message when none could be set.
std::optional<host::editor::LispList>
tvxsetvar(TARVEXVARS& store, const host::editor::LispList& args, const LispPrinter& print);

} // namespace bootdeck
