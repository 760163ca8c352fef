// Text of DXF string values: UTF-8 inside the program, ASCII with \U+XXXX escapes in the file.
#pragma once

#include <string>
#include <string_view>

namespace host::dxf {

// How bytes of a file that are not valid UTF-8 are read.
enum class Codepage {
    Windows1252, // $DWGCODEPAGE ANSI_1252, and the default of files that name none
    Utf8Only,    // invalid bytes become U+FFFD
};

// The code page named by a $DWGCODEPAGE value. Other Windows code pages are read as 1252, the
// closest one this reader knows; `known` tells the caller whether to warn.
Codepage codepageFromName(std::string_view name, bool* known = nullptr);

// True when `text` can be written as it stands: printable ASCII and no backslash that a reader
// would take for the start of an escape.
bool isPlainDxfText(std::string_view text);

// UTF-8 to the file form: every character outside printable ASCII (control characters included,
// which would otherwise break the line structure) as \U+XXXX, characters beyond the basic plane
// as a surrogate pair, and a backslash that starts "\U+" as \U+005C so the text reads back as it
// was.
void appendEncodedDxfText(std::string& out, std::string_view utf8);
std::string encodeDxfText(std::string_view utf8);
// UTF-8 to the file form of AC1021 and later: characters stay as they are; control characters
// and a backslash that starts "\U+" are escaped as above. Bytes that are not UTF-8 are taken as
// Windows-1252.
void appendUnicodeDxfText(std::string& out, std::string_view utf8);

// The file form to UTF-8: \U+XXXX escapes decoded (surrogate pairs joined), byte sequences that are
// not valid UTF-8 decoded from the code page.
std::string decodeDxfText(std::string_view raw, Codepage codepage);

// The character of a Windows-1252 byte; the five unassigned bytes give the C1 controls, as
// Windows does.
char32_t cp1252ToUnicode(unsigned char byte);

// The text as a C library takes it whole: every byte that starts no valid UTF-8 sequence (overlong
// forms and surrogates included), and every NUL, becomes '?'.
std::string soundUtf8(std::string_view text);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// What the five code points Windows-1252 leaves unassigned (U+0081, U+008D, U+008F, U+0090,
// U+009D) and their bytes become in the two conversions below.
enum class Cp1252Unassigned {
    AsControls, // the C1 control and its byte of the same value, both ways, as Windows does
    Replaced,   // written as '?', read as U+FFFD
};

// UTF-8 to one Windows-1252 byte per character; a character the code page lacks, and every byte
// that does not start a valid UTF-8 sequence (overlong forms and surrogates included), becomes
// '?'.
std::string utf8ToCp1252(std::string_view utf8, Cp1252Unassigned unassigned);
// Windows-1252 bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes, Cp1252Unassigned unassigned);

} // namespace host::dxf
