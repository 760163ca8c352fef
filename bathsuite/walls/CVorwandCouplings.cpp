// Couplings of pre-walls with each other: which wall each end, the front and the back of a
// pre-wall meet, and whether the rail system can build the joint.
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/WallBodies.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitdb/tNetGeometry.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Coupled walls must differ in depth by this much so that both rails find room.
constexpr double kMinDepthStep = 53.0;
// Applies to the deeper of two walls coupled in line and is tested besides the step. Depths of 140
// and 195 differ by 55, which satisfies the step, yet 195 is refused here.
constexpr double kMinDeeperDepth = 198.0;
// Height differences that are allowed at all must reach this size in the cases that test it; walls
// of equal height never get that far.
constexpr double kMinHeightStep = 100.0;

// The four floor edges of a wall, flattened into the plan.
struct Edges {
    LineSeg3d start;
    LineSeg3d end;
    LineSeg3d front;
    LineSeg3d back;
    // The edges have lost their height by flattening, so the floor level is kept apart and
    // compared on its own.
    double level = 0.0;
};

LineSeg3d flatEdge(const Point3d& a, const Point3d& b)
{
    return LineSeg3d(flat(a), flat(b));
}

// Vertices 1 and 2 bound the start, 3 and 4 the end. Front and back both run from the start
// towards the end, which lets gemeinsamerPunkt's -1 and 1 be read as start and end of the wall.
Edges edgesOf(const CVorwand& wall)
{
    const auto v = [&](int n) { return wall.worldVertex(n); };
    return {flatEdge(v(1), v(2)), flatEdge(v(3), v(4)), flatEdge(v(2), v(4)), flatEdge(v(1), v(3)),
            v(1).z};
}

// A corner wall offers its connecting face (vertices 2 to 3) at both ends.
std::optional<Edges> edgesOf(const CEcke& wall)
{
    tNetGeometry mesh;
    // Without a readable net there is no connecting face, and updateCouplings passes over the
    // candidate.
    if (!getPNet(wall.bodyId, mesh) || mesh.vertexCount() < 3)
        return std::nullopt;
    const LineSeg3d face = flatEdge(mesh.vertex(2), mesh.vertex(3));
    // Front and back stay unset, which is harmless only because the side tests leave early for a
    // candidate that is not a pre-wall.
    return Edges{face, face, {}, {}, std::min(mesh.vertex(2).z, mesh.vertex(3).z)};
}

// Whether the two plan lines lie on one straight line within t and share a piece longer than t.
bool ueberlappt(const LineSeg3d& a, const LineSeg3d& b, double t)
{
    // Edges this short give no dependable direction and could not share a piece longer than t
    // anyway.
    if (a.length() <= t || b.length() <= t)
        return false;
    // Both ends of b must lie near the endless line through a, which rules out crossing and merely
    // parallel edges.
    if (a.line().distanceTo(b.startPoint()) > t || a.line().distanceTo(b.endPoint()) > t)
        return false;
    // Both ends of b are measured as distances along a, and the minimum and maximum below make b's
    // direction irrelevant. With a 1000 long and b reaching from 800 to 1400, the shared piece
    // runs from 800 to 1000 and is 200 long. Edges that only touch at a corner share nothing and
    // fail.
    const double s0 = a.paramOf(b.startPoint()) * a.length();
    const double s1 = a.paramOf(b.endPoint()) * a.length();
    const double from = std::max(0.0, std::min(s0, s1));
    const double to = std::min(a.length(), std::max(s0, s1));
    return to - from > t;
}

// Which end of `line` the other line reaches: -1 its start point, 1 its end point, 0 neither.
int gemeinsamerPunkt(const LineSeg3d& line, const LineSeg3d& other, double t)
{
    // The start is tested first, so a line that reaches both ends counts as standing at the start.
    if (other.distanceTo(line.startPoint()) <= t)
        return -1;
    if (other.distanceTo(line.endPoint()) <= t)
        return 1;
    return 0;
}

// Compares object addresses, not bodies: the same wall loaded a second time is not found.
bool contains(const std::vector<CVorwand*>& list, const CVorwand* wall)
{
    return std::find(list.begin(), list.end(), wall) != list.end();
}

// Shows a refusal at the vertex it concerns, redraws and gives false.
bool refuse(const CVorwand& wall, int vertex, const char* text)
{
    flashPointMarker(wall.worldVertex(vertex), 3, 1, 0.05);
    // The box holds the program until it is closed, and only then does the redraw follow. The text
    // is translated here, so callers pass the German original.
    AfxMessageBox(app::translate(text).GetString(), MB_ICONEXCLAMATION);
    host::editor::acedRedraw(nullptr, 1);
    return false;
}

constexpr const char* kAngleText =
    "Kopplungen in diesem Winkelbereich sind nur bei gleicher Tiefe und Höhe der Vorwände möglich!";
constexpr const char* kHeightStepText =
    "Der Höhenunterschied der gekoppelten Vorwände muss mindestens 100mm betragen!";
// For in-line couplings where the neighbour is shallower and at the same time higher; the next
// text covers the reverse case.
constexpr const char* kNarrowHigherText =
    "Die anschließende Vorwand darf nicht gleichzeitig schmaler und höher sein!";
constexpr const char* kSelfNarrowHigherText =
    "Die Vorwand darf nicht gleichzeitig schmaler und höher als die anschließende Wand sein!";
constexpr const char* kOuterCornerText =
    "Bei Außeneck-Kopplungen darf die anschließende Wand maximal gleich hoch sein!";
constexpr const char* kInnerCornerText =
    "Bei Inneneck-Kopplungen muss die anschließende Wand gleich hoch oder höher sein!";

// Kinds 4 and 5 arise in updateCouplings when an in-line end has a positive or a negative
// extension. They demand equal depth and height under the strict modes.
bool mitred(int kind)
{
    return kind == 4 || kind == 5;
}

// Checks the joint at a's start and records in startCompare how w relates to a: depth in 0, height
// in 1, length in 2, with 1 for a larger and -1 for a smaller neighbour. Depth must come first
// because the height rules read its result. startCouplingKind must be set beforehand. A refusal
// leaves the values recorded so far in place.
bool checkStart(CVorwand& a, CVorwand& w, int mode)
{
    const int k = a.startCouplingKind;
    const bool strict = mode >= 2;
    // Depth.
    if (w.depth > a.depth + kEps) {
        // With a 200 deep, a neighbour of 240 gives a step of 40 and is refused, while 260 gives
        // 60, also clears the minimum of 198 and is recorded as deeper.
        if (k == 3 && strict && w.depth - a.depth < kMinDepthStep)
            return refuse(a, 2,
                          "Der Tiefenunterschied der parallel gekoppelten Vorwände muss "
                          "mindestens 53mm betragen!");
        if (k == 3 && strict && w.depth < kMinDeeperDepth)
            return refuse(w, 4,
                          "Die tiefere der gekoppelten Vorwände muss mindestens 198mm tief "
                          "sein!");
        // A mitred joint tolerates no difference in depth in either direction.
        if (mitred(k) && strict)
            return refuse(w, 4, kAngleText);
        a.startCompare[0] = 1;
    } else if (a.depth > w.depth + kEps) {
        if (k == 3 && strict && a.depth - w.depth < kMinDepthStep)
            return refuse(w, 4,
                          "Der Tiefenunterschied der gekoppelten Vorwände muss mindestens "
                          "53mm betragen!");
        if (k == 3 && strict && a.depth < kMinDeeperDepth)
            return refuse(a, 2,
                          "Die tiefere der gekoppelten Vorwände muss mindestens 198mm tief "
                          "sein!");
        if (mitred(k) && strict)
            return refuse(w, 4, kAngleText);
        a.startCompare[0] = -1;
    } else {
        a.startCompare[0] = 0;
    }
    // Height: this wall's start against the other's end.
    if (w.height4 > a.height1 + 1.0) {
        // Relies on the depth result just recorded: -1 means the neighbour is shallower, and it is
        // already known to be higher.
        if (k == 3 && a.startCompare[0] == -1 && strict)
            return refuse(a, 6, kNarrowHigherText);
        if (mitred(k) && strict)
            return refuse(a, 6, kAngleText);
        if (k == 1 && strict)
            return refuse(w, 8, kOuterCornerText);
        // Tested in the lower modes too, unlike the other limits in this function. Against a start
        // height of 1000 a neighbour of 1080 is refused for its step of 80, and one of 1120 is
        // recorded as higher.
        if (w.height4 - a.height1 < kMinHeightStep)
            return refuse(a, 6, kHeightStepText);
        a.startCompare[1] = 1;
    } else if (a.height1 > w.height4 + kEps && strict && w.startContactId.isNull()) {
        if (k == 3 && a.startCompare[0] == 1)
            return refuse(a, 6, kSelfNarrowHigherText);
        if (mitred(k))
            return refuse(a, 6, kAngleText);
        if (k == 2)
            return refuse(a, 6, kInnerCornerText);
        // When this wall is the higher one, only kind 1 needs the minimum step. An in-line
        // neighbour may be lower by less, provided it is not deeper.
        if (k == 1 && a.height1 - w.height4 < kMinHeightStep)
            return refuse(a, 6, kHeightStepText);
        a.startCompare[1] = -1;
    } else {
        a.startCompare[1] = 0;
    }
    // Equal lengths count as a longer neighbour here and as a shorter one in checkEnd. Seen from
    // either side of the same start-to-end joint, a tie therefore names the same wall as the
    // longer.
    a.startCompare[2] = a.length <= w.length + kEps ? 1 : -1;
    return true;
}

// The counterpart of checkStart for a's end, with the same signs in endCompare. Refusals are
// marked at vertices 4 and 8 of this wall or 2 and 6 of the neighbour, the corners at the joint
// when w meets it with its start. endCouplingKind must be set beforehand.
bool checkEnd(CVorwand& a, CVorwand& w, int mode)
{
    const int k = a.endCouplingKind;
    const bool strict = mode >= 2;
    if (a.depth > w.depth + kEps && strict) {
        if (k == 3 && a.depth - w.depth < kMinDepthStep)
            return refuse(w, 2,
                          "Der Tiefenunterschied der parallel gekoppelten Vorwände muss "
                          "mindestens 53mm betragen!");
        // Reached only once the step is large enough, so the message names the limit that really
        // fails.
        if (k == 3 && a.depth < kMinDeeperDepth)
            return refuse(a, 4,
                          "Die tiefere der gekoppelten Vorwände muss mindestens 198mm tief "
                          "sein!");
        if (mitred(k))
            return refuse(a, 4, kAngleText);
        a.endCompare[0] = -1;
    } else if (w.depth > a.depth + kEps) {
        if (k == 3 && strict && w.depth - a.depth < kMinDepthStep)
            return refuse(a, 4,
                          "Der Tiefenunterschied der gekoppelten Vorwände muss mindestens "
                          "53mm betragen!");
        if (k == 3 && strict && w.depth < kMinDeeperDepth)
            return refuse(w, 2, "Die tiefere der Vorwände muss mindestens 198mm tief sein!");
        if (mitred(k) && strict)
            return refuse(w, 2, kAngleText);
        a.endCompare[0] = 1;
    } else {
        a.endCompare[0] = 0;
    }
    // Height: the other's start against this wall's end.
    if (w.height1 > a.height4 + kEps) {
        // Uses the depth result from above, so the depth part cannot be moved behind the height
        // part.
        if (k == 3 && a.endCompare[0] == -1 && strict)
            return refuse(a, 8, kNarrowHigherText);
        if (mitred(k) && strict)
            return refuse(a, 8, kAngleText);
        if (k == 1 && strict)
            return refuse(w, 6, kOuterCornerText);
        if (w.height1 - a.height4 < kMinHeightStep && strict)
            return refuse(a, 8, kHeightStepText);
        a.endCompare[1] = 1;
    } else if (a.height4 > w.height1 + kEps && strict) {
        if (k == 3 && a.endCompare[0] == 1)
            return refuse(a, 8, kSelfNarrowHigherText);
        if (mitred(k))
            return refuse(a, 8, kAngleText);
        // At an inner corner the neighbour may be equal or higher but not lower, so no minimum
        // step is tested for kind 2 here.
        if (k == 2)
            return refuse(a, 8, kInnerCornerText);
        if (k == 1 && a.height4 - w.height1 < kMinHeightStep)
            return refuse(a, 8, kHeightStepText);
        a.endCompare[1] = -1;
    } else {
        a.endCompare[1] = 0;
    }
    // Equal lengths give -1, the opposite of checkStart, so that both views of one joint agree on
    // the longer wall.
    a.endCompare[2] = w.length <= a.length + kEps ? -1 : 1;
    return true;
}

} // namespace

// Depends on toWorld, so the wall must have been placed or loaded before its vertices are asked
// for.
host::geom::Point3d CVorwand::worldVertex(int n) const
{
    return localPoint(n).transformedBy(toWorld);
}

// An end of 0 or 1 decides alone, and side counts only for other values. updateCouplings
// accordingly passes -1 for whichever of the two does not apply. With neither given there is
// nothing to check and the result is true.
bool checkCoupling(CVorwand& a, CVorwand& w, int side, int end, int mode)
{
    if (end == 0)
        return checkStart(a, w, mode);
    if (end == 1)
        return checkEnd(a, w, mode);
    if (side != 0 && side != 1)
        return true;
    // A wall standing against the front or back may not be higher than this one: 1300 against 1200
    // is refused. The rule is dropped as soon as this wall has a contact at either end.
    if (w.height1 > a.height1 + kEps && a.startContactId.isNull() && a.endContactId.isNull()) {
        host::editor::acedRedraw(nullptr, 1);
        AfxMessageBox(app::translate(side == 0 ? "Die Wand darf nicht niedriger als die vorne "
                                                 "anschließenden Wände sein"
                                               : "Die Wand darf nicht niedriger als die hinten "
                                                 "anschließenden Wände sein")
                          .GetString(),
                      MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

namespace {

// The box of a body grown by `margin` on every side; none when it has no extents.
std::optional<host::geom::Extents3d> bodyExtents(ObjectId id, double margin)
{
    host::db::ObjectPtr<host::db::Entity> body(id);
    if (!body)
        return std::nullopt;
    auto extents = body->getGeomExtents();
    if (!extents.ok() || extents->isEmpty())
        return std::nullopt;
    host::geom::Extents3d grown = *extents;
    // Each call joins the box with a copy of itself shifted by the vector, so one call grows only
    // one side. A range of 0 to 100 with margin 20 becomes 0 to 120, then -20 to 120.
    grown.expandBy(host::geom::Vector3d(margin, margin, margin));
    grown.expandBy(host::geom::Vector3d(-margin, -margin, -margin));
    return grown;
}

// The boxes must meet on all three axes; mere touching counts, so that walls standing flush are
// not lost.
bool overlap(const host::geom::Extents3d& a, const host::geom::Extents3d& b)
{
    const auto& a0 = a.minPoint();
    const auto& a1 = a.maxPoint();
    const auto& b0 = b.minPoint();
    const auto& b1 = b.maxPoint();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
}

} // namespace

// Finds the walls near this one, links them on both sides and returns false as soon as a coupling
// is refused. Mode 0 or less links without checks, modes above 0 check and show messages, and from
// 2 on the strict limits apply. A partner that is already linked ends the call at once.
bool CVorwand::updateCouplings(CVorwand* partner, int mode)
{
    // One tolerance serves for gaps, for the least shared length of two edges and for the
    // difference in floor level.
    const double t = 2.0 * drawingUnit;
    if (partner != nullptr) {
        const CVorwand* own[] = {startNeighbour, endNeighbour,    frontWallAtStart,
                                 frontWallAtEnd, backWallAtStart, backWallAtEnd};
        if (std::find(std::begin(own), std::end(own), partner) != std::end(own) ||
            contains(frontWalls, partner) || contains(backWalls, partner))
            return true;
    }
    // A wall of type 4 looks for no couplings of its own; other walls that meet it only set their
    // end condition to 0.
    if (wallType == 4)
        return true;

    // The candidates stay with this wall: the neighbour pointers point into them.
    std::vector<std::unique_ptr<CInstwand>> candidates;
    if (partner == nullptr) {
        // Only a body that reaches this one can be coupled with it: the others are not loaded,
        // so that a long row of walls costs each wall its neighbours, not the whole row. The
        // body moved onto this one is looked at wherever it stands.
        const std::optional<host::geom::Extents3d> reach = bodyExtents(bodyId, 10.0 * t);
        // The box is handed over only when no body was moved onto this wall, since it could filter
        // out that very body. Otherwise all bodies are listed and the test in the loop sorts them
        // out, with the moved one exempt.
        const std::vector<WallBody> bodies =
            wallBodies(reach && contactIdMoved.isNull() ? &*reach : nullptr);
        for (const WallBody& body : bodies) {
            const ObjectId id = body.id;
            if (id == bodyId || id == startContactId || id == endContactId)
                continue;
            // A body without known extents cannot be ruled out and is therefore loaded.
            if (reach && id != contactIdMoved && body.extents && !overlap(*reach, *body.extents))
                continue;
            if (std::unique_ptr<CInstwand> wall = getInstwandFromEntity(id, true, 1))
                candidates.push_back(std::move(wall));
        }
    }

    const Edges mine = edgesOf(*this);
    bool refused = false;
    // The roof rule: couplings of the frame construction need a level top along the wall.
    auto roofAllows = [&]() {
        // Applies only in modes that check. With mode 0 walls with a slope are linked like the
        // others.
        if (mode > 0 && (wallType != 0 || std::abs(slope1) > kEps)) {
            AfxMessageBox(app::translate("Konstruktionsfehler:\n\nKopplungen in Verbindung mit "
                                         "Dachschrägen sind nicht möglich.")
                              .GetString(),
                          MB_ICONERROR);
            refused = true;
            return false;
        }
        return true;
    };

    for (const std::unique_ptr<CInstwand>& candidate : candidates) {
        if (candidate->bodyId == bodyId)
            continue;
        // A wall without a storey accepts candidates from all storeys; one with a storey accepts
        // only its own.
        if (!storeyId.IsEmpty() && candidate->storeyId != storeyId)
            continue;
        CVorwand* w = candidate->asVorwand();
        CEcke* corner = candidate->asEcke();
        std::optional<Edges> theirs;
        if (w != nullptr)
            theirs = edgesOf(*w);
        else if (corner != nullptr)
            theirs = edgesOf(*corner);
        if (!theirs)
            continue;
        // Remembered before the level and edge tests, so the moved body's wall is known even if no
        // coupling comes about.
        if (w != nullptr && !contactIdMoved.isNull() && w->bodyId == contactIdMoved)
            contactWall = w;
        const double levelDifference = std::abs(theirs->level - mine.level);
        // The test for a finite number is needed because a comparison with NaN is false and would
        // let the candidate through.
        if (!std::isfinite(levelDifference) || levelDifference >= t)
            continue;
        const bool typeFour = w != nullptr && w->wallType == 4;

        // One end of this wall against the candidate: 1 matched, 0 not met, -1 refused.
        auto coupleEnd = [&](int end) -> int {
            CVorwand*& neighbour = end == 0 ? startNeighbour : endNeighbour;
            // An end that already has a neighbour keeps it, and the candidate may still match
            // elsewhere.
            if (neighbour != nullptr)
                return 0;
            const LineSeg3d& face = end == 0 ? mine.start : mine.end;
            int& condition = end == 0 ? startCondition : endCondition;
            int& kind = end == 0 ? startCouplingKind : endCouplingKind;
            const double extension = end == 0 ? startExtension : endExtension;
            // The link and kind are set before the check, because checkStart and checkEnd read the
            // kind from this wall. They stay set after a refusal, which is why that path calls
            // keepLinked too.
            auto couple = [&](int coupledKind) {
                neighbour = w;
                condition = 2;
                kind = coupledKind;
                return mode <= 0 || checkCoupling(*this, *w, -1, end, mode);
            };
            auto inLine = [&]() {
                // No extension gives kind 3, an extension of 50 gives 4 and one of -50 gives 5.
                if (std::abs(extension) <= kEps)
                    return 3;
                return extension > 0.0 ? 4 : 5;
            };
            for (const int theirFace : {0, 1}) {
                if (!ueberlappt(theirFace == 0 ? theirs->start : theirs->end, face, t))
                    continue;
                // A corner wall is noted only through the condition 3. The neighbour pointer stays
                // null, so the corner object is not kept after the search.
                if (corner != nullptr) {
                    condition = 3;
                    return 1;
                }
                if (typeFour) {
                    condition = 0;
                    return 1;
                }
                // Asked only once the edges really meet, so a sloped wall with no neighbour raises
                // no message.
                if (!roofAllows())
                    return -1;
                // A partition wall is refused where both walls' like faces meet.
                if (wallKind == InstWall::TRENNWAND && theirFace == end) {
                    condition = 0;
                    return 1;
                }
                // The other wall learns of this one only after the check has passed.
                if (!couple(inLine()))
                    return -1;
                (theirFace == 0 ? w->startNeighbour : w->endNeighbour) = this;
                return 1;
            }
            // From here on the candidate's long sides are tried, which a corner wall does not
            // have.
            if (w == nullptr)
                return 0;
            for (const bool front : {true, false}) {
                const LineSeg3d& side = front ? theirs->front : theirs->back;
                if (!ueberlappt(side, face, t))
                    continue;
                if (!roofAllows())
                    return -1;
                int coupledKind = 2;
                // An end against the back is an outer corner, kind 1, and only a wall of kind
                // VORWAND may form it. Others are refused without a message, whatever the mode.
                // The back of a partition wall is treated like a front and keeps kind 2.
                if (!front && w->wallKind != InstWall::TRENNWAND) {
                    if (wallKind != InstWall::VORWAND) {
                        refused = true;
                        return -1;
                    }
                    coupledKind = 1;
                }
                if (!couple(coupledKind))
                    return -1;
                CVorwand*& atStart = front ? w->frontWallAtStart : w->backWallAtStart;
                CVorwand*& atEnd = front ? w->frontWallAtEnd : w->backWallAtEnd;
                // Records in the other wall where this one stands: at its start, at its end, or in
                // the list of walls in between.
                switch (gemeinsamerPunkt(side, face, t)) {
                case -1:
                    atStart = this;
                    break;
                case 1:
                    atEnd = this;
                    break;
                default:
                    (front ? w->frontWalls : w->backWalls).push_back(this);
                }
                return 1;
            }
            return 0;
        };
        // The candidate standing with an end against this wall's front or back.
        auto coupleSide = [&](bool front) -> int {
            if (w == nullptr)
                return 0;
            CVorwand*& atStart = front ? frontWallAtStart : backWallAtStart;
            CVorwand*& atEnd = front ? frontWallAtEnd : backWallAtEnd;
            std::vector<CVorwand*>& list = front ? frontWalls : backWalls;
            // By body: a later search loads the same wall as a new object.
            auto same = [&](const CVorwand* known) {
                return known != nullptr && known->bodyId == w->bodyId;
            };
            // A wall already linked on this side is not entered twice. The 0 lets the search go
            // on.
            if (same(atStart) || same(atEnd) || std::any_of(list.begin(), list.end(), same))
                return 0;
            const LineSeg3d& side = front ? mine.front : mine.back;
            for (const int theirFace : {0, 1}) {
                const LineSeg3d& face = theirFace == 0 ? theirs->start : theirs->end;
                if (!ueberlappt(side, face, t))
                    continue;
                if (!roofAllows())
                    return -1;
                // Contacts along the front and those between the ends of the back are checked in
                // each mode above 0. At the two ends of the back the check also depends on
                // wallType.
                bool check = mode > 0;
                switch (gemeinsamerPunkt(side, face, t)) {
                case -1:
                    atStart = w;
                    check = check && (front || wallType == 1);
                    break;
                case 1:
                    atEnd = w;
                    check = check && (front || wallType == 1);
                    break;
                default:
                    list.push_back(w);
                }
                // As with the ends, the link is already entered when the check runs, and it
                // remains after a refusal.
                if (check && !checkCoupling(*this, *w, front ? 0 : 1, -1, mode))
                    return -1;
                (theirFace == 0 ? w->startNeighbour : w->endNeighbour) = this;
                return 1;
            }
            return 0;
        };

        // A candidate is coupled at one place at most: both ends are tried before the front and
        // the back, and the first result other than 0 stops the search.
        int result = coupleEnd(0);
        if (result == 0)
            result = coupleEnd(1);
        if (result == 0)
            result = coupleSide(true);
        if (result == 0)
            result = coupleSide(false);
        if (result < 0 || refused) {
            // Links to refused or earlier candidates may already be set, so their objects must be
            // kept here too or the pointers would dangle.
            keepLinked(candidates);
            return false;
        }
    }

    // Along this wall, by where each wall touches it.
    auto sortAlong = [&](std::vector<CVorwand*>& list) {
        auto along = [&](const CVorwand* w) {
            // The other wall touches with its start when its startNeighbour is this wall, hence
            // vertex 1, and otherwise with its end, vertex 4. Contacts at 1800 and 600 along this
            // wall end up as 600, 1800.
            const Point3d touch = w->worldVertex(w->startNeighbour == this ? 1 : 4);
            return touch.transformedBy(toWall).y;
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](const CVorwand* l, const CVorwand* r) { return along(l) < along(r); });
    };
    // Sorted after the loop, when the lists are complete; candidates come in no order that follows
    // the wall.
    sortAlong(frontWalls);
    sortAlong(backWalls);
    keepLinked(candidates);
    return true;
}

// Moves the linked walls into couplingCandidates, while the rest are destroyed with the local list
// when updateCouplings returns. Moving a unique_ptr leaves the wall at its address, so the raw
// pointers stay valid. It must run after the last link is set and before each return that follows
// the search. The kept walls may point back to this one, so this object must not change its
// address while those links are used.
void CVorwand::keepLinked(std::vector<std::unique_ptr<CInstwand>>& candidates)
{
    const auto linked = [&](const CInstwand* wall) {
        const CVorwand* own[] = {startNeighbour,  endNeighbour,  frontWallAtStart, frontWallAtEnd,
                                 backWallAtStart, backWallAtEnd, contactWall};
        return std::find(std::begin(own), std::end(own), wall) != std::end(own) ||
               std::find(frontWalls.begin(), frontWalls.end(), wall) != frontWalls.end() ||
               std::find(backWalls.begin(), backWalls.end(), wall) != backWalls.end();
    };
    for (std::unique_ptr<CInstwand>& candidate : candidates)
        if (linked(candidate.get()))
            couplingCandidates.push_back(std::move(candidate));
}

} // namespace bathsuite::walls
