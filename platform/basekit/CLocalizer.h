// CLocalizer: the edition data, the region, and the localized variants of data files.
#pragma once

#include "platform/mfc/CString.h"

namespace basekit {

// The region is a three-letter token ("DEU", "CHE", "RUS", "TUR") kept as the value
// "Region" under the suite's "Env" key (CRegUtil); "DEU" while none is stored.
// A localized variant of "<folder>/<file>" lies in a subfolder named after the region:
// "<folder>/CHE/<file>"; with a version name, "<folder>/<version>/<region>/<file>" and
// "<folder>/<version>/<file>" come first.
class CLocalizer {
public:
    static CLocalizer& instance();

    static void SetEditionData(const CString& editionName, const CString& versionName);
    static CString GetEditionName();
    static CString GetVersionName();

    // The suite's root folder; reads the stored region.
    void init(const CString& rootFolder);
    const CString& GetRootFolder() const { return m_root; }

    static CString GetMyRegionsToken();
    // Changes the region; `persist` also stores it for later starts.
    static bool changeRegionTo(const CString& token, bool persist);

    // The first variant of `path` that exists, else `path` itself.
    static CString GetLocalizedFile(const CString& path, int flags = 0);
    static CString GetLocalizedFileEx(const CString& path, int a = 0, int b = 0, int c = 0,
                                      int d = 0, const CString& versionName = CString());

    static constexpr const char* kDefaultRegion = "DEU";

private:
    CLocalizer() = default;

    CString m_editionName;
    CString m_versionName;
    CString m_root;
    CString m_region = kDefaultRegion;
};

} // namespace basekit

using basekit::CLocalizer;
