// The host profile: the suite's folders in the host's support path, its drawing templates and the
// version's startup folder.
#include "bootdeck/HostProfile.h"

#include "bootdeck/BootState.h"
#include "bootdeck/EditionTable.h"
#include "bootdeck/PathList.h"

#include "platform/basekit/CDllModule.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/FilePaths.h"
#include "platform/host/app/FilePreferences.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace bootdeck {
namespace {

using host::app::FilePreferences;

CString preference(const char* name)
{
    return CString(host::app::filePreferences().get(name));
}
void setPreference(const char* name, const CString& value)
{
    host::app::filePreferences().set(name, value.str());
}

// Every occurrence of `from` in `text`, compared without regard to case, replaced by `to`.
std::string replaceNoCase(const std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text would match at every position without moving `at` forward, and the loop
    // below would not end.
    if (from.empty())
        return text;
    auto lower = [](std::string s) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which bytes of umlauts can have where char is signed.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // Lower-casing byte by byte keeps the length, so positions found in lowText also hold in
    // `text`, and the parts between matches are copied with their original case.
    const std::string lowText = lower(text);
    const std::string lowFrom = lower(from);
    std::string out;
    std::size_t at = 0;
    // `at` moves past the match in the source text, so a replacement that itself contains `from`
    // is not replaced again.
    for (std::size_t found; (found = lowText.find(lowFrom, at)) != std::string::npos;
         at = found + from.size())
        out += text.substr(at, found - at) + to;
    return out + text.substr(at);
}

} // namespace

bool isDataFolderMissing()
{
    return !pathListHasFolder(preference(FilePreferences::kSupportPath),
                              folderOf(DllModule::eModuleData));
}

// Mode 0 sets the support path and mode 1 the template folder; other modes change nothing.
// onlyIfMissing counts for mode 0 alone.
void setProfilePath(int mode, const CString& folder, bool onlyIfMissing)
{
    const CString normalized = CDirPath::Normalized(folder);
    if (mode == 0) {
        const CString old = preference(FilePreferences::kSupportPath);
        if (onlyIfMissing && pathListHasFolder(old, normalized))
            return;
        // With onlyIfMissing, folder "C" and old path "A;B" give "C;A;B", so the new folder is
        // searched first. Without it, the folder replaces the entire list.
        setPreference(FilePreferences::kSupportPath,
                      onlyIfMissing ? normalized + ";" + old : normalized);
        return;
    }
    if (mode != 1)
        return;
    setPreference(FilePreferences::kTemplateDwgPath, normalized);
    const CString defaultTemplate = CLocalizer::GetLocalizedFileEx(
        (CDirPath(normalized) ^ "Default.dwt").Get(), 1, 0, 1, 1, CLocalizer::GetVersionName());
    // Only the template manufacturer's editions bring a default template of their own.
    if (CFilePath(defaultTemplate).Exists() &&
        CLocalizer::GetVersionName().Find(kTemplateManufacturer) == 0)
        setPreference(FilePreferences::kQNewTemplateFile, defaultTemplate);
}

bool readTemplateFolder(CString& folder)
{
    // An empty preference also returns true, so the caller has to judge the folder's content
    // itself.
    folder = preference(FilePreferences::kTemplateDwgPath);
    return true;
}

void setStartupFolder()
{
    const CString fileName = folderOf(DllModule::eFileName);
    // Everything after the first underscore names the subfolder: "name_2018" leads to
    // "Startup\2018". A file name without an underscore has no startup folder.
    const int underscore = fileName.Find('_');
    if (underscore < 0)
        return;
    const CDirPath startup(CDirPath(folderOf(DllModule::eModuleData)) ^ "Startup" ^
                           fileName.Mid(underscore + 1));
    if (!startup.Exists())
        return;
    const CString old = preference(FilePreferences::kSupportPath);
    const CString updated = withStartupFolder(old, startup.Get());
    // The preference is written only if withStartupFolder changed the list.
    if (updated != old)
        setPreference(FilePreferences::kSupportPath, updated);
}

void relocateAppDataFolders()
{
    const std::string roaming = host::app::roamingAppDataFolder();
    const std::string common = host::app::commonAppDataFolder();
    for (const char* name : {FilePreferences::kPrinterConfigPath, FilePreferences::kPrinterDescPath,
                             FilePreferences::kPrinterStyleSheetPath}) {
        const CString folder = preference(name);
        // A folder that exists is left alone. Otherwise its roaming part is swapped for the common
        // one; a path without that part is written back unchanged, and the new folder is not
        // checked.
        if (!CDirPath(folder).Exists())
            setPreference(name, CString(replaceNoCase(folder.str(), roaming, common)));
    }
    setPreference(FilePreferences::kPrintFile, "");
}

void setUpHostProfile()
{
    // Must be asked before the data folder is added below; afterwards the answer would no longer
    // tell a fresh profile from one already set up.
    const bool dataFolderMissing = isDataFolderMissing();
    setProfilePath(0, CString(win::tempFolder()), true);
    // Each call puts its folder in front, so when both are missing the data folder ends up ahead
    // of the temporary folder.
    setProfilePath(0, folderOf(DllModule::eModuleData), true);
    const CString templates =
        (CDirPath(CLocalizer::GetLocalizedFileEx(folderOf(DllModule::eTemplates), 1, 0, 1, 1,
                                                 CLocalizer::GetVersionName())) ^
         "Templates")
            .Get();
    // A fresh profile gets the templates and the moved printer folders without further checks; in
    // a known one, a template folder the user chose is kept.
    if (dataFolderMissing) {
        setProfilePath(1, templates, false);
        relocateAppDataFolders();
    } else {
        CString current;
        // A profile still pointing at the user standards gets the suite's templates.
        if (readTemplateFolder(current) && !CDirPath::IsEqual(current, templates) &&
            current.Find("User-Standards") > 0)
            setProfilePath(1, templates, false);
    }
    setStartupFolder();
}

} // namespace bootdeck
