// Encoding and decoding of DXF string values.
#include "platform/host/dxf/TextCodec.h"

#include "platform/Escapes.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace host::dxf {
namespace {

// Upper half of Windows-1252; the five unassigned bytes map to the C1 controls as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `pos` and its code point, or 0 when the bytes there
// are not one (overlong forms, surrogates and truncated sequences included).
size_t utf8Sequence(std::string_view s, size_t pos, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// The code unit of a "\U+XXXX" escape at `pos`, or -1.
long escapeAt(std::string_view s, size_t pos)
{
    if (pos + 7 > s.size() || s[pos] != '\\' || (s[pos + 1] != 'U' && s[pos + 1] != 'u') ||
        s[pos + 2] != '+')
        return -1;
    long v = 0;
    for (size_t i = 3; i < 7; ++i) {
        const int h = tvx::hexDigit(s[pos + i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

void appendEscape(std::string& out, unsigned unit)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\U+";
    out += kHex[(unit >> 12) & 0xF];
    out += kHex[(unit >> 8) & 0xF];
    out += kHex[(unit >> 4) & 0xF];
    out += kHex[unit & 0xF];
}

// A backslash that a reader would take for the start of an escape.
bool startsEscape(std::string_view s, size_t pos)
{
    return escapeAt(s, pos) >= 0;
}

// The character at `pos` of text meant as UTF-8, and its length in bytes; a byte that is not
// UTF-8 after all is kept as its Windows-1252 character rather than dropped.
size_t textCodePoint(std::string_view utf8, size_t pos, char32_t& cp)
{
    if (const size_t len = utf8Sequence(utf8, pos, cp))
        return len;
    cp = cp1252ToUnicode(static_cast<unsigned char>(utf8[pos]));
    return 1;
}

// What a byte of a double-byte code page stands for in the table's first half: it begins a pair.
constexpr char32_t kLeadByte = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

constexpr std::array<char32_t, 128> cp1252HighHalf()
{
    std::array<char32_t, 128> high{};
    for (unsigned b = 0x80; b < 0x100; ++b)
        high[b - 0x80] = b < 0xA0 ? kCp1252High[b - 0x80] : b;
    return high;
}

} // namespace

// The characters of one code page's bytes beyond ASCII, and of its pairs when it has them.
struct CodepageTable {
    std::array<char32_t, 128> high;
    // (lead byte - 0x80) * 256 + trail byte; null for a code page of single bytes.
    std::unique_ptr<const char32_t[]> pairs;
};

constinit const CodepageTable kWindows1252Table{cp1252HighHalf(), nullptr};

namespace {

// Converts `bytes` with iconv into UTF-32; the first character, or nothing when the code page
// assigns none to them. `incomplete` is set when the bytes only begin a character.
std::optional<char32_t> iconvCharacter(iconv_t cd, const char* bytes, size_t count,
                                       bool* incomplete)
{
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char32_t out[8] = {};
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (incomplete)
        *incomplete = false;
    if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        if (errno == EINVAL && incomplete)
            *incomplete = true;
        return std::nullopt;
    }
    // A code page that composes characters keeps the last one back until it is flushed.
    ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    if (inLeft != 0 || outLeft == sizeof out)
        return std::nullopt;
    return out[0];
}

// The table of a code page iconv knows by `iconvName`, built once byte by byte (pair by pair
// for double-byte code pages); null when iconv does not know it.
std::unique_ptr<const CodepageTable> buildTable(const std::string& iconvName)
{
    iconv_t cd = ::iconv_open("UTF-32LE", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto table = std::make_unique<CodepageTable>();
    bool doubleByte = false;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        bool incomplete = false;
        const auto c = iconvCharacter(cd, &byte, 1, &incomplete);
        table->high[b - 0x80] = incomplete ? kLeadByte : c.value_or(kReplacement);
        doubleByte = doubleByte || incomplete;
    }
    if (doubleByte) {
        auto pairs = std::make_unique_for_overwrite<char32_t[]>(128 * 256);
        for (unsigned lead = 0x80; lead < 0x100; ++lead)
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                char32_t& slot = pairs[(lead - 0x80) * 256 + trail];
                slot = kReplacement;
                if (table->high[lead - 0x80] != kLeadByte)
                    continue;
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                slot = iconvCharacter(cd, two, 2, nullptr).value_or(kReplacement);
            }
        table->pairs = std::move(pairs);
    }
    ::iconv_close(cd);
    return table;
}

// The iconv name of a code page as DXF names it; empty for a name this reader does not know.
std::string iconvNameOf(const std::string& upper)
{
    auto digitsAfter = [&upper](std::string_view prefix) -> std::string {
        if (upper.size() <= prefix.size() || upper.compare(0, prefix.size(), prefix) != 0)
            return {};
        const std::string digits = upper.substr(prefix.size());
        for (char c : digits)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return {};
        return digits.size() <= 5 ? digits : std::string();
    };
    if (std::string n = digitsAfter("ANSI_"); !n.empty())
        return "CP" + n;
    if (std::string n = digitsAfter("DOS"); !n.empty())
        return "CP" + n;
    if (std::string n = digitsAfter("ISO8859-"); !n.empty())
        return "ISO-8859-" + n;
    return {};
}

} // namespace

bool Codepage::isDoubleByte() const
{
    return m_table && m_table->pairs;
}

char32_t cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kCp1252High[byte - 0x80];
    return byte;
}

std::string utf8ToCp1252(std::string_view utf8, Cp1252Unassigned unassigned)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = utf8Sequence(utf8, i, cp);
        i += len > 0 ? len : 1;
        if (len == 0) {
            out += '?';
        } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
        } else {
            char byte = '?';
            for (unsigned k = 0; k < kCp1252High.size(); ++k) {
                const char32_t mapped = kCp1252High[k];
                const bool control = mapped == 0x80 + k;
                if (mapped == cp && (!control || unassigned == Cp1252Unassigned::AsControls)) {
                    byte = static_cast<char>(0x80 + k);
                    break;
                }
            }
            out += byte;
        }
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes, Cp1252Unassigned unassigned)
{
    std::string out;
    out.reserve(bytes.size());
    for (char raw : bytes) {
        const auto byte = static_cast<unsigned char>(raw);
        char32_t cp = cp1252ToUnicode(byte);
        if (cp == byte && byte >= 0x80 && byte < 0xA0 && unassigned == Cp1252Unassigned::Replaced)
            cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

Codepage codepageFromName(std::string_view name, bool* known)
{
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (known)
        *known = true;
    if (upper == "UTF-8" || upper == "UTF8")
        return Codepage::Utf8Only;
    if (upper.empty() || upper == "ANSI_1252")
        return Codepage::Windows1252;
    const std::string iconvName = iconvNameOf(upper);
    // Built once per code page and kept to the end of the process: the Codepage values handed
    // out point into them. The map owns them (a name iconv does not know keeps a null entry, so
    // it is not tried again).
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const CodepageTable>> tables;
    const CodepageTable* table = nullptr;
    if (!iconvName.empty()) {
        std::lock_guard lock(mutex);
        auto [it, added] = tables.try_emplace(iconvName);
        if (added)
            it->second = buildTable(iconvName);
        table = it->second.get();
    }
    if (!table) {
        if (known)
            *known = false;
        return Codepage::Windows1252;
    }
    return Codepage(table);
}

std::string soundUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const size_t len = utf8Sequence(text, pos, cp);
        if (len == 0 || cp == 0) {
            out += '?';
            ++pos;
        } else {
            out.append(text.substr(pos, len));
            pos += len;
        }
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isPlainDxfText(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F)
            return false;
        if (c == '\\' && startsEscape(text, i))
            return false;
    }
    return true;
}

void appendEncodedDxfText(std::string& out, std::string_view utf8)
{
    if (isPlainDxfText(utf8)) {
        out.append(utf8);
        return;
    }
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = textCodePoint(utf8, i, cp);
        if (cp >= 0x20 && cp < 0x7F) {
            if (cp == '\\' && startsEscape(utf8, i))
                appendEscape(out, '\\');
            else
                out += static_cast<char>(cp);
        } else if (cp < 0x10000) {
            appendEscape(out, static_cast<unsigned>(cp));
        } else {
            const char32_t v = cp - 0x10000;
            appendEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
            appendEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        }
        i += len;
    }
}

void appendUnicodeDxfText(std::string& out, std::string_view utf8)
{
    if (isPlainDxfText(utf8)) {
        out.append(utf8);
        return;
    }
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = textCodePoint(utf8, i, cp);
        if (cp < 0x20 || cp == 0x7F)
            appendEscape(out, static_cast<unsigned>(cp));
        else if (cp == '\\' && startsEscape(utf8, i))
            appendEscape(out, '\\');
        else if (len == 1 && cp >= 0x80)
            appendUtf8(out, cp);
        else
            out.append(utf8.substr(i, len));
        i += len;
    }
}

std::string encodeDxfText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendEncodedDxfText(out, utf8);
    return out;
}

bool isValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = utf8Sequence(s, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string decodeDxfText(std::string_view raw, Codepage codepage)
{
    std::string out;
    out.reserve(raw.size());
    const CodepageTable* table = codepage.table();
    // Bytes of a code page are read as such only when the text is not UTF-8 as a whole: a
    // double-byte code page's pairs can look like UTF-8 one by one.
    const bool asUtf8 = !table || isValidUtf8(raw);
    for (size_t i = 0; i < raw.size();) {
        const long unit = escapeAt(raw, i);
        if (unit >= 0) {
            char32_t cp = static_cast<char32_t>(unit);
            i += 7;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                const long low = escapeAt(raw, i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
                    i += 7;
                } else {
                    cp = kReplacement;
                }
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                cp = kReplacement;
            }
            appendUtf8(out, cp);
            continue;
        }
        const auto byte = static_cast<unsigned char>(raw[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (asUtf8) {
            char32_t cp = 0;
            const size_t len = utf8Sequence(raw, i, cp);
            if (len > 0) {
                out.append(raw.substr(i, len));
                i += len;
            } else {
                appendUtf8(out, kReplacement);
                ++i;
            }
            continue;
        }
        char32_t cp = table->high[byte - 0x80];
        ++i;
        if (cp == kLeadByte) {
            cp = kReplacement;
            // A pair the code page does not assign gives one replacement; a trail byte in ASCII
            // is read again as itself.
            if (i < raw.size()) {
                const auto trail = static_cast<unsigned char>(raw[i]);
                const char32_t pair = table->pairs[(byte - 0x80) * 256 + trail];
                if (pair != kReplacement || trail >= 0x80) {
                    cp = pair;
                    ++i;
                }
            }
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace host::dxf
