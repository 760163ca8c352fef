// matlib: the material data of a manufacturer's catalogue. A material-data file names its set
// and holds tables (under a parent table or at the top), each with a caption and rows of cells;
// a cell may hold several values separated by ";". The sets read are kept by name; one of them
// is selected, and the operations of the catalogue tools work on it.
#pragma once

#include "platform/mfc/CString.h"

#include <string>
#include <vector>

namespace matlib {

struct Table {
    std::string name;
    std::string parent; // empty at the top
    // The index of the parent among the set's tables; -1 at the top. Tables of one name may
    // stand under several parents, so a child names the latest table of its parent's name.
    int parentIndex = -1;
    std::string caption;
    std::vector<std::vector<std::string>> rows;
    // The item each row belongs to (0 for a row of no item), beside `rows`.
    std::vector<int> rowItems;
};

// An article of the set: its id, name, article number and article text.
struct Item {
    int id = 0;
    std::string name;
    std::string articleNumber;
    std::string articleText;
};

struct MatData {
    std::string name;
    std::string folder; // the file's folder, ending in "/"
    std::vector<Table> tables;
    std::vector<Item> items;
};

// Results of the readers.
inline constexpr int kOk = 0;
inline constexpr int kMissing = 1;
// A key cell that holds nothing.
inline constexpr int kEmptyKey = 12;

// The text of a material-data file:
//   MMD <name>
//   TABLE <name> [<parent>]      a table, at the top or under the latest earlier table of
//                                that name
//   CAPTION <text>               of the last table
//   ROW <cell>|<cell>|...        a row of the last table
//   ITEM <id>|<name>|<article number>|<article text>   an article of the set (id above 0, once)
//   IROW <id>|<cell>|<cell>|...  a row of the last table that belongs to that item
// Empty lines and lines starting with "#" are skipped. False, with the line and what is wrong,
// for anything else; `out` then holds nothing.
bool parseMatData(const std::string& text, MatData& out, std::string* error = nullptr);

// Reads the file and keeps its set (a set of the same name is replaced); the set's index, -1
// when the file cannot be read (with a line on standard error).
int openMatDataFile(const CString& path);
// The name of the kept set of that index; empty for -1 or an index beyond the sets.
CString matDataName(int index);
// Selects the kept set of that name (without regard to case): its index, -1 when none is kept.
int selectMatData(const CString& name);
// The selected set; null before a selection.
const MatData* selectedMatData();
// Forgets every set (a new drawing session, tests).
void resetMatData();

// In the selected set: the table of that name under the parent (null: at the top).
int findTable(const CString& name, const Table* parent, const Table*& table);
// Rows: the first (-1 when the table is empty) and the one after `row` (-1 after the last).
int firstRow(const Table& table);
int nextRow(const Table& table, int row);
// A cell's value `index` (from 0, values separated by ";") of column `field` (from 0).
int readText(const Table& table, int row, int index, int field, CString& value);
int readInt(const Table& table, int row, int index, int field, int& value);
int readReal(const Table& table, int row, int index, int field, double& value);
// As readText; kEmptyKey when the cell holds nothing.
int readKey(const Table& table, int row, int index, int field, CString& value);

// The folder of the selected set's files; callers append "2D/", "3D/", "PDF/".
CString dataFolder();
CString tableCaption(const Table& table);
// The row of the key in the selected set's "StringTable" (-1 when none) and its text.
int stringTableRow(const CString& key);
CString stringTableText(int row);

// The kept set of that name (without regard to case), the selection unchanged; null when none.
const MatData* findMatData(const CString& name);
// A set's table of that name under the table `parent` (empty: at the top); null when missing.
const Table* findTableOf(const MatData& data, const std::string& name,
                         const std::string& parent = std::string());
// The text of the key in a set's "StringTable"; empty when the table or key is missing.
CString stringTableValue(const MatData& data, const CString& key);

// ---- items (the catalogue tools' articles) ----
// Status of the set-member lookup: this index holds no member, there are no more members.
inline constexpr int kMemberSkip = 12;
inline constexpr int kMemberEnd = 2;
inline constexpr int kMemberNone = 7;

// The item of the id, or the id of the item's name (0 when none), in the selected set.
const Item* findItem(int id);
int itemIdOfName(const CString& name);
// The item of a row (0 for a plain row) and the row of an item in the table (-1 when none).
int rowItem(const Table& table, int row);
int rowOfItem(const Table& table, int item);
// Member `index` of the item's row in the table, read from column `variant`: its values
// (";"-separated) are item ids or names. kOk with the member; kMemberSkip for an empty value;
// kMemberEnd past the last value; kMemberNone when the item has no row or the value names no item.
int setMember(const Table& table, int item, int index, int variant, int& member);
// The picture of a catalogue entry as a file of the selected set ("Bilder/" under its folder).
CString completePictureName(const CString& picture);

} // namespace matlib
