// A room label placed by the user for a contour area, with its room data from the dialog.
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/DlgRoomData.h"
#include "housedesk/building/RoomLabelInsert.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/geom/Matrix3d.h"

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;

constexpr int kLabelSnapNode = 8;
constexpr int kLabelAutosnapTracking = 8 | 16;

// What the placement changes for its time: the node snap on, polar and snap tracking off, and
// a point at the room's centre for the snap to catch. All of it goes on every way out.
class RoomLabelPlacementScope {
public:
    RoomLabelPlacementScope(const Point3d& centre, const CString& layer)
        : m_osmode("OSMODE", 5003), m_autosnap("AUTOSNAP", 5003)
    {
        m_osmode.set(kLabelSnapNode);
        m_autosnap.set(m_autosnap.getInt() & ~kLabelAutosnapTracking);
        auto* point = new host::db::PointEnt(centre);
        if (!layer.IsEmpty())
            (void)point->setLayer(layer.str());
        m_point = ObjektEinfuegen(point);
    }
    ~RoomLabelPlacementScope()
    {
        if (!m_point.isNull())
            ElementLoeschen(m_point);
    }
    RoomLabelPlacementScope(const RoomLabelPlacementScope&) = delete;
    RoomLabelPlacementScope& operator=(const RoomLabelPlacementScope&) = delete;

private:
    GETSETVAR m_osmode;
    GETSETVAR m_autosnap;
    ObjectId m_point;
};

} // namespace

ObjectId CContourInput::insertRoomLabel(ObjectId contour) const
{
    tvxDbContourArea area;
    if (!area.open(contour))
        return {};
    TARVEXVARS* store = app::vars();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    Point3d centre = area.flaeche().getCenterPoint(false);
    centre.z += 5.0 * unit;
    const CString layer = roomLabelLayer();
    const CString contourLayer = tvxLayerUtil::getLayername(contour);

    RoomLabelPlacementScope placement(centre, layer);
    const CString file = roomLabelBlockFile();
    if (file.IsEmpty())
        return {};
    const double k = roomLabelScale();
    const double rotation = 0.0;
    CTarvexInsert inserter;
    ObjectId label =
        inserter.insert(file, true, layer, nullptr, &rotation, host::geom::Scale3d{k, k, k});
    if (label.isNull())
        return {};
    adoptLayerKeyFromName(contourLayer, label);
    Point3d position;
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(label, host::db::OpenMode::ForWrite);
        if (!ref)
            return {};
        position = ref->position();
        if (position.z != centre.z) {
            // Moved with its attributes: the label stands just above the contour's centre.
            (void)ref->transformBy(host::geom::Matrix3d::translation(
                host::geom::Vector3d(0, 0, centre.z - position.z)));
            position = ref->position();
        }
    }

    app::ModuleResourceScope resources;
    CDlgRoomData dialog;
    if (dialog.DoModal() != IDOK) {
        ElementLoeschen(label);
        return {};
    }
    if (dialog.m_labelBlockChanged != 0) {
        // Another block was chosen: the label is placed again, of that block, where it stands.
        const ObjectId replaced = insertRoomLabelAt(position, rotation, contourLayer);
        if (!replaced.isNull()) {
            ElementLoeschen(label);
            label = replaced;
        }
    }
    dialog.m_roomData.writeToLabel(label);
    if (area.open(contour)) {
        area.setLabelId(label);
        area.write();
    }
    return label;
}

} // namespace housedesk::building
