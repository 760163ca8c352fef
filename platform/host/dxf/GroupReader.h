// Reads DXF groups from text held in memory, without copying values.
#pragma once

#include "platform/Result.h"
#include "platform/host/dxf/GroupType.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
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

// A file read piece by piece into memory of its own while a GroupReader goes through it. Unlike
// a mapping of the file, a program that cuts the file short meanwhile cannot crash the reader:
// the reader reports it. Pieces the reader has let go of are handed back to the system, so that
// a large file never stays in memory as a whole.
class FileText {
public:
    // The file opened and its first piece read; an error when it cannot be opened or read.
    static tvx::Result<std::unique_ptr<FileText>> open(const std::filesystem::path& path);
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    // The text read so far; it grows in place (its start never moves).
    std::string_view text() const { return {m_data, m_loaded}; }
    // The file's length when it was opened.
    size_t size() const { return m_size; }
    // Reads the next piece; false at the end of the file, or when it failed (then error()).
    bool loadMore();
    // Why the file could not be read to its end (cut short, a read error); empty otherwise.
    const std::string& error() const { return m_error; }
    // Hands back the whole pages of text()[from, to): their content is gone.
    void release(size_t from, size_t to);

private:
    FileText() = default;

    int m_fd = -1;
    char* m_data = nullptr;
    size_t m_size = 0; // the file's length when it was opened
    size_t m_capacity = 0;
    size_t m_loaded = 0;
    std::string m_error;
};

class GroupReader {
public:
    explicit GroupReader(std::string_view text);
    // Reads a file's text as it goes; pages are handed back behind the point set by letGoBefore.
    explicit GroupReader(FileText& file);
    ~GroupReader();
    GroupReader(const GroupReader&) = delete;
    GroupReader& operator=(const GroupReader&) = delete;

    // The next group, or nothing at the end of the text or after an error (then error() says
    // which).
    std::optional<Group> next();
    // The next group without consuming it.
    std::optional<Group> peek();
    // Makes the group last returned by next() the next one again.
    void unread(const Group& group);
    // Appends the groups before the next one of code 0 (or the end) to `out`, as next() would
    // give them; the group of code 0 stays the next one.
    void takeUntilCodeZero(std::vector<Group>& out);
    // The group of code 0 just taken (`first`) and those up to the next one of code 0, the rest
    // as takeUntilCodeZero. While the reader holds (see hold) they are viewed where they were
    // read ahead when they lie together there; otherwise they are copied into `copy`.
    std::span<const Group> takeObject(const Group& first, std::vector<Group>& copy);
    // Views from takeObject stay valid from hold() until release().
    void hold();
    void release();
    // While holding: a mark of what has been viewed so far, and the release of what was held up
    // to such a mark only (views of groups taken after the mark stay valid).
    size_t heldMark() const { return m_heldTaken; }
    void releaseHeldBefore(size_t mark);

    // For a reader of a FileText: no group before `group` is used any more, so their text may
    // be handed back (views of it become invalid). Without it nothing is handed back.
    void letGoBefore(const Group& group);

    bool failed() const { return m_error.has_value(); }
    const std::optional<tvx::Error>& error() const { return m_error; }
    // Line that the next group starts on.
    size_t line() const { return m_ahead ? m_takenLine : m_line; }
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
    // A large text is split into groups on a thread of its own, a little ahead of the caller.
    struct ReadAhead;
    void startReadingAhead();
    void readAhead();
    std::optional<Group> takeAhead();
    // Whether a group read ahead is there to take (waiting for it); false at the end.
    bool aheadReady();
    // The next group from the text, its comments before it passed over.
    std::optional<Group> produce();
    std::optional<Group> readGroup();
    // Parses and checks the value by the code's type; false (after fail) when it is not one.
    bool checkValue(Group& g);
    // The note for text where a handle may stand, and the failure for a value not of its type.
    [[gnu::cold]] [[gnu::noinline]] void noteTextHandle(const Group& g);
    [[gnu::cold]] [[gnu::noinline]] void failValue(const Group& g);
    bool readLine(std::string_view& out);
    void fail(int code, size_t line, std::string message);
    void releaseReadPages();
    // Loads the file's text until a line end follows m_pos, or to the end; npos when none.
    size_t findLineEnd();
    // Loads the next piece of the file's text; false at its end or when the file failed.
    bool loadMore();
    // Whether the text ends at m_pos (loading the next piece of the file to tell).
    bool atEnd();

    // The side that splits the text into groups (a thread of its own when reading ahead).
    std::string_view m_text;
    FileText* m_file = nullptr;
    size_t m_pos = 0;
    size_t m_released = 0;       // offset up to which pages were handed back
    size_t m_releaseCheckAt = 0; // offset from which to look again whether to hand back
    size_t m_line = 1;
    size_t m_comments = 0;
    std::vector<std::string> m_commentTexts;
    std::vector<std::string> m_notes;
    std::optional<tvx::Error> m_readError; // where reading the text stopped

    // The caller's side, on cache lines of its own: both sides write theirs for every group,
    // and a line the two shared would go back and forth between their processors each time.
    alignas(64) std::atomic<size_t> m_letGo = 0; // offset before which no view is used any more
    // Where a FileText's text starts (it never moves) and its length; null without a file. Kept
    // here, not beside what the splitting side writes for every group: the caller reads them
    // for every object.
    const char* m_fileStart = nullptr;
    size_t m_fileSize = 0;
    // Read ahead: the line after the group last taken.
    size_t m_takenLine = 1;
    std::unique_ptr<ReadAhead> m_ahead;
    std::optional<Group> m_pending;
    bool m_holding = false;
    // Batches that went to be held so far, and how many of them were handed back.
    size_t m_heldTaken = 0;
    size_t m_heldReleased = 0;
    std::optional<tvx::Error> m_error; // the reading error once the caller has come to it
};

// The whole content of a file, or why it could not be read.
tvx::Result<std::string> readWholeFile(const std::filesystem::path& path);

} // namespace host::dxf
