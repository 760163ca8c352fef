// Fuzz target: linetype definitions read from a .lin text and loaded into a drawing.
#include "fuzz/FuzzFile.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LinFile.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)host::db::parseLinText(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto file = fuzz::writeInput("fuzz.lin", data, size);
    host::db::Database db;
    (void)host::db::loadLinetypeFile(db, "*", file.string());
    return 0;
}
