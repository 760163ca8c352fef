// Formatting of DXF groups.
#include "platform/host/dxf/GroupWriter.h"

#include "platform/host/dxf/GroupType.h"
#include "platform/host/dxf/TextCodec.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace host::dxf {

void GroupWriter::appendInt(std::string& out, int64_t value)
{
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    // Work in unsigned so that the most negative value needs no special case.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        *--p = '-';
    out.append(p, static_cast<size_t>(end - p));
}

namespace {

// A value that is a decimal of at most six places and fifteen digits, as most coordinates of a
// drawing are, in the form to_chars gives its shortest one: at most fifteen significant digits
// name one double only, so these digits are the shortest that read back as it; below 10^5 (or
// with a fraction) and from 0.001 on, the fixed form is no longer than the exponent form. False
// for anything else, which to_chars writes.
bool appendShortDecimal(std::string& out, double value)
{
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 0.001 && magnitude < 1e9))
        return false;
    for (int places = 0; places <= 6; ++places) {
        const double scaled = magnitude * kScales[places];
        if (scaled >= 1e15)
            return false;
        auto digits = static_cast<uint64_t>(scaled);
        if (static_cast<double>(digits) != scaled ||
            static_cast<double>(digits) / kScales[places] != magnitude)
            continue;
        // The product may come out whole only at a place beyond the decimal's last digit.
        int shown = places;
        while (shown > 0 && digits % 10 == 0) {
            digits /= 10;
            --shown;
        }
        if (shown == 0 && magnitude >= 1e5)
            return false;
        char buf[24];
        char* const end = buf + sizeof buf;
        char* p = end;
        uint64_t v = digits;
        for (int i = 0; i < shown; ++i) {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        if (shown > 0)
            *--p = '.';
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (value < 0)
            *--p = '-';
        out.append(p, static_cast<size_t>(end - p));
        if (shown == 0)
            out += ".0";
        return true;
    }
    return false;
}

} // namespace

void GroupWriter::appendDouble(std::string& out, double value)
{
    if (appendShortDecimal(out, value))
        return;
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec; // 40 characters hold every double's shortest form
    out.append(buf, end);
    // An integral value gets ".0" so that every reader sees a real number, not an integer.
    if (std::isfinite(value)) {
        for (const char* p = buf; p != end; ++p)
            if (*p == '.' || *p == 'e')
                return;
        out += ".0";
    }
}

bool GroupWriter::spellsNonFinite(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too small a number reads as 0, too large a one as no number.
        const size_t e = text.find_first_of("eE");
        return e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-';
    }
    return ec == std::errc() && !std::isfinite(value);
}

bool GroupWriter::writtenOtherwise(int code, std::string_view text)
{
    if (groupType(code) == GroupType::Double && spellsNonFinite(text)) {
        noteNonFinite(code);
        if (!m_countOnly)
            writeDouble(code, 0.0);
        return true;
    }
    return m_countOnly;
}

void GroupWriter::writeCode(int code)
{
    // Codes right-aligned in three columns, as most writers do; readers trim them.
    if (code >= 0 && code < 10)
        m_out += "  ";
    else if (code >= 10 && code < 100)
        m_out += ' ';
    appendInt(m_out, code);
    m_out += '\n';
}

void GroupWriter::writeObjectHandle(int code, uint64_t handle)
{
    if (!m_countOnly)
        writeHandle(code, handle);
    m_object = handle;
    m_written.clear();
}

const std::string* GroupWriter::takeSpelling(std::string_view utf8)
{
    if (!m_spellings || isPlainDxfText(utf8))
        return nullptr;
    size_t occurrence = 0;
    if (m_spellings->several.find(utf8) != m_spellings->several.end())
        occurrence = m_written[std::string(utf8)]++;
    return m_spellings->find(m_object, utf8, occurrence);
}

void GroupWriter::writeString(int code, std::string_view utf8)
{
    if (writtenOtherwise(code, utf8))
        return;
    writeCode(code);
    if (const std::string* spelling = takeSpelling(utf8))
        m_out += *spelling;
    else if (m_unicode)
        appendUnicodeDxfText(m_out, utf8);
    else
        appendEncodedDxfText(m_out, utf8);
    m_out += '\n';
}

void GroupWriter::writeRaw(int code, std::string_view ascii)
{
    // Every object and section begins with a group 0: what follows belongs to none until its
    // handle comes.
    if (code == 0 && m_object != 0) {
        m_object = 0;
        m_written.clear();
    }
    if (writtenOtherwise(code, ascii))
        return;
    writeCode(code);
    m_out.append(ascii);
    m_out += '\n';
}

void GroupWriter::writeDouble(int code, double value)
{
    if (!std::isfinite(value)) {
        noteNonFinite(code);
        value = 0.0;
    }
    if (m_countOnly)
        return;
    writeCode(code);
    appendDouble(m_out, value);
    m_out += '\n';
}

void GroupWriter::writeInt(int code, int64_t value)
{
    if (m_countOnly)
        return;
    writeCode(code);
    appendInt(m_out, value);
    m_out += '\n';
}

void GroupWriter::writeHandle(int code, uint64_t handle)
{
    if (m_countOnly)
        return;
    writeCode(code);
    char buf[16];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = "0123456789ABCDEF"[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    m_out.append(p, static_cast<size_t>(end - p));
    m_out += '\n';
}

void GroupWriter::writeBinary(int code, std::span<const uint8_t> bytes)
{
    if (m_countOnly)
        return;
    writeCode(code);
    for (uint8_t b : bytes) {
        m_out += "0123456789ABCDEF"[b >> 4];
        m_out += "0123456789ABCDEF"[b & 0xF];
    }
    m_out += '\n';
}

void GroupWriter::writePoint(int code, double x, double y, double z)
{
    writeDouble(code, x);
    writeDouble(code + 10, y);
    writeDouble(code + 20, z);
}

void GroupWriter::writePoint2d(int code, double x, double y)
{
    writeDouble(code, x);
    writeDouble(code + 10, y);
}

} // namespace host::dxf
