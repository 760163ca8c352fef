// Conversions between UTF-8 and code page 1252.
#include "plantools/pipes2d/internal/CodePageText.h"

#include "platform/host/dxf/TextCodec.h"

namespace plantools::pipes2d::internal {

// The files of the Windows program treat the five bytes the code page leaves undefined as no
// character at all.
std::string toCodePage(std::string_view utf8)
{
    return host::dxf::utf8ToCp1252(utf8, host::dxf::Cp1252Unassigned::Replaced);
}

std::string fromCodePage(std::string_view bytes)
{
    return host::dxf::cp1252ToUtf8(bytes, host::dxf::Cp1252Unassigned::Replaced);
}

} // namespace plantools::pipes2d::internal
