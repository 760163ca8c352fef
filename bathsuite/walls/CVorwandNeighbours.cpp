// The pre-wall's neighbour search: what its back and ends meet in the drawing (building walls,
// light walls, other pre-walls), the body standing behind it and the mitres of its ends.
#include "bathsuite/walls/CVorwand.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/WallBodies.h"
#include "bathsuite/walls/WallConstants.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/archlink/ArchLink.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <optional>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

// Two plan directions are the same within this angle.
constexpr double kSameDirection = 0.01;
constexpr double kAngleSlack = 0.001;
// Lines leaving the start closer than this to the line from the end back over the start run
// along the back line, not across the wall's start.
constexpr double kStartSideAngle = -0.5236;
constexpr double kEndSideAngle = 0.349;
constexpr double kMaxStartMitre = 1.0472;
constexpr double kMaxEndMitre = 2.7925;
// The depth left for the frame at which a wall counts as shallow.
constexpr double kShallowInnerDepth = 144.0;

// Building walls, light walls and pre-wall bodies, in the order they are looked at.
enum Group { kBuildingWalls = 1, kLightWalls = 2, kPreWalls = 3 };

struct PlanLine {
    LineSeg3d line;
    ObjectId entity;
};

double normalised(double angle)
{
    return host::geom::wrapSigned(angle, 2.0 * kPi);
}

bool sameDirection(const Vector3d& a, const Vector3d& b)
{
    return std::abs(normalised(planAngle(a) - planAngle(b))) <= kSameDirection;
}

bool parallel(const Vector3d& a, const Vector3d& b)
{
    return sameDirection(a, b) || sameDirection(a, -b);
}

// The clockwise plan angle from direction `from` to direction `to`, in (-pi, pi].
double clockwiseAngle(const Vector3d& from, const Vector3d& to)
{
    return normalised(planAngle(from) - planAngle(to));
}

// Whether the point lies right of the line seen in plan; the angle is the one at the line's end
// from its direction to the point, clockwise positive, so that a point right of it gives a
// positive angle.
bool istRechts(const Point3d& point, const LineSeg3d& line, double& angle)
{
    angle = clockwiseAngle(line.endPoint() - line.startPoint(), point - line.endPoint());
    return angle > kAngleSlack;
}

// The angle at `at` between the line arriving from `from` and the line leaving towards `to`:
// clockwise from the arriving line's direction carried on, so that straight on gives 0.
double getAnschlussWinkel(const Point3d& at, const Point3d& from, const Point3d& to)
{
    return clockwiseAngle(at - from, to - at);
}

// The layers of a group on the storey (the current one when empty).
CString maskOf(Group group, const CString& storey)
{
    switch (group) {
    case kBuildingWalls:
        return storeyLayerMask(storey, "A", "WÄNDE");
    case kLightWalls:
        return storeyLayerMask(storey, "A", "LWÄNDE");
    case kPreWalls:
        return storeyLayerMask(storey, "A", "VWÄNDE");
    }
    return {};
}

// The section of a polyface mesh with the level plane at z: the edges lying in it and the
// pieces of the faces it cuts. The edges of faces lying wholly in the plane come first, in the
// sense of their rings, so that a body standing on the plane gives its floor outline as its
// floor face runs: a pre-wall's end face from the back to the front.
std::vector<LineSeg3d> meshSection(const tNetGeometry& mesh, double z)
{
    const double tol = Tol::global().equalPoint();
    std::vector<LineSeg3d> lines;
    auto add = [&](Point3d a, Point3d b) {
        a.z = b.z = z;
        if (a.isEqualTo(b))
            return;
        for (const LineSeg3d& l : lines)
            if ((l.startPoint().isEqualTo(a) && l.endPoint().isEqualTo(b)) ||
                (l.startPoint().isEqualTo(b) && l.endPoint().isEqualTo(a)))
                return;
        lines.emplace_back(a, b);
    };
    auto ringOf = [&](int f) {
        std::vector<int> ring;
        for (const int v : mesh.face(f)) {
            const int index = std::abs(v);
            if (index >= 1 && index <= mesh.vertexCount() &&
                std::find(ring.begin(), ring.end(), index) == ring.end())
                ring.push_back(index);
        }
        return ring;
    };
    auto inPlane = [&](int v) { return std::abs(mesh.vertex(v).z - z) <= tol; };
    for (const bool flatFaces : {true, false}) {
        for (int f = 1; f <= mesh.faceCount(); ++f) {
            const std::vector<int> ring = ringOf(f);
            if (ring.size() < 3 || std::all_of(ring.begin(), ring.end(), inPlane) != flatFaces)
                continue;
            std::vector<Point3d> crossings;
            bool edgeInPlane = false;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const Point3d& a = mesh.vertex(ring[k]);
                const Point3d& b = mesh.vertex(ring[(k + 1) % ring.size()]);
                const double za = a.z - z;
                const double zb = b.z - z;
                if (std::abs(za) <= tol && std::abs(zb) <= tol) {
                    add(a, b);
                    edgeInPlane = true;
                } else if (std::abs(za) <= tol) {
                    crossings.push_back(a);
                } else if ((za < 0.0) != (zb < 0.0) && std::abs(zb) > tol) {
                    crossings.push_back(a + (b - a) * (za / (za - zb)));
                }
            }
            if (!edgeInPlane && crossings.size() == 2)
                add(crossings[0], crossings[1]);
        }
    }
    return lines;
}

// How far the storey's building walls may stand from a floor and still stand on it, mm.
constexpr double kFloorSlack = 10.0;

// Where the storeys lie side by side, every storey's floor is at 0 in the plan and an
// installation wall's levels count from there; the storey's walls may still stand at its real
// elevation: made while the building manager stacked the storeys (before the drawing mode was
// chosen, or a drawing changed from stacked to side by side) or drawn there. The height from the
// plan's floor up to the real one, for the storey (the current one when empty); nothing where
// the two are one, as in a drawing of stacked storeys.
struct RealFloor {
    double shift = 0.0;   // real floor minus the plan's floor
    double real = 0.0;    // the storey's raw floor at its elevation
    double top = 0.0;     // the next storey's raw floor above it
    double planTop = 0.0; // the same measured from the plan's floor
};

std::optional<RealFloor> realFloorOf(const CString& storey)
{
    const CString key =
        storey.IsEmpty() ? tvxGeschossManager::instance().getActDictkuerzel() : storey;
    double planFloor = 0.0;
    double finished = 0.0;
    const auto points = tvxGeschossManager::instance().getGeschossPunkte(key);
    if (!points || !getStoreyElevations(key, planFloor, finished))
        return std::nullopt;
    RealFloor floor;
    floor.real = (*points)[0].z;
    floor.top = (*points)[3].z;
    floor.shift = floor.real - planFloor;
    floor.planTop = floor.top - floor.shift;
    if (std::abs(floor.shift) <= kFloorSlack)
        return std::nullopt;
    return floor;
}

// Whether an architecture wall stands on the storey's real floor rather than on the plan's: its
// base within the storey's height above the real floor and not on the plan's floor.
bool standsOnRealFloor(ObjectId id, const RealFloor& floor)
{
    const host::db::ObjectPtr<host::db::ArchWall> wall(id);
    if (!wall)
        return false;
    const double base = wall->start().z;
    const double planFloor = floor.real - floor.shift;
    if (base >= planFloor - kFloorSlack && base < floor.planTop)
        return false;
    return base >= floor.real - kFloorSlack && base < floor.top;
}

// The lines of a group of the storey (the current one when empty) in the level plane at z,
// without the excluded bodies: the walls of the storeys above and below stand in the same plan
// and are none of the wall's neighbours. Building and light walls are plan lines and are laid
// into the plane, architecture walls cleaned up against the storey's own; a body that the plane
// misses is laid down with its floor outline when `layDown` is set. With a plan box, entities
// that lie wholly beside it are left out: sectioning every body of a row, or going through every
// line of the drawing, for each of its walls would make a row's construction grow with the
// square of its length.
std::vector<PlanLine> linesInPlane(Group group, const CString& storey, double z,
                                   const std::vector<ObjectId>& excluded, bool layDown,
                                   const host::geom::Extents3d* near = nullptr)
{
    std::vector<PlanLine> out;
    const CString mask = maskOf(group, storey);
    if (mask.IsEmpty())
        return out;
    if (group != kPreWalls) {
        // Building and light walls, plan lines or architecture walls, cut by the level plane.
        // A wall standing on the storey's real floor is cut as high above it as z lies above
        // the plan's floor, and its lines are laid into the plane at z.
        const std::optional<RealFloor> floor = realFloorOf(storey);
        std::vector<ObjectId> ids;
        std::vector<ObjectId> raised;
        for (const WallBody& wall : planWallsOnLayers(mask, near))
            (floor && standsOnRealFloor(wall.id, *floor) ? raised : ids).push_back(wall.id);
        const std::vector<CString> storeyLayers{storeyLayerMask(storey, "", "")};
        for (const archlink::EntityLine& l :
             archlink::getLineSetInPlane(host::geom::Plane(Point3d(0, 0, z), Vector3d(0, 0, 1)),
                                         ids, excluded, storeyLayers))
            out.push_back({l.line, l.id});
        if (raised.empty())
            return out;
        for (const archlink::EntityLine& l : archlink::getLineSetInPlane(
                 host::geom::Plane(Point3d(0, 0, z + floor->shift), Vector3d(0, 0, 1)), raised,
                 excluded, storeyLayers)) {
            Point3d a = l.line.startPoint();
            Point3d b = l.line.endPoint();
            a.z = b.z = z;
            out.push_back({LineSeg3d(a, b), l.id});
        }
        return out;
    }
    for (const WallBody& body : polylinesOnLayers(mask, near)) {
        const ObjectId id = body.id;
        if (std::find(excluded.begin(), excluded.end(), id) != excluded.end())
            continue;
        tNetGeometry mesh;
        if (!getPNet(id, mesh) || mesh.vertexCount() == 0)
            continue;
        std::vector<LineSeg3d> section = meshSection(mesh, z);
        if (section.empty() && layDown) {
            double floor = DBL_MAX;
            for (int v = 1; v <= mesh.vertexCount(); ++v)
                floor = std::min(floor, mesh.vertex(v).z);
            section = meshSection(mesh, floor);
            for (LineSeg3d& l : section) {
                Point3d a = l.startPoint();
                Point3d b = l.endPoint();
                a.z = b.z = z;
                l = LineSeg3d(a, b);
            }
        }
        for (const LineSeg3d& l : section)
            out.push_back({l, id});
    }
    return out;
}

} // namespace

std::vector<archlink::EntityLine> wallLinesInPlane(int group, const CString& storey, double z,
                                                   const std::vector<ObjectId>& excluded)
{
    std::vector<archlink::EntityLine> out;
    if (group < kBuildingWalls || group > kPreWalls)
        return out;
    for (const PlanLine& l : linesInPlane(static_cast<Group>(group), storey, z, excluded, false))
        out.push_back({l.line, l.entity});
    return out;
}

namespace {

void warnTranslated(const char* text)
{
    AfxMessageBox(app::translate(text).GetString(), MB_ICONEXCLAMATION);
}

} // namespace

// What the walk over the lines around the wall found at its ends.
struct CVorwand::NeighbourSearch {
    double minStart = 1000.0;
    double minEnd = 1000.0;
    bool startMitre = false;
    bool endMitre = false;
    double startExt = 0.0;
    double startAng = 0.0;
    double endExt = 0.0;
    double endAng = 0.0;
};

void CVorwand::searchBacking()
{
    const bool standing = startPoint.z <= kEps;
    const bool montaro = app::montaroMode() != 0;
    double level = 0.0;
    std::vector<double> samples;
    if (standing) {
        level = startPoint.z + height1 - (montaro ? claddingThickness : 0.0);
        samples = montaro ? std::vector<double>{0.05, 0.5, 0.95} : std::vector<double>{0.5};
    } else if (endCladded[0] != 0 || endCladded[1] != 0) {
        level = startPoint.z + claddingThickness;
        samples = {0.5};
    } else {
        return;
    }
    // Only a body the wall's front line runs along can back it.
    const host::geom::Extents3d near = planBoxAround(startPoint, startPoint + yAxis * length);
    const std::vector<PlanLine> lines =
        linesInPlane(kPreWalls, storeyId, level, {bodyId}, false, &near);
    std::vector<bool> backed(samples.size(), false);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Point3d at = startPoint + yAxis * (length * samples[i]);
        at.z = level;
        for (const PlanLine& l : lines) {
            if (!l.line.isOn(at) || !parallel(l.line.endPoint() - l.line.startPoint(), yAxis))
                continue;
            (standing ? startContactId : endContactId) = l.entity;
            backed[i] = true;
        }
    }
    // Backed at one end only: the body behind covers part of the wall.
    if (standing && samples.size() == 3 && backed.front() != backed.back()) {
        contactIdMoved = startContactId;
        startContactId = ObjectId();
    }
}

bool CVorwand::connectNeighbours()
{
    const ToleranceGuard keepTolerance;
    double unit = app::vars()->getDouble(app::kDrawingUnitKey, app::kSaveAnyLevel, DBL_MAX);
    if (!std::isfinite(unit) || unit <= 0.0 || unit == DBL_MAX)
        unit = 1.0;
    Tol::global() = Tol(1.1 * unit, 0.01 * unit);

    startCondition = endCondition = 0;
    wallKind = InstWall::TRENNWAND;
    backCondition = 3;
    endAdjoined[0] = endAdjoined[1] = 0;
    endCladded[0] = endCladded[1] = 0;
    startContactId = endContactId = contactIdMoved = ObjectId();

    if (legacyDefinition) {
        const tIwLegacyDefinition& legacy = *legacyDefinition;
        if (legacy.backingKind != 0 && (legacy.formCode < 0 || legacy.formCode > 3))
            return false;
        wallKind = legacy.backingKind != 0 ? InstWall::VORWAND : InstWall::TRENNWAND;
        const int adjoined[2] = {legacy.startValue, legacy.endValue};
        const bool cladded[2] = {legacy.startFlag, legacy.endFlag};
        for (int end = 0; end < 2; ++end) {
            endAdjoined[end] = adjoined[end];
            endCladded[end] = cladded[end] ? 1 : 0;
            if (adjoined[end] == 0)
                continue;
            int& condition = end == 0 ? startCondition : endCondition;
            condition = legacy.backingKind == 0 || legacy.backingKind == 1 ? 1
                        : legacy.backingKind == 2                          ? 3
                                                                           : 0;
        }
    }

    // A wall that is not placed has nothing around it.
    if (startPoint.x != DBL_MAX && depth > 0.0) {
        searchBacking();

        const Point3d S = startPoint;
        const Point3d E = S + yAxis * length;
        NeighbourSearch search;
        search.startExt = startExtension;
        search.startAng = startAngle;
        search.endExt = endExtension;
        search.endAng = endAngle;
        // Only lines through the wall's ends count.
        const host::geom::Extents3d near = planBoxAround(S, E);
        for (const Group group : {kBuildingWalls, kLightWalls, kPreWalls}) {
            const bool raised = S.z > kEps;
            for (const PlanLine& l : linesInPlane(group, storeyId, S.z, {bodyId}, raised, &near))
                if (!followLine(search, S, E, group, l.line))
                    return false;
        }

        if (startCondition == 0 && !search.startMitre) {
            startExtension = startAngle = 0.0;
        } else if (!(startCondition == 2 && search.startMitre)) {
            startExtension = search.startExt;
            startAngle = search.startAng;
        }
        if (endCondition == 0 && !search.endMitre) {
            endExtension = endAngle = 0.0;
        } else if (!(endCondition == 2 && search.endMitre)) {
            endExtension = search.endExt;
            endAngle = search.endAng;
        }
    }

    if (getInnerDepth() <= kShallowInnerDepth + kEps)
        shallow = 1;
    if (shallow == 0 && wallType == 0 && prefabricated == 0)
        intermediateStiffening = 1;
    return true;
}

bool CVorwand::followLine(NeighbourSearch& search, const Point3d& S, const Point3d& E, int group,
                          LineSeg3d line)
{
    const bool atStart = line.isOn(S);
    if (!atStart && !line.isOn(E))
        return true;
    const int end = atStart ? 0 : 1;
    const Point3d& P = atStart ? S : E;
    const Point3d& Q = atStart ? E : S;
    const Point3d FP = atStart ? S + xAxis * depth - yAxis * startExtension
                               : E + xAxis * depth + yAxis * endExtension;
    int& condition = atStart ? startCondition : endCondition;
    // The end face lies along the line.
    auto endFaceAlong = [&]() {
        if (group == kBuildingWalls) {
            endAdjoined[end] = 1;
            condition = 1;
        } else if (group == kLightWalls) {
            endAdjoined[end] = 1;
            condition = 3;
        } else {
            condition = 2;
        }
    };
    auto standsInFront = [&](int kindOfBack) {
        wallKind = InstWall::VORWAND;
        backCondition = kindOfBack;
    };
    const int backOfGroup = group == kBuildingWalls ? 3 : group == kLightWalls ? 2 : 0;

    bool reversed = false;
    if (line.endPoint().isEqualTo(P)) {
        line = LineSeg3d(line.endPoint(), line.startPoint());
        reversed = true;
    } else if (!line.startPoint().isEqualTo(P)) {
        const Vector3d along = line.endPoint() - line.startPoint();
        if (parallel(along, yAxis)) {
            standsInFront(backOfGroup);
            return true;
        }
        if (parallel(along, FP - P)) {
            endFaceAlong();
            return true;
        }
        // Only the part of the line on the room side counts.
        const Point3d into =
            (line.endPoint() - P).dotProduct(xAxis) > 0.0 ? line.endPoint() : line.startPoint();
        line = LineSeg3d(P, into);
    }
    const Vector3d along = line.endPoint() - line.startPoint();
    if (sameDirection(along, P - Q))
        return true;
    if (sameDirection(along, Q - P)) {
        if (group != kPreWalls) {
            standsInFront(atStart ? backOfGroup : 3);
        } else {
            CVorwand other;
            if (!loadWallAtLine(other, line, 0, 0, 0) && !loadWallAtLine(other, line, 0, 1, 0))
                standsInFront(0);
        }
        return true;
    }
    double side = 0.0;
    const bool right = istRechts(line.endPoint(), LineSeg3d(Q, P), side);
    if (atStart ? (right || side > kStartSideAngle + kAngleSlack)
                : (!right || side < kEndSideAngle - kAngleSlack))
        return true;
    if (sameDirection(along, FP - P)) {
        endFaceAlong();
        return true;
    }

    const double w = getAnschlussWinkel(P, P + xAxis * depth, line.endPoint());
    double& minimum = atStart ? search.minStart : search.minEnd;
    double& extension = atStart ? search.startExt : search.endExt;
    double& angle = atStart ? search.startAng : search.endAng;
    bool& computed = atStart ? search.startMitre : search.endMitre;
    if (std::abs(line.length() - depth) <= kEps && group == kPreWalls && !reversed) {
        // Another pre-wall of the same depth meets this end: both take half the angle.
        extension = (atStart ? std::tan((w + kPi) / 2.0) : std::tan((kPi - w) / 2.0)) * depth;
        angle = std::atan2(extension, depth);
        computed = true;
        CVorwand other;
        if (loadWallAtLine(other, line, 0, atStart ? 1 : 0, 0)) {
            (atStart ? other.endExtension : other.startExtension) = extension;
            other.draw();
        }
        return true;
    }
    if (condition == 2)
        return true;
    const double candidate = (atStart ? std::tan(w) : std::tan(-w)) * depth;
    computed = true;
    if (candidate > minimum) {
        extension = minimum;
        return true;
    }
    minimum = candidate;
    extension = candidate;
    angle = std::atan2(candidate, depth);
    if (atStart && std::abs(angle) > kMaxStartMitre + kAngleSlack) {
        warnTranslated(
            "Inneneck-Verbindungen sind nur im Winkelbereich >=30° und <= 150° möglich!");
        return false;
    }
    if (!atStart && std::abs(angle) > kMaxEndMitre + kAngleSlack) {
        warnTranslated(
            "Inneneck-Verbindungen sind nur im Winkelbereich >=20° und <= 160° möglich!");
        return false;
    }
    return true;
}

} // namespace bathsuite::walls
