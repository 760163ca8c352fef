// The solid modelling on the kernel (OpenCASCADE): the only sources that include its headers. The
// host loads this library when the modeller first needs it.

#include "platform/modeler/ShapeKernel.h"

#include <BOPAlgo_MakerVolume.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeAnalysis_Shell.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

// Implements the modeller's ShapeKernel interface on OpenCASCADE, holding one TopoDS_Shape behind
// each surface or solid. The kernel object has no state: its methods take the wrappers, reach
// their shapes through shapeOf and pass them to the free functions of the unnamed namespace.
// Extruding, building from surfaces and loading meet in modelerSolidOfFaces, which sews loose
// faces into a closed solid facing outwards. Booleans, slicing and sculpting work on finished
// shapes and merge what they produce. An operation that changes a wrapper works in locals first
// and stores its result at the end, so a false return leaves the wrapper with its old shape.
struct modeler::Shape {
    TopoDS_Shape shape;
};

namespace solidkernel {

namespace {

using modeler::Extents3d;
using modeler::kModelerMaxCoordinate;
using modeler::Matrix3d;
using modeler::Plane;
using modeler::Point3d;
using modeler::Region;
using modeler::Shape;
using modeler::ShapeAccess;
using modeler::Solid3d;
using modeler::Surface;
using modeler::Vector3d;
using modeler::withinReach;

// The shapeOf overloads hand out a reference to the wrapper's own shape, not a copy, so assigning
// to the result replaces what the surface or solid holds.
TopoDS_Shape& shapeOf(Surface& surface)
{
    return ShapeAccess::of(surface).shape;
}
const TopoDS_Shape& shapeOf(const Surface& surface)
{
    return ShapeAccess::of(surface).shape;
}
TopoDS_Shape& shapeOf(Solid3d& solid)
{
    return ShapeAccess::of(solid).shape;
}
const TopoDS_Shape& shapeOf(const Solid3d& solid)
{
    return ShapeAccess::of(solid).shape;
}

gp_Pnt modelerPnt(const Point3d& p)
{
    return gp_Pnt(p.x, p.y, p.z);
}
Point3d modelerPoint(const gp_Pnt& p)
{
    return Point3d(p.X(), p.Y(), p.Z());
}

// A boolean with an empty result gives a compound that is not null but holds nothing, so a null
// test alone does not tell whether there is a body. The explorer searches at every depth and finds
// a solid inside a compound as well.
bool modelerHasSolid(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TopExp_Explorer ex(shape, TopAbs_SOLID);
    return ex.More();
}

// Used on boolean results and sculpting input, where a shape that is not null may still be without
// faces.
bool modelerHasFace(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TopExp_Explorer ex(shape, TopAbs_FACE);
    return ex.More();
}

// The polygon closes itself, so the loop lists each corner once and does not repeat the first at
// its end. When no wire could be built, Wire() throws a Standard_Failure, which the building
// methods above this helper catch.
TopoDS_Wire modelerWire(const std::vector<Point3d>& loop)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const Point3d& p : loop)
        polygon.Add(modelerPnt(p));
    polygon.Close();
    return polygon.Wire();
}

// Coplanar faces and collinear edges merged, so that unions stay as simple as their parts.
TopoDS_Shape modelerUnified(const TopoDS_Shape& shape)
{
    // The flags ask for merged edges and merged faces but leave B-spline curves unjoined. Two
    // boxes set end to end thus come out with four long sides instead of eight short ones.
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.Build();
    return unify.Shape();
}

// Any operation other than unite and subtract is taken as an intersection. The result is written
// only on success, but true does not mean that something is left: two solids apart intersect to an
// empty compound, so callers test with modelerHasSolid afterwards.
bool modelerBoolean(Solid3d::BoolOp op, const TopoDS_Shape& a, const TopoDS_Shape& b,
                    TopoDS_Shape& result)
{
    try {
        if (op == Solid3d::BoolOp::kUnite) {
            BRepAlgoAPI_Fuse fuse(a, b);
            if (!fuse.IsDone() || fuse.HasErrors())
                return false;
            result = modelerUnified(fuse.Shape());
        } else if (op == Solid3d::BoolOp::kSubtract) {
            BRepAlgoAPI_Cut cut(a, b);
            if (!cut.IsDone() || cut.HasErrors())
                return false;
            result = modelerUnified(cut.Shape());
        } else {
            BRepAlgoAPI_Common common(a, b);
            if (!common.IsDone() || common.HasErrors())
                return false;
            result = modelerUnified(common.Shape());
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// One loop per wire, made of the point where each edge starts, in the order the wire is walked.
// The end of an edge is left out because the next edge starts there: a rectangle gives four
// points. A curved edge leaves only its starting point, so the loops describe the outline fully
// just for straight edges.
std::vector<std::vector<Point3d>> modelerWireLoops(const TopoDS_Shape& shape)
{
    std::vector<std::vector<Point3d>> loops;
    for (TopExp_Explorer ex(shape, TopAbs_WIRE); ex.More(); ex.Next()) {
        std::vector<Point3d> loop;
        for (BRepTools_WireExplorer w(TopoDS::Wire(ex.Current())); w.More(); w.Next()) {
            const BRepAdaptor_Curve curve(w.Current());
            // A reversed edge is walked against its curve, so it starts at the curve's last
            // parameter. Taking the first parameter for all edges would repeat some corners and
            // lose others.
            const bool forward = w.Current().Orientation() != TopAbs_REVERSED;
            loop.push_back(modelerPoint(
                curve.Value(forward ? curve.FirstParameter() : curve.LastParameter())));
        }
        if (!loop.empty())
            loops.push_back(std::move(loop));
    }
    return loops;
}

// --- Triangulation for showing -------------------------------------------------------------
// Each face is triangulated in its parameter plane: its loops sampled there (straight edges by
// their ends), the holes bridged into the outer loop and the polygon cut into ears; the corners
// are then put on the surface.

struct ModelerUv {
    // Coordinates in the face's parameter plane. On a curved surface they are not lengths in
    // space, so they serve for sidedness and order, and the points must go through the surface
    // before they are shown.
    double u;
    double v;
};

// Twice the signed area of the triangle o, a, b: positive when it turns anticlockwise, zero when
// the points are in line. For (0,0), (1,0), (0,1) it gives 1.
double modelerCross(const ModelerUv& o, const ModelerUv& a, const ModelerUv& b)
{
    return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u);
}

// Signed area by the shoelace sum, positive for an anticlockwise loop. The unit square walked
// (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; walked the other way it gives -1. The callers
// use the sign to set the direction of a loop.
double modelerLoopArea(const std::vector<ModelerUv>& loop)
{
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const ModelerUv& p = loop[i];
        const ModelerUv& q = loop[(i + 1) % loop.size()];
        a += p.u * q.v - q.u * p.v;
    }
    return a / 2;
}

// True only when each segment's ends lie strictly on opposite sides of the other. Touching at an
// end or lying in line gives a zero and does not count, which bridging relies on: a bridge starts
// and ends at corners of the very edges it is tested against.
bool modelerSegmentsCross(const ModelerUv& a, const ModelerUv& b, const ModelerUv& c,
                          const ModelerUv& d)
{
    const double d1 = modelerCross(a, b, c);
    const double d2 = modelerCross(a, b, d);
    const double d3 = modelerCross(c, d, a);
    const double d4 = modelerCross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Samples the wire in walking order, each edge giving its start and inner points but not its end,
// which the next edge supplies. The loop is therefore closed without a repeated point.
std::vector<ModelerUv> modelerSampleWire(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<ModelerUv> loop;
    for (BRepTools_WireExplorer w(wire, face); w.More(); w.Next()) {
        const TopoDS_Edge& edge = w.Current();
        const BRepAdaptor_Curve2d pcurve(edge, face);
        // Straightness is judged by the curve in space, not by the one in the parameter plane. A
        // circle round a cylinder is a straight line in the parameters, yet it needs its 24 steps
        // to follow the surface.
        const bool straight = BRepAdaptor_Curve(edge).GetType() == GeomAbs_Line;
        const int steps = straight ? 1 : 24;
        double t0 = pcurve.FirstParameter();
        double t1 = pcurve.LastParameter();
        // With the parameters swapped a reversed edge is sampled from its last parameter to its
        // first, so its points follow the direction of the wire.
        if (edge.Orientation() == TopAbs_REVERSED)
            std::swap(t0, t1);
        for (int i = 0; i < steps; ++i) {
            const gp_Pnt2d p = pcurve.Value(t0 + (t1 - t0) * i / steps);
            loop.push_back({p.X(), p.Y()});
        }
    }
    return loop;
}

// The holes joined to the outer loop by a cut to the nearest outer corner that sees them.
std::vector<ModelerUv> modelerBridgeHoles(std::vector<ModelerUv> outer,
                                          std::vector<std::vector<ModelerUv>> holes)
{
    // The hole reaching furthest along u is joined first. Its corners then belong to the outer
    // loop and can take the bridge of a hole further back: with holes reaching to u = 8 and u = 3,
    // the second may be bridged to a corner of the first.
    std::sort(holes.begin(), holes.end(), [](const auto& a, const auto& b) {
        auto maxU = [](const std::vector<ModelerUv>& l) {
            double m = -1e300;
            for (const ModelerUv& p : l)
                m = std::max(m, p.u);
            return m;
        };
        return maxU(a) > maxU(b);
    });
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const std::vector<ModelerUv>& hole = holes[h];
        // The bridge leaves the hole at its corner with the largest u; among equals the first is
        // kept.
        std::size_t m = 0;
        for (std::size_t i = 1; i < hole.size(); ++i)
            if (hole[i].u > hole[m].u)
                m = i;
        // An index one past the end stands for "no corner found yet" and is tested after the
        // search.
        std::size_t best = outer.size();
        double bestDist = 1e300;
        for (std::size_t i = 0; i < outer.size(); ++i) {
            const double du = outer[i].u - hole[m].u;
            const double dv = outer[i].v - hole[m].v;
            const double dist = du * du + dv * dv;
            // The cheap distance test comes first, so the crossing tests run only for corners that
            // would improve on the best one. Of two equally near corners the earlier wins.
            if (dist >= bestDist)
                continue;
            bool blocked = false;
            // The bridge must cross neither the outer loop, which by now contains the holes
            // already joined, nor any hole still waiting. The second test starts at h so that the
            // hole's own edges are checked as well.
            for (std::size_t j = 0; j < outer.size() && !blocked; ++j)
                blocked = modelerSegmentsCross(hole[m], outer[i], outer[j],
                                               outer[(j + 1) % outer.size()]);
            for (std::size_t k = h; k < holes.size() && !blocked; ++k)
                for (std::size_t j = 0; j < holes[k].size() && !blocked; ++j)
                    blocked = modelerSegmentsCross(hole[m], outer[i], holes[k][j],
                                                   holes[k][(j + 1) % holes[k].size()]);
            if (!blocked) {
                best = i;
                bestDist = dist;
            }
        }
        if (best == outer.size())
            continue; // no corner sees the hole: it is left out of the picture
        // The new loop runs along the outer one to the chosen corner, once round the hole from m
        // back to m, and on from the same outer corner. Both ends of the bridge appear twice, so
        // the loop grows by the hole's corners plus two: an outer square with a square hole
        // becomes 4 + 4 + 2 = 10 corners. The hole must run clockwise against an anticlockwise
        // outer loop, or the joined polygon would cross over itself.
        std::vector<ModelerUv> joined(outer.begin(), outer.begin() + static_cast<long>(best) + 1);
        for (std::size_t i = 0; i <= hole.size(); ++i)
            joined.push_back(hole[(m + i) % hole.size()]);
        joined.insert(joined.end(), outer.begin() + static_cast<long>(best), outer.end());
        outer = std::move(joined);
    }
    return outer;
}

// Ear clipping of an anticlockwise polygon; indices into the polygon.
void modelerClipEars(const std::vector<ModelerUv>& poly, std::vector<std::array<int, 3>>& out)
{
    std::vector<int> idx(poly.size());
    for (std::size_t i = 0; i < poly.size(); ++i)
        idx[i] = static_cast<int>(i);
    std::size_t guard = 0;
    // Each pass either takes away a corner or returns, so the loop ends by itself; the guard is a
    // second limit on the number of passes.
    while (idx.size() > 3 && guard < 4 * poly.size() * poly.size()) {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const int ia = idx[(i + idx.size() - 1) % idx.size()];
            const int ib = idx[i];
            const int ic = idx[(i + 1) % idx.size()];
            const ModelerUv& a = poly[static_cast<std::size_t>(ia)];
            const ModelerUv& b = poly[static_cast<std::size_t>(ib)];
            const ModelerUv& c = poly[static_cast<std::size_t>(ic)];
            // A corner that turns right or lies in line with its neighbours is no ear. It may
            // become one later, when a neighbour has been clipped.
            if (modelerCross(a, b, c) <= 0)
                continue;
            bool inside = false;
            for (int j : idx) {
                const ModelerUv& p = poly[static_cast<std::size_t>(j)];
                // A bridged loop holds some corners twice. The twin of an ear's corner lies
                // exactly on it and would block that ear, so points equal to a corner are skipped
                // as well as the corners themselves. Exact comparison is enough because the twins
                // are copies.
                if (j == ia || j == ib || j == ic || (p.u == a.u && p.v == a.v) ||
                    (p.u == b.u && p.v == b.v) || (p.u == c.u && p.v == c.v))
                    continue;
                // A point on the ear's border counts as inside, so no ear is cut whose edge would
                // run through another corner.
                if (modelerCross(a, b, p) >= 0 && modelerCross(b, c, p) >= 0 &&
                    modelerCross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside)
                continue;
            out.push_back({ia, ib, ic});
            // Only the middle corner goes; its neighbours are now adjacent. The positions behind
            // it have shifted, so the search starts again from the front.
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Left with a loop that has no ear (rounding): fan out what remains.
            for (std::size_t i = 1; i + 1 < idx.size(); ++i)
                out.push_back({idx[0], idx[i], idx[i + 1]});
            return;
        }
    }
    if (idx.size() == 3)
        out.push_back({idx[0], idx[1], idx[2]});
}

// Appends the face's corners and triangles to what earlier faces left in the two lists. Corners
// are not shared between faces, so an edge between two faces has its points in both. A face
// without an outer wire, or with fewer than three sampled points, adds nothing.
void modelerTriangulateFace(const TopoDS_Face& face, std::vector<Point3d>& vertices,
                            std::vector<std::array<int, 3>>& triangles)
{
    const TopoDS_Wire outerWire = BRepTools::OuterWire(face);
    if (outerWire.IsNull())
        return;
    std::vector<ModelerUv> outer = modelerSampleWire(outerWire, face);
    std::vector<std::vector<ModelerUv>> holes;
    for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) {
        // IsSame ignores orientation, so the outer wire is recognised even if the explorer returns
        // it turned round.
        if (ex.Current().IsSame(outerWire))
            continue;
        std::vector<ModelerUv> hole = modelerSampleWire(TopoDS::Wire(ex.Current()), face);
        if (hole.size() < 3)
            continue;
        // Holes are turned clockwise, against the outer loop, as the splice in modelerBridgeHoles
        // needs.
        if (modelerLoopArea(hole) > 0)
            std::reverse(hole.begin(), hole.end());
        holes.push_back(std::move(hole));
    }
    if (outer.size() < 3)
        return;
    // The outer loop is turned anticlockwise because modelerClipEars accepts only left turns as
    // ears.
    if (modelerLoopArea(outer) < 0)
        std::reverse(outer.begin(), outer.end());
    const std::vector<ModelerUv> poly = modelerBridgeHoles(std::move(outer), std::move(holes));
    std::vector<std::array<int, 3>> ears;
    modelerClipEars(poly, ears);
    const BRepAdaptor_Surface surface(face, Standard_False);
    // The triangles of a face index its own polygon from zero, so they are shifted by the number
    // of vertices already there: with 12 present, triangle 0, 1, 2 becomes 12, 13, 14.
    const int base = static_cast<int>(vertices.size());
    for (const ModelerUv& p : poly)
        vertices.push_back(modelerPoint(surface.Value(p.u, p.v)));
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (auto t : ears) {
        // A triangle that is anticlockwise in the parameters faces along the surface's own normal.
        // A reversed face looks the other way, so two corners change places and 0, 1, 2 becomes 0,
        // 2, 1.
        if (reversed)
            std::swap(t[1], t[2]);
        triangles.push_back({base + t[0], base + t[1], base + t[2]});
    }
}

// Edges on plane faces get their curves in the face's parameters once: without them the kernel
// works them out again at every query, which makes booleans and unions of larger bodies slow.
void modelerAddPlaneCurves(const TopoDS_Shape& shape)
{
    // The work goes face by face because such a curve belongs to an edge together with one face;
    // an edge between two faces is visited under each of them. The curves are stored in the edges
    // themselves, so the shape passed in gains them although it is const.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
        TopTools_ListOfShape edges;
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            edges.Append(e.Current());
        BRepLib::BuildPCurveForEdgesOnPlane(edges, TopoDS::Face(f.Current()));
    }
}

// A shell of faces made into a solid facing outwards; null when the faces do not close.
TopoDS_Shape modelerSolidOfFaces(const std::vector<TopoDS_Shape>& faces, double tolerance)
{
    // Edges of neighbouring faces closer than the tolerance become one shared edge. Too small a
    // value leaves gaps, while one near the length of an edge could join edges that belong apart.
    BRepBuilderAPI_Sewing sewing(tolerance);
    for (const TopoDS_Shape& face : faces)
        sewing.Add(face);
    sewing.Perform();
    // Only the first shell found goes into the solid. If the faces did not join into a shell at
    // all, the result is null.
    TopExp_Explorer shells(sewing.SewedShape(), TopAbs_SHELL);
    if (!shells.More())
        return {};
    const TopoDS_Shell shell = TopoDS::Shell(shells.Current());
    ShapeAnalysis_Shell check;
    check.LoadShells(shell);
    // The second argument makes the check record free edges, those with a face on one side only;
    // without it the test below would have nothing to go by. A box without its lid has four and is
    // refused here.
    check.CheckOrientedShells(shell, Standard_True);
    if (check.HasFreeEdges())
        return {};
    BRepBuilderAPI_MakeSolid make(shell);
    if (!make.IsDone())
        return {};
    TopoDS_Shape made = make.Solid();
    GProp_GProps props;
    // With no density set the mass is the signed volume: positive when the faces look outwards. A
    // unit cube turned inside out gives -1 and is reversed below, while a closed shell that
    // encloses nothing gives 0 and is refused.
    BRepGProp::VolumeProperties(made, props);
    if (std::fabs(props.Mass()) <= 0)
        return {};
    if (props.Mass() < 0)
        made.Reverse();
    modelerAddPlaneCurves(made);
    return made;
}

// The region's loops swept along the path: bottom and top faces and one side face per edge.
TopoDS_Shape modelerPrism(const Region& region, const Vector3d& path)
{
    std::vector<TopoDS_Shape> faces;
    const Vector3d& n = region.normal();
    const Matrix3d move = Matrix3d::translation(path);
    // Pass 0 makes the face at the region, pass 1 the same face moved along the path. Both get the
    // region's normal; which way they must look in the solid is settled later by the sewing and
    // the sign of the volume.
    for (int end = 0; end < 2; ++end) {
        // The loop is taken by value, so moving its points leaves the region unchanged.
        auto loopAt = [&](std::vector<Point3d> loop) {
            if (end == 1)
                for (Point3d& p : loop)
                    p.transformBy(move);
            return modelerWire(loop);
        };
        // The plane has to contain the loop, so for the far end its origin moves along with the
        // points.
        const Point3d origin = region.stretchPoints().front() + (end == 1 ? path : Vector3d());
        BRepBuilderAPI_MakeFace make(gp_Pln(modelerPnt(origin), gp_Dir(n.x, n.y, n.z)),
                                     loopAt(region.stretchPoints()));
        for (const auto& hole : region.holes())
            make.Add(loopAt(hole));
        if (!make.IsDone())
            return {};
        faces.push_back(make.Face());
    }
    // Adds a four-cornered face for each edge, the closing edge from last point to first included.
    // A square region with a triangular hole gives 2 end faces and 4 + 3 sides, nine in all. These
    // edges coincide with those of the end faces, which lets the sewing close the body.
    auto sides = [&](const std::vector<Point3d>& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point3d& a = loop[i];
            const Point3d& b = loop[(i + 1) % loop.size()];
            BRepBuilderAPI_MakePolygon quad(modelerPnt(a), modelerPnt(b), modelerPnt(b + path),
                                            modelerPnt(a + path), Standard_True);
            // The flag accepts plane faces only. The corners a, b, b + path, a + path form a
            // parallelogram, which is always plane.
            BRepBuilderAPI_MakeFace face(quad.Wire(), Standard_True);
            if (!face.IsDone())
                return false;
            faces.push_back(face.Face());
        }
        return true;
    };
    if (!sides(region.stretchPoints()))
        return {};
    for (const auto& hole : region.holes())
        if (!sides(hole))
            return {};
    // The joining tolerance follows the larger of the path's length and the outline's furthest
    // point from its first. At a size of 10,000 it is 1e-5; up to a size of 100 the floor of 1e-7
    // applies.
    double size = path.length();
    for (const Point3d& p : region.stretchPoints())
        size = std::max(size, (p - region.stretchPoints().front()).length());
    return modelerSolidOfFaces(faces, std::max(1e-7, size * 1e-9));
}

// The triangles of all the shape's faces; false when there are none.
bool modelerTriangulate(const TopoDS_Shape& shape, std::vector<Point3d>& vertices,
                        std::vector<std::array<int, 3>>& triangles)
{
    // The lists are refilled from scratch. When the kernel fails part way they may hold the faces
    // done before that, so the return value decides whether they are usable.
    vertices.clear();
    triangles.clear();
    try {
        for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
            modelerTriangulateFace(TopoDS::Face(ex.Current()), vertices, triangles);
        return !triangles.empty();
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The shape moved by the matrix: a copy of its geometry, so that shapes sharing it stay put.
bool modelerTransform(TopoDS_Shape& shape, const Matrix3d& m)
{
    // Nothing to move counts as success, so an empty surface or solid can be transformed without a
    // special case.
    if (shape.IsNull())
        return true;
    try {
        // gp_Trsf can hold only rotation, mirroring, uniform scale and a move, and it keeps planes
        // and lines what they are. Anything else, such as a stretch by 2 along x alone, needs the
        // general transformation, which rewrites the geometry as B-splines.
        if (m.isUniScaledOrtho()) {
            gp_Trsf t;
            t.SetValues(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3),
                        m(2, 0), m(2, 1), m(2, 2), m(2, 3));
            shape = BRepBuilderAPI_Transform(shape, t, Standard_True).Shape();
        } else {
            gp_GTrsf t;
            // The kernel counts rows and columns from 1 and keeps the move in column 4, so m(0, 3)
            // goes to (1, 4).
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    t.SetValue(r + 1, c + 1, m(r, c));
                t.SetValue(r + 1, 4, m(r, 3));
            }
            shape = BRepBuilderAPI_GTransform(shape, t, Standard_True).Shape();
        }
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The exact shape is kept in a format of our own rather than the kernel's: the kernel's readers
// trust the counts in their data, and a drawing from elsewhere could make them reserve any amount
// of memory. Every solid made here is bounded by planar faces with straight edges, so its faces'
// loops are all of it: "TVX-POLYHEDRON 1", then per face "F" and its loop count, per loop "L" and
// its point count, then the points, the outer loop first.

constexpr std::string_view kPolyhedronMark = "TVX-POLYHEDRON 1";

// Seventeen significant digits bring a double back exactly. A number takes at most 24 characters,
// so a line needs at most 75 with its spaces and line end and fits the buffer; modelerPointLine's
// limit of 90 leaves room for it too.
void modelerWritePoint(std::ostringstream& out, const Point3d& p)
{
    char line[96];
    std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    out << line;
}

// The next line of the data (without its end), false at the end.
bool modelerNextLine(std::string_view& data, std::string_view& line)
{
    // Both views are moved along the same text and nothing is copied, so a line is valid as long
    // as the text behind the data is.
    if (data.empty())
        return false;
    // A last line without a line end is still returned: "a\nb" gives "a", then "b", then false. A
    // line end at the very end of the data does not produce an extra empty line.
    const std::size_t end = data.find('\n');
    line = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    return true;
}

// Reads a line such as "F 2": the tag, one space and a number that fills the rest of the line. The
// count is set only on success.
bool modelerCountLine(std::string_view& data, char tag, std::size_t& count)
{
    std::string_view line;
    if (!modelerNextLine(data, line) || line.size() < 3 || line[0] != tag || line[1] != ' ')
        return false;
    // The view has no terminating zero, which strtoull needs, so the digits are copied first.
    const std::string text(line.substr(2));
    char* end = nullptr;
    // A number too large for the type comes back as the largest value, and "-1" wraps round to it,
    // so both fall to the size test below. That test works because each further line takes at
    // least two bytes: with 100 bytes left, a count above 50 is refused. Callers can therefore
    // size their vectors by the count.
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    // A count larger than the lines that are left cannot be right.
    if (end == text.c_str() || *end != '\0' || n > data.size() / 2)
        return false;
    count = static_cast<std::size_t>(n);
    return true;
}

// Reads exactly three numbers. Overlong lines are refused before they are copied, and p is set
// before the check for trailing text, so it is meaningful only when the result is true.
bool modelerPointLine(std::string_view& data, Point3d& p)
{
    std::string_view line;
    if (!modelerNextLine(data, line) || line.size() > 90)
        return false;
    const std::string text(line);
    char* end = nullptr;
    double v[3];
    const char* at = text.c_str();
    for (double& c : v) {
        c = std::strtod(at, &end);
        // strtod also reads "inf" and "nan", hence the test for finite values. An unmoved end
        // pointer means that there was no number, as on a line with two values.
        if (end == at || !std::isfinite(c) || std::fabs(c) > kModelerMaxCoordinate)
            return false;
        at = end;
    }
    p = Point3d(v[0], v[1], v[2]);
    return *end == '\0';
}

// Whether no edge of the faces lies in more loops than where two solids meet. The kernel's joining
// tries the faces of each such edge in every combination: a dozen copies of one face kept it busy
// for minutes. Points are compared on the joining tolerance's grid.
bool modelerEdgesShared(const std::vector<std::pair<Point3d, Point3d>>& edges, double tolerance)
{
    constexpr int kMostLoopsAtAnEdge = 4;
    using Key = std::array<long long, 6>;
    // Points far beyond any drawing's reach share the grid's last cell, which only makes the
    // count stricter there.
    const auto cell = [tolerance](double v) {
        // llround's result has to fit a long long, which ends near 9.22e18, so the clamp stops
        // just below that.
        constexpr double kGridEdge = 9e18;
        // With a tolerance of 1e-7 a coordinate of 0.5 lands in cell 5,000,000. The tolerance must
        // be above zero; solidLoad passes at least 1e-7.
        return std::llround(std::clamp(v / tolerance, -kGridEdge, kGridEdge));
    };
    const auto grid = [&cell](const Point3d& p) {
        return std::array<long long, 3>{cell(p.x), cell(p.y), cell(p.z)};
    };
    std::map<Key, int> loopsAtEdge;
    for (const auto& [from, to] : edges) {
        // A face with a point that is no number has no place on the grid, and no solid to make.
        if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(from.z) ||
            !std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z))
            return false;
        std::array<long long, 3> a = grid(from);
        std::array<long long, 3> b = grid(to);
        // Neighbouring loops may walk their common edge in opposite directions. Ordering the two
        // ends gives both the same key, so they are counted together.
        if (b < a)
            std::swap(a, b);
        // Two solids touching along an edge bring two faces each, which makes four; the fifth loop
        // at the same edge ends the check.
        if (++loopsAtEdge[Key{a[0], a[1], a[2], b[0], b[1], b[2]}] > kMostLoopsAtAnEdge)
            return false;
    }
    return true;
}

// There are no data members and every method is const, so one instance serves all surfaces and
// solids.
class OcctKernel final : public modeler::ShapeKernel {
public:
    // The caller owns the returned shape and gives it back through deleteShape, so that it is
    // freed here, where the type is complete.
    Shape* newShape() const override { return new Shape(); }
    // Copying a TopoDS_Shape copies a handle, not the geometry, so copies are cheap and share
    // their faces. For that reason modelerTransform has to copy before it moves anything.
    Shape* copyShape(const Shape& other) const override { return new Shape(other); }
    void deleteShape(Shape* shape) const noexcept override { delete shape; }
    void assignShape(Shape& to, const Shape& from) const override { to = from; }
    void nullifyShape(Shape& shape) const noexcept override { shape.shape.Nullify(); }

    // --- Surface ---------------------------------------------------------------------------

    std::unique_ptr<Surface> surfaceFromRegion(const Region& region) const override
    {
        // A region moved after it was made may have left the reach.
        if (!withinReach(region))
            return nullptr;
        try {
            const Point3d& o = region.stretchPoints().front();
            const Vector3d& n = region.normal();
            // The plane is given rather than worked out from the wire, so the face takes the
            // region's normal.
            BRepBuilderAPI_MakeFace make(gp_Pln(modelerPnt(o), gp_Dir(n.x, n.y, n.z)),
                                         modelerWire(region.stretchPoints()));
            for (const auto& hole : region.holes())
                make.Add(modelerWire(hole));
            if (!make.IsDone())
                return nullptr;
            auto surface = std::make_unique<Surface>();
            shapeOf(*surface) = make.Face();
            return surface;
        } catch (const Standard_Failure&) {
            return nullptr;
        }
    }

    // The united shape must contain a face, otherwise the surface stays as it was and the result
    // is false.
    bool surfaceUnite(Surface& self, const Surface& other) const override
    {
        try {
            BRepAlgoAPI_Fuse fuse(shapeOf(self), shapeOf(other));
            if (!fuse.IsDone() || fuse.HasErrors() || !modelerHasFace(fuse.Shape()))
                return false;
            shapeOf(self) = modelerUnified(fuse.Shape());
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    // A difference that leaves no face is reported as a failure and not as an empty surface, and
    // the surface keeps its shape.
    bool surfaceSubtract(Surface& self, const Surface& other) const override
    {
        try {
            BRepAlgoAPI_Cut cut(shapeOf(self), shapeOf(other));
            if (!cut.IsDone() || cut.HasErrors() || !modelerHasFace(cut.Shape()))
                return false;
            shapeOf(self) = modelerUnified(cut.Shape());
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    int surfaceFaceCount(const Surface& self) const override
    {
        int n = 0;
        for (TopExp_Explorer ex(shapeOf(self), TopAbs_FACE); ex.More(); ex.Next())
            ++n;
        return n;
    }

    bool surfaceTransformBy(Surface& self, const Matrix3d& m) const override
    {
        return modelerTransform(shapeOf(self), m);
    }

    bool surfaceTriangulate(const Surface& self, std::vector<Point3d>& vertices,
                            std::vector<std::array<int, 3>>& triangles) const override
    {
        return modelerTriangulate(shapeOf(self), vertices, triangles);
    }

    // Counts outlines and holes alike: a single face with two holes has three loops.
    int surfaceLoopCount(const Surface& self) const override
    {
        return static_cast<int>(modelerWireLoops(shapeOf(self)).size());
    }

    double surfaceArea(const Surface& self) const override
    {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shapeOf(self), props);
        return props.Mass();
    }

    // --- Solid3d ---------------------------------------------------------------------------

    bool solidIsNull(const Solid3d& self) const override { return !modelerHasSolid(shapeOf(self)); }

    bool solidExtrude(Solid3d& self, const Region& region, const Vector3d& path) const override
    {
        // The path must leave the region's plane, or the body would be flat. The limit on its part
        // along the normal grows with its length: 1e-9 up to a length of 1, 1e-6 for a length of
        // 1000.
        if (std::fabs(path.dotProduct(region.normal())) <= 1e-9 * std::max(1.0, path.length()) ||
            !withinReach(region, path))
            return false;
        try {
            TopoDS_Shape prism = modelerPrism(region, path);
            if (!modelerHasSolid(prism))
                return false;
            shapeOf(self) = prism;
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    // An empty result is a failure: intersecting two solids that lie apart, or subtracting one
    // that covers this one, returns false and leaves self unchanged.
    bool solidBoolean(Solid3d& self, Solid3d::BoolOp op, const Solid3d& other) const override
    {
        if (self.isNull() || other.isNull())
            return false;
        TopoDS_Shape result;
        if (!modelerBoolean(op, shapeOf(self), shapeOf(other), result) || !modelerHasSolid(result))
            return false;
        shapeOf(self) = result;
        return true;
    }

    // Joins all solids in a single fuse, with self as the argument and the others as tools,
    // instead of one union after another. One null entry refuses the whole call before anything is
    // computed.
    bool solidUniteAll(Solid3d& self, const std::vector<const Solid3d*>& others) const override
    {
        if (self.isNull())
            return false;
        TopTools_ListOfShape arguments;
        TopTools_ListOfShape tools;
        arguments.Append(shapeOf(self));
        for (const Solid3d* other : others) {
            if (!other || other->isNull())
                return false;
            tools.Append(shapeOf(*other));
        }
        try {
            // The constructor taking two shapes would run at once, so the empty one is used here:
            // the lists are set first and Build does the work.
            BRepAlgoAPI_Fuse fuse;
            fuse.SetArguments(arguments);
            fuse.SetTools(tools);
            fuse.Build();
            if (!fuse.IsDone() || fuse.HasErrors() || !modelerHasSolid(fuse.Shape()))
                return false;
            shapeOf(self) = modelerUnified(fuse.Shape());
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    // Self keeps the part on the side the normal points to; otherHalf, when given, receives the
    // rest. Both parts are computed before either solid changes.
    bool solidSlice(Solid3d& self, const Plane& plane, Solid3d* otherHalf) const override
    {
        Extents3d ext;
        if (!self.getExtents(ext))
            return false;
        // A box on the positive side of the plane, larger than the solid wherever it lies.
        const Point3d centre = ext.minPoint() + (ext.maxPoint() - ext.minPoint()) / 2;
        // No point of the solid is further from the foot of its centre than the centre's distance
        // plus half the diagonal, so this is always enough. A cube of side 10 whose centre is 5
        // from the plane gives 17.3 + 5 + 1 = 23.3, where 13.7 would reach.
        const double reach = (ext.maxPoint() - ext.minPoint()).length() +
                             std::fabs(plane.signedDistanceTo(centre)) + 1.0;
        const Point3d foot = plane.closestPointTo(centre);
        const Vector3d& n = plane.normal();
        const Vector3d x = n.perpVector().normal();
        const Vector3d y = n.crossProduct(x);
        // The square in the plane is twice the reach wide and centred on the foot, with x and y as
        // its perpendicular directions.
        const Point3d corner = foot - x * reach - y * reach;
        TopoDS_Shape kept;
        TopoDS_Shape other;
        try {
            const std::unique_ptr<Region> base = Region::fromLoops(
                {corner, corner + x * (2 * reach), corner + x * (2 * reach) + y * (2 * reach),
                 corner + y * (2 * reach)});
            Solid3d half;
            if (!base || !half.extrude(*base, n * reach))
                return false;
            const TopoDS_Shape halfBox = shapeOf(half);
            // When the solid lies wholly behind the plane nothing is kept, and the call fails
            // without touching self.
            if (!modelerBoolean(Solid3d::BoolOp::kIntersect, shapeOf(self), halfBox, kept) ||
                !modelerHasSolid(kept))
                return false;
            if (otherHalf &&
                !modelerBoolean(Solid3d::BoolOp::kSubtract, shapeOf(self), halfBox, other))
                return false;
        } catch (const Standard_Failure&) {
            return false;
        }
        shapeOf(self) = kept;
        if (otherHalf) {
            shapeOf(*otherHalf) = other;
            // A solid wholly in front of the plane leaves no remainder. The slice still succeeds,
            // and the other half becomes null instead of an empty compound.
            if (!modelerHasSolid(other))
                shapeOf(*otherHalf).Nullify();
        }
        return true;
    }

    bool solidSection(const Solid3d& self, const Plane& plane,
                      std::vector<std::vector<Point3d>>& loops) const override
    {
        if (self.isNull())
            return false;
        try {
            const Vector3d& n = plane.normal();
            BRepAlgoAPI_Section cut(
                shapeOf(self), gp_Pln(modelerPnt(plane.pointOnPlane()), gp_Dir(n.x, n.y, n.z)));
            if (!cut.IsDone() || cut.HasErrors())
                return false;
            // The section comes as loose edges in no useful order, so they are collected here and
            // chained into wires before their corners can be read.
            Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape();
            for (TopExp_Explorer ex(cut.Shape(), TopAbs_EDGE); ex.More(); ex.Next())
                edges->Append(ex.Current());
            if (edges->IsEmpty())
                return false;
            Handle(TopTools_HSequenceOfShape) wires;
            // The false flag joins edges whose ends lie within 1e-6 of each other, without asking
            // that they share a vertex.
            ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, Standard_False, wires);
            // Loops are added behind those the caller already has, so success is judged by growth
            // and not by the list being filled.
            const std::size_t before = loops.size();
            // The kernel's sequences count from 1.
            for (int i = 1; i <= wires->Length(); ++i)
                for (auto& loop : modelerWireLoops(wires->Value(i)))
                    loops.push_back(std::move(loop));
            return loops.size() > before;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    // The faces must already meet along their edges: they are sewn as they are and not cut against
    // each other, which is what solidSculpt is for.
    bool solidFromSurfaces(const std::vector<const Surface*>& surfaces,
                           Solid3d& solid) const override
    {
        try {
            std::vector<TopoDS_Shape> faces;
            Bnd_Box box;
            for (const Surface* surface : surfaces) {
                if (!surface)
                    return false;
                for (TopExp_Explorer ex(shapeOf(*surface), TopAbs_FACE); ex.More(); ex.Next())
                    faces.push_back(ex.Current());
                BRepBndLib::Add(shapeOf(*surface), box);
            }
            // SquareExtent is the square of the box's diagonal, and a diagonal of 5000 gives a
            // tolerance of 5e-6. With no surfaces the box is void; the size of 1 then leads to the
            // floor of 1e-7, and the empty sewing ends in false.
            const double size = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
            TopoDS_Shape made = modelerSolidOfFaces(faces, std::max(1e-7, size * 1e-9));
            if (!modelerHasSolid(made))
                return false;
            shapeOf(solid) = made;
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    bool solidSculpt(const std::vector<const Surface*>& surfaces, Solid3d& solid) const override
    {
        if (surfaces.empty())
            return false;
        try {
            BOPAlgo_MakerVolume maker;
            TopTools_ListOfShape arguments;
            for (const Surface* surface : surfaces) {
                if (!surface || !modelerHasFace(shapeOf(*surface)))
                    return false;
                arguments.Append(shapeOf(*surface));
            }
            maker.SetArguments(arguments);
            // The faces are first cut against one another, so they may cross or overhang; the
            // volumes are then built from the pieces.
            maker.SetIntersect(Standard_True);
            maker.Perform();
            if (maker.HasErrors())
                return false;
            // The enclosed cells, joined into one solid when there are several.
            std::vector<Solid3d> cells;
            for (TopExp_Explorer ex(maker.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) {
                Solid3d cell;
                shapeOf(cell) = ex.Current();
                GProp_GProps props;
                BRepGProp::VolumeProperties(shapeOf(cell), props);
                // Cells without volume are dropped, since they would add nothing to the union.
                if (std::fabs(props.Mass()) > 0)
                    cells.push_back(std::move(cell));
            }
            if (cells.empty())
                return false;
            Solid3d made = cells.front();
            std::vector<const Solid3d*> others;
            // The pointers refer into the vector, so cells must not grow or shrink until the union
            // is done. The first cell has been copied into made and is not in the list.
            for (std::size_t i = 1; i < cells.size(); ++i)
                others.push_back(&cells[i]);
            if (!others.empty() && !made.uniteAll(others))
                return false;
            modelerAddPlaneCurves(shapeOf(made));
            solid = std::move(made);
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }

    // Each surface shares its face with the solid instead of copying it; moving one later does not
    // disturb the other, because modelerTransform copies the geometry.
    std::vector<Surface> solidExplodeFaces(const Solid3d& self) const override
    {
        std::vector<Surface> faces;
        for (TopExp_Explorer ex(shapeOf(self), TopAbs_FACE); ex.More(); ex.Next()) {
            Surface face;
            shapeOf(face) = ex.Current();
            faces.push_back(std::move(face));
        }
        return faces;
    }

    bool solidTransformBy(Solid3d& self, const Matrix3d& m) const override
    {
        return modelerTransform(shapeOf(self), m);
    }

    bool solidExtents(const Solid3d& self, Extents3d& extents) const override
    {
        if (self.isNull())
            return false;
        Bnd_Box box;
        // The two flags leave out any stored triangulation and the shape's tolerances, so the box
        // comes from the geometry itself and is not widened.
        BRepBndLib::AddOptimal(shapeOf(self), box, Standard_False, Standard_False);
        if (box.IsVoid())
            return false;
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        extents = Extents3d(Point3d(x0, y0, z0), Point3d(x1, y1, z1));
        return true;
    }

    double solidVolume(const Solid3d& self) const override
    {
        if (self.isNull())
            return 0.0;
        GProp_GProps props;
        BRepGProp::VolumeProperties(shapeOf(self), props);
        return props.Mass();
    }

    bool solidTriangulate(const Solid3d& self, std::vector<Point3d>& vertices,
                          std::vector<std::array<int, 3>>& triangles) const override
    {
        // Cleared here as well because a null solid never reaches modelerTriangulate, and the
        // caller must not be left with an old picture.
        vertices.clear();
        triangles.clear();
        return !self.isNull() && modelerTriangulate(shapeOf(self), vertices, triangles);
    }

    // Writes corners only, without the direction the faces look; modelerSolidOfFaces settles that
    // again on loading. A null solid, or a kernel failure half way, gives an empty string instead
    // of a partial text.
    std::string solidSave(const Solid3d& self) const override
    {
        if (self.isNull())
            return {};
        std::ostringstream out;
        out << kPolyhedronMark << '\n';
        try {
            for (TopExp_Explorer ex(shapeOf(self), TopAbs_FACE); ex.More(); ex.Next()) {
                const TopoDS_Face& face = TopoDS::Face(ex.Current());
                const TopoDS_Wire outer = BRepTools::OuterWire(face);
                // The outer loop is gathered first because solidLoad takes the first loop of a
                // face as its outline and the rest as holes. All loops are collected before
                // writing, since their number precedes them.
                std::vector<std::vector<Point3d>> loops = modelerWireLoops(outer);
                for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
                    if (!w.Current().IsSame(outer))
                        for (auto& loop : modelerWireLoops(w.Current()))
                            loops.push_back(std::move(loop));
                out << "F " << loops.size() << '\n';
                for (const auto& loop : loops) {
                    out << "L " << loop.size() << '\n';
                    for (const Point3d& p : loop)
                        modelerWritePoint(out, p);
                }
            }
        } catch (const Standard_Failure&) {
            return {};
        }
        return out.str();
    }

    // Rebuilds the solid face by face through the same region and sewing steps as other bodies.
    // Any line out of place ends the load, and self is replaced only once a closed solid exists.
    bool solidLoad(Solid3d& self, std::string_view data) const override
    {
        std::string_view line;
        if (!modelerNextLine(data, line) || line != kPolyhedronMark)
            return false;
        std::vector<TopoDS_Shape> faces;
        std::vector<std::pair<Point3d, Point3d>> edges;
        // The largest distance of a point from the origin, not the solid's own extent, so a small
        // body far out gets the wider tolerance.
        double size = 0;
        // Caps the tolerance at a tenth of the shortest edge. With size 1,000,000 the size alone
        // would allow 1e-3, but an edge of 0.002 brings it down to 2e-4.
        double shortestEdge = std::numeric_limits<double>::infinity();
        try {
            while (!data.empty()) {
                std::size_t loopCount = 0;
                if (!modelerCountLine(data, 'F', loopCount) || loopCount == 0)
                    return false;
                std::vector<std::vector<Point3d>> loops(loopCount);
                for (auto& loop : loops) {
                    std::size_t pointCount = 0;
                    if (!modelerCountLine(data, 'L', pointCount))
                        return false;
                    loop.resize(pointCount);
                    for (Point3d& p : loop) {
                        if (!modelerPointLine(data, p))
                            return false;
                        size = std::max(size, p.asVector().length());
                    }
                    for (std::size_t i = 0; i < loop.size(); ++i) {
                        const Point3d& next = loop[(i + 1) % loop.size()];
                        // Repeated points make an edge without length, which would pull the
                        // shortest edge to nothing and crowd the edge count, so such pairs are
                        // left out.
                        if (!loop[i].isEqualTo(next)) {
                            shortestEdge = std::min(shortestEdge, loop[i].distanceTo(next));
                            edges.emplace_back(loop[i], next);
                        }
                    }
                }
                // The outline is moved out and its emptied place erased, so what stays in the list
                // is the holes.
                std::vector<Point3d> outline = std::move(loops.front());
                loops.erase(loops.begin());
                const std::unique_ptr<Region> region =
                    Region::fromLoops(std::move(outline), std::move(loops));
                const std::unique_ptr<Surface> face = region ? surfaceFromRegion(*region) : nullptr;
                if (!face)
                    return false;
                faces.push_back(shapeOf(*face));
            }
            // The joining tolerance grows with the solid's reach, but stays well below its
            // shortest edge: edges within the tolerance of each other are all candidates for
            // joining, and a solid of small details far out kept the kernel busy for a minute on
            // a dozen faces.
            const double tolerance = std::max(1e-7, std::min(size * 1e-9, shortestEdge / 10));
            // This has to come before the sewing, whose running time it keeps in bounds, and it
            // uses the same tolerance so that both agree on which edges coincide.
            if (!modelerEdgesShared(edges, tolerance))
                return false;
            TopoDS_Shape shape = modelerSolidOfFaces(faces, tolerance);
            if (!modelerHasSolid(shape))
                return false;
            shapeOf(self) = shape;
            return true;
        } catch (const Standard_Failure&) {
            return false;
        }
    }
};

} // namespace

} // namespace solidkernel

// The library's one entry point, looked up by name when the modeller loads it.
extern "C" __attribute__((visibility("default"))) const modeler::ShapeKernel* tvxSolidKernel()
{
    // Built on the first call and kept until the library is unloaded. Callers share this one
    // object and must not delete it.
    static const solidkernel::OcctKernel kernel;
    return &kernel;
}
