// Names of the suite's modules: matching entry names, trimming version digits, file suffixes.
#include "bootdeck/ModuleNames.h"

#include <cctype>
#include <strings.h>

namespace bootdeck {

// Works on module names purely as text, with no look at the disk or the module table. Names are
// compared or trimmed so that version digits at their end do not matter, and file endings are
// derived from the host's major release or from the library's own file name.
bool matchesModuleName(const CString& entryName, const CString& key)
{
    const int n = key.GetLength();
    if (entryName.GetLength() < n || ::strncasecmp(entryName.GetString(), key.GetString(), n) != 0)
        return false;
    // The length test guards the index. The cast is needed because isdigit is undefined for
    // negative char values.
    return entryName.GetLength() == n || std::isdigit(static_cast<unsigned char>(entryName[n]));
}

CString trimTrailingDigits(const CString& name)
{
    CString trimmed = name;
    trimmed.TrimRight("0123456789");
    return trimmed;
}

// Major 22 gives 8 and so "_2k8x64.dbx". Majors 17 and 21 share 7, so the digit does not identify
// the release; an unlisted major gives 0.
int hostSuffixDigit(int releaseMajor)
{
    switch (releaseMajor) {
    case 17:
        return 7;
    case 19:
        return 3;
    case 20:
        return 5;
    case 21:
        return 7;
    case 22:
        return 8;
    case 23:
        return 9;
    default:
        return 0;
    }
}

CString dbxSuffixFor(int releaseMajor)
{
    CString suffix;
    suffix.Format("_2k%dx64.dbx", hostSuffixDigit(releaseMajor));
    return suffix;
}

CString arxSuffixFor(const CString& ownFileName, const CString& ownBaseName)
{
    CString name = ownFileName;
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    return name.Mid(ownBaseName.GetLength()) + ".arx";
}

bool olderModuleName(const CString& name, CString& current)
{
    if (name.Find("18") < 0)
        return false;
    current = name;
    current.Replace("18", "19");
    return true;
}

} // namespace bootdeck
