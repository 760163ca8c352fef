// The report entries kept in a drawing and their navigator.
#include "platform/frame3d/TvxReportDict.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/db/XRecord.h"
#include "platform/host/editor/AcEd.h"

#include <cstdio>

namespace frame3d {
namespace {

constexpr const char* kReportDictionaryName = "TVX_REPORTS";

host::db::ObjectId reportDictionaryOf(host::db::Database* db)
{
    host::db::ObjectPtr<host::db::Dictionary> nod(db->namedObjectsDictionaryId());
    return nod ? nod->getAt(kReportDictionaryName) : host::db::ObjectId();
}

CString reportHandleText(host::db::ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString().c_str());
}

const char* reportKindWord(int kind)
{
    switch (kind) {
    case 0:
        return "Fehler";
    case 1:
        return "Warnung";
    default:
        return "Information";
    }
}

} // namespace

std::unique_ptr<TvxReportDict> TvxReportDict::getInstance(host::db::Database* db)
{
    if (db == nullptr)
        db = host::db::workingDatabase();
    if (db == nullptr)
        return nullptr;
    host::db::ObjectId id = reportDictionaryOf(db);
    if (id.isNull()) {
        host::db::ObjectPtr<host::db::Dictionary> nod(db->namedObjectsDictionaryId(),
                                                      host::db::OpenMode::ForWrite);
        if (!nod)
            return nullptr;
        auto made = nod->setAt(kReportDictionaryName, std::make_unique<host::db::Dictionary>());
        if (!made)
            return nullptr;
        id = *made;
    }
    return std::unique_ptr<TvxReportDict>(new TvxReportDict(db, id));
}

bool TvxReportDict::addReport(const CString& category, const CString& text, int kind,
                              host::db::ObjectId object, host::db::ObjectId second,
                              const host::geom::Point3d& position)
{
    host::db::ObjectPtr<host::db::Dictionary> dict(m_id, host::db::OpenMode::ForWrite);
    if (!dict)
        return false;
    // Keys in the order of arrival: the dictionary lists its entries by key.
    char key[32];
    std::snprintf(key, sizeof key, "R%08zu", dict->numEntries() + 1);
    host::db::ResultBuffer data{
        {1, category.str()},
        {2, text.str()},
        {70, kind},
        {300, reportHandleText(object).str()},
        {301, reportHandleText(second).str()},
        {10, position},
    };
    return dict->setAt(key, std::make_unique<host::db::XRecord>(std::move(data))).ok();
}

std::vector<TvxReportEntry> TvxReportDict::entries() const
{
    std::vector<TvxReportEntry> out;
    host::db::ObjectPtr<host::db::Dictionary> dict(m_id);
    if (!dict)
        return out;
    for (const auto& [key, id] : dict->entries()) {
        host::db::ObjectPtr<host::db::XRecord> record(id);
        if (!record)
            continue;
        TvxReportEntry entry;
        for (const host::db::TypedValue& value : record->data()) {
            switch (value.code()) {
            case 1:
                entry.category = value.asString().c_str();
                break;
            case 2:
                entry.text = value.asString().c_str();
                break;
            case 70:
                entry.kind = static_cast<int>(value.asInt());
                break;
            case 300:
                entry.objectHandle = value.asString().c_str();
                break;
            case 301:
                entry.secondHandle = value.asString().c_str();
                break;
            case 10:
                entry.position = value.asPoint();
                break;
            default:
                break;
            }
        }
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<TvxReportEntry> readReportEntries(host::db::Database* db)
{
    if (db == nullptr)
        db = host::db::workingDatabase();
    if (db == nullptr || reportDictionaryOf(db).isNull())
        return {};
    return TvxReportDict::getInstance(db)->entries();
}

void UpdateAndShowReportNavigatorDlg(const CString& /*file*/, bool /*refreshOnly*/)
{
    const std::vector<TvxReportEntry> entries = readReportEntries();
    host::editor::acutPrintf("\nReport-Navigator: %zu Meldungen\n", entries.size());
    for (const TvxReportEntry& entry : entries)
        host::editor::acutPrintf("[%s] %s: %s\n", reportKindWord(entry.kind),
                                 entry.category.GetString(), entry.text.GetString());
}

} // namespace frame3d
