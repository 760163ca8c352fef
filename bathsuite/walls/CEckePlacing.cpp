// Placing a corner wall: the wall line or face picked in the drawing, the lengths asked on the
// command line, the open sides solved by the triangle rules, and the apply step of the dialog.
#include "bathsuite/walls/CEcke.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/CVorwandDlg.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/archlink/ArchLink.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3dui/OptionalMessages.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Compared exactly, so an open side must hold this very value; another negative number counts as
// given and fails only at the later checks for positive sides.
constexpr double kOpen = -1.0;

// An open length (-1) asked on the command line; false when the answer is no distance.
bool askOpenLength(double& value, const char* prompt, const Point3d* base)
{
    // A side that already has a length counts as answered, so callers can run through all the
    // sides without asking twice.
    if (value != kOpen)
        return true;
    // RTNONE, an empty answer, is a refusal here, while placeForm6 accepts it for the distance
    // from the corner.
    return askDistance(base, prompt, value) == host::db::RTNORM;
}

std::vector<CString> wallMasks()
{
    return {pickableWallMask("WÄNDE"), pickableWallMask("LWÄNDE"), pickableWallMask("VWÄNDE")};
}

// Settles the open sides, showing why when no triangle results.
bool solve(CEcke& wall, double g, bool form5)
{
    // Only Impossible brings up the message box; any other result short of Solved ends in false
    // without a word to the user.
    std::string message;
    const TriangleSolution result = solveCornerSides(wall.a, wall.b, wall.c, g, form5, message);
    if (result == TriangleSolution::Impossible)
        AfxMessageBox(app::translate(message.c_str()).GetString(), MB_ICONEXCLAMATION);
    return result == TriangleSolution::Solved;
}

} // namespace

// Starts from the corner: the picked wall line gives the corner point and one direction, a
// touching wall or a second pick gives the other. The missing lengths are then asked and the
// triangle is solved with the angle between the two directions. A wall already placed skips the
// picking.
bool CEcke::placeForm5()
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    GETSETVAR snapAngle("SNAPANG", host::db::RTREAL);
    GETSETVAR lastPoint("LASTPOINT", host::db::RT3DPOINT);
    if (!isPlaced()) {
        osmode.set(kSnapNearest);
        const std::optional<Point3d> pick = askPoint(nullptr, "\nWandlinie wählen: ");
        if (!pick)
            return false;
        Point3d start;
        Point3d end;
        if (!archlink::getConnPoints(*pick, wallMasks(), false, start, end))
            return false;
        // The corner sits on the start of the line, so d1 points away from it along the picked
        // wall.
        cornerPoint = start;
        const Vector3d d1 = (end - start).normal();
        std::optional<Vector3d> d2;
        std::vector<ObjectId> excluded;
        // The wall's own body is kept out of the search, otherwise its own lines could pass for a
        // neighbouring wall.
        if (!bodyId.isNull())
            excluded.push_back(bodyId);
        // Both groups are searched to the end and a later match replaces an earlier one, so with
        // several walls at the corner the last one found counts.
        for (int group : {1, 2})
            for (const archlink::EntityLine& l :
                 wallLinesInPlane(group, storeyId, start.z, excluded)) {
                const Point3d& p = l.line.startPoint();
                const Point3d& q = l.line.endPoint();
                if (!p.isEqualTo(start) && !q.isEqualTo(start))
                    continue;
                const Vector3d along = q - p;
                // A parallel line would make an angle of 0 or 180 degrees with the picked wall,
                // which spans no triangle.
                if (along.isParallelTo(d1))
                    continue;
                // Far end minus corner, so the direction leads away from the corner whichever way
                // the line was drawn.
                d2 = ((p.isEqualTo(start) ? q : p) - start).normal();
            }
        // With a second wall found, storey and system come from parts 1 and 2 of the picked wall's
        // layer name; if no wall entity is found they keep their values.
        if (d2) {
            std::optional<Point3d> wallPoint;
            const ObjectId wall = archlink::FindWallLines(start, end, wallMasks(), wallPoint);
            if (!wall.isNull()) {
                const CString layer = tvxLayerUtil::getLayername(wall);
                storeyId = FrameworkHelpers::DecomposeLayerPartDKey(layer, 1);
                systemId = FrameworkHelpers::DecomposeLayerPartDKey(layer, 2);
            }
        } else {
            const std::optional<Point3d> towards =
                askPoint(&cornerPoint, "\nRichtung der zweiten Dreieckseite: ");
            if (!towards)
                return false;
            d2 = (*towards - cornerPoint).normal();
        }
        dirA = *d2;
        dirB = d1;
        // Puts dirB counterclockwise of dirA as seen from above, which decides which wall gets
        // length a and which b. With dirA (0,1,0) and dirB (1,0,0) the z value is -1, so they
        // change places.
        if (dirA.crossProduct(dirB).z <= 0.0)
            std::swap(dirA, dirB);
        lastPoint.set(KoordtransWCS_UCS(cornerPoint));
    } else {
        dirB = -dirBBack;
    }

    if (a == kOpen) {
        // Turns the snap axes along the side, so that a length shown in the drawing follows the
        // wall.
        snapAngle.set(planAngle(dirA));
        if (!askOpenLength(a, "\nLänge der linken Seite: ", &cornerPoint))
            return false;
    }
    if (b == kOpen) {
        snapAngle.set(planAngle(dirB));
        if (!askOpenLength(b, "\nLänge der rechten Seite: ", &cornerPoint))
            return false;
    }
    if (c == kOpen) {
        const Point3d endB = cornerPoint + dirB * b;
        const Point3d endA = cornerPoint + dirA * a;
        // The front is measured from the far end of b, or of a if b is not above 0; with neither
        // there is no base point to offer.
        const Point3d* base = b > 0.0 ? &endB : a > 0.0 ? &endA : nullptr;
        if (!askOpenLength(c, "\nLänge der Front: ", base))
            return false;
    }
    const double g = dirA.angleTo(dirB);
    return solve(*this, g, true);
}

// Works the other way round from placeForm5: the middle and direction of the front are found
// first, and the corner point follows from the solved triangle.
bool CEcke::placeForm6()
{
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    GETSETVAR snapAngle("SNAPANG", host::db::RTREAL);
    GETSETVAR lastPoint("LASTPOINT", host::db::RT3DPOINT);
    Point3d start;
    Vector3d dir;
    if (!isPlaced()) {
        osmode.set(kSnapNearest);
        const std::optional<Point3d> pick =
            askPoint(nullptr, "\nStartpunkt oder Wandlinie wählen: ");
        if (!pick)
            return false;
        Point3d faceStart;
        Point3d faceEnd;
        double thickness = 0.0;
        host::geom::Plane plane;
        if (archlink::getWallFaceWithConnectingWalls(ObjectId(), *pick, host::geom::Matrix3d(),
                                                     wallMasks(), false, faceStart, faceEnd,
                                                     thickness, plane)) {
            double distance = 0.0;
            const int rc = askDistance(&faceStart, "\nAbstand aus der Ecke <0>: ", distance);
            if (rc != host::db::RTNORM && rc != host::db::RTNONE)
                return false;
            dir = (faceEnd - faceStart).normal();
            // The distance counts from faceStart, so the start must be fixed before dir may be
            // turned round below.
            start = faceStart + dir * distance;
            if (dir.crossProduct(plane.normal()).z < 0.0)
                dir = -dir;
        } else {
            const std::optional<Point3d> towards = askPoint(&*pick, "\nAusrichtung des Dreiecks: ");
            if (!towards)
                return false;
            dir = (*towards - *pick).normal();
            start = *pick;
        }
        lastPoint.set(KoordtransWCS_UCS(start));
    } else {
        // For a placed wall the front is read back from the net and its middle kept, so changed
        // lengths spread evenly to both sides of it.
        const Point3d endA = net.vertex(3);
        const Point3d endB = net.vertex(2);
        start = endA + (endB - endA) * 0.5;
        dir = (endB - endA).normal();
    }
    if (dir.isZeroLength())
        return false;
    if (!askOpenLength(a, "\nLänge der linken Seite: ", nullptr) ||
        !askOpenLength(b, "\nLänge der rechten Seite: ", nullptr) ||
        !askOpenLength(c, "\nLänge der Basis-Seite: ", nullptr))
        return false;
    if (!solve(*this, gamma, false))
        return false;
    // The cosine rule below divides by b and c, so an open or zero side has to stop here.
    if (a <= 0.0 || b <= 0.0 || c <= 0.0)
        return false;
    // The angle at the end of b: the side b leaves the front there, and the front's middle is
    // the start.
    const double w = std::acos(std::clamp((b * b + c * c - a * a) / (2.0 * b * c), -1.0, 1.0));
    // With a = b = 1000 and c = 1414.2, w is 45 degrees. For dir (1,0,0), r is dir turned by 135
    // degrees, (-0.707, 0.707, 0), and the corner lands 707.1 in front of the start. The clamp
    // keeps rounding from pushing the cosine past 1, where acos gives no number.
    const Vector3d r = dir.rotatedBy(std::numbers::pi - w, kUp);
    cornerPoint = start + dir * (c / 2.0) + r * b;
    // r runs from the front to the corner, dirB from the corner outwards.
    dirB = -r;
    return true;
}

bool CEcke::placeInteractively()
{
    const TvxUcs keepUcs;
    // The current storey's plane: what is picked there lies on its floor.
    setStoreyWorldPlane();
    if (wallNumber < 1 && !assignNewNumber())
        return false;
    bool placedNow = true;
    // Other wall types ask nothing and need their sides and dirB set beforehand.
    if (wallType == 5)
        placedNow = placeForm5();
    else if (wallType == 6)
        placedNow = placeForm6();
    if (!placedNow)
        return false;
    if (a <= 0.0 || b <= 0.0 || c <= 0.0 || dirB.isZeroLength())
        return false;
    return computeGeometry(true);
}

// out holds the existing id until the drawing has succeeded, so an early return leaves the caller
// with the old body, or with null for a new wall.
void CEcke::applyDialog(ObjectId& out, CVorwandDlg* dialog, ObjectId existing)
{
    out = existing;
    if (dialog == nullptr)
        return;
    // The stored wall is loaded before the dialog is read, so that the user's entries go on top of
    // it.
    if (!existing.isNull() && !loadFromBody(existing, 0))
        return;
    const bool isNew = existing.isNull();
    getFromDialog(dialog);
    // The first check covers the dialog's values before anything is asked; the second covers what
    // placing and the neighbours have changed since.
    if (!check() || !placeInteractively() || !connectNeighbours() || !check())
        return;
    if (!draw())
        return;
    reportWeight(app::vars()->getInt("AUTO_KOMPLETT", app::kSaveAnyLevel, INT_MAX));
    // Hands back the lengths that were asked or solved after the dialog was read.
    setToDialog(dialog);
    if (isNew && sideConditions[0] == 3 && sideConditions[1] == 3)
        OptionalMessages::ShowMessage(
            MB_ICONINFORMATION, "EckeCreateVorwand",
            app::translate(
                "Bei Montage der Ecklösung vor Vorwänden muss eine bauseitige Befestigung "
                "erfolgen (Schichtholzplatten oder Beplankung mit einer OSB-Platte)."));
    out = bodyId;
}

} // namespace bathsuite::walls
