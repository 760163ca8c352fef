// The wall plane a route follows and the standard distance dialog.
#include "platform/frame3dui/WallPlane.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDialog.h"

#include <cfloat>
#include <cmath>

using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace frame3dui {
namespace {

constexpr int kDistanceEdit = 1001;

class StandardDistDialog : public CDialog {
public:
    StandardDistDialog()
    {
        setDialogName("StandardDist");
        AddControl(kDistanceEdit, "Abstand", mfc::ControlKind::Edit);
    }
    double distance = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kDistanceEdit, distance); }
};

} // namespace

std::optional<Plane> wallPlane(const Point3d& faceStart, const Point3d& faceEnd,
                               const Point3d& base, WallSide side, double distance)
{
    const Vector3d along(faceEnd.x - faceStart.x, faceEnd.y - faceStart.y, 0.0);
    if (along.isZeroLength())
        return std::nullopt;
    Vector3d normal = Vector3d(-along.y, along.x, 0.0).normal();
    // The normal points to the side the base point looks from.
    if ((base - faceStart).dotProduct(normal) < 0.0)
        normal = -normal;
    switch (side) {
    case WallSide::InFront:
        return Plane(faceStart + normal * distance, normal);
    case WallSide::Behind:
        return Plane(faceStart - normal * distance, normal);
    case WallSide::On:
        return Plane(faceStart, normal);
    }
    return std::nullopt;
}

} // namespace frame3dui

bool getPunktRichtungsaenderung(Plane& plane, Point3d& point, const Point3d& base, const Vector3d&,
                                int side, host::db::Entity*, StdDistCallback distance)
{
    if (side < 0 || side > 2)
        return false;
    host::db::ads_name name{};
    host::db::ads_point picked{};
    if (host::editor::acedEntSel("\nWand wählen: ", name, picked) != host::db::RTNORM)
        return false;
    host::db::ObjectId id;
    if (host::db::acdbGetObjectId(id, name) != 0)
        return false;
    host::db::ObjectPtr<host::db::Line> face(id);
    if (!face)
        return false;
    const Point3d start = face->start();
    const Point3d end = face->end();
    face.close();
    const auto wallSide = static_cast<frame3dui::WallSide>(side);
    double offset = 0.0;
    if (wallSide != frame3dui::WallSide::On) {
        offset = distance ? distance() : DBL_MAX;
        if (!(offset < DBL_MAX))
            return false;
    }
    const std::optional<Plane> found = frame3dui::wallPlane(start, end, base, wallSide, offset);
    if (!found)
        return false;
    plane = *found;
    point = plane.closestPointTo(base);
    return true;
}

void standardDistDialog()
{
    TARVEXVARS* settings = GetTarvexVarsPtr();
    frame3dui::StandardDistDialog dialog;
    const double current = settings ? settings->getDouble("STD_DIST", 3, DBL_MAX) : DBL_MAX;
    dialog.distance = current < DBL_MAX ? current : 0.0;
    if (dialog.DoModal() == IDOK && settings)
        settings->make_set("STD_DIST", dialog.distance, 3);
}
