// The user's configuration file: the settings store's save-type-1 values as text lines.
#pragma once

#include "platform/Result.h"
#include "platform/cadkitdb/internal/VarValue.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cadkitdb {

using ConfigVars = std::vector<std::pair<std::string, VarRecord>>;

struct ConfigContent {
    ConfigVars vars;
    // One message per line that could not be read; those lines are skipped.
    std::vector<std::string> problems;
};

// A configuration holds a few hundred short lines; a file far beyond that is no configuration.
inline constexpr std::size_t kMostConfigBytes = 16u << 20;

// Reads the file: each line "NAME<TAB>SAVETYPE<TAB>VALUE"; empty lines and lines starting with
// '#' are ignored. A missing file is an empty configuration; a file that exists but cannot be
// opened, is no plain file or is larger than kMostConfigBytes is a failure.
tvx::Result<ConfigContent> readConfigFile(const std::string& path);

// The same over text already read; `path` only names the file in the messages.
ConfigContent parseConfigText(std::string_view text, const std::string& path);

// The text with the changed variables put in: the line of each changed name (the first, when a
// hand edit gave one twice; later ones go) takes its new value, names not yet there are added at
// the end; every other line, comments and spellings included, stays as it was.
std::string mergeConfigText(std::string_view text, const ConfigVars& changes);

// Writes a run's changes onto the file as it is now: under a lock that every run saving into the
// same file takes, the file is read again, the changes merged in (mergeConfigText) and the result
// put in place whole, so that a failed write keeps the file as it was. A file that cannot be read
// whole is left as it is and the changes are refused, naming them.
tvx::Status saveConfigChanges(const std::string& path, const ConfigVars& changes);

// A name the store accepts: not empty, no control characters (it is one field of a line).
bool isValidVarName(const std::string& name);

} // namespace cadkitdb
