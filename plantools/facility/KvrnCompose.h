// KvrnCompose: product drawings composed from a structure workbook and module drawings, one
// drawing per item in a folder of its own, with its parts list and text files.
#pragma once

#include "plantools/facility/KvrnLists.h"

#include <cstdint>
#include <string>

namespace plantools::facility {

// Whether a cell text may name an item folder or an item drawing: not empty, no path separator,
// no drive colon, not "." or "..", and no ".." inside.
bool kvrnSafeName(const std::string& name);

// One run on the structure workbook at `workbookPath` into `outputFolder`, composing the items
// that the filter (empty: all) lets through. Messages go to the command line. False when the run
// ended early (unreadable workbook, a tag beyond the modules); what was written stays.
bool kvrnComposeRun(kvrn::RunState& state, const std::string& workbookPath,
                    const std::string& outputFolder, const std::string& filter);

// Module drawings larger than this are refused before they are read.
inline constexpr std::uintmax_t kKvrnMaxModuleBytes = 256u * 1024u * 1024u;

void kvrnComposeCommand();

} // namespace plantools::facility
