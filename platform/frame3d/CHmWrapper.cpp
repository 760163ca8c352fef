// The suite's registry path and the running edition's value.
#include "platform/frame3d/CHmWrapper.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/Edition.h"

namespace {

// Translates the running edition's version name into its number through a fixed table, and
// supplies the registry path with a closing backslash.
struct VersionRow {
    const char* versionName;
    int value;
};

constexpr VersionRow kVersions[] = {
    {"TARVEX", eHmTarvex},   {"AQUATERM", eHmAquaterm}, {"HYDROLUX", eHmHydrolux},
    {"KALORIX", eHmKalorix}, {"KELVORN", eHmKelvorn},
};

} // namespace

CString CHmWrapper::getHmRegpath()
{
    CString path = CRegUtil::getRegistryKey();
    // The emptiness test comes first because the last character is indexed; an empty key stays
    // empty.
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\')
        path += "\\";
    return path;
}

bool HmVersionIs(int version)
{
    const CString running = Edition::GetVersionName();
    for (const VersionRow& row : kVersions)
        if (running.CompareNoCase(row.versionName) == 0)
            return row.value == version;
    // A version name outside the table matches no number, not even 0.
    return false;
}
