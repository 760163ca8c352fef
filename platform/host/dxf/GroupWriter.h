// Writes DXF groups (code line, value line) into a text buffer.
#pragma once

#include "platform/host/db/KeptFileData.h"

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
    // Texts to write as the file read spelled them rather than escaped; null for none. The
    // spellings must outlive the writer.
    void setSpellings(const db::TextSpellings* spellings)
    {
        m_spellings = spellings && !spellings->empty() ? spellings : nullptr;
    }
    // The handle that begins an object (5, a dimension style's 105): the texts written after it
    // are that object's own, until the next object or section begins (any group 0).
    void writeObjectHandle(int code, uint64_t handle);
    // The spelling of a text the object being written holds, or null when it has none. Each call
    // counts as one time the object writes the text.
    const std::string* takeSpelling(std::string_view utf8);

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

    // A number that is no finite number is never written: other readers refuse the file. Each
    // is counted, with the code of the first, and written as 0; so is a text under a code of
    // real numbers (a group kept as read) that spells none. The caller leaves out the object
    // that holds one where it can.
    size_t nonFinite() const { return m_nonFinite; }
    int firstNonFiniteCode() const { return m_firstNonFiniteCode; }
    void clearNonFinite()
    {
        m_nonFinite = 0;
        m_firstNonFiniteCode = 0;
    }
    // Writes nothing and only counts: what a save would write, checked.
    void setCountOnly(bool on) { m_countOnly = on; }
    bool countOnly() const { return m_countOnly; }
    // Whether a text of a group of real numbers spells a number beyond a double's range or no
    // number at all ("nan", "inf", "1e999").
    static bool spellsNonFinite(std::string_view text);

private:
    void writeCode(int code);
    void noteNonFinite(int code)
    {
        if (m_nonFinite++ == 0)
            m_firstNonFiniteCode = code;
    }
    // A text under a code of real numbers that spells no finite number is counted and written as
    // 0; true when the text is written so, or not at all (counting only).
    bool writtenOtherwise(int code, std::string_view text);

    std::string& m_out;
    bool m_unicode = false;
    const db::TextSpellings* m_spellings = nullptr;
    // The object whose texts are being written (0 outside objects), and how often it wrote each
    // text of several spellings so far.
    uint64_t m_object = 0;
    std::unordered_map<std::string, size_t> m_written;
    size_t m_nonFinite = 0;
    int m_firstNonFiniteCode = 0;
    bool m_countOnly = false;
};

} // namespace host::dxf
