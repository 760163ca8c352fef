// A symbol's text record as extended data: the node tree's child nodes are applications, their
// leaves the groups (leaf name the group code).
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

class RESBUFCLASS;

// The groups of the text record, each application opened by its 1001 name; false when the text
// is empty, does not parse or names no application.
bool symbolXDataFromText(const CString& text, RESBUFCLASS& list,
                         std::vector<CString>& applications);
// Writes the text record onto the entity, registering its applications; false when nothing was
// written.
bool writeXDataText(const host::db::ObjectId& entity, const CString& text);
