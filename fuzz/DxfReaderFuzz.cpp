// Fuzz target: a drawing read from DXF text, repairs and all. A drawing that reads saves into a
// text that reads again, and that saves byte for byte as the first save did.
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> warnings;
    auto db = host::dxf::readDxfString(std::string_view(reinterpret_cast<const char*>(data), size),
                                       &warnings);
    if (!db)
        return 0;
    const std::string once = host::dxf::writeDxfString(**db);
    auto again = host::dxf::readDxfString(once);
    if (!again) {
        std::fprintf(stderr, "the saved drawing does not read again: %s\n",
                     again.error().message.c_str());
        std::abort();
    }
    if (const std::string twice = host::dxf::writeDxfString(**again); twice != once) {
        // With TVX_FUZZ_SAVES set, both saves go to files of that name for comparing.
        if (const char* saves = std::getenv("TVX_FUZZ_SAVES")) {
            std::ofstream(std::string(saves) + ".1") << once;
            std::ofstream(std::string(saves) + ".2") << twice;
        }
        std::fprintf(stderr, "the drawing changes on its second save\n");
        std::abort();
    }
    return 0;
}
