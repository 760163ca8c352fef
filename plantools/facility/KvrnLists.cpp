// The batch composer's workbooks and texts: structure sheets read, parts lists and text files
// written.
#include "plantools/facility/KvrnLists.h"

#include "platform/host/dxf/AtomicFile.h"
#include "platform/host/dxf/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace plantools::facility::kvrn {
namespace {

namespace excel = basekit::excel;

// Sheets whose name starts with this text are searched for a layer's text block. The next two
// names are full sheet names that start with it too, so those sheets pass the same test and
// additionally feed the headings or the main components.
constexpr const char* kTextBlockPrefix = "Textblöcke";
constexpr const char* kHeadingSheet = "Textblöcke Wärmeerzeuger";
constexpr const char* kMainSheet = "Textblöcke Systembeschreibung";

// Expects bare line feeds, as in "a\nb", which becomes "a\r\nb"; a carriage return already there
// would be doubled. Cell texts pass through here before they are joined with "\r\n", so that one
// text file has one kind of line end.
std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The integer made of all digits of a part number, saturated far beyond any real one.
long long digitsOf(const std::string& text)
{
    long long value = 0;
    // Non-digits are skipped wherever they stand, so "A12" and "A1.2" both give 12, and a text
    // without digits gives 0. Once the value exceeds LLONG_MAX / 20 further digits are ignored,
    // which keeps the multiplication by 10 from overflowing.
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value > LLONG_MAX / 20 ? value : value * 10 + (c - '0');
    return value;
}

// The cells of one row from a column on, in column order.
template <typename Fn> void forRowFrom(const XlsxSheet& sheet, int row, int column, Fn fn)
{
    // The cell map is ordered by row, then column, so lower_bound lands on the first stored cell
    // at or right of the start column and the walk ends where the row changes. Cells that are not
    // stored are not visited.
    for (auto it = sheet.cells.lower_bound({row, column});
         it != sheet.cells.end() && it->first.first == row; ++it)
        fn(it->first.second);
}

// The first sheet in book order wins. If the number is missing from that sheet, the callers do not
// go on to a later sheet whose range also covers it. `firstSheet` lets a caller leave out leading
// sheets.
const XlsxSheet* firstCoveringSheet(const XlsxBook& book, std::size_t firstSheet,
                                    const std::string& number)
{
    for (std::size_t i = firstSheet; i < book.sheets.size(); ++i)
        if (sheetCovers(book.sheets[i]->name, number))
            return book.sheets[i].get();
    return nullptr;
}

} // namespace

std::string cellText(const XlsxSheet& sheet, int column, int row)
{
    const auto it = sheet.cells.find({row, column});
    if (it == sheet.cells.end())
        return {};
    if (it->second.kind == excel::XlsxCell::Kind::Text)
        return it->second.text;
    // "%.0f" writes the largest double with 309 digits, so 400 characters hold any finite number
    // with its sign. Fractions are rounded, not cut: 1.6 becomes "2".
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", it->second.number);
    return buffer;
}

long leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    // isspace is undefined for negative values, and the bytes of an umlaut are negative where char
    // is signed, hence the cast.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Stops at the first non-digit, so "12 Stück" gives 12. Past LONG_MAX / 20 the value stays as
    // it is and further digits are passed over, so the sum cannot overflow even where long has 32
    // bits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > LONG_MAX / 20 ? value : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Equal numbers are kept, because partsListRows counts the repeats. The order is that of
// characters, so "A10" comes before "A2". The vector must already be sorted, or upper_bound has no
// defined place to find.
void insertSorted(std::vector<std::string>& numbers, const std::string& number)
{
    numbers.insert(std::upper_bound(numbers.begin(), numbers.end(), number), number);
}

bool sheetCovers(const std::string& sheetName, const std::string& partNumber)
{
    if (partNumber.empty())
        return false;
    const std::size_t dash = sheetName.find('-');
    // Without a dash, substr takes the whole name as the first part, and the last part stays
    // empty, which counts as 0.
    const std::string first = sheetName.substr(0, dash);
    const std::string last = dash == std::string::npos ? std::string() : sheetName.substr(dash + 1);
    // One leading character is compared, and that of the first part alone. "A1-A99" covers "A7"
    // since 7 lies between 1 and 99, but not "B7"; the letter of the last part plays no role.
    if (first.empty() || first[0] != partNumber[0])
        return false;
    const long long number = digitsOf(partNumber);
    return number >= digitsOf(first) && number <= digitsOf(last);
}

std::vector<std::string> structureModules(const XlsxSheet& sheet)
{
    std::vector<std::string> modules;
    for (int column = 3; column < excel::kXlsxMaxColumns; ++column) {
        // The cell is added before it is tested, so the result has at least one entry, and an
        // empty last entry marks the end of the row.
        modules.push_back(cellText(sheet, column, 1));
        if (modules.back().empty())
            break;
    }
    return modules;
}

std::vector<StructureColumn> structureColumns(const XlsxSheet& sheet)
{
    std::vector<StructureColumn> columns;
    for (int column = 3; column < excel::kXlsxMaxColumns; ++column) {
        std::string tag = cellText(sheet, column, 2);
        // The tag alone ends the list. A column with a tag but no module is kept with an empty
        // module name.
        if (tag.empty())
            break;
        columns.push_back({cellText(sheet, column, 1), std::move(tag)});
    }
    return columns;
}

std::vector<StructureItem> structureItems(const XlsxSheet& sheet, const std::string& filter)
{
    std::vector<StructureItem> items;
    for (int row = 3; row < excel::kXlsxMaxRows; ++row) {
        std::string nr = cellText(sheet, 0, row);
        // An empty number ends the item list even if filled rows follow. This comes before the
        // filter, so that skipped rows do not hide the end.
        if (nr.empty())
            break;
        if (!filter.empty() && filter != nr)
            continue;
        // "1" and "1 ja" pass, while "10", "0" and an empty cell do not. The row stored with the
        // item is the 0-based sheet row.
        if (leadingNumber(cellText(sheet, 2, row)) != 1)
            continue;
        items.push_back({row, std::move(nr), cellText(sheet, 1, row)});
    }
    return items;
}

std::vector<std::pair<std::string, std::string>>
linkLayers(const XlsxSheet& linkSheet, const std::string& key, const std::string& tag)
{
    std::vector<std::pair<std::string, std::string>> layers;
    int found = -1;
    for (int row = 3; row < excel::kXlsxMaxRows; ++row) {
        const std::string text = cellText(linkSheet, 0, row);
        if (text.empty())
            break;
        // The first row with the key wins. An empty key finds nothing, because an empty cell has
        // already ended the search.
        if (text == key) {
            found = row;
            break;
        }
    }
    if (found < 0)
        return layers;
    for (int column = 1; column < excel::kXlsxMaxColumns; ++column) {
        const std::string columnTag = cellText(linkSheet, column, 2);
        if (columnTag.empty())
            break;
        // The search goes on after a match, since several columns may carry the same tag; each one
        // adds a pair in column order. Row 1 names the module drawing and row 2 the tag.
        if (columnTag != tag)
            continue;
        std::string layer = cellText(linkSheet, column, found);
        if (!layer.empty())
            layers.emplace_back(cellText(linkSheet, column, 1), std::move(layer));
    }
    return layers;
}

// Goes through the numbers once: a repeat raises the count of its row, a new number is looked up
// in the catalogue and gets a row. With A1, A1, B2 from sheets of different categories the result
// is title, headers, A1 with count 2, title, headers, B2. Numbers that no sheet covers or lists
// get no row. Sorted input keeps parts of one sheet together; otherwise a category could open
// several blocks.
std::vector<PartsListRow> partsListRows(const std::vector<std::string>& numbers,
                                        const XlsxBook& catalogue)
{
    std::vector<PartsListRow> rows;
    // The list row of each part number met, and each catalogue sheet's rows by part number
    // (up to its first row without part, name and remark), made when the sheet is first used.
    std::unordered_map<std::string, std::size_t> partRow;
    std::map<const XlsxSheet*, std::unordered_map<std::string, int>> sheetRows;
    bool anyBlock = false;
    std::string lastCategory;
    for (const std::string& number : numbers) {
        // The map holds an index into `rows` rather than a pointer, because the vector moves its
        // elements when it grows.
        if (const auto met = partRow.find(number); met != partRow.end()) {
            PartsListRow& counted = rows[met->second];
            counted.count = std::to_string(leadingNumber(counted.count) + 1);
            continue;
        }
        const XlsxSheet* sheet = firstCoveringSheet(catalogue, 0, number);
        if (!sheet)
            continue;
        auto [indexed, fresh] = sheetRows.try_emplace(sheet);
        if (fresh)
            for (int row = 2; row < excel::kXlsxMaxRows; ++row) {
                const std::string b = cellText(*sheet, 1, row);
                if (b.empty() && cellText(*sheet, 2, row).empty() &&
                    cellText(*sheet, 3, row).empty())
                    break;
                // If the catalogue lists a number twice, its first row counts. A row with a name
                // or remark but no number is entered under the empty text, which does no harm
                // since sheetCovers refuses an empty number.
                indexed->second.try_emplace(b, row);
            }
        const auto found = indexed->second.find(number);
        if (found == indexed->second.end())
            continue;
        // The category stands in B1 of the sheet. Neighbouring sheets with the same category share
        // one block.
        const std::string category = cellText(*sheet, 1, 0);
        // `anyBlock` is needed for a first category that is empty: it would equal the initial
        // `lastCategory` and its title and header rows would be left out.
        if (!anyBlock || category != lastCategory) {
            rows.push_back({category, {}, {}, {}});
            rows.push_back({"Anzahl", "Bauteil-Nr", "Bauteil", "Bemerkung"});
            anyBlock = true;
            lastCategory = category;
        }
        // The index is taken before the push, so it is that of the row added next.
        partRow.emplace(number, rows.size());
        rows.push_back(
            {"1", number, cellText(*sheet, 2, found->second), cellText(*sheet, 3, found->second)});
    }
    return rows;
}

XlsxBook partsListBook(const std::vector<PartsListRow>& rows)
{
    XlsxBook book;
    auto sheet = std::make_unique<XlsxSheet>();
    sheet->name = "Tabelle1";
    sheet->widths[2] = 80.0;
    sheet->widths[3] = 80.0;
    int row = 0;
    for (const PartsListRow& r : rows) {
        int column = 0;
        // Pointers to the row's own fields are walked so that the count can be told from the other
        // columns by address. A part number made of digits alone therefore stays text.
        for (const std::string* text : {&r.count, &r.number, &r.name, &r.remark}) {
            if (!text->empty()) {
                excel::XlsxCell cell;
                // A part's count is a number the spreadsheet can sum; the headings stay text.
                if (text == &r.count &&
                    text->find_first_not_of("0123456789") == std::string::npos) {
                    cell.kind = excel::XlsxCell::Kind::Number;
                    cell.number = leadingNumber(*text);
                } else {
                    cell.kind = excel::XlsxCell::Kind::Text;
                    cell.text = *text;
                }
                sheet->cells[{row, column}] = std::move(cell);
            }
            // The column advances for an empty text too, so the later fields keep their places.
            ++column;
        }
        ++row;
    }
    book.sheets.push_back(std::move(sheet));
    return book;
}

std::string toCodePage(const std::string& utf8)
{
    return host::dxf::utf8ToCp1252(utf8, host::dxf::Cp1252Unassigned::Replaced);
}

// The row indexes are keyed by sheet addresses, so they must go together with the books they point
// into. Assigning a new state drops both at once, and a new sheet at an old address cannot meet a
// stale index.
void RunState::clear()
{
    *this = RunState();
}

// Column A decides where the list ends, while column B holds the layer used as key. The first row
// of a repeated layer wins. The returned reference stays valid when other sheets are indexed, as
// std::map does not move its nodes.
const RunState::RowIndex& RunState::layerRows(const XlsxSheet& sheet)
{
    auto [index, fresh] = m_layerRows.try_emplace(&sheet);
    if (fresh)
        for (int row = 2; row < excel::kXlsxMaxRows && !cellText(sheet, 0, row).empty(); ++row)
            index->second.try_emplace(cellText(sheet, 1, row), row);
    return index->second;
}

// Differs from layerRows in that column B is both the key and the end of the list.
const RunState::RowIndex& RunState::descriptionRows(const XlsxSheet& sheet)
{
    auto [index, fresh] = m_descriptionRows.try_emplace(&sheet);
    if (fresh)
        for (int row = 2; row < excel::kXlsxMaxRows; ++row) {
            std::string b = cellText(sheet, 1, row);
            if (b.empty())
                break;
            index->second.try_emplace(std::move(b), row);
        }
    return index->second;
}

void RunState::gatherTextBlocks(const std::string& layer, const std::string& folder)
{
    for (const auto& sheetPtr : structure.sheets) {
        const XlsxSheet& sheet = *sheetPtr;
        // rfind from position 0 can match at the start alone, so this is a test for the prefix.
        if (sheet.name.rfind(kTextBlockPrefix, 0) != 0)
            continue;
        const std::string title = cellText(sheet, 1, 1);
        const RowIndex& rows = layerRows(sheet);
        const auto at = rows.find(layer);
        if (at == rows.end())
            continue;
        const int found = at->second;
        const std::string text = withCrLf(cellText(sheet, 2, found));
        // A folder's first text starts the entry and later ones follow on a new line, so the order
        // of the calls sets the order of the lines.
        auto join = [&](std::map<std::string, std::string>& texts) {
            auto [it, added] = texts.emplace(folder, text);
            if (!added)
                it->second += "\r\n" + text;
        };
        if (sheet.name == kHeadingSheet)
            join(headings);
        else if (sheet.name == kMainSheet)
            join(mainComponents);
        std::vector<std::string> numbersOfRow;
        // Part numbers stand from column D on, in columns that have a heading in row 1; a filled
        // cell under an empty heading is passed over.
        forRowFrom(sheet, found, 3, [&](int column) {
            if (cellText(sheet, column, 0).empty())
                return;
            std::string number = cellText(sheet, column, found);
            if (!number.empty())
                numbersOfRow.push_back(std::move(number));
        });
        lookUpDescriptions(numbersOfRow, folder, title);
    }
}

void RunState::lookUpDescriptions(const std::vector<std::string>& partNumbers,
                                  const std::string& folder, const std::string& title)
{
    if (partNumbers.empty())
        return;
    if (!textCatalogueTried) {
        // Set before the read, so that a failure gives one message for the run instead of one per
        // look-up.
        textCatalogueTried = true;
        const std::string path = structureFolder + "/Textblöcke A - Z.xlsx";
        XlsxBook book;
        if (tvx::Status read = excel::readXlsxFile(path, book); read.ok())
            textCatalogue = std::move(book);
        else
            messages.push_back("Textkatalog \"" + path +
                               "\" kann nicht gelesen werden: " + read.error().message);
    }
    if (!textCatalogue)
        return;
    for (const std::string& number : partNumbers) {
        // The search starts at index 1 and so leaves out the text catalogue's first sheet, whereas
        // the parts catalogue is searched from its first.
        const XlsxSheet* sheet = firstCoveringSheet(*textCatalogue, 1, number);
        if (!sheet)
            continue;
        const RowIndex& rows = descriptionRows(*sheet);
        const auto at = rows.find(number);
        if (at == rows.end())
            continue;
        // Columns C and D follow each other on lines of their own. Blocks with the same folder and
        // title are appended, and a number met again adds its text again.
        descriptions[{folder, title}] += withCrLf(cellText(*sheet, 2, at->second)) + "\r\n" +
                                         withCrLf(cellText(*sheet, 3, at->second)) + "\r\n";
    }
}

bool RunState::writeText(const std::string& path, const std::string& text)
{
    // A write that fails keeps the file that was there.
    if (!host::dxf::writeFileAtomically(std::filesystem::path(path), toCodePage(text))) {
        messages.push_back("Die Datei \"" + path + "\" kann nicht geschrieben werden.");
        return false;
    }
    return true;
}

// A failure costs just the file concerned: it leaves a message, is not counted, and the remaining
// files are still tried. The parts lists need the parts catalogue, the text files do not.
int RunState::writeOutputs()
{
    int written = 0;
    for (const auto& [folder, list] : numbers) {
        if (list.empty())
            continue;
        if (!partsCatalogue) {
            messages.push_back("Ohne Bauteilkatalog keine Stückliste für \"" + folder + "\".");
            continue;
        }
        const auto nr = itemNumbers.find(folder);
        // Item number "12" gives "12-Stueckliste.xlsx" in its folder.
        const std::string path = folder + "/" +
                                 (nr == itemNumbers.end() ? std::string() : nr->second) +
                                 "-Stueckliste.xlsx";
        const tvx::Status saved =
            excel::writeXlsxFile(path, partsListBook(partsListRows(list, *partsCatalogue)));
        if (saved.ok())
            ++written;
        else
            messages.push_back("Die Stückliste \"" + path +
                               "\" kann nicht geschrieben werden: " + saved.error().message);
    }
    for (const auto& [folder, heading] : headings)
        written += writeText(folder + "/Überschrift.txt", heading) ? 1 : 0;
    for (const auto& [folder, main] : mainComponents) {
        const auto heading = headings.find(folder);
        // The heading is repeated above the main components, although it also has a file of its
        // own.
        const std::string text = heading == headings.end() ? main : heading->second + "\r\n" + main;
        written += writeText(folder + "/Hauptkomponenten.txt", text) ? 1 : 0;
    }
    std::map<std::string, std::string> byFolder;
    // The key sorts by folder, then title, so within one file the blocks follow in title order:
    // title, blank line, description.
    for (const auto& [key, description] : descriptions)
        byFolder[key.first] += key.second + "\r\n\r\n" + description + "\r\n";
    for (const auto& [folder, text] : byFolder)
        if (!text.empty())
            written += writeText(folder + "/Beschreibung.txt", text) ? 1 : 0;
    return written;
}

} // namespace plantools::facility::kvrn
