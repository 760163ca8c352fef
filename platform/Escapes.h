// Backslash escapes in one-line text formats: reading and writing them, each format's set as data.
#pragma once

#include "platform/Result.h"

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

// The escapes a format knows: the letter after a backslash at some place in `letters` stands for
// the byte at the same place in `bytes`; with `hex`, "\xHH" (two hex digits of either case)
// stands for the byte they spell.
struct EscapeSet {
    std::string_view letters;
    std::string_view bytes;
    bool hex = false;
};

// Why an escape could not be read; the code of the `Error` a reader gets.
enum class EscapeError {
    Truncated = 1, // the backslash is the text's last character
    Unknown,       // the letter after it is not one of the set's
    BadHex,        // "\x" not followed by two hex digits
};

// The value of a hex digit of either case, or -1.
inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the escape whose backslash is at `text[pos]` and leaves `pos` on its last character;
// a malformed one leaves `pos` on the backslash.
inline Result<char> decodeEscape(std::string_view text, std::size_t& pos, const EscapeSet& set)
{
    assert(set.letters.size() == set.bytes.size() && "each escape letter needs its byte");
    auto fail = [](EscapeError why, std::string message) {
        return Result<char>::failure(static_cast<int>(why), std::move(message));
    };
    if (pos + 1 >= text.size())
        return fail(EscapeError::Truncated, "backslash at the end of the text");
    const char letter = text[pos + 1];
    if (const std::size_t at = set.letters.find(letter); at != std::string_view::npos) {
        pos += 1;
        return set.bytes[at];
    }
    if (letter != 'x' || !set.hex)
        return fail(EscapeError::Unknown, std::string("unknown escape \"\\") + letter + "\"");
    if (pos + 3 >= text.size())
        return fail(EscapeError::BadHex, "\"\\x\" without two hex digits");
    const int hi = hexDigit(text[pos + 2]);
    const int lo = hexDigit(text[pos + 3]);
    if (hi < 0 || lo < 0)
        return fail(EscapeError::BadHex, "\"\\x\" without two hex digits");
    pos += 3;
    return static_cast<char>(hi * 16 + lo);
}

// Reads escaped text from `pos` up to the first unescaped character of `stops`, or to the end;
// `pos` is left on that character. A malformed escape fails the whole text and leaves `pos` on
// its backslash.
inline Result<std::string> unescapeUntil(std::string_view text, std::size_t& pos,
                                         std::string_view stops, const EscapeSet& set)
{
    std::string out;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (stops.find(c) != std::string_view::npos)
            break;
        if (c != '\\') {
            out += c;
            continue;
        }
        Result<char> decoded = decodeEscape(text, pos, set);
        if (!decoded)
            return decoded.error();
        out += *decoded;
    }
    return out;
}

// The whole of `text` unescaped.
inline Result<std::string> unescape(std::string_view text, const EscapeSet& set)
{
    std::size_t pos = 0;
    return unescapeUntil(text, pos, {}, set);
}

// Appends `text` with each byte of the set's `bytes` written as its escape and each byte that
// `asHex` picks written as "\xHH" in lower case; the rest stands as it is.
inline void appendEscaped(std::string& out, std::string_view text, const EscapeSet& set,
                          bool (*asHex)(unsigned char) = nullptr)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (const std::size_t at = set.bytes.find(c); at != std::string_view::npos) {
            out += '\\';
            out += set.letters[at];
        } else if (asHex && asHex(u)) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
}

} // namespace tvx
