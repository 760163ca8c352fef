// The pre-wall's frame rebuild with its weight check, and the command that draws a window into a
// pre-wall.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <utility>

namespace bathsuite::walls {
namespace {

using host::geom::Point3d;

// The one builder shared by the functions below, created on first use. It is empty until
// setWallFrameBuilder has been called, so whoever fetches it must test it before calling it.
WallFrameBuilder& frameBuilder()
{
    static WallFrameBuilder builder;
    return builder;
}

// The point from the user's coordinate system in world coordinates.
Point3d ucsToWorld(const host::db::ads_point p)
{
    // The result buffers name the coordinate systems by number: 1 is the current user system, 0
    // the world. The 0 passed to acedTrans below makes it treat p as a point, so the origin shift
    // is applied and not just the rotation.
    host::db::resbuf from{};
    from.restype = host::db::RTSHORT;
    from.resval.rint = 1;
    host::db::resbuf to{};
    to.restype = host::db::RTSHORT;
    to.resval.rint = 0;
    host::db::ads_point world{};
    if (host::editor::acedTrans(p, &from, &to, 0, world) != host::db::RTNORM)
        return Point3d(p[0], p[1], p[2]);
    return Point3d(world[0], world[1], world[2]);
}

// A length asked on the command line; none for any answer other than a number.
std::optional<double> askReal(const char* prompt)
{
    host::db::ads_real value = 0.0;
    if (host::editor::acedGetReal(app::translate(prompt).GetString(), &value) != host::db::RTNORM)
        return std::nullopt;
    return value;
}

} // namespace

// Passing an empty builder switches frame building off: buildWallFrame then returns none and
// rebuildAndCheckWeight only reloads the wall.
void setWallFrameBuilder(WallFrameBuilder builder)
{
    frameBuilder() = std::move(builder);
}

namespace {
bool& modulesUnsettled()
{
    static bool unsettled = false;
    return unsettled;
}
} // namespace

// The flag is cleared before the builder runs, so that afterwards frameModulesUnsettled tells only
// of notes made during or since this build. Ask it before the next build, which clears it again.
std::optional<double> buildWallFrame(host::db::ObjectId body)
{
    modulesUnsettled() = false;
    const WallFrameBuilder& build = frameBuilder();
    if (!build)
        return std::nullopt;
    return build(body);
}

bool frameModulesUnsettled()
{
    return modulesUnsettled();
}

// The note stays set until the next buildWallFrame; reading it does not reset it.
void noteFrameModulesUnsettled()
{
    modulesUnsettled() = true;
}

// Expects depth to hold the new value already and change to be new minus old, as the old middle is
// worked out from both. With depth 200 and change 50 the old depth was 150 and its middle 75: a
// part at local x 90 belongs to the front half and moves to 140, one at 40 to the back half and
// moves to -10.
void CVorwand::moveAttachedParts(double change, bool frontHalf)
{
    const CString fixings = FrameworkHelpers::ComposeLayerMaskFor("S", "BEFEST", "");
    const CString accessories = FrameworkHelpers::ComposeLayerMaskFor("S", "BTZUB", "");
    // The -4 entries bracket the conditions: block references that lie on either of the two
    // layers. The closing 0 ends the argument list, and the chain belongs to this method until
    // acutRelRb frees it.
    host::db::resbuf* filter = host::db::acutBuildList(
        -4, "<AND", host::db::RTDXF0, "INSERT", -4, "<OR", 8, fixings.GetString(), 8,
        accessories.GetString(), -4, "OR>", -4, "AND>", 0);
    std::vector<host::db::ObjectId> parts;
    collectParts(filter, parts, false);
    host::db::acutRelRb(filter);
    // The half is decided by the old depth: a part in front of its middle stays on the front.
    const double oldMiddle = (depth - change) / 2.0;
    for (const host::db::ObjectId id : parts) {
        const host::geom::Point3d point = getMaterialPoint(id);
        const host::geom::Point3d local = point.transformedBy(toWall);
        // A part exactly on the old middle counts as back half.
        if ((local.x > oldMiddle) != frontHalf)
            continue;
        // A part that cannot be opened for writing is left where it is, and the remaining ones
        // still move.
        host::db::ObjectPtr<host::db::BlockReference> reference(id, host::db::OpenMode::ForWrite);
        if (!reference.ok())
            continue;
        // The shift is made along the wall's own x axis and turned back into world coordinates, so
        // it follows the wall's rotation. Only the difference is applied, which leaves the part's
        // own orientation alone.
        const host::geom::Point3d moved =
            (local + host::geom::Vector3d(frontHalf ? change : -change, 0, 0))
                .transformedBy(toWorld);
        (void)reference->transformBy(host::geom::Matrix3d::translation(moved - point));
    }
}

// Searches with mode 0, which couples without the dimension checks and their messages. Gives body
// ids instead of wall objects, without this wall itself.
std::vector<host::db::ObjectId> CVorwand::coupledWallBodies()
{
    // The walls coupled now, not those of the last look.
    updateCouplings(nullptr, 0);
    std::vector<CVorwand*> coupled{startNeighbour, endNeighbour,    frontWallAtStart,
                                   frontWallAtEnd, backWallAtStart, backWallAtEnd};
    coupled.insert(coupled.end(), frontWalls.begin(), frontWalls.end());
    coupled.insert(coupled.end(), backWalls.begin(), backWalls.end());
    std::vector<host::db::ObjectId> bodies;
    for (const CVorwand* wall : coupled) {
        // A wall coupled at two places is named once.
        if (wall == nullptr || wall->bodyId.isNull() || wall->bodyId == bodyId ||
            std::find(bodies.begin(), bodies.end(), wall->bodyId) != bodies.end())
            continue;
        bodies.push_back(wall->bodyId);
    }
    return bodies;
}

// Mode 1 rebuilds this wall, mode 2 the coupled walls as well, and other values do nothing. Only
// this wall's weight is reported; those of the coupled walls are dropped.
void CVorwand::rebuildAndCheckWeight(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    const WallFrameBuilder& build = frameBuilder();
    std::optional<double> weight;
    if (build)
        weight = build(bodyId);
    if (mode == 2 && build)
        for (host::db::ObjectId body : coupledWallBodies())
            (void)build(body);
    // Reloading comes before the message, so the name and the prefabricated mark are read after
    // the load. It also happens when no builder is set.
    load(0);
    if (weight)
        printWallWeight(getDisplayName(), *weight, prefabricated);
}

// The weight is printed for each wall, but the limit concerns prefabricated ones only.
void printWallWeight(const CString& displayName, double weight, int prefabricated)
{
    CString line;
    line.Format(app::translate("\nWandgewicht %s: %.1f kg").GetString(), displayName.GetString(),
                weight);
    host::editor::acutPrintf("%s\n", line.GetString());
    if (prefabricated == 0)
        return;
    // If DBL_MAX comes back, no finite weight exceeds it and the warning stays away.
    const double maximum =
        app::vars()->getDouble("IW_MAX_WANDGEWICHT", app::kSaveAnyLevel, DBL_MAX);
    // The small tolerance keeps rounding from raising the message at the limit itself. A weight of
    // 112.5 against a maximum of 100 is reported as 12.5 too much.
    if (weight > maximum + kEps) {
        CString text;
        text.Format(app::translate("Das Gewicht der Installationswand übersteigt mit %.1f kg\ndas "
                                   "Maximalgewicht für die Vormontage von %.1f kg um %.1f kg.")
                        .GetString(),
                    weight, maximum, weight - maximum);
        AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
    }
}

// The wall is changed only after both points and all three numbers have been given, so breaking
// off at a prompt leaves it as it was.
void drawOpeningCommand()
{
    host::db::ads_point first{};
    if (host::editor::acedGetPoint(nullptr,
                                   app::translate("\nStartpunkt des Fensters: ").GetString(),
                                   first) != host::db::RTNORM)
        return;
    host::db::ads_point second{};
    if (host::editor::acedGetPoint(first, app::translate("\nEndpunkt des Fensters: ").GetString(),
                                   second) != host::db::RTNORM)
        return;

    CVorwand wall;
    const Point3d start = ucsToWorld(first);
    const Point3d end = ucsToWorld(second);
    // Only the start point decides which wall is meant; the end point need not lie on it.
    if (!loadWallAtPoint(wall, start, 1)) {
        host::editor::acutPrintf(
            "%s\n", app::translate("\nAm Startpunkt liegt keine Vorwand.").GetString());
        return;
    }
    // Local y runs along the wall. Taking the smaller value makes the order of the clicks
    // irrelevant: 900 and 400 both ways give 400. The width is asked for separately and does not
    // come from the points.
    const double x = std::min(start.transformedBy(wall.toWall).y, end.transformedBy(wall.toWall).y);

    const auto sill = askReal("\nBrüstung: ");
    if (!sill)
        return;
    const auto width = askReal("\nBreite: ");
    if (!width)
        return;
    const auto height = askReal("\nHöhe: ");
    if (!height)
        return;

    // The opening must be in the wall before draw, and the wall drawn before the rebuild, because
    // the frame builder is handed nothing but the body id.
    wall.openings.push_back({x, *sill, *width, *height, 0.0, 0, 0});
    wall.draw();
    // INT_MAX is neither 1 nor 2, so if it comes back as the setting nothing is rebuilt.
    wall.rebuildAndCheckWeight(app::vars()->getInt("AUTO_KOMPLETT", app::kSaveAnyLevel, INT_MAX));
}

} // namespace bathsuite::walls
