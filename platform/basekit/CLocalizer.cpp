// CLocalizer: the edition data, the region, and the localized variants of data files.
#include "platform/basekit/CLocalizer.h"

#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/FilePaths.h"

#include <vector>

namespace basekit {

CLocalizer& CLocalizer::instance()
{
    // Built on the first call and shared by the static methods, which all work on this one object.
    static CLocalizer localizer;
    return localizer;
}

void CLocalizer::SetEditionData(const CString& editionName, const CString& versionName)
{
    instance().m_editionName = editionName;
    instance().m_versionName = versionName;
}

CString CLocalizer::GetEditionName()
{
    return instance().m_editionName;
}
CString CLocalizer::GetVersionName()
{
    return instance().m_versionName;
}

void CLocalizer::init(const CString& rootFolder)
{
    m_root = CDirPath(rootFolder).Get();
    // The default passed here serves a missing value; the test below serves one that is stored but
    // empty.
    m_region = CRegUtil::GetProfileStringCurUser(CRegUtil::getEnvKey(), "Region", kDefaultRegion);
    if (m_region.IsEmpty())
        m_region = kDefaultRegion;
}

CString CLocalizer::GetMyRegionsToken()
{
    return instance().m_region;
}

bool CLocalizer::changeRegionTo(const CString& token, bool persist)
{
    if (token.IsEmpty())
        return false;
    // The region in memory changes first, so when storing fails the result is false but the new
    // region already applies to this run.
    instance().m_region = token;
    return !persist || CRegUtil::WriteProfileStringCurUser(CRegUtil::getEnvKey(), "Region", token);
}

CString CLocalizer::GetLocalizedFile(const CString& path, int)
{
    return GetLocalizedFileEx(path);
}

CString CLocalizer::GetLocalizedFileEx(const CString& path, int, int, int, int,
                                       const CString& versionName)
{
    const CFilePath file(path);
    const CDirPath folder(file.GetDir());
    const CString name = file.GetFileName();
    const CString region = GetMyRegionsToken();
    // Candidates go from most to least specific. For "Data/a.txt", version "V2" and region "CHE"
    // they are "Data/V2/CHE/a.txt", "Data/V2/a.txt" and "Data/CHE/a.txt"; without a version only
    // the last is tried.
    std::vector<CFilePath> candidates;
    if (!versionName.IsEmpty()) {
        candidates.push_back(folder ^ versionName ^ region ^ name);
        candidates.push_back(folder ^ versionName ^ name);
    }
    candidates.push_back(folder ^ region ^ name);
    for (const CFilePath& candidate : candidates)
        if (candidate.Exists())
            return candidate.Get();
    // Returned without a check that it exists, so a caller must still expect a missing file.
    return path;
}

} // namespace basekit
