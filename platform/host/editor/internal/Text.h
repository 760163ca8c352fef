// Small text helpers of the editor: case folding and trimming as the command line needs them.
#pragma once

#include "platform/Escapes.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace host::editor::text {

// ASCII upper case: command names, keywords and variable names compare this way.
inline std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

inline std::string lower(std::string_view s)
{
    std::string l(s);
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

inline std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A number with `decimals` places and every digit before the point: a double reaches 309 of them,
// which no fixed buffer of a few dozen characters holds.
inline std::string fixedDigits(double value, int decimals)
{
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string s(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, value);
    return s;
}

// A number as a user types it: decimal digits with an optional sign, point and exponent, the
// whole text and nothing else. Hexadecimal ("0x10"), "inf", "nan" and a text holding a NUL byte
// are no numbers here, though strtod would take the first three and stop at the fourth.
inline std::optional<double> parseDecimal(std::string_view s)
{
    const bool hasSign = !s.empty() && (s.front() == '+' || s.front() == '-');
    const std::string_view digits = hasSign ? s.substr(1) : s;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A point "x,y" or "x,y,z" of decimal numbers; blanks around the numbers are allowed.
inline std::optional<std::array<double, 3>> parseCoordinates(std::string_view s)
{
    std::array<double, 3> c{0.0, 0.0, 0.0};
    std::size_t n = 0;
    for (;;) {
        const std::size_t comma = s.find(',');
        if (n == c.size())
            return std::nullopt;
        auto value = parseDecimal(trim(s.substr(0, comma)));
        if (!value)
            return std::nullopt;
        c[n++] = *value;
        if (comma == std::string_view::npos)
            break;
        s.remove_prefix(comma + 1);
    }
    if (n < 2)
        return std::nullopt;
    return c;
}

// The text as it may be shown: control bytes (a NUL, an escape) written as \xHH, so that what
// a script or a file held cannot drive the terminal or vanish from a message. Tabs and line
// breaks (a prompt or a box of several lines) stay.
inline std::string escapeControls(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    tvx::appendEscaped(out, s, {}, [](unsigned char u) {
        return (u < 0x20 && u != '\t' && u != '\n') || u == 0x7f;
    });
    return out;
}

} // namespace host::editor::text
