// The panelling list as a print topic: one block per board listing the parts cut from it,
// printed through the print engine or exported as a text file through a text template.
#pragma once

#include "bathsuite/outputs/PanellingRecords.h"

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

class CDC;
struct CPrintInfo;

namespace basekit {
class CDataTree;
}

namespace bathsuite::outputs {

// The topic's callbacks.
int panellingPrintPrepare(CDC* dc, CPrintInfo* info, const std::vector<host::db::ObjectId>& ids,
                          int& pages);
int panellingPrintRender(CDC* dc, CPrintInfo* info, int firstPage, int lastPage);
void panellingPrintCleanup(CDC* dc, CPrintInfo* info);
// Writes the list only for the format "TXT"; 1 when the file was written. A refused format
// or a failed write is said on the command line; `pages` is left as it is.
int panellingExport(const CString& format, const CString& path,
                    const std::vector<host::db::ObjectId>& ids, int& pages);

// One line per board: its heading with number and rest (m²), then one line per part.
void makePanellingText(tBeplankungsliste& list);
// The print data of the chosen objects in the topic's tree; false when there is none (the
// selection was cancelled or the print layout is missing).
bool preparePanellingPrint(const std::vector<host::db::ObjectId>& ids);
// The list's lines as a text file through the text template; the exporter's result.
int writePanellingTextFile(const tBeplankungsliste& list, const CString& path);

// The topic's print data, kept from prepare to cleanup.
basekit::CDataTree& panellingPrintData();
// A folder searched first for the print layouts and the templates of the lists (empty: none).
void setPanellingDataFolder(const CString& folder);
// A layout or template of the lists: in that folder, else the user's data folder, else the one
// shipped in the standard data folder (localised variants first); empty when none exists.
CString wallOutputDataFile(const char* name);
// The title of the printed lists: "Vorwandplanung", in edition 5 after the line's name.
CString wallOutputPrintTitle();
// Frees the topic's engine and data (the module unloads).
void releasePanellingPrint();

} // namespace bathsuite::outputs
