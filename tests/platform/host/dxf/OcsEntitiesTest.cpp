// Planar entities with a normal other than Z: their points go to the file in the object
// coordinate system, come back in world coordinates, and other readers see them where they are.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;
using geom::Point2d;
using geom::Point3d;
using geom::Vector3d;

constexpr double kOcsPi = std::numbers::pi;
const double kS = 1.0 / std::sqrt(2.0);

template <typename T> T* open(ObjectId id)
{
    return cast<T>(id.object());
}

// One normal with the object coordinate values of the drawing's world points, worked out by hand
// from the arbitrary-axis rule.
struct Case {
    const char* name;
    Vector3d normal;
    // (x, y, z) in world coordinates -> object coordinates, and back.
    Point3d (*ocs)(const Point3d&);
    Point3d (*world)(const Point3d&);
};

// (0,0,-1): Ax = Wy x N = (-1,0,0), Ay = N x Ax = (0,1,0): x and z change sign.
// (0,1,1)/sqrt2: Ax = Wz x N = (-s,0,0) -> (-1,0,0), Ay = N x Ax = (0,-s,s), Az = (0,s,s).
const Case kCases[] = {
    {"minus Z",
     {0.0, 0.0, -1.0},
     [](const Point3d& p) { return Point3d(-p.x, p.y, -p.z); },
     [](const Point3d& p) { return Point3d(-p.x, p.y, -p.z); }},
    {"tilted",
     {0.0, kS, kS},
     [](const Point3d& p) { return Point3d(-p.x, kS * (p.z - p.y), kS * (p.y + p.z)); },
     [](const Point3d& p) { return Point3d(-p.x, kS * (p.z - p.y), kS * (p.y + p.z)); }},
};

// World values of the drawing.
const Point3d kCircleCenter(500.0, 200.0, 10.0);
const Point3d kArcCenter(100.0, 50.0, 0.0);
const Point3d kInsertPosition(500.0, 0.0, 0.0);
const Point3d kAttributePosition(500.0, 40.0, 0.0);
const Point3d kTextPosition(10.0, 20.0, 30.0);
const Point3d kTextAlignment(15.0, 20.0, 30.0);
const double kArcStart = kOcsPi / 6.0; // 30 degrees in the arc's plane
const double kArcEnd = 2.0 * kOcsPi / 3.0;
const double kInsertRotation = kOcsPi / 2.0;
const double kTextRotation = kOcsPi / 4.0;
// Values the drawing holds in the plane's own coordinates, as the file does.
const Point3d kSolidCorner(10.0, 20.0, 0.0);
const Point3d kVertex(30.0, 40.0, 7.0); // z is the polyline's elevation

struct Drawing {
    std::unique_ptr<Database> db;
    // "circle", "arc", "insert", "attrib", "text", "lwpolyline", "solid", "polyline", "vertex"
    std::map<std::string, ObjectId> ids;
};

// A block FIT (a line along X and the attribute definition DN) and one of each planar entity.
Drawing buildDrawing(const Vector3d& normal)
{
    Drawing d;
    d.db = std::make_unique<Database>();
    auto* blocks = open<SymbolTable>(d.db->tableId(TableKind::Block));
    const ObjectId fitId = *blocks->add(std::make_unique<BlockTableRecord>("FIT"));
    auto* fit = open<BlockTableRecord>(fitId);
    (void)fit->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
    (void)fit->appendEntity(
        std::make_unique<AttributeDefinition>(Point3d(0, 40, 0), "DN?", "DN", "Nennweite", 5.0));

    auto* model = open<BlockTableRecord>(d.db->modelSpaceId());
    d.ids["circle"] = *model->appendEntity(std::make_unique<Circle>(kCircleCenter, normal, 25.0));
    d.ids["arc"] =
        *model->appendEntity(std::make_unique<Arc>(kArcCenter, normal, 30.0, kArcStart, kArcEnd));
    auto insert = std::make_unique<BlockReference>(kInsertPosition, fitId);
    insert->setNormal(normal);
    insert->setRotation(kInsertRotation);
    d.ids["insert"] = *model->appendEntity(std::move(insert));
    auto attribute = std::make_unique<Attribute>(kAttributePosition, "DN50", "DN", 5.0);
    attribute->setNormal(normal);
    d.ids["attrib"] = *open<BlockReference>(d.ids["insert"])->appendAttribute(std::move(attribute));
    auto text = std::make_unique<Text>(kTextPosition, "Vorlauf", 2.5, kTextRotation);
    text->setNormal(normal);
    text->setHorizontalMode(TextHorzMode::Center);
    text->setAlignmentPoint(kTextAlignment);
    d.ids["text"] = *model->appendEntity(std::move(text));
    auto lw = std::make_unique<LwPolyline>();
    lw->setNormal(normal);
    lw->setElevation(5.0);
    lw->addVertexAt(0, Point2d(1.0, 2.0));
    lw->addVertexAt(1, Point2d(3.0, 4.0));
    d.ids["lwpolyline"] = *model->appendEntity(std::move(lw));
    auto solid = std::make_unique<Solid>(kSolidCorner, Point3d(15, 20, 0), Point3d(10, 25, 0),
                                         Point3d(15, 25, 0));
    solid->setNormal(normal);
    d.ids["solid"] = *model->appendEntity(std::move(solid));
    auto polyline = std::make_unique<Polyline2d>();
    polyline->setNormal(normal);
    polyline->setElevation(kVertex.z);
    d.ids["polyline"] = *model->appendEntity(std::move(polyline));
    auto* p2 = open<Polyline2d>(d.ids["polyline"]);
    (void)p2->appendVertex(std::make_unique<Vertex>(Point3d(0, 0, kVertex.z)));
    d.ids["vertex"] = *p2->appendVertex(std::make_unique<Vertex>(kVertex));
    return d;
}

// The groups of the entity with `handle` in a written file, in order.
std::vector<std::pair<int, std::string>> groupsOf(const std::string& text, const Handle& handle)
{
    std::istringstream in(text);
    std::vector<std::pair<int, std::string>> all;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
        all.emplace_back(std::stoi(code), value);
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i].first != 0 || all[i + 1].first != 5 || all[i + 1].second != handle.toString())
            continue;
        for (size_t k = i + 1; k < all.size() && all[k].first != 0; ++k)
            out.push_back(all[k]);
        break;
    }
    return out;
}

// The value of the `nth` group `code` (0 = first) as a number; NaN when absent.
double groupValue(const std::vector<std::pair<int, std::string>>& groups, int code, int nth = 0)
{
    for (const auto& [c, v] : groups)
        if (c == code && nth-- == 0)
            return std::stod(v);
    return std::nan("");
}

void expectGroupPoint(const std::vector<std::pair<int, std::string>>& groups, int code,
                      const Point3d& expected)
{
    SCOPED_TRACE("group " + std::to_string(code));
    EXPECT_NEAR(groupValue(groups, code), expected.x, 1e-9);
    EXPECT_NEAR(groupValue(groups, code + 10), expected.y, 1e-9);
    EXPECT_NEAR(groupValue(groups, code + 20), expected.z, 1e-9);
}

void expectNear(const Point3d& actual, const Point3d& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(DxfOcs, PlanarEntityPointsAreWrittenInTheirObjectCoordinates)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Drawing d = buildDrawing(c.normal);
        const std::string text = writeDxfString(*d.db);
        auto groups = [&](const char* name) { return groupsOf(text, d.ids.at(name).handle()); };

        expectGroupPoint(groups("circle"), 10, c.ocs(kCircleCenter));
        expectGroupPoint(groups("circle"), 210, Point3d(c.normal.x, c.normal.y, c.normal.z));
        const auto arc = groups("arc");
        expectGroupPoint(arc, 10, c.ocs(kArcCenter));
        // Angles are measured in the arc's own plane already and stay as they are.
        EXPECT_NEAR(groupValue(arc, 50), 30.0, 1e-12);
        EXPECT_NEAR(groupValue(arc, 51), 120.0, 1e-12);
        const auto insert = groups("insert");
        expectGroupPoint(insert, 10, c.ocs(kInsertPosition));
        EXPECT_NEAR(groupValue(insert, 50), 90.0, 1e-12);
        expectGroupPoint(groups("attrib"), 10, c.ocs(kAttributePosition));
        const auto textGroups = groups("text");
        expectGroupPoint(textGroups, 10, c.ocs(kTextPosition));
        expectGroupPoint(textGroups, 11, c.ocs(kTextAlignment));
        EXPECT_NEAR(groupValue(textGroups, 50), 45.0, 1e-12);
        // The lightweight polyline holds its plane's coordinates itself: written unchanged.
        const auto lw = groups("lwpolyline");
        EXPECT_EQ(groupValue(lw, 38), 5.0);
        EXPECT_EQ(groupValue(lw, 10, 0), 1.0);
        EXPECT_EQ(groupValue(lw, 20, 0), 2.0);
        EXPECT_EQ(groupValue(lw, 10, 1), 3.0);
        EXPECT_EQ(groupValue(lw, 20, 1), 4.0);
        // So do solids and the vertices and elevation of old-style 2D polylines.
        expectGroupPoint(groups("solid"), 10, kSolidCorner);
        expectGroupPoint(groups("polyline"), 10, Point3d(0, 0, kVertex.z));
        expectGroupPoint(groups("vertex"), 10, kVertex);
    }
}

TEST(DxfOcs, ReadBackGivesTheWorldValuesAndASecondSaveIsIdentical)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Drawing d = buildDrawing(c.normal);
        const std::string once = writeDxfString(*d.db);
        auto copy = readDxfString(once);
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        auto same = [&](const char* name) {
            return cast<Entity>((*copy)->getObjectId(d.ids.at(name).handle()).object());
        };
        const auto* circle = cast<Circle>(same("circle"));
        ASSERT_TRUE(circle);
        expectNear(circle->center(), kCircleCenter);
        expectNear(Point3d(circle->normal().x, circle->normal().y, circle->normal().z),
                   Point3d(c.normal.x, c.normal.y, c.normal.z));
        const auto* arc = cast<Arc>(same("arc"));
        ASSERT_TRUE(arc);
        expectNear(arc->center(), kArcCenter);
        EXPECT_NEAR(arc->startAngle(), kArcStart, 1e-12);
        EXPECT_NEAR(arc->endAngle(), kArcEnd, 1e-12);
        const auto* insert = cast<BlockReference>(same("insert"));
        ASSERT_TRUE(insert);
        expectNear(insert->position(), kInsertPosition);
        EXPECT_NEAR(insert->rotation(), kInsertRotation, 1e-12);
        const auto* attribute = cast<Attribute>(same("attrib"));
        ASSERT_TRUE(attribute);
        expectNear(attribute->position(), kAttributePosition);
        const auto* text = cast<Text>(same("text"));
        ASSERT_TRUE(text);
        expectNear(text->position(), kTextPosition);
        expectNear(text->alignmentPoint(), kTextAlignment);
        const auto* lw = cast<LwPolyline>(same("lwpolyline"));
        ASSERT_TRUE(lw);
        EXPECT_EQ(lw->elevation(), 5.0);
        EXPECT_EQ(lw->getPoint2dAt(1), Point2d(3.0, 4.0));
        // The world point of the lightweight polyline's vertex, as the database computes it.
        expectNear(lw->getPoint3dAt(1), open<LwPolyline>(d.ids.at("lwpolyline"))->getPoint3dAt(1));
        const auto* solid = cast<Solid>(same("solid"));
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->pointAt(0), kSolidCorner);
        const auto* vertex = cast<Vertex>(same("vertex"));
        ASSERT_TRUE(vertex);
        EXPECT_EQ(vertex->position(), kVertex);

        EXPECT_EQ(writeDxfString(**copy), once);
    }
}

TEST(DxfOcs, MirroredNormalRoundTripsBitForBit)
{
    // Axis normals convert without rounding: the very same world values come back.
    const Drawing d = buildDrawing({0.0, 0.0, -1.0});
    auto copy = readDxfString(writeDxfString(*d.db));
    ASSERT_TRUE(copy.ok()) << copy.error().message;
    const auto* insert =
        cast<BlockReference>((*copy)->getObjectId(d.ids.at("insert").handle()).object());
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->position(), kInsertPosition);
    const auto* text = cast<Text>((*copy)->getObjectId(d.ids.at("text").handle()).object());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->position(), kTextPosition);
    EXPECT_EQ(text->alignmentPoint(), kTextAlignment);
}

TEST(DxfOcs, TiltedPointsReadBackSoThatSavesRepeat)
{
    // Values that round in the conversion: the file point read and written again is the same
    // text, for many points of several normals and sizes.
    const Vector3d normals[] = {Vector3d(0.3, -0.7, 0.5).normal(), Vector3d(0.0, kS, kS),
                                Vector3d(0.01, 0.005, -1.0).normal(),
                                Vector3d(-0.9, 0.1, 0.2).normal()};
    for (const Vector3d& normal : normals) {
        auto db = std::make_unique<Database>();
        auto* model = open<BlockTableRecord>(db->modelSpaceId());
        for (int i = 1; i <= 2000; ++i) {
            const double v = i * 1.37 * (i % 7 == 0 ? 1e4 : 1.0);
            (void)model->appendEntity(
                std::make_unique<Circle>(Point3d(v * 3.1, -v / 7.0, v * 0.3), normal, 1.0));
        }
        // Lengths at a power of ten or two, where the number of digits kept changes.
        for (const Point3d& p : {Point3d(600, 800, 0), Point3d(0, 0, 1000), Point3d(0.6, 0.8, 0),
                                 Point3d(512, 0, 0), Point3d(0, 0.001, 0)})
            (void)model->appendEntity(std::make_unique<Circle>(p, normal, 1.0));
        const std::string once = writeDxfString(*db);
        auto copy = readDxfString(once);
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        const std::string twice = writeDxfString(**copy);
        EXPECT_TRUE(twice == once) << "normal " << normal.x << " " << normal.y << " " << normal.z;
    }
}

fs::path ocsTempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("tvx_ocs_" + std::to_string(::getpid()) + "_" + name);
}

// The script prints, for each entity handle, the world points ezdxf computes from the file.
constexpr const char* kEzdxfScript = R"(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    h = e.dxf.handle
    t = e.dxftype()
    if t == "CIRCLE":
        p = e.ocs().to_wcs(e.dxf.center)
    elif t == "ARC":
        p = e.start_point
    elif t == "INSERT":
        p = e.matrix44().transform((100, 0, 0))
        for a in e.attribs:
            q = a.ocs().to_wcs(a.dxf.insert)
            print(a.dxf.handle, q.x, q.y, q.z)
    elif t == "TEXT":
        p = e.ocs().to_wcs(e.dxf.align_point)
    elif t == "LWPOLYLINE":
        p = list(e.vertices_in_wcs())[1]
    elif t == "SOLID":
        p = e.wcs_vertices()[0]
    elif t == "POLYLINE":
        v = list(e.vertices)[1]
        q = e.ocs().to_wcs((v.dxf.location.x, v.dxf.location.y, e.dxf.elevation.z))
        print(v.dxf.handle, q.x, q.y, q.z)
        continue
    else:
        continue
    print(h, p.x, p.y, p.z)
)";

TEST(DxfOcs, IndependentReaderSeesTheWorldPositions)
{
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Drawing d = buildDrawing(c.normal);
        const fs::path file = ocsTempPath("entities.dxf");
        const fs::path script = ocsTempPath("positions.py");
        const fs::path out = ocsTempPath("positions.txt");
        ASSERT_TRUE(writeDxfFile(*d.db, file));
        std::ofstream(script) << kEzdxfScript;
        const tvxtest::PythonRun positions = tvxtest::runPythonChecker(script, {file.string()});
        ASSERT_EQ(positions.exitCode, 0) << positions.output;
        std::ofstream(out) << positions.output;

        // The world points the database gives for the same things.
        std::map<std::string, Point3d> expected;
        auto key = [&](const char* name) { return d.ids.at(name).handle().toString(); };
        expected[key("circle")] = kCircleCenter;
        expected[key("arc")] = *open<Arc>(d.ids.at("arc"))->getPointAtParam(kArcStart);
        expected[key("insert")] = Point3d(100, 0, 0).transformedBy(
            open<BlockReference>(d.ids.at("insert"))->blockTransform());
        expected[key("attrib")] = kAttributePosition;
        expected[key("text")] = kTextAlignment;
        expected[key("lwpolyline")] = open<LwPolyline>(d.ids.at("lwpolyline"))->getPoint3dAt(1);
        expected[key("solid")] = c.world(kSolidCorner);
        expected[key("vertex")] = c.world(kVertex);

        std::istringstream lines(*readWholeFile(out));
        std::string handle;
        Point3d p;
        size_t seen = 0;
        while (lines >> handle >> p.x >> p.y >> p.z) {
            SCOPED_TRACE(handle);
            ASSERT_TRUE(expected.count(handle));
            expectNear(p, expected[handle], 1e-6);
            ++seen;
        }
        EXPECT_EQ(seen, expected.size()) << *readWholeFile(out);

        const fs::path png = ocsTempPath("entities.png");
        const tvxtest::PythonRun check = tvxtest::checkDxf({file.string(), png.string()});
        EXPECT_EQ(check.exitCode, 0) << check.output;
        fs::remove(png);
        fs::remove(file);
        fs::remove(script);
        fs::remove(out);
    }
}

} // namespace
} // namespace host::dxf
