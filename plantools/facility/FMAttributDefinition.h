// The FM attribute record, the owning list of records, and the definition file (".fma") that
// fills the module-wide definition list.
#pragma once

#include "platform/mfc/CList.h"
#include "platform/mfc/CString.h"

#include <string>
#include <vector>

namespace host::db {
class Database;
}

namespace plantools::facility {

// The placeholder name of a new, empty editor row (translated).
CString fmPlaceholderName();

class CFMAttributDefinition {
public:
    CFMAttributDefinition();

    CString key;
    CString name;
    CString layer = "FM";
    CString content;
    int counter = 0;
    int idFlag = 0;
    int nameFlag = 0;
    int mark = 0;
    int fixed = 0;
    int own = 0;
};

// A list that owns its records: emptying it or destroying it deletes them.
class CFMAttributList : public CTypedPtrList<CPtrList, CFMAttributDefinition*> {
public:
    CFMAttributList() : CTypedPtrList(10) {}
    ~CFMAttributList() { clearRecords(); }
    CFMAttributList(const CFMAttributList&) = delete;
    CFMAttributList& operator=(const CFMAttributList&) = delete;
    void clearRecords();
};

// The fields of a ":"-separated text, from the first on.
std::vector<std::string> fmSplitFields(const std::string& line);
// Fills a record from values key:content:counter:id:name:fixed[:own] (`switches` of them after the
// content, 4 or 5); missing values keep the record's. A content holding ":" itself comes back
// whole, as the switches are always the last fields of a full text.
void fmFillRecordValues(const std::string& values, CFMAttributDefinition& record, int switches);

// The module-wide definition list, filled by the definition file read last.
CFMAttributList& fmDefinitionList();

struct FmaOptions {
    double textHeightFactor = 1.0;
    int textAngle = 0;
    int assignToSeveral = 0;
    int eraseExisting = 0;
};

// Reads a definition file into `list` (the module-wide list by default). True only when the
// header matches, the end line was read and at least one definition was found. A file that
// cannot be opened leaves the list as it was; any other failure keeps what was read.
bool readFmaFile(const CString& path, FmaOptions& options, CFMAttributList& list);
bool readFmaFile(const CString& path, FmaOptions& options);

// The attribute definitions of every block are renamed so that those named in `definitions`
// come first, in list order; the result is the names of the blocks opened for writing.
// FMREORGATTDEF does this with the definition file named by the settings.
std::vector<std::string> reorderAttributeDefinitions(host::db::Database& db,
                                                     const CFMAttributList& definitions);
void fmReorgAttDefCommand();

} // namespace plantools::facility
