// Replacing a file's content so that a failed write never destroys the previous file.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <string_view>

namespace host::dxf {

// Writes `content` to a temporary file in the target's folder, flushes it to disk and renames it
// over the target. On any failure the temporary file is removed and the old file stays as it was.
// A symbolic link is written through (the link stays, its target gets the content); a file that
// exists keeps its permissions, and one that is read-only is refused.
tvx::Status writeFileAtomically(const std::filesystem::path& path, std::string_view content);

} // namespace host::dxf
