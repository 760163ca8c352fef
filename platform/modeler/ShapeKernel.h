// What the solid kernel library does for the modeller's surfaces and solids. The kernel and the
// eight libraries of OpenCASCADE behind it cost every start of the host a third of its time, yet
// only the IFC import and the solid tools use them: the library is loaded when a surface or solid
// is first made, not with the host.
#pragma once

#include "platform/modeler/Modeler.h"

namespace modeler {

// Geometry reaches the kernel from drawings and imported files, which are outside input. No
// building reaches this far, and at coordinates of 1e301 the kernel can work for minutes on a
// single face: loops, paths and stored points beyond this are refused before the kernel sees them.
inline constexpr double kModelerMaxCoordinate = 1e10;

bool withinReach(const Point3d& p);
// Every point of the region, and every point moved by the shift, within the reach.
bool withinReach(const Region& region, const Vector3d& shift = Vector3d());

// The kernel's side of each operation of Surface and Solid3d that needs it; the meanings are those
// of the operations in Modeler.h.
class ShapeKernel {
public:
    virtual Shape* newShape() const = 0;
    virtual Shape* copyShape(const Shape& other) const = 0;
    virtual void deleteShape(Shape* shape) const noexcept = 0;
    virtual void assignShape(Shape& to, const Shape& from) const = 0;
    virtual void nullifyShape(Shape& shape) const noexcept = 0;

    virtual std::unique_ptr<Surface> surfaceFromRegion(const Region& region) const = 0;
    virtual bool surfaceUnite(Surface& self, const Surface& other) const = 0;
    virtual bool surfaceSubtract(Surface& self, const Surface& other) const = 0;
    virtual int surfaceFaceCount(const Surface& self) const = 0;
    virtual bool surfaceTransformBy(Surface& self, const Matrix3d& m) const = 0;
    virtual bool surfaceTriangulate(const Surface& self, std::vector<Point3d>& vertices,
                                    std::vector<std::array<int, 3>>& triangles) const = 0;
    virtual int surfaceLoopCount(const Surface& self) const = 0;
    virtual double surfaceArea(const Surface& self) const = 0;

    virtual bool solidIsNull(const Solid3d& self) const = 0;
    virtual bool solidExtrude(Solid3d& self, const Region& region, const Vector3d& path) const = 0;
    virtual bool solidBoolean(Solid3d& self, Solid3d::BoolOp op, const Solid3d& other) const = 0;
    virtual bool solidUniteAll(Solid3d& self, const std::vector<const Solid3d*>& others) const = 0;
    virtual bool solidSlice(Solid3d& self, const Plane& plane, Solid3d* otherHalf) const = 0;
    virtual bool solidSection(const Solid3d& self, const Plane& plane,
                              std::vector<std::vector<Point3d>>& loops) const = 0;
    virtual bool solidFromSurfaces(const std::vector<const Surface*>& surfaces,
                                   Solid3d& solid) const = 0;
    virtual bool solidSculpt(const std::vector<const Surface*>& surfaces, Solid3d& solid) const = 0;
    virtual std::vector<Surface> solidExplodeFaces(const Solid3d& self) const = 0;
    virtual bool solidTransformBy(Solid3d& self, const Matrix3d& m) const = 0;
    virtual bool solidExtents(const Solid3d& self, Extents3d& extents) const = 0;
    virtual double solidVolume(const Solid3d& self) const = 0;
    virtual bool solidTriangulate(const Solid3d& self, std::vector<Point3d>& vertices,
                                  std::vector<std::array<int, 3>>& triangles) const = 0;
    virtual std::string solidSave(const Solid3d& self) const = 0;
    virtual bool solidLoad(Solid3d& self, std::string_view data) const = 0;

protected:
    ~ShapeKernel() = default;
};

// The kernel, its library loaded on the first call. A host without it cannot go on: the call ends
// the process with the loader's message, as a missing library at start would.
const ShapeKernel& shapeKernel();

// The kernel library's shape inside a surface or solid.
struct ShapeAccess {
    static Shape& of(Surface& surface) { return *surface.m_shape; }
    static const Shape& of(const Surface& surface) { return *surface.m_shape; }
    static Shape& of(Solid3d& solid) { return *solid.m_shape; }
    static const Shape& of(const Solid3d& solid) { return *solid.m_shape; }
};

} // namespace modeler
