// Number to text and back as the node trees and formatted strings of basekit need them.
#include "platform/basekit/internal/Numbers.h"

#include <charconv>
#include <system_error>

namespace basekit {
namespace {

// Only blanks and tabs are dropped, so a leading line break still makes the conversion fail. A
// single plus goes too: "+5" is read as 5, while "+-5" keeps its plus and is refused.
std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // from_chars takes no leading '+', atoi does.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

// Shared by both public conversions. from_chars ignores the locale, so the decimal mark is a point
// everywhere. "12abc" gives 12 when not strict and nothing when strict; a number outside the range
// of T is absent in both modes, not clamped.
template <typename T> std::optional<T> parse(std::string_view text, bool strict)
{
    text = skipBlanks(text);
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr == text.data())
        return std::nullopt;
    if (strict && ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

// to_chars without a precision picks the shortest form that reads back exactly.
std::string doubleToText(double value)
{
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

std::string intToText(int value)
{
    return std::to_string(value);
}

std::optional<int> textToInt(std::string_view text, bool strict)
{
    return parse<int>(text, strict);
}

std::optional<double> textToDouble(std::string_view text, bool strict)
{
    return parse<double>(text, strict);
}

} // namespace basekit
