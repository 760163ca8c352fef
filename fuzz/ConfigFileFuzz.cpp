// Fuzz target: the user's configuration file read, and a run's changes merged into its text: the
// merged text reads back with every change and every other setting it held.
#include "fuzz/FuzzFile.h"
#include "platform/cadkitdb/internal/ConfigFile.h"
#include "platform/host/db/SymbolTable.h"

#include <cstdio>
#include <cstdlib>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto file = fuzz::writeInput("settings.cfg", data, size);
    auto content = cadkitdb::readConfigFile(file.string());
    if (!content || !content->problems.empty())
        return 0;
    // Every other setting read changes, and one the file does not hold is added.
    cadkitdb::ConfigVars changes;
    for (std::size_t i = 0; i < content->vars.size(); i += 2)
        changes.emplace_back(content->vars[i].first, cadkitdb::VarRecord{static_cast<int>(i), 1});
    changes.emplace_back("FUZZ_NEU", cadkitdb::VarRecord{std::string("neu\tmit Tab"), 1});
    const std::string text(reinterpret_cast<const char*>(data), size);
    const cadkitdb::ConfigContent merged =
        cadkitdb::parseConfigText(cadkitdb::mergeConfigText(text, changes), "merged");
    // The last line of a name wins when the store reads a file, as it does here.
    std::map<std::string, cadkitdb::VarRecord> expected, got;
    for (const auto& [name, record] : content->vars)
        expected[host::db::upperKey(name)] = record;
    for (const auto& [name, record] : changes)
        expected[host::db::upperKey(name)] = record;
    for (const auto& [name, record] : merged.vars)
        got[host::db::upperKey(name)] = record;
    if (!merged.problems.empty() || got != expected) {
        std::fprintf(stderr, "the merged configuration does not read back\n");
        std::abort();
    }
    return 0;
}
