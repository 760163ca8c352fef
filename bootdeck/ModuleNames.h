// Names of the suite's modules: matching entry names, trimming version digits, file suffixes.
#pragma once

#include "platform/mfc/CString.h"

namespace bootdeck {

// True when the entry name begins with the key (any case) and goes on with nothing or a digit:
// "frame3dui19" matches "frame3dui" and "frame3dui19"; "frame3d" matches neither.
bool matchesModuleName(const CString& entryName, const CString& key);
// The name without its trailing digits: "plantools19" -> "plantools".
CString trimTrailingDigits(const CString& name);

// The digit of the host's release in the suffixes of database extensions ("_2k8x64.dbx").
int hostSuffixDigit(int releaseMajor);
CString dbxSuffixFor(int releaseMajor);
// The ending every host application of the suite is looked for with: the own file name less its
// extension and less as many leading characters as its base name has, then ".arx".
// ("bootdeck_2k8x64_oem.arx", base "bootdeck" -> "_2k8x64_oem.arx").
CString arxSuffixFor(const CString& ownFileName, const CString& ownBaseName);

// An older module name with "18" asked under the name of this version: every "18" becomes "19";
// nothing when the name holds no "18".
bool olderModuleName(const CString& name, CString& current);

} // namespace bootdeck
