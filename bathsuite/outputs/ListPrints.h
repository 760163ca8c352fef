// The print topics of the saw lists (sorted and optimised) and of the bill of materials: their
// callbacks, print data and file exports.
#pragma once

#include "bathsuite/outputs/SawList.h"

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class CDC;
struct CPrintInfo;

namespace basekit {
class CArticle;
class CDataTree;
} // namespace basekit

namespace bathsuite::outputs {

// The saw lists' callbacks; each pair differs only in the listing.
int prepareSawListOptimized(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                            int& pages);
int prepareSawListSorted(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                         int& pages);
int renderSawListOptimized(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
int renderSawListSorted(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
// Empties the print data of both saw lists.
void cleanupSawList(CDC* dc, CPrintInfo* info);
// Only "TXT" writes (1 when written); another format is refused on the command line. `pages`
// is left as it is.
int exportSawListOptimized(const CString& format, const CString& path,
                           const std::vector<host::db::ObjectId>& ids, int& pages);
int exportSawListSorted(const CString& format, const CString& path,
                        const std::vector<host::db::ObjectId>& ids, int& pages);

// The bill of materials' callbacks. The export takes "TXT", "XLS" and "ASD" (exactly so);
// another format is refused on the command line. 1 when the file was written.
int prepareStueckliste(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                       int& pages);
int renderStueckliste(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
void cleanupStueckliste(CDC* dc, CPrintInfo* info);
int exportStuecklisteFormat(const CString& format, const CString& path,
                            const std::vector<host::db::ObjectId>& ids, int& pages);

// The print data of the saw list's listing for the objects; false when there is none
// (nothing numbered, a piece too long, the pick cancelled or the layout missing).
bool buildSawListPrint(const std::vector<host::db::ObjectId>& ids, bool optimised);
// The print data of the bill of materials; false when nothing was collected or the layout is
// missing. Without rows the head alone is printed.
bool buildBomPrint(const std::vector<host::db::ObjectId>& ids);
// One row of the print data per article: whole pieces counted without decimals, every other
// quantity with two.
void addBomPrintRows(basekit::CDataTree& body,
                     const std::vector<std::unique_ptr<basekit::CArticle>>& articles);
// The listing as a text file through the saw list's text template; the exporter's result.
int exportSawListText(const tSaegeliste& list, const CString& path, bool optimised);

// The print data of the topics, kept from prepare to cleanup.
basekit::CDataTree& sawListPrintData(bool optimised);
basekit::CDataTree& bomPrintData();
// Frees the engines and data of the three topics (the module unloads).
void releaseListPrints();

} // namespace bathsuite::outputs
