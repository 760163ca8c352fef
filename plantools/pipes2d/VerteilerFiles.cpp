// Manifold files: the writer and the reader agree field by field.
#include "plantools/pipes2d/VerteilerFiles.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/internal/CodePageText.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/win/WinPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

namespace pp = plantools::pipes2d;
using pp::internal::fromCodePage;
using pp::internal::toCodePage;

namespace {

// A line is read in pieces of at most this many characters, line break included.
constexpr std::size_t kMaxFileLine = 259;
constexpr std::size_t kMaxName = 79;
constexpr int kManifoldFields = 16;
constexpr int kSocketFields = 5;
constexpr int kSlotFields = 6;

template <typename... Args> std::string formatFiles(const char* pattern, Args... args)
{
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    std::string out(static_cast<std::size_t>(size), '\0');
    std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

bool hasColon(const CString& name)
{
    return name.str().find(':') != std::string::npos;
}

// The lines of a file as the C runtime's line reader gives them: each with its line break, a
// longer line in pieces.
class LineReader {
public:
    explicit LineReader(std::istream& in) : m_in(in) {}

    std::optional<std::string> next()
    {
        std::string line;
        char c = 0;
        while (line.size() < kMaxFileLine && m_in.get(c)) {
            line += c;
            if (c == '\n')
                break;
        }
        if (line.empty())
            return std::nullopt;
        if (m_lineEnded)
            ++m_lineNo;
        m_lineEnded = line.back() == '\n';
        return line;
    }
    // The file's line of the piece `next` gave last, from 1.
    int lineNo() const { return m_lineNo; }

private:
    std::istream& m_in;
    int m_lineNo = 0;
    bool m_lineEnded = true;
};

std::string withoutLineBreak(const std::string& line)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

bool isLine(const std::string& line, const char* text)
{
    return line.size() > withoutLineBreak(line).size() && withoutLineBreak(line) == text;
}

bool isLineNoCase(const std::string& line, const char* text)
{
    std::string a = withoutLineBreak(line), b = text;
    if (line.size() == a.size() || a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The ':' separated fields of a line (UTF-8), counted from 0 here; the empty rest after a final
// ':' is no field.
std::vector<std::string> fieldsOf(const std::string& line)
{
    const std::string text = fromCodePage(withoutLineBreak(line));
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        if (colon == std::string::npos) {
            if (start < text.size())
                fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

// The fields of a line with the line's number in the file.
struct ParsedLine {
    std::vector<std::string> fields;
    int lineNo = 0;
};

struct ParsedSocket {
    std::vector<std::string> fields;
    int lineNo = 0;
    std::vector<ParsedLine> slots;
};

struct ParsedFile {
    std::vector<ParsedLine> manifoldLines;
    std::vector<ParsedLine> distanceLines;
    std::vector<ParsedLine> heightLines;
    std::vector<ParsedSocket> sockets;
};

std::string refusalText(const char* reason)
{
    return pp::pipeTranslate(reason);
}

// The socket blocks after "STUTZEN:"; nullopt with the reason when the list is refused.
std::optional<std::string> parseSockets(LineReader& reader, ParsedFile& file)
{
    for (;;) {
        const auto head = reader.next();
        if (!head)
            return refusalText("Die Verteilerdatei ist unvollständig.");
        if (isLineNoCase(*head, "ENDE_STUTZEN:"))
            return std::nullopt;
        if (static_cast<int>(file.sockets.size()) == kVerteilerStutzen)
            return refusalText("Die Verteilerdatei enthält mehr als 32 Stutzen.");
        ParsedSocket socket;
        socket.fields = fieldsOf(*head);
        socket.lineNo = reader.lineNo();
        if (static_cast<int>(socket.fields.size()) > kSocketFields)
            return refusalText("Ein Name in der Verteilerdatei enthält ':'.");
        const auto list = reader.next();
        if (!list || !isLine(*list, "BAUTEILE:")) {
            // A socket without its component list ends the sockets; it keeps its own line.
            file.sockets.push_back(std::move(socket));
            return list ? std::nullopt
                        : std::optional(refusalText("Die Verteilerdatei ist unvollständig."));
        }
        for (;;) {
            const auto line = reader.next();
            if (!line)
                return refusalText("Die Verteilerdatei ist unvollständig.");
            if (isLineNoCase(*line, "ENDE_BAUTEILE:"))
                break;
            if (static_cast<int>(socket.slots.size()) == kStutzenLevels)
                return refusalText("Ein Stutzen der Verteilerdatei hat mehr als 8 Bauteile.");
            auto fields = fieldsOf(*line);
            if (static_cast<int>(fields.size()) > kSlotFields)
                return refusalText("Ein Name in der Verteilerdatei enthält ':'.");
            socket.slots.push_back({std::move(fields), reader.lineNo()});
        }
        file.sockets.push_back(std::move(socket));
    }
}

std::optional<std::string> parse(std::istream& in, ParsedFile& file)
{
    LineReader reader(in);
    while (const auto line = reader.next()) {
        if (isLine(*line, "VERTEILER:")) {
            const auto manifold = reader.next();
            if (!manifold)
                return refusalText("Die Verteilerdatei ist unvollständig.");
            auto fields = fieldsOf(*manifold);
            if (static_cast<int>(fields.size()) > kManifoldFields)
                return refusalText("Ein Name in der Verteilerdatei enthält ':'.");
            file.manifoldLines.push_back({std::move(fields), reader.lineNo()});
        } else if (line->rfind("STUTZENABST\xC4NDE", 0) == 0) {
            file.distanceLines.push_back({fieldsOf(*line), reader.lineNo()});
        } else if (line->rfind("SPINDELH\xD6HEN", 0) == 0) {
            file.heightLines.push_back({fieldsOf(*line), reader.lineNo()});
        } else if (isLine(*line, "STUTZEN:")) {
            return parseSockets(reader, file);
        }
    }
    return refusalText("Die Verteilerdatei enthält keine Stutzenliste.");
}

int fieldInt(const std::string& field)
{
    return std::atoi(field.c_str());
}

double toDouble(const std::string& field)
{
    std::istringstream in(field);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return in.fail() ? 0.0 : value;
}

// What a number field of the file may hold. Lengths are millimetres; a manifold longer or higher
// than 100 m, a DN or PN beyond 10000 or more consoles than socket distances is no manifold the
// drawing can make, and a larger value would overflow the drawing's whole-millimetre arithmetic.
struct FieldRange {
    std::size_t field; // from 1
    double min, max;
    bool whole;
};

constexpr double kMaxLength = 100000.0;
constexpr double kMaxSize = 10000.0;
constexpr double kMaxLoad = 1.0e9;
constexpr double kAnyInt = 2147483647.0;

constexpr FieldRange kManifoldRanges[] = {
    {2, 0, 2, true},
    {3, 0, kVerteilerTypeRows - 1, true},
    {4, 0, kMaxSize, true},
    {5, 0, kMaxSize, true},
    {6, 0, kMaxLength, true},
    {7, 0, kMaxLength, true},
    {8, 0, kMaxSize, true},
    {9, -kMaxLoad, kMaxLoad, false},
    {10, -kMaxLoad, kMaxLoad, false},
    {11, -kMaxLoad, kMaxLoad, false},
    {12, -kMaxLoad, kMaxLoad, false},
    {13, -kMaxLength, kMaxLength, true},
    {14, -kMaxLength, kMaxLength, false},
    {15, -kAnyInt - 1, kAnyInt, true},
    {16, 0, kVerteilerStutzen + 2, true},
};
constexpr FieldRange kSocketRanges[] = {
    {2, 0, kMaxSize, true},
    {3, 0, kMaxSize, true},
    {4, -kMaxLoad, kMaxLoad, false},
    {5, -kAnyInt - 1, kAnyInt, true},
};
constexpr FieldRange kSlotRanges[] = {
    {2, 0, kMaxSize, true},
    {3, 0, kMaxSize, true},
    {4, -kMaxLength, kMaxLength, true},
    {5, -kAnyInt - 1, kAnyInt, true},
    {6, -kAnyInt - 1, kAnyInt, true},
};

// The value a field stands for as the reader takes it: whole fields as the C runtime's atoi
// reads them (without its overflow), the others as decimal numbers; a text that is no number
// stands for 0.
double fieldValue(const std::string& field, bool whole)
{
    if (!whole)
        return toDouble(field);
    const char* p = field.c_str();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    double value = 0.0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) && value < 1e300; ++p)
        value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

std::optional<std::string> checkFields(const std::vector<std::string>& fields, int lineNo,
                                       std::span<const FieldRange> ranges)
{
    for (const FieldRange& r : ranges) {
        if (r.field > fields.size())
            continue;
        const double v = fieldValue(fields[r.field - 1], r.whole);
        if (!(v >= r.min && v <= r.max))
            return formatFiles(
                pp::pipeTranslate("Zeile %d: Feld %d (\"%s\") liegt nicht zwischen %.10g "
                                  "und %.10g.")
                    .c_str(),
                lineNo, static_cast<int>(r.field), fields[r.field - 1].c_str(), r.min, r.max);
    }
    return std::nullopt;
}

// Every number the file gives within what a manifold can be; the reason for the first one out.
std::optional<std::string> checkValues(const ParsedFile& file)
{
    for (const ParsedLine& line : file.manifoldLines)
        if (auto problem = checkFields(line.fields, line.lineNo, kManifoldRanges))
            return problem;
    for (const auto* lines : {&file.distanceLines, &file.heightLines}) {
        const bool whole = lines == &file.distanceLines;
        for (const ParsedLine& line : *lines) {
            std::vector<FieldRange> ranges;
            for (std::size_t k = 2; k <= line.fields.size() && k <= 35; ++k)
                ranges.push_back({k, -kMaxLength, kMaxLength, whole});
            if (auto problem = checkFields(line.fields, line.lineNo, ranges))
                return problem;
        }
    }
    for (const ParsedSocket& socket : file.sockets) {
        if (auto problem = checkFields(socket.fields, socket.lineNo, kSocketRanges))
            return problem;
        for (const ParsedLine& slot : socket.slots)
            if (auto problem = checkFields(slot.fields, slot.lineNo, kSlotRanges))
                return problem;
    }
    return std::nullopt;
}

CString toName(const std::string& field)
{
    std::string name = field.substr(0, kMaxName);
    return CString(name);
}

// Field k (from 1) into the value when the line has it.
template <typename T, typename Convert>
void take(const std::vector<std::string>& fields, std::size_t k, T& value, Convert convert)
{
    if (k >= 1 && k <= fields.size())
        value = convert(fields[k - 1]);
}

void applyManifoldLine(tVerteilerAufbau& a, const std::vector<std::string>& f)
{
    take(f, 1, a.kindName, toName);
    take(f, 2, a.kind, fieldInt);
    take(f, 3, a.typeRow, fieldInt);
    take(f, 4, a.bodyDn, fieldInt);
    take(f, 5, a.pn, fieldInt);
    take(f, 6, a.compactWidth, fieldInt);
    take(f, 7, a.compactHeight, fieldInt);
    take(f, 8, a.largestDn, fieldInt);
    take(f, 9, a.load, toDouble);
    take(f, 10, a.capacity, toDouble);
    take(f, 11, a.spread, toDouble);
    take(f, 12, a.velocity, toDouble);
    take(f, 13, a.consoleHeight, fieldInt);
    take(f, 14, a.spindleHeight, toDouble);
    take(f, 15, a.fixedRaster, fieldInt);
    take(f, 16, a.consoleCount, fieldInt);
}

void applySocket(tVerteilerStutzen& socket, const ParsedSocket& parsed)
{
    const auto& f = parsed.fields;
    take(f, 1, socket.name, toName);
    take(f, 2, socket.dn, fieldInt);
    take(f, 3, socket.pn, fieldInt);
    take(f, 4, socket.load, toDouble);
    take(f, 5, socket.isReturn, fieldInt);
    const auto& kinds = initVerteilerBauteile();
    for (std::size_t level = 0; level < parsed.slots.size(); ++level) {
        tStutzenBauteil& slot = socket.slots[level];
        const auto& s = parsed.slots[level].fields;
        take(s, 1, slot.name, toName);
        for (const tVerteilerBauteilDaten& row : kinds)
            if (row.name == slot.name) {
                slot.kind = row.kind;
                break;
            }
        take(s, 2, slot.dn, fieldInt);
        take(s, 3, slot.pn, fieldInt);
        take(s, 4, slot.length, fieldInt);
        take(s, 5, slot.reserved, fieldInt);
        take(s, 6, slot.noFitting, fieldInt);
    }
    // An empty slot among those read becomes a pipe piece of the size of the (empty) level above
    // them. A socket of all 8 levels has no level above: its empty slots become the same pieces
    // of DN 0, or a full socket would keep an empty slot that the next save leaves out, moving
    // the slots above it down a level, and the file would change at every save.
    const int read = static_cast<int>(parsed.slots.size());
    if (read < kStutzenLevels) {
        fillStutzenGaps(socket, read);
        return;
    }
    const tVerteilerBauteilDaten& pipe = kinds[1];
    for (tStutzenBauteil& slot : socket.slots)
        if (slot.kind == kBauteilLeer) {
            slot.name = pipe.name;
            slot.kind = pipe.kind;
            slot.dn = slot.pn = 0;
        }
}

} // namespace

bool writeVerText(tVerteilerAufbau& a, std::string& out)
{
    const CString free = unbenannt();
    for (const tVerteilerStutzen& socket : a.sockets)
        if (!isStutzenFree(socket) && hasColon(socket.name))
            return false;
    if (hasColon(a.kindName))
        return false;

    std::string text = "VERTEILER:\n";
    text += formatFiles("%s:%d:%d:%d:%d:%d:%d:%d:%.2f:%.2f:%.2f:%.2f:%d:%.2f:%d:%d\n",
                        a.kindName.str().c_str(), a.kind, a.typeRow, a.bodyDn, a.pn, a.compactWidth,
                        a.compactHeight, a.largestDn, a.load, a.capacity, a.spread, a.velocity,
                        a.consoleHeight, a.spindleHeight, a.fixedRaster, a.consoleCount);
    text += "STUTZENABSTÄNDE:";
    // The sockets the file lists, free ones left out: counting only the leading used sockets
    // gave fewer distances than sockets whenever a free socket stood before a used one, and the
    // next save of the same file then wrote more.
    const int n = static_cast<int>(
        std::count_if(a.sockets.begin(), a.sockets.end(),
                      [](const tVerteilerStutzen& socket) { return !isStutzenFree(socket); }));
    for (int i = 0; i < n + 2 && i < static_cast<int>(a.distances.size()); ++i)
        text += formatFiles("%d:", a.distances[i]);
    text += "\nSPINDELHÖHEN:";
    for (double height : a.levelHeights)
        text += formatFiles("%.2f:", height);
    text += "\nSTUTZEN:\n";
    for (tVerteilerStutzen& socket : a.sockets) {
        if (isStutzenFree(socket))
            continue;
        fillStutzenGaps(socket, -1);
        text += formatFiles("%s:%d:%d:%.2f:%d\n", socket.name.str().c_str(), socket.dn, socket.pn,
                            socket.load, socket.isReturn);
        text += "BAUTEILE:\n";
        for (const tStutzenBauteil& slot : socket.slots)
            if (slot.name != free)
                text += formatFiles("%s:%d:%d:%d:%d:%d\n", slot.name.str().c_str(), slot.dn,
                                    slot.pn, slot.length, slot.reserved, slot.noFitting);
        text += "ENDE_BAUTEILE:\n";
    }
    text += "ENDE_STUTZEN:\nENDE_VERTEILER:\n";
    out = toCodePage(text);
    return true;
}

bool writeVerFile(tVerteilerAufbau& a, const CString& path)
{
    std::string text;
    if (!writeVerText(a, text))
        return false;
    // A write that fails keeps the file that was there.
    return host::dxf::writeFileAtomically(win::toNativePath(path.str()), text).ok();
}

bool readVerFile(tVerteilerAufbau& a, const CString& path, std::string* refusal)
{
    std::ifstream in(win::toNativePath(path.str()), std::ios::binary);
    if (!in)
        return false;
    return readVerStream(a, in, refusal);
}

bool readVerStream(tVerteilerAufbau& a, std::istream& in, std::string* refusal)
{
    // The whole file is read before anything is taken: a refused file changes nothing.
    ParsedFile file;
    std::optional<std::string> reason = parse(in, file);
    if (!reason)
        reason = checkValues(file);
    if (reason) {
        if (refusal)
            *refusal = *reason;
        return false;
    }
    resetVerteilerAufbau(a);
    for (const auto& line : file.manifoldLines)
        applyManifoldLine(a, line.fields);
    for (const auto& line : file.distanceLines)
        for (std::size_t k = 1; k < line.fields.size() && k <= a.distances.size(); ++k)
            a.distances[k - 1] = fieldInt(line.fields[k]);
    for (const auto& line : file.heightLines)
        for (std::size_t k = 1; k < line.fields.size() && k <= a.levelHeights.size(); ++k)
            a.levelHeights[k - 1] = toDouble(line.fields[k]);
    for (std::size_t i = 0; i < file.sockets.size(); ++i)
        applySocket(a.sockets[i], file.sockets[i]);
    return true;
}
