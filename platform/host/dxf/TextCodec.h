// Text of DXF string values: UTF-8 inside the program; in the file ASCII with \U+XXXX escapes,
// bytes of the code page the file names, or UTF-8 (AC1021 on).
#pragma once

#include <string>
#include <string_view>

namespace host::dxf {

struct CodepageTable;

// How the bytes of a file's texts that are not UTF-8 are read: the code page the file names.
// A small value, cheap to copy and to compare; the tables behind it live as long as the process.
class Codepage {
public:
    static const Codepage
        Windows1252; // $DWGCODEPAGE ANSI_1252, and the default of files that name none
    static const Codepage Utf8Only; // AC1021 on: bytes that are not UTF-8 become U+FFFD

    constexpr explicit Codepage(const CodepageTable* table) : m_table(table) {}
    bool operator==(const Codepage&) const = default;

    bool isUtf8() const { return m_table == nullptr; }
    // Whether a character can take more than one byte (the East Asian code pages).
    bool isDoubleByte() const;
    // The table of a code page other than UTF-8; null for UTF-8.
    const CodepageTable* table() const { return m_table; }

private:
    const CodepageTable* m_table;
};

extern const CodepageTable kWindows1252Table;
inline constexpr Codepage Codepage::Windows1252{&kWindows1252Table};
inline constexpr Codepage Codepage::Utf8Only{nullptr};

// The code page named by a $DWGCODEPAGE value: "ANSI_<n>" and "DOS<n>" (Windows code page n),
// "ISO8859-<n>", "UTF-8"; empty is ANSI_1252. A name this system cannot read is read as
// ANSI_1252; `known` tells the caller whether to warn. Safe to call from any thread.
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

// The file form to UTF-8: \U+XXXX escapes decoded (surrogate pairs joined). A text whose other
// bytes are all valid UTF-8 keeps them (some writers put UTF-8 into files that name a code page);
// a text with any byte that is not UTF-8 is read in the code page, every byte of it outside ASCII.
// A byte (or pair of bytes) the code page does not assign becomes U+FFFD. Safe on any thread.
std::string decodeDxfText(std::string_view raw, Codepage codepage);

// The character of a Windows-1252 byte; the five unassigned bytes give the C1 controls, as
// Windows does.
char32_t cp1252ToUnicode(unsigned char byte);

// The text as a C library takes it whole: every byte that starts no valid UTF-8 sequence (overlong
// forms and surrogates included), and every NUL, becomes '?'.
std::string soundUtf8(std::string_view text);

// Whether every byte belongs to a valid UTF-8 sequence (overlong forms and surrogates are not).
bool isValidUtf8(std::string_view text);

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
