// Replacing a file's content so that a failed write never destroys the previous file.
#pragma once

#include "platform/Result.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace host::dxf {

// Writes `content` to a temporary file in the target's folder, flushes it to disk and renames it
// over the target. On any failure the temporary file is removed and the old file stays as it was.
// A symbolic link is written through (the link stays, its target gets the content); a file that
// exists keeps its permissions, and one that is read-only, or no plain file (a device, a pipe),
// is refused. A new file gets `newFileMode` less the process's umask.
tvx::Status writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                unsigned newFileMode = 0666);

// Whether writeFileAtomically could write `path` now, so that a run can refuse an output it
// cannot write before it does its work: an existing target must be a plain file that is not
// read-only (a link is followed), a new one needs a folder that exists and takes new files. What
// the write itself meets (a full disk) it cannot foresee.
tvx::Status checkWritable(const std::filesystem::path& path);

// Hands each piece of the content to the file; 0, or the error that stopped the write.
using ContentSink = std::function<int(std::string_view piece)>;
// The same for content made piece by piece: `produce` hands its pieces in order to the sink it
// gets and returns 0, or the first error the sink gave (which ends the write as a failure).
tvx::Status writeFileAtomically(const std::filesystem::path& path,
                                const std::function<int(const ContentSink&)>& produce,
                                unsigned newFileMode = 0666);

// A copy of the plain file `source` put in place of `target` the same way (a backup kept before
// a file is replaced): a copy cut short keeps the earlier target as it was.
tvx::Status copyFileAtomically(const std::filesystem::path& source,
                               const std::filesystem::path& target);

} // namespace host::dxf
