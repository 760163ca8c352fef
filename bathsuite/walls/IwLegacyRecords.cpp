// The text form of the legacy wall records.
#include "bathsuite/walls/IwLegacyRecords.h"

#include "platform/basekit/StringTools.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bathsuite::walls {
namespace {

// Turns the two legacy records into colon-separated text and back. The writers put the version
// first and append the members in a fixed order; the readers split the text, check the field count
// and take the fields in that same order. Writer, reader and field count must therefore change
// together. A reader fills a local record and returns it only when every field parsed.
constexpr int kRecordVersion = 1;
// The version, three codes, eight doubles, three flags and the four start and end fields make 19.
// The readers take this as a minimum, so further fields are ignored.
constexpr std::size_t kDefinitionFields = 1 + 3 + 8 + 3 + 4;
constexpr std::size_t kValuesFields = 1 + 14;

// Reads the fields in order; any field that is missing or no number fails the whole record.
class FieldReader {
public:
    explicit FieldReader(const CString& text) : m_fields(basekit::splitText(text.str(), ':'))
    {
        m_next = 1; // the version
    }
    std::size_t size() const { return m_fields.size(); }
    bool readInt(int& out)
    {
        if (m_next >= m_fields.size())
            return m_ok = false;
        const std::string& s = m_fields[m_next++].str();
        // The end check rejects trailing characters: "12x" parses as 12 but stops before the x. An
        // empty field fails through ec.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec != std::errc() || end != s.data() + s.size())
            m_ok = false;
        return m_ok;
    }
    bool readBool(bool& out)
    {
        int value = 0;
        readInt(value);
        // Any non-zero number reads as true.
        out = value != 0;
        return m_ok;
    }
    bool readDouble(double& out)
    {
        if (m_next >= m_fields.size())
            return m_ok = false;
        const std::string& s = m_fields[m_next++].str();
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        // On an empty field strtod stops at the start, which is also the end, so only the separate
        // test catches it.
        if (s.empty() || end != s.c_str() + s.size())
            m_ok = false;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    std::vector<CString> m_fields;
    std::size_t m_next = 0;
    // Once false it stays false: a good field after a bad one still returns false, so callers can
    // read everything and ask once at the end.
    bool m_ok = true;
};

void appendInt(CString& text, int value)
{
    text.AppendFormat(":%d", value);
}

void appendDouble(CString& text, double value)
{
    // Seventeen significant digits read back to the same double.
    text.AppendFormat(":%.17g", value);
}

} // namespace

CString legacyDefinitionToText(const tIwLegacyDefinition& r)
{
    CString text;
    text.Format("%d", kRecordVersion);
    appendInt(text, r.formCode);
    appendInt(text, r.backingKind);
    appendInt(text, r.value3);
    for (double v : r.values)
        appendDouble(text, v);
    for (bool f : r.flags)
        appendInt(text, f ? 1 : 0);
    appendInt(text, r.startValue);
    appendInt(text, r.endValue);
    appendInt(text, r.startFlag ? 1 : 0);
    appendInt(text, r.endFlag ? 1 : 0);
    return text;
}

CString legacyValuesToText(const tIwLegacyValues& r)
{
    CString text;
    text.Format("%d", kRecordVersion);
    for (int v : r.values)
        appendInt(text, v);
    return text;
}

std::optional<tIwLegacyDefinition> legacyDefinitionFromText(const CString& text)
{
    FieldReader in(text);
    if (in.size() < kDefinitionFields)
        return std::nullopt;
    tIwLegacyDefinition r;
    in.readInt(r.formCode);
    in.readInt(r.backingKind);
    in.readInt(r.value3);
    for (double& v : r.values)
        in.readDouble(v);
    for (bool& f : r.flags)
        in.readBool(f);
    in.readInt(r.startValue);
    in.readInt(r.endValue);
    in.readBool(r.startFlag);
    in.readBool(r.endFlag);
    if (!in.ok())
        return std::nullopt;
    return r;
}

std::optional<tIwLegacyValues> legacyValuesFromText(const CString& text)
{
    FieldReader in(text);
    if (in.size() < kValuesFields)
        return std::nullopt;
    tIwLegacyValues r;
    for (int& v : r.values)
        in.readInt(v);
    if (!in.ok())
        return std::nullopt;
    return r;
}

} // namespace bathsuite::walls
