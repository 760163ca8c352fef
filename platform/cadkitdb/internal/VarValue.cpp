// Text form of settings values: one line, reversible, control characters escaped.
#include "platform/cadkitdb/internal/VarValue.h"

#include "platform/Escapes.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace cadkitdb {
namespace {

// The backslash, the item separator ';' and the line breaks and tab have letters; every other
// control character is written in hex.
constexpr tvx::EscapeSet kEscapes{"\\snrt", "\\;\n\r\t", true};

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, don't turn negative and
// pass the < 0x20 test; 0x7f lies outside that range and needs its own test.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    tvx::appendEscaped(out, text, kEscapes, isControl);
    return out;
}

std::optional<std::string> unescape(const std::string& text)
{
    auto decoded = tvx::unescape(text, kEscapes);
    // A failed decoding refuses the whole text, so no partly decoded string reaches a variable.
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

std::optional<long long> parseInteger(const std::string& text)
{
    // strtoll would turn empty text into 0 with `end` on the terminator, which looks like success.
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so a leftover error from an earlier call
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Trailing characters refuse the text: "12x" stops at 'x' and is not read as 12.
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return v;
}

// Unlike parseInteger this does not consult errno: strtod may report a range error for very small
// values that formatDouble wrote correctly, and those must still read back.
std::optional<double> parseDouble(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0')
        return std::nullopt;
    return v;
}

std::optional<int> parseInt32(const std::string& text)
{
    auto v = parseInteger(text);
    // The range is checked while the number is still a long long; 2147483648 is refused here
    // instead of wrapping to a negative int in the cast.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

void appendNumber(std::string& out, long long v)
{
    // The longest long long takes 20 characters with its sign. to_chars writes no terminator, so
    // the text is appended by its end pointer.
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}

// Appends the item's text form to `out`: a record of many items is written into one string
// instead of one string per item joined afterwards.
void appendItem(std::string& out, const ResbufItem& item)
{
    appendNumber(out, item.code);
    out += '=';
    struct Visitor {
        std::string& out;
        // An item without a value ends right after '=', as in "70=", and decodeItem turns that
        // back into monostate.
        void operator()(std::monostate) const {}
        void operator()(int v) const
        {
            out += 'i';
            appendNumber(out, v);
        }
        void operator()(double v) const
        {
            out += 'd';
            out += formatDouble(v);
        }
        void operator()(const std::string& v) const
        {
            out += 's';
            // Escaping ';' here is what lets decodeValue split a container at every ';' it finds.
            tvx::appendEscaped(out, v, kEscapes, isControl);
        }
        void operator()(const host::geom::Point3d& p) const
        {
            out += 'p';
            out += formatDouble(p.x);
            out += ',';
            out += formatDouble(p.y);
            out += ',';
            out += formatDouble(p.z);
        }
        void operator()(const std::vector<std::uint8_t>& bytes) const
        {
            static const char* kHex = "0123456789ABCDEF";
            out += 'b';
            for (std::uint8_t b : bytes) {
                // The high half goes first, so 0x3F becomes "3F"; decodeItem relies on this order.
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
        }
    };
    std::visit(Visitor{out}, item.value);
}

std::optional<ResbufItem> decodeItem(const std::string& text)
{
    // Only the first '=' separates, since the code before it is a plain number; "1=sa=b" gives
    // code 1 and the text "a=b".
    std::size_t eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    auto code = parseInt32(text.substr(0, eq));
    if (!code)
        return std::nullopt;
    ResbufItem item{*code, std::monostate{}};
    if (eq + 1 == text.size())
        return item;
    char tag = text[eq + 1];
    // The check above ensures a tag character, so eq + 2 is at most the text's size and substr
    // cannot throw. The body may be empty: "1=s" is an empty string, while "1=i" is refused by
    // parseInt32.
    std::string body = text.substr(eq + 2);
    switch (tag) {
    case 'i': {
        auto v = parseInt32(body);
        if (!v)
            return std::nullopt;
        item.value = *v;
        return item;
    }
    case 'd': {
        auto v = parseDouble(body);
        if (!v)
            return std::nullopt;
        item.value = *v;
        return item;
    }
    case 's': {
        auto v = unescape(body);
        if (!v)
            return std::nullopt;
        item.value = *v;
        return item;
    }
    case 'p': {
        // In "1,2.5,3" the commas are at 1 and 5, so y takes 5 - 1 - 1 = 3 characters. Without a
        // first comma the second search starts at npos and fails too.
        std::size_t c1 = body.find(','), c2 = body.find(',', c1 == std::string::npos ? c1 : c1 + 1);
        if (c1 == std::string::npos || c2 == std::string::npos)
            return std::nullopt;
        auto x = parseDouble(body.substr(0, c1));
        auto y = parseDouble(body.substr(c1 + 1, c2 - c1 - 1));
        auto z = parseDouble(body.substr(c2 + 1));
        if (!x || !y || !z)
            return std::nullopt;
        item.value = host::geom::Point3d{*x, *y, *z};
        return item;
    }
    case 'b': {
        // An even length guarantees that body[i + 1] exists in the loop below.
        if (body.size() % 2 != 0)
            return std::nullopt;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < body.size(); i += 2) {
            int hi = tvx::hexDigit(body[i]), lo = tvx::hexDigit(body[i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
        item.value = std::move(bytes);
        return item;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// Tries 15 significant digits first and adds more only until the text reads back equal: 0.1 stays
// "0.1", while 0.1 + 0.2 needs all 17 and gives 0.30000000000000004. Seventeen digits are enough
// for any finite IEEE double. NaN never compares equal, so it runs through all three rounds and
// keeps the last text.
std::string formatDouble(double d)
{
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, d);
        if (std::strtod(buf, nullptr) == d)
            break;
    }
    return buf;
}

std::string encodeValue(const VarValue& value)
{
    struct Visitor {
        std::string operator()(int v) const
        {
            std::string out("I:");
            appendNumber(out, v);
            return out;
        }
        std::string operator()(double v) const { return std::string("D:") + formatDouble(v); }
        std::string operator()(const std::string& v) const { return std::string("S:") + escape(v); }
        std::string operator()(const ContainerValue& c) const
        {
            std::string out("C:");
            // Only an estimate to save reallocations; longer items still fit because the string
            // grows.
            out.reserve(16 + 24 * c.items.size());
            appendNumber(out, c.version);
            out += ':';
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                // The separator stands between items only. With version 1, the integers 5 and 7
                // under codes 70 and 71 give "C:1:70=i5;71=i7"; an empty container gives "C:1:".
                if (i > 0)
                    out += ';';
                appendItem(out, c.items[i]);
            }
            return out;
        }
    };
    return std::visit(Visitor{}, value);
}

std::optional<VarValue> decodeValue(const std::string& text)
{
    // Two characters are enough: "S:" is a valid empty string, whereas "I:" and "D:" fail later
    // because the number parsers refuse empty text.
    if (text.size() < 2 || text[1] != ':')
        return std::nullopt;
    std::string body = text.substr(2);
    switch (text[0]) {
    case 'I': {
        auto v = parseInt32(body);
        if (!v)
            return std::nullopt;
        return VarValue{*v};
    }
    case 'D': {
        auto v = parseDouble(body);
        if (!v)
            return std::nullopt;
        return VarValue{*v};
    }
    case 'S': {
        auto v = unescape(body);
        if (!v)
            return std::nullopt;
        return VarValue{*v};
    }
    case 'C': {
        // The first colon ends the version; later ones belong to item texts, where colons are not
        // escaped.
        std::size_t colon = body.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        auto version = parseInt32(body.substr(0, colon));
        if (!version)
            return std::nullopt;
        ContainerValue c{*version, {}};
        std::string items = body.substr(colon + 1);
        std::size_t start = 0;
        while (start < items.size()) {
            std::size_t end = items.find(';', start);
            if (end == std::string::npos)
                end = items.size();
            auto item = decodeItem(items.substr(start, end - start));
            // One unreadable item refuses the whole container, so a shortened list never passes as
            // the stored value. An empty piece between two separators fails here as well, having
            // no '='.
            if (!item)
                return std::nullopt;
            c.items.push_back(std::move(*item));
            // After the last item this steps past the end of `items` and stops the loop, which is
            // why a single trailing ';' is accepted.
            start = end + 1;
        }
        return VarValue{std::move(c)};
    }
    default:
        return std::nullopt;
    }
}

const char* kindName(const VarValue& value)
{
    // The numbers follow the order of the alternatives in VarValue; kindOf casts the same index to
    // VarKind, so a reordering must change all three together.
    switch (value.index()) {
    case 0:
        return "Integer";
    case 1:
        return "Real";
    case 2:
        return "Text";
    default:
        return "Container";
    }
}

} // namespace cadkitdb
