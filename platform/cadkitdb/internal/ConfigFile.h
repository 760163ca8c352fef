// The user's configuration file: the settings store's save-type-1 values as text lines.
#pragma once

#include "platform/Result.h"
#include "platform/cadkitdb/internal/VarValue.h"

#include <string>
#include <utility>
#include <vector>

namespace cadkitdb {

struct ConfigContent {
    std::vector<std::pair<std::string, VarRecord>> vars;
    // One message per line that could not be read; those lines are skipped.
    std::vector<std::string> problems;
};

// Reads the file: each line "NAME<TAB>SAVETYPE<TAB>VALUE"; empty lines and lines starting with
// '#' are ignored. A missing file is an empty configuration; a file that exists but cannot be
// opened is a failure.
tvx::Result<ConfigContent> readConfigFile(const std::string& path);

// Writes the file whole through a temporary file, so that a failed write leaves the previous
// file in place.
tvx::Status writeConfigFile(const std::string& path,
                            const std::vector<std::pair<std::string, VarRecord>>& vars);

// A name the store accepts: not empty, no control characters (it is one field of a line).
bool isValidVarName(const std::string& name);

} // namespace cadkitdb
