// Writes DXF groups (code line, value line) into a text buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace host::dxf {

// Appends groups to a string that the caller owns and writes out in one piece. Numbers are
// formatted by hand and doubles in their shortest form that reads back bit for bit.
class GroupWriter {
public:
    explicit GroupWriter(std::string& out) : m_out(out) {}

    // Files from AC1021 on are UTF-8: text goes out as it is, only what would break the line
    // structure or read as an escape is escaped.
    void setUnicode(bool on) { m_unicode = on; }
    // Texts to write as spelled here rather than escaped (the spellings of the file read); the
    // map must outlive the writer.
    void setSpellings(const std::unordered_map<std::string, std::string>* spellings)
    {
        m_spellings = spellings && !spellings->empty() ? spellings : nullptr;
    }
    // The spelling of a text, or null when it has none.
    const std::string* spellingOf(std::string_view utf8) const;

    // A UTF-8 string, escaped as DXF requires.
    void writeString(int code, std::string_view utf8);
    // A value known to need no escaping (section and type names, subclass markers).
    void writeRaw(int code, std::string_view ascii);
    void writeDouble(int code, double value);
    void writeInt(int code, int64_t value);
    void writeBool(int code, bool value) { writeInt(code, value ? 1 : 0); }
    // An object handle as upper-case hexadecimal; 0 for none.
    void writeHandle(int code, uint64_t handle);
    // Bytes as upper-case hexadecimal, the form of codes 310-319 and 1004.
    void writeBinary(int code, std::span<const uint8_t> bytes);
    // A point: x under `code`, y under code+10, z under code+20.
    void writePoint(int code, double x, double y, double z);
    void writePoint2d(int code, double x, double y);

    static void appendDouble(std::string& out, double value);
    static void appendInt(std::string& out, int64_t value);

private:
    void writeCode(int code);

    std::string& m_out;
    bool m_unicode = false;
    const std::unordered_map<std::string, std::string>* m_spellings = nullptr;
};

} // namespace host::dxf
