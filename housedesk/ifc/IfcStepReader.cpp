// Lexing of the IFC file into entity texts and the argument reader on them.
#include "housedesk/ifc/IfcStepReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>

#include <sys/mman.h>

namespace housedesk::ifc {
namespace {

// A large table is touched page by page as the file is copied in, and the system pays for each
// fresh page: in huge pages a file of a million entities costs a few dozen faults, not tens of
// thousands. Only whole huge pages inside the block are advised.
void adviseIfcHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Two MiB as a power of two, so that kHugePage - 1 serves as a mask for rounding addresses to
    // huge page borders.
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end rounded down, which leaves the whole huge pages of the
    // block. A block of 6 MiB that starts at address 5 MiB gives begin = 6 MiB and end = 10 MiB,
    // so 4 MiB are advised. The result of madvise is ignored, because the table works the same
    // without the hint.
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
    if (bytes >= 2 * kHugePage && end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Compares against fixed characters instead of asking the locale, and works for negative char
// values too, such as UTF-8 bytes in a file.
bool isStepBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Writes one code point as one to four UTF-8 bytes, six payload bits in each byte after the first.
// 0xE4 lies below 0x800 and becomes 0xC0 | 3 and 0x80 | 0x24, the bytes C3 A4. Values from
// 0x110000 on append nothing.
void appendUtf8Codepoint(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads exactly `digits` hexadecimal digits. from_chars stops at the first other character and
// still reports success, so the end pointer is compared as well: "1G" read as two digits is
// refused. `value` may have been changed when the result is false.
bool stepHexValue(std::string_view text, std::size_t pos, std::size_t digits, std::uint32_t& value)
{
    if (pos + digits > text.size())
        return false;
    const auto* first = text.data() + pos;
    const auto result = std::from_chars(first, first + digits, value, 16);
    return result.ec == std::errc() && result.ptr == first + digits;
}

// The position one past the string that opens at `pos` (a quote), or npos when it is not closed.
std::size_t stepStringEnd(std::string_view text, std::size_t pos)
{
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        if (text[i] != '\'')
            continue;
        // Two quotes in a row stand for one quote inside the string and do not end it. In 'it''s'
        // the pair at 3 and 4 is stepped over and the result is 7, one past the last quote.
        if (i + 1 < text.size() && text[i + 1] == '\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string_view::npos;
}

// The position of the ")" matching the "(" at `open`, or npos.
std::size_t stepListEnd(std::string_view text, std::size_t open)
{
    // `open` has to be the position of a "(", so the depth is 1 after the first step and comes
    // back to 0 at its partner. Strings are jumped over as a whole, because a parenthesis inside
    // quotes does not count.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            const auto end = stepStringEnd(text, i);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            // One before the end, because the loop's own step adds one.
            i = end - 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return i;
        }
    }
    return std::string_view::npos;
}

std::string_view trimStepBlanks(std::string_view text)
{
    while (!text.empty() && isStepBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isStepBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The inside of an entity text's argument list; false when the text holds no closed list.
bool stepArgumentsOf(std::string_view entityText, std::string_view& inside)
{
    const auto open = entityText.find('(');
    if (open == std::string_view::npos)
        return false;
    const auto close = stepListEnd(entityText, open);
    if (close == std::string_view::npos)
        return false;
    // For "#5=IFCWALL('a',$)" this is "'a',$". It is a view into the entity text and lives only as
    // long as that text.
    inside = entityText.substr(open + 1, close - open - 1);
    return true;
}

// Reads argument `n`, counted from 1, and splits the text anew on each call. `out` is cleared
// before the text is read, so `entityText` must not be a view into `out`. An `n` below 1 or past
// the last argument gives false and an empty `out`.
bool stepArgumentOfText(std::string& out, std::string_view entityText, int n)
{
    out.clear();
    std::string_view inside;
    if (n < 1 || !stepArgumentsOf(entityText, inside))
        return false;
    const auto items = splitStepItems(inside);
    if (static_cast<std::size_t>(n) > items.size())
        return false;
    return readStepValue(items[static_cast<std::size_t>(n) - 1], out);
}

// The same on an entity of the table, through its kept split.
bool stepArgumentOfEntity(std::string& out, const IfcEntityList& entities, std::size_t entity,
                          int n)
{
    out.clear();
    std::span<const std::string_view> items;
    if (n < 1 || !entities.arguments(entity, items))
        return false;
    if (static_cast<std::size_t>(n) > items.size())
        return false;
    return readStepValue(items[static_cast<std::size_t>(n) - 1], out);
}

// Splits an argument that readStepValue has already stripped of its outer parentheses: "(#1,#2)"
// arrives as "#1,#2" and gives two items. An empty list gives 0, and so does a failed read (`ok`
// false). An unset argument "$" gives one item, "$". The first item that can't be read ends the
// work, and the items before it are kept and counted.
int stepListOfArgument(std::vector<std::string>& out, const std::string& argument, bool ok)
{
    out.clear();
    if (!ok)
        return 0;
    const std::vector<std::string_view> items = splitStepItems(argument);
    out.reserve(items.size());
    for (const auto item : items) {
        std::string value;
        if (!readStepValue(item, value))
            return static_cast<int>(out.size());
        out.push_back(std::move(value));
    }
    return static_cast<int>(out.size());
}

} // namespace

IfcEntityText IfcEntityList::at(std::size_t i) const
{
    if (i >= size())
        throw std::out_of_range("IfcEntityList::at");
    return (*this)[i];
}

// The kept splits are views and offsets that belong to the text, so they have to go together with
// it.
void IfcEntityList::clear()
{
    m_text.clear();
    m_starts.clear();
    m_splits.clear();
    m_splitItems.clear();
}

void IfcEntityList::push_back(std::string_view entityText)
{
    // m_starts holds one entry more than there are entities: the start of each and, last, the end
    // of the text. After texts of 5 and 7 characters it is 0, 5, 12, so the length of entity i is
    // m_starts[i + 1] - m_starts[i].
    if (m_starts.empty())
        m_starts.push_back(0);
    m_text.append(entityText);
    m_starts.push_back(m_text.size());
}

// Recognises an entity by where the view lies in memory, not by its characters: an equal text
// stored elsewhere gives npos, as does a view that covers only part of an entity.
std::size_t IfcEntityList::entityOfText(std::string_view text) const
{
    const auto* begin = m_text.data();
    if (empty() || text.data() < begin || text.data() > begin + m_text.size())
        return std::string_view::npos;
    const auto offset = static_cast<std::size_t>(text.data() - begin);
    // Finds the first start beyond the offset; the entity is the one before it. With starts 0, 5,
    // 12 and offset 5 this is the entry 12 at index 2, so i = 1, and the text must be 7 long.
    // Offset 12, the end of the text, finds no later start and is refused.
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    if (next == m_starts.begin() || next == m_starts.end())
        return std::string_view::npos;
    const auto i = static_cast<std::size_t>(next - m_starts.begin()) - 1;
    if (m_starts[i] != offset || m_starts[i + 1] - offset != text.size())
        return std::string_view::npos;
    return i;
}

// Splits an entity at its first reading and answers from the kept split afterwards. Although
// const, it writes m_splits and m_splitItems, so calls from several threads on one list need a
// lock outside. The span points into m_splitItems, which may move when another entity is split, so
// use it up before the next call.
bool IfcEntityList::arguments(std::size_t i, std::span<const std::string_view>& items) const
{
    items = {};
    if (i >= size())
        return false;
    // Grown to the entity read: a file read at a few entities does not pay for all of them.
    if (m_splits.size() <= i)
        m_splits.resize(std::max(i + 1, std::min(size(), 2 * m_splits.size())));
    Split& split = m_splits[i];
    // State 0 is not tried yet, 1 is split, 2 is a text without a closed argument list. The
    // failure is kept too, so such a text is not scanned again.
    if (split.state == 0) {
        std::string_view inside;
        if (stepArgumentsOf((*this)[i], inside)) {
            const auto parts = splitStepItems(inside);
            // Kept as a position and not as a pointer, because the shared vector moves its
            // elements when it grows.
            split.first = m_splitItems.size();
            split.count = parts.size();
            m_splitItems.insert(m_splitItems.end(), parts.begin(), parts.end());
            split.state = 1;
        } else {
            split.state = 2;
        }
    }
    if (split.state != 1)
        return false;
    items = std::span<const std::string_view>(m_splitItems).subspan(split.first, split.count);
    return true;
}

// Fills the table with the statements that start with "#" and contain "="; others, such as header
// lines, are dropped. "#1 = IFCWALL( 'a b' );" is kept as "#1=IFCWALL('a b')". On false, `message`
// says where the file broke off, and the entities completed before that point stay in the table.
bool splitIfcEntities(std::string_view text, IfcEntityList& entities, std::string& message)
{
    entities.clear();
    message.clear();
    // The entities' texts are the file's less blanks and comments: never longer than the file.
    entities.m_text.reserve(text.size());
    // Has to come after the reserve and before the first copy: the block no longer moves, and its
    // pages are still to be filled.
    adviseIfcHugePages(entities.m_text.data(), entities.m_text.capacity());
    entities.m_starts.push_back(0);
    std::string& all = entities.m_text;
    // The statement being read lies at the end of the table's text, from `start` on, and goes on
    // with the characters of the file from `run` on that are not copied yet: they go in as one
    // piece at the next blank, comment or semicolon, strings and all (a large file is tens of
    // millions of characters, its entities a few blanks apart).
    std::size_t start = 0;
    // Position in the file, not in the table, so that the message about an open string can quote
    // the file as written.
    std::size_t statementStart = 0;
    constexpr std::size_t kNoRun = std::string_view::npos;
    std::size_t run = kNoRun;
    // Appends the file's characters from `run` up to but not including `end`, and closes the run.
    // Without an open run it does nothing, so several blanks in a row are harmless.
    const auto copyRun = [&](std::size_t end) {
        if (run != kNoRun)
            all.append(text.substr(run, end - run));
        run = kNoRun;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isStepBlank(c)) {
            copyRun(i);
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            copyRun(i);
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                // Cuts off the unfinished statement, so that the text ends again where the last
                // entry of m_starts says it does. Each early return keeps this rule.
                all.resize(start);
                message = "IFC-Datei endet in einem Kommentar.";
                return false;
            }
            // Now on the closing "/", which the loop's step leaves behind.
            i = end + 1;
            continue;
        }
        if (run == kNoRun) {
            // Nothing of this statement has been copied and no run is open, so this is its first
            // character.
            if (all.size() == start)
                statementStart = i;
            run = i;
        }
        if (c == '\'') {
            const auto end = stepStringEnd(text, i);
            if (end == std::string_view::npos) {
                all.resize(start);
                message = "IFC-Datei endet in einer Zeichenkette: " +
                          std::string(text.substr(statementStart, 40));
                return false;
            }
            i = end - 1;
            continue;
        }
        if (c == ';') {
            copyRun(i);
            const std::string_view statement = std::string_view(all).substr(start);
            if (!statement.empty() && statement.front() == '#' &&
                statement.find('=') != std::string_view::npos) {
                // The end of this entity is also the start of the next one.
                entities.m_starts.push_back(all.size());
                start = all.size();
            } else {
                all.resize(start);
            }
        }
    }
    // The text after the last semicolon. If it starts with "#", an entity was cut off and the read
    // fails; any other remainder is dropped and the read succeeds.
    copyRun(text.size());
    const std::string_view statement = std::string_view(all).substr(start);
    if (!statement.empty() && statement.front() == '#') {
        // Built before the resize, because `statement` views the very part of the text that is cut
        // off next.
        message = "IFC-Datei endet innerhalb der Entität " + getRefOfText(statement) + ".";
        all.resize(start);
        return false;
    }
    all.resize(start);
    return true;
}

// Turns "#120" into 120, the slot in m_byNumber. "#07" is refused, because it would share a slot
// with "#7" although the two are different keys; "#0" is accepted. Refused references are kept as
// strings in m_other.
std::size_t IfcEntityIndex::plainNumber(std::string_view ref)
{
    // Nine digits at most: every number fits, and a bound far past any table refuses the rest.
    if (ref.size() < 2 || ref.size() > 10 || ref.front() != '#' ||
        (ref[1] == '0' && ref.size() > 2))
        return npos;
    std::size_t number = 0;
    for (const char c : ref.substr(1)) {
        if (c < '0' || c > '9')
            return npos;
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return number;
}

// With 100 entries reserved and none stored yet, the bound is 8 * 100 + 1024 = 1824. It rises as
// entries are added, so a number refused now may be accepted later.
bool IfcEntityIndex::keptByNumber(std::size_t number) const
{
    // Numbers up to eight times the entries (and a start for small tables): the vector stays
    // within a few numbers per entry, however far a hostile file's references reach.
    return number < m_byNumber.size() || number < 8 * std::max(m_reserved, size() + 1) + 1024;
}

// Looks in the slot of the number first and then in m_other, where numbers beyond the bound end
// up. A slot with kNoEntity is a gap and counts as absent. The pointer holds only until the next
// insertion, which may move the vector.
const int* IfcEntityIndex::lookup(std::string_view ref) const
{
    const std::size_t number = plainNumber(ref);
    if (number != npos && number < m_byNumber.size() && m_byNumber[number] != kNoEntity)
        return &m_byNumber[number];
    // Saves building a std::string for each missed lookup when all references are plain numbers.
    if (m_other.empty())
        return nullptr;
    const auto found = m_other.find(std::string(ref));
    return found == m_other.end() ? nullptr : &found->second;
}

IfcEntityIndex::const_iterator IfcEntityIndex::find(std::string_view ref) const
{
    const int* entity = lookup(ref);
    return entity == nullptr ? end() : const_iterator(ref, *entity);
}

std::size_t IfcEntityIndex::entityOf(std::string_view ref) const
{
    const int* entity = lookup(ref);
    // A negative stored value counts as not found here, whereas at() hands it out as it is.
    return entity == nullptr || *entity < 0 ? npos : static_cast<std::size_t>(*entity);
}

int IfcEntityIndex::at(std::string_view ref) const
{
    const int* entity = lookup(ref);
    if (entity == nullptr)
        throw std::out_of_range("IfcEntityIndex::at");
    return *entity;
}

// Returns the value of `ref` and enters it with 0 if it is new, whichever of the two stores it
// goes to. The reference is to be used before the next insertion, which may resize m_byNumber.
int& IfcEntityIndex::operator[](std::string_view ref)
{
    const std::size_t number = plainNumber(ref);
    if (number != npos && number < m_byNumber.size() && m_byNumber[number] != kNoEntity)
        return m_byNumber[number];
    // Has to be asked before a slot is created: a number put here while it was beyond the bound
    // may fit by now, and would otherwise be entered twice.
    if (!m_other.empty())
        if (const auto found = m_other.find(std::string(ref)); found != m_other.end())
            return found->second;
    if (number != npos && keptByNumber(number)) {
        if (number >= m_byNumber.size())
            m_byNumber.resize(number + 1, kNoEntity);
        // Counts the filled slots, since the size of the vector includes the gaps.
        ++m_count;
        m_byNumber[number] = 0;
        return m_byNumber[number];
    }
    return m_other[std::string(ref)];
}

void IfcEntityIndex::clear()
{
    m_byNumber.clear();
    m_count = 0;
    // Drops the bound of the previous table as well, so reserve() has to be called after clear(),
    // not before it.
    m_reserved = 0;
    m_other.clear();
}

void IfcEntityIndex::reserve(size_type entries)
{
    m_reserved = std::max(m_reserved, entries);
    // One more than the entries, because slot 0 exists too: references #1 to #entries then fit
    // without a reallocation.
    m_byNumber.reserve(entries + 1);
}

// Maps each reference to the position of its entity in the table. When a reference occurs twice,
// the later entity replaces the earlier one. Texts without "=" or with nothing before it get no
// entry.
void buildIfcEntityIndex(const IfcEntityList& entities, IfcEntityIndex& index)
{
    index.clear();
    index.reserve(entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string_view text = entities[i];
        const auto eq = text.find('=');
        if (eq == std::string_view::npos)
            continue;
        // The table's own texts have no blanks left of "="; a text pushed in by hand may.
        const std::string_view ref = text.substr(0, eq);
        if (std::none_of(ref.begin(), ref.end(), isStepBlank)) {
            if (!ref.empty())
                index[ref] = static_cast<int>(i);
        } else if (auto key = getRefOfText(text); !key.empty()) {
            index[key] = static_cast<int>(i);
        }
    }
}

// Turns the inside of a STEP string, without its outer quotes, into UTF-8. Each branch leaves `i`
// on the last character it used, and the loop steps on from there. An escape it does not recognise
// stays in the text, backslash included.
std::string decodeStepString(std::string_view q)
{
    std::string out;
    // Enough for the whole result, because no escape decodes to more bytes than it takes up
    // itself.
    out.reserve(q.size());
    for (std::size_t i = 0; i < q.size(); ++i) {
        const char c = q[i];
        if (c == '\'' && i + 1 < q.size() && q[i + 1] == '\'') {
            out += '\'';
            ++i;
            continue;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        const auto rest = q.substr(i);
        std::uint32_t value = 0;
        if (rest.starts_with("\\\\")) {
            out += '\\';
            i += 1;
        } else if (rest.starts_with("\\S\\") && rest.size() > 3) {
            // ISO 8859-1 matches the first 256 code points, so adding 128 gives the character
            // directly: \S\D is 68 + 128 = 196, "Ä".
            appendUtf8Codepoint(out, static_cast<unsigned char>(rest[3]) + 128u);
            i += 3;
        } else if (rest.starts_with("\\P") && rest.size() > 3 && rest[3] == '\\') {
            i += 3; // code page mark: \S\ above always means ISO 8859-1 here
        } else if (rest.starts_with("\\X\\") && stepHexValue(rest, 3, 2, value)) {
            appendUtf8Codepoint(out, value);
            i += 4;
        } else if (rest.starts_with("\\X2\\") || rest.starts_with("\\X4\\")) {
            const std::size_t digits = rest[2] == '2' ? 4 : 8;
            const auto end = rest.find("\\X0\\", 4);
            if (end == std::string_view::npos) {
                out += c;
                continue;
            }
            // Stops at the first group that is not hexadecimal and leaves out an incomplete last
            // group; the characters decoded before it are kept.
            for (std::size_t p = 4; p + digits <= end; p += digits) {
                if (!stepHexValue(rest, p, digits, value))
                    break;
                // UTF-16 surrogate pairs in \X2\ combine into one character.
                if (digits == 4 && value >= 0xD800 && value < 0xDC00 && p + 8 <= end) {
                    std::uint32_t low = 0;
                    if (stepHexValue(rest, p + 4, 4, low) && low >= 0xDC00 && low < 0xE000) {
                        // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                        // step of four skips the second half, which is used up here.
                        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                        p += 4;
                    }
                }
                appendUtf8Codepoint(out, value);
            }
            // `end` counts from the backslash at `i`, so this is the last character of \X0\, even
            // when the groups were left early.
            i += end + 3;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at the commas of the outermost level only: "$,(1,2),'a,b'" gives three items. The items
// are trimmed views into `inside`. A blank text gives no items, but an empty place between or
// after commas gives an empty one, so later arguments keep their numbers.
std::vector<std::string_view> splitStepItems(std::string_view inside)
{
    std::vector<std::string_view> items;
    if (trimStepBlanks(inside).empty())
        return items;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (c == '\'') {
            const auto end = stepStringEnd(inside, i);
            // An open string or list makes the rest from `start` on one last item, since its
            // commas can't be told from separators.
            if (end == std::string_view::npos)
                break;
            i = end - 1;
        } else if (c == '(') {
            const auto end = stepListEnd(inside, i);
            if (end == std::string_view::npos)
                break;
            i = end;
        } else if (c == ',') {
            items.push_back(trimStepBlanks(inside.substr(start, i - start)));
            start = i + 1;
        }
    }
    items.push_back(trimStepBlanks(inside.substr(start)));
    return items;
}

// Reads one item by its first character. Strings are decoded, and lists lose only their outer
// parentheses, so their items stay raw for another split. References, numbers, enumerations and
// "$" come back as written. An empty item is a success with an empty value. `raw` must not view
// `value`, which is cleared first.
bool readStepValue(std::string_view raw, std::string& value)
{
    value.clear();
    raw = trimStepBlanks(raw);
    if (raw.empty())
        return true;
    if (raw.front() == '\'') {
        // The size test refuses a lone quote, which would otherwise be its own closing quote.
        if (raw.size() < 2 || raw.back() != '\'')
            return false;
        value = decodeStepString(raw.substr(1, raw.size() - 2));
        return true;
    }
    if (raw.front() == '(') {
        if (raw.back() != ')')
            return false;
        value.assign(raw.substr(1, raw.size() - 2));
        return true;
    }
    if ((raw.front() >= 'A' && raw.front() <= 'Z') || (raw.front() >= 'a' && raw.front() <= 'z')) {
        // A typed value such as IFCLABEL('Nord'): its own first argument.
        std::string_view inside;
        if (!stepArgumentsOf(raw, inside))
            return false;
        const auto items = splitStepItems(inside);
        if (items.empty())
            return false;
        // Goes one level deeper, so the inner value may itself be a string, a list or another
        // typed value.
        return readStepValue(items.front(), value);
    }
    value.assign(raw);
    return true;
}

// Only the pointers are kept, so the table and the index have to stay alive as long as they are
// read through this object. If either is null, no reference is found.
IfcStepReader::IfcStepReader(const IfcEntityList* entities, const IfcEntityIndex* index,
                             CIfcImporter* importer)
    : m_entities(entities), m_index(index), m_importer(importer)
{
}

std::string IfcStepReader::getEntityText(std::string_view refOrText) const
{
    if (refOrText.empty())
        return {};
    // A closing parenthesis at the end marks an entity text, which is returned as it came; a
    // reference never ends that way. An unknown reference gives an empty string.
    if (refOrText.back() == ')')
        return std::string(refOrText);
    const std::size_t entity = entityOfRef(refOrText);
    if (entity == std::string_view::npos)
        return {};
    return (*m_entities)[entity];
}

std::size_t IfcStepReader::entityOfRef(std::string_view ref) const
{
    if (m_entities == nullptr || m_index == nullptr)
        return std::string_view::npos;
    const std::size_t entity = m_index->entityOf(ref);
    // An index entry beyond the end of the table counts as not found, so the result can be used on
    // the table directly.
    return entity < m_entities->size() ? entity : std::string_view::npos;
}

bool IfcStepReader::getArgument(std::string& out, std::string_view refOrText, int n) const
{
    out.clear();
    if (refOrText.empty())
        return false;
    // An entity of the table, named by its reference or by the text the table handed out, is
    // read through the table's kept split; any other text is split for this one reading.
    std::size_t entity = std::string_view::npos;
    if (refOrText.back() != ')')
        entity = entityOfRef(refOrText);
    else if (m_entities != nullptr)
        entity = m_entities->entityOfText(refOrText);
    if (entity != std::string_view::npos)
        return stepArgumentOfEntity(out, *m_entities, entity, n);
    // A reference that was not found ends here, because it has no argument list to split.
    if (refOrText.back() != ')')
        return false;
    return stepArgumentOfText(out, refOrText, n);
}

int IfcStepReader::getArgumentList(std::vector<std::string>& out, std::string_view refOrText,
                                   int n) const
{
    std::string argument;
    const bool ok = getArgument(argument, refOrText, n);
    return stepListOfArgument(out, argument, ok);
}

bool getTextArgument(std::string& out, std::string_view entityText, int n)
{
    return stepArgumentOfText(out, entityText, n);
}

int getTextArgumentList(std::vector<std::string>& out, std::string_view entityText, int n)
{
    std::string argument;
    const bool ok = stepArgumentOfText(argument, entityText, n);
    return stepListOfArgument(out, argument, ok);
}

// Leaves out blanks inside the reference as well: "# 12 = IFCWALL()" gives "#12", the form under
// which the index keeps it. Without "=" the result is empty.
std::string getRefOfText(std::string_view entityText)
{
    const auto eq = entityText.find('=');
    if (eq == std::string_view::npos)
        return {};
    std::string ref;
    for (const char c : entityText.substr(0, eq))
        if (!isStepBlank(c))
            ref += c;
    return ref;
}

// For "#5= IFCWALL('a')" this is "IFCWALL", a view into the given text. Without a "(" it is
// everything after the "=", because substr takes npos as the full length.
std::string_view getTypeOfText(std::string_view entityText)
{
    const auto eq = entityText.find('=');
    if (eq == std::string_view::npos)
        return {};
    auto rest = entityText.substr(eq + 1);
    const auto open = rest.find('(');
    return trimStepBlanks(rest.substr(0, open));
}

// Blank or unreadable text such as "$" gives 0.0, so a caller that must tell it from a written
// zero has to look at the text itself.
double stepToDouble(std::string_view text)
{
    text = trimStepBlanks(text);
    if (text.empty())
        return 0.0;
    // STEP writes "1." and "-1.5E-3"; the classic locale's stream reads both.
    std::istringstream in{std::string(text)};
    // A new stream takes over the global locale, under which a decimal comma could be expected.
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        return 0.0;
    return value;
}

} // namespace housedesk::ifc
