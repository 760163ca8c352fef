// CTarvexInsert: interactive placement of block references.
#include "platform/cadkitarx/CTarvexInsert.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/PlanIndex.h"
#include "platform/host/editor/Selection.h"

namespace db = host::db;
using db::ObjectId;
using host::geom::Point3d;

namespace {

// The live line of model space that passes through the point: where lines of storeys drawn over
// one another pass there, the one a pick at the point takes; else the first.
ObjectId lineThrough(db::Database& database, const Point3d& point, double tolerance)
{
    // The search box has no height and only narrows the candidates. A box of tolerance 1 reaches
    // about 1.41 at its corners, so the distance test below still decides whether a line counts.
    const host::geom::Vector3d reach(tolerance, tolerance, 0.0);
    std::vector<ObjectId> through;
    for (ObjectId id :
         host::editor::modelSpaceEntitiesMeeting(database, point - reach, point + reach)) {
        db::ObjectPtr<db::Line> line(id);
        if (line && line->getClosestPointTo(point).distanceTo(point) <= tolerance)
            through.push_back(id);
    }
    return host::editor::chosenAt(through, point);
}

} // namespace

// Resolves the name to a block definition and leaves the placing to the overload below. A
// definition already in the drawing wins; BlockDefLoad is tried only when findBlock comes back
// null.
ObjectId CTarvexInsert::insert(const CString& block, bool noZPart, const CString& layer,
                               const Point3d* point, const double* rotation,
                               const host::geom::Scale3d& scale, const RESBUFCLASS* xdata,
                               const char* pointPrompt, const char* rotationPrompt)
{
    db::Database* target = db::workingDatabase();
    if (!target || block.IsEmpty())
        return {};
    ObjectId def = target->findBlock(block.str());
    if (def.isNull())
        def = BlockDefLoad(target, block, CString());
    if (def.isNull())
        return {};
    return insert(def, noZPart, layer, point, rotation, scale, xdata, pointPrompt, rotationPrompt);
}

ObjectId CTarvexInsert::insert(ObjectId blockDef, bool noZPart, const CString& layer,
                               const Point3d* point, const double* rotation,
                               const host::geom::Scale3d& scale, const RESBUFCLASS* xdata,
                               const char* pointPrompt, const char* rotationPrompt)
{
    // Cleared before the first return of this overload, so that a cancelled or failed placement
    // does not leave pipeId reporting the line of the block placed before.
    m_pipe = ObjectId();
    auto& ed = host::editor::editor();
    db::Database* target = db::workingDatabase();
    if (!target || blockDef.isNull())
        return {};

    Point3d where;
    if (point) {
        where = *point;
    } else {
        auto picked = ed.getPoint(pointPrompt ? pointPrompt : "\nEinfügepunkt: ");
        if (!picked.ok())
            return {};
        // The pick arrives in user coordinates. Z has to be dropped before the conversion: in a
        // tilted user system the plane's points have differing world Z values, so flattening
        // afterwards would move the point off the plane.
        Point3d ucs = picked.value;
        if (noZPart)
            ucs.z = 0.0;
        where = ed.ucsToWorld(ucs);
    }
    // The rotation, given or typed, counts from the user X axis, as the user sees the drawing.
    double angle = 0.0;
    if (rotation) {
        angle = *rotation;
    } else {
        // Enter gives the status None and keeps the angle 0. Any other status but Normal ends the
        // call here, while nothing has been placed yet and nothing needs undoing.
        auto given = ed.getAngle(rotationPrompt ? rotationPrompt : "\nDrehwinkel <0>: ",
                                 ed.worldToUcs(where));
        if (given.status == host::editor::PromptStatus::Normal)
            angle = given.value;
        else if (given.status != host::editor::PromptStatus::None)
            return {};
    }

    // With a user system turned by 30° in the plan, an angle of 0 places the block at 30° in the
    // world.
    ObjectId ref = TarvexInsert(blockDef, where, ucsAngleToWorld(angle), scale,
                                host::geom::Vector3d::kZAxis, layer);
    if (ref.isNull())
        return {};
    if (xdata && !xdata->IsEmpty()) {
        db::ResultBuffer groups = xdata->ToResultBuffer();
        // Code 1001 carries an application name. Extended data is accepted only under registered
        // names, so these are registered before setXData runs.
        for (const auto& tv : groups)
            if (tv.code() == 1001)
                (void)target->registerApp(tv.asString());
        // A reference that cannot take its data is not kept: the first opening is closed so that
        // the reference can be opened for writing again and erased, and the caller gets null.
        db::ObjectPtr<db::BlockReference> br(ref, db::OpenMode::ForWrite);
        if (!br || !br->setXData(groups)) {
            br.close();
            db::ObjectPtr<db::BlockReference> gone(ref, db::OpenMode::ForWrite);
            if (gone)
                (void)gone->erase();
            return {};
        }
    }
    m_pipe = lineThrough(*target, where, ed.pickTolerance());
    return ref;
}
