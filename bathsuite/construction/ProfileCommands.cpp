// Changing, measuring and adding frame elements by hand on an inserted frame.
#include "bathsuite/construction/ProfileCommands.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/CIwKonsGeo.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/walls/CInstwand.h"

#include "platform/basekit/StringTools.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxKeyWordManager.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace bathsuite::construction {
namespace {

using host::db::ObjectId;
using host::geom::Line3d;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Scale3d;
using host::geom::Vector3d;

// The axis lies this far from the insertion point along the block's z axis, and the faces lie this
// far from the axis. getBlockRefAxis adds the offset and setProfileLength takes it off again, so
// both must use the same value.
constexpr double kProfileAxisOffset = 20.0;
// The shortest profile a change leaves, and the largest change towards a second profile.
constexpr double kShortestProfile = 40.0;
constexpr double kLargestChange = 5000.0;
// The moving end counts as arrived within this distance of the second profile's axis.
constexpr double kArrived = 40.0;
// In radians, about 0.57 degrees: how far the angle of two profiles may be from 90 or 45 degrees
// for a connector.
constexpr double kProfileAngleTolerance = 0.01;
// Limits the distance between the chosen points on the two axes, while kDeepestParallelGap limits
// the distance square to them.
constexpr double kParallelReach = 200.0;
constexpr double kDeepestParallelGap = 145.0;
constexpr int kKeyword = static_cast<int>(host::editor::PromptStatus::Keyword);

// cadhost shows the plan: the user looks down the world z axis.
Vector3d viewDirection()
{
    return Vector3d::kZAxis;
}

Point3d toPoint(const host::db::ads_point p)
{
    return Point3d(p[0], p[1], p[2]);
}

struct Pick {
    ObjectId id;
    Point3d world;
};

// Handed to entSel as the test of what may be picked; an entity that is not a block reference
// fails the cast and is refused.
bool isProfile(const host::db::Entity& entity)
{
    const auto* ref = dynamic_cast<const host::db::BlockReference*>(&entity);
    return ref && CIwKonsProfil::isProfileBlockName(CString(ref->blockName().c_str()));
}

// A picked entity with its pick point in world coordinates; nothing when the pick ended otherwise.
// Where the frames of the storeys' walls lie over one another in the plan, the pick takes a
// profile of the storey worked on.
std::optional<Pick> pickEntity(const CString& prompt)
{
    host::db::ads_name name = {0, 0};
    host::db::ads_point point = {0.0, 0.0, 0.0};
    if (shared::storeys::entSel(prompt.GetString(), name, point, isProfile) != host::db::RTNORM)
        return std::nullopt;
    Pick pick;
    if (host::db::acdbGetObjectId(pick.id, name) != 0)
        return std::nullopt;
    // The pick comes in the user coordinate system and is converted at once, because the commands
    // set other systems before they use the point.
    pick.world = KoordtransUCS_WCS(toPoint(point));
    return pick;
}

bool isProfileBlock(ObjectId id)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(id);
    return ref.ok() && CIwKonsProfil::isProfileBlockName(CString(ref->blockName().c_str()));
}

std::optional<Pick> pickProfile(const CString& prompt)
{
    std::optional<Pick> pick = pickEntity(prompt);
    if (!pick || !isProfileBlock(pick->id))
        return std::nullopt;
    return pick;
}

CString numberedPrompt(int number)
{
    CString prompt;
    prompt.Format(app::translate("%i. Profil wählen: ").GetString(), number);
    return prompt;
}

// The block's scale is part of the transform, so the vector is as long as the profile; it is the
// zero vector when the reference cannot be opened.
Vector3d blockXAxis(ObjectId id)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(id);
    return ref.ok() ? Vector3d::kXAxis.transformedBy(ref->blockTransform()) : Vector3d();
}

// The end of the axis nearest to the pick is the near end N, the other the far end O.
struct Ends {
    Point3d nearEnd;
    Point3d farEnd;
    bool startIsNear = true;
};

Ends endsAtPick(const LineSeg3d& axis, const Point3d& pickWorld)
{
    const Point3d onAxis = axisPointAtPick(axis, pickWorld);
    Ends ends;
    // At equal distances the start counts as near. The point on the axis may lie beyond either
    // end, since the axis is taken as an endless line.
    ends.startIsNear = onAxis.distanceTo(axis.startPoint()) <= onAxis.distanceTo(axis.endPoint());
    ends.nearEnd = ends.startIsNear ? axis.startPoint() : axis.endPoint();
    ends.farEnd = ends.startIsNear ? axis.endPoint() : axis.startPoint();
    return ends;
}

// The point of line a closest to line b; nothing for parallel lines.
std::optional<Point3d> closestOnLine(const Line3d& a, const Line3d& b)
{
    const auto params = a.closestParams(b);
    if (!params)
        return std::nullopt;
    return a.evalPoint(params->paramThis);
}

// The four faces of a profile: its axis moved 20 mm either way along its z axis and its side.
std::array<Line3d, 4> facesOf(const LineSeg3d& axis, const Vector3d& zAxis)
{
    const Vector3d n = zAxis.normal() * kProfileAxisOffset;
    const Vector3d side = axis.direction().crossProduct(zAxis).normal() * kProfileAxisOffset;
    const Vector3d dir = axis.endPoint() - axis.startPoint();
    return {Line3d(axis.startPoint() + n, dir), Line3d(axis.startPoint() - n, dir),
            Line3d(axis.startPoint() + side, dir), Line3d(axis.startPoint() - side, dir)};
}

// Holds the two properties that setProfileLength changes, which is what restoreState needs to undo
// it.
struct ProfileState {
    Point3d position;
    Scale3d scale;
};

std::optional<ProfileState> stateOf(ObjectId id)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(id);
    if (!ref.ok())
        return std::nullopt;
    return ProfileState{ref->position(), ref->scaleFactors()};
}

bool restoreState(ObjectId id, const ProfileState& state)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
    if (!ref.ok() || !ref->setScaleFactors(state.scale).ok())
        return false;
    ref->setPosition(state.position);
    return true;
}

// Gives the profile the length; when its start moves, the insertion point follows so that the
// fixed end stays.
bool setProfileLength(ObjectId id, double length, const Point3d& fixedEnd, const Vector3d& zAxis,
                      const Vector3d& direction, bool startMoves)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
    if (!ref.ok())
        return false;
    Scale3d scale = ref->scaleFactors();
    // The axis is the block's unit x vector after the transform, so the x scale is the length
    // itself.
    scale.sx = length;
    if (!ref->setScaleFactors(scale).ok())
        return false;
    // Goes back from the fixed end to the insertion point: off the axis by 20, then along it by
    // the length. With the fixed end at (1000, 0, 20), the direction along x, z upwards and a
    // length of 600 the block goes to (400, 0, 0), and its axis still ends at x = 1000.
    if (startMoves)
        ref->setPosition(fixedEnd - zAxis.normal() * kProfileAxisOffset - direction * length);
    return true;
}

// Sets the length by a point measured from the far end; the end nearest to the pick is the one
// that moves.
void changeToLength(const Pick& first)
{
    TvxUcs ucs;
    GETSETVAR ortho("ORTHOMODE", 5003);
    ortho.set(1);

    LineSeg3d axis;
    Vector3d zAxis;
    if (!getBlockRefAxis(first.id, axis, zAxis))
        return;
    const Ends ends = endsAtPick(axis, first.world);
    const Point3d fixed = ends.farEnd;
    const double current = axis.length();
    // The origin lies at the fixed end with x along the profile, so that ortho mode guides the
    // cursor along the profile.
    if (!setUCS(fixed, axis.endPoint() - axis.startPoint(), zAxis))
        return;

    CString prompt;
    prompt.Format(app::translate("neue Profillänge angeben (%s): ").GetString(),
                  formatNumber(current).c_str());
    const host::db::ads_point origin = {0.0, 0.0, 0.0};
    host::db::ads_point given = {0.0, 0.0, 0.0};
    if (host::editor::acedGetPoint(origin, prompt.GetString(), given) != host::db::RTNORM)
        return;
    // A point beside the profile counts by its foot on the axis, so only its place along the
    // profile sets the length.
    const Point3d onAxis = axis.line().closestPointTo(KoordtransUCS_WCS(toPoint(given)));
    const double length = fixed.distanceTo(onAxis);
    // Too short a result or a change under 1 mm leaves the profile as it is: from 1200, a point at
    // 1200.6 does nothing.
    if (length < kShortestProfile || std::fabs(length - current) < 1.0)
        return;
    (void)setProfileLength(first.id, length, fixed, zAxis, axis.direction(), ends.startIsNear);
}

// The point at the clear distance from the picked profile's near end, asked in a system at that
// end along the profile (Enter: 0); afterwards the system lies across the profile at the point
// (x along the profile's z axis, z along the profile). Nothing when the input ended otherwise.
struct ClearStart {
    // Here `along` runs from the near to the far end at full length, not as a unit vector; whoever
    // needs a direction has to normalise it.
    LineSeg3d axis;
    Vector3d zAxis;
    Vector3d along;
    Point3d point;
};

std::optional<ClearStart> askClearStart(const Pick& picked)
{
    ClearStart start;
    if (!getBlockRefAxis(picked.id, start.axis, start.zAxis))
        return std::nullopt;
    const Ends ends = endsAtPick(start.axis, picked.world);
    start.along = ends.farEnd - ends.nearEnd;
    if (!setUCS(ends.nearEnd, start.along, start.zAxis))
        return std::nullopt;
    const host::db::ads_point origin = {0.0, 0.0, 0.0};
    host::db::ads_point given = {0.0, 0.0, 0.0};
    double distance = 0.0;
    const int status = host::editor::acedGetPoint(
        origin, app::translate("lichter Abstand vom Ende <0>: ").GetString(), given);
    // The x coordinate is the distance along the profile, as the system starts at the near end; y
    // and z are ignored. Enter arrives as RTNONE and keeps the 0.
    if (status == host::db::RTNORM)
        distance = given[0];
    else if (status != host::db::RTNONE)
        return std::nullopt;
    start.point = ends.nearEnd + start.along.normal() * distance;
    // The second axis is chosen so that z comes out along the profile: zAxis x (along x zAxis)
    // points along `along`. x and y then span the plane square to the profile, in which
    // drawProfileCommand reads its point.
    if (!setUCS(start.point, start.zAxis, start.along.crossProduct(start.zAxis)))
        return std::nullopt;
    return start;
}

std::unique_ptr<walls::CInstwand> wallOf(ObjectId part)
{
    return walls::getInstwandFromEntity(part, true, 0);
}

} // namespace

// Turns a block reference into the profile's centre line. A block at (100, 0, 0) with an x scale
// of 1200 and no rotation gives the axis from (100, 0, 20) to (1300, 0, 20). It fails for a
// reference that cannot be opened, a z axis of no length or a profile of no length; zAxis may
// already be written then.
bool getBlockRefAxis(ObjectId blockRef, LineSeg3d& axis, Vector3d& zAxis)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(blockRef);
    if (!ref.ok())
        return false;
    const host::geom::Matrix3d m = ref->blockTransform();
    const Vector3d xVector = Vector3d::kXAxis.transformedBy(m);
    zAxis = Vector3d::kZAxis.transformedBy(m);
    if (zAxis.isZeroLength())
        return false;
    // The z vector is normalised first, so a scale along z does not change the offset of 20.
    const Point3d p0 = ref->position() + zAxis.normal() * kProfileAxisOffset;
    const Point3d p1 = p0 + xVector;
    if (p0.isEqualTo(p1))
        return false;
    axis.set(p0, p1);
    return true;
}

std::string formatNumber(double value)
{
    return basekit::trimmedNumber(value);
}

// Finds the axis point that the user sees under the pick, whatever its height: an axis along x at
// z = 500, picked at (300, 5, 0), gives (300, 0, 500). The result is not limited to the two ends.
Point3d axisPointAtPick(const LineSeg3d& axis, const Point3d& pickWorld)
{
    const Line3d line = axis.line();
    // Seen along its own length a profile offers no nearest point: the pick itself decides.
    if (auto onAxis = closestOnLine(line, Line3d(pickWorld, viewDirection())))
        return *onAxis;
    return line.closestPointTo(pickWorld);
}

// Only the end nearest to pickWorld moves, the other stays fixed. A first length comes from the
// faces of both profiles; it is then written to the drawing and corrected there until the moving
// end has arrived, or the old state is put back.
bool extendProfileTo(ObjectId profile, ObjectId target, const Point3d& pickWorld)
{
    LineSeg3d axis;
    LineSeg3d targetAxis;
    Vector3d zAxis;
    Vector3d targetZ;
    if (!getBlockRefAxis(profile, axis, zAxis) || !getBlockRefAxis(target, targetAxis, targetZ))
        return false;
    if (axis.direction().isParallelTo(targetAxis.direction())) {
        host::editor::acutPrintf("%s", app::translate("\nProfile sind parallel.").GetString());
        return false;
    }
    const Ends ends = endsAtPick(axis, pickWorld);
    const Point3d fixed = ends.farEnd;
    const Vector3d direction = axis.direction();
    const bool startMoves = ends.startIsNear;

    // The face point nearest to the fixed end: the moving end stops at the near face.
    std::optional<Point3d> target0;
    // Tries all 16 pairs of face lines. For a fixed end at x = 0 and a square target whose axis
    // crosses at x = 1000 at the same height, the nearest point lies on the face at x = 980, 20
    // beside the axis, which makes the distance about 980.2.
    for (const Line3d& own : facesOf(axis, zAxis))
        for (const Line3d& other : facesOf(targetAxis, targetZ))
            if (auto p = closestOnLine(own, other))
                if (!target0 || fixed.distanceTo(*p) < fixed.distanceTo(*target0))
                    target0 = p;
    if (!target0)
        return false;

    // Must be read before the loop, because each round writes to the block.
    const std::optional<ProfileState> before = stateOf(profile);
    if (!before)
        return false;
    const double current = axis.length();
    double length = fixed.distanceTo(*target0);
    // Nothing has been written yet, so this exit needs no restoring.
    if (length < kShortestProfile || std::fabs(length - current) > kLargestChange)
        return false;

    for (int round = 0; round < kMaxLengthRounds; ++round) {
        // Lengths are cut to whole millimetres: 980.2 becomes 980. The fixed end and the direction
        // are those from before the first round, so the rounding does not add up over the rounds.
        if (!setProfileLength(profile, std::floor(length), fixed, zAxis, direction, startMoves))
            break;
        LineSeg3d now;
        Vector3d nowZ;
        if (!getBlockRefAxis(profile, now, nowZ))
            break;
        const std::optional<Point3d> meet = closestOnLine(now.line(), targetAxis.line());
        if (!meet)
            break;
        const Point3d moving = startMoves ? now.startPoint() : now.endPoint();
        // In the example the end at 980 is 20 away from the crossing at 1000, so the first round
        // already succeeds.
        if (moving.distanceTo(*meet) <= kArrived)
            return true;
        // The next round aims at the target's axis instead of its face, which gets an end that
        // stopped too far away closer.
        length = fixed.distanceTo(*meet);
        // The change is measured against the length before the command, not the last round's, so
        // the rounds together cannot exceed the limit.
        if (length < kShortestProfile || std::fabs(length - current) > kLargestChange)
            break;
    }
    // The end cannot reach the second profile (it lies behind the fixed end, or the change grew
    // too large): the profile keeps the length it had.
    (void)restoreState(profile, *before);
    host::editor::acutPrintf(
        "%s", app::translate("\nDas Profil kann nicht bis zum zweiten Profil geändert werden.")
                  .GetString());
    return false;
}

void changeProfileLengthCommand()
{
    const std::optional<Pick> first = pickProfile(app::translate("Profil wählen: "));
    if (!first)
        return;

    TvxKeyWordManager keyWords;
    keyWords.init(app::translate("\nZweites Profil wählen oder [Punkt]: |CMD|<Point|Punkt>"));
    host::editor::acedInitGet(0, keyWords.getKeyWordList().GetString());
    host::db::ads_name name = {0, 0};
    host::db::ads_point point = {0.0, 0.0, 0.0};
    const int status =
        shared::storeys::entSel(keyWords.getPrompt().GetString(), name, point, isProfile);
    if (status == kKeyword) {
        char input[512] = {};
        host::editor::acedGetInput(input, sizeof input);
        // The comparison uses the internal keyword, so it does not depend on the language of the
        // prompt.
        if (keyWords.getInternalKeyWord(CString(input)) == "Point")
            changeToLength(*first);
        return;
    }
    if (status != host::db::RTNORM)
        return;
    Pick second;
    if (host::db::acdbGetObjectId(second.id, name) != 0 || !isProfileBlock(second.id))
        return;
    second.world = KoordtransUCS_WCS(toPoint(point));
    (void)extendProfileTo(first->id, second.id, first->world);
}

// Takes any two block references. Two parallel profiles are measured from axis to axis; if either
// block is not a profile, the distance between the insertion points is given instead.
void measureDistanceCommand()
{
    const std::optional<Pick> first = pickEntity("Erstes Profil wählen: ");
    if (!first)
        return;
    const std::optional<Pick> second = pickEntity("Zweites Profil wählen: ");
    if (!second)
        return;
    host::db::ObjectPtr<host::db::BlockReference> a(first->id);
    host::db::ObjectPtr<host::db::BlockReference> b(second->id);
    if (!a.ok() || !b.ok())
        return;
    const Point3d pa = a->position();
    const Point3d pb = b->position();
    if (!CIwKonsProfil::isProfileBlockName(CString(a->blockName().c_str())) ||
        !CIwKonsProfil::isProfileBlockName(CString(b->blockName().c_str()))) {
        host::editor::acutPrintf("\nAbstand zwischen den Einfügepunkten der Blöcke: %s",
                                 formatNumber(pa.distanceTo(pb)).c_str());
        return;
    }
    const host::geom::Matrix3d ma = a->blockTransform();
    const host::geom::Matrix3d mb = b->blockTransform();
    const Vector3d xa = Vector3d::kXAxis.transformedBy(ma);
    const Vector3d xb = Vector3d::kXAxis.transformedBy(mb);
    // A vector without length has no direction, so it is ruled out before the test for parallel
    // axes.
    if (xa.isZeroLength() || xb.isZeroLength() || !xa.isParallelTo(xb)) {
        host::editor::acutPrintf("\nProfile sind nicht parallel.");
        return;
    }
    const Point3d a0 = pa + Vector3d::kZAxis.transformedBy(ma).normal() * kProfileAxisOffset;
    const Point3d a1 = pb + Vector3d::kZAxis.transformedBy(mb).normal() * kProfileAxisOffset;
    // Measured square to the first axis taken as an endless line: axes 100 apart give 100 even if
    // one profile is shifted by 500 along its length.
    host::editor::acutPrintf("\nAbstand (MM) zwischen den Profilen: %s",
                             formatNumber(Line3d(a0, xa).distanceTo(a1)).c_str());
}

void drawProfileCommand()
{
    const std::optional<Pick> picked = pickProfile(app::translate("Profil wählen: "));
    if (!picked)
        return;
    TvxUcs ucs;
    GETSETVAR ortho("ORTHOMODE", 5003);
    ortho.set(1);

    const std::optional<ClearStart> clear = askClearStart(*picked);
    if (!clear)
        return;
    const Point3d start = clear->point;
    const Vector3d along = clear->along;
    const host::db::ads_point origin = {0.0, 0.0, 0.0};
    host::db::ads_point given = {0.0, 0.0, 0.0};
    if (host::editor::acedGetPoint(origin,
                                   app::translate("Endpunkt des neuen Profils: ").GetString(),
                                   given) != host::db::RTNORM)
        return;
    // The new profile runs square to the picked one, along whichever of the two cross
    // directions the point favours.
    Point3d local(given[0], given[1], 0.0);
    // The larger component wins and a tie goes to y: (300, 40) becomes (300, 0).
    if (std::fabs(local.x) <= std::fabs(local.y))
        local.x = 0.0;
    else
        local.y = 0.0;
    // Has to happen while the system set by askClearStart is still in force, as the point was
    // given in it.
    const Point3d end = KoordtransUCS_WCS(local);
    if (end.isEqualTo(start))
        return;

    std::unique_ptr<walls::CInstwand> wall = wallOf(picked->id);
    if (!wall)
        return;
    wall->noCouplingUpdate = 1;
    std::unique_ptr<CIwKonstruktion> construction = CIwKonstruktion::create(wall.get(), false);
    if (!construction)
        return;
    // The new profile starts at the face of the picked one, not at its axis: an end 600 away from
    // the axis gives a profile 580 long.
    const Point3d profileStart = start + (end - start).normal() * kProfileAxisOffset;
    if (profileStart.isEqualTo(end))
        return;
    CIwKonsProfil profile(__LINE__, profileStart, end, along);
    // insert splits a profile above 5000 mm into several blocks, and the id is then that of the
    // last one.
    ObjectId id;
    profile.insert(id, &wall->partsXData);
}

void drawConnectorCommand()
{
    const std::optional<Pick> first = pickEntity(numberedPrompt(1));
    if (!first)
        return;
    const std::optional<Pick> second = pickEntity(numberedPrompt(2));
    if (!second)
        return;
    // Both parts must belong to the same wall body, because the connector gets the extended data
    // of the first part's wall.
    const ObjectId body = walls::getWallBodyId(first->id);
    if (body.isNull() || body != walls::getWallBodyId(second->id))
        return;
    if (!isProfileBlock(first->id) || !isProfileBlock(second->id))
        return;
    LineSeg3d axis1;
    LineSeg3d axis2;
    Vector3d n1;
    Vector3d n2;
    if (!getBlockRefAxis(first->id, axis1, n1) || !getBlockRefAxis(second->id, axis2, n2))
        return;
    if (axis1.direction().isParallelTo(axis2.direction()))
        return;
    std::unique_ptr<walls::CInstwand> wall = wallOf(first->id);
    if (!wall)
        return;

    const Point3d c1 = axisPointAtPick(axis1, first->world);
    const Point3d c2 = axisPointAtPick(axis2, second->world);
    const std::optional<Point3d> meet = axis1.line().intersectWith(axis2.line());
    // A pick at the crossing itself gives no direction to work out the corner from.
    if (!meet || c1.isEqualTo(*meet) || c2.isEqualTo(*meet))
        return;
    // The directions run from the crossing to the picked sides, so the picks choose the corner.
    // Where profiles cross at 45 degrees, picks on the wide side give 135 degrees and no
    // connector.
    const Vector3d u1 = (c1 - *meet).normal();
    const Vector3d u2 = (c2 - *meet).normal();
    const double angle = u1.angleTo(u2);

    std::unique_ptr<CIwKonsConnector> connector;
    // At a right angle the connector sits where the two inner faces meet: with the crossing at the
    // origin and the directions x and y that is (20, 20, 0).
    if (std::fabs(angle - std::numbers::pi / 2.0) <= kProfileAngleTolerance) {
        connector = std::make_unique<CIwKonsConnector>(
            __LINE__, *meet + u1 * kProfileAxisOffset + u2 * kProfileAxisOffset, u1, u2, 0.0,
            false);
    } else if (std::fabs(angle - std::numbers::pi / 4.0) <= kProfileAngleTolerance) {
        // s1 and s2 point from each axis square towards the other profile. Moving both axes by 20
        // that way gives the facing faces, whose crossing is the corner. With u1 along x and u2 at
        // 45 degrees in the xy plane this is about (48.3, 20, 0) from the crossing.
        const Point3d f1 = axis1.line().closestPointTo(c2);
        const Point3d f2 = axis2.line().closestPointTo(c1);
        const Vector3d s1 = (c2 - f1).normal();
        const Vector3d s2 = (c1 - f2).normal();
        const Line3d moved1(axis1.startPoint() + s1 * kProfileAxisOffset, axis1.direction());
        const Line3d moved2(axis2.startPoint() + s2 * kProfileAxisOffset, axis2.direction());
        const std::optional<Point3d> corner = moved1.intersectWith(moved2);
        if (!corner)
            return;
        connector = std::make_unique<CIwKonsConnector>(__LINE__, *corner, s1, u1, angle, true);
    } else {
        return;
    }
    // File names and layer are shared state that insert reads, so both are set before it. The
    // layer taken from the first profile stays in place for later connectors.
    updateElementBlockFiles();
    elementBlocks().connectorLayer = tvxLayerUtil::getLayername(first->id);
    ObjectId id;
    connector->insert(id, &wall->partsXData);
}

void drawDoubleConnectorCommand()
{
    const std::optional<Pick> first = pickProfile(numberedPrompt(1));
    if (!first)
        return;
    TvxUcs ucs;
    GETSETVAR ortho("ORTHOMODE", 5003);
    ortho.set(1);

    const std::optional<ClearStart> clear = askClearStart(*first);
    if (!clear)
        return;
    const LineSeg3d axis1 = clear->axis;
    const Point3d at = clear->point;

    const std::optional<Pick> second = pickProfile(numberedPrompt(2));
    if (!second)
        return;
    LineSeg3d axis2;
    Vector3d n2;
    if (!getBlockRefAxis(second->id, axis2, n2))
        return;
    if (!axis1.direction().isParallelTo(axis2.direction()))
        return;
    std::unique_ptr<walls::CInstwand> wall = wallOf(first->id);
    if (!wall)
        return;

    const Point3d c1 = axisPointAtPick(axis1, at);
    const Point3d c2 = axisPointAtPick(axis2, second->world);
    // Ties the second pick to the chosen place: with a gap of 100 and a pick 180 further along,
    // the points are about 206 apart and nothing is drawn.
    if (c1.distanceTo(c2) > kParallelReach)
        return;
    const Point3d q1 = c1;
    const Point3d q2 = axis2.line().closestPointTo(c1);
    const double gap = q1.distanceTo(q2);
    // Axes that coincide leave no direction from one to the other, which u needs.
    if (gap <= host::geom::Tol::global().equalPoint())
        return;
    if (gap > kDeepestParallelGap) {
        AfxMessageBox(app::translate("Der Tiefenunterschied der parallel gekoppelten "
                                     "Schienen kann maximal 145 mm betragen!")
                          .GetString(),
                      MB_ICONEXCLAMATION);
        return;
    }
    const Vector3d u = (q1 - q2).normal();
    // Square to both the profile and the gap; of the two possible directions the one at the
    // smaller angle to the view is kept.
    Vector3d w = blockXAxis(first->id).crossProduct(u).normal();
    // The connector faces the viewer.
    if ((-w).angleTo(viewDirection()) < w.angleTo(viewDirection()))
        w = -w;
    // Halfway between the axes, then 20 out to the faces towards the viewer. With q2 at the
    // origin, q1 at (0, 100, 0) and w along z this gives (0, 50, 20).
    const Point3d position = q2 + (q1 - q2) * 0.5 + w * kProfileAxisOffset;
    updateElementBlockFiles();
    elementBlocks().doubleConnectorLayer = tvxLayerUtil::getLayername(first->id);
    // Half the gap reaches from the middle to either axis, and 40 more than the gap spans both
    // outer faces: a gap of 100 gives 50 and 140.
    CIwKonsDoubleConnector connector(position, w, u, gap / 2.0, gap + 40.0);
    ObjectId id;
    connector.insert(id, &wall->partsXData);
}

} // namespace bathsuite::construction
