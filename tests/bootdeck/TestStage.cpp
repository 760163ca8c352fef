// A private copy of the staged suite, made of links to the built files.
#include "tests/bootdeck/TestStage.h"

#include <fstream>

namespace bootdeck::test {

namespace fs = std::filesystem;

TestStage::TestStage()
{
    const fs::path stage(TVX_STAGE_DIR);
    auto link = [&](const fs::path& file) {
        const fs::path target = root() / fs::relative(file, stage);
        fs::create_directories(target.parent_path());
        fs::create_symlink(file, target);
    };
    for (const fs::directory_entry& entry : fs::directory_iterator(stage)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory())
            link(entry.path());
        else if (name == "Data" || name == "Tools" || name == "Common Files")
            for (const fs::directory_entry& inner : fs::recursive_directory_iterator(entry.path()))
                if (!inner.is_directory())
                    link(inner.path());
    }
    // Of the module folders only what bootdeck needs to start: itself and the settings store.
    link(stage / "Basis" / "bootdeck_2k8x64.arx");
    link(stage / "Enabler" / "cadkit_2k8x64.dbx");
}

void TestStage::install(const std::string& relative, const fs::path& file) const
{
    const fs::path target = root() / relative;
    fs::create_directories(target.parent_path());
    fs::remove(target);
    // A copy, not a link: the dynamic loader knows a library by its file, so one file linked
    // under two names would be one module.
    fs::copy_file(file, target);
}

void TestStage::installBroken(const std::string& relative) const
{
    const fs::path target = root() / relative;
    fs::create_directories(target.parent_path());
    fs::remove(target);
    std::ofstream(target) << "not a library\n";
}

void TestStage::remove(const std::string& relative) const
{
    fs::remove(root() / relative);
}

fs::path probeModule()
{
    return fs::path(TVX_BINARY_DIR) / "testmodules" / "tvx_bootprobe.arx";
}

fs::path bootdeckForUnsupportedHost()
{
    return fs::path(TVX_BINARY_DIR) / "testmodules" / "host2021" / "bootdeck_2k8x64.arx";
}

} // namespace bootdeck::test
