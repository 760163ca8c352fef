// What the connection e2e tests share: the example drawings and the stored records read raw.
#pragma once

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TarvexVarsContainer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

inline std::filesystem::path examplePath(const std::string& name)
{
    return std::filesystem::path(TVX_SOURCE_DIR) / "examples" / name;
}

// A stored record as the store hands it over: its items, uninterpreted.
struct RawRecord : TarvexVarsContainer {
    std::vector<cadkitdb::ResbufItem> items;
    int fromResbuf(RESBUFCLASS& list) override
    {
        items = list.Items();
        return 1;
    }
    int toResbuf(RESBUFCLASS&) override { return 1; }
};

} // namespace e2e
