// Tokenising of DXF text into checked groups.
#include "platform/host/dxf/GroupReader.h"

#include "platform/Escapes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host::dxf {
namespace {

std::string_view trim(std::string_view s)
{
    // Most values have nothing to trim.
    if (!s.empty() && s.front() != ' ' && s.front() != '\t' && s.back() != ' ' &&
        s.back() != '\t' && s.back() != '\r')
        return s;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

const char* typeName(GroupType type)
{
    switch (type) {
    case GroupType::Double:
        return "a real number";
    case GroupType::Int16:
    case GroupType::Int32:
    case GroupType::Int64:
    case GroupType::Bool:
        return "an integer";
    case GroupType::Handle:
        return "a hexadecimal handle";
    case GroupType::Binary:
        return "hexadecimal data";
    default:
        return "text";
    }
}

// Group codes are 16 bits wide: a binary file has room for no more, and the groups kept in a
// drawing hold them so. A wider code is no code: cut to 16 bits, 65536 would read as 0.
constexpr int kGroupReaderLowestCode = -32768;
constexpr int kGroupReaderHighestCode = 32767;

// A decimal as most writers put it ("-12.375", "0.0", "1500"): its digits as one integer below
// 2^53 and a power of ten up to 10^22 are both exact, so their quotient is the correctly rounded
// value, the one from_chars gives. False for any other form (exponents, long digit strings, a
// bare point), which from_chars then reads.
bool plainDecimal(std::string_view text, double& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; none seen yet
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit <= 9) {
            if (++digits > 19)
                return false;
            mantissa = mantissa * 10 + digit;
            if (fraction >= 0)
                ++fraction;
        } else if (*p == '.' && fraction < 0 && digits > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    const int scale = fraction < 0 ? 0 : fraction;
    if (digits == 0 || fraction == 0 || mantissa > (uint64_t{1} << 53) || scale > 22)
        return false;
    const double value = static_cast<double>(mantissa) / kPowers[scale];
    out = negative ? -value : value;
    return true;
}

size_t pageSize()
{
    static const auto kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return kPage;
}

} // namespace

namespace {

// The parsers below take a value already trimmed: the reader trims each value once.
bool parseTrimmedDouble(std::string_view text, double& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    if (plainDecimal(text, out))
        return true;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool parseTrimmedInt(std::string_view text, int64_t& out)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc() && p == text.data() + text.size())
        return true;
    // Some writers put integral values in real form ("1.0"); accept those when exact.
    // The range check comes first: converting a double outside int64 is undefined.
    double d = 0;
    if (parseTrimmedDouble(trim(text), d) && d >= -0x1p63 && d < 0x1p63 &&
        d == static_cast<double>(static_cast<int64_t>(d))) {
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

// Hexadecimal digits as most handles are written (upper or lower case, up to 16 digits).
bool parseTrimmedHex(std::string_view text, uint64_t& out)
{
    if (text.empty()) {
        out = 0;
        return true;
    }
    if (text.size() > 16)
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9) {
            const unsigned letter = (static_cast<unsigned char>(c) | 0x20u) - unsigned{'a'};
            if (letter > 5)
                return false;
            digit = letter + 10;
        }
        value = value << 4 | digit;
    }
    out = value;
    return true;
}

} // namespace

bool GroupReader::parseDouble(std::string_view text, double& out)
{
    return parseTrimmedDouble(trim(text), out);
}

bool GroupReader::parseInt(std::string_view text, int64_t& out)
{
    return parseTrimmedInt(trim(text), out);
}

bool GroupReader::parseHex(std::string_view text, uint64_t& out)
{
    return parseTrimmedHex(trim(text), out);
}

std::vector<uint8_t> GroupReader::parseBinary(std::string_view hex, bool* ok)
{
    hex = trim(hex);
    std::vector<uint8_t> bytes;
    bool good = hex.size() % 2 == 0;
    bytes.reserve(hex.size() / 2);
    auto nibble = [&good](char c) -> int {
        const int v = tvx::hexDigit(c);
        good = good && v >= 0;
        return v < 0 ? 0 : v;
    };
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    if (ok)
        *ok = good;
    return bytes;
}

void GroupReader::fail(int code, size_t line, std::string message)
{
    if (!m_readError)
        m_readError = tvx::Error{code, "line " + std::to_string(line) + ": " + std::move(message)};
}

void GroupReader::letGoBefore(const Group& group)
{
    const char* from = m_fileStart;
    if (from && group.value.data() >= from && group.value.data() <= from + m_fileSize) {
        const auto at = static_cast<size_t>(group.value.data() - from);
        if (at > m_letGo.load(std::memory_order_relaxed))
            m_letGo.store(at, std::memory_order_release);
    }
}

void GroupReader::releaseReadPages()
{
    // Handed back in large steps, as a system call per line would cost more than it saves.
    constexpr size_t kStep = size_t{8} << 20;
    const size_t letGo = m_letGo.load(std::memory_order_acquire);
    if (letGo >= m_released + kStep) {
        m_file->release(m_released, letGo);
        m_released = letGo;
    }
}

bool GroupReader::loadMore()
{
    if (!m_file || m_readError)
        return false;
    if (m_file->loadMore()) {
        m_text = m_file->text();
        return true;
    }
    if (!m_file->error().empty())
        fail(kErrorFile, m_line, m_file->error());
    return false;
}

bool GroupReader::atEnd()
{
    while (m_pos >= m_text.size())
        if (!loadMore())
            return true;
    return false;
}

size_t GroupReader::findLineEnd()
{
    size_t nl = m_text.find('\n', m_pos);
    while (nl == std::string_view::npos) {
        const size_t searched = m_text.size();
        if (!loadMore())
            break;
        nl = m_text.find('\n', searched);
    }
    return nl;
}

bool GroupReader::readLine(std::string_view& out)
{
    if (m_file)
        releaseReadPages();
    const size_t nl = findLineEnd();
    if (m_readError || m_pos >= m_text.size())
        return false;
    const size_t end = nl == std::string_view::npos ? m_text.size() : nl;
    out = m_text.substr(m_pos, end - m_pos);
    // Every CR at the line's end goes: a value kept with one would be written back as its own
    // line end and read without it the next time.
    while (!out.empty() && out.back() == '\r')
        out.remove_suffix(1);
    m_pos = nl == std::string_view::npos ? m_text.size() : nl + 1;
    ++m_line;
    return true;
}

std::optional<Group> GroupReader::peek()
{
    if (!m_pending)
        m_pending = next();
    return m_pending;
}

void GroupReader::unread(const Group& group)
{
    m_pending = group;
}

std::optional<Group> GroupReader::next()
{
    if (m_pending) {
        std::optional<Group> g = std::move(m_pending);
        m_pending.reset();
        return g;
    }
    if (m_ahead)
        return takeAhead();
    std::optional<Group> g = produce();
    if (!g && m_readError && !m_error)
        m_error = m_readError;
    return g;
}

std::optional<Group> GroupReader::produce()
{
    // Comments (most writers put their name at the top) carry nothing a reader interprets.
    std::optional<Group> g = readGroup();
    while (g && g->code == 999) {
        ++m_comments;
        m_commentTexts.emplace_back(g->value);
        g = readGroup();
    }
    return g;
}

// Groups go from the thread that reads them to the caller in batches, few enough for the text
// read ahead to stay small. The reading thread stops after the mark of the file's end: what
// follows it is read (and its comments and notes gathered) only when the caller asks for it, as
// without reading ahead.
struct GroupReader::ReadAhead {
    static constexpr size_t kBatch = 4096;
    // Batches read ahead at most: more for a large text, so that the splitting goes on while
    // the caller spends longer on some objects than on others; few for a small one, whose
    // memory they would add to noticeably.
    static constexpr size_t kBatchesAheadSmall = 8;
    static constexpr size_t kBatchesAheadLarge = 32;
    static constexpr size_t kLargeText = size_t{64} << 20;
    size_t batchesAhead = kBatchesAheadSmall;

    struct Batch {
        std::vector<Group> groups;
        std::vector<size_t> linesAfter; // the line after each group
        bool last = false;              // the text ended (or failed) after these groups
        size_t lineAtEnd = 0;
        std::exception_ptr exception;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> ready;
    std::vector<Batch> spare;
    // Batches the caller has gone past while it holds views of their groups.
    std::vector<Batch> held;
    bool pausedAtEof = false;
    bool resume = false;
    bool stop = false;
    std::thread thread;

    // The caller's batch and its place in it, apart from what the reading thread writes.
    alignas(64) Batch taken;
    size_t at = 0;
    bool ended = false;
};

namespace {

// Below this a text is read on the caller's thread: starting a thread would cost more.
constexpr size_t kReadAheadBytes = size_t{4} << 20;

} // namespace

GroupReader::GroupReader(std::string_view text) : m_text(text)
{
    if (text.size() >= kReadAheadBytes)
        startReadingAhead();
}

GroupReader::GroupReader(FileText& file)
    : m_text(file.text()), m_file(&file), m_fileStart(file.text().data()), m_fileSize(file.size())
{
    if (file.size() >= kReadAheadBytes)
        startReadingAhead();
}

GroupReader::~GroupReader()
{
    if (!m_ahead)
        return;
    {
        std::lock_guard<std::mutex> lock(m_ahead->mutex);
        m_ahead->stop = true;
    }
    m_ahead->changed.notify_all();
    m_ahead->thread.join();
}

void GroupReader::startReadingAhead()
{
    m_ahead = std::make_unique<ReadAhead>();
    if ((m_file ? m_file->size() : m_text.size()) >= ReadAhead::kLargeText)
        m_ahead->batchesAhead = ReadAhead::kBatchesAheadLarge;
    m_ahead->taken.last = false;
    m_ahead->at = 0;
    m_ahead->thread = std::thread([this] { readAhead(); });
}

void GroupReader::readAhead()
{
    ReadAhead& ahead = *m_ahead;
    bool last = false;
    while (!last) {
        ReadAhead::Batch batch;
        {
            std::unique_lock<std::mutex> lock(ahead.mutex);
            ahead.changed.wait(
                lock, [&ahead] { return ahead.stop || ahead.ready.size() < ahead.batchesAhead; });
            if (ahead.stop)
                return;
            if (!ahead.spare.empty()) {
                batch = std::move(ahead.spare.back());
                ahead.spare.pop_back();
            }
        }
        batch.groups.clear();
        batch.linesAfter.clear();
        batch.groups.reserve(ReadAhead::kBatch);
        batch.linesAfter.reserve(ReadAhead::kBatch);
        bool eof = false;
        try {
            while (batch.groups.size() < ReadAhead::kBatch) {
                std::optional<Group> g = produce();
                if (!g) {
                    last = true;
                    break;
                }
                batch.groups.push_back(*g);
                batch.linesAfter.push_back(m_line);
                if (g->is(0, "EOF")) {
                    eof = true;
                    break;
                }
            }
        } catch (...) {
            batch.exception = std::current_exception();
            last = true;
        }
        batch.last = last;
        batch.lineAtEnd = m_line;
        std::unique_lock<std::mutex> lock(ahead.mutex);
        ahead.ready.push_back(std::move(batch));
        ahead.changed.notify_all();
        if (eof) {
            // Until the caller has taken the mark and asks for what follows.
            ahead.pausedAtEof = true;
            ahead.changed.wait(lock, [&ahead] { return ahead.stop || ahead.resume; });
            ahead.pausedAtEof = false;
            ahead.resume = false;
            if (ahead.stop)
                return;
        }
    }
}

bool GroupReader::aheadReady()
{
    ReadAhead& ahead = *m_ahead;
    while (ahead.at >= ahead.taken.groups.size()) {
        if (ahead.ended || ahead.taken.last) {
            if (!ahead.ended) {
                ahead.ended = true;
                m_takenLine = ahead.taken.lineAtEnd;
                if (m_readError && !m_error)
                    m_error = m_readError;
                if (ahead.taken.exception)
                    std::rethrow_exception(ahead.taken.exception);
            }
            return false;
        }
        std::unique_lock<std::mutex> lock(ahead.mutex);
        if (ahead.ready.empty() && ahead.pausedAtEof)
            ahead.resume = true;
        if (m_holding)
            ++m_heldTaken;
        (m_holding ? ahead.held : ahead.spare).push_back(std::move(ahead.taken));
        ahead.changed.notify_all();
        ahead.changed.wait(lock, [&ahead] { return !ahead.ready.empty(); });
        ahead.taken = std::move(ahead.ready.front());
        ahead.ready.pop_front();
        ahead.at = 0;
        ahead.changed.notify_all();
    }
    return true;
}

std::optional<Group> GroupReader::takeAhead()
{
    if (!aheadReady())
        return std::nullopt;
    ReadAhead& ahead = *m_ahead;
    m_takenLine = ahead.taken.linesAfter[ahead.at];
    return ahead.taken.groups[ahead.at++];
}

std::span<const Group> GroupReader::takeObject(const Group& first, std::vector<Group>& copy)
{
    if (m_ahead && m_holding && !m_pending) {
        // The group of code 0 was the last one taken: the object's groups follow it in place.
        ReadAhead& ahead = *m_ahead;
        const std::vector<Group>& groups = ahead.taken.groups;
        const size_t at = ahead.at;
        if (at > 0 && at <= groups.size() && groups[at - 1].line == first.line &&
            groups[at - 1].code == first.code &&
            groups[at - 1].value.data() == first.value.data()) {
            size_t end = at;
            while (end < groups.size() && groups[end].code != 0)
                ++end;
            if (end < groups.size()) {
                m_takenLine = ahead.taken.linesAfter[end];
                ahead.at = end;
                return {groups.data() + (at - 1), end - at + 1};
            }
        }
    }
    copy.clear();
    copy.push_back(first);
    takeUntilCodeZero(copy);
    return copy;
}

void GroupReader::hold()
{
    m_holding = true;
}

void GroupReader::release()
{
    m_holding = false;
    releaseHeldBefore(m_heldTaken);
}

void GroupReader::releaseHeldBefore(size_t mark)
{
    if (!m_ahead || mark <= m_heldReleased)
        return;
    ReadAhead& ahead = *m_ahead;
    const size_t count = std::min(mark - m_heldReleased, ahead.held.size());
    m_heldReleased = mark;
    if (count == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(ahead.mutex);
        for (size_t i = 0; i < count; ++i)
            ahead.spare.push_back(std::move(ahead.held[i]));
    }
    ahead.held.erase(ahead.held.begin(), ahead.held.begin() + static_cast<std::ptrdiff_t>(count));
    ahead.changed.notify_all();
}

void GroupReader::takeUntilCodeZero(std::vector<Group>& out)
{
    if (m_pending) {
        if (m_pending->code == 0)
            return;
        out.push_back(*m_pending);
        m_pending.reset();
    }
    if (!m_ahead) {
        while (std::optional<Group> g = next()) {
            if (g->code == 0) {
                unread(*g);
                return;
            }
            out.push_back(*g);
        }
        return;
    }
    // The groups of one object lie side by side in a batch: taken as a run, not one by one.
    ReadAhead& ahead = *m_ahead;
    // A batch the run went through from its first group to its last holds nothing viewed: it
    // goes back at once even while the reader holds, so that a huge object is not kept twice.
    const bool holding = m_holding;
    size_t batches = 0;
    while (true) {
        m_holding = holding && batches < 2;
        const bool ready = aheadReady();
        m_holding = holding;
        if (!ready)
            break;
        ++batches;
        const std::vector<Group>& groups = ahead.taken.groups;
        size_t end = ahead.at;
        while (end < groups.size() && groups[end].code != 0)
            ++end;
        out.insert(out.end(), groups.begin() + static_cast<std::ptrdiff_t>(ahead.at),
                   groups.begin() + static_cast<std::ptrdiff_t>(end));
        if (end < groups.size()) {
            // As if the group of code 0 had been read and given back.
            m_takenLine = ahead.taken.linesAfter[end];
            ahead.at = end;
            return;
        }
        m_takenLine = ahead.taken.linesAfter[end - 1];
        ahead.at = end;
    }
}

// Inlined into readGroup: called out of line, the group's round trip through memory cost more
// than its parsing.
[[gnu::always_inline]] inline bool GroupReader::checkValue(Group& g)
{
    switch (groupType(g.code)) {
    case GroupType::Double:
        g.value = trim(g.value);
        if (parseTrimmedDouble(g.value, g.real))
            return true;
        break;
    case GroupType::Int16:
    case GroupType::Int32:
    case GroupType::Int64:
    case GroupType::Bool:
        g.value = trim(g.value);
        if (parseTrimmedInt(g.value, g.integer))
            return true;
        break;
    case GroupType::Handle: {
        g.value = trim(g.value);
        uint64_t h = 0;
        if (!parseTrimmedHex(g.value, h)) {
            h = 0;
            noteTextHandle(g);
        }
        g.integer = static_cast<int64_t>(h);
        return true;
    }
    default:
        // Text, and codes no release defines: kept as text so unknown data survives.
        return true;
    }
    failValue(g);
    return false;
}

void GroupReader::noteTextHandle(const Group& g)
{
    // Some writers put names where a handle may stand (a style name in 340): the value stays as
    // text and refers to nothing.
    m_notes.push_back("line " + std::to_string(g.line + 1) + ": value \"" +
                      std::string(g.value.substr(0, 40)) + "\" of group code " +
                      std::to_string(g.code) + " is not a hexadecimal handle; it is kept as text");
}

void GroupReader::failValue(const Group& g)
{
    fail(kErrorMalformed, g.line + 1,
         "value \"" + std::string(g.value.substr(0, 40)) + "\" of group code " +
             std::to_string(g.code) + " is not " + typeName(groupType(g.code)));
}

std::optional<Group> GroupReader::readGroup()
{
    if (m_readError)
        return std::nullopt;
    // Most groups lie whole in the text read so far, their code a plain number: read directly.
    if (m_file && m_pos >= m_releaseCheckAt) {
        // Looked at every megabyte: pages go back in far larger steps.
        releaseReadPages();
        m_releaseCheckAt = m_pos + (size_t{1} << 20);
    }
    const char* const text = m_text.data();
    const char* const textEnd = text + m_text.size();
    if (m_pos < m_text.size()) {
        // The code's line is short: read as it is scanned, blanks before, blanks or a CR after.
        const char* p = text + m_pos;
        while (p != textEnd && *p == ' ')
            ++p;
        const char* const digitsStart = p;
        int code = 0;
        while (p != textEnd && p - digitsStart < 6 &&
               static_cast<unsigned char>(*p) - unsigned{'0'} <= 9)
            code = code * 10 + (*p++ - '0');
        const bool plain =
            p != digitsStart && p - digitsStart <= 5 && code <= kGroupReaderHighestCode;
        while (p != textEnd && (*p == ' ' || *p == '\r'))
            ++p;
        const char* const valueStart = p != textEnd && *p == '\n' ? p + 1 : textEnd;
        const auto* valueEnd =
            plain && valueStart < textEnd
                ? static_cast<const char*>(std::memchr(valueStart, '\n', textEnd - valueStart))
                : nullptr;
        if (valueEnd) {
            Group g;
            g.line = m_line;
            g.code = code;
            const char* end = valueEnd;
            while (end != valueStart && end[-1] == '\r')
                --end;
            g.value = std::string_view(valueStart, static_cast<size_t>(end - valueStart));
            m_pos = static_cast<size_t>(valueEnd + 1 - text);
            m_line += 2;
            if (!checkValue(g))
                return std::nullopt;
            return g;
        }
    }
    Group g;
    std::string_view codeLine;
    // Blank lines between groups (a trailing newline at the end of the file) end nothing.
    do {
        g.line = m_line;
        if (!readLine(codeLine))
            return std::nullopt;
    } while (trim(codeLine).empty() && atEnd());
    const std::string_view codeText = trim(codeLine);
    int code = 0;
    const auto [p, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (codeText.empty() || ec != std::errc() || p != codeText.data() + codeText.size()) {
        fail(kErrorMalformed, g.line,
             "group code expected, found \"" + std::string(codeText.substr(0, 40)) + "\"");
        return std::nullopt;
    }
    if (code < kGroupReaderLowestCode || code > kGroupReaderHighestCode) {
        fail(kErrorMalformed, g.line,
             "group code " + std::to_string(code) + " is out of range (-32768 to 32767)");
        return std::nullopt;
    }
    g.code = code;
    if (!readLine(g.value)) {
        if (m_readError)
            return std::nullopt;
        fail(kErrorTruncated, g.line,
             "group code " + std::to_string(code) + " without a value: the file ends early");
        return std::nullopt;
    }
    if (!checkValue(g))
        return std::nullopt;
    return g;
}

tvx::Result<std::unique_ptr<FileText>> FileText::open(const std::filesystem::path& path)
{
    std::unique_ptr<FileText> file(new FileText);
    file->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->m_fd < 0)
        return tvx::Error{kErrorFile,
                          "cannot open \"" + path.string() + "\": " + std::strerror(errno)};
    struct stat st {};
    if (::fstat(file->m_fd, &st) != 0)
        return tvx::Error{kErrorFile, "cannot read \"" + path.string() + "\""};
    // The whole length is reserved as address space only; pages come as pieces are read.
    file->m_size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    if (file->m_size > 0) {
        file->m_capacity = file->m_size;
        void* data = ::mmap(nullptr, file->m_capacity, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (data == MAP_FAILED)
            return tvx::Error{kErrorFile, "not enough memory to read \"" + path.string() + "\""};
        // Ordinary pages, made a piece at a time (see loadMore): huge ones would cost the
        // system a compaction of memory on a busy machine.
        file->m_data = static_cast<char*>(data);
    }
    file->loadMore();
    if (!file->m_error.empty())
        return tvx::Error{kErrorFile, "cannot read \"" + path.string() + "\": " + file->m_error};
    return file;
}

FileText::~FileText()
{
    if (m_data)
        ::munmap(m_data, m_capacity);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileText::loadMore()
{
    // Large pieces keep the system calls few; the pages of a piece are made in one call rather
    // than one fault each.
    constexpr size_t kPiece = size_t{8} << 20;
    if (m_fd < 0 || m_loaded >= m_size)
        return false;
    const size_t want = std::min(kPiece, m_size - m_loaded);
#ifdef MADV_POPULATE_WRITE
    ::madvise(m_data + m_loaded / pageSize() * pageSize(), want + m_loaded % pageSize(),
              MADV_POPULATE_WRITE);
#endif
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(m_fd, m_data + m_loaded + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = std::string("the file cannot be read (") + std::strerror(errno) + ")";
            break;
        }
        if (n == 0) {
            m_error = "the file was cut short while it was read (another program changed it)";
            break;
        }
        got += static_cast<size_t>(n);
    }
    m_loaded += got;
    if (!m_error.empty()) {
        ::close(m_fd);
        m_fd = -1;
    }
    return got > 0;
}

void FileText::release(size_t from, size_t to)
{
    const size_t page = pageSize();
    const size_t first = (from + page - 1) / page * page;
    const size_t last = std::min(to, m_loaded) / page * page;
    if (last > first)
        ::madvise(m_data + first, last - first, MADV_DONTNEED);
}

tvx::Result<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return tvx::Error{kErrorFile,
                          "cannot open \"" + path.string() + "\": " + std::strerror(errno)};
    std::string text;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec)
        text.reserve(size);
    char buf[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, file.get())) > 0)
        text.append(buf, n);
    if (std::ferror(file.get()))
        return tvx::Error{kErrorFile, "cannot read \"" + path.string() + "\""};
    return text;
}

} // namespace host::dxf
