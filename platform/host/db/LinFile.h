// Linetype definitions in the text format of .lin files, and loading them into a database.
#pragma once

#include "platform/Result.h"
#include "platform/host/db/LinetypeTableRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace host::db {

class Database;

struct LinetypeDefinition {
    std::string name;
    std::string description;
    std::vector<LinetypeDash> dashes;
};

// Parses ";;" comments, "*NAME,description" headers and "A,dash,gap,[element],..." pattern
// lines; an element is ["text",style,S=,R=|A=|U=,X=,Y=] or [SHAPE,file.shx,...]. Fails with
// the line number for a header without a pattern, an unknown alignment or a bad number.
tvx::Result<std::vector<LinetypeDefinition>> parseLinText(std::string_view text);

// Loads one linetype (or "*" for every one not yet loaded) from a .lin file. Fails when the file
// cannot be read or parsed, the name is not defined there, or a single linetype is loaded already.
tvx::Status loadLinetypeFile(Database& db, std::string_view name, const std::string& path);

} // namespace host::db
