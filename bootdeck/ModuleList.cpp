// Which libraries and modules the suite loads, in load order, with their paths.
#include "bootdeck/ModuleList.h"

#include "platform/basekit/FilePaths.h"

#include <initializer_list>
#include <string_view>

namespace bootdeck {
namespace {

// Builds the ordered lists of modules to load from tables held in the code and from folders and
// endings the caller supplies. The maker's list has the same entries for every caller. The
// user-interface list starts from a variant's base names, finds the folder and kind of ending of
// each one in kUiRows, and joins them below the root folder. The base name is the only link
// between the two tables, and the order within a variant is the order of the result.
enum class Suffix { Arx, Dll };

// Only the kind of ending is kept here; the ending itself comes from ModuleFolders, so the table
// need not change with the host release.
struct UiRow {
    const char* file; // base name; the entry name is this followed by "19"
    const char* folder;
    Suffix suffix;
};

// The order counts: variant 1 takes the rows as they stand and then addresses three of them by
// index. A row inserted or moved here means adjusting those indices in variantItems.
const UiRow kUiRows[] = {
    {"frame3dui", "Basis", Suffix::Arx},
    {"pipe3dui", "3D Rohrleitungsbau", Suffix::Arx},
    {"duct3dui", "3D Luftkanalkonstruktion", Suffix::Arx},
    {"cable3dui", "3D Elektrotrassen", Suffix::Arx},
    {"connedit", "Basis", Suffix::Arx},
    {"archui", "Architektur", Suffix::Arx},
    {"steelui", "Stahlbau", Suffix::Arx},
    {"bathsuite", "Badplanung", Suffix::Arx},
    {"heatui", "pipenet Heating", Suffix::Dll},
    {"waterui", "pipenet Trinkwasser", Suffix::Dll},
    {"drainui", "pipenet Abwasser", Suffix::Dll},
    {"sewerui", "pipenet Kanal", Suffix::Dll},
    {"fuellineui", "pipenet Gas", Suffix::Dll},
    {"extinguishui", "pipenet Sprinkler", Suffix::Dll},
    {"plantools", "Planbench", Suffix::Arx},
    {"fixingui", "Befestigung", Suffix::Arx},
    {"surfaceui", "Flaechentemperierung", Suffix::Arx},
    {"housedesk", "GebaeudeManager", Suffix::Arx},
    {"pipenet", "pipenet Arx", Suffix::Arx},
};

// The defaults let a bare {"archui"} mean "keep an existing entry where it is, without reloading",
// while {"pipenet", 1, 1} moves it to the end and reloads it.
struct VariantItem {
    const char* file;
    int position = -1;
    int reload = 0;
};

// Variant 1 is derived from kUiRows; 2 to 6 spell out their own selection and order, which differ
// from the table's. Any other number gives an empty list, so uiModuleSpecs then returns no
// modules.
std::vector<VariantItem> variantItems(int variant)
{
    switch (variant) {
    case 1: {
        std::vector<VariantItem> items;
        for (const UiRow& row : kUiRows)
            items.push_back({row.file});
        // Items and rows share their indices at this point, 0 to 18, which is why fixed positions
        // can be used.
        items[14].reload = 1; // plantools
        items[17].reload = 1; // housedesk
        // The whole entry is replaced, as pipenet needs the end position as well as the reload.
        items[18] = {"pipenet", 1, 1};
        return items;
    }
    case 2:
        return {{"frame3dui"}, {"archui"},     {"heatui"},    {"waterui"},
                {"drainui"},   {"fuellineui"}, {"sewerui"},   {"duct3dui"},
                {"plantools"}, {"surfaceui"},  {"housedesk"}, {"pipenet", 1}};
    case 3:
        return {{"frame3dui"},        {"archui"},    {"heatui"},           {"waterui"},
                {"drainui"},          {"sewerui"},   {"fuellineui"},       {"extinguishui"},
                {"plantools", -1, 1}, {"surfaceui"}, {"housedesk", -1, 1}, {"pipenet", 1, 1}};
    case 4:
        return {{"frame3dui"}, {"archui"},    {"heatui"},    {"waterui"},   {"drainui"},
                {"plantools"}, {"housedesk"}, {"surfaceui"}, {"pipenet", 1}};
    case 5:
        return {{"frame3dui"},  {"archui"},     {"bathsuite"}, {"heatui"},    {"waterui"},
                {"drainui"},    {"fuellineui"}, {"plantools"}, {"surfaceui"}, {"housedesk"},
                {"pipenet", 1}, {"pipe3dui"},   {"connedit"}};
    case 6:
        return {{"frame3dui"}, {"archui"},   {"pipe3dui"},  {"connedit"},  {"cable3dui"},
                {"steelui"},   {"heatui"},   {"waterui"},   {"drainui"},   {"fuellineui"},
                {"plantools"}, {"fixingui"}, {"housedesk"}, {"surfaceui"}, {"pipenet", 1}};
    default:
        return {};
    }
}

// The comparison is exact, including case; null means the table has no such row.
const UiRow* uiRow(std::string_view file)
{
    for (const UiRow& row : kUiRows)
        if (file == row.file)
            return &row;
    return nullptr;
}

// Every part but the last is a folder to descend into, and the last is the file. With {"Basis",
// "archlink_2k8x64.arx"} the first pass moves dir to Basis below the folder, and the second, where
// i equals the size 2, forms the path. A single part lands directly in the folder; no parts give
// an empty path.
CString join(const CString& folder, std::initializer_list<CString> parts)
{
    CDirPath dir(folder);
    CString path;
    std::size_t i = 0;
    for (const CString& part : parts) {
        if (++i == parts.size())
            path = (dir ^ part).Get();
        else
            dir = CDirPath(dir ^ part);
    }
    return path;
}

} // namespace

std::vector<ModuleSpec> makerLibrarySpecs(const ModuleFolders& f)
{
    const CString enabler = CDirPath(CDirPath(f.rootFolder) ^ "Enabler").Get();
    // The entry name need not be the file's base name: cadkitarx and cadkitdb both load a file
    // called cadkit, with different endings and folders, and need distinct names. Position and
    // reload keep their defaults throughout.
    return {
        {"hostlink", join(f.sysLibFolder, {"hostlink" + f.arxSuffix})},
        {"cadkitarx", join(f.moduleFolder, {"cadkit" + f.arxSuffix})},
        {"archlink", join(f.rootFolder, {"Basis", "archlink" + f.arxSuffix2})},
        {"netlib", join(f.rootFolder, {"Basis", "netlib_140x64.dll"})},
        {"pipetab", join(f.rootFolder, {"Basis", "pipetab_140x64.dll"})},
        {"cadkitdb", join(enabler, {"cadkit" + f.dbxSuffix})},
        {"frame3d", join(enabler, {"frame3d" + f.dbxSuffix})},
        {"surfacedb", join(enabler, {"surfacedb" + f.dbxSuffix})},
        {"buildrec", join(enabler, {"buildrec" + f.dbxSuffix})},
        {"pipe3d", join(enabler, {"pipe3d" + f.dbxSuffix})},
        {"duct3d", join(enabler, {"duct3d" + f.dbxSuffix})},
        {"cable3d", join(enabler, {"cable3d" + f.dbxSuffix})},
        {"deskshell", join(f.rootFolder, {"Basis", "deskshell_140x64.dll"})},
        {"planlib", join(f.rootFolder, {"Planbench", "planlib_140x64.dll"})},
    };
}

std::vector<ModuleSpec> uiModuleSpecs(int variant, const ModuleFolders& f)
{
    std::vector<ModuleSpec> specs;
    for (const VariantItem& item : variantItems(variant)) {
        // The row is used without a null test, so every name written in variantItems must also
        // stand in kUiRows.
        const UiRow* row = uiRow(item.file);
        const CString file =
            CString(row->file) + (row->suffix == Suffix::Arx ? f.arxSuffix : f.dllSuffix);
        // For heatui this gives the name "heatui19" and the file "heatui_140x64.dll" in the folder
        // "pipenet Heating"; the file name itself carries no "19".
        specs.push_back({CString(row->file) + "19", join(f.rootFolder, {row->folder, file}),
                         item.position, item.reload});
    }
    return specs;
}

} // namespace bootdeck
