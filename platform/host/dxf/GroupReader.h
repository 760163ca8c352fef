// Reads DXF groups from text held in memory, without copying values.
#pragma once

#include "platform/Result.h"
#include "platform/host/dxf/GroupType.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf {

// One group. `value` points into the reader's text; numbers are parsed and checked on reading.
struct Group {
    int code = 0;
    std::string_view value; // trailing CR removed; numbers also trimmed of spaces
    size_t line = 0;        // line of the code, counted from 1
    double real = 0.0;      // for Double groups
    int64_t integer = 0;    // for integer, Bool and Handle groups

    bool is(int c, std::string_view v) const { return code == c && value == v; }
    uint64_t handle() const { return static_cast<uint64_t>(integer); }
};

// Error codes of reading.
constexpr int kErrorMalformed = 1;
constexpr int kErrorTruncated = 2;
constexpr int kErrorStructure = 3;
constexpr int kErrorFile = 4;

class GroupReader {
public:
    explicit GroupReader(std::string_view text) : m_text(text) {}

    // The next group, or nothing at the end of the text or after an error (then error() says
    // which).
    std::optional<Group> next();
    // The next group without consuming it.
    std::optional<Group> peek();
    // Makes the group last returned by next() the next one again.
    void unread(const Group& group);

    // For text that is a read-only mapping of a file: the pages read so far are handed back to
    // the system now and then, so that a large file does not stay in memory as a whole. Values
    // returned before stay valid (their pages read in again from the file).
    void setReleaseReadPages(bool on) { m_releaseReadPages = on; }

    bool failed() const { return m_error.has_value(); }
    const std::optional<tvx::Error>& error() const { return m_error; }
    // Line that the next group starts on.
    size_t line() const { return m_line; }
    // How many comment groups (999) were passed over.
    size_t comments() const { return m_comments; }
    const std::vector<std::string>& commentTexts() const { return m_commentTexts; }
    // Values read leniently (text where a handle may stand), one line each.
    const std::vector<std::string>& notes() const { return m_notes; }

    // Parses a value as its code's type would (also for groups whose code is read loosely).
    static bool parseDouble(std::string_view text, double& out);
    static bool parseInt(std::string_view text, int64_t& out);
    static bool parseHex(std::string_view text, uint64_t& out);
    static std::vector<uint8_t> parseBinary(std::string_view hex, bool* ok = nullptr);

private:
    std::optional<Group> readGroup();
    bool readLine(std::string_view& out);
    void fail(int code, size_t line, std::string message);
    void releaseReadPages();

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_releaseReadPages = false;
    size_t m_released = 0; // offset up to which pages were handed back
    size_t m_line = 1;
    size_t m_comments = 0;
    std::vector<std::string> m_commentTexts;
    std::vector<std::string> m_notes;
    std::optional<Group> m_pending;
    std::optional<tvx::Error> m_error;
};

// The whole content of a file, or why it could not be read.
tvx::Result<std::string> readWholeFile(const std::filesystem::path& path);

} // namespace host::dxf
