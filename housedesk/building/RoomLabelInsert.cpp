// The room-label block file, its scale and layer, and a label placed at a point.
#include "housedesk/building/RoomLabelInsert.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/dxf/BlockFile.h"

namespace housedesk::building {

CString roomLabelBlockFile()
{
    const CString configured = getRoomLabelBlockPath();
    if (!configured.IsEmpty() && host::dxf::findBlockFile(configured.str(), {}))
        return configured;
    // A new user has no block of their own yet: the shipped block of the same name.
    app::CApp* app = app::application();
    if (app == nullptr)
        return {};
    const CString shipped =
        CompleteFilePath(basekit::CFilePath(configured).GetShortFileName(), app->Get(8), "dwg");
    if (host::dxf::findBlockFile(shipped.str(), {}))
        return shipped;
    return {};
}

double roomLabelScale()
{
    TARVEXVARS* store = app::vars();
    const double scale = store ? store->getDouble("MASSSTAB", 2, 1.0) : 1.0;
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return 2.0 * scale * unit;
}

CString roomLabelLayer()
{
    return FrameworkHelpers::GetLayerNameFor("A", "RAUMNR", "$OHNE$", true);
}

host::db::ObjectId insertRoomLabelAt(const host::geom::Point3d& position, double rotation,
                                     const CString& contourLayer)
{
    const CString file = roomLabelBlockFile();
    if (file.IsEmpty())
        return {};
    const double k = roomLabelScale();
    CTarvexInsert inserter;
    const host::db::ObjectId label = inserter.insert(file, false, roomLabelLayer(), &position,
                                                     &rotation, host::geom::Scale3d{k, k, k});
    if (!label.isNull() && !contourLayer.IsEmpty())
        adoptLayerKeyFromName(contourLayer, label);
    return label;
}

} // namespace housedesk::building
