// Placing a pre-wall: every value the dialog left open is asked on the command line, then the
// wall's geometry follows from its parameters.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/archlink/ArchLink.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Far enough to reach any wall of a building.
constexpr double kFar = 99999999.0;
constexpr int kSnapPerpendicular = 128;
constexpr int kSnapNone = 16384;
constexpr int kSnapLengthExtra = 0x201;

// An x of DBL_MAX marks a point that has not been placed yet; y and z are not looked at.
bool placed(const Point3d& p)
{
    return p.x != DBL_MAX;
}

void toAds(const Point3d& p, host::db::ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Uses the sign of the cross product in plan, ignoring z. From (0,0) to (0,10), the point (5,3)
// gives 0*3 - 10*5 = -50 and lies on the right. A point on the line itself counts as not right.
bool rightOf(const Point3d& point, const Point3d& from, const Point3d& to)
{
    const Vector3d along = to - from;
    const Vector3d toPoint = point - from;
    return along.x * toPoint.y - along.y * toPoint.x < -1e-10;
}

} // namespace

// Fills in the open ends, length, depth and heights, then fixes the axes and computes the
// geometry. A length of -1 is asked for, and -2 means as far as the wall line or the next wall
// reaches. Returning false on a cancelled prompt does not roll back members already changed, such
// as startPoint or length.
bool CVorwand::placeInteractively(int partition)
{
    const TvxUcs keepUcs;
    // The current storey's plane: what is picked there lies on its floor.
    setStoreyWorldPlane();
    if (wallNumber < 1 && !assignNewNumber())
        return false;
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    GETSETVAR snapAngle("SNAPANG", host::db::RTREAL);
    GETSETVAR snapBase("SNAPBASE", host::db::RTPOINT);
    GETSETVAR lastPoint("LASTPOINT", host::db::RT3DPOINT);
    GETSETVAR ortho("ORTHOMODE", host::db::RTSHORT);
    // Ortho mode ties the cursor to the direction held in SNAPANG, which is why the snap angle is
    // turned along the wall below.
    ortho.set(1);
    const std::vector<CString> wallMasks = {pickableWallMask("WÄNDE"), pickableWallMask("LWÄNDE"),
                                            pickableWallMask("VWÄNDE"), pickableWallMask("MASSIV")};
    // The wall's own body must not stop the search for the next wall when an existing wall is
    // placed again.
    std::vector<ObjectId> skip;
    if (!bodyId.isNull())
        skip.push_back(bodyId);
    // Has to run again whenever the ends change, since yAxis and the snap angle are derived from
    // them.
    auto followAxis = [&]() {
        yAxis = (endPoint - startPoint).normal();
        snapAngle.set(planAngle(yAxis));
    };
    // The first crossing with a wall on the way, or none.
    auto nextWall = [&](const Point3d& from, const Vector3d& direction) -> std::optional<Point3d> {
        const Point3d far = from + direction.normal() * kFar;
        const Point3d hit = archlink::getNextConn(from, far, wallMasks, skip);
        // Getting the far point itself back means that no wall lies on the way.
        if (hit.isEqualTo(far))
            return std::nullopt;
        return hit;
    };

    // Recorded before any prompt, because the prompts overwrite the points and the case
    // distinction needs the initial state.
    const bool startGiven = placed(startPoint);
    const bool endGiven = placed(endPoint);
    bool backLinePlaced = false;
    bool fromWallLine = false;
    Point3d lineEnd;
    std::optional<Point3d> buildingWallPoint;
    if (!startGiven && !endGiven) {
        backLinePlaced = true;
        std::optional<Point3d> pick;
        {
            const LayerComponentVisibility hideFixings("BEFEST", false);
            osmode.set(kSnapNearest);
            pick = askPoint(nullptr, "\nStartpunkt oder Wandlinie wählen: ");
        }
        if (!pick)
            return false;
        Point3d lineStart;
        // A pick on a wall line yields both ends of that line; any other pick is taken as the
        // start point itself.
        if (archlink::getConnPoints(*pick, wallMasks, false, lineStart, lineEnd)) {
            fromWallLine = true;
            startPoint = lineStart;
            endPoint = lineEnd;
            followAxis();
            // The drawing variables take coordinates of the user coordinate system, while the
            // wall's points are world coordinates.
            snapBase.set(KoordtransWCS_UCS(startPoint));
            osmode.set(kSnapNone);
            double distance = 0.0;
            const int rc = askDistance(&startPoint, "\nAbstand aus der Ecke <0>: ", distance);
            // Enter alone returns RTNONE and keeps the start in the corner; any other result but a
            // number cancels the placing.
            if (rc != host::db::RTNORM && rc != host::db::RTNONE)
                return false;
            if (rc == host::db::RTNORM)
                startPoint = startPoint + yAxis * distance;
            // Pre-wall layers are left out of this search, so the result is a building wall. The
            // new wall takes over its storey and system keys, and the point found later decides
            // the build side.
            const ObjectId wall = archlink::FindWallLines(
                lineStart, lineEnd,
                {pickableWallMask("WÄNDE"), pickableWallMask("LWÄNDE"), pickableWallMask("MASSIV")},
                buildingWallPoint);
            if (!wall.isNull()) {
                const CString layer = tvxLayerUtil::getLayername(wall);
                storeyId = FrameworkHelpers::DecomposeLayerPartDKey(layer, 1);
                systemId = FrameworkHelpers::DecomposeLayerPartDKey(layer, 2);
            }
        } else {
            startPoint = *pick;
        }
        lastPoint.set(KoordtransWCS_UCS(startPoint));

        if (fromWallLine && (partition == 0 || wallType == 4)) {
            if (length == -1.0) {
                osmode.set(osmode.getInt() | kSnapLengthExtra);
                if (askDistance(&startPoint, "\nLänge der Wand: ", length) != host::db::RTNORM)
                    return false;
            } else if (length == -2.0) {
                length = startPoint.distanceTo(lineEnd);
            }
            endPoint = startPoint + yAxis * length;
        } else if (length == -1.0 || length == -2.0) {
            std::optional<Point3d> end;
            if (length == -2.0) {
                const std::optional<Point3d> towards =
                    askPoint(&startPoint, "\nRichtung der Wand: ");
                if (!towards)
                    return false;
                end = nextWall(startPoint, *towards - startPoint);
            }
            // Reached with a length of -1, or with -2 when no wall was hit in the chosen
            // direction.
            if (!end) {
                osmode.set(kSnapPerpendicular);
                end = askPoint(&startPoint, "\nEndpunkt der Wand: ");
                if (!end)
                    return false;
            }
            endPoint = *end;
            length = startPoint.distanceTo(endPoint);
        } else {
            const std::optional<Point3d> towards = askPoint(&startPoint, "\nRichtung der Wand: ");
            if (!towards)
                return false;
            // The pick gives only the direction: a point 700 away still places the end 2000 away
            // when the length is 2000.
            endPoint = startPoint + (*towards - startPoint).normal() * length;
        }
    } else if (!startGiven) {
        // The stored yAxis is used, because followAxis would need the start point that is still
        // missing.
        snapAngle.set(planAngle(yAxis));
        snapBase.set(KoordtransWCS_UCS(worldVertex(1)));
        const std::optional<Point3d> start = askPoint(&endPoint, "\nneuer Anfangspunkt der Wand: ");
        if (!start)
            return false;
        startPoint = *start;
        length = startPoint.distanceTo(endPoint);
    } else if (endGiven) {
        if (length == -1.0) {
            if (askDistance(&startPoint, "\nLänge der Wand: ", length) != host::db::RTNORM)
                return false;
            endPoint = startPoint + yAxis * length;
        } else if (length == -2.0) {
            const Vector3d along = endPoint - startPoint;
            // Both searches run before either end moves. With ends at 500 and 1500 and walls at 0
            // and 3000, they yield a wall from 0 to 3000. An end without a hit stays where it is.
            const std::optional<Point3d> forwards = nextWall(startPoint, along);
            const std::optional<Point3d> backwards = nextWall(endPoint, -along);
            if (forwards)
                endPoint = *forwards;
            if (backwards)
                startPoint = *backwards;
            length = startPoint.distanceTo(endPoint);
        }
    } else {
        snapAngle.set(planAngle(yAxis));
        snapBase.set(KoordtransWCS_UCS(worldVertex(3)));
        const std::optional<Point3d> end = askPoint(&startPoint, "\nneuer Endpunkt der Wand: ");
        if (!end)
            return false;
        endPoint = *end;
        length = startPoint.distanceTo(endPoint);
    }
    // Coinciding ends give no direction for the axes.
    if (startPoint.distanceTo(endPoint) <= 1e-10)
        return false;
    followAxis();

    // The values still open, each a distance from the start unless said otherwise.
    auto ask = [&](double& value, const char* prompt, const Point3d* base) {
        // Only -1 counts as open here. Enter without a value is not RTNORM and therefore cancels
        // the placing.
        if (value != -1.0)
            return true;
        return askDistance(base, prompt, value) == host::db::RTNORM;
    };
    if (wallType == 1 && !ask(kink1Position, "\nAbstand zum Firstpunkt: ", &startPoint))
        return false;
    if (wallType == 2 && (!ask(kink1Position, "\nAbstand zum ersten Firstpunkt: ", &startPoint) ||
                          !ask(kink2Position, "\nAbstand zum zweiten Firstpunkt: ", &startPoint)))
        return false;
    // The right-hand height is measured from the end point, the left-hand one from the start.
    if (!ask(depth, "\nTiefe der Wand: ", nullptr) ||
        !ask(height1, "\nHöhe links: ", &startPoint) || !ask(height2, "\nHöhe rechts: ", &endPoint))
        return false;
    if ((wallType == 1 || wallType == 2) &&
        !ask(height3, "\nHöhe des ersten Firstpunkts: ", &startPoint))
        return false;
    if (wallType == 2 && !ask(height4, "\nHöhe des zweiten Firstpunkts: ", &startPoint))
        return false;

    // The side the depth is built on: right of start to end, so the ends change places when the
    // wall belongs on the left.
    if (backLinePlaced) {
        const bool preWall = partition == 0 || wallType == 4;
        bool exchange = false;
        // Neither a wall line for a partition nor a building wall for a pre-wall is known here, so
        // the user has to show the side.
        if ((partition == 1 && !fromWallLine) || (preWall && !buildingWallPoint)) {
            // The side must be free to pick, not tied to the wall's direction.
            ortho.set(0);
            host::db::ads_point from{};
            host::db::ads_point to{};
            toAds(startPoint, from);
            toAds(endPoint, to);
            CString layer;
            getLayerName(layer, "A", "VWÄNDE", true);
            const LayerColor colour = getLayerColor(layer);
            host::editor::acedGrDraw(from, to, colour.colorIndex, 0);
            const std::optional<Point3d> side =
                askPoint(nullptr, "\nAufbau-Seite der Wand zeigen: ");
            // Removes the temporary line before the result is tested, so that it disappears on a
            // cancelled pick too.
            host::editor::acedRedraw(nullptr, 1);
            if (!side)
                return false;
            exchange = !rightOf(*side, startPoint, endPoint);
        } else if (partition == 1 && wallType != 4) {
            // A partition started from a wall line is built towards the end of that line.
            exchange = !rightOf(lineEnd, startPoint, endPoint);
        } else if (buildingWallPoint) {
            // A pre-wall is built away from the building wall: if that wall lies on the right, the
            // ends are exchanged.
            exchange = rightOf(*buildingWallPoint, startPoint, endPoint);
        }
        if (exchange) {
            std::swap(startPoint, endPoint);
            followAxis();
        }
    }

    zAxis = Vector3d(0, 0, 1);
    // With yAxis (0,1,0) this gives (1,0,0), the right-hand side; exchanged ends turn both axes
    // round. It therefore has to follow the side decision above.
    xAxis = yAxis.crossProduct(zAxis);
    if (computeGeometry(true) == 0)
        return false;
    // Links to neighbouring walls belong to the previous position. They are dropped only once the
    // geometry has been computed; a failure above leaves them in place.
    startNeighbour = endNeighbour = nullptr;
    frontWallAtStart = frontWallAtEnd = backWallAtStart = backWallAtEnd = nullptr;
    frontWalls.clear();
    backWalls.clear();
    return true;
}

} // namespace bathsuite::walls
