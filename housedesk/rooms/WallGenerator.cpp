// The wall generation run: the contours prepared for wall finding, the storey filter, and the
// old walls replaced once the new ones stand.
#include "housedesk/rooms/WallGenerator.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

// The layer name of an entity; empty when it does not open.
CString wallGenLayerOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id);
    return entity ? CString(entity->layer().c_str()) : CString();
}

// The model-space entities of the working drawing.
std::vector<ObjectId> wallGenModelSpace()
{
    // With no working database the list is empty, so the passes over the drawing simply find
    // nothing.
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    return space ? space->entityIds() : std::vector<ObjectId>();
}

// The wall layers become visible.
void showWallLayers()
{
    const CString mask = FrameworkHelpers::ComposeLayerMaskFor(CString(), "WÄNDE", "$OHNE$");
    if (!mask.IsEmpty())
        tvxFrameworkManager::instance().ensureLayerVisibility(1, mask);
}

// Whether a wall found from the contours takes the place of `wall`: one running side by side
// with it, their bodies overlapping across, along more than 10 units of it. (Where the found
// walls end short of it, the rest of it goes with it: two walls in one place stand nowhere.)
bool wallGenReplaced(const std::vector<tKantenPaar>& found, const AecDbWall& wall, double unit)
{
    // Both axes are dropped to z 0, so the distances and dot products below are pure plan measures
    // and the base heights of the walls do not enter.
    const auto plan = [](Point3d p) {
        p.z = 0.0;
        return p;
    };
    const LineSeg3d middle(plan(wall.centerCurve().startPoint()),
                           plan(wall.centerCurve().endPoint()));
    const double length = middle.length();
    // A wall without length in the plan has no direction to compare with, so it counts as not
    // replaced and stays.
    if (length <= 0.0)
        return false;
    const Vector3d u = middle.direction();
    double covered = 0.0;
    for (const tKantenPaar& record : found) {
        const LineSeg3d axis(plan(record.axis.startPoint()), plan(record.axis.endPoint()));
        // The direction may differ by about one degree. The axes may lie apart by half the sum of
        // the two widths: a found wall of 240 beside an old one of 300 counts up to 270, where the
        // bodies still touch.
        if (axis.length() <= 0.0 || !axis.direction().isParallelTo(u, Tol(1e-6, 0.0174533)) ||
            axis.line().distanceTo(middle.midPoint()) > (record.width + wall.width()) / 2.0)
            continue;
        // The ends of the found axis become positions along the old wall, measured from its start.
        // An axis running the other way gives a0 greater than a1, hence the min and max below. On
        // a wall 4000 long, an axis from -200 to 1500 is clipped to 0 to 1500 and adds 1500; one
        // lying wholly beyond an end adds 0.
        const double a0 = (axis.startPoint() - middle.startPoint()).dotProduct(u);
        const double a1 = (axis.endPoint() - middle.startPoint()).dotProduct(u);
        covered +=
            std::max(0.0, std::min(std::max(a0, a1), length) - std::max(std::min(a0, a1), 0.0));
    }
    // The shares are summed, so several short found walls can replace one long old wall together.
    return covered > 10.0 * unit;
}

} // namespace

// Erases the walls among the ids and returns how many really went. Ids that do not open as walls
// are skipped, and a wall whose deletion fails is not counted.
int eraseWalls(const std::vector<ObjectId>& ids, CWallGeneratorProgress* progress)
{
    if (progress)
        progress->setDetailRange(static_cast<int>(ids.size()));
    int erased = 0;
    for (ObjectId id : ids) {
        AecDbWall wall;
        if (!wall.open(id))
            continue;
        // Counting down matters: removing an override moves the later ones forward, so going
        // upwards would skip some.
        for (int i = wall.wallStyleOverrideCount(); i-- > 0;)
            wall.removeWallStyleOverrideAt(i);
        wall.write();
        if (ElementLoeschen(id))
            ++erased;
        if (progress)
            progress->detailStep();
    }
    return erased;
}

// Takes the drawing unit and the widest wall from the settings store and falls back to 1.0 and 800
// where a stored value is unusable. The unit scales nearly every tolerance of the run, so a zero
// or negative one would make the distance limits meaningless.
CWallGenerator::CWallGenerator() : m_tol(Tol::global())
{
    if (TARVEXVARS* store = app::vars()) {
        m_unit = store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0);
        m_maxWallWidth = store->getInt("GM_MAX_WALL_WIDTH", 2, 800);
    }
    // NaN passes the test for zero or less, so finiteness is asked separately.
    if (!std::isfinite(m_unit) || m_unit <= 0.0)
        m_unit = 1.0;
    if (m_maxWallWidth <= 0)
        m_maxWallWidth = 800;
}

void CWallGenerator::stepDone()
{
    if (m_progress)
        m_progress->stepDone();
}

void CWallGenerator::detailStep()
{
    if (m_progress)
        m_progress->detailStep();
}

void CWallGenerator::setDetailRange(int n)
{
    if (m_progress)
        m_progress->setDetailRange(n);
}

// Runs the whole replacement and returns whether the old walls were replaced; false means there
// was nothing to prepare or the run was cancelled. The order is fixed: collectExistingWalls needs
// the walls found by FindWalls, CreateOpenings needs the ids of the new walls, and the old walls
// go last so that a cancelled run can still leave them standing.
bool CWallGenerator::run(CWallGeneratorProgress* progress)
{
    m_progress = progress;
    // Six steps match the six calls of stepDone below; a stage added or removed must change both.
    if (m_progress)
        m_progress->setStepRange(6);
    // This is the last early return. It comes before the undo group is opened, and from there on
    // each path runs down to endUndoGroup, so the group is closed again.
    if (building::checkBuildingLayerMask() == 0 || !prepareContours())
        return false;
    host::db::Database* db = host::db::workingDatabase();
    if (db)
        db->beginUndoGroup();
    m_reports.clear();
    reportOverlappingContours();
    stepDone();
    FindWalls();
    if (!cancelled())
        reportOpenOutlineEdges();
    stepDone();
    // The walls to replace are those standing before the run: found now, erased at the end.
    std::vector<ObjectId> old;
    if (!cancelled())
        collectExistingWalls(old);
    if (!cancelled())
        CreateWalls();
    stepDone();
    if (!cancelled())
        ConnectWalls();
    stepDone();
    if (!cancelled())
        CreateOpenings();
    stepDone();
    // The decision is taken once. A cancel arriving after this point no longer rolls anything
    // back, so old walls and new walls cannot be half exchanged by it.
    const bool replaced = !cancelled();
    if (replaced) {
        // An opening made again goes with its old wall; one that found no new wall stays where
        // it was, standing free, and the command line names it.
        for (std::size_t k = 0; k < m_kept.size(); ++k) {
            // CreateOpenings fills the id only when the opening was made again. m_kept and
            // m_keptFrom run in parallel, so index k names the new opening in one and the old one
            // in the other.
            if (!m_kept[k].id.isNull()) {
                ElementLoeschen(m_keptFrom[k]);
                continue;
            }
            AecDbOpeningBase opening;
            if (!opening.open(m_keptFrom[k]))
                continue;
            // The anchor is taken off before eraseWalls runs below, so the opening no longer
            // refers to a wall that is about to go.
            opening.removeAnchor();
            opening.write();
            host::editor::acutPrintf(
                "\n%s %s: %.0f,%.0f,%.0f", opening.className(),
                app::translate("ohne Wand, nicht in die neuen Wände übernommen").GetString(),
                m_kept[k].location.x, m_kept[k].location.y, m_kept[k].location.z);
        }
        eraseWalls(old, m_progress);
        showWallLayers();
        publishReports();
    } else {
        // Nothing of a cancelled run stays: its new walls and openings go, the old ones were
        // never touched.
        for (const tWandOeffnung& k : m_kept)
            if (!k.id.isNull())
                ElementLoeschen(k.id);
        for (ObjectId id : m_created)
            ElementLoeschen(id);
        m_created.clear();
    }
    stepDone();
    if (db)
        db->endUndoGroup();
    return replaced;
}

// Removes the ids whose layer belongs to a storey that is not selected. Without a progress object
// there is no selection to apply and the list stays whole.
void CWallGenerator::filterBySelectedStoreys(std::vector<ObjectId>& ids) const
{
    if (!m_progress)
        return;
    // The storey is looked up once per layer name, as many entities share a layer.
    std::unordered_map<std::string, CString> storeyOfLayer;
    // Going from the back keeps the indices still to be visited valid when an id is erased.
    for (std::size_t i = ids.size(); i-- > 0;) {
        ObjectPtr<host::db::Entity> entity(ids[i]);
        if (!entity)
            continue;
        const std::string layer = entity->layer();
        auto found = storeyOfLayer.find(layer);
        if (found == storeyOfLayer.end())
            found =
                storeyOfLayer.emplace(layer, building::getStoreyIdFromLayer(layer.c_str())).first;
        // An entity on a layer without a storey is kept here, unlike in collectExistingWalls,
        // which leaves such walls out.
        if (!found->second.IsEmpty() && m_selected.find(found->second) == m_selected.end())
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Fills ids with the old walls that a found wall replaces, and notes their openings in m_kept,
// with the old ids in m_keptFrom, so that CreateOpenings can make them again. It only reads the
// drawing; m_walls must already hold the result of FindWalls.
void CWallGenerator::collectExistingWalls(std::vector<ObjectId>& ids)
{
    ids.clear();
    m_kept.clear();
    m_keptFrom.clear();
    const std::vector<ObjectId> entities = wallGenModelSpace();
    // The openings by the wall they are anchored to, found in one pass over the drawing.
    std::unordered_map<ObjectId, std::vector<ObjectId>> openingsOf;
    for (ObjectId id : entities) {
        AecDbOpeningBase opening;
        if (opening.open(id) && opening.anchor())
            openingsOf[opening.anchor()->referenceId()].push_back(id);
    }
    std::unordered_map<std::string, CString> storeyOfLayer;
    for (ObjectId id : entities) {
        AecDbWall wall;
        if (!wall.open(id))
            continue;
        // Walls made by this run stay.
        if (std::find(m_created.begin(), m_created.end(), id) != m_created.end())
            continue;
        const std::string layer = wallGenLayerOf(id).str();
        auto found = storeyOfLayer.find(layer);
        if (found == storeyOfLayer.end())
            found =
                storeyOfLayer.emplace(layer, building::getStoreyIdFromLayer(layer.c_str())).first;
        // A wall of no known storey is no wall of the chosen storeys: it is left alone.
        if (found->second.IsEmpty())
            continue;
        // Without a progress object the walls of all known storeys qualify.
        if (m_progress && m_selected.find(found->second) == m_selected.end())
            continue;
        // A wall no new one takes the place of stays as it is, with its openings: the contours
        // may not give every wall of the storey (an imported building's rooms and outline).
        if (!wallGenReplaced(m_walls, wall, m_unit))
            continue;
        ids.push_back(id);
        const auto openings = openingsOf.find(id);
        if (openings == openingsOf.end())
            continue;
        for (ObjectId o : openings->second) {
            AecDbOpeningBase opening;
            if (!opening.open(o))
                continue;
            tWandOeffnung kept;
            kept.kind = static_cast<int>(opening.kind());
            // Only windows and doors have their style noted, and CreateOpenings sets a style for
            // just these two kinds.
            if (opening.kind() == AecDbOpeningBase::kWindow ||
                opening.kind() == AecDbOpeningBase::kDoor)
                kept.styleId = opening.styleId();
            kept.location = opening.location();
            // The direction of the old wall is kept because the flips are relative to it;
            // CreateOpenings compares it with the direction of the new axis.
            kept.direction = wall.direction();
            Point3d first;
            Point3d second;
            // The end points give both the line and the width. Without them only the rough width
            // is known, and findWallForOpening passes over an opening whose line has no length.
            if (opening.getEndPoints(first, second)) {
                kept.line = LineSeg3d(first, second);
                kept.width = first.distanceTo(second);
            } else {
                kept.width = opening.roughWidth();
            }
            kept.height = opening.roughHeight();
            kept.flipX = opening.anchor()->flipX() ? 1 : 0;
            kept.flipY = opening.anchor()->flipY() ? 1 : 0;
            // Both lists grow together here; run relies on equal indices.
            m_kept.push_back(kept);
            m_keptFrom.push_back(o);
        }
    }
}

// Rewrites a wall key on the contour segments, as when one wall is merged into another, and moves
// the list of contours holding it. If contours 1 and 4 hold key 7 and contours 1 and 2 hold key 3,
// replacing 7 by 3 leaves key 7 without contours and key 3 with 1, 2 and 4.
void CWallGenerator::replaceWallKey(int oldKey, int newKey)
{
    if (oldKey == newKey)
        return;
    auto replaceIn = [&](CContour& contour) {
        for (tKonturSegment& seg : contour.segments())
            if (seg.key == oldKey)
                seg.key = newKey;
    };
    // The index is used only while it has one entry for each wall and the old key lies inside it;
    // otherwise all contours are searched, which is slower but gives the same segment keys.
    const bool indexed = m_keyContours.size() == m_walls.size() && oldKey >= 0 &&
                         oldKey < static_cast<int>(m_keyContours.size());
    if (!indexed) {
        for (CContour& contour : m_contours)
            replaceIn(contour);
        return;
    }
    // A key lives on the two contours whose edges made the wall, and on those of the walls
    // merged into it: only they are looked at.
    std::vector<int> holders;
    // The swap empties the entry of the old key, which no segment of these contours carries after
    // the loop.
    holders.swap(m_keyContours[static_cast<std::size_t>(oldKey)]);
    for (int c : holders)
        replaceIn(m_contours[static_cast<std::size_t>(c)]);
    if (newKey >= 0 && newKey < static_cast<int>(m_keyContours.size())) {
        std::vector<int>& target = m_keyContours[static_cast<std::size_t>(newKey)];
        for (int c : holders)
            if (std::find(target.begin(), target.end(), c) == target.end())
                target.push_back(c);
    }
}

// Tells whether an opening is anchored to the wall. The first call scans model space once and
// later calls answer from the set, so an opening anchored afterwards is not seen while
// m_openingsKnown stays set.
bool CWallGenerator::wallHasOpenings(ObjectId wall)
{
    if (!m_openingsKnown) {
        m_wallsWithOpenings.clear();
        for (ObjectId id : wallGenModelSpace()) {
            AecDbOpeningBase opening;
            if (opening.open(id) && opening.anchor())
                m_wallsWithOpenings.insert(opening.anchor()->referenceId());
        }
        m_openingsKnown = true;
    }
    return m_wallsWithOpenings.count(wall) != 0;
}

// Builds m_contours and m_roofs for the wall search and returns false if the storey filter leaves
// no contour. The order counts: m_tol is set before the steps that use it, jogs are straightened
// before rooms are copied so the copies inherit it, and the roofs cut last so that they also cut
// the copies.
bool CWallGenerator::prepareContours()
{
    std::vector<ObjectId> all;
    std::vector<ObjectId> storeys;
    std::vector<ObjectId> rooms;
    std::vector<ObjectId> shafts;
    building::CContourInput::collectContours(all, storeys, rooms, shafts);
    filterBySelectedStoreys(all);
    if (all.empty())
        return false;

    struct tSortKey {
        ObjectId id;
        std::size_t points = 0;
        double area = 0.0;
        bool opens = false;
    };
    // Point count and area are read once per contour, so the comparisons need not open the drawing
    // again.
    std::vector<tSortKey> keys;
    keys.reserve(all.size());
    for (ObjectId id : all) {
        tSortKey k{id};
        tvxDbContourArea area;
        if (area.open(id)) {
            k.opens = true;
            k.points = area.outline().size();
            k.area = tvxFlaecheMitPunkten(area.outline()).getArea(false);
        }
        keys.push_back(k);
    }
    // Areas are compared to a millionth of a square millimetre per square metre: two rooms of
    // one size, captured in a turned system, differ in the last digits of their areas, and must
    // keep the drawing's order as they do unturned, or their common walls are built from the
    // other side.
    std::stable_sort(keys.begin(), keys.end(), [](const tSortKey& a, const tSortKey& b) {
        if (!a.opens || !b.opens)
            return false;
        // Contours with fewer outline points come first; the area only decides between equal
        // counts. A square room of 4 points thus precedes an L-shaped one of 6, even if it is
        // larger.
        if (a.points != b.points)
            return a.points < b.points;
        return a.area < b.area - 1e-12 * std::max(std::abs(a.area), std::abs(b.area));
    });
    m_contours.clear();
    m_contours.reserve(rooms.size() / 2 + keys.size());
    for (const tSortKey& k : keys) {
        CContour contour;
        // A contour that does not load leaves an empty one in its place, so that no partly loaded
        // data gets into the run.
        if (!contour.load(k.id))
            contour = CContour();
        m_contours.push_back(std::move(contour));
    }

    std::vector<ObjectId> roofIds;
    building::CContourInput::collectRoofContours(roofIds);
    m_roofs.clear();
    for (ObjectId id : roofIds) {
        building::tKonturInfo info;
        if (building::readContourArea(info, id))
            m_roofs.push_back(std::move(info));
    }
    // Larger roofs come first, which matters in cutAtRoofs: the first roof covering a contour
    // completely ends the search for it.
    std::stable_sort(m_roofs.begin(), m_roofs.end(),
                     [](const building::tKonturInfo& a, const building::tKonturInfo& b) {
                         return a.outline.getArea(false) > b.outline.getArea(false);
                     });

    // The distance tolerance is 5 drawing units, the angle 5 degrees in radians.
    m_tol = Tol(5.0 * m_unit, 0.08726646259971647);
    straightenJogs();
    copyRoomsThroughStoreys();
    if (!m_roofs.empty())
        cutAtRoofs();
    return true;
}

// Removes small steps from the contours: where segments i and i+2 are parallel and less than 50
// units apart, on the edge side and on the partner side, the three become one.
void CWallGenerator::straightenJogs()
{
    const double limit = 50.0 * m_unit;
    for (CContour& contour : m_contours) {
        std::vector<tKonturSegment>& segs = contour.segments();
        if (segs.size() < 3)
            continue;
        for (std::size_t i = 0; i + 2 < segs.size();) {
            const std::size_t j = i + 2;
            const LineSeg3d ei = segs[i].edge;
            const LineSeg3d ej = segs[j].edge;
            const bool parallel =
                ei.line().isParallelTo(ej.line(), m_tol) &&
                segs[i].partner.line().isParallelTo(segs[j].partner.line(), m_tol);
            if (!parallel || ei.line().distanceTo(ej.startPoint()) >= limit ||
                segs[i].partner.line().distanceTo(segs[j].partner.startPoint()) >= limit) {
                // The index moves on only when nothing was merged. After a merge the longer
                // segment is tried again with its new neighbours, so a row of small steps
                // collapses into one segment.
                ++i;
                continue;
            }
            LineSeg3d edge;
            // The line of the longer edge wins. With edges of 3000 and 1000 running the same way
            // and 30 apart, the result lies on the first line and ends opposite the end of the
            // second, so it is about 4000 long.
            if (ei.length() > ej.length())
                edge = LineSeg3d(ei.startPoint(), ei.line().closestPointTo(ej.endPoint()));
            else
                edge = LineSeg3d(ej.line().closestPointTo(ei.startPoint()), ej.endPoint());
            // This must come before the assignments below, since it works from the segment with
            // its old edge and partner.
            const LineSeg3d partner = liftOntoPartner(segs[i], edge);
            segs[i].edge = edge;
            segs[i].partner = partner;
            // The later segment goes first; removing i+1 first would move the other one down and
            // make j point past it.
            contour.removeSegment(static_cast<int>(j));
            contour.removeSegment(static_cast<int>(i + 1));
        }
    }
}

// Repeats a room on each higher storey outline its height passes through, so that walls are found
// there too. For a room at 0 with a height of 5500 and storey outlines at 0, 2800 and 5500, only
// 2800 gives a copy: 0 is its own level and 5500 its top.
void CWallGenerator::copyRoomsThroughStoreys()
{
    const double u = m_unit;
    // The count is taken before copies are appended, so copies are not copied again. The contours
    // are reached by index because push_back may move the vector's storage.
    const std::size_t count = m_contours.size();
    for (std::size_t r = 0; r < count; ++r) {
        if (m_contours[r].type() != 1)
            continue;
        building::CRoomData data;
        const ObjectId label = m_contours[r].getLabelId();
        if (label.isNull() || !data.readFromLabel(label) || data.m_deviatingHeight == 0)
            continue;
        const double h = data.m_roomHeight * u;
        const double e = outlineElevation(m_contours[r].outline());
        for (std::size_t s = 0; s < count; ++s) {
            if (m_contours[s].type() != 0)
                continue;
            const double f = outlineElevation(m_contours[s].outline());
            const double d = f - e;
            // Levels within 10 units of the room's own, below it, above its top or within one unit
            // of the top are passed over.
            if (std::abs(d) <= 10.0 * u || d > h || std::abs(d - h) <= u || d < 0.0)
                continue;
            CContour copy = m_contours[r];
            copy.moveBy(Vector3d(0, 0, d));
            copy.setStoreyKey(m_contours[s].storeyKey());
            // The centre is taken after the move, so it is tested at the height of the storey
            // outline.
            const Point3d centre = copy.outline().getCenterPoint(false);
            if (!m_contours[s].outline().isPointInside(centre, false, false, false))
                continue;
            // The copy gives up the area id and the wall keys of the original, so it does not pass
            // for the same room or carry walls found for it.
            copy.clearAreaId();
            for (tKonturSegment& seg : copy.segments())
                seg.key = -1;
            m_contours.push_back(std::move(copy));
        }
    }
}

// Fits the contours to the roofs of their own storey. A contour wholly under one roof gets its
// segments projected onto that roof's plane; one covered in part is clipped piece by piece.
void CWallGenerator::cutAtRoofs()
{
    if (building::getDrawingMode() == 1) {
        std::map<std::string, int> storeyMap;
        splitRoofContours(m_roofs, storeyMap, m_tol.equalPoint());
    }
    for (CContour& contour : m_contours) {
        if (contour.type() < 0)
            continue;
        bool storeyHasRoofs = false;
        for (const building::tKonturInfo& roof : m_roofs)
            if (roof.storeyKey.CompareNoCase(contour.storeyKey()) == 0)
                storeyHasRoofs = true;
        if (!storeyHasRoofs)
            continue;
        for (const building::tKonturInfo& roof : m_roofs) {
            if (roof.storeyKey.CompareNoCase(contour.storeyKey()) != 0 ||
                !building::extentsOverlap2d({roof.extMin, roof.extMax},
                                            {contour.extMin(), contour.extMax()}))
                continue;
            std::vector<tvxFlaecheMitPunkten> pieces;
            intersectRoofWithContour(roof.outline, contour.outline(), pieces, m_tol.equalPoint());
            // A single piece with the contour's own area means the roof covers it all. At unit 1,
            // a piece of 19999995 against a contour of 20000000 still passes, as the difference of
            // 5 is within 10.
            if (pieces.size() == 1 && std::abs(pieces.front().getArea(false) -
                                               contour.outline().getArea(false)) <= 10.0 * m_unit) {
                // The roof's own plane: a sloped roof gives its walls sloped tops.
                contour.projectSegments(
                    outlinePlane(roof.outline).value_or(roof.outline.getPlane()));
                break;
            }
            for (const tvxFlaecheMitPunkten& piece : pieces)
                contour.clipSegments(roof.outline, piece, m_tol);
        }
    }
}

// Returns the index in m_walls of the new wall that takes the opening, or -1. A wall whose axis is
// close enough is taken at once; otherwise the nearest candidate wins and the opening's location
// is moved onto its axis, so the caller must read the location afterwards.
int CWallGenerator::findWallForOpening(tWandOeffnung& opening) const
{
    const double u = m_unit;
    const double z = opening.location.z;
    // The distances are measured from this copy, because opening.location may be moved while the
    // loop runs.
    const Point3d noted = opening.location;
    int result = -1;
    double best = 1.7976931348623157e308;
    for (std::size_t i = 0; i < m_walls.size(); ++i) {
        const tKantenPaar& w = m_walls[i];
        // A wall without an id does not stand in the drawing, so nothing could be anchored to it.
        if (w.id.isNull())
            continue;
        const LineSeg3d& axis = w.axis;
        // The opening must lie within the wall's height, give or take one unit: for a wall from 0
        // to 2500 at unit 1, from -1 to 2501.
        if (z < axis.startPoint().z - u || z > axis.startPoint().z + w.height + u)
            continue;
        // Compared in the plan: the opening's sill lies above the wall's base line.
        const LineSeg3d planAxis(Point3d(axis.startPoint().x, axis.startPoint().y, z),
                                 Point3d(axis.endPoint().x, axis.endPoint().y, z));
        if (planAxis.distanceTo(noted) > 2.0 * w.width)
            continue;
        const LineSeg3d line(Point3d(opening.line.startPoint().x, opening.line.startPoint().y, z),
                             Point3d(opening.line.endPoint().x, opening.line.endPoint().y, z));
        if (line.length() <= 0.0 || !planAxis.line().isParallelTo(line.line(), m_tol) ||
            !segmentsOverlap(planAxis, line, Tol::global().equalPoint()))
            continue;
        const double g = planAxis.line().distanceTo(noted);
        // For a wall 300 wide, an axis less than 165 from the opening is accepted directly. This
        // is a little more than half the width, so a point on the wall's face still counts.
        if (g < 0.55 * w.width)
            return static_cast<int>(i);
        if (g < best) {
            best = g;
            result = static_cast<int>(i);
            opening.location = planAxis.line().closestPointTo(noted);
        }
    }
    return result;
}

// Makes the noted openings again in the new walls and stores each new id in m_kept. An id left
// null tells run that the old opening found no place; after a cancel run uses the ids to delete
// what was made.
void CWallGenerator::CreateOpenings()
{
    const Tol tol(m_unit, 0.017453292519943295);
    setDetailRange(static_cast<int>(m_kept.size()));
    for (tWandOeffnung& k : m_kept) {
        if (cancelled())
            return;
        detailStep();
        // This may shift k.location onto the axis of the wall, and the shifted point is the one
        // set below.
        const int i = findWallForOpening(k);
        if (i < 0)
            continue;
        const tKantenPaar& record = m_walls[static_cast<std::size_t>(i)];
        AecDbWall wall;
        if (!wall.open(record.id))
            continue;
        std::unique_ptr<AecDbOpeningBase> made;
        const char* component = "FENSTER";
        switch (k.kind) {
        case AecDbOpeningBase::kWindow: {
            auto window = std::make_unique<AecDbWindow>();
            // Rough sizes are switched on before width and height are set, matching the rough
            // height and fallback width noted from the old opening.
            window->setStoringRoughDimensions(true);
            window->setStyleId(k.styleId);
            made = std::move(window);
            break;
        }
        case AecDbOpeningBase::kDoor: {
            auto door = std::make_unique<AecDbDoor>();
            door->setStoringRoughDimensions(true);
            door->setStyleId(k.styleId);
            made = std::move(door);
            component = "TÜREN";
            break;
        }
        case AecDbOpeningBase::kOpening:
            made = std::make_unique<AecDbOpening>();
            break;
        case AecDbOpeningBase::kWindowAssembly:
            // Made again like the others, so that no opening of a replaced wall is lost.
            made = std::make_unique<AecDbWindowAssembly>();
            break;
        default:
            // This continues the loop over the openings: a kind not listed keeps its null id, and
            // run leaves the old opening standing free.
            continue;
        }
        // The opening goes on the wall's own layer name with the component exchanged; if that
        // gives no name, it shares the wall's layer.
        CString layer = FrameworkHelpers::SetComponentInLayerName(wall.layer(), component);
        if (layer.IsEmpty())
            layer = wall.layer();
        made->setLocation(k.location);
        made->setWidth(k.width);
        made->setHeight(k.height);
        // An old wall drawn the other way round: the flips keep the opening's sides.
        bool flipX = k.flipX != 0;
        bool flipY = k.flipY != 0;
        const Vector3d along = record.axis.endPoint() - record.axis.startPoint();
        // Reversing the wall turns both its length and its side round, so both flips change. An
        // old wall along (1,0,0) with flips 0 and 1, replaced by an axis along (-1,0,0), gives 1
        // and 0.
        if (!k.direction.isZeroLength() && !along.isZeroLength() &&
            !k.direction.isCodirectionalTo(along.normal(), tol)) {
            flipX = !flipX;
            flipY = !flipY;
        }
        AecDbAnchorOpeningBaseToWall anchor(record.id);
        anchor.setFlipX(flipX);
        anchor.setFlipY(flipY);
        made->setAnchor(anchor);
        k.id = made->append(nullptr, layer);
        if (!k.id.isNull() && made->open(k.id)) {
            made->setLocation(k.location);
            made->write();
        }
    }
}

} // namespace housedesk::rooms
