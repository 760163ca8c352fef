/*
 * Moves component attributes between the drawing and an Excel workbook with one sheet per group.
 * Two edges define a sheet: row 0 holds attribute keys up to the first empty cell, and the ID
 * column holds rows down to its first empty cell; reading, writing and colouring rest on that.
 * readFmDatabase turns sheets into lists for the comparison, and exportFmComponents writes
 * components back, finding their rows by ID. Both work on a workbook that Excel creates from the
 * file, so the file changes only through a Close with true and the path. Group definitions come
 * from CFmDbUtils and are cached during an export.
 */
#include "plantools/facility/FmDatabase.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/CDlgFMAttributeDatenschema.h"
#include "plantools/facility/FmDbUtils.h"
#include "plantools/facility/FmGroupFile.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/excel/CMSExcel2k.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/mfc/CWnd.h"

#include <filesystem>
#include <string>
#include <unordered_map>

namespace plantools::facility {

namespace {

using plantools::app::translate;

// Header cells past this are not looked at: Excel has no more columns.
constexpr int kFmDbMaxColumns = 16384;
// Bounds the searches for an empty ID cell. Rows count from 0 here, so the last usable index is
// 1048575.
constexpr int kFmDbMaxRows = 1048576;

constexpr const char* kFmDbTemplateName = "Tools\\FM-TemplateStructure.xltx";

// Translates before inserting, because the lookup needs the text with its %s still in place. The
// first %s is replaced as plain text, not through printf, so a percent sign in the inserted name
// has no effect; a text without %s comes back as translated.
std::string fmDbFormat(const char* format, const CString& text)
{
    std::string out = translate(format).str();
    if (const std::size_t at = out.find("%s"); at != std::string::npos)
        out.replace(at, 2, text.str());
    return out;
}

// Stops at the first gap: cells "ID", "Raum", empty, "Typ" give two keys, and "Typ" is not seen.
// The position in the result is therefore also the column index on the sheet.
std::vector<CString> fmDbHeader(const basekit::CWorksheet& sheet)
{
    std::vector<CString> header;
    for (int c = 0; c < kFmDbMaxColumns; ++c) {
        CString key = sheet.GetValueAt(c, 0);
        if (key.IsEmpty())
            break;
        header.push_back(std::move(key));
    }
    return header;
}

// Gives the leftmost column when a key occurs twice, and -1 when it is absent; callers test for
// that before using the index.
int fmDbColumnOf(const std::vector<CString>& header, const CString& key)
{
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == key)
            return static_cast<int>(i);
    return -1;
}

// A group's definitions and ID key, read once per export.
struct FmDbSchemeCache {
    // keys and fixed run in parallel: fixed[i] belongs to keys[i]. idKey stays empty when no
    // definition has the ID flag or the group could not be read.
    struct Scheme {
        CString idKey;
        std::vector<CString> keys;
        std::vector<int> fixed;
    };
    // The reference stays valid while more groups are cached, since unordered_map does not move
    // its elements when it grows. A group that cannot be read is cached as well, with empty lists,
    // so it is not tried again for the next component.
    const Scheme& get(const CString& name)
    {
        auto found = schemes.find(name.str());
        if (found != schemes.end())
            return found->second;
        Scheme scheme;
        CFMAttributList list;
        CFmDbUtils::readFmAttribDataFromSchema(list, name);
        POSITION pos = list.GetHeadPosition();
        while (pos) {
            const CFMAttributDefinition* r = list.GetNext(pos);
            // The first flagged record wins, as in fmDbGroupFacts, so that export and comparison
            // use the same ID key.
            if (r->idFlag && scheme.idKey.IsEmpty())
                scheme.idKey = r->key;
            scheme.keys.push_back(r->key);
            scheme.fixed.push_back(r->fixed);
        }
        return schemes.emplace(name.str(), std::move(scheme)).first->second;
    }
    std::unordered_map<std::string, Scheme> schemes;
};

// Writes the component's values into the row; keys the header lacks go into the columns from
// `lastCol` on, the same ones for every row of the sheet.
bool fmDbWriteRow(basekit::CWorksheet& sheet, host::db::ObjectId component,
                  const std::unordered_map<std::string, int>& columns, int lastCol, int row,
                  FmDbSchemeCache& cache)
{
    // The group comes from the data stored on the component, not from the sheet. Without a group
    // or an ID key nothing is written and the result is false.
    const CString schemeName = CFmDbUtils::readFmSchemaFromEntity(component);
    if (schemeName.IsEmpty())
        return false;
    const FmDbSchemeCache::Scheme& scheme = cache.get(schemeName);
    if (scheme.idKey.IsEmpty())
        return false;
    const std::vector<CString> values = CFmDbUtils::readFmValuesFromEntity(component, scheme.keys);
    // Restarts at lastCol for each row, and the keys come in the same order each time, so a key
    // missing from the header lands in the same column on each row. With ID and Raum in the header
    // (lastCol 2) and keys ID, Raum, Typ, Etage, Typ goes to column 2 and Etage to column 3.
    int free = lastCol;
    for (std::size_t i = 0; i < scheme.keys.size(); ++i) {
        const auto found = columns.find(scheme.keys[i].str());
        int column = 0;
        if (found != columns.end()) {
            column = found->second;
        } else {
            column = free++;
            sheet.SetValueAt(column, 0, scheme.keys[i]);
        }
        // values is empty when the component's data cannot be read. An empty text is written in
        // that case too, which clears what the cell held before.
        sheet.SetValueAt(column, row, i < values.size() ? values[i] : CString());
    }
    return true;
}

// Data cells of fixed columns grey (15), of the others without fill, down to the last ID.
void fmDbMarkFixedColumns(basekit::CWorksheet& sheet, const CString& schemeName,
                          FmDbSchemeCache& cache)
{
    const FmDbSchemeCache::Scheme& scheme = cache.get(schemeName);
    // Read from the sheet again, because writing the rows may have added columns.
    std::vector<CString> header = fmDbHeader(sheet);
    int idColumn = fmDbColumnOf(header, scheme.idKey);
    if (idColumn < 0 && !scheme.idKey.IsEmpty()) {
        idColumn = static_cast<int>(header.size());
        sheet.SetValueAt(idColumn, 0, scheme.idKey);
        header.push_back(scheme.idKey);
    }
    if (idColumn < 0)
        return;
    // n ends as the number of data rows and, since data starts at row 1, also as the index of the
    // last one: IDs in rows 1 to 3 and an empty row 4 give n = 3.
    int n = 0;
    while (n + 1 < kFmDbMaxRows && !sheet.GetValueAt(idColumn, n + 1).IsEmpty())
        ++n;
    if (n == 0)
        return;
    for (std::size_t i = 0; i < scheme.keys.size(); ++i) {
        const int column = fmDbColumnOf(header, scheme.keys[i]);
        if (column >= 0)
            sheet.SetColorIndexAt(column, 1, n, scheme.fixed[i] ? 15 : 0);
    }
}

} // namespace

// The text depends on the language, so a test for this group has to compare with this function's
// result, as getFmModelEnts does.
CString fmNoGroupName()
{
    return translate("ohne Bauteilgruppe");
}

// "Pumpen.fmt" becomes "Pumpen", the reverse of what readFmDatabase does with a sheet name. A name
// that is no group file name, such as the pseudo group's, is returned unchanged.
CString fmSheetNameOf(const CString& groupName)
{
    const std::string& text = groupName.str();
    if (fmIsGroupFileName(groupName))
        return CString(text.substr(0, text.size() - 4));
    return groupName;
}

tvx::Status readFmDatabase(CFmDbDatabaseLists& list, const CString& path)
{
    basekit::CMSExcel2k excel;
    excel.RunMSExcel();
    tvx::Result<basekit::_Workbook> workbook = excel.GetApplication().GetWorkbooks().Add(path);
    if (!workbook)
        return tvx::Status::failure(1, workbook.error().message);
    // Filled separately and moved into `list` at the end, so that a failure to open the workbook
    // leaves the caller's list alone.
    CFmDbDatabaseLists read;
    const basekit::Worksheets sheets = workbook->GetWorksheets();
    // Excel numbers sheets from 1, while the cell indexes of CWorksheet start at 0.
    for (long i = 1; i <= sheets.GetCount(); ++i) {
        basekit::CWorksheet sheet(sheets.GetItem(i));
        const CString groupName = sheet.sheet().GetName() + ".fmt";
        if (!CFmDbUtils::FMSchemaExists(groupName))
            continue;
        auto group = std::make_unique<CFmDbDatabaseList>();
        group->name = groupName;
        group->schemaExists = 1;
        CString idKey = CFmDbUtils::FMGetIdKeyFromSchema(groupName);
        // The message box is reached only with an empty ID key, as && stops before it otherwise.
        if (idKey.IsEmpty() &&
            AfxMessageBox(fmDbFormat("@Übertrag von Zeichnung in Datenbank@Schema \"%s\" hat noch "
                                     "keine ID. Möchten sie das Schema bearbeiten?",
                                     groupName)
                              .c_str(),
                          MB_YESNO | MB_ICONQUESTION) == IDYES) {
            CDlgFMAttributeDatenschema editor;
            editor.setInitialGroupName(groupName);
            editor.DoModal();
            // The dialog may have set an ID, so the key is read again. If it is still empty, the
            // group enters the list without entries.
            idKey = CFmDbUtils::FMGetIdKeyFromSchema(groupName);
        }
        const std::vector<CString> header = fmDbHeader(sheet);
        const int idColumn = idKey.IsEmpty() ? -1 : fmDbColumnOf(header, idKey);
        bool keysAdded = false;
        // The test of idColumn in the loop condition makes a sheet without its ID column yield no
        // rows, and the group is still listed.
        for (int row = 1; idColumn >= 0 && row < kFmDbMaxRows; ++row) {
            CString id = sheet.GetValueAt(idColumn, row);
            if (id.IsEmpty())
                break;
            // Done once, at the first data row: a sheet with a header but no rows leaves the group
            // file as it is.
            if (!keysAdded) {
                for (const CString& key : header)
                    CFmDbUtils::FMSchemaAddKey(key, groupName);
                keysAdded = true;
            }
            auto entry = std::make_unique<CFmDbDatabaseEnt>();
            entry->id = std::move(id);
            for (std::size_t c = 0; c < header.size(); ++c) {
                auto* record = new CFMAttributDefinition;
                record->key = header[c];
                record->name = header[c];
                record->content = sheet.GetValueAt(static_cast<int>(c), row);
                // A filled cell counts as the component's own value, an empty one does not.
                record->own = record->content.IsEmpty() ? 0 : 1;
                record->idFlag = static_cast<int>(c) == idColumn ? 1 : 0;
                entry->attributes.AddTail(record);
            }
            group->entries.push_back(std::move(entry));
        }
        read.push_back(std::move(group));
    }
    // Closed without saving; reading changes nothing in the file.
    workbook->Close(false);
    list = std::move(read);
    return tvx::success();
}

CString fmDatabaseTemplatePath()
{
    plantools::app::CApp* app = plantools::app::application();
    if (!app)
        return {};
    const CString own =
        CLocalizer::GetLocalizedFileEx(app->getUserDataFolder() + kFmDbTemplateName, 1, 0, 1, 0);
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // and the search moves on to the shipped template.
    std::error_code ec;
    if (std::filesystem::is_regular_file(basekit::toSlashes(own).str(), ec))
        return own;
    return CLocalizer::GetLocalizedFileEx(app->getStandardDataFolder() + kFmDbTemplateName, 1, 0, 1,
                                          0);
}

// Excel builds a new workbook from the template, and closing it with the path saves it there, so
// the template itself stays unchanged.
tvx::Status createFmDatabase(const CString& path)
{
    basekit::CMSExcel2k excel;
    excel.RunMSExcel();
    tvx::Result<basekit::_Workbook> workbook =
        excel.GetApplication().GetWorkbooks().Add(fmDatabaseTemplatePath());
    if (!workbook)
        return tvx::Status::failure(1, workbook.error().message);
    return workbook->Close(true, path);
}

tvx::Result<FmExportCounts> exportFmComponents(const CString& path,
                                               const std::vector<const CFmDbModelList*>& groups)
{
    basekit::CMSExcel2k excel;
    excel.RunMSExcel();
    tvx::Result<basekit::_Workbook> workbook = excel.GetApplication().GetWorkbooks().Add(path);
    if (!workbook)
        return tvx::Result<FmExportCounts>::failure(1, workbook.error().message);
    FmExportCounts counts;
    FmDbSchemeCache cache;
    const basekit::Worksheets sheets = workbook->GetWorksheets();
    for (const CFmDbModelList* group : groups) {
        if (!group || !group->hasFile || !group->hasId)
            continue;
        const CString sheetName = fmSheetNameOf(group->name);
        // Both maps describe one sheet and start empty for each group: key to column, and ID to
        // row.
        std::unordered_map<std::string, int> columns;
        std::unordered_map<std::string, int> rows;
        int lastCol = 0;
        int next = 1;
        basekit::_Worksheet found = sheets.GetItem(sheetName);
        if (found.IsValid()) {
            const CString idKey = cache.get(group->name).idKey;
            if (idKey.IsEmpty())
                continue;
            basekit::CWorksheet sheet(found);
            const std::vector<CString> header = fmDbHeader(sheet);
            for (std::size_t c = 0; c < header.size(); ++c)
                columns.emplace(header[c].str(), static_cast<int>(c));
            lastCol = static_cast<int>(header.size());
            const int idColumn = fmDbColumnOf(header, idKey);
            // Without its ID column the rows on the sheet cannot be told apart: writing from
            // row 2 on would overwrite them.
            if (idColumn < 0) {
                counts.refusedGroups.push_back(sheetName);
                continue;
            }
            // Leaves `next` at the first free row: IDs in rows 1 to 4 give 5. emplace keeps the
            // first row when an ID occurs twice on the sheet, so an update goes to the upper one.
            while (next < kFmDbMaxRows) {
                const CString id = sheet.GetValueAt(idColumn, next);
                if (id.IsEmpty())
                    break;
                rows.emplace(id.str(), next);
                ++next;
            }
        } else {
            // For a new sheet the maps stay empty, lastCol is 0 and next is 1, so attributes fill
            // the columns from 0 in scheme order and components the rows from 1.
            tvx::Result<basekit::_Worksheet> copy =
                sheets.GetItem(sheets.GetCount()).Copy(sheets.GetItem(1));
            if (!copy)
                return tvx::Result<FmExportCounts>::failure(1, copy.error().message);
            if (tvx::Status st = copy->SetName(sheetName); !st)
                return tvx::Result<FmExportCounts>::failure(1, st.error().message);
            found = *copy;
        }
        basekit::CWorksheet sheet(found);
        for (const auto& entry : group->entries) {
            // An empty ID cell ends the ID column for every later read.
            if (entry->id.IsEmpty()) {
                ++counts.skippedWithoutId;
                continue;
            }
            {
                // Only tests whether the component can still be opened. The block closes it again
                // before fmDbWriteRow, which opens it itself.
                host::db::ObjectPtr<host::db::DbObject> open(entry->objectId);
                if (!open.ok())
                    continue;
            }
            const auto at = rows.find(entry->id.str());
            bool ok = false;
            if (at != rows.end()) {
                ok = fmDbWriteRow(sheet, entry->objectId, columns, lastCol, at->second, cache);
                ++counts.updated;
            } else {
                ok = fmDbWriteRow(sheet, entry->objectId, columns, lastCol, next, cache);
                ++counts.added;
                ++next;
            }
            counts.written = counts.written || ok;
        }
        // Has to follow the rows, since it measures the ID column and looks for the columns they
        // added.
        fmDbMarkFixedColumns(sheet, group->name, cache);
    }
    if (counts.written) {
        if (tvx::Status st = workbook->Close(true, path); !st)
            return tvx::Result<FmExportCounts>::failure(1, st.error().message);
    } else {
        // Without a written row the workbook is dropped, together with sheets copied on the way.
        workbook->Close(false);
    }
    return counts;
}

} // namespace plantools::facility
