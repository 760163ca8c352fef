// The edge search along a ray by pick-box steps, and the settings keeper.
#include "plantools/pipes2d/EdgeSearch.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/Selection.h"

#include <cstring>
#include <optional>

namespace plantools::pipes2d {

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

std::optional<ObjectId> entityAt(const Point3d& ucsPoint, double tolerance)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return std::nullopt;
    auto& ed = host::editor::editor();
    return host::editor::entityAtPoint(*db, ed.ucsToWorld(ucsPoint), tolerance);
}

} // namespace

int findEdgeAlongRay(const Point3d& start, double angle, double maxDistance, ObjectId& entity,
                     Point3d& hit)
{
    auto& vars = host::editor::editor().sysVars();
    const double pickbox = vars.getInt("PICKBOX").value_or(3);
    const double viewsize = vars.getReal("VIEWSIZE").value_or(0.0);
    const double screenY = vars.getPoint("SCREENSIZE").value_or(Point3d()).y;
    GETSETVAR pickstyle("PICKSTYLE", 5003);
    pickstyle.set(0);
    // The pick box in drawing units; without a view the editor's own pick tolerance.
    double step = (pickbox > 0 && screenY > 0) ? viewsize / (screenY / pickbox) : 0.0;
    if (step <= 0)
        step = host::editor::editor().pickTolerance();
    if (step <= 0 || !(maxDistance > 0))
        return host::editor::RTERROR;
    const std::optional<ObjectId> own = entityAt(start, step);
    double travelled = 0.0;
    Point3d probe = start;
    while (start.distanceTo(probe) < maxDistance) {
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
        travelled += step;
        probe = polarPoint(start, angle, travelled);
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
