// Reading and writing the ".txk" files of standard texts.
#include "plantools/drafting/commands/StandardTexts.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/TextCodec.h"

#include "platform/win/TextConv.h"

#include <algorithm>
#include <fstream>
#include <strings.h>

namespace fs = std::filesystem;

namespace plantools::drafting {
namespace {

// Loads and saves the standard texts of one trade and keeps such a list in sorted order. Reading
// checks the header, skips ahead to the start mark and then turns each line from Windows-1252 into
// UTF-8 until the end mark or the end of the file. Writing builds the same frame in memory and
// hands it over as one string. Neither direction sorts, so the order in the file is the order of
// the list; inserting a text relies on a list already sorted with the same comparison.
constexpr const char* kHeader = "Tarvex Desktop Standardtexte";
// Must equal the length of kHeader (6 + 1 + 7 + 1 + 13 = 28): the reader compares just this many
// characters and accepts whatever follows them on the line.
constexpr std::size_t kHeaderLength = 28;
constexpr const char* kStart = "STDT:";
constexpr const char* kEnd = "ENDE_STDT:";
// A line longer than this is no standard text a palette wrote: it is cut, so that a damaged
// file cannot make the list take any amount of memory.
constexpr std::size_t kMaxLine = 4096;

std::string fromCp1252(const std::string& raw)
{
    std::string out;
    for (unsigned char c : raw)
        host::dxf::appendUtf8(out, host::dxf::cp1252ToUnicode(c));
    return out;
}

// Decodes one code point at a time and writes one byte for it, "?" when the character set has
// none. The euro sign E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC, which the table lookup below
// finds at byte 0x80.
std::string toCp1252(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        std::size_t len = 1;
        // The length tests keep the reads of the following bytes inside the string.
        if (c >= 0xF0 && i + 3 < utf8.size()) {
            len = 4;
            cp = ((c & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) |
                 ((utf8[i + 2] & 0x3Fu) << 6) | (utf8[i + 3] & 0x3Fu);
        } else if (c >= 0xE0 && i + 2 < utf8.size()) {
            len = 3;
            cp = ((c & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3Fu);
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            len = 2;
            cp = ((c & 0x1Fu) << 6) | (utf8[i + 1] & 0x3Fu);
        }
        i += len;
        char byte = '?';
        // These ranges have the same numbers in both character sets; the 32 bytes between them are
        // looked up backwards through the table that reading uses.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            byte = static_cast<char>(cp);
        else
            for (int b = 0x80; b < 0xA0; ++b)
                if (host::dxf::cp1252ToUnicode(static_cast<unsigned char>(b)) == cp)
                    byte = static_cast<char>(b);
        out += byte;
    }
    return out;
}

// One line without its line end; false at the end of the file.
bool readLine(std::istream& in, std::string& line)
{
    line.clear();
    char c;
    bool any = false;
    while (in.get(c)) {
        // Set even by a lone line end, so that an empty line is told apart from the end of the
        // file.
        any = true;
        if (c == '\n')
            break;
        // The rest of an overlong line is still read, only not kept, so the next call starts at
        // the next line.
        if (line.size() < kMaxLine)
            line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    const std::string la = win::toLowerCase(a), lb = win::toLowerCase(b);
    // Texts that differ only in case still get a fixed order: "Bad" comes before "bad" because "B"
    // is the smaller byte.
    return la != lb ? la < lb : a < b;
}

} // namespace

void insertStandardText(std::vector<std::string>& texts, const std::string& text)
{
    // The place after all equal texts; a duplicate is kept, not dropped.
    texts.insert(std::upper_bound(texts.begin(), texts.end(), text, lessNoCase), text);
}

void sortStandardTexts(std::vector<std::string>& texts)
{
    std::stable_sort(texts.begin(), texts.end(), lessNoCase);
}

std::string standardTextFileName(const std::string& abbreviation)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"H", "Heizung"},     {"S", "Sanitaer"}, {"L", "Lueftung"}, {"E", "Elektro"},
        {"A", "Architektur"}, {"G", "Gas"},      {"K", "Kaelte"},   {"B", "Brandschutz"},
    };
    for (const auto& [key, name] : kNames)
        if (abbreviation == key)
            return name;
    return {};
}

std::optional<fs::path> findStandardTextFile(const fs::path& folder,
                                             const std::string& abbreviation,
                                             const std::string& designation)
{
    // With an error code a folder that cannot be read counts as "no such file" instead of
    // throwing.
    std::error_code ec;
    const std::string byKey = standardTextFileName(abbreviation);
    if (!byKey.empty() && fs::is_regular_file(folder / (byKey + ".txk"), ec))
        return folder / (byKey + ".txk");
    if (!designation.empty() && fs::is_regular_file(folder / (designation + ".txk"), ec))
        return folder / (designation + ".txk");
    return std::nullopt;
}

std::optional<std::vector<std::string>> readStandardTexts(const fs::path& path, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A palette's list holds tens or hundreds of texts; a file far beyond is no such list and
    // would keep the palette busy for seconds with every opening.
    std::error_code ec;
    // When the size cannot be found out, reading goes on and the limit on the number of texts
    // still holds.
    if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > kMaxStandardTextBytes) {
        if (why)
            *why =
                "Die Datei ist größer als " + std::to_string(kMaxStandardTextBytes >> 20) + " MB.";
        return std::nullopt;
    }
    std::vector<std::string> texts;
    std::string line;
    if (!readLine(in, line) || line.size() < kHeaderLength ||
        strncasecmp(line.c_str(), kHeader, kHeaderLength) != 0)
        return texts;
    bool started = false;
    // Lines between header and start mark are skipped; the mark must be the whole line, while the
    // end mark below need only begin its line.
    while (readLine(in, line))
        if (line == kStart) {
            started = true;
            break;
        }
    if (!started)
        return texts;
    while (readLine(in, line)) {
        if (line.rfind(kEnd, 0) == 0)
            break;
        // Tested before adding: a list of exactly 100000 texts is read, one more refuses the file.
        if (texts.size() == kMaxStandardTexts) {
            if (why)
                *why = "Die Liste hat mehr als " + std::to_string(kMaxStandardTexts) + " Texte.";
            return std::nullopt;
        }
        texts.push_back(fromCp1252(line));
    }
    return texts;
}

bool writeStandardTexts(const fs::path& path, const std::vector<std::string>& texts)
{
    std::error_code ec;
    // A failure here is not reported by itself; the result of the write below decides.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // Replaced whole, so that a failed write keeps the old texts.
    std::string content = std::string(kHeader) + "\r\n" + kStart + "\r\n";
    for (const std::string& text : texts)
        content += toCp1252(text) + "\r\n";
    content += std::string(kEnd) + "\r\n";
    return host::dxf::writeFileAtomically(path, content).ok();
}

} // namespace plantools::drafting
