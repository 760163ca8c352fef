// The host's solid modelling as the IFC import and the wall tools use it: planar regions, plane
// surfaces and 3D solids in memory, each owned by whoever holds it. The modelling kernel stays
// behind this header (it is heavy to compile and to load); solids and surfaces hold it through a
// pointer.
#pragma once

#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace modeler {

using host::geom::Extents3d;
using host::geom::Matrix3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;

// A planar area: one outer loop and the holes in it, each a closed point list (the first point is
// not repeated). Its stretch points are the outer loop's points in order.
class Region {
public:
    // Nothing when the outline has fewer than three distinct points, does not lie in one plane or
    // encloses no area; holes that do not lie in the outline's plane are refused alike.
    static std::unique_ptr<Region> fromLoops(std::vector<Point3d> outline,
                                             std::vector<std::vector<Point3d>> holes = {});

    const std::vector<Point3d>& stretchPoints() const { return m_outline; }
    const std::vector<std::vector<Point3d>>& holes() const { return m_holes; }
    // Unit normal: the outline runs anticlockwise about it.
    const Vector3d& normal() const { return m_normal; }
    double area() const; // the outline's area less the holes'
    void transformBy(const Matrix3d& m);

private:
    Region() = default;
    std::vector<Point3d> m_outline;
    std::vector<std::vector<Point3d>> m_holes;
    Vector3d m_normal;
};

struct Shape; // the kernel's shape, defined where the kernel is used
struct ShapeAccess;
// Shapes are made and freed by the kernel library, which the modeller loads when it is first used.
struct ShapeDeleter {
    void operator()(Shape* shape) const noexcept;
};
using ShapePtr = std::unique_ptr<Shape, ShapeDeleter>;

// Faces in space, planar as made here; the union of several may hold several faces.
class Surface {
public:
    Surface();
    ~Surface();
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);

    // The plane surface of a region, holes cut out; nothing when the kernel refuses the loops.
    static std::unique_ptr<Surface> fromRegion(const Region& region);
    // This surface joined with the other (coplanar faces merged into one); false leaves it as it
    // was.
    bool unite(const Surface& other);
    // The other surface's area cut out of this one; false leaves it as it was.
    bool subtract(const Surface& other);

    int faceCount() const;
    // Moved (and turned, scaled) by the matrix; false leaves it as it was.
    bool transformBy(const Matrix3d& m);
    // Triangles of the faces for drawing: vertices and triangles (indices into the vertices).
    bool triangulate(std::vector<Point3d>& vertices,
                     std::vector<std::array<int, 3>>& triangles) const;
    // Boundary loops of all faces (outer and inner), as polygons through the edges' ends.
    int loopCount() const;
    double area() const;

private:
    friend struct ShapeAccess;
    ShapePtr m_shape;
};

// A 3D solid. An empty solid (isNull) is what a failed operation leaves or hands out.
class Solid3d {
public:
    enum class BoolOp { kUnite, kSubtract, kIntersect };

    Solid3d();
    ~Solid3d();
    Solid3d(const Solid3d& other);
    Solid3d& operator=(const Solid3d& other);
    Solid3d(Solid3d&& other) noexcept;
    Solid3d& operator=(Solid3d&& other) noexcept;

    bool isNull() const;
    // The box between two corners; empty when one of its sides is 0.
    static Solid3d box(const Point3d& corner1, const Point3d& corner2);

    // Becomes the region swept along the vector; false (unchanged) for a vector in the region's
    // plane or a region the kernel refuses.
    bool extrude(const Region& region, const Vector3d& path);
    // This solid combined with the other; false leaves this solid unchanged (also when the
    // result would be empty).
    bool booleanOper(BoolOp op, const Solid3d& other);
    // This solid united with all the others in one operation; false leaves it unchanged.
    bool uniteAll(const std::vector<const Solid3d*>& others);
    // Cuts by the plane: this solid keeps the part on the side the plane's normal points to, and
    // `otherHalf` (when given) gets the part behind, empty when there is none. False, and nothing
    // changed, when the plane misses the solid in a way that leaves nothing on the kept side.
    bool slice(const Plane& plane, Solid3d* otherHalf);
    // The outlines where the plane cuts the solid, as closed point lists; false when it misses.
    bool section(const Plane& plane, std::vector<std::vector<Point3d>>& loops) const;
    // A closed set of faces made into a solid; false for faces that do not close.
    static bool createFrom(const Surface& surface, Solid3d& solid);
    // The same for the faces of several surfaces sewn along the edges they share, without
    // uniting them first (which costs as much again with every face of a large body).
    static bool createFrom(const std::vector<const Surface*>& surfaces, Solid3d& solid);
    // The volume that surfaces enclose where they meet, each cut back to where it bounds it:
    // unlike createFrom, the surfaces need not end at each other's edges. False when they enclose
    // nothing.
    static bool sculpt(const std::vector<const Surface*>& surfaces, Solid3d& solid);
    // The faces one by one.
    std::vector<Surface> explodeFaces() const;

    bool transformBy(const Matrix3d& m);
    bool getExtents(Extents3d& extents) const;
    double volume() const;

    // A triangulation for drawing and for readers without the kernel: vertices and triangles
    // (indices into the vertices, anticlockwise seen from outside).
    bool triangulate(std::vector<Point3d>& vertices,
                     std::vector<std::array<int, 3>>& triangles) const;
    // The exact shape as data of our own (the faces' loops), and back; load false leaves the
    // solid as it was.
    std::string save() const;
    bool load(std::string_view data);

private:
    friend struct ShapeAccess;
    ShapePtr m_shape;
};

} // namespace modeler
