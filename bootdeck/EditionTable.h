// The editions the suite knows: how each is recognised, its registry names and module list.
#pragma once

#include "platform/mfc/CString.h"

#include <array>
#include <optional>

namespace bootdeck {

// What the running edition means for the suite; filled once at start-up.
struct tEditionInfo {
    CString regCompany;
    CString title;
    CString productName;
    CString versionText;
    // "Software\<company>\<product>\<version text>\"
    CString regPath;
    CString onlineUpdateParam;
    // Which module-list variant (1 to 6) the edition loads; 0 for none.
    int moduleList = 0;
    unsigned versionNr = 0;
};

// The main product's editions are told apart by edition name, the manufacturers' by version name.
enum class EditionMatch { EditionName, VersionName };

struct EditionRow {
    EditionMatch match;
    const char* key;
    const char* regCompany;
    const char* productName;
    const char* title;
    // The version text is "<nr>.0", or "<nr + 2000>" for the edition that counts in years.
    bool versionAsYear;
    const char* onlineUpdateParam;
    int moduleList;
    unsigned requiredVersionNr;
    // The edition runs only on the host release 2018.
    bool only2018;
};

inline constexpr const char* kMainVersionName = "TARVEX";
// Read when the registry holds no edition.
inline constexpr const char* kDefaultEditionText = "TARVEX:Professional19";
// The manufacturer whose editions install their own default drawing template.
inline constexpr const char* kTemplateManufacturer = "HYDROLUX";

extern const std::array<EditionRow, 7> kEditionRows;

// The row of an edition: manufacturers' by version name, the main product's by edition name
// (both without regard to case); null when the table has none.
const EditionRow* findEditionRow(const CString& versionName, const CString& editionName);

// Whether a build for `hostRelease` serves the edition: 2013 to 2019, the 2018-only edition just
// 2018, and the main product's editions of version 20 or later also 2020.
bool isHostSupported(int hostRelease, const EditionRow* row, unsigned versionNr);

// The record of a row; nothing when the version number is not the one the row requires. With a
// workspace name, the name takes the place of the version text in the registry path.
std::optional<tEditionInfo> editionInfoFor(const EditionRow& row, unsigned versionNr,
                                           const CString& workspace);

} // namespace bootdeck
