// Tests of the module lists: the maker's libraries and the six user-interface variants.
#include "bootdeck/ModuleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bootdeck {
namespace {

// Checks which modules are loaded, in what order and from which paths, using invented folders and
// suffixes so that nothing has to exist on disk. One list holds the maker's libraries; the other
// depends on the user-interface variant. The tests flatten a list into one string to compare
// names, order and flags at once, then look at the paths of chosen entries. Since those are picked
// by index, a change of order affects both kinds of check.
ModuleFolders folders()
{
    ModuleFolders f;
    f.moduleFolder = "/r/";
    f.rootFolder = "/r/";
    f.sysLibFolder = "/c/tvxSysDll/";
    f.arxSuffix = "_2k8x64.arx";
    f.arxSuffix2 = "_2k8x64.arx";
    f.dbxSuffix = "_2k8x64.dbx";
    f.dllSuffix = "_140x64.dll";
    return f;
}

std::string names(const std::vector<ModuleSpec>& specs)
{
    std::string s;
    // The flags follow the name, so "pipenet19^! " has a position above 0 and is reloaded. The
    // blank after each entry is why the expected strings end in one; no entries give an empty
    // string.
    for (const ModuleSpec& spec : specs)
        s += spec.name.str() + (spec.position > 0 ? "^" : "") + (spec.reload ? "!" : "") + " ";
    return s;
}

TEST(ModuleList, MakerLibrariesInOrderWithTheirPaths)
{
    const auto specs = makerLibrarySpecs(folders());
    EXPECT_EQ(names(specs),
              "hostlink cadkitarx archlink netlib pipetab cadkitdb frame3d surfacedb buildrec "
              "pipe3d duct3d cable3d deskshell planlib ");
    // Must hold before the indexes up to 13 are used.
    ASSERT_EQ(specs.size(), 14u);
    EXPECT_EQ(specs[0].path, CString("/c/tvxSysDll/hostlink_2k8x64.arx"));
    // The module name need not be the file name: cadkitarx and cadkitdb both load a file called
    // cadkit, told apart by folder and suffix.
    EXPECT_EQ(specs[1].path, CString("/r/cadkit_2k8x64.arx"));
    EXPECT_EQ(specs[2].path, CString("/r/Basis/archlink_2k8x64.arx"));
    EXPECT_EQ(specs[5].path, CString("/r/Enabler/cadkit_2k8x64.dbx"));
    EXPECT_EQ(specs[13].path, CString("/r/Planbench/planlib_140x64.dll"));
}

TEST(ModuleList, VariantsListTheirModulesInOrder)
{
    // ^ : moved to the end when present already; ! : reloaded.
    const std::pair<int, const char*> rows[] = {
        {1, "frame3dui19 pipe3dui19 duct3dui19 cable3dui19 connedit19 archui19 steelui19 "
            "bathsuite19 heatui19 "
            "waterui19 drainui19 sewerui19 fuellineui19 extinguishui19 plantools19! fixingui19 "
            "surfaceui19 "
            "housedesk19! pipenet19^! "},
        {2, "frame3dui19 archui19 heatui19 waterui19 drainui19 fuellineui19 sewerui19 duct3dui19 "
            "plantools19 "
            "surfaceui19 housedesk19 pipenet19^ "},
        {3,
         "frame3dui19 archui19 heatui19 waterui19 drainui19 sewerui19 fuellineui19 extinguishui19 "
         "plantools19! surfaceui19 housedesk19! pipenet19^! "},
        {4, "frame3dui19 archui19 heatui19 waterui19 drainui19 plantools19 housedesk19 surfaceui19 "
            "pipenet19^ "},
        {5, "frame3dui19 archui19 bathsuite19 heatui19 waterui19 drainui19 fuellineui19 "
            "plantools19 surfaceui19 "
            "housedesk19 pipenet19^ pipe3dui19 connedit19 "},
        {6, "frame3dui19 archui19 pipe3dui19 connedit19 cable3dui19 steelui19 heatui19 waterui19 "
            "drainui19 "
            "fuellineui19 plantools19 fixingui19 housedesk19 surfaceui19 pipenet19^ "},
        {0, ""},
        {7, ""},
    };
    // Numbers outside 1 to 6, here 0 and 7, give an empty list. Only variants 1 and 3 mark modules
    // for reloading.
    for (auto [variant, expected] : rows) {
        SCOPED_TRACE(variant);
        EXPECT_EQ(names(uiModuleSpecs(variant, folders())), expected);
    }
}

// The 19 in a module's name is missing from its file, so frame3dui19 loads frame3dui_2k8x64.arx.
TEST(ModuleList, RowsKeepFolderFileAndSuffixInEveryVariant)
{
    const auto v1 = uiModuleSpecs(1, folders());
    EXPECT_EQ(v1[0].path, CString("/r/Basis/frame3dui_2k8x64.arx"));
    EXPECT_EQ(v1[8].path, CString("/r/pipenet Heating/heatui_140x64.dll"));
    EXPECT_EQ(v1[14].path, CString("/r/Planbench/plantools_2k8x64.arx"));
    EXPECT_EQ(v1[16].path, CString("/r/Flaechentemperierung/surfaceui_2k8x64.arx"));
    // The same module sits at another index in another variant: pipe3dui19 is second in variant 1
    // but at index 11 here.
    const auto v5 = uiModuleSpecs(5, folders());
    EXPECT_EQ(v5[2].path, CString("/r/Badplanung/bathsuite_2k8x64.arx"));
    EXPECT_EQ(v5[11].path, CString("/r/3D Rohrleitungsbau/pipe3dui_2k8x64.arx"));
}

} // namespace
} // namespace bootdeck
