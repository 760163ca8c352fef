// TvxReportDict: the framework's reports of a drawing (findings of long analysis runs, each with
// a category, a text, a type, the object concerned and a position), kept in the drawing so that
// the report navigator can list them after the run and after a reopen.
//
// Kept as one xrecord per report in the dictionary "TVX_REPORTS" of the named-object dictionary;
// any DXF reader sees plain xrecords.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace host::db {
class Database;
}

struct tvxReport {
    CString category;
    CString text;
    int type = 0; // 0 error, 1 warning, 2 information
    host::db::ObjectId id;
    host::db::ObjectId id2;
    host::geom::Point3d point;
};

class TvxReportDict {
public:
    // The reports of the drawing (the working one when none is given); null without a drawing.
    // With `forWrite` the drawing's report dictionary is made when missing.
    static std::unique_ptr<TvxReportDict> getInstance(host::db::Database* db, bool forWrite);

    bool addReport(const CString& category, const CString& text, int type, host::db::ObjectId id,
                   host::db::ObjectId id2, const host::geom::Point3d& point);
    // Erases the reports of the category (every report for an empty one); their number.
    int eraseReports(const CString& category, int flags = 0);
    // The reports of the category (every report for an empty one) in the order they were added.
    std::vector<tvxReport> reports(const CString& category = CString()) const;

private:
    explicit TvxReportDict(host::db::Database* db) : m_db(db) {}
    host::db::Database* m_db;
};

// The report navigator, shown after a run. Headless it lists the drawing's reports on the command
// line, one line "[kind] category: text" each, after the text when one is given.
void UpdateAndShowReportNavigatorDlg(const CString& text, bool refresh);
