// Conversion of binary DXF into text DXF, group by group.
#include "platform/host/dxf/BinaryDxf.h"

#include "platform/host/dxf/GroupReader.h"
#include "platform/host/dxf/GroupType.h"
#include "platform/host/dxf/GroupWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace host::dxf {
namespace {

// Turns binary DXF into text DXF in one forward pass. After the sentinel check, binaryDxfToText
// reads a group code, lets groupType choose the form of the value, and appends a code line and a
// value line to the output. BinarySource holds the read position over the caller's bytes and
// copies nothing, so those bytes must outlive it. The first read that fails or value that cannot
// be written ends the conversion with an error, and the text made so far is dropped.
constexpr std::string_view kSentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

class BinarySource {
public:
    explicit BinarySource(std::string_view data) : m_data(data) {}

    size_t offset() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    bool bytes(size_t n, const char*& out)
    {
        // m_pos never passes the end, so the subtraction cannot wrap, and a large n cannot
        // overflow as m_pos + n might. On failure nothing is consumed.
        if (m_data.size() - m_pos < n)
            return false;
        out = m_data.data() + m_pos;
        m_pos += n;
        return true;
    }
    // Little-endian unsigned integer of n bytes.
    bool unsignedValue(size_t n, uint64_t& out)
    {
        const char* p = nullptr;
        if (!bytes(n, p))
            return false;
        // Runs from the last byte to the first: 34 12 (hex) gives 0x12, then 0x1234.
        out = 0;
        for (size_t i = n; i-- > 0;)
            out = out << 8 | static_cast<unsigned char>(p[i]);
        return true;
    }
    bool signedValue(size_t n, int64_t& out)
    {
        uint64_t u = 0;
        if (!unsignedValue(n, u))
            return false;
        // Sign-extend from n bytes.
        const unsigned shift = static_cast<unsigned>(64 - 8 * n);
        // Moves the value's top bit to bit 63 and back, which copies the sign down. For n = 2 the
        // shift is 48, and FF FF becomes -1. n must be 1 to 8, as a shift by 64 is undefined.
        out = static_cast<int64_t>(u << shift) >> shift;
        return true;
    }
    bool string(std::string_view& out)
    {
        const size_t end = m_data.find('\0', m_pos);
        if (end == std::string_view::npos)
            return false;
        // The view leaves out the closing zero byte, but the position moves past it to the next
        // group.
        out = m_data.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }

private:
    std::string_view m_data;
    size_t m_pos = 0;
};

void appendLine(std::string& out, std::string_view value)
{
    out.append(value);
    out += '\n';
}

} // namespace

bool isBinaryDxf(std::string_view data)
{
    // substr shortens to what is there, so data shorter than the 22 bytes compare unequal.
    return data.substr(0, kSentinel.size()) == kSentinel;
}

tvx::Result<std::string> binaryDxfToText(std::string_view data)
{
    if (!isBinaryDxf(data))
        return tvx::Error{kErrorMalformed, "not a binary DXF file"};
    BinarySource in(data.substr(kSentinel.size()));
    // Releases before R13 write one-byte codes (255 introducing a two-byte one); later ones
    // two-byte codes. The first group is always 0 SECTION, which tells them apart.
    const bool shortCodes = data.size() > kSentinel.size() + 1 && data[kSentinel.size() + 1] != 0;
    std::string out;
    out.reserve(data.size() * 2);
    auto fail = [&](const std::string& what) {
        // The source starts behind the sentinel, so its 22 bytes are added to give a position in
        // the whole data.
        return tvx::Error{kErrorMalformed, "binary DXF, byte " +
                                               std::to_string(in.offset() + kSentinel.size()) +
                                               ": " + what};
    };
    while (!in.atEnd()) {
        uint64_t code = 0;
        if (shortCodes) {
            if (!in.unsignedValue(1, code))
                return fail("the file ends inside a group code");
            // For example FF 2F 04 is read as 0x042F, code 1071.
            if (code == 255 && !in.unsignedValue(2, code))
                return fail("the file ends inside a group code");
        } else {
            int64_t wide = 0;
            if (!in.signedValue(2, wide))
                return fail("the file ends inside a group code");
            code = static_cast<uint64_t>(wide);
        }
        // Going through 16 bits gives both forms the same sign: FFFF after a 255 mark becomes -1,
        // as signedValue makes it in the other form.
        const int c = static_cast<int>(static_cast<int16_t>(code));
        GroupWriter::appendInt(out, c);
        out += '\n';
        std::string_view text;
        int64_t integer = 0;
        const char* raw = nullptr;
        switch (groupType(c)) {
        case GroupType::Double: {
            if (!in.bytes(8, raw))
                return fail("the file ends inside a real number");
            double d = 0;
            std::memcpy(&d, raw, 8);
            if (!std::isfinite(d))
                return fail("group " + std::to_string(c) + " holds no finite number");
            GroupWriter::appendDouble(out, d);
            out += '\n';
            break;
        }
        case GroupType::Int16:
        case GroupType::Int32:
        case GroupType::Int64:
        case GroupType::Bool: {
            const GroupType t = groupType(c);
            const size_t n = t == GroupType::Int16   ? 2
                             : t == GroupType::Int32 ? 4
                             : t == GroupType::Int64 ? 8
                                                     : 1;
            if (!in.signedValue(n, integer))
                return fail("the file ends inside an integer");
            GroupWriter::appendInt(out, integer);
            out += '\n';
            break;
        }
        case GroupType::Binary: {
            uint64_t length = 0;
            // The length is a single byte, so one group holds at most 255 bytes, or 510 hex
            // digits. A length of 0 still writes an empty line, which keeps codes and values
            // paired.
            if (!in.unsignedValue(1, length) || !in.bytes(length, raw))
                return fail("the file ends inside binary data");
            static const char kHex[] = "0123456789ABCDEF";
            for (size_t i = 0; i < length; ++i) {
                const auto b = static_cast<unsigned char>(raw[i]);
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            out += '\n';
            break;
        }
        case GroupType::Invalid:
            return fail("group code " + std::to_string(c) + " is not a DXF group code");
        default:
            // Types without a case of their own are read as text up to a zero byte.
            if (!in.string(text))
                return fail("the file ends inside a text value");
            // A line break inside a value would split the group in the text form.
            if (text.find_first_of("\r\n") != std::string_view::npos)
                return fail("a text value holds a line break");
            appendLine(out, text);
            break;
        }
    }
    return out;
}

} // namespace host::dxf
