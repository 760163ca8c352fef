// The editions the suite knows: how each is recognised, its registry names and module list.
#include "bootdeck/EditionTable.h"

namespace bootdeck {

// findEditionRow returns the first match, so a key must be unique among rows of the same match
// kind. The array size is also fixed in the header and has to change with the number of rows.
const std::array<EditionRow, 7> kEditionRows = {{
    {EditionMatch::EditionName, "Professional", "TARVEX", "Planbench",
     "TARVEX Planbench Professional", false, "/Manufacturer Tarvex", 1, 19, false},
    {EditionMatch::EditionName, "Premium", "TARVEX", "Planbench", "TARVEX Planbench Premium", false,
     "/Manufacturer Tarvex", 1, 19, false},
    {EditionMatch::EditionName, "Standard", "TARVEX", "Planbench", "TARVEX Planbench Standard",
     false, "/Manufacturer Tarvex", 2, 19, false},
    {EditionMatch::EditionName, "Sanitaer", "TARVEX", "Planbench", "TARVEX Planbench Sanitär",
     false, "/Manufacturer Tarvex", 3, 19, true},
    {EditionMatch::VersionName, "AQUATERM", "Aquaterm", "Aquaterm Planer", "Aquaterm Planer", false,
     "/Manufacturer Aquaterm", 4, 19, false},
    {EditionMatch::VersionName, kTemplateManufacturer, "Hydrolux", "Hydrolux CAD", "Hydrolux CAD",
     true, "", 5, 12, false},
    {EditionMatch::VersionName, "KALORIX", "Kalorix", "Kalorix Haustechnik", "Kalorix Haustechnik",
     false, "/Manufacturer Kalorix", 6, 19, false},
}};

const EditionRow* findEditionRow(const CString& versionName, const CString& editionName)
{
    // This picks the kind of row that can match. "tarvex" with "premium" finds the Premium row,
    // while "KALORIX" finds its row whatever the edition name is.
    const bool main = versionName.CompareNoCase(kMainVersionName) == 0;
    for (const EditionRow& row : kEditionRows) {
        if (main && row.match == EditionMatch::EditionName &&
            editionName.CompareNoCase(row.key) == 0)
            return &row;
        if (!main && row.match == EditionMatch::VersionName &&
            versionName.CompareNoCase(row.key) == 0)
            return &row;
    }
    return nullptr;
}

bool isHostSupported(int hostRelease, const EditionRow* row, unsigned versionNr)
{
    // Tested before the general range, which would otherwise let this edition run on 2013 to 2019.
    if (row && row->only2018)
        return hostRelease == 2018;
    // Needs no row, so an unknown edition also passes for these releases; for 2020 a null row
    // gives false.
    if (hostRelease >= 2013 && hostRelease <= 2019)
        return true;
    const bool main = row && row->match == EditionMatch::EditionName;
    return main && hostRelease == 2020 && versionNr >= 20;
}

std::optional<tEditionInfo> editionInfoFor(const EditionRow& row, unsigned versionNr,
                                           const CString& workspace)
{
    // The match is exact: the Hydrolux row accepts 12 and turns down both 11 and 13.
    if (versionNr != row.requiredVersionNr)
        return std::nullopt;
    tEditionInfo info;
    info.regCompany = row.regCompany;
    info.title = row.title;
    info.productName = row.productName;
    // 12 counted in years gives "2012"; 19 otherwise gives "19.0".
    if (row.versionAsYear)
        info.versionText.Format("%u", versionNr + 2000);
    else
        info.versionText.Format("%u.0", versionNr);
    info.onlineUpdateParam = row.onlineUpdateParam;
    info.moduleList = row.moduleList;
    info.versionNr = versionNr;
    // The Premium row at version 19 gives "Software\TARVEX\Planbench\19.0\". The version text must
    // already be set here.
    info.regPath.Format("Software\\%s\\%s\\%s\\", info.regCompany.GetString(),
                        info.productName.GetString(), info.versionText.GetString());
    // Replace changes every occurrence, so a company or product name must not contain the version
    // text. versionText itself keeps the number.
    if (!workspace.IsEmpty())
        info.regPath.Replace(info.versionText, workspace);
    return info;
}

} // namespace bootdeck
