// Pipe groups, the outline mark, block-definition operations, fills and the gap cut.
#include "plantools/pipes2d/PipeDrawingOps.h"

#include "plantools/app/EntityOps.h"
#include "plantools/pipes2d/PipeGeometry.h"
#include "platform/cadkitarx/AcDbDrawContext.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/tLineSeg.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Region.h"
#include "platform/host/db/SortentsTable.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace plantools::pipes2d {

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// The product is taken in 32 bits and wraps round without error. A tick of 65537 leaves 2, which
// with a random 21 gives "vxd_pipe_42". Any tick divisible by 65535 gives 0, whatever the random
// number, so callers need the check in makePipeGroupName.
CString pipeGroupName(unsigned tick, unsigned random)
{
    const std::uint32_t number =
        static_cast<std::uint32_t>(tick % 65535u) * static_cast<std::uint32_t>(random);
    return CString("vxd_pipe_" + std::to_string(number));
}

CString makePipeGroupName()
{
    // The formula can repeat a name within a drawing; a group of that name would then take
    // the new piece's place, so a name that is taken is drawn again.
    CString name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        name = pipeGroupName(static_cast<unsigned>(GetTickCount()),
                             static_cast<unsigned>(std::rand()));
        if (!GroupExists(name))
            return name;
    }
    // A drawing this full of pipes: count upwards from the last draw until a name is free.
    const std::string base = name.str();
    // Ends for certain, since a drawing holds a finite number of groups and each pass tries a new
    // suffix.
    for (unsigned n = 1;; ++n) {
        CString next(base + "_" + std::to_string(n));
        if (!GroupExists(next))
            return next;
    }
}

// One list, built on the first call and kept for the program's life; callers must not free or
// change it. The application name (1001) has to come before the value that belongs to it.
// fillPipeEdgePairs tells pipe edges from other lines by the presence of such data.
const RESBUFCLASS* pipeEntityXdata()
{
    static const RESBUFCLASS list = [] {
        RESBUFCLASS rb;
        rb.Add(1001, "TARVEX");
        rb.Add(1070, 0);
        return rb;
    }();
    return &list;
}

bool setBlockRefsColorByBlock(const CString& blockName)
{
    ObjectPtr<host::db::BlockTableRecord> def(getBlockDefId(blockName), OpenMode::ForWrite);
    if (!def)
        return false;
    // Entities that are not block references don't open as one and are passed over. Only a missing
    // definition makes the result false.
    for (ObjectId id : def->entityIds()) {
        ObjectPtr<host::db::BlockReference> ref(id, OpenMode::ForWrite);
        if (ref)
            (void)ref->setColorIndex(host::db::kColorByBlock);
    }
    return true;
}

// On success the block owns the entities and the vector is empty. If the definition can't be
// opened, the vector is left untouched and the caller still owns its contents. Null entries are
// skipped.
bool appendEntitiesToBlockDef(const CString& blockName,
                              std::vector<std::unique_ptr<Entity>>& entities, bool visible)
{
    ObjectPtr<host::db::BlockTableRecord> def(getBlockDefId(blockName), OpenMode::ForWrite);
    if (!def)
        return false;
    for (auto& entity : entities) {
        if (!entity)
            continue;
        if (entity->colorIndex() == host::db::kColorByLayer)
            (void)entity->setColorIndex(host::db::kColorByBlock);
        entity->setVisibility(visible);
        if (host::db::Database* db = def->database())
            entity->setDatabaseDefaults(*db);
        (void)def->appendEntity(std::move(entity));
    }
    entities.clear();
    return true;
}

int createRegionsFromCurves(const std::vector<ObjectId>& curveIds,
                            std::vector<std::unique_ptr<host::db::Region>>& regions)
{
    // Keeps every curve open until the regions are made, because "curves" holds only bare pointers
    // into them. A single curve that can't be opened ends the call with 0 and no region.
    std::vector<ObjectPtr<host::db::Curve>> open;
    std::vector<const host::db::Curve*> curves;
    for (ObjectId id : curveIds) {
        open.emplace_back(id);
        if (!open.back())
            return 0;
        curves.push_back(open.back().get());
    }
    return host::db::Region::createFromCurves(curves, regions).ok() ? 1 : 0;
}

bool setBlockDefInsertUnits(const CString& blockName, int units)
{
    ObjectPtr<host::db::BlockTableRecord> def(getBlockDefId(blockName), OpenMode::ForWrite);
    if (!def)
        return false;
    def->setBlockInsertUnits(units);
    return true;
}

// Puts the given entities over the hatch in the draw order. False means the order could not be
// changed; having nothing to move counts as success.
bool moveAboveFill(const std::vector<ObjectId>& ids, ObjectId hatch)
{
    if (!configureSortents())
        return false;
    ObjectPtr<Entity> fill(hatch);
    if (!fill)
        return false;
    const ObjectId block = fill->ownerId();
    fill.close();
    std::vector<ObjectId> above;
    for (ObjectId id : ids) {
        ObjectPtr<Entity> e(id);
        // A sort table covers a single block, so only entities with the same owner as the hatch
        // can be ordered against it. The hatch itself is left out.
        if (e && id != hatch && e->ownerId() == block)
            above.push_back(id);
    }
    if (above.empty())
        return true;
    ObjectPtr<host::db::SortentsTable> table(get_sortents_table_of(hatch), OpenMode::ForWrite);
    return table && table->moveAbove(above, hatch).ok();
}

bool showFillLayer(ObjectId layer, bool shown)
{
    host::db::Database* db = host::db::workingDatabase();
    ObjectPtr<host::db::LayerTableRecord> record(layer, OpenMode::ForWrite);
    if (!record)
        return false;
    if (shown) {
        record->setIsFrozen(false);
        record->setIsOff(false);
    } else if (db && layer == db->clayer()) {
        // The host does not allow the current layer to be frozen, so that one is switched off
        // instead. Showing a layer therefore has to undo both states.
        record->setIsOff(true);
    } else {
        record->setIsFrozen(true);
    }
    return true;
}

// Gives each region in the insert's block a hatch in model space and adds its id to "hatches". A
// region that can't be filled is skipped and the result is still true; callers see from the list
// what was made.
bool fillBlockRegions(ObjectId insert, const CString& layer, const CString& pattern, double scale,
                      double angle, std::vector<ObjectId>& hatches)
{
    ObjectPtr<host::db::BlockReference> ref(insert);
    if (!ref)
        return false;
    const host::geom::Matrix3d transform = ref->blockTransform();
    ObjectPtr<host::db::BlockTableRecord> def(ref->blockTableRecord());
    ref.close();
    // The block's regions for this reference come from the command's share of the bound.
    if (!def || !host::db::takeBlockLook(def->objectId()))
        return false;
    // The ids are copied and the definition closed before the drawing is changed in the loop.
    const std::vector<ObjectId> parts = def->entityIds();
    def.close();
    host::db::Database* db = host::db::workingDatabase();
    for (ObjectId part : parts) {
        ObjectPtr<Entity> entity(part);
        if (!entity)
            continue;
        double elevation = 0.0;
        auto loops = host::db::regionLoops(*entity, &elevation);
        entity.close();
        if (!loops || !db)
            continue;
        // The hatch belongs to this pass until appendToModelSpace takes it, so leaving early
        // discards it and no half-built fill reaches the drawing.
        auto hatch = std::make_unique<host::db::Hatch>();
        hatch->setDatabaseDefaults(*db);
        // An empty pattern name means a solid fill. Scale and angle apply only to real patterns,
        // and a scale of zero or less becomes 1.
        const std::string name = pattern.IsEmpty() ? std::string("SOLID") : pattern.str();
        hatch->setPattern(host::db::Hatch::PatternType::Predefined, name);
        if (name != "SOLID") {
            hatch->setPatternScale(scale > 0 ? scale : 1.0);
            hatch->setPatternAngle(angle);
        }
        hatch->setElevation(elevation);
        bool ok = true;
        for (host::db::RegionLoop& loop : *loops) {
            host::db::HatchLoop h;
            h.type = host::db::kHatchLoopPolyline | host::db::kHatchLoopExternal;
            h.vertices = loop.vertices;
            h.bulges = loop.bulges;
            // After the first loop that fails no more are added, and the hatch is dropped below.
            ok = ok && hatch->appendLoop(std::move(h)).ok();
        }
        // The region lies in the block's own coordinates; the hatch goes where the insert
        // shows it.
        if (!ok || !hatch->transformBy(transform).ok())
            continue;
        if (!layer.IsEmpty() && !hatch->setLayer(layer.str()).ok())
            continue;
        auto added = db->appendToModelSpace(std::move(hatch));
        if (!added)
            continue;
        // The insert's outlines are to be seen over the fill.
        moveAboveFill({insert}, *added);
        hatches.push_back(*added);
    }
    return true;
}

namespace {

// The foot of the perpendicular from p on the endless line through a and b; it may lie outside the
// two points. For a (0,0), b (10,0) and p (15,3), t is 1.5 and the result (15,0). A line without
// length gives a.
Point3d nearestOnLine(const Point3d& a, const Point3d& b, const Point3d& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    if (len2 == 0.0)
        return a;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2;
    return {a.x + t * dx, a.y + t * dy, a.z + t * dz};
}

} // namespace

// Pairs the group's pipe edges that face each other and fills the area between each pair. False
// means the group's lines could not be fetched or the edges are odd in number, in which case
// nothing is drawn and cutFlangePairGap keeps the old fills. True does not promise that a fill was
// made.
bool fillPipeEdgePairs(ObjectId group, const CString& layer, const CString& pattern, double scale,
                       double angle)
{
    std::vector<ObjectId> lines;
    if (!GetGroupObjects(group, "AcDbLine", lines))
        return false;
    // Only pipe edges carry extended data; axes and end lines do not.
    std::vector<ObjectId> others;
    // Walking backwards, erase returns the position after the removed line, and the next step down
    // lands on the one before it, so none is missed.
    for (auto it = lines.end(); it != lines.begin();) {
        --it;
        ObjectPtr<Entity> e(*it);
        if (!e || !e->hasAnyXData()) {
            others.push_back(*it);
            it = lines.erase(it);
        }
    }
    if (lines.size() % 2 != 0)
        return false;
    // Edges and other lines together, since all of them must stay above the new fills.
    std::vector<ObjectId> outlines = others;
    outlines.insert(outlines.end(), lines.begin(), lines.end());
    struct Seg {
        ObjectId id;
        Point3d a, b;
    };
    std::vector<Seg> segs;
    for (ObjectId id : lines) {
        ObjectPtr<host::db::Line> l(id);
        if (l)
            segs.push_back({id, l->start(), l->end()});
    }
    std::vector<ObjectId> closing;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const Point3d mid((segs[i].a.x + segs[i].b.x) / 2, (segs[i].a.y + segs[i].b.y) / 2,
                          (segs[i].a.z + segs[i].b.z) / 2);
        for (std::size_t j = i + 1; j < segs.size(); ++j) {
            // If the middle of edge i, dropped onto line j, still lies on line i, the two are in
            // one line, such as the two pieces a gap leaves of one edge. They enclose no area and
            // are not paired.
            const Point3d near = nearestOnLine(segs[j].a, segs[j].b, mid);
            if (near.distanceTo(nearestOnLine(segs[i].a, segs[i].b, near)) <= 1e-10)
                continue;
            const host::geom::Vector3d toA = segs[j].a - near, toB = segs[j].b - near;
            // A positive product means both ends of j lie on the same side of the foot, so j is
            // not opposite the middle of i. With j from 0 to 100 and the middle at 150 it is
            // (-150)(-50) = 7500. This keeps apart the stretches before and after a gap.
            if (toA.dotProduct(toB) > 0)
                continue;
            AcDbDrawContext fill;
            fill.SetLayer(layer);
            fill.SetFillPattern(pattern, scale, angle);
            // Start is joined to start and end to end, which closes the area without crossing
            // because drawPipeBody draws both edges from p to q and a cut keeps their direction.
            const ObjectId first = addLineWithProperties(segs[i].a, segs[j].a, nullptr);
            const ObjectId second = addLineWithProperties(segs[i].b, segs[j].b, nullptr);
            closing.push_back(first);
            closing.push_back(second);
            for (ObjectId id : {segs[i].id, segs[j].id, first, second})
                if (!id.isNull())
                    fill.AddHatchElementId(id);
            ObjectId hatch;
            if (fill.FillRegion(hatch, 1, 1, 0)) {
                // The group's lines, edges included, stay over every fill: a fill drawn over an
                // edge would be what a pick or the edge search meets there.
                moveAboveFill(outlines, hatch);
                AppendToGroup(group, hatch);
            }
            // Edge j is used up and must not be paired again. The search stops here, as the
            // removal has shifted the entries behind it.
            segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(j));
            break;
        }
    }
    std::vector<ObjectId> made;
    for (ObjectId id : closing)
        if (!id.isNull())
            made.push_back(id);
    // The closing lines served only as boundaries for the fills and are removed once all pairs are
    // done.
    ElementeLoeschen(made);
    return true;
}

// Shortens the line to the near side of the gap and adds a new line for the far side. For a line
// from 0 to 1000 and a gap given as 700 to 300, the points are exchanged, the line ends at 300 and
// a piece from 700 to 1000 is added. Returns 0 if the line was not changed.
int cutGapInLine(ObjectId lineId, const Point3d& p1In, const Point3d& p2In)
{
    tLineSeg seg;
    if (!seg.Read(lineId))
        return 0;
    Point3d p1 = p1In, p2 = p2In;
    const host::geom::Vector3d along = seg.m_end - seg.m_start;
    const host::geom::Vector3d gap = p2 - p1;
    // The gap must run the same way as the line, because p1 becomes the line's new end and p2 the
    // start of the rest.
    if (!along.isZeroLength() && !gap.isZeroLength() && along.normal().isEqualTo(-gap.normal()))
        std::swap(p1, p2);
    // A gap that does not begin on the line leaves it as it is.
    if (!isInsideSegment(seg.m_start, seg.m_end, p1))
        return 0;
    const Point3d oldStart = seg.m_start, oldEnd = seg.m_end;
    seg.m_end = p1;
    if (!seg.Write())
        return 0;
    // If the gap reaches past the line's end, as 900 to 1100 does on a line of 1000, nothing
    // remains beyond it and no second piece is made.
    if (isInsideSegment(oldStart, oldEnd, p2)) {
        ObjectPtr<Entity> old(lineId);
        const ObjectId rest = addLineWithProperties(p2, oldEnd, old ? old.get() : nullptr);
        ObjectPtr<Entity> copy(rest, OpenMode::ForWrite);
        // The new piece needs the extended data as well; without it fillPipeEdgePairs would not
        // count it as a pipe edge.
        if (copy && old)
            copy->copyXDataFrom(*old);
    }
    return 1;
}

} // namespace plantools::pipes2d
