// Fuzz target: the user's configuration file read; what was read is written and read again.
#include "fuzz/FuzzFile.h"
#include "platform/cadkitdb/internal/ConfigFile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::writeInput("settings.cfg", data, size);
    auto content = cadkitdb::readConfigFile(file.string());
    if (!content)
        return 0;
    const auto again = fuzz::scratchFolder() / "again.cfg";
    if (!cadkitdb::writeConfigFile(again.string(), content->vars))
        return 0;
    auto reread = cadkitdb::readConfigFile(again.string());
    if (!reread || reread->vars.size() != content->vars.size() || !reread->problems.empty()) {
        std::fprintf(stderr, "the written configuration does not read back\n");
        std::abort();
    }
    return 0;
}
