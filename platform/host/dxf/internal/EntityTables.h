// The field tables of every entity type and of the records this reader and writer share.
#pragma once

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/dxf/internal/FieldTable.h"

namespace host::dxf::detail {

// The ellipse is set as a whole (its axes depend on each other), so its fields go through a record.
struct EllipseRecord {
    geom::Point3d center;
    geom::Point3d majorAxis{1.0, 0.0, 0.0};
    geom::Point3d normal{0.0, 0.0, 1.0};
    double ratio = 1.0;
    double startParam = 0.0;
    double endParam = 0.0;
};

const TypeTable<db::Line>& lineTable();
const TypeTable<db::Circle>& circleTable();
const TypeTable<db::Arc>& arcTable();
const TypeTable<EllipseRecord>& ellipseTable();
const TypeTable<db::PointEnt>& pointTable();
const TypeTable<db::Text>& textTable();
const TypeTable<db::AttributeDefinition>& attdefTable();
const TypeTable<db::Attribute>& attribTable();
const TypeTable<db::MText>& mtextTable();
const TypeTable<db::BlockReference>& insertTable();
// The same fields under the part name of an array of references.
const TypeTable<db::BlockReference>& minsertTable();
const TypeTable<db::LwPolyline>& lwpolylineTable();
const TypeTable<db::Polyline2d>& polyline2dTable();
const TypeTable<db::Polyline3d>& polyline3dTable();
const TypeTable<db::PolyFaceMesh>& polyfaceTable();
const TypeTable<db::PolygonMesh>& polygonMeshTable();
const TypeTable<db::Vertex>& vertex2dTable();
const TypeTable<db::Vertex>& vertex3dTable();
const TypeTable<db::Vertex>& meshVertexTable();
const TypeTable<db::Vertex>& faceRecordTable();
const TypeTable<db::Vertex>& polygonMeshVertexTable();
const TypeTable<db::Solid>& solidTable();
const TypeTable<db::Trace>& traceTable();
const TypeTable<db::Face>& faceTable();
const TypeTable<db::Hatch>& hatchTable();

} // namespace host::dxf::detail
