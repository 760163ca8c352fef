// The framework's reports of a drawing, kept as xrecords.
#include "platform/frame3d/TvxReportDict.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>

using host::db::Database;
using host::db::Dictionary;
using host::db::Handle;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::XRecord;

namespace {

// Key of the dictionary inside the drawing's named-object dictionary. Drawings saved with reports
// carry it, so under a different name their reports would no longer be found.
constexpr const char* kReportDictionary = "TVX_REPORTS";

// Looks for the dictionary with the named-object dictionary open for read, and opens that for
// write only if the entry is missing and `create` is set. A null id means missing, or that the
// dictionary could not be opened or made.
ObjectId reportDictionaryId(Database* db, bool create)
{
    // Opened for write only when the dictionary is made: every report of a long run would
    // otherwise tell the drawing that its named objects changed, and what keeps the framework's
    // keys would read them all again each time.
    {
        ObjectPtr<Dictionary> nod(db->namedObjectsDictionaryId(), OpenMode::ForRead);
        if (!nod)
            return {};
        if (ObjectId id = nod->getAt(kReportDictionary); !id.isNull() || !create)
            return id;
    }
    ObjectPtr<Dictionary> nod(db->namedObjectsDictionaryId(), OpenMode::ForWrite);
    if (!nod)
        return {};
    auto made = nod->setAt(kReportDictionary, std::make_unique<Dictionary>());
    return made ? *made : ObjectId();
}

// Accepts just the layout that addReport writes: codes 1, 3, 70, 320, 320, 10 in this order. Items
// after the sixth are ignored, and on false `report` is left untouched.
bool reportFromData(const host::db::ResultBuffer& data, Database* db, tvxReport& report)
{
    // The size test comes first, so an empty or short record is turned away before items 0 to 5
    // are indexed.
    if (data.size() < 6 || data[0].code() != 1 || data[1].code() != 3 || data[2].code() != 70 ||
        data[3].code() != 320 || data[4].code() != 320 || data[5].code() != 10)
        return false;
    report.category = CString(data[0].asString().c_str());
    report.text = CString(data[1].asString().c_str());
    report.type = static_cast<int>(data[2].asInt());
    report.id = db->getObjectId(data[3].asHandle());
    report.id2 = db->getObjectId(data[4].asHandle());
    report.point = data[5].asPoint();
    return true;
}

} // namespace

std::unique_ptr<TvxReportDict> TvxReportDict::getInstance(Database* db, bool forWrite)
{
    if (!db)
        db = host::db::workingDatabase();
    if (!db)
        return nullptr;
    // Making the dictionary here lets a caller that wants to write learn of a failure at once.
    // Without `forWrite` a missing dictionary is no error: reports then returns an empty list.
    if (forWrite && reportDictionaryId(db, true).isNull())
        return nullptr;
    return std::unique_ptr<TvxReportDict>(new TvxReportDict(db));
}

bool TvxReportDict::addReport(const CString& category, const CString& text, int type, ObjectId id,
                              ObjectId id2, const host::geom::Point3d& point)
{
    ObjectPtr<Dictionary> dict(reportDictionaryId(m_db, true), OpenMode::ForWrite);
    if (!dict)
        return false;
    // No report is ever looked up by its key: reports and eraseReports walk the entries and judge
    // each by its data.
    auto made = dict->setAt("*", std::make_unique<XRecord>());
    if (!made)
        return false;
    dict.close();
    host::db::ResultBuffer data;
    data.emplace_back(1, category.str());
    data.emplace_back(3, text.str());
    data.emplace_back(70, type);
    // A missing object is stored as a default handle instead of being left out. Otherwise the
    // point would move from index 5 to 4 and reportFromData would reject the record.
    data.emplace_back(320, id.isNull() ? Handle() : id.handle());
    data.emplace_back(320, id2.isNull() ? Handle() : id2.handle());
    data.emplace_back(10, point);
    ObjectPtr<XRecord> xrec(*made, OpenMode::ForWrite);
    return xrec && xrec->setData(std::move(data)).ok();
}

std::vector<tvxReport> TvxReportDict::reports(const CString& category) const
{
    std::vector<std::pair<std::uint64_t, tvxReport>> found;
    ObjectPtr<Dictionary> dict(reportDictionaryId(m_db, false));
    if (!dict)
        return {};
    for (const auto& [key, id] : dict->entries()) {
        ObjectPtr<XRecord> xrec(id);
        tvxReport report;
        if (xrec && reportFromData(xrec->data(), m_db, report) &&
            (category.IsEmpty() || report.category == category))
            found.emplace_back(id.handle().value, report);
    }
    // A drawing gives newer objects larger handles, so sorting by handle restores the order of
    // adding, whatever order the dictionary lists its entries in: handles 2C, 2A, 2B come out as
    // 2A, 2B, 2C.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<tvxReport> out;
    for (auto& entry : found)
        out.push_back(std::move(entry.second));
    return out;
}

// Works in two passes: the loop erases the matching records and collects their keys, and the keys
// are removed afterwards, so the dictionary is not changed while its entries are being walked.
int TvxReportDict::eraseReports(const CString& category, int /*flags*/)
{
    ObjectPtr<Dictionary> dict(reportDictionaryId(m_db, false), OpenMode::ForWrite);
    if (!dict)
        return 0;
    int erased = 0;
    std::vector<std::string> keys;
    for (const auto& [key, id] : dict->entries()) {
        ObjectPtr<XRecord> xrec(id, OpenMode::ForWrite);
        tvxReport report;
        // Entries that do not read as a report stay in place, even when an empty category asks for
        // every report.
        if (!xrec || !reportFromData(xrec->data(), m_db, report))
            continue;
        if (!category.IsEmpty() && report.category != category)
            continue;
        if (xrec->erase().ok())
            ++erased;
        keys.push_back(key);
    }
    for (const std::string& key : keys)
        dict->remove(key);
    return erased;
}

namespace {

const char* reportKindWord(int type)
{
    switch (type) {
    case 0:
        return "Fehler";
    case 1:
        return "Warnung";
    default:
        return "Information";
    }
}

} // namespace

void UpdateAndShowReportNavigatorDlg(const CString& text, bool /*refresh*/)
{
    std::unique_ptr<TvxReportDict> dict = TvxReportDict::getInstance(nullptr, false);
    // No open drawing and a drawing without reports both end as an empty list, printed as 0
    // Meldungen.
    const std::vector<tvxReport> reports = dict ? dict->reports() : std::vector<tvxReport>();
    if (!text.IsEmpty())
        host::editor::acutPrintf("\n%s", text.GetString());
    host::editor::acutPrintf("\nReport-Navigator: %zu Meldungen\n", reports.size());
    for (const tvxReport& report : reports)
        host::editor::acutPrintf("[%s] %s: %s\n", reportKindWord(report.type),
                                 report.category.GetString(), report.text.GetString());
}
