// Conversions between UTF-8 and code page 1252.
#include "plantools/pipes2d/internal/CodePageText.h"

#include "platform/host/dxf/TextCodec.h"

#include <array>
#include <cstdint>

namespace plantools::pipes2d::internal {
namespace {

// The characters of 0x80 to 0x9F; 0 where the code page defines none.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t decodeUtf8(std::string_view s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char first = byte(i);
    int extra = first < 0x80           ? 0
                : (first >> 5) == 0x6  ? 1
                : (first >> 4) == 0xE  ? 2
                : (first >> 3) == 0x1E ? 3
                                       : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? first : first & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return c;
}

} // namespace

std::string toCodePage(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = decodeUtf8(utf8, i);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] != 0 && kHigh[k] == c)
                mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string fromCodePage(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        if (b < 0x80)
            out += raw;
        else if (b >= 0xA0)
            host::dxf::appendUtf8(out, b);
        else
            host::dxf::appendUtf8(out, kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD);
    }
    return out;
}

} // namespace plantools::pipes2d::internal
