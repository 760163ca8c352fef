// 3D polylines.
#include "platform/host/db/Polyline3d.h"

#include "platform/host/db/Line.h"

namespace host::db {

// The flag is added to whatever flags the vertex already has, and before ownership passes on,
// since the pointer is empty after the move. A null vertex skips this step and is left for
// appendOwned to judge.
tvx::Result<ObjectId> Polyline3d::appendVertex(std::unique_ptr<Vertex> vertex, Handle handle)
{
    if (vertex)
        vertex->setFlags(vertex->flags() | kVertex3dPolyline);
    return appendOwned(std::move(vertex), handle);
}

// The first pass only asks each vertex whether it would accept m, and the first refusal returns
// with nothing moved. Entries that are no Vertex are passed over in both passes.
tvx::Status Polyline3d::subTransformBy(const geom::Matrix3d& m)
{
    // All vertices move or none.
    for (ObjectId id : subEntityIds())
        if (const auto* v = cast<Vertex>(id.object()))
            if (tvx::Status st = v->checkTransform(m); !st)
                return st;
    assertWriteEnabled();
    for (ObjectId id : subEntityIds())
        if (auto* v = cast<Vertex>(id.object()))
            v->transformBy(m);
    return tvx::success();
}

tvx::Result<geom::Extents3d> Polyline3d::getGeomExtents() const
{
    geom::Extents3d e;
    for (const Vertex* v : shapeVertices(subEntityIds()))
        e.addPoint(v->position());
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "polyline without vertices");
    return e;
}

// Each vertex is transformed before it enters the box, as turning the finished box would give too
// large a result: (0,0) and (10,10) turned by 45 degrees span no width, while the turned corners
// of their box span about 14.14.
tvx::Result<geom::Extents3d> Polyline3d::extentsAfter(const geom::Matrix3d& m) const
{
    geom::Extents3d e;
    for (const Vertex* v : shapeVertices(subEntityIds()))
        e.addPoint(v->position().transformedBy(m));
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "polyline without vertices");
    return e;
}

tvx::Result<EntityList> Polyline3d::explode() const
{
    std::vector<const Vertex*> vs = shapeVertices(subEntityIds());
    if (vs.size() < 2)
        return dbError(ErrorStatus::NotApplicable, "a polyline needs two vertices to explode");
    EntityList out;
    // Four vertices give three lines when open and four when closed; the modulo then joins vertex
    // 3 back to vertex 0. The check above also keeps size() - 1 from wrapping round on an empty
    // list.
    std::size_t segments = m_closed ? vs.size() : vs.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        auto line = std::make_unique<Line>(vs[i]->position(), vs[(i + 1) % vs.size()]->position());
        line->setPropertiesFrom(*this);
        out.push_back(std::move(line));
    }
    return out;
}

} // namespace host::db
