// Tests of the isometric view toolkit: drawing type and view side, variant files, the point
// mapping, curves sampled into polylines, and block references replaced by variant definitions.
#include "plantools/app/IsoViews.h"
#include "tests/TestAngles.h"
#include "tests/plantools/app/StoreHostFixture.h"
#include "tests/platform/win/TempDir.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/Arc.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Circle.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Polyline2d.h"
#include "platform/host/db/Polyline3d.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Spline.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Vertex.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

using host::db::BlockReference;
using host::db::Entity;
using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

const double kR = std::sqrt(0.5);

bool nearIso(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-9;
}

class IsoViewsTest : public StoreHostFixture {
protected:
    IsoViewsTest() : StoreHostFixture("tvx_isoviews") {}

    void TearDown() override
    {
        setIsoViewSide(true, false);
        StoreHostFixture::TearDown();
    }

    void setType(int type) { m_store->make_set("FR3D_ZEICHNUNGSTYP", type, 2); }

    static void setSysVar(const char* name, int type, double value)
    {
        GETSETVAR var(name, type, 1, 0);
        if (type == 5001)
            var.set(value);
        else
            var.set(static_cast<int>(value));
    }

    static Iso::tTransform transform(double xDeg, double yDeg, const Point3d& at = {})
    {
        Iso::tTransform t;
        t.setPoints(at, at);
        t.setAngles(xDeg * kDeg, yDeg * kDeg);
        t.prepare();
        return t;
    }

    // A definition with a line from the base point along X and a tagged attribute definition.
    ObjectId defineBlock(const std::string& name)
    {
        ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
        const ObjectId id = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        blocks.close();
        ObjectPtr<host::db::BlockTableRecord> record(id, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
        auto tag = std::make_unique<host::db::AttributeDefinition>();
        tag->setTag("NR");
        tag->setPosition({0, 1, 0});
        (void)record->appendEntity(std::move(tag));
        return id;
    }

    ObjectId placeReference(ObjectId definition, const Point3d& at, double rotation = 0.0,
                            host::geom::Scale3d scale = {}, Vector3d normal = Vector3d::kZAxis)
    {
        auto reference = std::make_unique<BlockReference>(at, definition);
        reference->setRotation(rotation);
        (void)reference->setScaleFactors(scale);
        reference->setNormal(normal);
        return *m_db->appendToModelSpace(std::move(reference));
    }

    std::string definitionNameOf(ObjectId reference)
    {
        ObjectPtr<BlockReference> ref(reference);
        return ref ? ref->blockName() : std::string();
    }
};

} // namespace

TEST_F(IsoViewsTest, DrawingTypeAndViewSide)
{
    struct Case {
        int type;
        int isoPair;
        double snapAngle;
        bool isometric;
        bool left;
    };
    const Case cases[] = {
        {2, 0, 0.0, false, false}, {3, 0, 0.0, true, true},   {3, 1, 0.0, true, true},
        {3, 2, 0.0, true, false},  {4, 0, 0.0, true, true},   {4, 0, 1e-12, true, false},
        {4, 2, 0.5, true, false},  {0, 0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        setType(c.type);
        setSysVar("SNAPISOPAIR", 5003, c.isoPair);
        setSysVar("SNAPANG", 5001, c.snapAngle);
        EXPECT_EQ(isIsometricDrawing(), c.isometric) << "type " << c.type;
        EXPECT_EQ(isIsoLeftView(), c.left)
            << "type " << c.type << " pair " << c.isoPair << " snap " << c.snapAngle;
    }
    // The side chosen by the radiator drawing answers whatever the drawing says.
    setType(3);
    setSysVar("SNAPISOPAIR", 5003, 2);
    setIsoViewSide(false, true);
    EXPECT_TRUE(isIsoLeftView());
    setIsoViewSide(true, false);
    EXPECT_FALSE(isIsoLeftView());
}

TEST_F(IsoViewsTest, VariantFilesReplaceNameAndPathOnlyWhenTheyExist)
{
    win::test::TempDir dir;
    const std::string valve = (dir.path() / "VENTIL.dwg").string();
    setType(3);
    setSysVar("SNAPISOPAIR", 5003, 2);

    std::string name = "VENTIL", path = valve;
    useIsoBlockVariant(name, path);
    EXPECT_EQ(name, "VENTIL");
    EXPECT_EQ(path, valve) << "no variant file: nothing changes";

    std::ofstream(dir.path() / "VENTIL_ISO30R.dxf") << "0\nEOF\n";
    useIsoBlockVariant(name, path);
    EXPECT_EQ(name, "VENTIL_ISO30R");
    EXPECT_EQ(path, (dir.path() / "VENTIL_ISO30R.dwg").string());

    std::string bare = "VENTIL", none;
    setSysVar("SNAPISOPAIR", 5003, 0);
    useIsoBlockVariant(bare, none);
    EXPECT_EQ(bare, "VENTIL_ISO30L") << "an empty path looks for no file";

    setType(4);
    setSysVar("SNAPANG", 5001, 0.0);
    std::string left = "VENTIL", leftPath;
    useIsoBlockVariant(left, leftPath);
    EXPECT_EQ(left, "VENTIL") << "the unrotated side of type 4 needs no variant";
    setSysVar("SNAPANG", 5001, 0.5);
    useIsoBlockVariant(left, leftPath);
    EXPECT_EQ(left, "VENTIL_ISO45");
}

TEST_F(IsoViewsTest, PointsMapIntoTheView)
{
    const Iso::tTransform t = transform(45, 90);
    EXPECT_EQ(t.ready, 1u);
    EXPECT_DOUBLE_EQ(t.skew, -45 * kDeg);
    EXPECT_TRUE(nearIso(t.transformPoint({1, 0, 0}), {kR, kR, 0}));
    EXPECT_TRUE(nearIso(t.transformPoint({0, 1, 0}), {0, 1, 0}));
    EXPECT_TRUE(nearIso(t.transformPoint({0, 0, 2}), {0, 2, 0})) << "heights are drawn upwards";
    // About a base point of its own: (12, 13, 0) is 2 along X and 3 along Y from it.
    const Iso::tTransform at = transform(30, 90, {10, 10, 0});
    EXPECT_TRUE(nearIso(at.transformPoint({12, 13, 0}),
                        {10 + 2 * std::cos(30 * kDeg), 10 + 2 * std::sin(30 * kDeg) + 3, 0}));
    EXPECT_DOUBLE_EQ(transform(0, 90).skew, 0.0);
}

TEST_F(IsoViewsTest, LinesMoveCurvesBecomePolylinesWhereTheViewSkews)
{
    const Iso::tTransform oblique = transform(45, 90);
    std::unique_ptr<Entity> line = std::make_unique<Line>(Point3d(0, 0, 0), Point3d(2, 0, 1));
    ASSERT_EQ(oblique.transformEntity(line), 1);
    auto* l = dynamic_cast<Line*>(line.get());
    ASSERT_TRUE(l);
    EXPECT_TRUE(nearIso(l->end(), {2 * kR, 2 * kR + 1, 0}));

    struct Case {
        double xDeg;
        double yDeg;
        std::function<std::unique_ptr<Entity>()> make;
        int vertices; // 0: stays a circle
        bool closed;
    };
    const std::vector<Case> cases = {
        {90, 180,
         [] { return std::make_unique<host::db::Circle>(Point3d(5, 0, 0), Vector3d::kZAxis, 1.0); },
         0, true},
        {45, 90,
         [] { return std::make_unique<host::db::Circle>(Point3d(5, 0, 0), Vector3d::kZAxis, 1.0); },
         36, true},
        {0, 90,
         [] {
             return std::make_unique<host::db::Arc>(Point3d(), Vector3d::kZAxis, 1.0, 0.0,
                                                    90 * kDeg);
         },
         10, false},
        {45, 90,
         [] {
             return std::make_unique<host::db::Arc>(Point3d(), Vector3d::kZAxis, 1.0, 0.0,
                                                    5 * kDeg);
         },
         2, false},
        {45, 90,
         [] {
             return std::make_unique<host::db::Arc>(Point3d(), Vector3d::kZAxis, 1.0, 350 * kDeg,
                                                    20 * kDeg);
         },
         4, false},
    };
    for (const Case& c : cases) {
        const Iso::tTransform t = transform(c.xDeg, c.yDeg);
        std::unique_ptr<Entity> entity = c.make();
        ASSERT_EQ(t.transformEntity(entity), 1);
        if (c.vertices == 0) {
            auto* circle = dynamic_cast<host::db::Circle*>(entity.get());
            ASSERT_TRUE(circle) << "a plain rotation keeps circles";
            EXPECT_TRUE(nearIso(circle->center(), {0, 5, 0}));
            continue;
        }
        auto* polyline = dynamic_cast<host::db::LwPolyline*>(entity.get());
        ASSERT_TRUE(polyline) << c.xDeg;
        EXPECT_EQ(polyline->numVerts(), static_cast<unsigned>(c.vertices)) << c.xDeg;
        EXPECT_EQ(polyline->isClosed(), c.closed);
    }
    // The quarter arc's last vertex is its end (0, 1) mapped: it stays at (0, 1).
    std::unique_ptr<Entity> arc =
        std::make_unique<host::db::Arc>(Point3d(), Vector3d::kZAxis, 1.0, 0.0, 90 * kDeg);
    ASSERT_EQ(oblique.transformEntity(arc), 1);
    auto* sampled = dynamic_cast<host::db::LwPolyline*>(arc.get());
    ASSERT_TRUE(sampled);
    EXPECT_TRUE(nearIso(sampled->getPoint3dAt(0), {kR, kR, 0}));
    EXPECT_TRUE(nearIso(sampled->getPoint3dAt(9), {0, 1, 0}));
}

TEST_F(IsoViewsTest, SolidsAndTracesMoveEveryCorner)
{
    for (bool trace : {false, true}) {
        const Point3d p1(0, 0, 0), p2(1, 0, 0), p3(0, 1, 0), p4(1, 1, 0);
        std::unique_ptr<Entity> quad;
        if (trace)
            quad = std::make_unique<host::db::Trace>(p1, p2, p3, p4);
        else
            quad = std::make_unique<host::db::Solid>(p1, p2, p3, p4);
        ASSERT_EQ(transform(45, 90).transformEntity(quad), 1);
        auto* q = dynamic_cast<host::db::PlanarQuad*>(quad.get());
        ASSERT_TRUE(q);
        EXPECT_TRUE(nearIso(q->pointAt(1), {kR, kR, 0})) << trace;
        EXPECT_TRUE(nearIso(q->pointAt(3), {kR, kR + 1, 0})) << trace;
    }
}

// At 45/90 degrees a point (x, y, z) goes to (x r, x r + y + z, 0) with r = sqrt 1/2: the
// Bezier arc (0,0,0) (2,0,0) (2,2,1) has its middle (1.5, 0.5, 0.25) at (1.5 r, 1.5 r + 0.75, 0).
TEST_F(IsoViewsTest, SplinesMoveTheirControlPointsAndTheCurveFollows)
{
    auto made = std::make_unique<host::db::Spline>();
    ASSERT_TRUE(made->setNurbsData(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}));
    ASSERT_TRUE(made->setFitPoints({{0, 0, 0}, {2, 2, 1}}));
    std::unique_ptr<Entity> entity = std::move(made);
    ASSERT_EQ(transform(45, 90).transformEntity(entity), 1);
    const auto* spline = dynamic_cast<const host::db::Spline*>(entity.get());
    ASSERT_TRUE(spline);
    EXPECT_TRUE(nearIso(spline->controlPoints()[1], {2 * kR, 2 * kR, 0}));
    EXPECT_TRUE(nearIso(spline->controlPoints()[2], {2 * kR, 2 * kR + 3, 0}));
    EXPECT_TRUE(nearIso(*spline->getPointAtParam(0.0), {0, 0, 0}));
    EXPECT_TRUE(nearIso(*spline->getPointAtParam(0.5), {1.5 * kR, 1.5 * kR + 0.75, 0}));
    EXPECT_TRUE(spline->fitPoints().empty()) << "the fit data no longer describe the curve";

    // Known by fit points only: those are mapped.
    auto fitted = std::make_unique<host::db::Spline>();
    ASSERT_TRUE(fitted->setFitPoints({{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}));
    entity = std::move(fitted);
    ASSERT_EQ(transform(45, 90).transformEntity(entity), 1);
    spline = dynamic_cast<const host::db::Spline*>(entity.get());
    ASSERT_EQ(spline->fitPoints().size(), 3u);
    EXPECT_TRUE(nearIso(spline->fitPoints()[0], {kR, kR, 0}));
    EXPECT_TRUE(nearIso(spline->fitPoints()[1], {0, 1, 0}));
    EXPECT_TRUE(nearIso(spline->fitPoints()[2], {0, 2, 0}));
}

TEST_F(IsoViewsTest, TextsTurnWithTheirBaseLine)
{
    std::unique_ptr<Entity> text = std::make_unique<host::db::Text>(Point3d(1, 0, 0), "A", 2.5);
    ASSERT_EQ(transform(30, 90).transformEntity(text), 1);
    auto* t = dynamic_cast<host::db::Text*>(text.get());
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->rotation(), 30 * kDeg, 1e-12);
    EXPECT_TRUE(nearIso(t->position(), {std::cos(30 * kDeg), std::sin(30 * kDeg), 0}));
    EXPECT_DOUBLE_EQ(t->height(), 2.5);
}

TEST_F(IsoViewsTest, RotatedAndMirroredReferencesGetOneVariantEach)
{
    const ObjectId def = defineBlock("VALVE");
    const ObjectId first = placeReference(def, {10, 0, 0}, 90 * kDeg, {-1, 1, 1});
    const ObjectId second = placeReference(def, {20, 0, 0}, 90 * kDeg, {-1, 1, 1});
    const ObjectId flipped = placeReference(def, {30, 0, 0}, 0.0, {1, 1, 1}, -Vector3d::kZAxis);

    const Iso::tTransform t = transform(45, 90);
    const auto added = t.transformEntities({first, second, flipped});
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(definitionNameOf(added[0]), "VALVE_ISO45R90S-111");
    EXPECT_EQ(definitionNameOf(added[1]), "VALVE_ISO45R90S-111");
    EXPECT_EQ(definitionNameOf(added[2]), "VALVE_ISO45N00-1");
    EXPECT_TRUE(ObjectPtr<BlockReference>(first)) << "the given entities stay";

    ObjectPtr<BlockReference> ref(added[0]);
    ASSERT_TRUE(ref);
    EXPECT_DOUBLE_EQ(ref->rotation(), 0.0);
    EXPECT_EQ(ref->scaleFactors(), (host::geom::Scale3d{1, 1, 1}));
    EXPECT_TRUE(nearIso(ref->position(), {10 * kR, 10 * kR, 0}));
    // Mirrored in X, then turned by 90 degrees: the line (0,0)-(2,0) runs to (0,-2); that is
    // Y of -2, drawn along the view's Y axis.
    ObjectPtr<host::db::BlockTableRecord> variant(ref->blockTableRecord());
    ASSERT_TRUE(variant);
    int lines = 0;
    for (ObjectId id : variant->entityIds())
        if (ObjectPtr<Line> line(id); line) {
            ++lines;
            EXPECT_TRUE(nearIso(line->start(), {0, 0, 0}));
            EXPECT_TRUE(nearIso(line->end(), {0, -2, 0}));
        }
    EXPECT_EQ(lines, 1);
}

TEST_F(IsoViewsTest, OneReferenceTurnsIntoItsFortyFiveDegreeForm)
{
    const ObjectId def = defineBlock("VALVE");
    ObjectId reference = placeReference(def, {10, 10, 0});
    ASSERT_EQ(AttributeEinfuegen(reference), 1);
    {
        ObjectPtr<BlockReference> ref(reference);
        ObjectPtr<host::db::Attribute> attribute(ref->attributeIds().at(0), OpenMode::ForWrite);
        attribute->setTextString("V1");
    }
    const ObjectId old = reference;
    ASSERT_EQ(Iso::transformBlockReference(reference), 1);
    EXPECT_NE(reference, old);
    EXPECT_FALSE(ObjectPtr<BlockReference>(old)) << "the old reference is erased";
    EXPECT_EQ(definitionNameOf(reference), "VALVE_ISO45");
    EXPECT_TRUE(isIso45Block(reference));
    ObjectPtr<BlockReference> ref(reference);
    EXPECT_TRUE(nearIso(ref->position(), {10, 10, 0}));
    // The value given to the attribute survives the replacement.
    ASSERT_EQ(ref->attributeIds().size(), 1u);
    ObjectPtr<host::db::Attribute> attribute(ref->attributeIds()[0]);
    EXPECT_EQ(attribute->textString(), "V1");
    ObjectPtr<host::db::BlockTableRecord> variant(ref->blockTableRecord());
    for (ObjectId id : variant->entityIds()) {
        if (ObjectPtr<Line> line(id); line) {
            EXPECT_TRUE(nearIso(line->end(), {2 * kR, 2 * kR, 0}));
        }
    }
}

TEST_F(IsoViewsTest, Iso45BlocksAreNamedSoAfterTheirFirstCharacter)
{
    const ObjectId plain = placeReference(defineBlock("_ISO45"), {});
    const ObjectId variant = placeReference(defineBlock("V_ISO45"), {});
    EXPECT_FALSE(isIso45Block(plain));
    EXPECT_TRUE(isIso45Block(variant));
    EXPECT_FALSE(isIso45Block(ObjectId()));
}

TEST_F(IsoViewsTest, UnhandledEntitiesStayAndAreNamed)
{
    const ObjectId face = *m_db->appendToModelSpace(std::make_unique<host::db::Face>(
        Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0), Point3d(0, 1, 0)));
    const ObjectId line =
        *m_db->appendToModelSpace(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    const auto before = host::editor::editor().commandLine().transcript().size();
    const auto added = transform(45, 90).transformEntities({face, line});
    ASSERT_EQ(added.size(), 2u);
    ObjectPtr<host::db::Face> copy(added[0]);
    ASSERT_TRUE(copy) << "an untransformable entity is copied unchanged";
    ObjectPtr<Line> moved(added[1]);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(nearIso(moved->end(), {kR, kR, 0}));
    host::editor::editor().commandLine().flush();
    const auto& transcript = host::editor::editor().commandLine().transcript();
    int named = 0;
    for (std::size_t k = before; k < transcript.size(); ++k)
        named += transcript[k].find("3DFACE") != std::string::npos;
    EXPECT_EQ(named, 1);
}

TEST_F(IsoViewsTest, AnUnpreparedTransformChangesNothing)
{
    const ObjectId line =
        *m_db->appendToModelSpace(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    Iso::tTransform t;
    t.setAngles(45 * kDeg, 90 * kDeg);
    const auto added = t.transformEntities({line});
    EXPECT_TRUE(added[0].isNull());
}

// Polylines whose vertices are entities of their own, and meshes, move their vertices: the
// copies in model space are mapped, the originals stay.
TEST_F(IsoViewsTest, VertexPolylinesAndMeshesMoveTheirVertices)
{
    const ObjectId line3d = *m_db->appendToModelSpace(std::make_unique<host::db::Polyline3d>());
    {
        ObjectPtr<host::db::Polyline3d> open(line3d, OpenMode::ForWrite);
        for (const Point3d& p : {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 2)})
            ASSERT_TRUE(open->appendVertex(std::make_unique<host::db::Vertex>(p)));
    }
    auto flat = std::make_unique<host::db::Polyline2d>();
    flat->setElevation(3.0);
    const ObjectId line2d = *m_db->appendToModelSpace(std::move(flat));
    {
        ObjectPtr<host::db::Polyline2d> open(line2d, OpenMode::ForWrite);
        for (const Point3d& p : {Point3d(0, 0, 3), Point3d(1, 0, 3)})
            ASSERT_TRUE(open->appendVertex(std::make_unique<host::db::Vertex>(p)));
    }
    const ObjectId mesh = *m_db->appendToModelSpace(std::make_unique<host::db::PolyFaceMesh>());
    {
        ObjectPtr<host::db::PolyFaceMesh> open(mesh, OpenMode::ForWrite);
        for (const Point3d& p : {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 1)})
            ASSERT_TRUE(open->appendVertex(p));
        ASSERT_TRUE(open->appendFace({1, 2, 3, 0}));
    }

    const auto added = transform(45, 90).transformEntities({line3d, line2d, mesh});
    ASSERT_EQ(added.size(), 3u);
    const auto positions = [](ObjectId owner) {
        std::vector<Point3d> points;
        ObjectPtr<Entity> entity(owner);
        const auto* complex = dynamic_cast<const host::db::ComplexEntity*>(entity.get());
        if (!complex)
            return points;
        for (ObjectId id : complex->subEntityIds())
            if (ObjectPtr<host::db::Vertex> v(id); v && !v->isFaceRecord())
                points.push_back(v->position());
        return points;
    };
    // (1, 1, 2): X turned to 45 degrees, Y drawn upwards, the height added to Y.
    const std::vector<Point3d> expected3d = {{0, 0, 0}, {kR, kR, 0}, {kR, kR + 3, 0}};
    const auto got3d = positions(added[0]);
    ASSERT_EQ(got3d.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(nearIso(got3d[k], expected3d[k])) << k;
    EXPECT_TRUE(nearIso(positions(line3d)[2], {1, 1, 2})) << "the original stays";

    // The 2D polyline's elevation is a height in the view: it goes into Y.
    const auto got2d = positions(added[1]);
    ASSERT_EQ(got2d.size(), 2u);
    EXPECT_TRUE(nearIso(got2d[0], {0, 3, 0}));
    EXPECT_TRUE(nearIso(got2d[1], {kR, kR + 3, 0}));
    ObjectPtr<host::db::Polyline2d> moved2d(added[1]);
    ASSERT_TRUE(moved2d);
    EXPECT_DOUBLE_EQ(moved2d->elevation(), 0.0);

    const auto gotMesh = positions(added[2]);
    ASSERT_EQ(gotMesh.size(), 3u);
    EXPECT_TRUE(nearIso(gotMesh[1], {kR, kR, 0}));
    EXPECT_TRUE(nearIso(gotMesh[2], {0, 2, 0}));
    ObjectPtr<host::db::PolyFaceMesh> movedMesh(added[2]);
    ASSERT_TRUE(movedMesh);
    ASSERT_EQ(movedMesh->faces().size(), 1u);
    EXPECT_EQ(movedMesh->faces()[0], (std::array<std::int16_t, 4>{1, 2, 3, 0}));
}

// A 2D polyline with an arc cannot stay curved in an oblique view: it becomes straight pieces,
// the arc sampled at 10 degrees.
TEST_F(IsoViewsTest, ABulgedVertexPolylineBecomesStraightPieces)
{
    const ObjectId id = *m_db->appendToModelSpace(std::make_unique<host::db::Polyline2d>());
    {
        ObjectPtr<host::db::Polyline2d> open(id, OpenMode::ForWrite);
        auto first = std::make_unique<host::db::Vertex>(Point3d(1, 0, 0));
        first->setBulge(std::tan(90 * kDeg / 4)); // a quarter circle about the origin
        ASSERT_TRUE(open->appendVertex(std::move(first)));
        ASSERT_TRUE(open->appendVertex(std::make_unique<host::db::Vertex>(Point3d(0, 1, 0))));
    }
    const auto added = transform(45, 90).transformEntities({id});
    ObjectPtr<host::db::LwPolyline> straight(added.at(0));
    ASSERT_TRUE(straight);
    ASSERT_EQ(straight->numVerts(), 10u);
    EXPECT_TRUE(nearIso(straight->getPoint3dAt(0), {kR, kR, 0}));
    EXPECT_TRUE(nearIso(straight->getPoint3dAt(9), {0, 1, 0}));
}

// The right side of a 30-degree view turns a definition's contents by +30 degrees: lines about
// the base point's X at their own start's Y, lines along Y keep their direction and length, a
// circle becomes a polyline in the definition and a nested reference its turned variant.
TEST_F(IsoViewsTest, ADefinitionTurnsForTheRightSide)
{
    const ObjectId sub = defineBlock("SUB");
    (void)sub;
    ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
    const ObjectId id = *blocks->add(std::make_unique<host::db::BlockTableRecord>("FRONT"));
    blocks.close();
    {
        ObjectPtr<host::db::BlockTableRecord> record(id, OpenMode::ForWrite);
        (void)record->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(2, 0, 0)));
        (void)record->appendEntity(std::make_unique<Line>(Point3d(1, 0, 0), Point3d(1, 3, 0)));
        auto tag = std::make_unique<host::db::AttributeDefinition>();
        tag->setTag("A");
        tag->setPosition({2, 1, 0});
        (void)record->appendEntity(std::move(tag));
        (void)record->appendEntity(
            std::make_unique<host::db::Circle>(Point3d(3, 0, 0), Vector3d::kZAxis, 0.5));
        (void)record->appendEntity(std::make_unique<BlockReference>(Point3d(4, 2, 0), sub));
    }
    const auto contents = [&] {
        std::vector<ObjectId> ids;
        ObjectPtr<host::db::BlockTableRecord> record(id);
        for (ObjectId e : record->entityIds())
            if (!e.isErased())
                ids.push_back(e);
        return ids;
    };
    // Nothing turns on the unrotated side of a 45-degree view, nor in a plan.
    setType(4);
    setSysVar("SNAPANG", 5001, 0.0);
    Iso::rotateBlockDefinition("FRONT");
    setType(2);
    Iso::rotateBlockDefinition("FRONT");
    {
        ObjectPtr<Line> line(contents().at(0));
        EXPECT_TRUE(nearIso(line->end(), {2, 0, 0}));
    }

    setType(3);
    setSysVar("SNAPISOPAIR", 5003, 2);
    Iso::rotateBlockDefinition("FRONT");
    Iso::rotateBlockDefinition("NO_SUCH_BLOCK");
    const double c = std::cos(30 * kDeg), s = std::sin(30 * kDeg);
    const auto ids = contents();
    ASSERT_EQ(ids.size(), 5u);
    ObjectPtr<Line> along(ids[0]);
    ASSERT_TRUE(along);
    EXPECT_TRUE(nearIso(along->end(), {2 * c, 2 * s, 0}));
    ObjectPtr<Line> upright(ids[1]);
    ASSERT_TRUE(upright);
    EXPECT_TRUE(nearIso(upright->start(), {c, s, 0}));
    EXPECT_TRUE(nearIso(upright->end(), {c, s + 3, 0}));
    ObjectPtr<host::db::AttributeDefinition> tag(ids[2]);
    ASSERT_TRUE(tag);
    EXPECT_TRUE(nearIso(tag->position(), {2 * c, 1 + 2 * s, 0}));
    // The circle's place is taken by its 36-vertex form, centre (3, 0) mapped to (3c, 3s).
    ObjectPtr<host::db::LwPolyline> circle(ids[3]);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->numVerts(), 36u);
    EXPECT_TRUE(nearIso(circle->getPoint3dAt(0), {3.5 * c, 3.5 * s, 0}));
    ObjectPtr<BlockReference> nested(ids[4]);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->blockName(), "SUB_ISO30");
    EXPECT_TRUE(nearIso(nested->position(), {4 * c, 2 + 4 * s, 0}));
}
