// The building records and their managers, kept as xrecords in the drawing.
#include "platform/buildrec/tvxGTecRecords.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/db/XRecord.h"

#include <algorithm>
#include <array>
#include <cmath>

using host::db::Database;
using host::db::Dictionary;
using host::db::Handle;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::db::XRecord;
using host::geom::Point3d;

// The largest magnitude of a kept real (millimetres, square and cubic metres, degrees).
constexpr double kMaxRecordValue = 1e15;

// Walks the kept groups in order; every read checks the group code it expects.
class tvxGTecFieldReader {
public:
    // Keeps a reference to `data`, so the buffer must outlive the reader. `start` is the first
    // group to read; fromData passes 1 to step over the kind key.
    tvxGTecFieldReader(const ResultBuffer& data, std::size_t start, Database* db)
        : m_data(data), m_pos(start), m_db(db)
    {
    }

    // A real or point that is no number, or beyond any building, refuses the record.
    bool real(double& out)
    {
        // The range is tested before `take`, so a refused value neither reaches `out` nor moves
        // the position.
        return m_pos < m_data.size() && usable(m_data[m_pos].asDouble()) &&
               take(40, [&](const TypedValue& v) { out = v.asDouble(); });
    }
    bool integer(int& out)
    {
        return take(90, [&](const TypedValue& v) { out = static_cast<int>(v.asInt()); });
    }
    bool small(int code, int& out)
    {
        return take(code, [&](const TypedValue& v) { out = static_cast<int>(v.asInt()); });
    }
    bool text(int code, CString& out)
    {
        return take(code, [&](const TypedValue& v) { out = CString(v.asString()); });
    }
    bool point(int code, Point3d& out)
    {
        // At the end of the data the check is skipped and `take` reports the failure.
        if (m_pos < m_data.size()) {
            const Point3d p = m_data[m_pos].asPoint();
            if (!usable(p.x) || !usable(p.y) || !usable(p.z))
                return false;
        }
        return take(code, [&](const TypedValue& v) { out = v.asPoint(); });
    }
    // A null handle, or a reader without a drawing, gives a null id but still counts as read; only
    // a missing group or another code fails.
    bool link(ObjectId& out)
    {
        return take(320, [&](const TypedValue& v) {
            const Handle h = v.asHandle();
            out = h.isNull() || !m_db ? ObjectId() : m_db->getObjectId(h);
        });
    }

    // The number of all groups, not of those left: an upper limit for counts read from the data.
    std::size_t size() const { return m_data.size(); }

private:
    // The limit itself still passes; infinities and NaN do not.
    static bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxRecordValue; }

    // On a wrong code or at the end neither the position nor the target changes. On success the
    // position moves by exactly one group, which keeps the chained reads in step.
    template <typename F> bool take(int code, F&& f)
    {
        if (m_pos >= m_data.size() || m_data[m_pos].code() != code)
            return false;
        f(m_data[m_pos++]);
        return true;
    }

    const ResultBuffer& m_data;
    std::size_t m_pos;
    Database* m_db;
};

namespace {

// Part of the kept data: under another name the records in existing drawings would no longer be
// found.
constexpr const char* kGTecDictionary = "TVX_GTEC";

// Indexed by the value of tvxGTecKind, so both lists must keep the same order: Raum is 5 and finds
// "RAUM". The same texts name the sub-dictionaries and open each record's data.
constexpr std::array<const char*, 8> kGTecKindKeys = {"PROJEKT",     "GEBAEUDE",  "BAUABSCHNITT",
                                                      "GESCHOSS",    "WOHNUNG",   "RAUM",
                                                      "RAUMBAUTEIL", "SUBBAUTEIL"};

Database* gtecDatabaseOr(Database* db)
{
    return db ? db : host::db::workingDatabase();
}

// Writes a group even for a null id, so that a link always takes one place in the data and the
// reader stays aligned.
void gtecLink(ResultBuffer& out, ObjectId id)
{
    out.emplace_back(320, id.isNull() ? Handle() : id.handle());
}

// The kind's dictionary; made when `create` and missing. Null when there is none.
ObjectId gtecKindDictionary(Database* db, tvxGTecKind kind, bool create)
{
    if (!db)
        return {};
    const char* key = tvxGTecKindKey(kind);
    // The inner block closes the named-object dictionary before the dictionary below it is opened.
    ObjectId root;
    {
        ObjectPtr<Dictionary> nod(db->namedObjectsDictionaryId(),
                                  create ? OpenMode::ForWrite : OpenMode::ForRead);
        if (!nod)
            return {};
        root = nod->getAt(kGTecDictionary);
        // Without `create` a missing dictionary is simply reported as null, so that listing or
        // counting records does not alter the drawing.
        if (root.isNull() && create) {
            auto made = nod->setAt(kGTecDictionary, std::make_unique<Dictionary>());
            root = made ? *made : ObjectId();
        }
    }
    if (root.isNull())
        return {};
    ObjectPtr<Dictionary> dict(root, create ? OpenMode::ForWrite : OpenMode::ForRead);
    if (!dict)
        return {};
    ObjectId sub = dict->getAt(key);
    // The same step one level down: the sub-dictionary of the kind is looked up, and made only on
    // request.
    if (sub.isNull() && create) {
        auto made = dict->setAt(key, std::make_unique<Dictionary>());
        sub = made ? *made : ObjectId();
    }
    return sub;
}

} // namespace

const char* tvxGTecKindKey(tvxGTecKind kind)
{
    return kGTecKindKeys[static_cast<std::size_t>(kind)];
}

bool tvxGTecKindOf(ObjectId id, tvxGTecKind& kind)
{
    // Decides by the first group alone, so a record may be recognised here and still be refused by
    // `open` when its later groups do not fit. `kind` is set only on success.
    ObjectPtr<XRecord> xrec(id);
    if (!xrec || xrec->data().empty() || xrec->data()[0].code() != 1)
        return false;
    const std::string& key = xrec->data()[0].asString();
    for (std::size_t i = 0; i < kGTecKindKeys.size(); ++i)
        if (key == kGTecKindKeys[i]) {
            kind = static_cast<tvxGTecKind>(i);
            return true;
        }
    return false;
}

std::unique_ptr<tvxGTecBaseRecord> tvxGTecMakeRecord(tvxGTecKind kind)
{
    // Room components and sub-components share one class; the flag passed to its constructor
    // decides which kind the object reports and which kind key it accepts.
    switch (kind) {
    case tvxGTecKind::Projekt:
        return std::make_unique<tvxGTecProjektRecord>();
    case tvxGTecKind::Gebaeude:
        return std::make_unique<tvxGTecGebaeudeRecord>();
    case tvxGTecKind::Bauabschnitt:
        return std::make_unique<tvxGTecBauabschnittRecord>();
    case tvxGTecKind::Geschoss:
        return std::make_unique<tvxGTecGeschossRecord>();
    case tvxGTecKind::Wohnung:
        return std::make_unique<tvxGTecWohnungRecord>();
    case tvxGTecKind::Raum:
        return std::make_unique<tvxGTecRaumRecord>();
    case tvxGTecKind::Raumbauteil:
        return std::make_unique<tvxGTecRaumbauteilRecord>(false);
    case tvxGTecKind::Subbauteil:
        return std::make_unique<tvxGTecRaumbauteilRecord>(true);
    }
    // Reached only by a value that is no enumerator.
    return nullptr;
}

// ---- the common part

ResultBuffer tvxGTecBaseRecord::toData(Database* /*db*/) const
{
    // The kind key comes first because fromData and tvxGTecKindOf look for it there. A record
    // without extents and with two children gives the codes 1, 2, 320, 70, 71 (0), 90 (2), 320,
    // 320, and then the fields of its kind.
    ResultBuffer out;
    out.emplace_back(1, tvxGTecKindKey(kind()));
    out.emplace_back(2, m_name.str());
    gtecLink(out, m_parent);
    out.emplace_back(70, m_level);
    out.emplace_back(71, m_extents.isEmpty() ? 0 : 1);
    if (!m_extents.isEmpty()) {
        out.emplace_back(10, m_extents.minPoint());
        out.emplace_back(11, m_extents.maxPoint());
    }
    out.emplace_back(90, static_cast<int>(m_children.size()));
    for (ObjectId child : m_children)
        gtecLink(out, child);
    writeFields(out);
    return out;
}

bool tvxGTecBaseRecord::fromData(const ResultBuffer& data, Database* db)
{
    // A record object accepts only data of its own kind; tvxGTecKindOf and tvxGTecMakeRecord
    // supply the fitting object when the kind is not known beforehand.
    if (data.empty() || data[0].code() != 1 || data[0].asString() != tvxGTecKindKey(kind()))
        return false;
    tvxGTecFieldReader in(data, 1, db);
    CString name;
    ObjectId parent;
    int level = 0;
    int hasExtents = 0;
    host::geom::Extents3d extents;
    // The reads run left to right and stop at the first failure, so their order is the order of
    // the groups in toData.
    if (!in.text(2, name) || !in.link(parent) || !in.small(70, level) || !in.small(71, hasExtents))
        return false;
    if (hasExtents) {
        Point3d lo, hi;
        if (!in.point(10, lo) || !in.point(11, hi))
            return false;
        extents = host::geom::Extents3d(lo, hi);
    }
    int count = 0;
    // Each child needs a group of its own, so a count above the size of the whole record is
    // refused before memory is taken for it.
    if (!in.integer(count) || count < 0 || static_cast<std::size_t>(count) > data.size())
        return false;
    std::vector<ObjectId> children(static_cast<std::size_t>(count));
    for (ObjectId& child : children)
        if (!in.link(child))
            return false;
    // The last step that can fail. It runs before the common members are set, so that a refusal
    // here leaves them as they were.
    if (!readFields(in))
        return false;
    m_name = name;
    m_parent = parent;
    m_level = level;
    m_extents = extents;
    m_children = std::move(children);
    return true;
}

bool tvxGTecBaseRecord::open(ObjectId id)
{
    ObjectPtr<XRecord> xrec(id);
    if (!xrec)
        return false;
    if (!fromData(xrec->data(), xrec->database()))
        return false;
    // Set only after the data were accepted, so a failed `open` keeps the earlier id and a later
    // `write` still goes to the earlier record.
    m_id = id;
    return true;
}

bool tvxGTecBaseRecord::write() const
{
    ObjectPtr<XRecord> xrec(m_id, OpenMode::ForWrite);
    if (!xrec)
        return false;
    // Replaces the whole content of the xrecord, so changes made there since `open` are
    // overwritten.
    return xrec->setData(toData(xrec->database())).ok();
}

// ---- the kinds' own fields

void tvxGTecProjektRecord::writeFields(ResultBuffer& out) const
{
    // Both values carry code 40; only their order tells them apart, so readFields must take them
    // in the same order.
    out.emplace_back(40, m_a);
    out.emplace_back(40, m_p);
}

bool tvxGTecProjektRecord::readFields(tvxGTecFieldReader& in)
{
    // Into a copy, so that a record refused halfway keeps its fields.
    tvxGTecProjektRecord next(*this);
    if (!in.real(next.m_a) || !in.real(next.m_p))
        return false;
    *this = next;
    return true;
}

void tvxGTecGeschossRecord::writeFields(ResultBuffer& out) const
{
    // Four reals with the same code, told apart by position: a field added or moved here needs the
    // same change in readFields, and records already kept have the old order.
    for (double v : {elevation, clearHeight, slab, sill})
        out.emplace_back(40, v);
    out.emplace_back(90, levelNumber);
}

bool tvxGTecGeschossRecord::readFields(tvxGTecFieldReader& in)
{
    // Works on a copy for the same reason as the project record: *this changes only once all five
    // values have been read.
    tvxGTecGeschossRecord next(*this);
    if (!in.real(next.elevation) || !in.real(next.clearHeight) || !in.real(next.slab) ||
        !in.real(next.sill) || !in.integer(next.levelNumber))
        return false;
    *this = next;
    return true;
}

void tvxGTecRaumRecord::writeFields(ResultBuffer& out) const
{
    out.emplace_back(3, number.str());
    // Eight reals in a fixed order, between the room number and the label link; readFields repeats
    // this order.
    for (double v :
         {heatTemp, coolTemp, elevation, height, netArea, grossArea, netVolume, grossVolume})
        out.emplace_back(40, v);
    gtecLink(out, labelId);
}

bool tvxGTecRaumRecord::readFields(tvxGTecFieldReader& in)
{
    // The copy also carries the common members, so assigning it back leaves name, parent and
    // children as they are.
    tvxGTecRaumRecord next(*this);
    if (!in.text(3, next.number) || !in.real(next.heatTemp) || !in.real(next.coolTemp) ||
        !in.real(next.elevation) || !in.real(next.height) || !in.real(next.netArea) ||
        !in.real(next.grossArea) || !in.real(next.netVolume) || !in.real(next.grossVolume) ||
        !in.link(next.labelId))
        return false;
    *this = next;
    return true;
}

// A closed square given as five points, the last equal to the first, is kept as four. With
// `closed` false the points stay as given, even if the ends meet.
void tvxGTecRaumbauteilRecord::setKonturPoints(const std::vector<Point3d>& points, bool closed)
{
    m_kontur = points;
    m_closed = closed;
    if (closed && m_kontur.size() > 1 && m_kontur.front().isEqualTo(m_kontur.back()))
        m_kontur.pop_back();
}

void tvxGTecRaumbauteilRecord::getKonturPoints(std::vector<Point3d>& points, bool closed) const
{
    points = m_kontur;
    // The first point is repeated only if the caller asks for it and the outline is closed: the
    // four kept points of a square come back as five. An open outline comes back as it was kept.
    if (closed && m_closed && !points.empty())
        points.push_back(points.front());
}

bool tvxGTecRaumbauteilRecord::eraseMarker()
{
    if (markerId.isNull())
        return false;
    ObjectPtr<host::db::Entity> marker(markerId, OpenMode::ForWrite);
    const bool erased = marker && marker->erase().ok();
    // The link is dropped even when the marker could not be opened or erased; the return value
    // tells the two cases apart.
    markerId = ObjectId();
    return erased;
}

void tvxGTecRaumbauteilRecord::writeFields(ResultBuffer& out) const
{
    out.emplace_back(90, art);
    out.emplace_back(90, art2);
    for (double v : values)
        out.emplace_back(40, v);
    out.emplace_back(72, m_closed ? 1 : 0);
    // The count stands before the points because readFields sizes its list from it.
    out.emplace_back(90, static_cast<int>(m_kontur.size()));
    for (const Point3d& p : m_kontur)
        out.emplace_back(10, p);
    // The normal travels as a point group. Codes 10 and 11 also serve the extents in the common
    // part; the position in the data keeps them apart.
    out.emplace_back(11, Point3d(normal.x, normal.y, normal.z));
    for (double v : values2)
        out.emplace_back(40, v);
    gtecLink(out, linkedId);
    out.emplace_back(90, lastValue);
    gtecLink(out, markerId);
}

bool tvxGTecRaumbauteilRecord::readFields(tvxGTecFieldReader& in)
{
    // The copy brings m_sub along, so the assignment at the end does not change the kind of the
    // record.
    tvxGTecRaumbauteilRecord next(*this);
    int closed = 1;
    int count = 0;
    if (!in.integer(next.art) || !in.integer(next.art2))
        return false;
    for (double& v : next.values)
        if (!in.real(v))
            return false;
    // Each outline point is a group of its own: no more than the record holds.
    if (!in.small(72, closed) || !in.integer(count) || count < 0 ||
        static_cast<std::size_t>(count) > in.size())
        return false;
    // Allocated only after the count was checked. The points gather in a list of their own and
    // replace the copied outline once everything else has been read.
    std::vector<Point3d> kontur(static_cast<std::size_t>(count));
    for (Point3d& p : kontur)
        if (!in.point(10, p))
            return false;
    Point3d n;
    if (!in.point(11, n))
        return false;
    for (double& v : next.values2)
        if (!in.real(v))
            return false;
    if (!in.link(next.linkedId) || !in.integer(next.lastValue) || !in.link(next.markerId))
        return false;
    next.normal = host::geom::Vector3d(n.x, n.y, n.z);
    next.m_kontur = std::move(kontur);
    next.m_closed = closed != 0;
    *this = std::move(next);
    return true;
}

// ---- managers

ObjectId tvxGTecBaseManager::add(tvxGTecBaseRecord& record, Database* db)
{
    db = gtecDatabaseOr(db);
    // Keeps each sub-dictionary to one kind: a component made with the sub flag is refused by the
    // manager of the plain components.
    if (record.kind() != m_kind)
        return {};
    const ObjectId dictId = gtecKindDictionary(db, m_kind, true);
    ObjectPtr<Dictionary> dict(dictId, OpenMode::ForWrite);
    if (!dict)
        return {};
    // The key "*" asks the dictionary for an anonymous key of its own making, so records need no
    // unique names.
    auto made = dict->setAt("*", std::make_unique<XRecord>());
    if (!made)
        return {};
    // `write` opens the xrecord through m_id, so the id must be set first; the dictionary is
    // closed before that.
    record.m_id = *made;
    dict.close();
    if (!record.write()) {
        record.m_id = ObjectId();
        return {};
    }
    return *made;
}

std::vector<ObjectId> tvxGTecBaseManager::newIterator(Database* db) const
{
    std::vector<ObjectId> ids;
    // Opened without creating anything: a drawing that has no records of this kind gives an empty
    // list.
    ObjectPtr<Dictionary> dict(gtecKindDictionary(gtecDatabaseOr(db), m_kind, false));
    if (!dict)
        return ids;
    // The list is a snapshot of the entries not erased at this moment; records added later are not
    // in it.
    for (const auto& [key, id] : dict->entries())
        if (!id.isErased())
            ids.push_back(id);
    // Anonymous keys are handed out in rising order; the handles tell the order of adding.
    std::sort(ids.begin(), ids.end(),
              [](ObjectId a, ObjectId b) { return a.handle().value < b.handle().value; });
    return ids;
}

int tvxGTecBaseManager::getCount(Database* db) const
{
    // Builds and sorts the full id list on each call, so a loop should keep the result.
    return static_cast<int>(newIterator(db).size());
}

int tvxGTecBaseManager::removeAll(Database* db)
{
    db = gtecDatabaseOr(db);
    ObjectPtr<Dictionary> dict(gtecKindDictionary(db, m_kind, false), OpenMode::ForWrite);
    if (!dict)
        return 0;
    int removed = 0;
    for (const auto& [key, id] : dict->entries()) {
        // Only records really erased are counted, while the key goes in either case; the result
        // can therefore be smaller than the number of entries. Links to these records in parents
        // or children are not touched.
        ObjectPtr<XRecord> xrec(id, OpenMode::ForWrite);
        if (xrec && xrec->erase().ok())
            ++removed;
        xrec.close();
        dict->remove(key);
    }
    return removed;
}

void tvxGTecBaseManager::collectComponentIds(ObjectId record, std::vector<ObjectId>& out) const
{
    // Depth first through the children; a visited set guards against a damaged tree that loops.
    std::vector<ObjectId> stack{record};
    std::vector<ObjectId> seen;
    // Ids are appended to `out`, which is not cleared, and a component comes before its own
    // sub-components. The kind of this manager plays no part, so a walk may start at a record of
    // any kind.
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        // Also keeps a record reached through two parents from being listed twice. The search is
        // linear, so the cost grows with the square of the number of records visited.
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        tvxGTecKind kind;
        // Null links, erased targets or other objects that do not read as a building record end
        // this branch only; the walk goes on with the rest of the stack.
        if (!tvxGTecKindOf(id, kind))
            continue;
        std::unique_ptr<tvxGTecBaseRecord> rec = tvxGTecMakeRecord(kind);
        if (!rec->open(id))
            continue;
        if (kind == tvxGTecKind::Raumbauteil || kind == tvxGTecKind::Subbauteil)
            out.push_back(id);
        const auto& children = rec->getChildIds();
        // Pushed in reverse because the stack hands out the last entry first: children A, B go on
        // as B, A, and A is visited first with everything below it.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

// The manager is built on the first call of instance() and shared from then on. It holds nothing
// but its kind, so one object serves every drawing.
#define TVX_GTEC_MANAGER_INSTANCE(Name)                                                            \
    Name& Name::instance()                                                                         \
    {                                                                                              \
        static Name manager;                                                                       \
        return manager;                                                                            \
    }

// Each manager class declared in the header needs its line here, since the header only declares
// instance(); without it a caller would not link.
TVX_GTEC_MANAGER_INSTANCE(tvxGTecProjektManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecGebaeudeManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecBauabschnittManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecGeschossManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecWohnungManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecRaumManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecRaumbauteilManager)
TVX_GTEC_MANAGER_INSTANCE(tvxGTecSubbauteilManager)
