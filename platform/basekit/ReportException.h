// ReportException: the one place where a caught exception of the class library is made known.
#pragma once

#include "platform/mfc/CString.h"

class CException;

namespace basekit {

// Writes the exception's message with its source (and line, when above 0) to the log and frees
// the exception; returns the line written, so that callers and tests can show it.
CString ReportException(CException* exception, const char* source, int line = 0);

} // namespace basekit

using basekit::ReportException;
