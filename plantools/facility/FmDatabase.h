// The attribute database of the matching page: the records of the comparison between the
// drawing's components and the rows of the database workbook, and the workbook itself (one sheet
// per component group, one column per attribute, one row per component).
#pragma once

#include "plantools/facility/FMAttributDefinition.h"

#include "platform/Result.h"
#include "platform/host/db/ObjectId.h"

#include <memory>
#include <utility>
#include <vector>

namespace plantools::facility {

// One database row.
struct CFmDbDatabaseEnt {
    CString id;
    CFMAttributList attributes;
};

// One group on the database side: the sheet name followed by ".fmt".
struct CFmDbDatabaseList {
    CString name;
    int schemaExists = 1;
    std::vector<std::unique_ptr<CFmDbDatabaseEnt>> entries;
};

// One component on the drawing side; `database` is set in the pairs list.
struct CFmDbModelEnt {
    CString id;
    host::db::ObjectId objectId;
    CFmDbDatabaseEnt* database = nullptr;
};

// One component group on the drawing side (or, in the pairs list, its matched pairs).
struct CFmDbModelList {
    CString name;
    int hasId = 0;
    int hasFile = 0;
    std::vector<std::unique_ptr<CFmDbModelEnt>> entries;
    // Fixed fields whose value differs from the database, with the number of components.
    std::vector<std::pair<CString, int>> changedFixed;
    // The database rows the pairs point to.
    std::vector<std::unique_ptr<CFmDbDatabaseEnt>> matched;
};

using CFmDbModelLists = std::vector<std::unique_ptr<CFmDbModelList>>;
using CFmDbDatabaseLists = std::vector<std::unique_ptr<CFmDbDatabaseList>>;

// The pseudo group of components that carry FM data without a group (translated).
CString fmNoGroupName();
// The name without ".fmt".
CString fmSheetNameOf(const CString& groupName);

// Reads the workbook at the path into the list: one group per sheet whose data scheme exists,
// one entry per row down to the first empty ID cell. Header keys the scheme lacks are added to
// it. A workbook that cannot be read is reported and leaves the list as it was.
tvx::Status readFmDatabase(CFmDbDatabaseLists& list, const CString& path);

// The template new databases are made from: the user's own, else the shipped one.
CString fmDatabaseTemplatePath();
// Makes a new database workbook at the path from the template.
tvx::Status createFmDatabase(const CString& path);

struct FmExportCounts {
    int added = 0;
    int updated = 0;
    int skippedWithoutId = 0;
    std::vector<CString> refusedGroups;
    bool written = false;
};
// Writes the components of the groups into the workbook at the path: a component whose ID has
// a row gets that row, the others the next free rows; sheets of new groups are copied from the
// last sheet. The file is replaced only when something was written, and only by a complete
// workbook. Groups without file or ID key are left out.
tvx::Result<FmExportCounts> exportFmComponents(const CString& path,
                                               const std::vector<const CFmDbModelList*>& groups);

} // namespace plantools::facility
