// The framework's 3D objects: recognition, geometry context, tolerance and drawing unit.
#include "platform/frame3d/tvxDbObjects.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Entity.h"

#include <cstring>

namespace frame3d {

bool isTvxDbBaseObject(const host::db::Entity& entity)
{
    return std::strncmp(entity.dxfName(), "TVXDB", 5) == 0;
}

double frameworkTolerance()
{
    return 1e-6;
}

double frameworkDrawingUnit()
{
    TARVEXVARS* store = GetTarvexVarsPtr();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return unit > 0.0 && unit < 1e12 ? unit : 1.0;
}

} // namespace frame3d
