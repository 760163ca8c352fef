// The hostile-number harness: finding the numbers a script types, replacing them, running the
// script under bounds and judging what the run left.
#include "tests/e2e/HostileNumbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e::hostile {

namespace fs = std::filesystem;

namespace {

// Splits at each '\n' and drops it; a '\r' stays in its line. A final newline opens no extra line:
// "a\n" gives one line, "a\n\nb" gives three with an empty one between, and empty text gives none.
// Slot line numbers are indexes into this list.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Undoes splitLines. The lines alone do not tell whether the text ended in a newline, so the
// caller passes that in.
std::string joinLines(const std::vector<std::string>& lines, bool finalNewline)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || finalNewline)
            text += '\n';
    }
    return text;
}

// A decimal number as a user types one: a sign, digits with a point, an exponent.
bool isNumber(std::string_view text)
{
    // The whole text has to match, so "5.", ".5" and "-1e3" are numbers while "x1", "1,2" and
    // "nan" are not. Being static, the expression is compiled once.
    static const std::regex number(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    return !text.empty() && std::regex_match(text.begin(), text.end(), number);
}

bool isBlank(char c)
{
    // '\r' counts as a blank so that a line ending in "\r\n" does not carry the return into a
    // number's span.
    return c == ' ' || c == '\t' || c == '\r';
}

// The part [begin, end) of the line without the blanks at either end.
std::pair<std::size_t, std::size_t> trimmedSpan(const std::string& line, std::size_t begin,
                                                std::size_t end)
{
    // A part of blanks alone ends with begin equal to end, which callers take as empty. For "  12
    // " the span is {2, 4}.
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return {begin, end};
}

// Leaves original and context unset; findSlots fills them for all slots of a line once the line
// has been searched.
void addSlot(std::vector<Slot>& slots, SlotKind kind, std::size_t line, std::size_t begin,
             std::size_t end)
{
    Slot slot;
    slot.kind = kind;
    slot.line = line;
    slot.begin = begin;
    slot.end = end;
    slots.push_back(slot);
}

// The numbers of "Name=value" fields of a #dialog or #desktop line: the parts after the first
// '|'; a field whose name begins with '@' asks the harness of the host, not the dialog.
void fieldSlots(const std::string& line, std::vector<Slot>& slots, std::size_t index)
{
    // What stands before the first '|' is passed over, and a line without one has no fields. In
    // "#dialog A|W= 12 |@n=3" only the 12 becomes a slot.
    std::size_t bar = line.find('|');
    while (bar != std::string::npos) {
        const std::size_t next = line.find('|', bar + 1);
        const std::size_t end = next == std::string::npos ? line.size() : next;
        // The search for '=' may run on into a later field, so the result counts only if it lies
        // before this field's end.
        const std::size_t equals = line.find('=', bar + 1);
        if (equals != std::string::npos && equals < end) {
            const auto [nameBegin, nameEnd] = trimmedSpan(line, bar + 1, equals);
            const auto [valueBegin, valueEnd] = trimmedSpan(line, equals + 1, end);
            // The test for an empty name comes first, so that the '@' test looks at a character of
            // this field's name.
            if (nameBegin < nameEnd && line[nameBegin] != '@' &&
                isNumber(std::string_view(line).substr(valueBegin, valueEnd - valueBegin))) {
                addSlot(slots, SlotKind::DialogField, index, valueBegin, valueEnd);
            }
        }
        bar = next;
    }
}

// The numeric atoms of a LISP call, outside its strings.
void lispSlots(const std::string& line, std::vector<Slot>& slots, std::size_t index)
{
    // Each turn takes a string, a delimiter or an atom. An atom counts only as a whole: in (f "7"
    // x1 5) the 7 is in a string and x1 is no number, so only the 5 becomes a slot.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Numbers in strings are text and must not become slots. A string without its closing
        // quote takes the rest of the line; i may then pass the end, which the loop conditions
        // allow for.
        if (c == '"') {
            // A string: up to its closing quote, a backslash escaping the next character.
            for (++i; i < line.size() && line[i] != '"'; ++i)
                if (line[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (c == '(' || c == ')' || c == '\'' || isBlank(c)) {
            ++i;
            continue;
        }
        // The character at i is no delimiter here, so end moves at least one past i and the outer
        // loop makes progress.
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end]) && line[end] != '(' && line[end] != ')' &&
               line[end] != '"')
            ++end;
        if (isNumber(std::string_view(line).substr(i, end - i))) {
            addSlot(slots, SlotKind::Setting, index, i, end);
        }
        i = end;
    }
}

// A line that is a number or a point: its numbers.
void answerSlots(const std::string& line, std::vector<Slot>& slots, std::size_t index)
{
    // First the whole line is tried as one number, then as a point. Anything else, such as a
    // command name or "@1,2", yields no slots.
    const auto [begin, end] = trimmedSpan(line, 0, line.size());
    if (begin == end)
        return;
    const std::string_view text = std::string_view(line).substr(begin, end - begin);
    if (isNumber(text)) {
        addSlot(slots, SlotKind::Answer, index, begin, end);
        return;
    }
    // "x,y" or "x,y,z", blanks allowed around each number.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    // The spans are gathered first and turned into slots only after the whole line has proved to
    // be a point; "1,2,x" must not leave slots for its first two parts.
    std::size_t start = begin;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // The last part ends at the trimmed end of the line. In "1,2," that last part is empty,
        // isNumber refuses it and the line gives nothing.
        const std::size_t stop = comma == std::string::npos || comma > end ? end : comma;
        const auto span = trimmedSpan(line, start, stop);
        if (!isNumber(std::string_view(line).substr(span.first, span.second - span.first)))
            return;
        parts.push_back(span);
        if (stop == end)
            break;
        start = stop + 1;
    }
    // A list of four or more numbers is not taken for a point.
    if (parts.size() < 2 || parts.size() > 3)
        return;
    for (const auto& [from, to] : parts) {
        addSlot(slots, SlotKind::Coordinate, index, from, to);
    }
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr cuts the count to what is there, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

const char* slotKindName(SlotKind kind)
{
    switch (kind) {
    case SlotKind::Answer:
        return "answer";
    case SlotKind::Coordinate:
        return "coordinate";
    case SlotKind::DialogField:
        return "field";
    case SlotKind::Setting:
        return "setting";
    }
    return "?";
}

// Sorts each line by how it begins and hands it to the search that fits. The slots come out in
// order of line and, within a line, of column. Their positions hold only for this very script
// text, so replaceSlot must be given the same one.
std::vector<Slot> findSlots(const std::string& script)
{
    const std::vector<std::string> lines = splitLines(script);
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Marks where this line's slots start, so that the loop below completes only the ones just
        // added.
        const std::size_t first = slots.size();
        if (startsWith(line, "##")) {
            // The input "#text": a text, typed as it is.
        } else if (startsWith(line, "#dialog") || startsWith(line, "#desktop")) {
            // This branch has to stand before the one for "#", which would otherwise swallow these
            // lines as comments.
            fieldSlots(line, slots, i);
        } else if (startsWith(line, "#")) {
            // Comments, and what the user does with the mouse or elsewhere: drags, grips, picks
            // of a selection, files chosen, time passing, keys.
        } else if (startsWith(line, "(")) {
            // Only a '(' in the first column makes a LISP line; one after a blank goes to
            // answerSlots.
            lispSlots(line, slots, i);
        } else {
            answerSlots(line, slots, i);
        }
        // The context is the line with the two before it, empty ones standing in at the start of
        // the script. mutationsOf takes slots with equal contexts as the same situation.
        const std::string before2 = i >= 2 ? lines[i - 2] : std::string();
        const std::string before1 = i >= 1 ? lines[i - 1] : std::string();
        for (std::size_t k = first; k < slots.size(); ++k) {
            Slot& slot = slots[k];
            slot.original = line.substr(slot.begin, slot.end - slot.begin);
            slot.context = before2 + "\n" + before1 + "\n" + line;
        }
    }
    return slots;
}

const std::vector<HostileValue>& hostileValues()
{
    // Each entry is a name for ids, the text to type and whether it is a word. 1e308 is still a
    // finite double but overflows when doubled, 2147483648 is one more than a 32-bit int holds,
    // and 1e20 is beyond 64-bit integers. The table is static because each Mutation keeps a
    // pointer into it.
    static const std::vector<HostileValue> values = {
        {"0", "0", false},
        {"minus1", "-1", false},
        {"1e-300", "1e-300", false},
        {"1e300", "1e300", false},
        {"minus1e300", "-1e300", false},
        {"1e308", "1e308", false},
        {"2147483648", "2147483648", false},
        {"1e20", "1e20", false},
        {"nan", "nan", false},
        {"inf", "inf", false},
        {"minusinf", "-inf", false},
        {"empty", "", false},
        {"word", "Wort", true},
    };
    return values;
}

// The slot has to come from findSlots on this same script, since its line and columns are used as
// they are. In "10,20" the second coordinate becomes "10,nan" for nan, while the empty value
// blanks the whole line.
std::string replaceSlot(const std::string& script, const Slot& slot, const HostileValue& value)
{
    std::vector<std::string> lines = splitLines(script);
    // A slot whose line the script does not have leaves the script unchanged.
    if (slot.line >= lines.size())
        return script;
    // Noted before the lines are joined again, so that the new script differs from the old one in
    // the changed line only.
    const bool finalNewline = !script.empty() && script.back() == '\n';
    std::string& line = lines[slot.line];
    const bool whole = value.word || std::string_view(value.text).empty();
    switch (slot.kind) {
    case SlotKind::Answer:
    case SlotKind::Coordinate:
        // Enter, or a word, in place of the whole answer; a number in place of one coordinate.
        if (whole)
            line = value.text;
        else
            line.replace(slot.begin, slot.end - slot.begin, value.text);
        break;
    case SlotKind::DialogField:
        // The field's name stays whatever the value: "W=12" becomes "W=nan", "W=Wort" or, for the
        // empty value, "W=".
        line.replace(slot.begin, slot.end - slot.begin, value.text);
        break;
    case SlotKind::Setting:
        if (value.word) {
            // The word goes in as a LISP string; without the quotes it would be read as a symbol.
            line.replace(slot.begin, slot.end - slot.begin, std::string("\"") + value.text + "\"");
        } else if (whole) {
            // No value given: the atom goes, with the blank before it.
            std::size_t from = slot.begin;
            // Walks back over the blanks, so that (f "a" 5) becomes (f "a") with no gap before the
            // parenthesis.
            while (from > 0 && isBlank(line[from - 1]))
                --from;
            line.erase(from, slot.end - from);
        } else {
            line.replace(slot.begin, slot.end - slot.begin, value.text);
        }
        break;
    }
    return joinLines(lines, finalNewline);
}

namespace {

// What a group code's value is, by the DXF reference's ranges, written out here apart from the
// host's own table.
enum class Carries { Text, Real, Integer, Unknown };

Carries carries(int code)
{
    struct Range {
        int first, last;
        Carries what;
    };
    // The ranges do not overlap, so their order has no effect on the result. Codes in the gaps,
    // such as 80 to 89 or 150 to 159, and negative ones come out as Unknown.
    static constexpr Range ranges[] = {
        {0, 9, Carries::Text},          {10, 59, Carries::Real},      {60, 79, Carries::Integer},
        {90, 99, Carries::Integer},     {100, 109, Carries::Text},    {110, 149, Carries::Real},
        {160, 179, Carries::Integer},   {210, 239, Carries::Real},    {270, 299, Carries::Integer},
        {300, 369, Carries::Text},      {370, 389, Carries::Integer}, {390, 399, Carries::Text},
        {400, 409, Carries::Integer},   {410, 419, Carries::Text},    {420, 429, Carries::Integer},
        {430, 439, Carries::Text},      {440, 459, Carries::Integer}, {460, 469, Carries::Real},
        {470, 481, Carries::Text},      {999, 1009, Carries::Text},   {1010, 1059, Carries::Real},
        {1060, 1071, Carries::Integer},
    };
    for (const Range& r : ranges)
        if (code >= r.first && code <= r.last)
            return r.what;
    return Carries::Unknown;
}

// The result points into the caller's text, which has to live as long as the view is used.
std::string_view trimView(std::string_view text)
{
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool parsesAsFiniteReal(std::string_view text)
{
    // from_chars takes no '+' in front; a writer may put one.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // from_chars itself accepts "nan" and "inf", so the isfinite test is what turns them away.
    // "1e999" fails by its error code, and "1.5x" because the end of the text was not reached.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    return std::isfinite(value);
}

bool parsesAsInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // The whole text has to be used up: "3.0" stops at the point and is refused, though its value
    // is whole.
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

// Reads the text as pairs of lines, a group code and its value. A wrong value or an unknown code
// is noted and reading goes on; a broken pair ends it. The read flag becomes true only when the
// EOF group was reached, so a drawing is good when read is true and problems is empty.
StrictRead readGroupsStrictlyFromText(const std::string& text, std::size_t most)
{
    StrictRead read;
    if (startsWith(text, "AutoCAD Binary DXF")) {
        read.problems.push_back("a binary DXF; the harness reads text DXF only");
        return read;
    }
    std::size_t position = 0;
    long lineNumber = 0;
    // Gives the next line as a view into text, without its "\n" or "\r\n". A last line without a
    // newline still counts, and lineNumber runs from 1 for the messages.
    auto nextLine = [&](std::string_view& line) {
        if (position >= text.size())
            return false;
        std::size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        line = std::string_view(text).substr(position, end - position);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        position = end + 1;
        ++lineNumber;
        return true;
    };
    // Keeps the first messages up to the limit, then adds a single "..." and drops the rest, so a
    // drawing full of bad numbers does not flood the report.
    auto problem = [&](const std::string& what) {
        if (read.problems.size() < most)
            read.problems.push_back("line " + std::to_string(lineNumber) + ": " + what);
        else if (read.problems.size() == most)
            read.problems.push_back("...");
    };
    std::string_view codeLine;
    std::string_view value;
    bool ended = false;
    while (nextLine(codeLine)) {
        // Writers pad group codes with blanks, as in "  0", and from_chars does not skip them.
        const std::string_view codeText = trimView(codeLine);
        int code = 0;
        const auto [end, ec] =
            std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        if (ec != std::errc() || end != codeText.data() + codeText.size() || codeText.empty()) {
            problem("\"" + std::string(codeText.substr(0, 40)) + "\" is no group code");
            // After a line that is no code the pairing of codes and values is lost, and going on
            // would only report errors that follow from this one.
            return read;
        }
        if (!nextLine(value)) {
            problem("group " + std::to_string(code) + " has no value");
            return read;
        }
        ++read.groups;
        // By now lineNumber is that of the value line, so a message about a value points at the
        // value and not at its code.
        const std::string_view number = trimView(value);
        switch (carries(code)) {
        case Carries::Real:
            if (!parsesAsFiniteReal(number))
                problem("group " + std::to_string(code) + " holds \"" +
                        std::string(number.substr(0, 40)) + "\", no finite number");
            break;
        case Carries::Integer:
            if (!parsesAsInteger(number))
                problem("group " + std::to_string(code) + " holds \"" +
                        std::string(number.substr(0, 40)) + "\", no whole number");
            break;
        case Carries::Text:
            break;
        case Carries::Unknown:
            problem("group code " + std::to_string(code) + " is none of DXF's");
            break;
        }
        // Nothing after the EOF group is looked at.
        if (code == 0 && trimView(value) == "EOF") {
            ended = true;
            break;
        }
    }
    // Empty text ends up here as well, so an empty file is never reported as read.
    if (!ended)
        problem("the file ends without EOF");
    read.read = ended;
    return read;
}

StrictRead readGroupsStrictly(const fs::path& dxf, std::size_t most)
{
    // With an error code to fill, exists does not throw when the path cannot be examined; that
    // case counts as no drawing.
    std::error_code error;
    if (!fs::exists(dxf, error)) {
        StrictRead read;
        // judgeRun compares with this exact text to tell a missing drawing from a bad one. Change
        // both together.
        read.problems.push_back("no drawing was saved");
        return read;
    }
    return readGroupsStrictlyFromText(readText(dxf), most);
}

namespace {

// The processor time (user and system) and the resident size of a running process, from /proc.
struct ProcessCost {
    double cpuSeconds = 0;
    long residentKilobytes = 0;
};

// A file that cannot be opened, as when the process is gone, leaves its value at zero, so a failed
// look does not itself put a run over a positive bound.
ProcessCost costOf(pid_t pid)
{
    ProcessCost cost;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command's name in parentheses, which may hold blanks.
    const std::size_t close = text.rfind(')');
    // The last ')' is the one to look for, since the command's name may itself contain one.
    if (close != std::string::npos) {
        // Skipping ") " makes the first word read field 3, which is where the count below begins.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // Fields 3 onwards; utime and stime are fields 14 and 15.
        for (int n = 3; n <= 15 && fields >> field; ++n) {
            // Both times are in clock ticks: at 100 ticks a second, a utime of 150 and a stime of
            // 50 add up to 2 seconds.
            if (n == 14 || n == 15)
                cost.cpuSeconds +=
                    std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (startsWith(line, "VmRSS:"))
            cost.residentKilobytes = std::strtol(line.c_str() + 6, nullptr, 10);
    return cost;
}

// The head and the tail of a file that may have grown large.
std::string readBounded(const fs::path& path, std::size_t most = 256 * 1024)
{
    std::ifstream in(path, std::ios::binary);
    // A file that was not made reads as empty text.
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure; raising it to 0 keeps the conversion to an unsigned size from
    // yielding a huge number.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    // Beyond the limit, half of it is kept from each end. A file of 1048576 bytes with a limit of
    // 262144 gives 131072 from the start, 131072 from the end and a note of 786432 left out.
    if (size <= most) {
        std::string text(size, '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        return text;
    }
    std::string head(most / 2, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::string tail(most / 2, '\0');
    in.seekg(static_cast<std::streamoff>(size - tail.size()));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return head + "\n[... " + std::to_string(size - most) + " bytes left out ...]\n" + tail;
}

} // namespace

// Runs the program that TVX_CADHOST names; the bounds and the watching are in runLimitedProgram.
LimitedRun runLimited(const TempFolder& folder, const fs::path& home, const std::string& script,
                      const std::vector<std::string>& args, const Limits& limits)
{
    return runLimitedProgram(TVX_CADHOST, folder, home, script, args, limits);
}

// Starts the program in a process group of its own with its output going to files, looks at its
// cost every 20 milliseconds and kills it once it passes a bound. The final figures come from
// wait4 and are held against the bounds once more.
LimitedRun runLimitedProgram(const fs::path& program, const TempFolder& folder,
                             const fs::path& home, const std::string& script,
                             const std::vector<std::string>& args, const Limits& limits)
{
    const fs::path scriptFile = folder / "script.scr";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the child starts.
    std::ofstream(scriptFile, std::ios::binary) << script;
    std::vector<std::string> env = freshEnvironment(home);
    // envp points into these strings, and argp below into argv. Neither vector may change once the
    // pointers are taken.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(scriptFile.string());
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    // Both paths are made before the fork, because building a string allocates and the child must
    // not.
    const std::string outPath = (folder / "stdout.txt").string();
    const std::string errPath = (folder / "stderr.txt").string();
    // A backstop for the machine while the watch below samples: a run that allocates faster
    // than it is looked at meets the address space bound. Sanitized builds reserve terabytes of
    // address space for their shadow, so they are only watched.
    const bool sanitized = kInstrumentedMemory > 1.0;
    // Address space also counts what is mapped but never touched, so this bound is four times the
    // one on resident memory: 512 megabytes allow 2 gigabytes of addresses.
    const auto addressSpace = static_cast<rlim_t>(limits.megabytes) * 4 * 1024 * 1024;
    // Files beyond a gigabyte end the run (SIGXFSZ) rather than fill the disk.
    const rlim_t fileSize = static_cast<rlim_t>(1024) * 1024 * 1024;

    LimitedRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // Parent and child both call setpgid, so the group exists whichever of them runs first. The
    // limits set here stay in force across execve.
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::setpgid(0, 0);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!sanitized) {
            const rlimit as{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit fsize{fileSize, fileSize};
        ::setrlimit(RLIMIT_FSIZE, &fsize);
        // With standard input at /dev/null, a program that asks for input gets end of file instead
        // of waiting at a terminal.
        const int input = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Status 127 also stands for a failed execve; judgeRun reports it as a crash, since it is
        // neither 0 nor 1.
        if (input < 0 || out < 0 || err < 0)
            ::_exit(127);
        ::dup2(input, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // This has to return before the loop: wait4 on a pid of -1 would wait for any child of the
    // harness.
    if (pid < 0) {
        run.result.errors = "fork failed";
        return run;
    }
    ::setpgid(pid, pid);
    // In kilobytes, the unit of both VmRSS and ru_maxrss. The instrumented factors widen the
    // bounds for builds that need more memory and time.
    const double memoryBound = static_cast<double>(limits.megabytes) * 1024 * kInstrumentedMemory;
    const double cpuBound = limits.cpuSeconds * kInstrumentedTime;
    const double wallBound = limits.wallSeconds * kInstrumentedTime;
    int status = 0;
    struct rusage usage {};
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, and the child's pid once it
        // has ended and usage is filled.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || done < 0)
            break;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ProcessCost cost = costOf(pid);
        // The wall bound catches a run that sleeps or waits and so uses hardly any processor time.
        const bool overTime = cost.cpuSeconds > cpuBound || wall > wallBound;
        const bool overMemory = static_cast<double>(cost.residentKilobytes) > memoryBound;
        if (overTime || overMemory) {
            // Both flags may be set at once. The kill on -pid also reaches processes the program
            // started in its group, and the wait4 after it blocks until the child is gone, so that
            // status and usage are filled here too.
            run.overTime = overTime;
            run.overMemory = overMemory;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // On Linux ru_maxrss is the highest resident size in kilobytes, so it also shows a peak that
    // no look caught.
    run.result.peakKilobytes = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A signal is added to 128, as shells do: SIGKILL gives 137 and SIGSEGV 139. judgeRun relies
    // on this form.
    run.result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // What the run reached between two looks counts as well.
    if (static_cast<double>(run.result.peakKilobytes) > memoryBound)
        run.overMemory = true;
    // A run that ended by itself between two looks may still have used more processor time than
    // allowed.
    if (run.cpuSeconds > cpuBound)
        run.overTime = true;
    // The folder's random name might spell "inf"; what the run printed names it as <folder>.
    auto named = [&](std::string text) {
        const std::string path = folder.path().string();
        for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
            text.replace(at, path.size(), "<folder>");
        return text;
    };
    run.result.transcript = named(readBounded(outPath));
    run.result.errors = named(readBounded(errPath));
    return run;
}

const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Drew:
        return "drew";
    case Verdict::Refused:
        return "refused";
    case Verdict::OverTime:
        return "over time";
    case Verdict::OverMemory:
        return "over memory";
    case Verdict::Crashed:
        return "crashed";
    case Verdict::InternalError:
        return "internal error";
    case Verdict::Silent:
        return "failed without a reason";
    case Verdict::NoDrawing:
        return "no drawing saved";
    case Verdict::NotFinite:
        return "saved no finite number";
    case Verdict::PrintedNotFinite:
        return "printed nan or inf";
    case Verdict::Unsound:
        return "drawing the checker refuses";
    }
    return "?";
}

namespace {

// An error line of the script: "/tmp/.../script.scr:12: text".
struct ScriptError {
    std::size_t line = 0; // from 1
    std::string text;
};

std::vector<ScriptError> scriptErrors(const std::string& errors)
{
    static const std::regex pattern(R"(^(?:.*/)?script\.scr:(\d+): (.*)$)");
    std::vector<ScriptError> found;
    for (const std::string& line : splitLines(errors)) {
        std::smatch match;
        if (std::regex_match(line, match, pattern))
            found.push_back({std::stoul(match[1].str()), match[2].str()});
    }
    return found;
}

// A library's exception, or a bare failure, that went up to the host's command dispatch: the
// command did not refuse, it fell over.
bool isInternalError(const std::string& line)
{
    // The search finds these anywhere in the line. "Command X failed" counts only with a full stop
    // at the end of the line or with ": " and a cause after it.
    static const std::regex pattern(
        R"((Command \S+ failed(\.$|: ))|bad_alloc|bad_optional_access|bad_function_call|)"
        R"(bad_array_new_length|bad_variant_access|vector::|basic_string|map::at|\bsto[ifdl]\b|)"
        R"(terminate called|Assertion .* failed|runtime error:|AddressSanitizer|)"
        R"(LeakSanitizer|std::)");
    return std::regex_search(line, pattern);
}

// What follows a refusal without being one: lines skipped after a cancelled command, answers
// that found no dialog, the count of failures.
bool isConsequence(const std::string& text)
{
    // The last part covers a bare "LINE failed." or "LINE was cancelled": one word and no reason.
    // A line that goes on to say why does not match.
    static const std::regex pattern(
        R"((^".*" skipped \()|(was not used)|(^\S+ (failed|was cancelled)\.?$))");
    return std::regex_search(text, pattern);
}

// "nan" or "inf" as a printed number.
const std::regex& nonFiniteWord()
{
    // The characters on either side must not be letters or underscores, so "x=nan" and "-inf,"
    // match while "info" does not.
    static const std::regex pattern(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))");
    return pattern;
}

// judgeRun compares this count for a run with the count for the baseline's text.
std::size_t nonFiniteWords(const std::string& text)
{
    return static_cast<std::size_t>(std::distance(
        std::sregex_iterator(text.begin(), text.end(), nonFiniteWord()), std::sregex_iterator()));
}

// The first lines that print one.
std::string linesWithNonFiniteWords(const std::string& text)
{
    std::string lines;
    int count = 0;
    // The counter goes up only for lines that match, so the first three of those are kept wherever
    // they stand.
    for (const std::string& line : splitLines(text))
        if (std::regex_search(line, nonFiniteWord()) && count++ < 3)
            lines += line + "\n";
    return lines;
}

} // namespace

// The first verdict that fits wins, so the order matters. The bounds come first because a run
// killed for passing one has status 137 and would otherwise count as crashed. Drew and Refused are
// reached only after the error output, the drawing and the transcript have all passed.
Judgement judgeRun(const LimitedRun& run, const StrictRead& drawing, std::size_t changedLine,
                   const HostileValue& typed, const Baseline& baseline)
{
    const CadhostResult& result = run.result;
    auto tail = [](const std::string& text) {
        if (text.size() <= 600)
            return text;
        std::size_t from = text.size() - 600;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Skipping them keeps the cut from
        // starting in the middle of one, such as on the second byte of an umlaut.
        while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
            ++from;
        return "..." + text.substr(from);
    };
    if (run.overMemory)
        return {Verdict::OverMemory, std::to_string(result.peakKilobytes / 1024) + " MB"};
    if (run.overTime)
        return {Verdict::OverTime, std::to_string(run.cpuSeconds) + " s processor, " +
                                       std::to_string(result.seconds) + " s wall"};
    // This has to come before the test for a crash, which would take any status above 1.
    if (result.status == 128 + SIGXFSZ)
        return {Verdict::OverMemory, "a file beyond a gigabyte"};
    if (result.status != 0 && result.status != 1)
        return {Verdict::Crashed,
                "status " + std::to_string(result.status) + ": " + tail(result.errors)};
    // Such a line decides the verdict even if the run ended with status 0 and saved a drawing.
    for (const std::string& line : splitLines(result.errors))
        if (isInternalError(line))
            return {Verdict::InternalError, line};
    // Compares with the text that readGroupsStrictly puts in when the file is missing.
    if (!drawing.read && drawing.problems.size() == 1 &&
        drawing.problems.front() == "no drawing was saved")
        return {Verdict::NoDrawing, tail(result.errors)};
    // A save that had to leave out what holds a number that is no finite number: the drawing
    // read back is clean, but a command made what the host should have refused.
    for (const std::string& line : splitLines(result.errors))
        if (line.find("left out what holds a number that is no finite number") != std::string::npos)
            return {Verdict::NotFinite, tail(result.errors)};
    // All other trouble with the drawing gets this verdict as well, an unknown group code or a
    // missing EOF included; the joined problems say which it was.
    if (!drawing.read || !drawing.problems.empty()) {
        std::string problems;
        for (const std::string& p : drawing.problems)
            problems += p + "; ";
        return {Verdict::NotFinite, problems};
    }
    const std::string text(typed.text);
    // When nan or inf was typed, the transcript may simply repeat the input, so the words in it
    // prove nothing.
    const bool typedNonFinite =
        text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
    // The baseline is asked only when the run printed such a word, and only more of them than it
    // has make a finding.
    if (const std::size_t printed = typedNonFinite ? 0 : nonFiniteWords(result.transcript);
        printed > 0 && printed > nonFiniteWords(baseline()))
        return {Verdict::PrintedNotFinite, linesWithNonFiniteWords(result.transcript)};
    // Status 0 with nothing found above: the host took the value and saved a drawing with finite
    // numbers.
    if (result.status == 0)
        return {Verdict::Drew, {}};
    // Status 1: a reason at the changed line or after it. The lines before it ran as the row
    // runs unchanged, which ends with status 0.
    for (const ScriptError& error : scriptErrors(result.errors))
        if (error.line >= changedLine + 1 && !isConsequence(error.text))
            return {Verdict::Refused, "line " + std::to_string(error.line) + ": " + error.text};
    // The run failed, but each error from the changed line on was a mere consequence, or there was
    // none.
    return {Verdict::Silent, tail(result.errors)};
}

// The line counts from 1, as in the host's error messages, and the column from 0: a slot on line
// index 4 at column 3 gives "<row>/5:3/nan".
std::string Mutation::id() const
{
    return row->id() + "/" + std::to_string(slot.line + 1) + ":" + std::to_string(slot.begin) +
           "/" + value->name;
}

// Tries each hostile value in each slot of each row. The mutations keep pointers to the rows, so
// the vector passed in has to outlive the result and must not be changed meanwhile.
std::vector<Mutation> mutationsOf(const std::vector<tables::ScriptedRow>& rows, bool deduplicate)
{
    std::vector<Mutation> all;
    std::set<std::string> contexts;
    for (const tables::ScriptedRow& row : rows) {
        const std::string script = row.script();
        // Starts with the unchanged script, so putting "0" where "0" already stands is no
        // mutation. It also drops the second of two equal results, as when Enter replaces the same
        // point through its x and its y.
        std::set<std::string> scripts{script};
        for (const Slot& slot : findSlots(script))
            for (const HostileValue& value : hostileValues()) {
                Mutation m;
                m.row = &row;
                m.slot = slot;
                m.value = &value;
                m.script = replaceSlot(script, slot, value);
                if (!scripts.insert(m.script).second)
                    continue;
                // An empty answer or a word replaces a point's whole line: one context for all
                // of its coordinates.
                const bool whole =
                    (slot.kind == SlotKind::Answer || slot.kind == SlotKind::Coordinate) &&
                    (value.word || std::string_view(value.text).empty());
                // The column keeps apart the slots of one line, and the value's name keeps apart
                // what was typed there.
                const std::string key = slot.context + "\n" +
                                        (whole ? std::string() : std::to_string(slot.begin)) +
                                        "\n" + value.name;
                // Unlike scripts, contexts lasts over all rows: the same three lines in two rows
                // are tried once, in the row that comes first.
                if (deduplicate && !contexts.insert(key).second)
                    continue;
                all.push_back(std::move(m));
            }
    }
    return all;
}

// Runs one mutated script in a folder of its own, reads back what it saved and judges both. The
// judgement is replaced only if the independent check objects to a run that was no finding so far.
Outcome runMutation(const Mutation& mutation, const Limits& limits, const Baseline& baseline,
                    bool independent)
{
    TempFolder folder;
    const fs::path home = folder / "home";
    fs::create_directories(home);
    const fs::path out = folder / "hostile.dxf";
    const std::string script = tables::bringFiles(*mutation.row, folder.path(), mutation.script);
    std::vector<std::string> args{"-o", out.string()};
    if (!mutation.row->input.empty()) {
        args.push_back("-i");
        args.push_back(mutation.row->input.string());
    }
    const LimitedRun run = runLimited(folder, home, script, args, limits);
    // Read whatever the run's status was; if no file was written, the result says so and judgeRun
    // turns that into a verdict.
    const StrictRead drawing = readGroupsStrictly(out);
    Outcome outcome;
    outcome.judgement = judgeRun(run, drawing, mutation.slot.line, *mutation.value, baseline);
    // A run that is already a finding skips this check, so that its first and more telling verdict
    // stays.
    if (independent && !isFinding(outcome.judgement.verdict)) {
        const std::string said = independentCheck(out);
        if (!said.empty())
            outcome.judgement = {Verdict::Unsound, said};
    }
    outcome.seconds = run.result.seconds;
    outcome.cpuSeconds = run.cpuSeconds;
    outcome.peakKilobytes = run.result.peakKilobytes;
    outcome.status = run.result.status;
    const std::string& t = run.result.transcript;
    // The errors are kept as the run returned them, but only the last 4000 characters of the
    // transcript, where the end of the run shows.
    outcome.transcript = run.result.errors + "\n--- command line (end) ---\n" +
                         (t.size() > 4000 ? t.substr(t.size() - 4000) : t);
    return outcome;
}

} // namespace e2e::hostile
