// The framework's 3D objects as the modules meet them: which entities they are, the geometry
// context whose transform places their parts, the framework's tolerance and drawing unit.
#pragma once

#include "platform/host/geom/Matrix3d.h"

namespace host::db {
class Entity;
}

namespace frame3d {

// The framework names the DXF classes of its 3D objects "TVXDB..." (its labels excepted, which
// are block references to every other program).
bool isTvxDbBaseObject(const host::db::Entity& entity);

// The geometry context the framework draws its objects through; a fresh one draws in place.
class tvxAcGiGeometry {
public:
    host::geom::Matrix3d getModelToWorldTransform() const { return m_modelToWorld; }
    void setModelToWorldTransform(const host::geom::Matrix3d& m) { m_modelToWorld = m; }

private:
    host::geom::Matrix3d m_modelToWorld = host::geom::Matrix3d::kIdentity;
};

// The framework's geometric tolerance (lengths and vector comparisons).
double frameworkTolerance();
// The drawing unit factor of the working drawing (drawing units per millimetre).
double frameworkDrawingUnit();

} // namespace frame3d

using frame3d::tvxAcGiGeometry;
