// Conversions between UTF-8 text and wide (UTF-32 wchar_t) text.
#pragma once

#include <string>
#include <string_view>

namespace win {

// Invalid units on either side become U+FFFD.
std::string toUtf8(const wchar_t* text);
std::string toUtf8(std::wstring_view text);
std::wstring toWide(std::string_view utf8);

// Upper or lower case of ASCII and the Latin-1 letters (the German umlauts among them);
// "ß" has no one-letter capital and stays as it is. Byte lengths do not change.
void changeCase(std::string& text, bool upper);
std::string toLowerCase(std::string_view text);

// Byte length of the UTF-8 character starting at `i`; a stray byte counts as one.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

} // namespace win
