// Component group files (".fmt"): one node-tree file per group in the user's "Tools\" folder.
#pragma once

#include "plantools/facility/FMAttributDefinition.h"

#include "platform/Result.h"

#include <vector>

namespace plantools::facility {

// The user data folder's "Tools\" subfolder, ending with a separator.
CString fmGroupFolder();
// The file of a group: the folder and the name. Empty when the name is no plain file name
// (a separator or ".." would lead out of the folder).
CString fmGroupPath(const CString& name);
// True when the name ends with ".fmt", case ignored.
bool fmIsGroupFileName(const CString& name);
// The names of the group files in the folder, in name order.
std::vector<CString> fmGroupFileNames();

// Reads a group file. On success `list` holds its records (what it held before is deleted) and
// `option` the option number the file carries; a refused file (missing, too large, no node tree,
// a wrong root) changes neither and the result says why. A root with fewer than two children is
// an empty group.
tvx::Status readFmtFile(const CString& path, CFMAttributList& list, int& option);
// The group file's text, and writing it; false when the file cannot be written.
CString fmtFileText(const CFMAttributList& list, int option);
bool writeFmtFile(const CString& path, const CFMAttributList& list, int option);

} // namespace plantools::facility
