// TvxReportDict: the report entries of a drawing (messages of a conversion the user looks at
// afterwards), and the report navigator that lists them.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace host::db {
class Database;
}

namespace frame3d {

// One entry: kinds 0 error, 1 warning, 2 information. A message without a position carries the
// largest double in all three coordinates.
struct TvxReportEntry {
    CString category;
    CString text;
    int kind = 2;
    CString objectHandle;
    CString secondHandle;
    host::geom::Point3d position;
};

// Kept in the drawing: the named-object dictionary holds "TVX_REPORTS", a dictionary of one
// xrecord per entry, keyed by its number in the order they came (1 category, 2 text, 70 kind,
// 300 and 301 the handles of the objects concerned, 10 the position).
class TvxReportDict {
public:
    // The report dictionary of the drawing (the working one when none is given), made when the
    // drawing has none yet; null without a drawing or when it cannot be made.
    static std::unique_ptr<TvxReportDict> getInstance(host::db::Database* db = nullptr);

    // Adds an entry; false when the drawing refuses it.
    bool addReport(const CString& category, const CString& text, int kind,
                   host::db::ObjectId object, host::db::ObjectId second,
                   const host::geom::Point3d& position);
    std::vector<TvxReportEntry> entries() const;
    host::db::ObjectId id() const { return m_id; }

private:
    TvxReportDict(host::db::Database* db, host::db::ObjectId id) : m_db(db), m_id(id) {}
    host::db::Database* m_db;
    host::db::ObjectId m_id;
};

// The entries of a drawing (the working one when none is given); none when it has no report.
std::vector<TvxReportEntry> readReportEntries(host::db::Database* db = nullptr);

// The report navigator. Headless it lists the entries of the current drawing on the command line,
// one line "[kind] category: text" each; `file` names a report file to read instead (empty: the
// drawing's own), which this navigator does not offer.
void UpdateAndShowReportNavigatorDlg(const CString& file, bool refreshOnly);

} // namespace frame3d

using frame3d::TvxReportDict;
using frame3d::UpdateAndShowReportNavigatorDlg;
