// Labels, information and the parts list of placed symbols, read from the symbol files.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDC;
struct CPrintInfo;

namespace plantools::connect {

// One row of the parts list.
struct PartsListRow {
    CString text;
    double quantity = 0.0;
};

// The rows for the block names of the placed symbols: anonymous blocks ("*U...") are never
// counted; each block name (without case) counts its references, the totals go to the text of
// its symbol (`textOf` of the upper-case name; no text: the block is left out), and the rows are
// sorted by text without case.
std::vector<PartsListRow>
partsListRows(const std::vector<std::string>& blockNames,
              const std::function<std::optional<CString>(const std::string&)>& textOf);

// Which value of a symbol labels it: 1 its description ("Text"), 2 its abbreviation, any other
// its display name.
const char* labelValueName(int labelKind);

// 1 and the upper-case block name when the user picked a block reference; 0 otherwise.
int pickSymbol(CString& blockName, host::db::ObjectId& id);

// Fills the print data with the symbols of the ids (the user selects when there are none);
// nothing without the print layout.
void buildSymbolPartsListData(const std::vector<host::db::ObjectId>& ids);

// The print callbacks of the parts list.
int partsListPreparePrint(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                          int& pages);
int partsListPrintPages(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
void partsListEndPrint(CDC* dc, CPrintInfo* info);
// Writes the list for the format "TXT" (any case) into the file; other formats do nothing.
int partsListOutputText(const CString& format, const CString& path,
                        const std::vector<host::db::ObjectId>& ids, int& pages);

// The print layout of the parts list: the user's own, else the shipped one; empty when neither
// exists.
CString partsListLayoutPath();

void labelSymbolCommand();
void symbolInfoCommand();
void symbolPartsListCommand();
// A new empty file for a parts list, named after `fileName` with a unique part before its
// extension, in a folder of the temporary folder that only the user may use; empty when none
// can be made.
CString newPartsListFile(const CString& fileName);

// Lends the spine the print callbacks for the print topic of the parts list.
void installPartsListPrinting();

} // namespace plantools::connect
