// The fittings and pipe-piece tests that the flat station and the hygiene station share.
#include "plantools/equipment/StationPipes.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Line3d.h"
#include "platform/host/geom/Tol.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace StationPipes {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

// The name is upper-cased first, so "fit_bend" counts as a fitting while "MYFIT_1" does not. An id
// that does not open as a block reference is simply no fitting.
bool isFitting(ObjectId id)
{
    ObjectPtr<host::db::BlockReference> reference(id);
    if (!reference)
        return false;
    std::string name = reference->blockName();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name.rfind("FIT_", 0) == 0;
}

} // namespace

// The mark is the length of the model space list, which modelSpaceSince uses as its first index.
// Without a working database it is 0.
std::size_t modelSpaceMark()
{
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId() : ObjectId());
    return space ? space->allEntityIds().size() : 0;
}

std::vector<ObjectId> modelSpaceSince(std::size_t mark)
{
    std::vector<ObjectId> added;
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId() : ObjectId());
    if (!space)
        return added;
    // Model space keeps its entities in the order they came; new ones only ever join the end.
    const std::vector<ObjectId>& all = space->allEntityIds();
    // The minimum keeps a mark beyond the list's end from running past it. With a mark of 3 and
    // five ids, indexes 3 and 4 are looked at.
    for (std::size_t i = std::min(mark, all.size()); i < all.size(); ++i)
        if (!all[i].isErased())
            added.push_back(all[i]);
    return added;
}

void extendPipesAtFittings(CConnEngine& engine, const std::vector<ObjectId>& removal)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    // The index is unsigned, so it is tested before it is lowered: a list of two visits 1 and then
    // 0, and an empty list visits nothing.
    for (std::size_t i = removal.size(); i-- > 0;) {
        if (!isFitting(removal[i]))
            continue;
        // The pipes and markers at the fitting's points: those near its points suffice.
        ConnTypes::AttrArray points;
        engine.getConnections(removal[i], ConnTypes::kGenericPoint, false, points);
        host::geom::Extents3d reach;
        for (const ConnTypes::tAttrData& point : points)
            reach.addPoint(point.position);
        std::vector<ObjectId> pipes;
        std::vector<ObjectId> circles;
        if (!reach.isEmpty()) {
            // The points may span a box without any width, so it is widened in x and y by twice
            // the host's point tolerance; z gets no margin.
            const double tolerance = 2.0 * host::geom::Tol::global().equalPoint();
            const host::geom::Vector3d margin(tolerance, tolerance, 0.0);
            for (const ObjectId& id : host::editor::modelSpaceEntitiesMeeting(
                     *db, reach.minPoint() - margin, reach.maxPoint() + margin)) {
                if (ObjectPtr<host::db::Line>(id) || ObjectPtr<host::db::LwPolyline>(id))
                    pipes.push_back(id);
                else if (ObjectPtr<host::db::Circle>(id))
                    circles.push_back(id);
            }
        }
        // This runs even when the fitting has no connection points; both lists are then empty.
        engine.extendPipesToCentre(removal[i], pipes, circles);
    }
}

void redrawEntity(ObjectId id, int mode)
{
    host::db::ads_name name = {0, 0};
    // acdbGetAdsName answers 0 on success, so an id without a usable name is passed over silently.
    if (!id.isNull() && host::db::acdbGetAdsName(name, id) == 0)
        host::editor::acedRedraw(name, mode);
}

void insertStationFittings(const std::vector<ObjectId>& candidates, double unit,
                           std::vector<ObjectId>& made)
{
    std::vector<ObjectId> lines;
    // Repeats are dropped here, so the test for two lines below counts distinct ones.
    for (const ObjectId& id : candidates)
        if (ObjectPtr<host::db::Line>(id) &&
            std::find(lines.begin(), lines.end(), id) == lines.end())
            lines.push_back(id);
    if (lines.size() < 2)
        return;
    host::db::Database* db = host::db::workingDatabase();
    // The mark has to be taken before the insertion, because the new fittings are recognised only
    // by their place behind it.
    const std::size_t beforeFittings = modelSpaceMark();
    CFittingsContext context(db, plantools::app::settingsStore());
    context.m_crossTees = 0;
    context.m_bends = 1;
    context.m_selectObjects = 0;
    context.m_recordWarnings = 0;
    context.m_tidyLines = 0;
    context.m_printMessages = 0;
    // A unit of 10 gives a fitting scale of 1.
    context.m_fittingScale = unit * 0.1;
    context.insertFittingsForIds(lines);
    std::vector<ObjectId> fittings;
    for (const ObjectId& id : modelSpaceSince(beforeFittings))
        if (isFitting(id))
            fittings.push_back(id);
    made.insert(made.end(), fittings.begin(), fittings.end());
    // A second mark, taken after the fittings exist, limits the search for circles to those the
    // marker call adds.
    const std::size_t beforeMarkers = modelSpaceMark();
    context.drawFittingMarkers(fittings);
    for (const ObjectId& id : modelSpaceSince(beforeMarkers))
        if (ObjectPtr<host::db::Circle>(id))
            made.push_back(id);
}

bool isInsideSegment(const host::geom::LineSeg3d& segment, const Point3d& point, double tolerance)
{
    if (!segment.isOn(point))
        return false;
    // The ends are cut off by the caller's tolerance: on a segment from 0 to 10 with tolerance
    // 0.5, a point at 0.3 is refused and one at 5 accepted.
    const host::geom::Tol tol(tolerance, tolerance);
    return !point.isEqualTo(segment.startPoint(), tol) && !point.isEqualTo(segment.endPoint(), tol);
}

bool segmentsOverlap(const host::geom::LineSeg3d& a, const host::geom::LineSeg3d& b,
                     double tolerance)
{
    // Points are dropped onto the endless line through the other segment and only their place
    // along it is judged. The distance between the segments is not measured, so the answer means
    // overlap only for pieces of one line.
    const auto onto = [tolerance](const host::geom::LineSeg3d& from,
                                  const host::geom::LineSeg3d& to) {
        // A segment without length has no direction to build a line from.
        if (to.length() <= 0.0)
            return false;
        const host::geom::Line3d line(to.startPoint(), to.direction());
        // The middle is needed for two equal segments, whose ends fall on each other and are
        // refused.
        for (const Point3d& p : {from.midPoint(), from.startPoint(), from.endPoint()})
            if (isInsideSegment(to, line.closestPointTo(p), tolerance))
                return true;
        return false;
    };
    // Both ways are needed: for a from 0 to 10 and b from 1 to 2, none of a's points 5, 0 and 10
    // lies in b, but b's middle 1.5 lies in a. Pieces that only touch, 0 to 4 and 4 to 8, do not
    // overlap.
    return onto(a, b) || onto(b, a);
}

} // namespace StationPipes
