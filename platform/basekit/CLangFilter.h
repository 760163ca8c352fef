// CLangFilter: the languages and regions an edition offers, from the filter file.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

namespace basekit {

// The filter file ("filter.ppx") is a node tree; a child named after the edition holds the
// leaves "Languages" and "Regions", tokens separated by ":". Without a child for the
// edition the root's own leaves apply:
//     <Filter>
//         Languages=DEU:ENU
//         Regions=DEU:AUT:CHE
//         <Professional>
//             Languages=DEU:ENU:FRA
//         </Professional>
//     </Filter>
class CLangFilter {
public:
    static CLangFilter& GetInstance();

    // False, and the lists emptied, when the file cannot be read.
    bool Init(const CString& filterFile, const CString& editionName);
    const std::vector<CString>& GetLanguageList() const { return m_languages; }
    const std::vector<CString>& GetRegionAbbrList() const { return m_regions; }
    bool HasLanguage(const CString& language) const;
    bool HasRegion(const CString& region) const;

private:
    CLangFilter() = default;

    std::vector<CString> m_languages;
    std::vector<CString> m_regions;
};

} // namespace basekit

// Keeps `language` when the filter offers it (or offers no list); else replaces it by the
// filter's first language. `kind` 0 is the user-interface language, 1 the print language
// (only the log line tells them apart). True when the language was kept.
bool CheckLanguage(CString& language, int kind);

using basekit::CLangFilter;
