// PNG files made by hand for the tests of the image reader: chunks with their checksums, and image
// data as stored (uncompressed) deflate blocks, so that every byte is the test's own.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace pngtest {

inline std::uint32_t crc32(const std::string& bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline std::string bigEndian(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string chunk(const std::string& type, const std::string& data)
{
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           bigEndian(crc32(type + data));
}

// The raw rows (each with its filter byte) as a zlib stream of stored blocks.
inline std::string zlibStored(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xff);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xff);
        out += static_cast<char>((~n >> 8) & 0xff);
        out += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + bigEndian(b << 16 | a);
}

// A PNG of that size, bit depth and colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6
// RGBA) whose image data are `raw` (rows with their filter bytes); chunks besides the header
// (a palette, a transparency) go between the header and the data.
inline std::string png(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                       const std::string& raw, const std::string& between = {})
{
    const std::string header = bigEndian(width) + bigEndian(height) + static_cast<char>(depth) +
                               static_cast<char>(colourType) + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + between +
           chunk("IDAT", zlibStored(raw)) + chunk("IEND", "");
}

} // namespace pngtest
