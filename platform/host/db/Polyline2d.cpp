// Old-style 2D polylines, handled through the lightweight form for geometry.
#include "platform/host/db/Polyline2d.h"

#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/internal/EntityGeometry.h"

namespace host::db {
namespace {

// The polyline's shape (plane, closure, the bulged segments between its shape vertices) in the
// lightweight form, whose geometry the old-style polyline borrows.
std::unique_ptr<LwPolyline> lightweightShape(const Polyline2d& pl)
{
    auto lw = std::make_unique<LwPolyline>();
    lw->setNormal(pl.normal());
    lw->setElevation(pl.elevation());
    lw->setClosed(pl.isClosed());
    // Widths are passed as 0, as only the shape is wanted here; subTransformBy passes the real
    // ones because it writes them back.
    for (const Vertex* v : shapeVertices(pl.subEntityIds()))
        lw->appendVertex(LwVertex{v->position().convert2d(), v->bulge(), 0.0, 0.0});
    return lw;
}

} // namespace

tvx::Result<ObjectId> Polyline2d::appendVertex(std::unique_ptr<Vertex> vertex, Handle handle)
{
    return appendOwned(std::move(vertex), handle);
}

void Polyline2d::setDefaultWidths(double start, double end)
{
    assertWriteEnabled();
    m_startWidth = start;
    m_endWidth = end;
}

tvx::Status Polyline2d::subTransformBy(const geom::Matrix3d& m)
{
    // Move the vertices through the lightweight form, which applies the plane rules.
    LwPolyline lw;
    lw.setNormal(m_normal);
    lw.setElevation(m_elevation);
    std::vector<Vertex*> vertices;
    // Takes every vertex, not just the shape vertices, since all of them have to move. Both lists
    // grow together, so entry i of one belongs to entry i of the other.
    for (ObjectId id : subEntityIds())
        if (auto* v = cast<Vertex>(id.object())) {
            vertices.push_back(v);
            lw.appendVertex(
                LwVertex{v->position().convert2d(), v->bulge(), v->startWidth(), v->endWidth()});
        }
    // With no vertices to move, only the normal is turned.
    if (vertices.empty()) {
        assertWriteEnabled();
        m_normal = internal::transformNormal(m, m_normal);
        return tvx::success();
    }
    // A transform that the lightweight form refuses returns here, before anything of this polyline
    // is written.
    if (tvx::Status s = lw.transformBy(m); !s)
        return s;
    assertWriteEnabled();
    // The plane is taken over first because the loop uses the new m_elevation as the Z of each
    // vertex: at elevation 5, a point (1, 2) is stored as (1, 2, 5).
    m_normal = lw.normal();
    m_elevation = lw.elevation();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const LwVertex& v = lw.vertices()[i];
        vertices[i]->setPosition({v.point.x, v.point.y, m_elevation});
        vertices[i]->setBulge(v.bulge);
        vertices[i]->setWidths(v.startWidth, v.endWidth);
    }
    return tvx::success();
}

tvx::Result<geom::Extents3d> Polyline2d::getGeomExtents() const
{
    return lightweightShape(*this)->getGeomExtents();
}

tvx::Result<geom::Extents3d> Polyline2d::extentsAfter(const geom::Matrix3d& m) const
{
    // The transform works on a temporary shape, so the polyline and its vertices stay as they are.
    std::unique_ptr<LwPolyline> lw = lightweightShape(*this);
    if (tvx::Status moved = lw->transformBy(m); !moved)
        return moved.error();
    return lw->getGeomExtents();
}

tvx::Result<EntityList> Polyline2d::explode() const
{
    std::unique_ptr<LwPolyline> lw = lightweightShape(*this);
    // The temporary shape starts with default properties, so this polyline's own are copied before
    // it is exploded.
    lw->setPropertiesFrom(*this);
    return lw->explode();
}

} // namespace host::db
