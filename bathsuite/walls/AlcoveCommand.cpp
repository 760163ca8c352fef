// BP_DrawAlcove: the recess stops 2 mm before the wall's far face and is stored as an opening of
// the wall, so that body, frame and outputs follow it.
#include "bathsuite/walls/AlcoveCommand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <cfloat>
#include <cmath>

namespace bathsuite::walls {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

// The recess leaves this much of the wall standing at its far face.
constexpr double kRemainingDepth = 2.0;
constexpr int kOsnapNearest = 512;

void refuseNoPreWall()
{
    AfxMessageBox(app::translate("Gewähltes Element ist keine Vorwand!").GetString(),
                  MB_ICONEXCLAMATION);
}

} // namespace

void drawAlcoveCommand()
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0.0, 0.0, 0.0};
    if (pickWallPart(app::translate("\nInstallationswand wählen: ").GetString(), name, picked) !=
        host::db::RTNORM)
        return;
    host::db::ObjectId entity;
    if (host::db::acdbGetObjectId(entity, name) != 0)
        return;
    const host::db::ObjectId body = getWallBodyOfPart(entity);
    // A corner wall has no pre-wall geometry to put a recess into.
    const int type = body.isNull() ? -1 : readWallType(body, true);
    if (type < 0 || type > 4) {
        refuseNoPreWall();
        return;
    }
    CVorwand wall;
    if (!wall.loadFromBody(body, 1))
        return;
    const Vector3d along = wall.endPoint - wall.startPoint;
    if (along.isZeroLength())
        return;
    const Vector3d d = along.normal();

    const double width = app::vars()->getDouble(kAlcoveWidthKey, app::kSaveAnyLevel, DBL_MAX);
    const double height = app::vars()->getDouble(kAlcoveHeightKey, app::kSaveAnyLevel, DBL_MAX);
    const double sill = app::vars()->getDouble(kAlcoveSillKey, app::kSaveAnyLevel, DBL_MAX);
    // An unset or broken setting would make a recess of any size: refuse it instead.
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0 && v < DBL_MAX; };
    if (!usable(width) || !usable(height) || !usable(sill)) {
        AfxMessageBox(
            app::translate("Breite, Höhe und Brüstung der Nische müssen größer als 0 sein.")
                .GetString(),
            MB_ICONEXCLAMATION);
        return;
    }
    const double recessDepth = wall.depth - kRemainingDepth;

    // Input along the wall: the snap angle follows it and points snap to the nearest geometry.
    GETSETVAR snapAngle("SNAPANG", 5001);
    const Vector3d ucsAlong = KoordtransWCS_UCS(wall.endPoint) - KoordtransWCS_UCS(wall.startPoint);
    snapAngle.set(std::atan2(ucsAlong.y, ucsAlong.x));
    GETSETVAR osnap("OSMODE", 5003);
    osnap.set(kOsnapNearest);

    const Point3d pick = KoordtransUCS_WCS(Point3d(picked[0], picked[1], picked[2]));
    const bool fromEnd = pick.distanceTo(wall.endPoint) <= pick.distanceTo(wall.startPoint);
    const Point3d base = fromEnd ? wall.endPoint : wall.startPoint;
    const Point3d ucsBase = KoordtransWCS_UCS(base);
    const host::db::ads_point basePoint = {ucsBase.x, ucsBase.y, ucsBase.z};
    double distance = 0.0;
    if (host::editor::acedGetDist(basePoint, app::translate("\nAbstand aus der Ecke:").GetString(),
                                  &distance) != host::db::RTNORM)
        return;
    const Point3d first = fromEnd ? base - d * (distance + width) : base + d * distance;
    const Point3d second = first + d * width;
    const double x =
        std::min(first.transformedBy(wall.toWall).y, second.transformedBy(wall.toWall).y);
    const int kind = wall.wallKind == InstWall::VORWAND ? 0 : 1;
    (void)wall.addOpening(x, sill, width, height, true, recessDepth, kind);
}

} // namespace bathsuite::walls
