// FilePreferences: the file settings of the host's current profile.
#include "platform/host/app/FilePreferences.h"

#include <cstdlib>

namespace host::app {
namespace {

// Works out the configuration folders from the environment and keeps a fixed set of named text
// settings, which reset fills with defaults when the object is constructed. Lookups and changes go
// to the one map held by the instance that filePreferences() shares across the process.
std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string roamingAppDataFolder()
{
    // A variable set to an empty text counts as unset, as HOME does below; with neither, the
    // result is "/tmp/.config/".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return withSlash(xdg);
    const char* home = std::getenv("HOME");
    return withSlash(std::string(home && *home ? home : "/tmp") + "/.config");
}

std::string commonAppDataFolder()
{
    // The first of the shared configuration folders.
    std::string dirs = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
    // With "/a:/b" this is "/a"; with ":/b" it is empty and "/etc/xdg/" is returned.
    const std::string first = dirs.substr(0, dirs.find(':'));
    return withSlash(first.empty() ? "/etc/xdg" : first);
}

std::string FilePreferences::get(std::string_view name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? std::string() : it->second;
}

bool FilePreferences::set(std::string_view name, std::string value)
{
    // Only names that reset put in can be changed, so a misspelt name adds no setting.
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return false;
    it->second = std::move(value);
    return true;
}

void FilePreferences::reset()
{
    const std::string own = roamingAppDataFolder() + "cadhost/";
    m_values = {
        {kSupportPath, own + "Support"},
        {kTemplateDwgPath, own + "Template"},
        {kQNewTemplateFile, ""},
        {kPrinterConfigPath, own + "Plotters"},
        {kPrinterDescPath, own + "Plotters/PMP Files"},
        {kPrinterStyleSheetPath, own + "Plotters/Plot Styles"},
        {kPrintFile, "."},
    };
}

FilePreferences& filePreferences()
{
    static FilePreferences preferences;
    return preferences;
}

} // namespace host::app
