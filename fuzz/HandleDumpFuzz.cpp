// Fuzz target: the key-to-handle map of the project tree as a drawing keeps it
// ("key:handle;..."); what is read and written again reads back the same.
#include "housedesk/rooms/ProjektHandleDump.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace housedesk::rooms;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<CString, CString> pairs;
    parseProjektHandleDump(text, pairs);
    for (const auto& [key, value] : pairs)
        if (key.IsEmpty() || key.Find(';') >= 0 || key.Find(':') >= 0 || value.Find(';') >= 0)
            std::abort();
    std::map<CString, CString> again;
    parseProjektHandleDump(formatProjektHandleDump(pairs), again);
    // A pair with an empty value written first ends nothing: only empty tokens stop reading.
    if (again != pairs)
        std::abort();
    return 0;
}
