// Fuzz target: a drawing read from DXF text, repairs and all.
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> warnings;
    (void)host::dxf::readDxfString(std::string_view(reinterpret_cast<const char*>(data), size),
                                   &warnings);
    return 0;
}
