#include "platform/modeler/Modeler.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/modeler/DbSolid.h"

#include "tests/platform/win/TempDir.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

using host::geom::Extents3d;
using host::geom::Plane;
using host::geom::Point3d;
using host::geom::Vector3d;
using modeler::Region;
using modeler::Solid3d;
using modeler::Surface;

void expectModelerPoint(const Point3d& actual, const Point3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

std::vector<Point3d> modelerSquare(double x0, double y0, double size, double z = 0)
{
    return {Point3d(x0, y0, z), Point3d(x0 + size, y0, z), Point3d(x0 + size, y0 + size, z),
            Point3d(x0, y0 + size, z)};
}

} // namespace

TEST(ModelerRegion, PlanarLoopsOnlyAndHolesCountAgainstTheArea)
{
    EXPECT_EQ(Region::fromLoops({Point3d(0, 0, 0), Point3d(1, 0, 0)}), nullptr);
    EXPECT_EQ(Region::fromLoops({Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(2, 0, 0)}), nullptr);
    EXPECT_EQ(
        Region::fromLoops({Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0), Point3d(0, 1, 5)}),
        nullptr);
    const auto region = Region::fromLoops(modelerSquare(0, 0, 10), {modelerSquare(2, 2, 2)});
    ASSERT_NE(region, nullptr);
    EXPECT_NEAR(region->area(), 96.0, 1e-9);
    EXPECT_NEAR(region->normal().z, 1.0, 1e-12);
    // The first point repeated at the end is the same loop.
    auto closed = modelerSquare(0, 0, 10);
    closed.push_back(closed.front());
    EXPECT_EQ(Region::fromLoops(closed)->stretchPoints().size(), 4u);
}

TEST(ModelerRegion, GeometryBeyondAnyBuildingsReachNeverReachesTheKernel)
{
    // An imported face with one corner at 1e305 kept the kernel busy for longer than any user
    // waits. Loops, moved regions and extrusion paths that leave the reach are refused.
    const double inf = std::numeric_limits<double>::infinity();
    for (const double far : {1e11, 1.19e305, -1e11, inf, std::nan("")}) {
        SCOPED_TRACE(far);
        EXPECT_EQ(Region::fromLoops({Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, far, 0)}),
                  nullptr);
        EXPECT_EQ(Region::fromLoops(modelerSquare(0, 0, 10),
                                    {{Point3d(1, 1, 0), Point3d(2, 1, 0), Point3d(far, 2, 0)}}),
                  nullptr);
    }
    const auto square = Region::fromLoops(modelerSquare(0, 0, 10));
    ASSERT_NE(square, nullptr);
    Solid3d prism;
    EXPECT_FALSE(prism.extrude(*square, Vector3d(0, 0, 1e300)));
    auto moved = *square;
    moved.transformBy(host::geom::Matrix3d::translation(Vector3d(0, 0, 1e300)));
    EXPECT_EQ(Surface::fromRegion(moved), nullptr);
    EXPECT_FALSE(prism.extrude(moved, Vector3d(0, 0, 1)));
    // Far out within the reach still works.
    const auto distant = Region::fromLoops(modelerSquare(9e9, 0, 10));
    ASSERT_NE(distant, nullptr);
    EXPECT_NE(Surface::fromRegion(*distant), nullptr);
}

TEST(ModelerSolid, ExtrusionsBooleansAndExtents)
{
    const Solid3d box = Solid3d::box(Point3d(0, 0, 0), Point3d(10, 20, 30));
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.volume(), 6000.0, 1e-6);
    Extents3d ext;
    ASSERT_TRUE(box.getExtents(ext));
    expectModelerPoint(ext.minPoint(), Point3d(0, 0, 0));
    expectModelerPoint(ext.maxPoint(), Point3d(10, 20, 30));
    EXPECT_TRUE(Solid3d::box(Point3d(0, 0, 0), Point3d(10, 0, 30)).isNull());

    // A slanted extrusion of a square with a hole: base area times height.
    const auto ring = Region::fromLoops(modelerSquare(0, 0, 10), {modelerSquare(2, 2, 2)});
    Solid3d prism;
    ASSERT_TRUE(prism.extrude(*ring, Vector3d(5, 0, 4)));
    EXPECT_NEAR(prism.volume(), 96.0 * 4, 1e-6);
    EXPECT_FALSE(prism.extrude(*ring, Vector3d(1, 0, 0))) << "a path in the region's plane";

    struct Row {
        const char* name;
        Solid3d::BoolOp op;
        double volume;
    };
    const Row rows[] = {{"unite", Solid3d::BoolOp::kUnite, 6000.0 + 1000.0 - 5 * 10 * 10},
                        {"subtract", Solid3d::BoolOp::kSubtract, 6000.0 - 500.0},
                        {"intersect", Solid3d::BoolOp::kIntersect, 500.0}};
    const Solid3d cube = Solid3d::box(Point3d(5, 0, 0), Point3d(15, 10, 10));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Solid3d a = box;
        ASSERT_TRUE(a.booleanOper(r.op, cube));
        EXPECT_NEAR(a.volume(), r.volume, 1e-6);
    }
    Solid3d apart = box;
    EXPECT_FALSE(apart.booleanOper(Solid3d::BoolOp::kIntersect,
                                   Solid3d::box(Point3d(50, 0, 0), Point3d(60, 1, 1))));
    EXPECT_NEAR(apart.volume(), 6000.0, 1e-6) << "a failed boolean leaves the solid as it was";
}

TEST(ModelerSolid, SliceKeepsTheSideTheNormalPointsToAndHandsBackTheOther)
{
    Solid3d solid = Solid3d::box(Point3d(0, 0, 0), Point3d(10, 10, 10));
    Solid3d other;
    ASSERT_TRUE(solid.slice(Plane(Point3d(0, 0, 3), Vector3d(0, 0, 1)), &other));
    EXPECT_NEAR(solid.volume(), 700.0, 1e-6);
    EXPECT_NEAR(other.volume(), 300.0, 1e-6);
    Extents3d ext;
    ASSERT_TRUE(solid.getExtents(ext));
    EXPECT_NEAR(ext.minPoint().z, 3.0, 1e-9);

    // A plane beyond the solid: nothing is left on the kept side.
    Solid3d whole = Solid3d::box(Point3d(0, 0, 0), Point3d(10, 10, 10));
    EXPECT_FALSE(whole.slice(Plane(Point3d(0, 0, 20), Vector3d(0, 0, 1)), &other));
    EXPECT_NEAR(whole.volume(), 1000.0, 1e-6);
    // A plane below it keeps all and hands back nothing.
    ASSERT_TRUE(whole.slice(Plane(Point3d(0, 0, -5), Vector3d(0, 0, 1)), &other));
    EXPECT_TRUE(other.isNull());

    std::vector<std::vector<Point3d>> loops;
    ASSERT_TRUE(whole.section(Plane(Point3d(0, 0, 4), Vector3d(0, 0, 1)), loops));
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    for (const Point3d& p : loops[0])
        EXPECT_NEAR(p.z, 4.0, 1e-9);
}

TEST(ModelerSurface, FacesUniteIntoASolidAndHolesAreCutOut)
{
    const Solid3d box = Solid3d::box(Point3d(0, 0, 0), Point3d(4, 5, 6));
    std::vector<Surface> faces = box.explodeFaces();
    ASSERT_EQ(faces.size(), 6u);
    Surface all = faces[0];
    for (std::size_t i = 1; i < faces.size(); ++i)
        ASSERT_TRUE(all.unite(faces[i]));
    Solid3d made;
    ASSERT_TRUE(Solid3d::createFrom(all, made));
    EXPECT_NEAR(made.volume(), 120.0, 1e-6);
    EXPECT_FALSE(Solid3d::createFrom(faces[0], made)) << "one face does not close";

    auto plate = Surface::fromRegion(*Region::fromLoops(modelerSquare(0, 0, 10)));
    auto hole = Surface::fromRegion(*Region::fromLoops(modelerSquare(3, 3, 2)));
    ASSERT_TRUE(plate && hole);
    ASSERT_TRUE(plate->subtract(*hole));
    EXPECT_EQ(plate->faceCount(), 1);
    EXPECT_EQ(plate->loopCount(), 2);
    EXPECT_NEAR(plate->area(), 96.0, 1e-6);
    // Two plates side by side become one face.
    auto left = Surface::fromRegion(*Region::fromLoops(modelerSquare(0, 0, 1)));
    ASSERT_TRUE(left->unite(*Surface::fromRegion(*Region::fromLoops(modelerSquare(1, 0, 1)))));
    EXPECT_EQ(left->faceCount(), 1);
    EXPECT_NEAR(left->area(), 2.0, 1e-9);
}

TEST(ModelerSurface, FacesAreSewnWithoutUnionAndSculptedWhereTheyOverreach)
{
    const Solid3d box = Solid3d::box(Point3d(0, 0, 0), Point3d(4, 5, 6));
    std::vector<Surface> faces = box.explodeFaces();
    std::vector<const Surface*> pointers;
    for (const Surface& face : faces)
        pointers.push_back(&face);
    Solid3d sewn;
    ASSERT_TRUE(Solid3d::createFrom(pointers, sewn));
    EXPECT_NEAR(sewn.volume(), 120.0, 1e-6);
    // The top replaced by a plate reaching out past the sides: no longer sewn, but sculpted the
    // plate bounds the box where the sides meet it.
    Surface plate = *Surface::fromRegion(*Region::fromLoops(modelerSquare(-5, -5, 20, 6)));
    std::vector<const Surface*> overreaching;
    for (const Surface& face : faces) {
        std::vector<Point3d> vertices;
        std::vector<std::array<int, 3>> triangles;
        ASSERT_TRUE(face.triangulate(vertices, triangles));
        const bool top = std::all_of(vertices.begin(), vertices.end(),
                                     [](const Point3d& p) { return p.z == 6; });
        overreaching.push_back(top ? &plate : &face);
    }
    Solid3d sculpted;
    EXPECT_FALSE(Solid3d::createFrom(overreaching, sculpted));
    ASSERT_TRUE(Solid3d::sculpt(overreaching, sculpted));
    EXPECT_NEAR(sculpted.volume(), 120.0, 1e-6);
    // Five sides enclose nothing.
    overreaching.pop_back();
    EXPECT_FALSE(Solid3d::sculpt(overreaching, sculpted));
    // A surface moved keeps its area; it shows as a mesh in a drawing that is no solid.
    ASSERT_TRUE(plate.transformBy(host::geom::Matrix3d::translation(Vector3d(0, 0, 10))));
    EXPECT_NEAR(plate.area(), 400.0, 1e-9);
    host::db::Database db;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(),
                                                          host::db::OpenMode::ForWrite);
    ASSERT_TRUE(space);
    tvx::Result<host::db::ObjectId> id = modeler::appendSurface(*space, plate);
    ASSERT_TRUE(id.ok());
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(*id);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(modeler::isSolidEntity(*mesh));
    EXPECT_EQ(mesh->numFaces(), 2);
}

TEST(ModelerSolid, TheMeshShowsTheShapeAndTheDataBringsItBack)
{
    const auto ring = Region::fromLoops(modelerSquare(0, 0, 10), {modelerSquare(2, 2, 2)});
    Solid3d prism;
    ASSERT_TRUE(prism.extrude(*ring, Vector3d(0, 0, 3)));
    std::vector<Point3d> vertices;
    std::vector<std::array<int, 3>> triangles;
    ASSERT_TRUE(prism.triangulate(vertices, triangles));
    // The mesh encloses the solid's volume: the triangles face outwards and miss no hole.
    double volume = 0;
    for (const auto& t : triangles) {
        const Vector3d a = vertices[static_cast<std::size_t>(t[0])].asVector();
        const Vector3d b = vertices[static_cast<std::size_t>(t[1])].asVector();
        const Vector3d c = vertices[static_cast<std::size_t>(t[2])].asVector();
        volume += a.dotProduct(b.crossProduct(c)) / 6;
    }
    EXPECT_NEAR(volume, 288.0, 1e-6);

    Solid3d back;
    ASSERT_TRUE(back.load(prism.save()));
    EXPECT_NEAR(back.volume(), 288.0, 1e-6);
    EXPECT_FALSE(back.load("not a shape"));
    EXPECT_NEAR(back.volume(), 288.0, 1e-6);
}

TEST(ModelerSolid, StoredSolidDataOutsideAnyDrawingsReachAreRefused)
{
    // A cube of side s in the stored form, its six faces as loops of four corners.
    auto storedCube = [](const std::string& s) {
        const std::string o = "0";
        const std::string faces[6][4] = {
            {o + " " + o + " " + o, o + " " + s + " " + o, s + " " + s + " " + o,
             s + " " + o + " " + o},
            {o + " " + o + " " + s, s + " " + o + " " + s, s + " " + s + " " + s,
             o + " " + s + " " + s},
            {o + " " + o + " " + o, s + " " + o + " " + o, s + " " + o + " " + s,
             o + " " + o + " " + s},
            {o + " " + s + " " + o, o + " " + s + " " + s, s + " " + s + " " + s,
             s + " " + s + " " + o},
            {o + " " + o + " " + o, o + " " + o + " " + s, o + " " + s + " " + s,
             o + " " + s + " " + o},
            {s + " " + o + " " + o, s + " " + s + " " + o, s + " " + s + " " + s,
             s + " " + o + " " + s},
        };
        std::string text = "TVX-POLYHEDRON 1\n";
        for (const auto& face : faces) {
            text += "F 1\nL 4\n";
            for (const std::string& corner : face)
                text += corner + "\n";
        }
        return text;
    };
    Solid3d cube;
    ASSERT_TRUE(cube.load(storedCube("10")));
    EXPECT_NEAR(cube.volume(), 1000.0, 1e-6);
    // The modelling kernel takes coordinates of 1e301 and may then work for minutes on one face:
    // stored data a drawing holds are outside input, and no building is 1e11 units across.
    for (const char* side : {"1e11", "6.1e301"}) {
        SCOPED_TRACE(side);
        Solid3d huge;
        EXPECT_FALSE(huge.load(storedCube(side)));
        EXPECT_TRUE(huge.isNull());
    }
    // The same faces over and over: the kernel tried every combination of the faces at an edge.
    const std::string cubeText = storedCube("10");
    const std::string faces = cubeText.substr(cubeText.find('\n') + 1);
    std::string copies = "TVX-POLYHEDRON 1\n";
    for (int i = 0; i < 12; ++i)
        copies += faces;
    Solid3d repeated;
    EXPECT_FALSE(repeated.load(copies));
    EXPECT_TRUE(repeated.isNull());
}

TEST(ModelerSolid, StoredSolidOfSmallDetailsFarOutReadsBackWithThem)
{
    // The faces are joined with a tolerance that grows with the solid's reach but stays below the
    // shortest edge: far out, where the reach alone would span the notch's one-unit edges, the
    // kept tolerance must still join the faces into the same solid.
    for (const double x : {0.0, 1e6, 5e9}) {
        SCOPED_TRACE(x);
        const auto notched =
            Region::fromLoops({Point3d(x, 0, 0), Point3d(x + 10, 0, 0), Point3d(x + 10, 10, 0),
                               Point3d(x + 1, 10, 0), Point3d(x + 1, 9, 0), Point3d(x, 9, 0)},
                              {});
        ASSERT_TRUE(notched);
        Solid3d prism;
        ASSERT_TRUE(prism.extrude(*notched, Vector3d(0, 0, 3)));
        ASSERT_NEAR(prism.volume(), 297.0, 1e-3);
        Solid3d back;
        ASSERT_TRUE(back.load(prism.save()));
        EXPECT_NEAR(back.volume(), 297.0, 1e-3);
    }
}

TEST(ModelerDbSolid, ASolidInTheDrawingIsAMeshThatReadsBackAsTheSolid)
{
    host::db::Database db;
    Solid3d cut = Solid3d::box(Point3d(0, 0, 0), Point3d(100, 50, 40));
    ASSERT_TRUE(cut.booleanOper(Solid3d::BoolOp::kSubtract,
                                Solid3d::box(Point3d(20, -1, 10), Point3d(40, 51, 30))));
    ASSERT_TRUE(cut.booleanOper(Solid3d::BoolOp::kUnite,
                                Solid3d::box(Point3d(100, 0, 0), Point3d(110, 50, 10))));
    const double volume = 100 * 50 * 40 - 20 * 50 * 20 + 10 * 50 * 10;
    ASSERT_NEAR(cut.volume(), volume, 1e-6);
    tvx::Result<host::db::ObjectId> id = modeler::appendSolidToModelSpace(db, cut);
    ASSERT_TRUE(id.ok());
    {
        host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(*id);
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(modeler::isSolidEntity(*mesh));
        EXPECT_GT(mesh->numFaces(), 12);
    }
    // Through a file: any reader shows the mesh, ours reads the solid back.
    const win::test::TempDir dir;
    const auto path = dir.path() / "solid.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    const auto png = dir.path() / "solid.png";
    const tvxtest::PythonRun check = tvxtest::checkDxf({path.string(), png.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_TRUE(std::filesystem::exists(png));
    if (const char* keep = std::getenv("TVX_KEEP_PNG"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
    auto reread = host::dxf::readDxfFile(path);
    ASSERT_TRUE(reread.ok());
    host::db::ObjectId found;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space((*reread)->modelSpaceId());
        ASSERT_TRUE(space);
        for (host::db::ObjectId e : space->entityIds()) {
            host::db::ObjectPtr<host::db::Entity> entity(e);
            if (entity && modeler::isSolidEntity(*entity))
                found = e;
        }
    }
    Solid3d back;
    ASSERT_TRUE(modeler::readSolid(found, back));
    EXPECT_NEAR(back.volume(), volume, 1e-6);

    // Writing a changed shape replaces mesh and data; a plain mesh is no solid to write.
    ASSERT_TRUE(back.slice(Plane(Point3d(0, 0, 20), Vector3d(0, 0, -1)), nullptr));
    ASSERT_TRUE(modeler::writeSolid(found, back).ok());
    Solid3d again;
    ASSERT_TRUE(modeler::readSolid(found, again));
    EXPECT_NEAR(again.volume(), back.volume(), 1e-6);
    tvx::Result<host::db::ObjectId> plain =
        (*reread)->appendToModelSpace(std::make_unique<host::db::PolyFaceMesh>());
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(modeler::writeSolid(*plain, back).ok());
    EXPECT_FALSE(modeler::readSolid(*plain, again));
}

TEST(ModelerDbSolid, AClosedDrawingsSolidsLeaveTheCacheAndAnOpenOnesStay)
{
    host::db::Database kept;
    tvx::Result<host::db::ObjectId> keptId =
        modeler::appendSolidToModelSpace(kept, Solid3d::box(Point3d(0, 0, 0), Point3d(1, 2, 3)));
    ASSERT_TRUE(keptId.ok());
    const std::size_t before = modeler::cachedSolidCount();
    {
        host::db::Database closed;
        for (int i = 1; i <= 3; ++i) {
            tvx::Result<host::db::ObjectId> id = modeler::appendSolidToModelSpace(
                closed, Solid3d::box(Point3d(0, 0, 0), Point3d(i, i, i)));
            ASSERT_TRUE(id.ok());
            Solid3d back;
            ASSERT_TRUE(modeler::readSolid(*id, back));
        }
        EXPECT_EQ(modeler::cachedSolidCount(), before + 3);
    }
    EXPECT_EQ(modeler::cachedSolidCount(), before);
    Solid3d back;
    ASSERT_TRUE(modeler::readSolid(*keptId, back));
    EXPECT_NEAR(back.volume(), 6.0, 1e-9);
}

namespace {

bool mapped(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The kernel's library comes in with the first solid and works: the host does not load it.
TEST(ModelerKernel, TheKernelLibraryIsLoadedWithTheFirstShape)
{
    const Solid3d box = Solid3d::box(Point3d(0, 0, 0), Point3d(1, 2, 3));
    EXPECT_TRUE(mapped("libplatform_solidkernel.so"));
    EXPECT_TRUE(mapped("libTKernel"));
    EXPECT_NEAR(box.volume(), 6.0, 1e-9);
}
