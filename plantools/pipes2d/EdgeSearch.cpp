// The edge search along a ray by pick-box steps over the drawing, and the settings keeper.
#include "plantools/pipes2d/EdgeSearch.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace plantools::pipes2d {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The most steps a search takes over the drawing. The pick box comes from the view, which any
// drawing file may set to a ten-thousandth of a millimetre; the step is never less than the
// drawing's size over this, so a view far into a detail cannot make the search endless. At an
// ordinary zoom the pick box is the larger: a building 100 m across gives a step of 1.4 mm.
constexpr double kMostEdgeSearchSteps = 100000.0;

std::optional<ObjectId> entityAt(const Point3d& ucsPoint, double tolerance)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return std::nullopt;
    auto& ed = host::editor::editor();
    return host::editor::entityAtPoint(*db, ed.ucsToWorld(ucsPoint), tolerance);
}

// The box around everything in the space picks look into.
std::optional<host::geom::Extents3d> pickSpaceExtents(host::db::Database& db)
{
    const ObjectId spaceId = host::editor::pickSpaceId(db);
    if (spaceId == db.modelSpaceId())
        return db.modelSpaceExtents();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(spaceId);
    if (!space)
        return std::nullopt;
    host::geom::Extents3d all;
    for (ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::Entity> e(id); e && !e->isErased())
            if (auto box = e->getGeomExtents())
                all.addExt(*box);
    if (all.isEmpty())
        return std::nullopt;
    return all;
}

// Narrows [from, to] to the distances along the ray (world plane point p, plane direction d per
// unit of distance) at which it lies within [lo, hi] on one axis; false when it never does.
bool clipToSlab(double p, double d, double lo, double hi, double& from, double& to)
{
    if (d == 0.0)
        return p >= lo && p <= hi;
    double a = (lo - p) / d;
    double b = (hi - p) / d;
    if (a > b)
        std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
    return from <= to;
}

} // namespace

int findEdgeAlongRay(const Point3d& start, double angle, double maxDistance, ObjectId& entity,
                     Point3d& hit)
{
    auto& ed = host::editor::editor();
    auto& vars = ed.sysVars();
    const double pickbox = vars.getInt("PICKBOX").value_or(3);
    const double viewsize = vars.getReal("VIEWSIZE").value_or(0.0);
    const double screenY = vars.getPoint("SCREENSIZE").value_or(Point3d()).y;
    // The pick box in drawing units; without a view the editor's own pick tolerance.
    double step = (pickbox > 0 && screenY > 0) ? viewsize / (screenY / pickbox) : 0.0;
    if (!(step > 0))
        step = ed.pickTolerance();
    host::db::Database* db = host::db::workingDatabase();
    if (!db || !(maxDistance > 0))
        return host::editor::RTERROR;
    // Beyond the drawing's objects the ray meets nothing: an empty drawing has nothing to meet.
    const std::optional<host::geom::Extents3d> box = pickSpaceExtents(*db);
    if (!box)
        return host::editor::RTERROR;
    const Vector3d size = box->maxPoint() - box->minPoint();
    step = std::max(step, std::hypot(size.x, size.y) / kMostEdgeSearchSteps);
    if (!(step > 0) || !std::isfinite(step))
        return host::editor::RTERROR;

    // The stretch of the ray along which a probe's pick box can reach the box: the walk starts
    // at its first step and ends with it, however far the caller would look.
    const Point3d from = ed.ucsToWorld(start);
    const Vector3d along = ed.ucsToWorld(polarPoint(start, angle, 1.0)) - from;
    double first = 0.0;
    double last = maxDistance;
    const double margin = 2 * step;
    if (!std::isfinite(along.x) || !std::isfinite(along.y) ||
        !clipToSlab(from.x, along.x, box->minPoint().x - margin, box->maxPoint().x + margin, first,
                    last) ||
        !clipToSlab(from.y, along.y, box->minPoint().y - margin, box->maxPoint().y + margin, first,
                    last))
        return host::editor::RTERROR;
    // A ray standing nearly upright to the plan stays over the box for long: its probes see
    // the same plan point, so fewer of them do.
    step = std::max(step, (last - first) / (2 * kMostEdgeSearchSteps));

    GETSETVAR pickstyle("PICKSTYLE", 5003);
    pickstyle.set(0);
    const std::optional<ObjectId> own = entityAt(start, step);
    // The probes stand where a walk from the start would put them; they are counted, as far
    // from the start a step may add nothing to the distance.
    const double firstStep = std::floor(first / step);
    const double steps = std::min(std::ceil(last / step) - firstStep, 2 * kMostEdgeSearchSteps + 4);
    for (double k = 0; k < steps; ++k) {
        const double travelled = (firstStep + k) * step;
        if (!(travelled < last))
            break;
        const Point3d probe = polarPoint(start, angle, travelled);
        const std::optional<ObjectId> found = entityAt(probe, step);
        if (found && (!own || *found != *own)) {
            host::db::ObjectPtr<host::db::Entity> e(*found);
            const std::string type = e ? e->dxfName() : "";
            if (type == "LINE") {
                host::db::ObjectPtr<host::db::Line> line(*found);
                const Point3d a = KoordtransWCS_UCS(line->start());
                const Point3d b = KoordtransWCS_UCS(line->end());
                const Point3d far = polarPoint(start, angle, 100.0);
                host::db::ads_point p1 = {start.x, start.y, start.z}, p2 = {far.x, far.y, far.z};
                host::db::ads_point p3 = {a.x, a.y, a.z}, p4 = {b.x, b.y, b.z}, at;
                if (host::editor::acdbInters(p1, p2, p3, p4, 0, at) == host::editor::RTNORM) {
                    entity = *found;
                    hit = Point3d(at[0], at[1], at[2]);
                    return host::editor::RTNORM;
                }
            } else if (type == "POLYLINE") {
                host::db::ads_point p = {probe.x, probe.y, probe.z}, at;
                if (host::editor::acedOsnap(p, "_NEA", at) == host::editor::RTNORM) {
                    entity = *found;
                    hit = Point3d(at[0], at[1], probe.z);
                    return host::editor::RTNORM;
                }
            }
        }
    }
    return host::editor::RTERROR;
}

} // namespace plantools::pipes2d

SettingsIntKeeper::SettingsIntKeeper(const CString& key) : m_key(key), m_var(key, 5003)
{
    int value = 0;
    if (TARVEXVARS* store = plantools::pipes2d::pipeSettings(); store && store->get(key, value, 2))
        m_var.set(value);
}

SettingsIntKeeper::~SettingsIntKeeper()
{
    if (TARVEXVARS* store = plantools::pipes2d::pipeSettings())
        store->set(m_key, m_var.getInt(), 2);
}
