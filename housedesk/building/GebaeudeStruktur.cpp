// The building structure: records with their parent links, record paths, the component behind an
// object, component geometry, the radiator frame, compass codes, clearing, and the navigator
// tree with the marker areas of room components.
#include "housedesk/building/GebaeudeStruktur.h"

#include "housedesk/app/ModuleGlobals.h"

#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbSpace.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitarx/ViewUtil.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Handle.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Line3d.h"
#include "platform/mfc/Controls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace housedesk::building {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Builds and reads a tree of records in which a child holds its parent's id and the parent holds
// the ids of its children. The create methods add a record at a fixed level from 0 to 7 and link
// both directions; getRecordPath climbs the parent ids, while path search, tree filling and
// geometry go down the child ids. Marking and zooming first resolve a record to its components and
// then work on their outlines. The id of a marker is kept in its component record, and the handle
// of the record marked last in the variable store, so that a later call can remove the marking.
// Callers mark the tree as outdated or current through a shared flag.
constexpr int kGebaeudeMaxDepth = 64;

// Links in two steps: the new record takes its parent id and level before it is added, and the
// parent then gets the new id as a child and is written. A null parent, as for a project, ends the
// work after the first step. The result is null just when adding failed.
ObjectId gebaeudeAddRecord(tvxGTecBaseManager& manager, tvxGTecBaseRecord& record, ObjectId parent,
                           int level)
{
    record.setParentId(parent);
    record.setLevel(level);
    const ObjectId id = manager.add(record);
    if (id.isNull() || parent.isNull())
        return id;
    // The parent's kind is whatever the id holds; a parent that cannot be opened is left without
    // the child link, and the new id still goes back.
    tvxGTecKind kind;
    if (!tvxGTecKindOf(parent, kind))
        return id;
    std::unique_ptr<tvxGTecBaseRecord> parentRecord = tvxGTecMakeRecord(kind);
    if (parentRecord->open(parent)) {
        // The child list is changed in an opened copy of the parent, so it must be written to take
        // effect.
        parentRecord->addChild(id);
        parentRecord->write();
    }
    return id;
}

// Goes through the kind so that callers holding a bare id get the right record class. Null stands
// for a null id, an id of no known kind or a failed open, and callers use it to end a walk or skip
// an entry.
std::unique_ptr<tvxGTecBaseRecord> gebaeudeOpenRecord(ObjectId id)
{
    tvxGTecKind kind;
    if (id.isNull() || !tvxGTecKindOf(id, kind))
        return nullptr;
    std::unique_ptr<tvxGTecBaseRecord> record = tvxGTecMakeRecord(kind);
    if (!record->open(id))
        return nullptr;
    return record;
}

// Shared by components and subcomponents, which use the same record class. Parent, level and
// marker id are not touched here.
void gebaeudeFillComponent(tvxGTecRaumbauteilRecord& record, const tBauteilFields& f)
{
    record.setName(f.name);
    record.art = f.art;
    record.art2 = f.art2;
    std::copy(std::begin(f.values), std::end(f.values), record.values);
    record.setKonturPoints(f.outline, f.closed);
    record.normal = f.normal;
    std::copy(std::begin(f.values2), std::end(f.values2), record.values2);
    record.linkedId = f.linkedId;
    record.lastValue = f.lastValue;
}

// Part `index` (0-based) of a backslash path; missing parts are empty.
CString gebaeudePathPart(const std::vector<CString>& parts, std::size_t index)
{
    return index < parts.size() ? parts[index] : CString();
}

} // namespace

CGebaeudeStruktur& CGebaeudeStruktur::instance()
{
    // A function-local static is built on the first call and lives to the end of the program, so
    // all callers share the flat setting and the outdated flag.
    static CGebaeudeStruktur structure;
    return structure;
}

// The root of the structure: level 0 and no parent, so no child link is written anywhere.
ObjectId CGebaeudeStruktur::createProjekt(const CString& name)
{
    tvxGTecProjektRecord record;
    record.setName(name);
    return gebaeudeAddRecord(tvxGTecProjektManager::instance(), record, {}, 0);
}

ObjectId CGebaeudeStruktur::createGebaeude(ObjectId project, const CString& name)
{
    tvxGTecGebaeudeRecord record;
    record.setName(name);
    return gebaeudeAddRecord(tvxGTecGebaeudeManager::instance(), record, project, 1);
}

ObjectId CGebaeudeStruktur::createBauabschnitt(ObjectId building, const CString& name)
{
    tvxGTecBauabschnittRecord record;
    record.setName(name);
    return gebaeudeAddRecord(tvxGTecBauabschnittManager::instance(), record, building, 2);
}

ObjectId CGebaeudeStruktur::createGeschoss(ObjectId section, const CString& name)
{
    tvxGTecGeschossRecord record;
    record.setName(name);
    return gebaeudeAddRecord(tvxGTecGeschossManager::instance(), record, section, 3);
}

ObjectId CGebaeudeStruktur::createWohnung(ObjectId storey, const CString& name)
{
    tvxGTecWohnungRecord record;
    record.setName(name);
    return gebaeudeAddRecord(tvxGTecWohnungManager::instance(), record, storey, 4);
}

// Name, number and temperatures must be set before the record is added, since it is not written
// again afterwards.
ObjectId CGebaeudeStruktur::createRaum(ObjectId flat, const CString& name, const CString& number,
                                       double heatingTemp, double coolingTemp)
{
    tvxGTecRaumRecord record;
    record.setName(name);
    record.number = number;
    record.heatTemp = heatingTemp;
    record.coolTemp = coolingTemp;
    return gebaeudeAddRecord(tvxGTecRaumManager::instance(), record, flat, 5);
}

ObjectId CGebaeudeStruktur::createRaumbauteil(ObjectId room, const tBauteilFields& fields)
{
    // The flag false selects the component form of the record and has to go with the Raumbauteil
    // manager; createSubbauteil uses true with the Subbauteil manager.
    tvxGTecRaumbauteilRecord record(false);
    gebaeudeFillComponent(record, fields);
    return gebaeudeAddRecord(tvxGTecRaumbauteilManager::instance(), record, room, 6);
}

ObjectId CGebaeudeStruktur::createSubbauteil(ObjectId component, const tBauteilFields& fields)
{
    // The flag true marks a subcomponent. Its outline later becomes a hole in the parent component
    // when getComponentGeometry runs.
    tvxGTecRaumbauteilRecord record(true);
    gebaeudeFillComponent(record, fields);
    return gebaeudeAddRecord(tvxGTecSubbauteilManager::instance(), record, component, 7);
}

// Climbs from the record to the project and joins the names from the top down; the project's own
// name is left out. With one building, one section, storey EG, one flat and room Bad the result is
// \\EG\\Bad: building, section and flat stay empty but keep their backslashes, so the position
// still tells the level.
CString CGebaeudeStruktur::getRecordPath(ObjectId record, bool* complete) const
{
    // The counts cover all records of a kind, not just those on the way up. They decide which
    // levels carry no information and are left blank.
    const int buildings = tvxGTecGebaeudeManager::instance().getCount();
    const int sections = tvxGTecBauabschnittManager::instance().getCount();
    const int storeys = tvxGTecGeschossManager::instance().getCount();
    const int flats = tvxGTecWohnungManager::instance().getCount();

    std::vector<CString> parts; // lowest level first
    // Holds the ids already passed. Meeting one again means the parent links form a loop, and the
    // length of the list also limits the climb to kGebaeudeMaxDepth records.
    std::vector<ObjectId> visited;
    bool ok = true;
    ObjectId id = record;
    while (true) {
        // A parent that cannot be opened or a chain that loops ends the walk here, once.
        if (std::find(visited.begin(), visited.end(), id) != visited.end() ||
            static_cast<int>(visited.size()) >= kGebaeudeMaxDepth) {
            ok = false;
            break;
        }
        visited.push_back(id);
        std::unique_ptr<tvxGTecBaseRecord> rec = gebaeudeOpenRecord(id);
        if (!rec) {
            ok = false;
            break;
        }
        const tvxGTecKind kind = rec->kind();
        if (kind == tvxGTecKind::Projekt)
            break;
        // One building needs no name. As many sections as buildings, or as many flats as storeys,
        // is taken as one for each, so that name is blank too.
        if ((kind == tvxGTecKind::Gebaeude && buildings == 1) ||
            (kind == tvxGTecKind::Bauabschnitt && sections == buildings) ||
            (kind == tvxGTecKind::Wohnung && flats == storeys))
            parts.emplace_back();
        else
            parts.push_back(rec->getName());
        id = rec->getParentId();
        if (id.isNull())
            break;
    }
    // False tells the caller that the climb broke off at a loop, at the depth limit or at a record
    // that did not open. The path then holds the names gathered up to there.
    if (complete)
        *complete = ok;
    CString path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it != parts.rbegin())
            path += "\\";
        path += *it;
    }
    return path;
}

// Goes down from the building, one path part per level, and takes an empty part as the first child
// that opens. For \\EG\\Bad that is the first building, its first section, storey EG, the first
// flat there and room Bad. If a name is not found, the deepest record reached is returned, so a
// result need not be a full match; null means that no building matched.
ObjectId CGebaeudeStruktur::findRecordByPath(const CString& path) const
{
    std::vector<CString> parts;
    {
        std::string rest = path.str();
        std::size_t start = 0;
        // Seven parts reach from the building down to the subcomponent, levels 1 to 7; anything
        // after a seventh part is ignored.
        while (parts.size() < 7) {
            const std::size_t cut = rest.find('\\', start);
            parts.emplace_back(rest.substr(start, cut == std::string::npos ? cut : cut - start));
            if (cut == std::string::npos)
                break;
            start = cut + 1;
        }
    }
    const CString first = gebaeudePathPart(parts, 0);
    ObjectId matched;
    for (ObjectId id : tvxGTecGebaeudeManager::instance().newIterator()) {
        tvxGTecGebaeudeRecord building;
        if (!building.open(id))
            continue;
        // An empty first part accepts the first building that opens, which fits the blank that
        // getRecordPath writes for a single building.
        if (first.IsEmpty() || building.getName() == first) {
            matched = id;
            break;
        }
    }
    if (matched.isNull())
        return {};
    for (std::size_t level = 1; level < 7; ++level) {
        bool anyLeft = false;
        // Looks ahead for a name further down. Empty parts at the end must not lead on to some
        // first child; an empty part between names has to be walked through.
        for (std::size_t k = level; k < 7; ++k)
            anyLeft |= !gebaeudePathPart(parts, k).IsEmpty();
        if (!anyLeft)
            break;
        std::unique_ptr<tvxGTecBaseRecord> parent = gebaeudeOpenRecord(matched);
        if (!parent)
            break;
        const CString want = gebaeudePathPart(parts, level);
        ObjectId next;
        for (ObjectId child : parent->getChildIds()) {
            std::unique_ptr<tvxGTecBaseRecord> rec = gebaeudeOpenRecord(child);
            if (rec && (want.IsEmpty() || rec->getName() == want)) {
                next = child;
                break;
            }
        }
        if (next.isNull())
            break;
        matched = next;
    }
    return matched;
}

// Maps a drawing object to the component record linked to it. An object that is not an
// architecture object, or has no linked record, is returned itself, so null stands just for an
// object that cannot be opened.
ObjectId CGebaeudeStruktur::getComponentRecordForEntity(ObjectId object) const
{
    {
        // The pointer lives in a block of its own, so the object is released before the kind
        // checks open it again.
        ObjectPtr<host::db::DbObject> obj(object, OpenMode::ForRead);
        if (!obj)
            return {};
    }
    // Architecture objects are the entities that carry an architecture object's data.
    bool opening = false;
    bool architecture = false;
    if (const auto kind = AecDbOpeningBase::kindOf(object)) {
        architecture = true;
        // Doors and windows are kept as subcomponents. Other openings count as architecture
        // objects but are looked up among the components.
        opening = *kind == AecDbOpeningBase::kDoor || *kind == AecDbOpeningBase::kWindow;
    } else {
        AecDbWall wall;
        AecDbCurtainWallLayout curtain;
        AecsDbMember member;
        AecDbSpace space;
        architecture =
            wall.open(object) || curtain.open(object) || member.open(object) || space.open(object);
    }
    if (!architecture)
        return object;
    tvxGTecBaseManager& manager =
        opening ? static_cast<tvxGTecBaseManager&>(tvxGTecSubbauteilManager::instance())
                : static_cast<tvxGTecBaseManager&>(tvxGTecRaumbauteilManager::instance());
    // There is no index from object to record, so the records are opened one after the other until
    // a link fits; the cost grows with their number.
    for (ObjectId id : manager.newIterator()) {
        tvxGTecRaumbauteilRecord record(opening);
        if (record.open(id) && record.linkedId == object)
            return id;
    }
    return object;
}

// Takes a component or a subcomponent id: the record is opened in the first form and, if that
// fails, in the second. Holes are added to the caller's list without clearing it, so pass in an
// empty one. False means that neither form opened.
bool CGebaeudeStruktur::getComponentGeometry(ObjectId component, std::vector<Point3d>& outline,
                                             std::vector<std::vector<Point3d>>& holes,
                                             Vector3d& normal) const
{
    tvxGTecRaumbauteilRecord record(false);
    if (!record.open(component)) {
        record = tvxGTecRaumbauteilRecord(true);
        if (!record.open(component))
            return false;
    }
    normal = record.normal;
    record.getKonturPoints(outline, true);
    for (ObjectId child : record.getChildIds()) {
        tvxGTecRaumbauteilRecord sub(true);
        if (!sub.open(child))
            continue;
        std::vector<Point3d> hole;
        sub.getKonturPoints(hole, true);
        // A subcomponent without an outline gives no hole, so the list holds no empty contours
        // from here.
        if (!hole.empty())
            holes.push_back(std::move(hole));
    }
    return true;
}

// Expects a four-cornered outline and works on its first four points. With corners (0,0,0),
// (0,0,2.5), (4,0,2.5), (4,0,0) the sides 0-3 and 1-2 are level, and as point 1 is higher than
// point 0, the edge from point 0 to point 3 is returned.
void CGebaeudeStruktur::findBottomEdge(const std::vector<Point3d>& p, Point3d& from, Point3d& to)
{
    if (p.size() < 4) {
        // Too few points for an edge: both ends fall on the first point, or on a default point
        // when the outline is empty.
        from = to = p.empty() ? Point3d() : p.front();
        return;
    }
    const double limit = 0.05235987755982988; // 3 degrees
    const Vector3d z(0, 0, 1);
    auto vertical = [&](const Point3d& a, const Point3d& b) {
        const Vector3d d = b - a;
        if (d.isZeroLength())
            return false;
        const double angle = d.angleTo(z);
        // The second test accepts a side that runs downwards, whose angle to the Z axis is near
        // 180 degrees. A side of no length was sorted out above because it has no direction.
        return angle <= limit || std::numbers::pi - angle <= limit;
    };
    if (!vertical(p[0], p[3]) && !vertical(p[1], p[2])) {
        if (p[1].z > p[0].z) {
            from = p[0];
            to = p[3];
        } else {
            from = p[1];
            to = p[2];
        }
        return;
    }
    // One of the sides 0-3 and 1-2 is upright, so the outline is taken to begin with its bottom
    // edge; heights are not compared here.
    from = p[0];
    to = p[1];
}

// Finds the point on the wall's bottom edge where a radiator belongs: the middle of the edge for a
// wall, or the point straight below the opening's middle for an opening. False means that the
// record, its parent or a usable outline is missing, or that no point lies below the opening.
bool CGebaeudeStruktur::getRadiatorPlacement(ObjectId component, Point3d& point,
                                             Vector3d& alongWall, Vector3d& normal) const
{
    tvxGTecRaumbauteilRecord record(false);
    if (!record.open(component)) {
        record = tvxGTecRaumbauteilRecord(true);
        if (!record.open(component))
            return false;
    }
    std::vector<Point3d> wall;
    std::vector<Point3d> opening;
    normal = Vector3d();
    // These kinds are treated as openings: the wall outline and the normal come from the parent,
    // so a record without a parent that opens as a component fails.
    if (record.art == 1 || record.art == 5) {
        tvxGTecRaumbauteilRecord parent(false);
        if (!parent.open(record.getParentId()))
            return false;
        parent.getKonturPoints(wall, true);
        // A wall outline drawn at Z 0 below an architecture wall that starts lower takes its
        // bottom from the wall.
        if (wall.size() >= 2 && wall[0].z == 0.0 && !parent.linkedId.isNull()) {
            AecDbWall linked;
            if (linked.open(parent.linkedId) && linked.startPoint().z < 0.0)
                wall[0].z = wall[1].z = linked.startPoint().z;
        }
        normal = parent.normal;
        record.getKonturPoints(opening, true);
    } else if (record.art == 3 || record.art == 7) {
        record.getKonturPoints(wall, true);
    }
    alongWall = Vector3d(0, 0, 1).crossProduct(normal);
    // Also catches the kinds handled by neither branch, whose wall outline is still empty.
    if (wall.size() < 4)
        return false;
    Point3d from, to;
    findBottomEdge(wall, from, to);
    // Without a usable opening outline the middle of the wall's bottom edge is the answer.
    if (opening.size() < 4) {
        point = from + (to - from) * 0.5;
        return true;
    }
    Point3d oFrom, oTo;
    findBottomEdge(opening, oFrom, oTo);
    const Point3d start = oFrom + (oTo - oFrom) * 0.5;
    // Drops a vertical line from the middle of the opening's bottom edge. From (2,0,0.9) above a
    // wall edge from (0,0,0) to (4,0,0) it meets the edge at (2,0,0).
    const host::geom::Line3d ray(start, Vector3d(0, 0, -1));
    const host::geom::Line3d bottom(from, to);
    const auto hit = ray.intersectWith(bottom);
    // A line reaches both ways, so a meeting point above the opening has to be refused here; the
    // tolerance still lets one at the same height pass.
    if (!hit || hit->z > start.z + host::geom::Tol::global().equalPoint())
        return false;
    point = *hit;
    return true;
}

// Turns an angle in radians into a code from 1 to 8. Code 1 lies at 90 degrees and the codes go on
// clockwise in steps of 45: 2 at 45, 3 at 0, 4 at 315, 5 at 270. A value that is not a number
// gives 0.
int CGebaeudeStruktur::directionFromAngle(double angle)
{
    if (std::isnan(angle))
        return 0;
    const double twoPi = 2.0 * std::numbers::pi;
    // fmod keeps the sign, so -90 degrees stays negative and needs the full turn added to become
    // 270, which gives code 5.
    double a = std::fmod(angle, twoPi);
    if (a < 0)
        a += twoPi;
    // Angles given in whole or half degrees land on the range they begin, not a rounding step
    // below it.
    const double deg = a * 180.0 / std::numbers::pi + 1e-9;
    if (deg >= 67.5 && deg < 112.5)
        return 1;
    if (deg >= 22.5 && deg < 67.5)
        return 2;
    // This range spans the zero point, so it is the one test joined with "or". The ranges include
    // their lower bound and exclude the upper one: 22.5 degrees belongs to code 2.
    if (deg >= 337.5 || deg < 22.5)
        return 3;
    if (deg >= 292.5 && deg < 337.5)
        return 4;
    if (deg >= 247.5 && deg < 292.5)
        return 5;
    if (deg >= 202.5 && deg < 247.5)
        return 6;
    if (deg >= 157.5 && deg < 202.5)
        return 7;
    if (deg >= 112.5 && deg < 157.5)
        return 8;
    return 0;
}

// Gives the middle of the range that directionFromAngle assigns to the code, so codes 1 to 8
// survive a round trip. Unknown codes give 0.0 like code 3, so code 0 comes back as 3.
double CGebaeudeStruktur::angleFromDirection(int code)
{
    const double pi = std::numbers::pi;
    switch (code) {
    case 1:
        return pi / 2;
    case 2:
        return pi / 4;
    case 3:
        return 0.0;
    case 4:
        return 7 * pi / 4;
    case 5:
        return 3 * pi / 2;
    case 6:
        return 5 * pi / 4;
    case 7:
        return pi;
    case 8:
        return 3 * pi / 4;
    default:
        return 0.0;
    }
}

void CGebaeudeStruktur::clearAll()
{
    // Must run before the records go: the markers are found through the marker ids in the
    // component records, and without these they would stay in the drawing.
    markRecord({}, false);
    tvxGTecRaumbauteilManager::instance().removeAll();
    tvxGTecSubbauteilManager::instance().removeAll();
    tvxGTecRaumManager::instance().removeAll();
    tvxGTecWohnungManager::instance().removeAll();
    tvxGTecGeschossManager::instance().removeAll();
    tvxGTecBauabschnittManager::instance().removeAll();
    tvxGTecGebaeudeManager::instance().removeAll();
    tvxGTecProjektManager::instance().removeAll();
    // Lets the navigator refill its tree at the next transfer of values to its controls.
    setTreeOutdated(true);
}

// ---- navigator tree and markers

namespace {

// The store keeps the handle of one record as text under this key. markRecord writes it and reads
// it again when it is called with a null id.
constexpr const char* kGebaeudeLastMarkerKey = "GM_LASTMARKERHANDLE";

struct tGebaeudeMarkerLook {
    // A negative value means no true colour; markComponent then sets the colour to by layer.
    int rgb;
    bool halfTransparent;
};

// The alpha of a half-transparent marker (255 is opaque).
constexpr int kGebaeudeHalfTransparentAlpha = 127;

// The look of a component's marker by its kind; -1: the colour as newly constructed (by layer).
tGebaeudeMarkerLook gebaeudeMarkerLook(int art)
{
    // The kinds listed together share one look. A kind without a case gets the by-layer colour and
    // no change of transparency.
    switch (art) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 12:
        return {0xFFFFFF, false};
    case 3:
    case 7:
        return {0xFCE5A6, false};
    case 4:
        return {0x2FFFF8, true};
    case 8:
        return {0xD7C928, false};
    case 9:
        return {0xA5FFFC, true};
    case 14:
        return {0xDB9824, false};
    default:
        return {-1, false};
    }
}

// Pairs the text with the id so that rooms can be sorted as a list before any item is made.
struct tGebaeudeTreeEntry {
    CString text;
    ObjectId id;
};

// Inserts the entries sorted by text, as the tree sorts the children of a flat or storey item.
void gebaeudeInsertSorted(CTreeCtrl& tree, HTREEITEM parent, std::vector<tGebaeudeTreeEntry> rooms)
{
    // Texts are compared as text, not as numbers, so "10 Bad" comes before "2 Flur". The stable
    // sort leaves rooms with equal texts in the order of the child lists.
    std::stable_sort(rooms.begin(), rooms.end(),
                     [](const auto& a, const auto& b) { return a.text.CompareNoCase(b.text) < 0; });
    for (const auto& room : rooms) {
        HTREEITEM item = tree.InsertItem(room.text, parent);
        // The handle value is what recordOfItem in the navigator expects as item data; without it
        // the item could not be traced to its room.
        tree.SetItemData(item, static_cast<DWORD_PTR>(room.id.handle().value));
    }
}

} // namespace

// A room with number 101 and name Bad gives "101 Bad". Rooms without a number and all other kinds
// show the bare name.
CString CGebaeudeStruktur::getRoomItemText(const tvxGTecBaseRecord& record)
{
    if (record.kind() == tvxGTecKind::Raum) {
        const auto& room = static_cast<const tvxGTecRaumRecord&>(record);
        if (!room.number.IsEmpty()) {
            CString text;
            text.Format("%s %s", room.number.GetString(), room.getName().GetString());
            return text;
        }
    }
    return record.getName();
}

bool CGebaeudeStruktur::fillTree(CTreeCtrl& tree)
{
    // Reads the flat setting anew for each filling, so a changed setting shows after the next
    // rebuild. Without a store the former value stays in force.
    if (TARVEXVARS* store = app::vars())
        m_showFlats = store->getInt("GM_SHOW_APPARTMENTS", 0, 0);
    return buildTree(tree);
}

// Shows the first project and leaves out levels that offer no choice. With one building of two
// sections, the sections stand at the root. The tree is not cleared here, and a record that does
// not open ends the filling with false while the items made so far remain.
bool CGebaeudeStruktur::buildTree(CTreeCtrl& tree)
{
    const std::vector<ObjectId> projects = tvxGTecProjektManager::instance().newIterator();
    if (projects.empty())
        return false;
    tvxGTecProjektRecord project;
    if (!project.open(projects.front()))
        return false;

    auto insert = [&](const tvxGTecBaseRecord& record, HTREEITEM parent) {
        HTREEITEM item = tree.InsertItem(record.getName(), parent);
        tree.SetItemData(item, static_cast<DWORD_PTR>(record.id().handle().value));
        return item;
    };
    // A single building gets no item of its own; its sections or storeys then hang directly from
    // the root.
    const bool buildingItems = project.getChildIds().size() > 1;
    for (ObjectId buildingId : project.getChildIds()) {
        tvxGTecGebaeudeRecord building;
        if (!building.open(buildingId))
            return false;
        HTREEITEM buildingItem = buildingItems ? insert(building, TVI_ROOT) : TVI_ROOT;
        const bool sectionItems = building.getChildIds().size() > 1;
        for (ObjectId sectionId : building.getChildIds()) {
            tvxGTecBauabschnittRecord section;
            if (!section.open(sectionId))
                return false;
            // A section without siblings is left out in the same way, and its storeys move up to
            // the building item or the root.
            HTREEITEM sectionItem = sectionItems ? insert(section, buildingItem) : buildingItem;
            for (ObjectId storeyId : section.getChildIds()) {
                tvxGTecGeschossRecord storey;
                if (!storey.open(storeyId))
                    return false;
                HTREEITEM storeyItem = insert(storey, sectionItem);
                // Collects the rooms of all flats of the storey while flats are hidden, so that
                // they are sorted together and not flat by flat.
                std::vector<tGebaeudeTreeEntry> storeyRooms;
                for (ObjectId flatId : storey.getChildIds()) {
                    tvxGTecWohnungRecord flat;
                    if (!flat.open(flatId))
                        return false;
                    // With flats hidden the storey item takes the place of the flat item, and the
                    // rooms go to the storey's list.
                    HTREEITEM flatItem = m_showFlats ? insert(flat, storeyItem) : storeyItem;
                    std::vector<tGebaeudeTreeEntry> flatRooms;
                    for (ObjectId roomId : flat.getChildIds()) {
                        tvxGTecRaumRecord room;
                        if (!room.open(roomId))
                            return false;
                        (m_showFlats ? flatRooms : storeyRooms)
                            .push_back({getRoomItemText(room), roomId});
                    }
                    if (m_showFlats)
                        gebaeudeInsertSorted(tree, flatItem, std::move(flatRooms));
                }
                if (!m_showFlats)
                    gebaeudeInsertSorted(tree, storeyItem, std::move(storeyRooms));
            }
        }
    }
    return true;
}

// Shows or removes the markers of all components below a record. A null id stands for the record
// remembered from the last call and always removes. Just one record is remembered, so a caller
// that wants a single marking clears the old one before it shows the next.
bool CGebaeudeStruktur::markRecord(ObjectId record, bool show)
{
    TARVEXVARS* store = app::vars();
    if (record.isNull()) {
        CString handle;
        if (store)
            store->get(kGebaeudeLastMarkerKey, handle, 0);
        record = objIdFromHandleString(handle);
        show = false;
    }
    std::unique_ptr<tvxGTecBaseRecord> rec = gebaeudeOpenRecord(record);
    if (!rec)
        return false;
    std::vector<ObjectId> components;
    switch (rec->kind()) {
    case tvxGTecKind::Projekt:
    case tvxGTecKind::Gebaeude:
    case tvxGTecKind::Bauabschnitt:
    case tvxGTecKind::Geschoss:
    case tvxGTecKind::Wohnung:
    case tvxGTecKind::Raum:
        // From project down to room, the record is resolved to the components below it, since
        // markers exist per component.
        tvxGTecRaumManager::instance().collectComponentIds(record, components);
        break;
    case tvxGTecKind::Raumbauteil:
        components.push_back(record);
        break;
    default:
        // Returns before the store is touched, so a kind that cannot be marked, such as a
        // subcomponent, does not replace the remembered record.
        return false;
    }
    for (ObjectId component : components)
        markComponent(component, show);
    if (store) {
        // The record is remembered as a handle in text form, which the null-id branch above turns
        // back into an id.
        const CString handle = handleStringFromObjId(record);
        if (store->make(kGebaeudeLastMarkerKey, handle, 0) != 2)
            store->set(kGebaeudeLastMarkerKey, handle, 0);
    }
    return true;
}

void CGebaeudeStruktur::eraseComponentMarker(ObjectId component)
{
    // The id alone does not tell the form of the record, so both are tried, and the work ends with
    // the first that opens.
    for (bool sub : {false, true}) {
        tvxGTecRaumbauteilRecord record(sub);
        if (!record.open(component))
            continue;
        if (!record.markerId.isNull()) {
            record.eraseMarker();
            // The record holds the marker id, so it is written back once its marker has been
            // erased.
            record.write();
        }
        return;
    }
}

// Shows or removes one component's marker. For showing, an existing marker is reused and reshaped;
// otherwise a new one is appended and its id stored in the record. The result is null after
// removal or when record, geometry or marker cannot be had.
ObjectId CGebaeudeStruktur::markComponent(ObjectId component, bool show)
{
    if (!show) {
        eraseComponentMarker(component);
        return {};
    }
    std::vector<Point3d> outline;
    std::vector<std::vector<Point3d>> holes;
    Vector3d normal;
    if (!getComponentGeometry(component, outline, holes, normal))
        return {};
    tvxGTecRaumbauteilRecord record(false);
    if (!record.open(component)) {
        record = tvxGTecRaumbauteilRecord(true);
        if (!record.open(component))
            return {};
    }
    const tGebaeudeMarkerLook look = gebaeudeMarkerLook(record.art);

    tvxDbMarkerArea marker;
    // A stored id is not enough: if the marker behind it no longer opens, a new one is made and
    // replaces the id.
    const bool existing = !record.markerId.isNull() && marker.open(record.markerId);
    // Fewer than three points enclose no area, so contour and holes are left alone.
    if (outline.size() > 2) {
        marker.setKontur(outline);
        for (const auto& hole : holes)
            if (!hole.empty())
                marker.addLoch(hole);
    }
    // The point one normal away from the first corner tells the marker which side it should face.
    if (!outline.empty())
        marker.setNormalToBeOnThisSide(outline.front() + normal);
    ObjectId markerId;
    if (existing) {
        marker.write();
        markerId = marker.id();
    } else {
        markerId = marker.append(nullptr, "0");
        if (markerId.isNull())
            return {};
        // Without this write the next call could not find the marker and would add a second one.
        record.markerId = markerId;
        record.write();
    }
    // Colour and transparency are set on the drawing entity itself, so this has to wait until the
    // marker is in the drawing and has an id.
    ObjectPtr<host::db::Entity> entity(markerId, OpenMode::ForWrite);
    if (entity) {
        if (look.rgb >= 0)
            entity->setTrueColor(look.rgb);
        else
            entity->setColorIndex(host::db::kColorByLayer);
        // The other kinds keep the transparency the marker has.
        if (look.halfTransparent)
            (void)entity->setTransparencyAlpha(kGebaeudeHalfTransparentAlpha);
    }
    return markerId;
}

// Accepts a record or a plain drawing entity. Records are resolved to components and add their
// extents; entities also become the selection. When nothing has extents the result is false, and
// view and selection stay as they were.
bool CGebaeudeStruktur::zoomToRecord(ObjectId record)
{
    if (record.isNull())
        return false;
    std::vector<ObjectId> ids;
    tvxGTecKind kind;
    if (tvxGTecKindOf(record, kind)) {
        switch (kind) {
        case tvxGTecKind::Projekt:
        case tvxGTecKind::Gebaeude:
        case tvxGTecKind::Bauabschnitt:
        case tvxGTecKind::Geschoss:
        case tvxGTecKind::Wohnung:
        case tvxGTecKind::Raum:
            tvxGTecRaumManager::instance().collectComponentIds(record, ids);
            break;
        case tvxGTecKind::Raumbauteil:
            ids.push_back(record);
            break;
        default:
            return false;
        }
    } else {
        // An id without a record kind is taken as a drawing entity, which
        // getComponentRecordForEntity may return when no record is linked.
        ids.push_back(record);
    }

    host::geom::Extents3d extents;
    std::vector<ObjectId> entities;
    for (ObjectId id : ids) {
        if (std::unique_ptr<tvxGTecBaseRecord> rec = gebaeudeOpenRecord(id)) {
            if (!rec->getExtents().isEmpty()) {
                extents.addPoint(rec->getExtents().minPoint());
                extents.addPoint(rec->getExtents().maxPoint());
            } else if (auto* comp = dynamic_cast<tvxGTecRaumbauteilRecord*>(rec.get())) {
                // A component without extents of its own spans its outline.
                std::vector<Point3d> outline;
                comp->getKonturPoints(outline, true);
                for (const Point3d& p : outline)
                    extents.addPoint(p);
            }
            continue;
        }
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
        if (!entity)
            continue;
        if (auto ext = entity->getGeomExtents(); ext.ok() && !ext->isEmpty()) {
            extents.addPoint(ext->minPoint());
            extents.addPoint(ext->maxPoint());
        }
        // Remembered even when no extents were found, since the entity can still be selected if
        // others give the view.
        entities.push_back(id);
        if (dynamic_cast<const host::db::BlockReference*>(entity.get())) {
            // The world positions the drawing tools keep with a block (connection points and the
            // like) belong to what the user sees of it.
            const host::db::ResultBuffer xdata = entity->xData("TARVEX");
            for (std::size_t i = 0; i < xdata.size(); ++i) {
                if (xdata[i].code() != 1011)
                    continue;
                extents.addPoint(xdata[i].asPoint());
                // Just the first such position counts, with the value directly after it if its
                // code marks a point as well; the loop then ends.
                if (i + 1 < xdata.size() && xdata[i + 1].code() >= 1010 &&
                    xdata[i + 1].code() <= 1013)
                    extents.addPoint(xdata[i + 1].asPoint());
                break;
            }
        }
    }
    if (extents.isEmpty())
        return false;
    const Point3d lo = extents.minPoint();
    const Point3d hi = extents.maxPoint();
    const Point3d centre = lo + (hi - lo) * 0.5;
    // Widens the box by a fifth about its centre, so the object does not touch the edge of the
    // view: a side from 0 to 10 becomes -1 to 11.
    const host::geom::Extents3d view(centre + (lo - centre) * 1.2, centre + (hi - centre) * 1.2);
    ViewUtil::zoomTo(view, 0);

    // Drops the former selection first, so zooming to a record leaves nothing selected.
    host::editor::acedSSSetFirst(nullptr, nullptr);
    if (!entities.empty()) {
        host::db::ads_name set = {0, 0};
        bool made = false;
        for (ObjectId id : entities) {
            host::db::ads_name name = {0, 0};
            if (host::db::acdbGetAdsName(name, id) != 0)
                continue;
            if (!made) {
                // The first successful add creates the set; later entities are added to that same
                // set. An entity whose name cannot be had is skipped.
                made = host::editor::acedSSAdd(name, nullptr, set) == host::db::RTNORM;
            } else {
                host::editor::acedSSAdd(name, set, set);
            }
        }
        if (made) {
            host::editor::acedSSSetFirst(set, nullptr);
            // A selection set has to be released by whoever made it, because the number of open
            // sets is limited.
            host::editor::acedSSFree(set);
        }
    }
    return true;
}

} // namespace housedesk::building
