// Fuzz target: the registry file read, then every key and value of every hive walked.
#include "fuzz/FuzzFile.h"
#include "platform/win/Registry.h"

#include <string>

namespace {

// Goes depth first, a key's values before its subkeys. The empty path is the hive's root, so its
// subkey A is walked as "A" and A's child B as "A\B", without a leading backslash.
void walk(win::Registry& reg, win::Hive hive, const std::string& path, int depth)
{
    // The root counts as depth 0, so at most 65 levels are read, however deep the input nests its
    // keys.
    if (depth > 64)
        return;
    if (auto names = reg.valueNames(hive, path))
        for (const std::string& name : *names)
            if (auto value = reg.value(hive, path, name))
                (void)value->number();
    if (auto keys = reg.subKeyNames(hive, path))
        for (const std::string& key : *keys)
            walk(reg, hive, path.empty() ? key : path + "\\" + key, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::writeInput("registry", data, size);
    std::filesystem::remove(file.string() + ".damaged");
    win::Registry reg(file);
    if (!reg.loadStatus())
        return 0;
    for (win::Hive hive : {win::Hive::ClassesRoot, win::Hive::CurrentUser, win::Hive::LocalMachine,
                           win::Hive::Users})
        walk(reg, hive, "", 0);
    return 0;
}
