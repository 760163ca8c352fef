#include "platform/basekit/excel/XlsxBook.h"

#include "platform/basekit/excel/SheetLibraries.h"
#include "platform/host/dxf/AtomicFile.h"
#include "platform/win/WinPaths.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <unistd.h>

namespace basekit::excel {

namespace {

// A workbook part larger than this is refused: a hostile zip may claim or inflate to anything.
// A small zip can still hold many parts that each inflate to nearly that, so the parts of one
// workbook together are bounded as well.
constexpr std::size_t kXlsxMaxPartBytes = 64u << 20;
constexpr std::size_t kXlsxMaxBookBytes = 256u << 20;
constexpr std::size_t kXlsxMaxFileBytes = 128u << 20;
// More cells than this are refused rather than held in memory.
constexpr std::size_t kXlsxMaxCells = 4000000;
// No workbook uses more texts than it has cells. An empty text costs a few bytes zipped but a
// whole entry once parsed, so the texts are counted before their part is parsed.
constexpr std::size_t kXlsxMaxSharedStrings = kXlsxMaxCells;
constexpr int kXlsxMaxWidthRun = 1024;
// A text of the shared table is copied into every cell that names it: a small file can name one
// huge text from thousands of cells. The texts the cells get are counted before each copy.
constexpr std::size_t kXlsxMaxCellTextBytes = 128u << 20;
// A part is parsed whole, and its tree costs many times its bytes (a node per element and per
// text, a record per attribute): the elements and attributes of a part are counted before it is
// parsed, so that a part of a few million empty cells is refused instead of taking gigabytes.
constexpr std::size_t kXlsxMaxPartNodes = 3000000;

// Excel's standard palette, colour index 1 first.
constexpr std::uint32_t kXlsxPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

tvx::Status xlsxFailure(const std::string& message)
{
    return tvx::Status::failure(1, message);
}

std::string xlsxMegabytes(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

tvx::Status xlsxTextsTooLarge()
{
    return xlsxFailure("Die Texte der Zellen sind zusammen größer als " +
                       xlsxMegabytes(kXlsxMaxCellTextBytes) + ".");
}

enum class XlsxPartRead { Missing, Read, TooLarge, Broken };

// Where the parts of a workbook come from: its zip, or parts already unpacked. A part of more
// than `limit` bytes is not read whole; a broken one sets `error`.
using XlsxPartSource = std::function<XlsxPartRead(const std::string& name, std::size_t limit,
                                                  std::string& out, std::string& error)>;

// The parts of one workbook as the reader asks for them: each part at most once (sheets that
// share a part would have it inflated and parsed again for each), none beyond
// kXlsxMaxPartBytes and all of them together not beyond kXlsxMaxBookBytes.
class XlsxParts {
public:
    explicit XlsxParts(XlsxPartSource source) : m_source(std::move(source)) {}

    // False when there is no such part; a part refused sets `error`.
    bool operator()(const std::string& name, std::string& out, std::string& error)
    {
        std::string key = name;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!m_read.insert(key).second) {
            error = "Der Teil \"" + name + "\" wird mehrfach verwendet.";
            return true;
        }
        const std::size_t left = kXlsxMaxBookBytes - m_total;
        out.clear();
        switch (m_source(name, std::min(kXlsxMaxPartBytes, left), out, error)) {
        case XlsxPartRead::Missing:
            return false;
        case XlsxPartRead::TooLarge:
            error = left < kXlsxMaxPartBytes
                        ? "Die Teile der Arbeitsmappe sind entpackt zusammen größer als " +
                              xlsxMegabytes(kXlsxMaxBookBytes) + " (bei \"" + name + "\")."
                        : "Der Teil \"" + name + "\" ist entpackt größer als " +
                              xlsxMegabytes(kXlsxMaxPartBytes) + ".";
            return true;
        case XlsxPartRead::Broken:
        case XlsxPartRead::Read:
            break;
        }
        m_total += out.size();
        return true;
    }

private:
    XlsxPartSource m_source;
    std::set<std::string> m_read;
    std::size_t m_total = 0;
};

struct XlsxZipCloser {
    // Only archives opened through the loaded library exist, so it is there to close them.
    void operator()(zip_t* zip) const { zipApi()->discard(zip); }
};
using XlsxZip = std::unique_ptr<zip_t, XlsxZipCloser>;

// The part's bytes from the archive, inflated no further than `limit`.
XlsxPartRead xlsxReadPart(const ZipApi& z, zip_t* zip, const std::string& name, std::size_t limit,
                          std::string& out, std::string& error)
{
    const zip_int64_t index = z.name_locate(zip, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return XlsxPartRead::Missing;
    // A part that says it is too large is refused before it is inflated; one that claims less
    // than it holds is still stopped at the limit below.
    zip_stat_t stat;
    z.stat_init(&stat);
    if (z.stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) && stat.size > limit)
        return XlsxPartRead::TooLarge;
    // Grown to the size the part declares at once: doubling up to it would hold twice as much.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size <= limit)
        out.reserve(static_cast<std::size_t>(stat.size));
    zip_file_t* file = z.fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        error = "Der Teil \"" + name + "\" kann nicht gelesen werden.";
        return XlsxPartRead::Broken;
    }
    XlsxPartRead result = XlsxPartRead::Read;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = z.fread(file, buffer, sizeof buffer);
        if (got < 0) {
            error = "Der Teil \"" + name + "\" ist beschädigt.";
            result = XlsxPartRead::Broken;
            break;
        }
        if (got == 0)
            break;
        if (out.size() + static_cast<std::size_t>(got) > limit) {
            result = XlsxPartRead::TooLarge;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    z.fclose(file);
    return result;
}

const char* xlsxLocalName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool xlsxIs(const pugi::xml_node& node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(xlsxLocalName(node.name()), local) == 0;
}

pugi::xml_node xlsxChild(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (xlsxIs(c, local))
            return c;
    return {};
}

pugi::xml_attribute xlsxAttr(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(xlsxLocalName(a.name()), local) == 0)
            return a;
    return {};
}

// All text of the node's <t> descendants, phonetic runs left out. Runs inside runs are walked
// without recursion: a hostile file nests them a million deep.
void xlsxCollectText(const pugi::xml_node& node, std::string& out)
{
    pugi::xml_node c = node.first_child();
    while (c) {
        if (xlsxIs(c, "t")) {
            out += c.child_value();
        } else if (xlsxIs(c, "r") && c.first_child()) {
            c = c.first_child();
            continue;
        }
        // On to the next sibling, climbing out of the runs that are done.
        while (!c.next_sibling() && c.parent() != node)
            c = c.parent();
        c = c.next_sibling();
    }
}

// How many elements of that local name the XML text holds, counted no further than `limit`+1:
// a cheap count of what parsing the text would make, in one pass over it.
std::size_t xlsxCountElements(const std::string& xml, const char* local, std::size_t limit)
{
    const std::size_t length = std::strlen(local);
    std::size_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string::npos && count <= limit;
         at = xml.find('<', at + 1)) {
        std::size_t start = at + 1;
        std::size_t end = start;
        while (end < xml.size() && std::strchr(" \t\r\n/><", xml[end]) == nullptr)
            ++end;
        for (std::size_t i = start; i < end; ++i)
            if (xml[i] == ':')
                start = i + 1;
        if (end - start == length && xml.compare(start, length, local) == 0)
            ++count;
    }
    return count;
}

// What parsing the XML text would make, counted in one pass: its elements and attributes (the
// equals signs inside tags), no further than `limit`+1.
std::size_t xlsxCountNodes(const std::string& xml, std::size_t limit)
{
    std::size_t count = 0;
    bool inTag = false;
    for (std::size_t at = 0; at < xml.size() && count <= limit; ++at) {
        const char ch = xml[at];
        if (ch == '<') {
            const char next = at + 1 < xml.size() ? xml[at + 1] : '\0';
            inTag = next != '/' && next != '?' && next != '!';
            if (inTag)
                ++count;
        } else if (ch == '>') {
            inTag = false;
        } else if (ch == '=' && inTag) {
            ++count;
        }
    }
    return count;
}

bool xlsxParseXml(const std::string& bytes, pugi::xml_document& doc)
{
    return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
}

tvx::Status xlsxCheckNodes(const std::string& bytes, const std::string& part)
{
    if (xlsxCountNodes(bytes, kXlsxMaxPartNodes) > kXlsxMaxPartNodes)
        return xlsxFailure("Der Teil \"" + part + "\" hat mehr als " +
                           std::to_string(kXlsxMaxPartNodes) + " Elemente und Attribute.");
    return tvx::success();
}

// The part a relationship leads to, from the folder of the part that holds it.
std::string xlsxResolveTarget(const std::string& folder, const std::string& target)
{
    if (!target.empty() && target.front() == '/')
        return target.substr(1);
    std::string base = folder;
    std::string rest = target;
    while (rest.compare(0, 3, "../") == 0) {
        rest.erase(0, 3);
        if (!base.empty())
            base.pop_back();
        const std::size_t slash = base.rfind('/');
        base = slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    }
    return base + rest;
}

struct XlsxRelation {
    std::string id;
    std::string type;
    std::string target;
};

std::vector<XlsxRelation> xlsxRelations(XlsxParts& source, const std::string& part,
                                        std::string& error)
{
    std::vector<XlsxRelation> out;
    const std::size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    std::string bytes;
    if (!source(folder + "_rels/" + file + ".rels", bytes, error) || !error.empty())
        return out;
    if (tvx::Status st = xlsxCheckNodes(bytes, folder + "_rels/" + file + ".rels"); !st) {
        error = st.error().message;
        return out;
    }
    pugi::xml_document doc;
    if (!xlsxParseXml(bytes, doc)) {
        error = "Die Verweise von \"" + part + "\" sind kein XML.";
        return out;
    }
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling())
        if (xlsxIs(r, "Relationship"))
            out.push_back({xlsxAttr(r, "Id").value(), xlsxAttr(r, "Type").value(),
                           xlsxResolveTarget(folder, xlsxAttr(r, "Target").value())});
    return out;
}

bool xlsxEndsWith(const std::string& text, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The fill of each cell format (xf) of the styles part.
std::vector<std::uint32_t> xlsxFormatFills(const pugi::xml_document& styles)
{
    const pugi::xml_node root = styles.document_element();
    std::vector<std::uint32_t> fills;
    for (pugi::xml_node f = xlsxChild(xlsxChild(root, "fills"), "fill"); f; f = f.next_sibling()) {
        if (!xlsxIs(f, "fill"))
            continue;
        std::uint32_t colour = kNoFill;
        const pugi::xml_node pattern = xlsxChild(f, "patternFill");
        const std::string type = xlsxAttr(pattern, "patternType").value();
        const pugi::xml_node fg = xlsxChild(pattern, "fgColor");
        if (pattern && !type.empty() && type != "none" && fg) {
            if (pugi::xml_attribute rgb = xlsxAttr(fg, "rgb")) {
                const std::string text = rgb.value();
                char* end = nullptr;
                const unsigned long value = std::strtoul(text.c_str(), &end, 16);
                if (end && *end == '\0' && !text.empty())
                    colour = static_cast<std::uint32_t>(value & 0xFFFFFFu);
            } else if (pugi::xml_attribute indexed = xlsxAttr(fg, "indexed")) {
                const int i = indexed.as_int(-1);
                colour = i >= 0 && i < 8 ? xlsxPaletteColour(i + 1) : xlsxPaletteColour(i - 7);
            }
        }
        fills.push_back(colour);
    }
    std::vector<std::uint32_t> formats;
    for (pugi::xml_node x = xlsxChild(xlsxChild(root, "cellXfs"), "xf"); x; x = x.next_sibling()) {
        if (!xlsxIs(x, "xf"))
            continue;
        const int fill = xlsxAttr(x, "fillId").as_int(-1);
        formats.push_back(fill >= 0 && static_cast<std::size_t>(fill) < fills.size()
                              ? fills[static_cast<std::size_t>(fill)]
                              : kNoFill);
    }
    return formats;
}

// What the cells of a workbook hold so far: their number and the bytes of their texts.
struct XlsxCellTotals {
    std::size_t cells = 0;
    std::size_t textBytes = 0;
};

tvx::Status xlsxReadSheet(const pugi::xml_document& doc, const std::vector<std::string>& strings,
                          const std::vector<std::uint32_t>& formatFills, XlsxCellTotals& totals,
                          XlsxSheet& sheet)
{
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node col = xlsxChild(xlsxChild(root, "cols"), "col"); col;
         col = col.next_sibling()) {
        if (!xlsxIs(col, "col"))
            continue;
        const int first = xlsxAttr(col, "min").as_int(0);
        const int last = xlsxAttr(col, "max").as_int(0);
        const double width = xlsxAttr(col, "width").as_double(-1.0);
        if (first < 1 || last < first || last > kXlsxMaxColumns ||
            last - first > kXlsxMaxWidthRun || !(width >= 0.0 && width <= 255.0))
            continue;
        // The file holds the width with Excel's padding (whole pixels of a 7-pixel digit, 5
        // pixels of margin); the sheet keeps the width in characters, as it is written again.
        const double pixels = std::round(width * 7.0);
        const double characters = pixels >= 12.0 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
        for (int c = first; c <= last; ++c)
            sheet.widths[c - 1] = characters;
    }
    int row = -1;
    for (pugi::xml_node r = xlsxChild(xlsxChild(root, "sheetData"), "row"); r;
         r = r.next_sibling()) {
        if (!xlsxIs(r, "row"))
            continue;
        const pugi::xml_attribute rowAttr = xlsxAttr(r, "r");
        row = rowAttr ? rowAttr.as_int(0) - 1 : row + 1;
        if (row < 0 || row >= kXlsxMaxRows)
            return xlsxFailure("Eine Zeile liegt außerhalb der Tabelle.");
        int column = -1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!xlsxIs(c, "c"))
                continue;
            const pugi::xml_attribute ref = xlsxAttr(c, "r");
            int cellRow = row;
            if (ref) {
                if (!xlsxParseCellName(ref.value(), column, cellRow))
                    return xlsxFailure(std::string("Ungültige Zelle \"") + ref.value() + "\".");
            } else {
                ++column;
            }
            if (column < 0 || column >= kXlsxMaxColumns)
                return xlsxFailure("Eine Zelle liegt außerhalb der Tabelle.");
            XlsxCell cell;
            const int style = xlsxAttr(c, "s").as_int(0);
            if (style > 0 && static_cast<std::size_t>(style) < formatFills.size())
                cell.fill = formatFills[static_cast<std::size_t>(style)];
            const std::string type = xlsxAttr(c, "t").value();
            const pugi::xml_node v = xlsxChild(c, "v");
            bool has = true;
            if (type == "s") {
                const long long i = v ? v.text().as_llong(-1) : -1;
                if (i < 0 || static_cast<unsigned long long>(i) >= strings.size())
                    return xlsxFailure("Eine Zelle verweist auf einen fehlenden Text.");
                const std::string& shared = strings[static_cast<std::size_t>(i)];
                if (shared.size() > kXlsxMaxCellTextBytes - totals.textBytes)
                    return xlsxTextsTooLarge();
                cell.text = shared;
            } else if (type == "inlineStr") {
                xlsxCollectText(xlsxChild(c, "is"), cell.text);
            } else if (type == "str" || type == "e") {
                cell.text = v.child_value();
            } else if (v) {
                const char* text = v.child_value();
                char* end = nullptr;
                const double number = std::strtod(text, &end);
                if (end == text || !std::isfinite(number)) {
                    cell.text = text;
                } else {
                    cell.kind = XlsxCell::Kind::Number;
                    cell.number = number;
                }
            } else {
                has = false;
            }
            if (!has && cell.fill == kNoFill)
                continue;
            // Inline texts were bounded with their part; they count towards the total all the same.
            if (cell.text.size() > kXlsxMaxCellTextBytes - totals.textBytes)
                return xlsxTextsTooLarge();
            totals.textBytes += cell.text.size();
            if (++totals.cells > kXlsxMaxCells)
                return xlsxFailure("Die Arbeitsmappe hat mehr als " +
                                   std::to_string(kXlsxMaxCells) + " Zellen.");
            sheet.cells[{cellRow, column}] = std::move(cell);
        }
    }
    return tvx::success();
}

tvx::Status xlsxReadBook(XlsxParts&& source, XlsxBook& book)
{
    std::string error;
    std::string workbookPart = "xl/workbook.xml";
    for (const XlsxRelation& r : xlsxRelations(source, "", error))
        if (xlsxEndsWith(r.type, "/officeDocument"))
            workbookPart = r.target;
    if (!error.empty())
        return xlsxFailure(error);
    std::string workbookBytes;
    if (!source(workbookPart, workbookBytes, error))
        return xlsxFailure("Die Datei ist keine Excel-Arbeitsmappe (keine Mappe darin).");
    if (!error.empty())
        return xlsxFailure(error);
    if (tvx::Status st = xlsxCheckNodes(workbookBytes, workbookPart); !st)
        return st;
    pugi::xml_document workbook;
    if (!xlsxParseXml(workbookBytes, workbook))
        return xlsxFailure("Die Mappe der Datei ist kein gültiges XML.");
    const std::vector<XlsxRelation> relations = xlsxRelations(source, workbookPart, error);
    if (!error.empty())
        return xlsxFailure(error);

    std::vector<std::string> strings;
    std::vector<std::uint32_t> formatFills;
    for (const XlsxRelation& r : relations) {
        const bool isStrings = xlsxEndsWith(r.type, "/sharedStrings");
        const bool isStyles = xlsxEndsWith(r.type, "/styles");
        if (!isStrings && !isStyles)
            continue;
        std::string partBytes;
        if (!source(r.target, partBytes, error))
            continue;
        if (!error.empty())
            return xlsxFailure(error);
        if (isStrings &&
            strings.size() + xlsxCountElements(partBytes, "si", kXlsxMaxSharedStrings) >
                kXlsxMaxSharedStrings)
            return xlsxFailure("Die Arbeitsmappe hat mehr als " +
                               std::to_string(kXlsxMaxSharedStrings) + " Texte.");
        if (tvx::Status st = xlsxCheckNodes(partBytes, r.target); !st)
            return st;
        pugi::xml_document doc;
        if (!xlsxParseXml(partBytes, doc))
            return xlsxFailure("Der Teil \"" + r.target + "\" ist kein gültiges XML.");
        if (isStyles) {
            formatFills = xlsxFormatFills(doc);
            continue;
        }
        for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
            if (xlsxIs(si, "si")) {
                strings.emplace_back();
                xlsxCollectText(si, strings.back());
            }
    }

    XlsxBook read;
    XlsxCellTotals totals;
    const pugi::xml_node sheets = xlsxChild(workbook.document_element(), "sheets");
    for (pugi::xml_node s = xlsxChild(sheets, "sheet"); s; s = s.next_sibling()) {
        if (!xlsxIs(s, "sheet"))
            continue;
        const std::string id = xlsxAttr(s, "id").value();
        const XlsxRelation* relation = nullptr;
        for (const XlsxRelation& r : relations)
            if (r.id == id)
                relation = &r;
        // Chart sheets and dialog sheets hold no cells.
        if (!relation || !xlsxEndsWith(relation->type, "/worksheet"))
            continue;
        auto owned = std::make_unique<XlsxSheet>();
        XlsxSheet& sheet = *owned;
        sheet.name = xlsxAttr(s, "name").value();
        std::string sheetBytes;
        if (!source(relation->target, sheetBytes, error))
            return xlsxFailure("Die Tabelle \"" + sheet.name + "\" fehlt in der Datei.");
        if (!error.empty())
            return xlsxFailure(error);
        if (tvx::Status st = xlsxCheckNodes(sheetBytes, relation->target); !st)
            return st;
        pugi::xml_document doc;
        if (!xlsxParseXml(sheetBytes, doc))
            return xlsxFailure("Die Tabelle \"" + sheet.name + "\" ist kein gültiges XML.");
        if (tvx::Status st = xlsxReadSheet(doc, strings, formatFills, totals, sheet); !st)
            return xlsxFailure("Tabelle \"" + sheet.name + "\": " + st.error().message);
        read.sheets.push_back(std::move(owned));
    }
    if (read.sheets.empty())
        return xlsxFailure("Die Arbeitsmappe hat keine Tabelle.");
    book = std::move(read);
    return tvx::success();
}

} // namespace

std::uint32_t xlsxPaletteColour(int colourIndex)
{
    return colourIndex >= 1 && colourIndex <= 56 ? kXlsxPalette[colourIndex - 1] : kNoFill;
}

int xlsxPaletteIndex(std::uint32_t colour)
{
    if (colour == kNoFill)
        return 0;
    for (int i = 0; i < 56; ++i)
        if (kXlsxPalette[i] == colour)
            return i + 1;
    return -1;
}

bool xlsxSheetNameValid(const std::string& name)
{
    // Excel counts characters, not bytes.
    std::size_t characters = 0;
    for (unsigned char ch : name)
        if ((ch & 0xC0) != 0x80)
            ++characters;
    return characters >= 1 && characters <= 31 &&
           name.find_first_of("[]:*?/\\") == std::string::npos && name.front() != '\'' &&
           name.back() != '\'';
}

std::string xlsxCellName(int column, int row)
{
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

bool xlsxParseCellName(const std::string& name, int& column, int& row)
{
    std::size_t i = 0;
    long c = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])) && c <= 16384) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == name.size() || c > kXlsxMaxColumns)
        return false;
    long r = 0;
    for (std::size_t j = i; j < name.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(name[j])) || r > kXlsxMaxRows)
            return false;
        r = r * 10 + (name[j] - '0');
    }
    if (r < 1 || r > kXlsxMaxRows)
        return false;
    column = static_cast<int>(c - 1);
    row = static_cast<int>(r - 1);
    return true;
}

tvx::Status readXlsx(const std::string& bytes, XlsxBook& book)
{
    std::string why;
    const ZipApi* z = zipApi(&why);
    if (!z)
        return xlsxFailure("Die Datei kann nicht gelesen werden: " + why + ".");
    zip_error_t zerror;
    z->error_init(&zerror);
    zip_source_t* source = z->source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source) {
        z->error_fini(&zerror);
        return xlsxFailure("Die Datei kann nicht gelesen werden.");
    }
    XlsxZip zip(z->open_from_source(source, ZIP_RDONLY, &zerror));
    z->error_fini(&zerror);
    if (!zip) {
        z->source_free(source);
        return xlsxFailure("Die Datei ist keine Excel-Arbeitsmappe (kein ZIP-Archiv).");
    }
    return xlsxReadBook(XlsxParts([z, &zip](const std::string& name, std::size_t limit,
                                            std::string& out, std::string& error) {
                            return xlsxReadPart(*z, zip.get(), name, limit, out, error);
                        }),
                        book);
}

tvx::Status readXlsxParts(const std::map<std::string, std::string>& parts, XlsxBook& book)
{
    return xlsxReadBook(XlsxParts([&parts](const std::string& name, std::size_t limit,
                                           std::string& out, std::string&) {
                            const auto it = parts.find(name);
                            if (it == parts.end())
                                return XlsxPartRead::Missing;
                            if (it->second.size() > limit)
                                return XlsxPartRead::TooLarge;
                            out = it->second;
                            return XlsxPartRead::Read;
                        }),
                        book);
}

tvx::Status readXlsxFile(const std::string& path, XlsxBook& book)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht geöffnet werden.");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht gelesen werden.");
    if (size > kXlsxMaxFileBytes)
        return xlsxFailure("Die Datei \"" + path + "\" ist größer als " +
                           xlsxMegabytes(kXlsxMaxFileBytes) + ".");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht gelesen werden.");
    return readXlsx(bytes, book);
}

tvx::Status writeXlsxFile(const std::string& path, const XlsxBook& book)
{
    std::string why;
    const XlsxWriterApi* w = xlsxWriterApi(&why);
    if (!w)
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht angelegt werden: " + why + ".");
    // The library writes the file it is given by name as the workbook closes, piece by piece: it
    // writes a private copy, which then replaces the user's file in one step (a write that fails
    // keeps the file that was there). The copy is a file without a name in the user's own
    // temporary folder, named to the library through /proc: the system drops it with its last
    // descriptor, so a run killed while the library writes leaves no half workbook behind.
    struct Temporary {
        int fd = -1;
        std::string name;
        ~Temporary()
        {
            if (fd >= 0) {
                ::close(fd);
            } else if (!name.empty()) {
                std::error_code ignored;
                std::filesystem::remove(name, ignored);
            }
        }
    } temporary;
    if (std::string folder = win::privateTempFolder(); !folder.empty())
        temporary.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    temporary.name = temporary.fd >= 0 ? "/proc/self/fd/" + std::to_string(temporary.fd)
                                       : win::newPrivateTempFile("workbook.xlsx");
    if (temporary.name.empty())
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht angelegt werden.");
    lxw_workbook_options options{};
    lxw_workbook* workbook = w->workbook_new_opt(temporary.name.c_str(), &options);
    if (!workbook)
        return xlsxFailure("Die Datei \"" + path + "\" kann nicht angelegt werden.");
    if (book.created != 0) {
        lxw_doc_properties properties{};
        properties.created = static_cast<time_t>(book.created);
        w->workbook_set_properties(workbook, &properties);
    }
    std::map<std::uint32_t, lxw_format*> formats;
    const auto formatOf = [&](std::uint32_t fill) -> lxw_format* {
        if (fill == kNoFill)
            return nullptr;
        lxw_format*& format = formats[fill];
        if (!format) {
            format = w->workbook_add_format(workbook);
            w->format_set_pattern(format, LXW_PATTERN_SOLID);
            w->format_set_bg_color(format, static_cast<lxw_color_t>(fill));
        }
        return format;
    };
    const auto fail = [&](const std::string& message) {
        // Nothing is on disk before the workbook is closed.
        w->lxw_workbook_free(workbook);
        return xlsxFailure(message);
    };
    XlsxSheet empty;
    empty.name = "Tabelle1";
    std::vector<const XlsxSheet*> sheets;
    for (const auto& s : book.sheets)
        sheets.push_back(s.get());
    if (sheets.empty())
        sheets.push_back(&empty);
    for (const XlsxSheet* sheet : sheets) {
        if (!xlsxSheetNameValid(sheet->name))
            return fail("Ungültiger Tabellenname \"" + sheet->name + "\".");
        lxw_worksheet* ws = w->workbook_add_worksheet(workbook, sheet->name.c_str());
        if (!ws)
            return fail("Die Tabelle \"" + sheet->name + "\" kann nicht angelegt werden.");
        for (const auto& [column, width] : sheet->widths)
            w->worksheet_set_column(ws, static_cast<lxw_col_t>(column),
                                    static_cast<lxw_col_t>(column), width, nullptr);
        for (const auto& [at, cell] : sheet->cells) {
            const auto row = static_cast<lxw_row_t>(at.first);
            const auto col = static_cast<lxw_col_t>(at.second);
            lxw_format* format = formatOf(cell.fill);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == XlsxCell::Kind::Number)
                e = w->worksheet_write_number(ws, row, col, cell.number, format);
            else if (cell.text.empty())
                e = w->worksheet_write_blank(ws, row, col, format);
            else
                e = w->worksheet_write_string(ws, row, col, cell.text.c_str(), format);
            if (e != LXW_NO_ERROR)
                return fail("Zelle " + xlsxCellName(at.second, at.first) + ": " +
                            w->lxw_strerror(e));
        }
    }
    const lxw_error closed = w->workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return xlsxFailure("Die Datei \"" + path +
                           "\" kann nicht geschrieben werden: " + w->lxw_strerror(closed));
    // Copied through the file's own name (the library opened it anew and has closed it) into
    // the atomic write's staging file beside the target.
    if (tvx::Status written = host::dxf::copyFileAtomically(temporary.name, path); !written)
        return xlsxFailure("Die Datei \"" + path +
                           "\" kann nicht geschrieben werden: " + written.error().message);
    return tvx::success();
}

} // namespace basekit::excel
