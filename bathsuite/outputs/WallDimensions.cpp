// Wall dimensions: the chains of a view collected from a wall's rebuilt construction, ordered and
// thinned as the frame's axes call for, and drawn as aligned dimensions on the wall's dimension
// layer.
#include "bathsuite/outputs/WallDimensions.h"

#include "bathsuite/outputs/WallOutputs.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/CIwKonsGeo.h"
#include "bathsuite/construction/CIwKonstruktion.h"
#include "bathsuite/construction/CVwKonstruktion.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/TarvexDim.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Plane.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace bathsuite::outputs {

using construction::CIwKonsGeo;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const Vector3d kX = Vector3d::kXAxis;
const Vector3d kY = Vector3d::kYAxis;
const Vector3d kZ = Vector3d::kZAxis;
// Components of the view direction this small count as zero.
constexpr double kComponentTol = 1e-10;

// The host's default tolerances, whatever a command set as the global one.
const host::geom::Tol& defaultTol()
{
    static const host::geom::Tol tol;
    return tol;
}

bool isTopView(const Vector3d& v)
{
    // The whole vector is compared, so an upward direction has to come in at unit length to count
    // as a top view; (0, 0, 2) does not.
    return v == kZ;
}

Vector3d unit(const Vector3d& v)
{
    // Without this test a wall whose start and end coincide would have its zero vector normalised.
    return v.isZeroLength(defaultTol()) ? Vector3d() : v.normal();
}

// Every later point equal to an earlier one goes; with `axis` (0 x, 1 y, 2 z) an earlier point
// lying more than 1 beyond a later one along it changes place with it.
void orderChain(Chain& chain, int axis)
{
    // An axis other than 0 and 1 reads z; the value -1 never gets here, because the test of `axis
    // >= 0` below stops first.
    auto along = [axis](const Point3d& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    // An exchange sort: after pass i the point at i has been compared with the ones behind it. A
    // negative axis leaves the order of collection as it is and removes duplicates only.
    for (std::size_t i = 0; i < chain.size(); ++i)
        for (std::size_t j = i + 1; j < chain.size();) {
            // The index stays put after an erase, because the next point has just moved into place
            // j.
            if (chain[j].isEqualTo(chain[i], defaultTol())) {
                chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            // Points within 1 of each other keep the order they were collected in: 100 before 60
            // is exchanged, 100 before 99.5 is not.
            if (axis >= 0 && along(chain[i]) > along(chain[j]) + 1.0)
                std::swap(chain[i], chain[j]);
            ++j;
        }
}

void appendTransformed(Chain chain, const host::geom::Matrix3d& toWorld, ChainList& chains,
                       bool keepShort)
{
    for (Point3d& p : chain)
        p = p.transformedBy(toWorld);
    // The corner walls' length chains are kept even when empty, so their list is never empty and
    // planDimensions goes on to the height chains. A pre-wall's short chains are dropped here, and
    // with no length chain left planDimensions plans nothing at all.
    if (keepShort || chain.size() > 1)
        chains.push_back(std::move(chain));
}

Point3d onPlane(const Point3d& p, const Point3d& origin, const Vector3d& a, const Vector3d& b)
{
    // Two parallel directions, or a zero one, span no plane; the point is then returned where it
    // is.
    const Vector3d normal = a.crossProduct(b);
    if (normal.isZeroLength(defaultTol()))
        return p;
    return p.orthoProject(host::geom::Plane(origin, normal.normal()));
}

// The floor and top of the wall's storey (its key, or the current storey for none), relative to
// the floor in a plan drawing; false when there is no such storey.
bool storeyLevels(const CString& storeyKey, double& floor, double& top)
{
    const auto& storeys = tvxGeschossManager::instance();
    std::optional<tvxGeschossRecord> storey;
    if (!storeyKey.IsEmpty()) {
        storey = storeys.getAtDictkuerzel(storeyKey);
        if (!storey)
            storey = storeys.getAtLayerkuerzel(storeyKey);
    }
    // A key that neither lookup knows also ends at the current storey, just as an empty key does.
    if (!storey)
        storey = storeys.getActSelection();
    if (!storey)
        return false;
    floor = storey->elevation;
    top = storey->elevation + storey->height;
    // Drawing type 0 shifts both levels down by the floor: elevation 2800 and height 2500 give 0
    // and 2500 instead of 2800 and 5300. The difference between them, which storeyHeightOf
    // returns, is the same either way.
    if (app::vars()->getInt("FR3D_ZEICHNUNGSTYP", app::kSaveAnyLevel, INT_MAX) == 0) {
        top -= floor;
        floor = 0.0;
    }
    return true;
}

// The active elements of a list, appended in order.
void appendActive(const construction::ProfileList& profiles, ElementList& out)
{
    // The list receives plain pointers; the profiles stay owned by the construction, so a frame
    // filled from it must not outlive it.
    for (const auto& p : profiles)
        if (p && p->m_active)
            out.push_back(p.get());
}

// Whether the storey's height belongs in a height chain of these frame points (the first is the
// floor): only where it lies within the frame, below its top by more than the 10 by which close
// heights merge, so that the chain still ends at the frame's top. Above a lower frame the chain
// would run on past anything drawn up to a ceiling the plan does not show; the storey's own
// reference dimension beside the wall measures that.
bool storeyReached(const Chain& frame, double storeyHeight)
{
    // Zero is what storeyHeightOf returns when there is no storey, so it must not turn into a
    // point of the chain.
    if (std::abs(storeyHeight) <= 1e-10)
        return false;
    // The search starts at the second point because the first is the floor. A chain holding just
    // the floor leaves the start value in place and gets no storey height. With a top of 2600 a
    // storey of 2500 is taken, one of 2595 is not.
    double top = -DBL_MAX;
    for (std::size_t i = 1; i < frame.size(); ++i)
        top = std::max(top, frame[i].z);
    return top > -DBL_MAX && storeyHeight < top - 10.0;
}

double storeyHeightOf(const walls::CInstwand& wall)
{
    double floor = 0.0;
    double top = 0.0;
    return storeyLevels(wall.storeyId, floor, top) ? top - floor : 0.0;
}

} // namespace

void collectPreWallLengthChains(const PreWallFrame& frame, const Vector3d& viewDir,
                                ChainList& chains)
{
    const Vector3d v = unit(viewDir);
    const Vector3d e = unit(frame.baseEnd - frame.baseStart);
    // For a wall drawn along +X this is (0, -1, 0), the side its front faces. These directions are
    // in drawing coordinates like `viewDir`, while the points collected below are in the
    // construction's own frame until the transformation at the end.
    const Vector3d f = e.crossProduct(kZ);
    const Vector3d g = -f;
    const Vector3d b = -e;
    // With a connected end the axis points are read at index 1 instead of 0, and the front chain
    // leaves out the axes of its first and last profile, keeping just the points 20 beyond them.
    const int end = frame.endSwitch ? 1 : 0;
    auto a = [end](const CIwKonsGeo* x) { return x->getAxisPoint(end); };

    Chain chain;
    int axis = 0;
    bool endwise = true;
    // The branches are tried in order and the first match wins, so an oblique view showing both
    // the front and the start's end gets the front chain. A product of 0.3 admits views up to
    // about 72 degrees off the side's normal. With profiles at 20, 600 and 1180 the chain reads 0,
    // 20, 600, 1180, 1200, or 0, 600, 1200 when an end is connected.
    if (v.isCodirectionalTo(kZ, defaultTol()) || v.dotProduct(f) > 0.3) {
        if (frame.frontFirst) {
            chain.push_back(a(frame.frontFirst) - kX * 20.0);
            if (!frame.endSwitch)
                chain.push_back(a(frame.frontFirst));
        }
        for (const CIwKonsGeo* p : frame.frontVerticals)
            chain.push_back(a(p));
        if (frame.frontLast) {
            if (!frame.endSwitch)
                chain.push_back(a(frame.frontLast));
            chain.push_back(a(frame.frontLast) + kX * 20.0);
        }
    } else if (v.dotProduct(g) > 0.3) {
        if (frame.backFirst) {
            chain.push_back(a(frame.backFirst) - kX * 20.0);
            chain.push_back(a(frame.backFirst));
        }
        for (const CIwKonsGeo* p : frame.backVerticals)
            chain.push_back(a(p));
        if (frame.backLast) {
            chain.push_back(a(frame.backLast));
            chain.push_back(a(frame.backLast) + kX * 20.0);
        }
    } else if (v.dotProduct(b) > 0.3) {
        // Seen from the start's end the chain measures the depth along y, from 20 in front of the
        // front floor rail to 20 behind the back one. With no rail at the back, the first roof or
        // opening rail stands in for it, and failing that the wall's depth itself.
        axis = 1;
        endwise = false;
        if (!frame.frontFloorRails.empty())
            chain.push_back(frame.frontFloorRails.front()->getStartAxisPoint() - kY * 20.0);
        if (!frame.backFloorRails.empty())
            chain.push_back(frame.backFloorRails.front()->getStartAxisPoint() + kY * 20.0);
        else if (!frame.roofAndOpeningRails.empty())
            chain.push_back(frame.roofAndOpeningRails.front()->getStartAxisPoint() + kY * 20.0);
        else
            chain.push_back(Point3d(0.0, frame.depth, 0.0));
    } else {
        // Views from the far end or from below match no branch and add no chain.
        return;
    }
    Chain overall;
    // The outer points are taken before sorting, which relies on the first profile having been
    // collected first and the last one last. The depth chain has two points at most and needs no
    // overall dimension.
    if (endwise && chain.size() > 2)
        overall = {chain.front(), chain.back()};
    // The points are brought onto one line before orderChain runs: its test for equality looks at
    // all three coordinates, so two profiles at the same x but different depths would otherwise
    // both stay and give a dimension of length zero.
    for (Chain* c : {&chain, &overall}) {
        if (c->empty())
            continue;
        const Point3d origin = c->front();
        for (Point3d& p : *c) {
            if (axis == 0)
                p.y = origin.y;
            else
                p.x = origin.x;
            p.z = 0.0;
        }
        orderChain(*c, axis);
    }
    // The transformation comes last, because sorting along x or y means something only in the
    // construction's own frame.
    appendTransformed(std::move(chain), frame.toWorld, chains, false);
    appendTransformed(std::move(overall), frame.toWorld, chains, false);
}

void collectPreWallHeightChains(const PreWallFrame& frame, const Vector3d& viewDir,
                                ChainList& chains)
{
    // The chain starts at the frame's origin, the floor. A floor rail whose lower edge lies there,
    // such as one with its axis at 20, merges into this point below.
    Chain chain{Point3d()};
    if (!frame.frontFloorRails.empty())
        chain.push_back(frame.frontFloorRails.front()->getStartAxisPoint() - kZ * 20.0);
    // The storey's height is inserted ahead of the frame's own heights because the merging below
    // drops the later of two close points: a storey at 2500 and a stiffener at 2495 leave 2500.
    const std::size_t storeyAt = chain.size();
    for (const CIwKonsGeo* s : frame.stiffeners)
        chain.push_back(s->getStartAxisPoint());
    // Both ends of a rail are taken, so a sloping rail contributes both heights, while the equal
    // points of a level one merge. Axis and upper edge lie 20 apart, more than the merging
    // distance, and so both remain.
    for (const CIwKonsGeo* r : frame.roofRails) {
        chain.push_back(r->getStartAxisPoint());
        chain.push_back(r->getStartAxisPoint() + kZ * 20.0);
        chain.push_back(r->getEndAxisPoint());
        chain.push_back(r->getEndAxisPoint() + kZ * 20.0);
    }
    for (std::size_t group = 0; group < frame.openingGroups.size(); ++group)
        for (const CIwKonsGeo* p : frame.openingGroups[group]) {
            chain.push_back(p->getStartAxisPoint());
            // Groups 0 and 2 measure to 20 below the axis, groups 1 and 3 to 20 above it, so the
            // order in which preWallFrameOf fills the four groups matters.
            chain.push_back(p->getStartAxisPoint() + kZ * (group % 2 == 0 ? -20.0 : 20.0));
        }
    if (storeyReached(chain, frame.storeyHeight))
        chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(storeyAt),
                     Point3d(0.0, 0.0, frame.storeyHeight));
    // Seen from the start's side the chain stands at the back, else at the front.
    const Vector3d b = unit(frame.baseStart - frame.baseEnd);
    // A product of zero, as in a view square to the wall, also puts the chain at the back.
    const double y = unit(viewDir).dotProduct(b) >= 0.0 ? frame.depth : 0.0;
    for (Point3d& p : chain) {
        p.x = 0.0;
        p.y = y;
    }
    // Sorting and thinning by height in one pass, with a wider tolerance than orderChain has. Each
    // height is compared with the one kept, not with the one just removed: of 0, 8 and 16 the 8
    // goes and the 16 stays.
    for (std::size_t i = 0; i < chain.size(); ++i)
        for (std::size_t j = i + 1; j < chain.size();) {
            if (std::abs(chain[i].z - chain[j].z) <= 10.0) {
                chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            if (chain[i].z > chain[j].z + 1.0)
                std::swap(chain[i], chain[j]);
            ++j;
        }
    Chain overall;
    // Unlike in the length chains, the outer points are taken after sorting and merging, so they
    // are the lowest and highest, and a chain reduced to two points gets no second dimension
    // repeating it.
    if (chain.size() > 2)
        overall = {chain.front(), chain.back()};
    appendTransformed(std::move(chain), frame.toWorld, chains, false);
    appendTransformed(std::move(overall), frame.toWorld, chains, false);
}

void collectCornerLengthChains(const CornerFrame& frame, const Vector3d& viewDir, ChainList& chains)
{
    const Vector3d v = unit(viewDir);
    // The second test accepts an upward direction of any length, which isTopView alone does not.
    const bool top = isTopView(viewDir) || v == kZ;
    auto start = [](Chain& c, const CIwKonsGeo* x) {
        if (x)
            c.push_back(x->getStartAxisPoint());
    };
    // The points are projected onto a plane through the chain's first point and then dropped to z
    // = 0, so profiles standing at different heights can be measured in plan. An empty chain has
    // no first point and is left alone.
    auto project = [&](Chain& c, int side, const Vector3d& second) {
        if (c.empty())
            return;
        const Point3d origin = c.front();
        for (Point3d& p : c) {
            p = onPlane(p, origin, frame.sideDirection[static_cast<std::size_t>(side)], second);
            p.z = 0.0;
        }
    };
    auto withOverall = [](const Chain& c) {
        return c.size() > 2 ? Chain{c.front(), c.back()} : Chain{};
    };

    Chain a, overallA, bc, overallC, d, overallD;
    // Type 5 is measured along side 2 and across its depth, type 6 along sides 0 and 1. A view
    // showing two of these directions, such as (-1, -1, 1) for type 5, gets both chains, and a
    // view from above gets them too. Other types collect nothing.
    if (frame.type == 5) {
        if (v.y < -kComponentTol || top) {
            start(a, frame.firstOfSide2);
            for (const CIwKonsGeo* p : frame.elementProfiles[2])
                start(a, p);
            start(a, frame.lastOfSide2);
            project(a, 2, frame.sideUp[2]);
            overallA = withOverall(a);
        }
        if (v.x < -kComponentTol || top) {
            start(bc, frame.firstFloorRail);
            // Without a floor rail the corner point stands alone; such a chain is passed on and
            // then skipped by planDimensions for having fewer than two points.
            bc.push_back(frame.cornerPoints[1]);
            // Spanned by side 2's normal and up direction.
            const Point3d origin = bc.front();
            for (Point3d& p : bc) {
                p = onPlane(p, origin, frame.sideNormal[2], frame.sideUp[2]);
                p.z = 0.0;
            }
        }
    } else if (frame.type == 6) {
        if (v.x < -kComponentTol || top) {
            start(bc, frame.meetingOfSides01);
            for (const CIwKonsGeo* p : frame.elementProfiles[0])
                start(bc, p);
            start(bc, frame.farEndOfSide0);
            project(bc, 0, frame.sideUp[0]);
            overallC = withOverall(bc);
        }
        if (v.x > kComponentTol || top) {
            // Collected from the far end towards the meeting point, the way side 1 runs, whereas
            // side 0 is collected away from it. planDimensions derives the side a dimension line
            // goes to from this direction, so reversing a chain would move its line to the other
            // side.
            start(d, frame.farEndOfSide1);
            for (const CIwKonsGeo* p : frame.elementProfiles[1])
                start(d, p);
            start(d, frame.meetingOfSides01);
            project(d, 1, frame.sideNormal[1]);
            overallD = withOverall(d);
        }
    }
    // The axis of -1 keeps the collected order, since the sides need not run along x or y.
    for (Chain* c : {&a, &overallA, &bc, &overallC, &d, &overallD}) {
        orderChain(*c, -1);
        appendTransformed(std::move(*c), frame.toWorld, chains, true);
    }
}

void collectCornerHeightChains(const CornerFrame& frame, const Vector3d& viewDir, ChainList& chains)
{
    const Vector3d v = unit(viewDir);
    if (std::abs(v.x + v.y) <= kComponentTol)
        return;
    // Just the x and y of this point are used: the whole chain stands on one vertical line through
    // it, and the heights come from the profiles.
    Point3d base;
    if (frame.type == 5)
        base = onPlane(frame.cornerPoints[3], frame.cornerPoints[2], frame.sideDirection[2],
                       frame.sideUp[2]);
    else if (frame.type == 6)
        base = frame.cornerPoints[2];
    auto at = [&base](double z) { return Point3d(base.x, base.y, z); };
    Chain chain{at(0.0)};
    for (const CIwKonsGeo* s : frame.stiffeners)
        chain.push_back(at(s->getStartAxisPoint().z));
    if (frame.firstRoofRail) {
        const double z = frame.firstRoofRail->getStartPoint().z;
        chain.push_back(at(z));
        chain.push_back(at(z + 20.0));
    }
    // The chain is not sorted: the storey's height, within the frame, goes before the first
    // height above it.
    if (storeyReached(chain, frame.storeyHeight))
        chain.insert(std::find_if(chain.begin() + 1, chain.end(),
                                  [&frame](const Point3d& q) { return q.z > frame.storeyHeight; }),
                     at(frame.storeyHeight));
    // Nothing sorts this chain, so the overall dimension runs from the floor to the point
    // collected last, which is the one 20 above the roof rail's start when there is a roof rail.
    Chain overall;
    if (chain.size() > 2)
        overall = {chain.front(), chain.back()};
    orderChain(chain, -1);
    orderChain(overall, -1);
    appendTransformed(std::move(chain), frame.toWorld, chains, false);
    appendTransformed(std::move(overall), frame.toWorld, chains, false);
}

std::vector<PlannedDimension> planDimensions(const ChainList& lengthChains,
                                             const ChainList& heightChains, const Vector3d& viewDir,
                                             const Vector3d& sideDirection, double sideDistance,
                                             bool haveStorey, double storeyFloor, double storeyTop)
{
    std::vector<PlannedDimension> planned;
    if (lengthChains.empty())
        return planned;
    const bool top = isTopView(viewDir);
    // Starting from 0 gives the first chain row 1 whichever way the comparison with `previous`
    // turns out.
    int row = 0;
    Vector3d previous;
    auto pairs = [&](const Chain& chain, const Vector3d& offset) {
        using Place = CTvxAlignedDim::ChainPlace;
        // The chain must have at least two points, or this unsigned subtraction wraps around; both
        // loops below check that before calling. Four points give three dimensions, placed First,
        // Inside and Last with the indices 0 to 2, and two points give one that is Single.
        const std::size_t last = chain.size() - 2;
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            planned.push_back({chain[i], chain[i + 1], offset, row,
                               last == 0   ? Place::Single
                               : i == 0    ? Place::First
                               : i == last ? Place::Last
                                           : Place::Inside,
                               static_cast<int>(i)});
    };
    for (const Chain& chain : lengthChains) {
        if (chain.size() < 2)
            continue;
        const Vector3d direction = chain.back() - chain.front();
        // For a chain running along +X the line goes to -Y when seen from above, and to -Z, below
        // the wall, in the other views.
        const Vector3d offset = top ? unit(direction.crossProduct(kZ))
                                    : unit(direction.crossProduct(direction.crossProduct(kZ)));
        // A chain running the same way as the one before it is set one row further out, so an
        // overall dimension lies outside its detailed chain, in row 2 after row 1. A change of
        // direction starts again at row 1.
        row = direction.isCodirectionalTo(previous, defaultTol()) ? row + 1 : 1;
        previous = direction;
        pairs(chain, offset);
    }
    // Seen from above a height shrinks to a point, so neither the height chains nor the storey
    // reference are planned.
    if (top)
        return planned;
    // This is the viewer's left: a view from (0, -1, 0) gives (-1, 0, 0).
    const Vector3d offset = unit(viewDir.crossProduct(kZ));
    for (std::size_t c = 0; c < heightChains.size(); ++c) {
        const Chain& chain = heightChains[c];
        if (chain.size() < 2)
            continue;
        row = kZ.isCodirectionalTo(previous, defaultTol()) ? row + 1 : 1;
        previous = kZ;
        pairs(chain, offset);
        // The storey reference belongs to the first height chain alone; if that one is too short
        // and skipped, no later chain takes the reference over.
        if (c != 0 || !haveStorey)
            continue;
        double lowest = DBL_MAX;
        for (const Point3d& p : chain)
            lowest = std::min(lowest, p.z);
        // A wall standing wholly above the storey is not measured against it.
        if (lowest > storeyTop)
            continue;
        // The reference measures the storey from floor to ceiling, beside the wall.
        const double h = storeyTop - storeyFloor;
        // The reference starts at the height of the chain's first point, not at the storey's floor
        // level, and rises by the storey's height. It stands `sideDistance` along the wall from
        // there, with its line turned to the side opposite the height chains, in the same row.
        const Vector3d side = unit(sideDirection) * sideDistance;
        const Point3d from = chain.front() + kZ * h + side;
        planned.push_back({from, chain.front() + side, -offset, row});
    }
    return planned;
}

PreWallFrame preWallFrameOf(construction::CVwKonstruktion& construction)
{
    PreWallFrame frame;
    frame.toWorld = construction.m_toWorld;
    // Without a wall the points, depth and storey height keep their defaults, while the profiles
    // below are still read.
    if (const walls::CVorwand* wall = construction.m_vorwand) {
        frame.baseStart = wall->startPoint;
        frame.baseEnd = wall->endPoint;
        frame.length = wall->length;
        frame.depth = wall->depth;
        frame.endSwitch = wall->endCladded[0] != 0 || wall->endCladded[1] != 0;
        frame.storeyHeight = storeyHeightOf(*wall);
    }
    // The end profiles are taken whether active or not and may be null, which the collecting
    // functions check; the lists below hold active elements only.
    frame.frontFirst = construction.m_endProfiles[0][0].get();
    frame.frontLast = construction.m_endProfiles[0][1].get();
    frame.backFirst = construction.m_endProfiles[1][0].get();
    frame.backLast = construction.m_endProfiles[1][1].get();
    appendActive(construction.m_rails[0][0], frame.frontFloorRails);
    appendActive(construction.m_rails[1][0], frame.backFloorRails);
    appendActive(construction.m_rails[0][1], frame.roofRails);
    appendActive(construction.m_rails[1][1], frame.roofAndOpeningRails);
    appendActive(construction.m_vProfs[0], frame.frontVerticals);
    appendActive(construction.m_vProfs[1], frame.backVerticals);
    // Three sources share one list; their order does not matter, because
    // collectPreWallHeightChains sorts by height.
    appendActive(construction.m_zwaOnVProfs, frame.stiffeners);
    appendActive(construction.m_zwaProfs, frame.stiffeners);
    appendActive(construction.m_zwaRoofSide, frame.stiffeners);
    appendActive(construction.m_openingBack[0], frame.openingGroups[0]);
    appendActive(construction.m_openingBack[1], frame.openingGroups[1]);
    appendActive(construction.m_openingBackRail[0], frame.openingGroups[2]);
    appendActive(construction.m_openingBackRail[1], frame.openingGroups[3]);
    return frame;
}

CornerFrame cornerFrameOf(construction::CEwKonstruktion& construction)
{
    CornerFrame frame;
    frame.toWorld = construction.m_toWorld;
    if (walls::CEcke* wall = construction.m_ecke) {
        frame.type = wall->wallType;
        for (int s = 0; s < 3; ++s) {
            const auto i = static_cast<std::size_t>(s);
            (void)wall->getSideAxes(s, frame.sideDirection[i], frame.sideNormal[i],
                                    frame.sideUp[i]);
        }
        // A net with fewer than four vertices leaves the remaining corner points at their defaults
        // rather than being read past its end.
        for (int i = 1; i < 4 && i < wall->net.vertexCount(); ++i)
            frame.cornerPoints[static_cast<std::size_t>(i)] = wall->net.vertex(i);
        frame.storeyHeight = storeyHeightOf(*wall);
    }
    frame.firstFloorRail = construction::CEwKonstruktion::firstProfile(construction.m_floor[2]);
    frame.firstRoofRail = construction::CEwKonstruktion::firstProfile(construction.m_roof[2]);
    // Side 0 runs from corner 1 (where side 1 ends) to corner 3, side 1 from corner 2 to corner 1,
    // side 2 from corner 3 to corner 2.
    frame.meetingOfSides01 = construction.m_startProf[0] ? construction.m_startProf[0].get()
                                                         : construction.m_endProf[1].get();
    frame.farEndOfSide0 = construction.m_endProf[0].get();
    frame.farEndOfSide1 = construction.m_startProf[1].get();
    frame.firstOfSide2 = construction.m_startProf[2].get();
    frame.lastOfSide2 = construction.m_endProf[2].get();
    for (std::size_t s = 0; s < 3; ++s)
        appendActive(construction.m_vProfs[s], frame.elementProfiles[s]);
    appendActive(construction.m_stiffeners2, frame.stiffeners);
    return frame;
}

namespace {

// Annotation sizes at the drawing's scale.
TarvexDim::Sizes dimensionSizes()
{
    double scale = app::vars()->getDouble("MASSSTAB", app::kSaveAnyLevel, DBL_MAX);
    double unit = app::vars()->getDouble(app::kDrawingUnitKey, app::kSaveAnyLevel, DBL_MAX);
    // DBL_MAX is the default handed to getDouble, so it is rejected along with zero, negative and
    // non-finite values. The fallbacks of 50 and 1 give sizes of 125 and 400.
    if (!std::isfinite(scale) || scale <= 0.0 || scale == DBL_MAX)
        scale = 50.0;
    if (!std::isfinite(unit) || unit <= 0.0 || unit == DBL_MAX)
        unit = 1.0;
    return {2.5 * scale * unit, 8.0 * scale * unit};
}

} // namespace

std::vector<PlannedDimension> planWallDimensions(host::db::ObjectId entity, const Vector3d& viewDir,
                                                 CString* layer)
{
    // This object has to live until the chains are collected, because the frames below point into
    // its profiles.
    std::unique_ptr<construction::CIwKonstruktion> built =
        construction::getKonstruktionOfEntity(entity, false);
    if (!built)
        return {};
    walls::CInstwand* wall = built->getInstwand();
    if (!wall)
        return {};
    // The name is composed before it is known whether any dimension results. If the construction
    // fails, `layer` stays as the caller passed it and the list is empty.
    if (layer)
        wall->getLayerName(*layer, "S", "BEMASSEN", true);

    ChainList lengths;
    ChainList heights;
    Vector3d side;
    double sideDistance = 0.0;
    if (construction::CVwKonstruktion* preWall = built->asVwKonstruktion()) {
        const PreWallFrame frame = preWallFrameOf(*preWall);
        collectPreWallLengthChains(frame, viewDir, lengths);
        if (!isTopView(viewDir))
            collectPreWallHeightChains(frame, viewDir, heights);
        side = unit(frame.baseEnd - frame.baseStart);
        // The storey reference stands 10 beyond the wall's far end; a corner wall's stands 60
        // beyond the distance between its corners 3 and 2.
        sideDistance = frame.length + 10.0;
    } else if (auto* corner = dynamic_cast<construction::CEwKonstruktion*>(built.get())) {
        const CornerFrame frame = cornerFrameOf(*corner);
        collectCornerLengthChains(frame, viewDir, lengths);
        if (!isTopView(viewDir))
            collectCornerHeightChains(frame, viewDir, heights);
        const Vector3d between = frame.cornerPoints[2] - frame.cornerPoints[3];
        side = unit(between);
        sideDistance = between.length() + 50.0 + 10.0;
    } else {
        return {};
    }
    double floor = 0.0;
    double top = 0.0;
    // The empty key asks for the current storey. The storey height inside the height chains comes
    // from the wall's own storey through storeyHeightOf, so the two can differ.
    const bool haveStorey = storeyLevels(CString(), floor, top);
    return planDimensions(lengths, heights, viewDir, side, sideDistance, haveStorey, floor, top);
}

int dimensionWall(host::db::ObjectId viewport, host::db::ObjectId entity, const Vector3d& viewDir)
{
    CString layer;
    const std::vector<PlannedDimension> planned = planWallDimensions(entity, viewDir, &layer);
    const TarvexDim::Sizes sizes = dimensionSizes();
    int made = 0;
    for (const PlannedDimension& d : planned) {
        CTvxAlignedDim record;
        record.first = d.first;
        record.second = d.second;
        record.offsetDirection = d.offsetDirection;
        // Each text is rounded to a whole number on its own, so the parts need not add up to the
        // overall text: three times 333.4 reads 333 each, the overall 1000.
        record.text.Format("%.0f", d.first.distanceTo(d.second));
        record.place = d.place;
        record.index = d.index;
        const host::db::ObjectId id =
            TarvexDim::FromAlignedDim(record, entity, viewport, d.row, viewDir, sizes);
        // A dimension that could not be made is left out of the count, and the others are still
        // drawn.
        if (id.isNull())
            continue;
        tvxLayerUtil::setLayername(id, layer);
        ++made;
    }
    return made;
}

int dimensionWall(host::db::ObjectId viewport, host::db::ObjectId entity)
{
    // Model space is seen from above; a viewport looks along its own direction.
    Vector3d view = kZ;
    // The direction is brought to unit length because isTopView compares it with the unit Z axis.
    // A null or unopenable viewport keeps the view from above.
    if (host::db::ObjectPtr<host::db::Viewport> vp(viewport); !viewport.isNull() && vp.ok())
        view = vp->viewDirection().normal();
    return dimensionWall(viewport, entity, view);
}

// BP_DimWall: dimensions a picked wall in the current view.
void dimWallCommand()
{
    // The wall is dimensioned with a null viewport, hence as seen from above: it gets its length
    // chains but no heights. A cancelled or failed pick ends the command without drawing.
    host::db::ads_name picked{};
    host::db::ads_point point{};
    const CString prompt = app::translate("\nInstallationswand wählen: ");
    if (walls::pickWallPart(prompt.GetString(), picked, point) != host::db::RTNORM)
        return;
    host::db::ObjectId entity;
    if (host::db::acdbGetObjectId(entity, picked) != 0)
        return;
    (void)dimensionWall(host::db::ObjectId(), entity);
}

} // namespace bathsuite::outputs
