// The connection-set text ("Anbindeset") that a drawn radiator keeps in its catalogue record, and
// the older form of earlier drawings that kept an index into a per-drawing list of set makers.
#pragma once

#include "platform/host/db/TypedValue.h"
#include "platform/mfc/CString.h"

#include <string>
#include <vector>

// True for the component record's application name "TARVEX", in any case.
bool isTarvexApplication(const std::string& name);

// What readConnectionSetText found.
enum ConnectionSetForm {
    kConnectionSetNone = 0,  // no catalogue record text
    kConnectionSetText = 1,  // the text itself
    kConnectionSetIndex = 2, // an index into the makers' list, resolved into text
};

// The text of the catalogue record: the first 1000 group of the first application after the
// component record "TARVEX" (or of the first application, when that is not "TARVEX"). A text of
// one to three characters is an index counted from 0 into `makers` and becomes that entry, empty
// beyond the list; a negative index leaves the text as it is.
int readConnectionSetText(const host::db::ResultBuffer& groups, CString& text,
                          const std::vector<CString>& makers);

// The makers' list as the drawing setting keeps it: names separated by "|"; consecutive
// separators give empty names, nothing follows a trailing separator.
std::vector<CString> splitConnectionSetMakers(const CString& text);
