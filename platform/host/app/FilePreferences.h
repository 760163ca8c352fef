// FilePreferences: the file settings of the host's current profile, as its automation object
// offers them to modules (folders and files the host searches and uses).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace host::app {

class FilePreferences {
public:
    FilePreferences() { reset(); }

    // The settings by their property names; each is a text.
    static constexpr const char* kSupportPath = "SupportPath";         // folders separated by ";"
    static constexpr const char* kTemplateDwgPath = "TemplateDwgPath"; // drawing-template folder
    static constexpr const char* kQNewTemplateFile =
        "QNewTemplateFile"; // default template for new drawings
    static constexpr const char* kPrinterConfigPath = "PrinterConfigPath";         // folder
    static constexpr const char* kPrinterDescPath = "PrinterDescPath";             // folder
    static constexpr const char* kPrinterStyleSheetPath = "PrinterStyleSheetPath"; // folder
    static constexpr const char* kPrintFile = "PrintFile";                         // file

    // Empty for a name the profile does not have.
    std::string get(std::string_view name) const;
    // False (and nothing changes) for a name the profile does not have.
    bool set(std::string_view name, std::string value);

    // A fresh profile: the host's own folders below the user's roaming application data.
    void reset();

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

FilePreferences& filePreferences();

// The user's roaming application-data folder and the one shared by all users, each ending in "/".
std::string roamingAppDataFolder();
std::string commonAppDataFolder();

} // namespace host::app
