// The cad kit's view operations.
#include "platform/cadkitarx/ViewUtil.h"

#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"

namespace ViewUtil {

bool zoomTo(const host::geom::Extents3d& extents, int /*flags*/)
{
    if (extents.isEmpty())
        return false;
    host::editor::zoomWindow(host::editor::editor(), extents.minPoint(), extents.maxPoint());
    return true;
}

} // namespace ViewUtil
