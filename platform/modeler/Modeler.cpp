// The modeller's regions, and its surfaces and solids handed to the kernel library, which is loaded
// on first use.
#include "platform/modeler/ShapeKernel.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace modeler {

namespace {

// Checks and orients planar loops into regions, and passes every surface and solid operation on to
// a kernel reached through shapeKernel(). Region does its own arithmetic here and needs no kernel,
// while Surface and Solid3d only hold a Shape that the kernel makes, copies and frees. The first
// call that needs the kernel loads its library and ends the process if that fails, so the
// forwarding methods need no error path for it. Solid3d::box shows the usual route: corners to a
// region, then the region swept into a solid.
constexpr const char* kKernelLibrary = "libplatform_solidkernel.so";

// Tests each point where it is and where the shift takes it, so both ends of a sweep are covered.
// An empty loop passes; callers check the point count themselves.
bool loopWithinReach(const std::vector<Point3d>& loop, const Vector3d& shift = Vector3d())
{
    for (const Point3d& p : loop)
        if (!withinReach(p) || !withinReach(p + shift))
            return false;
    return true;
}

// Newell's normal of a closed point list: its length is twice the enclosed area.
Vector3d modelerNewellNormal(const std::vector<Point3d>& loop)
{
    // Example: the square (0,0,0), (2,0,0), (2,2,0), (0,2,0) gives n = (0,0,8), twice its area of
    // 4, pointing to the side from which the loop runs anticlockwise.
    Vector3d n(0, 0, 0);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point3d& a = loop[i];
        // The modulo pairs the last point with the first, as loops do not repeat their start.
        const Point3d& b = loop[(i + 1) % loop.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

std::vector<Point3d> modelerDistinctLoop(std::vector<Point3d> loop)
{
    // Compares with the last point kept, so a run of equal points shrinks to one: A, A, B, C, A
    // becomes A, B, C once the closing point is dropped below. Equal points that are not
    // neighbours stay.
    std::vector<Point3d> out;
    for (const Point3d& p : loop)
        if (out.empty() || !out.back().isEqualTo(p))
            out.push_back(p);
    while (out.size() > 1 && out.front().isEqualTo(out.back()))
        out.pop_back();
    return out;
}

// The kernel library lies beside this one. It refers to the modeller's regions and the host's
// geometry by name, so this library is made visible to it first: a module may have brought it in
// without.
const ShapeKernel* loadShapeKernel()
{
    // The address of a function in this library lets dladdr report the file it was loaded from.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&loadShapeKernel), &self) == 0 || !self.dli_fname) {
        std::fprintf(stderr, "The solid modeller cannot find its own library.\n");
        std::abort();
    }
    ::dlopen(self.dli_fname, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
    std::string path = self.dli_fname;
    // "/a/b/libx.so" gives "/a/b/" plus the kernel's name; without a slash the bare name is left
    // to the loader's own search.
    const std::size_t slash = path.rfind('/');
    path =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kKernelLibrary;
    // Kept for good: the kernel's libraries cannot be unloaded.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    using Entry = const ShapeKernel* (*)();
    // A failed load, a missing entry point and an entry returning null all end as a null kernel,
    // so one branch below reports them. Only the last may leave dlerror() with no text.
    const auto entry =
        handle ? reinterpret_cast<Entry>(::dlsym(handle, "tvxSolidKernel")) : nullptr;
    const ShapeKernel* kernel = entry ? entry() : nullptr;
    if (!kernel) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "The solid modeller cannot load %s: %s\n", path.c_str(),
                     why ? why : "no kernel in it");
        std::abort();
    }
    return kernel;
}

} // namespace

const ShapeKernel& shapeKernel()
{
    // The language runs this initialisation once, and other threads calling meanwhile wait for it.
    static const ShapeKernel* const kernel = loadShapeKernel();
    return *kernel;
}

void ShapeDeleter::operator()(Shape* shape) const noexcept
{
    // The test also keeps a null pointer from loading the kernel just to free nothing.
    if (shape)
        shapeKernel().deleteShape(shape);
}

bool withinReach(const Point3d& p)
{
    // isfinite is needed beside the limit because a NaN compares false with everything and would
    // pass. The limit itself is still accepted.
    for (const double c : {p.x, p.y, p.z})
        if (!std::isfinite(c) || std::fabs(c) > kModelerMaxCoordinate)
            return false;
    return true;
}

// Needed even for a finished region, as transformBy may have moved its points since fromLoops
// tested them.
bool withinReach(const Region& region, const Vector3d& shift)
{
    if (!loopWithinReach(region.stretchPoints(), shift))
        return false;
    for (const auto& hole : region.holes())
        if (!loopWithinReach(hole, shift))
            return false;
    return true;
}

// --- Region ------------------------------------------------------------------------------

std::unique_ptr<Region> Region::fromLoops(std::vector<Point3d> outline,
                                          std::vector<std::vector<Point3d>> holes)
{
    outline = modelerDistinctLoop(std::move(outline));
    if (outline.size() < 3 || !loopWithinReach(outline))
        return nullptr;
    const Vector3d newell = modelerNewellNormal(outline);
    const double twiceArea = newell.length();
    // Catches outlines whose points lie on one line, and keeps the division below from a zero
    // length.
    if (twiceArea <= 1e-12)
        return nullptr;
    const Vector3d normal = newell / twiceArea;
    const Plane plane(outline.front(), normal);
    // The tolerance grows with the outline: 200 by 100 gives twiceArea 40000, size 200 and off
    // 0.0002. Outlines of size 1 or less use 0.000001.
    const double size = std::sqrt(twiceArea);
    const double off = 1e-6 * std::max(1.0, size);
    for (const Point3d& p : outline)
        if (std::fabs(plane.signedDistanceTo(p)) > off)
            return nullptr;
    // One unusable hole refuses the whole region; it is not skipped.
    std::unique_ptr<Region> region(new Region());
    for (auto& hole : holes) {
        hole = modelerDistinctLoop(std::move(hole));
        if (hole.size() < 3 || !loopWithinReach(hole))
            return nullptr;
        for (const Point3d& p : hole)
            if (std::fabs(plane.signedDistanceTo(p)) > off)
                return nullptr;
        // Holes run clockwise about the normal.
        if (modelerNewellNormal(hole).dotProduct(normal) > 0)
            std::reverse(hole.begin(), hole.end());
        region->m_holes.push_back(std::move(hole));
    }
    region->m_outline = std::move(outline);
    region->m_normal = normal;
    return region;
}

double Region::area() const
{
    // Lengths carry no sign, so the holes' direction does not matter: a 10 by 10 outline with a 2
    // by 3 hole gives 94. This holds for holes inside the outline that do not overlap.
    double a = modelerNewellNormal(m_outline).length() / 2;
    for (const auto& hole : m_holes)
        a -= modelerNewellNormal(hole).length() / 2;
    return a;
}

void Region::transformBy(const Matrix3d& m)
{
    for (Point3d& p : m_outline)
        p.transformBy(m);
    for (auto& hole : m_holes)
        for (Point3d& p : hole)
            p.transformBy(m);
    // The normal is taken from the moved points, not moved itself, so it still fits the outline's
    // direction after mirroring. An outline flattened to no area keeps its old normal.
    const Vector3d n = modelerNewellNormal(m_outline);
    if (n.length() > 1e-12)
        m_normal = n / n.length();
    for (auto& hole : m_holes)
        if (modelerNewellNormal(hole).dotProduct(m_normal) > 0)
            std::reverse(hole.begin(), hole.end());
}

// --- Surface -----------------------------------------------------------------------------

Surface::Surface() : m_shape(shapeKernel().newShape()) {}
// Shape is incomplete here, which is enough because the pointer frees it only through
// ShapeDeleter.
Surface::~Surface() = default;
// Declaring the copy operations leaves Surface without move operations, so std::move on one
// copies. Its m_shape therefore never becomes null.
Surface::Surface(const Surface& other) : m_shape(shapeKernel().copyShape(*other.m_shape)) {}
Surface& Surface::operator=(const Surface& other)
{
    shapeKernel().assignShape(*m_shape, *other.m_shape);
    return *this;
}

std::unique_ptr<Surface> Surface::fromRegion(const Region& region)
{
    return shapeKernel().surfaceFromRegion(region);
}

bool Surface::unite(const Surface& other)
{
    return shapeKernel().surfaceUnite(*this, other);
}

bool Surface::subtract(const Surface& other)
{
    return shapeKernel().surfaceSubtract(*this, other);
}

int Surface::faceCount() const
{
    return shapeKernel().surfaceFaceCount(*this);
}

bool Surface::transformBy(const Matrix3d& m)
{
    return shapeKernel().surfaceTransformBy(*this, m);
}

bool Surface::triangulate(std::vector<Point3d>& vertices,
                          std::vector<std::array<int, 3>>& triangles) const
{
    return shapeKernel().surfaceTriangulate(*this, vertices, triangles);
}

int Surface::loopCount() const
{
    return shapeKernel().surfaceLoopCount(*this);
}

double Surface::area() const
{
    return shapeKernel().surfaceArea(*this);
}

// --- Solid3d -----------------------------------------------------------------------------

Solid3d::Solid3d() : m_shape(shapeKernel().newShape()) {}
Solid3d::~Solid3d() = default;
Solid3d::Solid3d(const Solid3d& other) : m_shape(shapeKernel().copyShape(*other.m_shape)) {}
Solid3d& Solid3d::operator=(const Solid3d& other)
{
    shapeKernel().assignShape(*m_shape, *other.m_shape);
    return *this;
}
// The other solid receives the fresh shape instead of a null pointer, since methods and
// ShapeAccess dereference m_shape unchecked.
Solid3d::Solid3d(Solid3d&& other) noexcept : m_shape(shapeKernel().newShape())
{
    std::swap(m_shape, other.m_shape);
}
Solid3d& Solid3d::operator=(Solid3d&& other) noexcept
{
    // The swap reuses both shapes without making a new one; the other solid is left holding this
    // one's former shape, emptied.
    std::swap(m_shape, other.m_shape);
    shapeKernel().nullifyShape(*other.m_shape);
    return *this;
}

bool Solid3d::isNull() const
{
    // The pointer says nothing here, as an empty solid holds a Shape too.
    return shapeKernel().solidIsNull(*this);
}

Solid3d Solid3d::box(const Point3d& corner1, const Point3d& corner2)
{
    Solid3d solid;
    // Corners may come in any order: (5,0,3) and (0,4,0) give lo (0,0,0) and hi (5,4,3).
    const Point3d lo(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y),
                     std::min(corner1.z, corner2.z));
    const Point3d hi(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y),
                     std::max(corner1.z, corner2.z));
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0 || hi.z - lo.z <= 0)
        return solid;
    const std::unique_ptr<Region> base = Region::fromLoops(
        {lo, Point3d(hi.x, lo.y, lo.z), Point3d(hi.x, hi.y, lo.z), Point3d(lo.x, hi.y, lo.z)});
    // The base runs anticlockwise seen from above, so its normal points along the sweep. A refused
    // base, such as one with corners out of reach, or a failed extrude leaves the solid empty.
    if (base)
        solid.extrude(*base, Vector3d(0, 0, hi.z - lo.z));
    return solid;
}

bool Solid3d::extrude(const Region& region, const Vector3d& path)
{
    return shapeKernel().solidExtrude(*this, region, path);
}

bool Solid3d::booleanOper(BoolOp op, const Solid3d& other)
{
    return shapeKernel().solidBoolean(*this, op, other);
}

bool Solid3d::uniteAll(const std::vector<const Solid3d*>& others)
{
    return shapeKernel().solidUniteAll(*this, others);
}

bool Solid3d::slice(const Plane& plane, Solid3d* otherHalf)
{
    return shapeKernel().solidSlice(*this, plane, otherHalf);
}

bool Solid3d::section(const Plane& plane, std::vector<std::vector<Point3d>>& loops) const
{
    return shapeKernel().solidSection(*this, plane, loops);
}

bool Solid3d::createFrom(const Surface& surface, Solid3d& solid)
{
    return createFrom(std::vector<const Surface*>{&surface}, solid);
}

bool Solid3d::createFrom(const std::vector<const Surface*>& surfaces, Solid3d& solid)
{
    return shapeKernel().solidFromSurfaces(surfaces, solid);
}

bool Solid3d::sculpt(const std::vector<const Surface*>& surfaces, Solid3d& solid)
{
    return shapeKernel().solidSculpt(surfaces, solid);
}

std::vector<Surface> Solid3d::explodeFaces() const
{
    return shapeKernel().solidExplodeFaces(*this);
}

bool Solid3d::transformBy(const Matrix3d& m)
{
    return shapeKernel().solidTransformBy(*this, m);
}

bool Solid3d::getExtents(Extents3d& extents) const
{
    return shapeKernel().solidExtents(*this, extents);
}

double Solid3d::volume() const
{
    return shapeKernel().solidVolume(*this);
}

bool Solid3d::triangulate(std::vector<Point3d>& vertices,
                          std::vector<std::array<int, 3>>& triangles) const
{
    return shapeKernel().solidTriangulate(*this, vertices, triangles);
}

std::string Solid3d::save() const
{
    return shapeKernel().solidSave(*this);
}

bool Solid3d::load(std::string_view data)
{
    return shapeKernel().solidLoad(*this, data);
}

} // namespace modeler
