// The material-data files, their sets and the readers of their tables.
#include "platform/matlib/MatData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace matlib {
namespace {

// Parses material-data text into sets of tables, keeps the sets in one process-wide library and
// answers lookups down to a single value of a cell. openMatDataFile runs parseMatData and stores
// the set; selectMatData then chooses the one that findTable, dataFolder and the string-table
// functions without a set argument work on. Rows are walked with firstRow and nextRow, and the
// typed readers all fetch their value through matCell. Set and table pointers handed out point
// into the library's own vectors, so opening another file or resetting can invalidate them.
struct MatLibrary {
    std::vector<MatData> sets;
    int selected = -1;
};

MatLibrary& matLibrary()
{
    static MatLibrary library;
    return library;
}

bool matFail(std::string* error, int line, const char* what)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Returns at least one part, so callers may index the first without a check: empty text gives one
// empty part, and "a||b" split at "|" gives "a", "" and "b".
std::vector<std::string> matSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// The value `index` of column `field`; null when the row, column or value is missing.
const std::string* matCell(const Table& table, int row, int index, int field, std::string& scratch)
{
    if (row < 0 || row >= static_cast<int>(table.rows.size()) || field < 0 || index < 0)
        return nullptr;
    const std::vector<std::string>& cells = table.rows[static_cast<std::size_t>(row)];
    if (field >= static_cast<int>(cells.size()))
        return nullptr;
    // With the cell "10;20;30", index 1 gives "20" and index 3 gives null. An empty cell still has
    // one empty value at index 0, so it is present rather than missing.
    const std::vector<std::string> values = matSplit(cells[static_cast<std::size_t>(field)], ';');
    if (index >= static_cast<int>(values.size()))
        return nullptr;
    // The split values die with this function, so the result is copied into the caller's scratch
    // string; the returned pointer is valid as long as that string is unchanged.
    scratch = values[static_cast<std::size_t>(index)];
    return &scratch;
}

} // namespace

bool parseMatData(const std::string& text, MatData& out, std::string* error)
{
    MatData data;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // openMatDataFile reads in binary mode, so a carriage return before the line feed arrives
        // here and would otherwise end up in the last cell.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "MMD") {
            // The MMD line may stand anywhere in the text; a second one fails here, and its
            // absence is noticed after the loop.
            if (rest.empty() || !data.name.empty())
                return matFail(error, number, "the set is named once, not empty");
            data.name = rest;
        } else if (word == "TABLE") {
            const std::vector<std::string> names = matSplit(rest, ' ');
            // Each single space separates, so a doubled space as in "TABLE A  B" makes three parts
            // and is refused.
            if (names.empty() || names.size() > 2 || names[0].empty())
                return matFail(error, number, "a table has a name and at most a parent");
            Table table;
            table.name = names[0];
            if (names.size() == 2) {
                // Searches backwards and stops at the first hit. If tables 1 and 3 are both named
                // "Size", a child naming "Size" gets parentIndex 3. The new table is appended only
                // afterwards, so it cannot become its own parent.
                for (std::size_t k = data.tables.size(); k-- > 0 && table.parentIndex < 0;)
                    if (data.tables[k].name == names[1])
                        table.parentIndex = static_cast<int>(k);
                if (table.parentIndex < 0)
                    return matFail(error, number, "the parent table is not defined before");
                table.parent = names[1];
            }
            data.tables.push_back(std::move(table));
        } else if (word == "CAPTION" || word == "ROW") {
            if (data.tables.empty())
                return matFail(error, number, "a caption or row outside a table");
            if (word == "CAPTION")
                data.tables.back().caption = rest;
            else {
                data.tables.back().rows.push_back(matSplit(rest, '|'));
                // Every row added needs an entry here as well, since rowItems is matched to rows
                // by index.
                data.tables.back().rowItems.push_back(0);
            }
        } else if (word == "ITEM" || word == "IROW") {
            std::vector<std::string> cells = matSplit(rest, '|');
            char* end = nullptr;
            errno = 0;
            const long id = std::strtol(cells[0].c_str(), &end, 10);
            // The whole first cell must be a number: "12x" leaves the end pointer at "x", a value
            // too large for long sets errno, and one above INT32_MAX is refused before the cast to
            // int.
            if (cells[0].empty() || *end != '\0' || errno != 0 || id <= 0 || id > INT32_MAX)
                return matFail(error, number, "an item has an id above 0");
            if (word == "ITEM") {
                for (const Item& earlier : data.items)
                    if (earlier.id == id)
                        return matFail(error, number, "an item id is given twice");
                // Missing trailing fields become empty and surplus ones are dropped: "ITEM 5|Door"
                // gets an empty article number and text.
                cells.resize(4);
                data.items.push_back({static_cast<int>(id), cells[1], cells[2], cells[3]});
            } else {
                if (data.tables.empty())
                    return matFail(error, number, "a row outside a table");
                // Taking the id off lines the cells up with those of a ROW line: "IROW 7|a|b"
                // stores the cells "a" and "b" and item 7. The id is not compared with the items
                // read, so a row may precede its ITEM line.
                cells.erase(cells.begin());
                data.tables.back().rows.push_back(std::move(cells));
                data.tables.back().rowItems.push_back(static_cast<int>(id));
            }
        } else {
            return matFail(error, number, "unknown line");
        }
    }
    if (data.name.empty())
        return matFail(error, number, "the file names no set");
    // The only assignment to the output, so a text that fails leaves it as the caller passed it.
    out = std::move(data);
    return true;
}

int openMatDataFile(const CString& path)
{
    std::ifstream file(path.str(), std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "Materialdaten '%s' können nicht gelesen werden.\n", path.GetString());
        return -1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    MatData data;
    std::string error;
    if (!parseMatData(text.str(), data, &error)) {
        std::fprintf(stderr, "Materialdaten '%s': %s\n", path.GetString(), error.c_str());
        return -1;
    }
    const std::string& whole = path.str();
    const std::size_t slash = whole.find_last_of("/\\");
    // The final slash is kept so that callers can append a subfolder directly: "kat/a.txt" gives
    // "kat/". A bare file name gives an empty folder, which leaves appended paths relative.
    data.folder = slash == std::string::npos ? std::string() : whole.substr(0, slash + 1);
    MatLibrary& library = matLibrary();
    // A set of the same name, ignoring case, is replaced in its slot. Its index and a selection of
    // it stay valid, and the selection then shows the new data.
    for (std::size_t k = 0; k < library.sets.size(); ++k)
        if (strcasecmp(library.sets[k].name.c_str(), data.name.c_str()) == 0) {
            library.sets[k] = std::move(data);
            return static_cast<int>(k);
        }
    library.sets.push_back(std::move(data));
    return static_cast<int>(library.sets.size()) - 1;
}

CString matDataName(int index)
{
    const MatLibrary& library = matLibrary();
    if (index < 0 || index >= static_cast<int>(library.sets.size()))
        return {};
    return CString(library.sets[static_cast<std::size_t>(index)].name);
}

int selectMatData(const CString& name)
{
    MatLibrary& library = matLibrary();
    for (std::size_t k = 0; k < library.sets.size(); ++k)
        if (!name.IsEmpty() && strcasecmp(library.sets[k].name.c_str(), name.GetString()) == 0) {
            library.selected = static_cast<int>(k);
            return library.selected;
        }
    // An unknown or empty name leaves the earlier selection in force.
    return -1;
}

const MatData* selectedMatData()
{
    // The index needs no upper check: sets are only appended or replaced in place, and a reset
    // clears the selection together with them.
    const MatLibrary& library = matLibrary();
    return library.selected < 0 ? nullptr
                                : &library.sets[static_cast<std::size_t>(library.selected)];
}

void resetMatData()
{
    matLibrary() = MatLibrary();
}

int findTable(const CString& name, const Table* parent, const Table*& table)
{
    table = nullptr;
    const MatData* data = selectedMatData();
    if (!data)
        return kMissing;
    // A parent of the selected set is known by its place; one of another set by its name.
    int place = -1;
    // Compares addresses, not names, because several tables of the set may share a name and only
    // the position tells them apart.
    for (std::size_t k = 0; parent && k < data->tables.size() && place < 0; ++k)
        if (&data->tables[k] == parent)
            place = static_cast<int>(k);
    const bool ownParent = place >= 0;
    const std::string under = parent ? parent->name : std::string();
    for (const Table& candidate : data->tables) {
        if (candidate.name != name.str())
            continue;
        // A parent from this set must match by index, one from another set by name, and without a
        // parent only top-level tables qualify. In the second case the first table under any
        // parent of that name wins.
        const bool below = ownParent ? candidate.parentIndex == place
                           : parent  ? candidate.parent == under
                                     : candidate.parentIndex < 0;
        if (below) {
            table = &candidate;
            return kOk;
        }
    }
    return kMissing;
}

int firstRow(const Table& table)
{
    return table.rows.empty() ? -1 : 0;
}

int nextRow(const Table& table, int row)
{
    // A negative row also gives -1, so stepping on after the end stays at the end.
    return row >= 0 && row + 1 < static_cast<int>(table.rows.size()) ? row + 1 : -1;
}

int readText(const Table& table, int row, int index, int field, CString& value)
{
    std::string scratch;
    // An empty value is a success here and yields empty text, while readInt and readReal treat it
    // as missing. On kMissing the caller's variable is left alone.
    const std::string* cell = matCell(table, row, index, field, scratch);
    if (!cell)
        return kMissing;
    value = CString(*cell);
    return kOk;
}

int readInt(const Table& table, int row, int index, int field, int& value)
{
    std::string scratch;
    const std::string* cell = matCell(table, row, index, field, scratch);
    if (!cell || cell->empty())
        return kMissing;
    // strtol sets errno on failure but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(cell->c_str(), &end, 10);
    // long may be wider than int, so the range is checked before the cast. Trailing characters
    // count as missing: "12a" is not read as 12.
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
        return kMissing;
    value = static_cast<int>(number);
    return kOk;
}

int readReal(const Table& table, int row, int index, int field, double& value)
{
    std::string scratch;
    const std::string* cell = matCell(table, row, index, field, scratch);
    if (!cell || cell->empty())
        return kMissing;
    char* end = nullptr;
    const double number = std::strtod(cell->c_str(), &end);
    // The whole value must be consumed; "2.5 mm" stops at the space and gives kMissing.
    if (*end != '\0')
        return kMissing;
    value = number;
    return kOk;
}

int readKey(const Table& table, int row, int index, int field, CString& value)
{
    const int result = readText(table, row, index, field, value);
    // Separates a value that is present but blank (kEmptyKey) from a row, column or index that
    // does not exist (kMissing).
    return result == kOk && value.IsEmpty() ? kEmptyKey : result;
}

CString dataFolder()
{
    const MatData* data = selectedMatData();
    return data ? CString(data->folder) : CString();
}

CString tableCaption(const Table& table)
{
    return CString(table.caption);
}

int stringTableRow(const CString& key)
{
    const Table* table = nullptr;
    if (findTable("StringTable", nullptr, table) != kOk)
        return -1;
    for (int row = firstRow(*table); row >= 0; row = nextRow(*table, row)) {
        CString cell;
        // The key is the first value of column 0; if a key occurs twice, the earlier row wins.
        if (readText(*table, row, 0, 0, cell) == kOk && cell == key)
            return row;
    }
    return -1;
}

CString stringTableText(int row)
{
    const Table* table = nullptr;
    CString text;
    // A row of -1 from stringTableRow is turned down by matCell, so an unknown key gives empty
    // text without a check by the caller. Only the part of column 1 before the first ";" is
    // returned.
    if (findTable("StringTable", nullptr, table) == kOk)
        (void)readText(*table, row, 0, 1, text);
    return text;
}

const MatData* findMatData(const CString& name)
{
    if (name.IsEmpty())
        return nullptr;
    for (const MatData& data : matLibrary().sets)
        if (strcasecmp(data.name.c_str(), name.GetString()) == 0)
            return &data;
    return nullptr;
}

const Table* findTableOf(const MatData& data, const std::string& name, const std::string& parent)
{
    // Matches the parent by name alone, unlike findTable: with several parents of one name, the
    // first fitting table in file order is returned. A top-level table has an empty parent name,
    // which the default argument matches.
    for (const Table& candidate : data.tables)
        if (candidate.name == name && candidate.parent == parent)
            return &candidate;
    return nullptr;
}

CString stringTableValue(const MatData& data, const CString& key)
{
    const Table* table = findTableOf(data, "StringTable");
    if (!table)
        return {};
    for (int row = firstRow(*table); row >= 0; row = nextRow(*table, row)) {
        CString cell;
        CString text;
        // The search ends at the first row with the key, even when that row has no text column;
        // the result is then empty.
        if (readText(*table, row, 0, 0, cell) == kOk && cell == key) {
            (void)readText(*table, row, 0, 1, text);
            return text;
        }
    }
    return {};
}

} // namespace matlib
