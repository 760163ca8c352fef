// Conversions between UTF-8 text and wide (UTF-32 wchar_t) text.
#include "platform/win/TextConv.h"

namespace win {
namespace {

// A code point is split into six-bit groups from the low end, and the lead byte carries what is
// left along with the length mark. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    // Surrogates and values above U+10FFFF have no valid UTF-8 form, so they are replaced before
    // the length is chosen; U+FFFD itself then takes three bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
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

} // namespace

// The index must lie inside the text. The result is at least 1 and never reaches past the end, so
// callers can step by it and read that many bytes unchecked.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (lead >= 0xF0 && lead < 0xF8)
        n = 4;
    else if (lead >= 0xE0 && lead < 0xF0)
        n = 3;
    else if (lead >= 0xC0 && lead < 0xE0)
        n = 2;
    // A sequence cut off by the end of the text counts byte by byte: E2 82 at the end gives 1 for
    // each of the two.
    if (i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

// Latin-1 letters are encoded as C3 80..C3 BE: capitals at 0x80..0x9E, small letters 0x20
// higher; × (0x97) and ÷ (0xB7) are not letters, ß (0x9F) has no capital partner.
void changeCase(std::string& s, bool upper)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z')
                s[i] = static_cast<char>(c - 32);
            else if (!upper && c >= 'A' && c <= 'Z')
                s[i] = static_cast<char>(c + 32);
            continue;
        }
        if (c == 0xC3 && i + 1 < s.size()) {
            auto t = static_cast<unsigned char>(s[i + 1]);
            // Only the second byte changes: "ä" (C3 A4) becomes "Ä" (C3 84). C3 BF (ÿ) is outside
            // the range because its capital, U+0178, does not start with C3.
            if (upper && t >= 0xA0 && t <= 0xBE && t != 0xB7)
                s[i + 1] = static_cast<char>(t - 0x20);
            else if (!upper && t >= 0x80 && t <= 0x9E && t != 0x97)
                s[i + 1] = static_cast<char>(t + 0x20);
        }
        // The loop adds one itself, so only the rest of the sequence is skipped here.
        i += utf8SequenceLength(s, i) - 1;
    }
}

std::string toLowerCase(std::string_view text)
{
    std::string out(text);
    changeCase(out, false);
    return out;
}

std::string toUtf8(std::wstring_view text)
{
    std::string out;
    for (wchar_t ch : text)
        appendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

std::string toUtf8(const wchar_t* text)
{
    // A wstring_view must not be built from a null pointer, so null gives empty text.
    return text ? toUtf8(std::wstring_view(text)) : std::string();
}

std::wstring toWide(std::string_view s)
{
    std::wstring out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceLength(s, i);
        const auto lead = static_cast<unsigned char>(s[i]);
        char32_t cp;
        if (n == 1) {
            // Length 1 means either ASCII or a byte that starts no complete sequence.
            cp = lead < 0x80 ? lead : 0xFFFD;
        } else {
            // The mask strips the length mark from the lead byte: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four. For C3 A4 this leaves 3, and the loop makes it (3 << 6) | 0x24
            // = 0xE4.
            cp = lead & (0x7F >> n);
            for (std::size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out += static_cast<wchar_t>(cp);
        i += n;
    }
    return out;
}

} // namespace win
