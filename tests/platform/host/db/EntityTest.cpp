// Entity geometry: transformations, extents, explode and the curve operations.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/geom/Plane.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cmath>

using namespace host::db;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Scale3d;
using host::geom::Vector3d;

namespace {

// The checks are non-fatal, so one wrong coordinate does not hide the other two and a caller's
// loop goes on to its next row. The tolerance is absolute and applies to each coordinate
// separately.
void expectPoint(const Point3d& actual, const Point3d& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// (0,0) -> (10,0) straight, (10,0) -> (10,10) a half circle bulging to x = 15, (10,10) -> (0,10).
LwPolyline hook()
{
    // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter of
    // the swept angle: 1.0 = tan(45°) gives 180°, with a positive sign for counter-clockwise. The
    // polyline stays open, so it has three segments and the last vertex's bulge shapes nothing.
    LwPolyline pl;
    pl.appendVertex({{0, 0}, 0.0});
    pl.appendVertex({{10, 0}, 1.0});
    pl.appendVertex({{10, 10}, 0.0});
    pl.appendVertex({{0, 10}, 0.0});
    return pl;
}

} // namespace

TEST(Entity, NonUniformScalingIsRefusedWhereShapesCannotFollow)
{
    // Doubling x alone would turn a circle into an ellipse, which a centre, a normal and a single
    // radius cannot describe. Lines and polylines without bulges are plain points and can follow.
    Matrix3d stretch = Matrix3d::scaling(Scale3d{2, 1, 1});
    Circle circle({0, 0, 0}, Vector3d::kZAxis, 1);
    Arc arc({0, 0, 0}, Vector3d::kZAxis, 1, 0, 1);
    Text text({0, 0, 0}, "A");
    LwPolyline bulged = hook();
    struct Row {
        const char* name;
        Entity* entity;
        bool refused;
    };
    Line line({0, 0, 0}, {1, 1, 0});
    LwPolyline straight;
    straight.appendVertex({{0, 0}});
    straight.appendVertex({{1, 1}});
    // The rows point at the local entities instead of owning them, so the geometry can still be
    // examined after the loop.
    const Row rows[] = {{"circle", &circle, true}, {"arc", &arc, true},
                        {"text", &text, true},     {"bulged polyline", &bulged, true},
                        {"line", &line, false},    {"straight polyline", &straight, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Status s = r.entity->transformBy(stretch);
        // Comparing the failure with the flag checks both directions: a shape that should follow
        // must succeed, just as one that cannot must be refused.
        EXPECT_EQ(!s.ok(), r.refused);
        if (r.refused) {
            EXPECT_EQ(s.error().code, 136);
        }
    }
    // The stretch takes (1, 1, 0) to (2, 1, 0), which shows that the accepted rows really were
    // transformed and did not merely report success.
    expectPoint(line.end(), {2, 1, 0});
    expectPoint(straight.getPoint3dAt(1), {2, 1, 0});
    EXPECT_DOUBLE_EQ(circle.radius(), 1.0) << "refused means unchanged";
}

TEST(Entity, TransparencyIsAnAlphaOrByBlockAndGoesWithTheProperties)
{
    Line line({0, 0, 0}, {1, 1, 0});
    // A new entity holds the raw value -1, which reads as having no alpha. Callers therefore have
    // to test the optional before using it.
    EXPECT_EQ(line.transparencyValue(), -1);
    EXPECT_FALSE(line.transparencyAlpha());
    // Half transparent as a drawing keeps it: the by-alpha flag and the alpha in the low byte.
    ASSERT_TRUE(line.setTransparencyAlpha(127).ok());
    EXPECT_EQ(line.transparencyValue(), 0x0200007F);
    EXPECT_EQ(line.transparencyAlpha(), std::optional<int>(127));
    // The alpha has to fit the low byte, 0 to 255. 256 would spill into the next byte, and -1
    // would set the flag bits as well. The raw value checked below shows that a refused call
    // leaves the earlier 127 in place.
    EXPECT_FALSE(line.setTransparencyAlpha(256).ok());
    EXPECT_FALSE(line.setTransparencyAlpha(-1).ok());
    EXPECT_EQ(line.transparencyValue(), 0x0200007F);
    // Pieces and copies of the entity show it as the entity does.
    Line copy({0, 0, 0}, {2, 0, 0});
    copy.setPropertiesFrom(line);
    EXPECT_EQ(copy.transparencyAlpha(), std::optional<int>(127));
    // By block is no alpha of the entity's own.
    line.setTransparencyValue(0x01000000);
    EXPECT_FALSE(line.transparencyAlpha());
}

TEST(Entity, ExtentsOfCurvesAndEmptyEntities)
{
    // A point at 45° on a circle of radius 10 has x = y = 10 / √2, about 7.071. The arc over the
    // top starts and ends at this height.
    double h = 10.0 / std::sqrt(2.0);
    struct Row {
        const char* name;
        std::unique_ptr<Entity> entity;
        Point3d min, max;
    };
    // The rows own their entities through unique_ptr, which cannot be copied out of an initializer
    // list, so they are pushed one at a time.
    std::vector<Row> rows;
    rows.push_back({"quarter arc",
                    std::make_unique<Arc>(Point3d(0, 0, 0), Vector3d::kZAxis, 10, 0, M_PI / 2),
                    {0, 0, 0},
                    {10, 10, 0}});
    // Both ends lie at y = h, about 7.07, yet the arc passes 90° between them and reaches y = 10.
    // A box built from the end points alone would be too low.
    rows.push_back(
        {"arc over the top",
         std::make_unique<Arc>(Point3d(0, 0, 0), Vector3d::kZAxis, 10, M_PI / 4, 3 * M_PI / 4),
         {-h, h, 0},
         {h, 10, 0}});
    // The start angle of 270° is larger than the end angle of 90°, so the sweep passes through 0.
    // The ends (1, -1) and (1, 3) give the y range, and the point at angle 0, (3, 1), gives the
    // greatest x.
    rows.push_back(
        {"arc across angle 0",
         std::make_unique<Arc>(Point3d(1, 1, 0), Vector3d::kZAxis, 2, 1.5 * M_PI, 0.5 * M_PI),
         {1, -1, 0},
         {3, 3, 0}});
    rows.push_back({"circle",
                    std::make_unique<Circle>(Point3d(5, 5, 1), Vector3d::kZAxis, 2),
                    {3, 3, 1},
                    {7, 7, 1}});
    // The vertices reach no further than x = 10; the 15 comes from the half circle of radius 5
    // about (10, 5).
    rows.push_back(
        {"polyline with bulge", std::make_unique<LwPolyline>(hook()), {0, 0, 0}, {15, 10, 0}});
    // Semi-axes 4 along Y and 2 along X about (1, 1).
    rows.push_back(
        {"upright ellipse",
         std::make_unique<Ellipse>(Point3d(1, 1, 0), Vector3d::kZAxis, Vector3d(0, 4, 0), 0.5),
         {-1, -3, 0},
         {3, 5, 0}});
    for (Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Result<host::geom::Extents3d> e = r.entity->getGeomExtents();
        // This has to be fatal, because the lines below read the value through the result.
        ASSERT_TRUE(e.ok());
        expectPoint(e->minPoint(), r.min);
        expectPoint(e->maxPoint(), r.max);
    }
    // Without vertices or characters there is nothing to measure, and the call reports an error
    // instead of returning a box at the origin.
    EXPECT_EQ(LwPolyline().getGeomExtents().error().code, 312);
    EXPECT_EQ(Text({0, 0, 0}, "").getGeomExtents().error().code, 312);
}

TEST(Arc, MirrorKeepsTheShape)
{
    // The quarter from 0 to 90 degrees mirrored in the plane x = 0 is the quarter from 90 to 180.
    Arc arc({0, 0, 0}, Vector3d::kZAxis, 5, 0, M_PI / 2);
    ASSERT_TRUE(arc.transformBy(Matrix3d::mirroring(host::geom::Plane({0, 0, 0}, {1, 0, 0}))).ok());
    // A mirror reverses the direction of travel. The normal stays +Z, so the arc must swap its
    // ends to go on running counter-clockwise: the old end (0, 5) stays put and becomes the start
    // at 90°, while the old start (5, 0) lands on (-5, 0) and becomes the end at 180°.
    EXPECT_TRUE(arc.normal().isEqualTo(Vector3d::kZAxis));
    EXPECT_NEAR(arc.startAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.endAngle(), M_PI, 1e-12);
    expectPoint(arc.startPoint(), {0, 5, 0});
    expectPoint(arc.endPoint(), {-5, 0, 0});
}

TEST(LwPolyline, CurveOperationsOnLinesAndBulges)
{
    LwPolyline pl = hook();
    // The whole part of a parameter is the segment's index and the fraction is the share of that
    // segment covered, whatever its length. Three segments therefore run from 0 to 3.
    EXPECT_DOUBLE_EQ(pl.endParam(), 3.0);
    EXPECT_NEAR(pl.length(), 20.0 + 5.0 * M_PI, 1e-9);
    struct Row {
        const char* name;
        double param;
        Point3d point;
    };
    // On a bulged segment the fraction divides the sweep. Parameter 1.25 is a quarter of the half
    // circle that starts at 270° about (10, 5), so it lies at 315°: (10 + 5/√2, 5 - 5/√2).
    const Row rows[] = {{"start", 0.0, {0, 0, 0}},
                        {"on the line", 0.5, {5, 0, 0}},
                        {"arc middle", 1.5, {15, 5, 0}},
                        {"arc quarter", 1.25, {10 + 5 / std::sqrt(2.0), 5 - 5 / std::sqrt(2.0), 0}},
                        {"last line", 2.5, {5, 10, 0}},
                        {"end", 3.0, {0, 10, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tvx::Result<Point3d> p = pl.getPointAtParam(r.param);
        ASSERT_TRUE(p.ok());
        expectPoint(*p, r.point);
        // The same row is read backwards, so the two conversions must be inverses of each other on
        // lines and on the arc.
        tvx::Result<double> back = pl.getParamAtPoint(r.point);
        ASSERT_TRUE(back.ok());
        EXPECT_NEAR(*back, r.param, 1e-9);
    }
    // (5, 5) lies inside the hook but not on it. A point off the curve is refused, not snapped to
    // the nearest place; that is what getClosestPointTo is for.
    EXPECT_FALSE(pl.getParamAtPoint({5, 5, 0}).ok());
    EXPECT_FALSE(pl.getPointAtParam(3.5).ok());
    // The ray from the arc's centre (10, 5) to (20, 5) meets the half circle at (15, 5). In the
    // next check the foot of the perpendicular falls on the first line.
    expectPoint(pl.getClosestPointTo({20, 5, 0}), {15, 5, 0});
    expectPoint(pl.getClosestPointTo({4, -3, 0}), {4, 0, 0});
}

TEST(LwPolyline, ExplodesIntoLinesAndArcs)
{
    LwPolyline pl = hook();
    tvx::Result<EntityList> parts = pl.explode();
    ASSERT_TRUE(parts.ok());
    ASSERT_EQ(parts->size(), 3u);
    // The cast pointers borrow from the list, which keeps owning the parts, so the list has to
    // outlive them.
    auto* first = cast<Line>((*parts)[0].get());
    auto* arc = cast<Arc>((*parts)[1].get());
    auto* last = cast<Line>((*parts)[2].get());
    ASSERT_TRUE(first && arc && last);
    expectPoint(first->end(), {10, 0, 0});
    expectPoint(arc->center(), {10, 5, 0});
    EXPECT_NEAR(arc->radius(), 5.0, 1e-12);
    // Seen from the centre (10, 5), the segment starts at (10, 0), which is 270°, and ends at (10,
    // 10), which is 90°. The end angle is smaller because the sweep crosses 0.
    EXPECT_NEAR(arc->startAngle(), 1.5 * M_PI, 1e-12);
    EXPECT_NEAR(arc->endAngle(), 0.5 * M_PI, 1e-12);
    expectPoint(last->start(), {10, 10, 0});

    // A clockwise bulge gives an arc that runs counter-clockwise from the far end.
    LwPolyline cw;
    // With -1.0 the path leaves (0, 0) at 180° about (5, 0), goes over the top and arrives at (10,
    // 0) at 0°. The arc holds the same points from 0 to 180°, so its start is the segment's end.
    cw.appendVertex({{0, 0}, -1.0});
    cw.appendVertex({{10, 0}, 0.0});
    tvx::Result<EntityList> cwParts = cw.explode();
    ASSERT_TRUE(cwParts.ok());
    auto* down = cast<Arc>((*cwParts)[0].get());
    ASSERT_TRUE(down);
    expectPoint(down->center(), {5, 0, 0});
    EXPECT_NEAR(down->startAngle(), 0.0, 1e-12);
    EXPECT_NEAR(down->endAngle(), M_PI, 1e-12);
}

TEST(LwPolyline, SplitsThroughArcsAndAroundClosedEnds)
{
    LwPolyline pl = hook();
    // The parameters are given out of order on purpose. The pieces still follow the curve: 0 to
    // 0.5, 0.5 to 1.5 and 1.5 to 3. The middle one keeps the original vertex (10, 0) between its
    // two cut points.
    tvx::Result<EntityList> pieces = pl.getSplitCurves({1.5, 0.5});
    ASSERT_TRUE(pieces.ok());
    ASSERT_EQ(pieces->size(), 3u);
    auto* middle = cast<LwPolyline>((*pieces)[1].get());
    ASSERT_TRUE(middle);
    ASSERT_EQ(middle->numVerts(), 3u);
    expectPoint(middle->getPoint3dAt(0), {5, 0, 0});
    expectPoint(middle->getPoint3dAt(1), {10, 0, 0});
    expectPoint(middle->getPoint3dAt(2), {15, 5, 0});
    // Half of a half circle: a quarter, bulge tan(90deg / 4).
    EXPECT_NEAR(middle->getBulgeAt(1), std::tan(M_PI / 8), 1e-12);
    EXPECT_NEAR(middle->getBulgeAt(0), 0.0, 1e-12);

    // A closed square split at two points gives two pieces, one running through the start.
    LwPolyline square;
    for (Point2d p : {Point2d(0, 0), Point2d(10, 0), Point2d(10, 10), Point2d(0, 10)})
        square.appendVertex({p});
    square.setClosed(true);
    // The closing side makes the parameter range 0 to 4. The first piece runs from 0.5 to 2.5; the
    // second goes from 2.5 through the closing side and on to 0.5, so two cuts give two pieces,
    // not three.
    tvx::Result<EntityList> halves = square.getSplitCurves({0.5, 2.5});
    ASSERT_TRUE(halves.ok());
    ASSERT_EQ(halves->size(), 2u);
    auto* wrap = cast<LwPolyline>((*halves)[1].get());
    ASSERT_EQ(wrap->numVerts(), 4u);
    // The start vertex (0, 0) must appear once here, not both as the end of the closing side and
    // as the beginning of the first. A doubled point would make five vertices.
    expectPoint(wrap->getPoint3dAt(0), {5, 10, 0});
    expectPoint(wrap->getPoint3dAt(1), {0, 10, 0});
    expectPoint(wrap->getPoint3dAt(2), {0, 0, 0});
    expectPoint(wrap->getPoint3dAt(3), {5, 0, 0});
}

TEST(Curve, LineCircleAndArcSplitAndParams)
{
    Line line({0, 0, 0}, {10, 0, 0});
    // A line's parameter is the distance from its start, not a fraction: the point 4 along a line
    // of length 10 has parameter 4.
    EXPECT_NEAR(*line.getParamAtPoint({4, 0, 0}), 4.0, 1e-12);
    EXPECT_FALSE(line.getParamAtPoint({4, 1, 0}).ok());
    expectPoint(line.getClosestPointTo({12, 3, 0}), {10, 0, 0});
    // The second argument lets the line run on past its ends, so the foot of the perpendicular at
    // x = 12 is accepted instead of being held at the end point (10, 0).
    expectPoint(line.getClosestPointTo({12, 3, 0}, true), {12, 0, 0});
    tvx::Result<EntityList> split = line.getSplitCurves({4, 7});
    ASSERT_TRUE(split.ok());
    EntityList& lines = *split;
    ASSERT_EQ(lines.size(), 3u);
    expectPoint(cast<Line>(lines[1].get())->start(), {4, 0, 0});
    expectPoint(cast<Line>(lines[1].get())->end(), {7, 0, 0});

    Circle circle({0, 0, 0}, Vector3d::kZAxis, 2);
    EXPECT_NEAR(*circle.getParamAtPoint({0, -2, 0}), 1.5 * M_PI, 1e-12);
    // Again the cuts come unsorted. The first arc runs from 90° to 180°; the second starts at 180°
    // and crosses 0 to end at 90°, which is a sweep of 450° - 180° = 270°.
    tvx::Result<EntityList> circleSplit = circle.getSplitCurves({M_PI, 0.5 * M_PI});
    ASSERT_TRUE(circleSplit.ok());
    EntityList& arcs = *circleSplit;
    ASSERT_EQ(arcs.size(), 2u);
    auto* across = cast<Arc>(arcs[1].get());
    EXPECT_NEAR(across->startAngle(), M_PI, 1e-12);
    EXPECT_NEAR(across->endAngle(), 0.5 * M_PI, 1e-12);
    EXPECT_NEAR(across->totalAngle(), 1.5 * M_PI, 1e-12);
    // One cut would open the circle without dividing it, so a single parameter is refused.
    EXPECT_FALSE(circle.getSplitCurves({1.0}).ok());

    Arc arc({0, 0, 0}, Vector3d::kZAxis, 1, 1.5 * M_PI, 0.5 * M_PI); // across angle 0
    // Parameters rise steadily from the start angle, here from 1.5π to 2.5π. The point at angle 0
    // is therefore reported as 2π; a plain 0 would lie outside the arc's range.
    EXPECT_NEAR(*arc.getParamAtPoint({1, 0, 0}), 2 * M_PI, 1e-12);
    // This point is on the full circle but in the half that the arc leaves out.
    EXPECT_FALSE(arc.getParamAtPoint({-1, 0, 0}).ok());
    // The nearest point of the full circle would be close to 180°, outside the arc, so one of the
    // ends has to win. The point's y of 0.1 makes the upper end (0, 1) slightly nearer than (0,
    // -1).
    expectPoint(arc.getClosestPointTo({-3, 0.1, 0}), {0, 1, 0});
}

namespace {

// Fixture with a fresh database holding one block, SYMBOL, made of a line, a circle and an
// attribute definition. Tests place it through insert() and work with the returned id.
class BlockTest : public ::testing::Test {
protected:
    BlockTest()
    {
        setWorkingDatabase(&db);
        ObjectPtr<SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<BlockTableRecord>("SYMBOL"));
        ObjectPtr<BlockTableRecord> def(block, OpenMode::ForWrite);
        // The order of the three appends matters: insert() finds the attribute definition at index
        // 2, and the explode test expects its parts in this order.
        def->appendEntity(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(10, 0, 0)));
        def->appendEntity(std::make_unique<Circle>(Point3d(5, 0, 0), Vector3d::kZAxis, 2));
        def->appendEntity(
            std::make_unique<AttributeDefinition>(Point3d(0, 5, 0), "1", "NR", "Nummer"));
    }
    // The destructor body runs before the members are destroyed, so the working database is
    // cleared while db still exists and no dangling pointer stays behind for the next test.
    ~BlockTest() override { setWorkingDatabase(nullptr); }

    // The reference at (100, 50), turned 90 degrees, scaled 2, with its attribute.
    ObjectId insert(Scale3d scale = {2, 2, 2})
    {
        auto ref = std::make_unique<BlockReference>(Point3d(100, 50, 0), block);
        // Rotation and scales have to be set before the attribute is made, since its placement is
        // taken from the reference's block transform.
        ref->setRotation(M_PI / 2);
        ref->setScaleFactors(scale);
        ObjectId id = *db.appendToModelSpace(std::move(ref));
        // Ownership went to the drawing with the move above, so the reference is opened again
        // through its id. Being in the drawing also gives it a place to keep the attribute.
        ObjectPtr<BlockReference> open(id, OpenMode::ForWrite);
        ObjectPtr<AttributeDefinition> def(ObjectPtr<BlockTableRecord>(block)->entityIds()[2]);
        auto att = std::make_unique<Attribute>();
        att->setAttributeFromBlock(*def, open->blockTransform());
        att->setTextString("42");
        open->appendAttribute(std::move(att));
        return id;
    }

    Database db;
    ObjectId block;
};

} // namespace

TEST_F(BlockTest, ExplodesRotatedReferenceIntoPlacedCopies)
{
    ObjectId ref = insert();
    ObjectPtr<BlockReference> open(ref);
    ASSERT_EQ(open->attributeIds().size(), 1u);
    ObjectPtr<Attribute> att(open->attributeIds()[0]);
    // (0, 5) scaled 2 and turned 90 degrees is (-10, 0), plus the position.
    expectPoint(att->position(), {90, 50, 0});
    // The definition's height of 2.5 times the scale of 2.
    EXPECT_NEAR(att->height(), 5.0, 1e-12);
    EXPECT_NEAR(att->rotation(), M_PI / 2, 1e-12);
    EXPECT_EQ(att->tag(), "NR");

    tvx::Result<EntityList> parts = open->explode();
    ASSERT_TRUE(parts.ok());
    ASSERT_EQ(parts->size(), 3u) << "line, circle and the attribute definition, not the attribute";
    auto* line = cast<Line>((*parts)[0].get());
    auto* circle = cast<Circle>((*parts)[1].get());
    auto* def = cast<AttributeDefinition>((*parts)[2].get());
    ASSERT_TRUE(line && circle && def);
    // The block's origin lands on the insertion point. The line's end (10, 0) becomes (20, 0)
    // scaled, (0, 20) turned and (100, 70) placed; the circle's centre (5, 0) goes the same way to
    // (100, 60), and its radius doubles to 4.
    expectPoint(line->start(), {100, 50, 0});
    expectPoint(line->end(), {100, 70, 0});
    expectPoint(circle->center(), {100, 60, 0});
    EXPECT_NEAR(circle->radius(), 4.0, 1e-12);
    expectPoint(def->position(), {90, 50, 0});
    EXPECT_NEAR(def->rotation(), M_PI / 2, 1e-12);
    // The parts are new entities that the caller owns; they do not enter the drawing until
    // somebody appends them.
    EXPECT_FALSE(line->isDatabaseResident());
    EXPECT_EQ(line->layer(), "0");

    tvx::Result<host::geom::Extents3d> e = open->getGeomExtents();
    ASSERT_TRUE(e.ok());
    // The attribute "42", two characters of height 5 written upwards from (90, 50), reaches x = 85.
    expectPoint(e->minPoint(), {85, 50, 0});
    // The greatest x is the circle's, 100 + 4, and the greatest y is the line's end at 70.
    expectPoint(e->maxPoint(), {104, 70, 0});
}

TEST_F(BlockTest, NonUniformReferenceRefusesToExplodeItsCircle)
{
    ObjectId ref = insert({2, 1, 1});
    tvx::Result<EntityList> parts = ObjectPtr<BlockReference>(ref)->explode();
    // The line alone could follow the uneven scale, but one part that cannot makes the whole
    // explode fail, with the same code the circle gives when it is stretched directly.
    ASSERT_FALSE(parts.ok());
    EXPECT_EQ(parts.error().code, 136);
}

TEST_F(BlockTest, MovingAReferenceTakesItsAttributesAlong)
{
    ObjectId ref = insert();
    ObjectPtr<BlockReference> open(ref, OpenMode::ForWrite);
    ASSERT_TRUE(open->transformBy(Matrix3d::translation({10, 0, 0})).ok());
    expectPoint(open->position(), {110, 50, 0});
    // The attribute stood at (90, 50) as an entity of its own; its position must shift by the same
    // 10 without a separate call.
    expectPoint(ObjectPtr<Attribute>(open->attributeIds()[0])->position(), {100, 50, 0});

    // Mirrored in the plane x = 110: the reference reflects (one negative scale), the block
    // transform maps the block's (10, 0) where the mirror puts it.
    Matrix3d mirror = Matrix3d::mirroring(host::geom::Plane({110, 0, 0}, {1, 0, 0}));
    // The expected point has to be worked out before the reference is transformed, because
    // afterwards blockTransform() already contains the mirror.
    Point3d expected =
        Point3d(10, 0, 0).transformedBy(open->blockTransform()).transformedBy(mirror);
    ASSERT_TRUE(open->transformBy(mirror).ok());
    expectPoint(Point3d(10, 0, 0).transformedBy(open->blockTransform()), expected);
    const Scale3d& s = open->scaleFactors();
    // The sign of the product tells a reflection from a rotation without fixing which axis carries
    // the minus sign.
    EXPECT_LT(s.sx * s.sy * s.sz, 0.0);

    // A shear cannot be held by a reference.
    Matrix3d shear = Matrix3d::alignCoordSys(Point3d::kOrigin, {1, 0, 0}, {1, 1, 0}, {0, 0, 1});
    EXPECT_EQ(open->transformBy(shear).error().code, 136);
}

TEST_F(BlockTest, AReferenceMirroredByItsXScaleReadsTheSameWhenMovedOrTurned)
{
    // Scaled (-2, 3) at 90 degrees: moved, it keeps its scales and rotation; turned by 30
    // degrees about its point, only the rotation grows; mirrored, it no longer is.
    ObjectPtr<BlockReference> ref(insert({-2, 3, 1}), OpenMode::ForWrite);
    // (10, 0) scaled by -2 is (-20, 0), turned 90° it is (0, -20), and with the position it
    // becomes (100, 30).
    const Point3d end = Point3d(10, 0, 0).transformedBy(ref->blockTransform());
    expectPoint(end, {100, 30, 0});
    ASSERT_TRUE(ref->transformBy(Matrix3d::translation({20000, 6000, 0})).ok());
    // The matrix alone is ambiguous: scales (-2, 3) at 90° place points exactly as (2, -3) at 270°
    // do. Checking the point would accept either, so the scales and the rotation are checked
    // separately to make sure the minus sign stays on x.
    EXPECT_NEAR(ref->scaleFactors().sx, -2, 1e-12);
    EXPECT_NEAR(ref->scaleFactors().sy, 3, 1e-12);
    EXPECT_NEAR(ref->rotation(), M_PI / 2, 1e-12);
    expectPoint(Point3d(10, 0, 0).transformedBy(ref->blockTransform()), {20100, 6030, 0});

    // The pivot is the reference's position after the move, (100 + 20000, 50 + 6000), so the turn
    // leaves the position alone.
    ASSERT_TRUE(
        ref->transformBy(Matrix3d::rotation(M_PI / 6, Vector3d::kZAxis, {20100, 6050, 0})).ok());
    EXPECT_NEAR(ref->scaleFactors().sx, -2, 1e-12);
    EXPECT_NEAR(ref->scaleFactors().sy, 3, 1e-12);
    EXPECT_NEAR(ref->rotation(), M_PI / 2 + M_PI / 6, 1e-12);

    ASSERT_TRUE(
        ref->transformBy(Matrix3d::mirroring(host::geom::Plane({0, 0, 0}, {1, 0, 0}))).ok());
    // A second reflection cancels the first, so x and y scales must again have the same sign.
    EXPECT_GT(ref->scaleFactors().sx * ref->scaleFactors().sy, 0.0);
}

TEST_F(BlockTest, AnUnevenlyScaledReferenceStretchesItsAttributesAsItsLines)
{
    // A label box squeezed across: 25 along x, 50 along y, turned 90 degrees. The attribute's
    // letters stand along the block's y (50 times 2.5 high) and are squeezed by 25 / 50.
    ObjectPtr<BlockReference> ref(insert({25, 50, 1}));
    ObjectPtr<Attribute> att(ref->attributeIds()[0]);
    EXPECT_NEAR(att->height(), 125.0, 1e-9);
    EXPECT_NEAR(att->widthFactor(), 0.5, 1e-12);
    EXPECT_NEAR(att->rotation(), M_PI / 2, 1e-12);
    // (0, 5) scaled to (0, 250), turned to (-250, 0), plus the position.
    expectPoint(att->position(), {-150, 50, 0});
    EXPECT_EQ(att->generationFlags() & 2, 0);

    // Mirrored across, the text runs backwards as a mirrored text does.
    ObjectPtr<BlockReference> mirrored(insert({-25, 50, 1}));
    ObjectPtr<Attribute> back(mirrored->attributeIds()[0]);
    EXPECT_NEAR(back->height(), 125.0, 1e-9);
    // The minus sign of the x scale must not reach the width factor, which stays 25 / 50. It goes
    // into the flag bit checked next, the one that was clear for the unmirrored reference.
    EXPECT_NEAR(back->widthFactor(), 0.5, 1e-12);
    EXPECT_EQ(back->generationFlags() & 2, 2);
}

TEST(MText, StandsAsHighAsItsLinesAndAsWideAsItsLongestLine)
{
    // The first line counts with the bare text height, and each further one adds spacing × height
    // × 5/3. Three lines at spacing 1.5 give 4 + 2 × 10 = 24. The width follows the longest line:
    // ten letters in the second row make 40.
    const struct {
        const char* contents;
        double spacing;
        double height; // for text height 4
        double width;  // each character as wide as the height
    } rows[] = {
        {"Heizung", 1.0, 4.0, 28.0},
        {"Heizung\\PWarmwasser", 1.0, 4.0 + 4.0 * 5.0 / 3.0, 40.0},
        {"a\\Pb\\Pc", 1.5, 4.0 + 2 * 1.5 * 4.0 * 5.0 / 3.0, 4.0},
        // Formatting codes are no characters; an escaped backslash is one.
        {"{\\fArial|b1;Heizung}\\P\\H2.5;kalt", 1.0, 4.0 + 4.0 * 5.0 / 3.0, 28.0},
        {"C:\\\\Daten", 1.0, 4.0, 32.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.contents);
        MText text;
        text.setContents(row.contents);
        text.setTextHeight(4.0);
        text.setLineSpacingFactor(row.spacing);
        text.setLocation(Point3d(10, 20, 0));
        EXPECT_NEAR(text.actualHeight(), row.height, 1e-9);
        const auto corners = text.boundingPoints();
        expectPoint(corners[0], {10, 20, 0});
        // The box hangs down from the location, its top left corner, so the opposite corner lies
        // to the right and below.
        expectPoint(corners[3], {10 + row.width, 20 - row.height, 0});
    }
}

TEST_F(BlockTest, ErasingAReferenceErasesItsAttributes)
{
    ObjectId ref = insert();
    // The attribute's id is fetched while the reference is still alive; the id itself can be asked
    // later whether its object was erased.
    ObjectId att = ObjectPtr<BlockReference>(ref)->attributeIds()[0];
    ObjectPtr<BlockReference>(ref, OpenMode::ForWrite)->erase();
    EXPECT_TRUE(att.isErased());
    // Erasing a reference concerns its own attributes. The definition in the block stays for other
    // references.
    EXPECT_TRUE(ObjectPtr<BlockTableRecord>(block)->hasAttributeDefinitions());
}

TEST(Hatch, LoopsFollowTheHatchAndBadLoopsAreRefused)
{
    Hatch hatch;
    HatchLoop square;
    square.type = kHatchLoopPolyline | kHatchLoopExternal;
    // The first vertex is not repeated at the end; a polyline loop closes by itself.
    square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_TRUE(hatch.appendLoop(square).ok());
    HatchLoop edges;
    edges.edges = {HatchEdge::line({2, 2}, {4, 2}), HatchEdge::line({4, 2}, {2, 4}),
                   HatchEdge::line({2, 4}, {2, 2})};
    ASSERT_TRUE(hatch.appendLoop(edges).ok());

    HatchLoop tooShort;
    tooShort.type = kHatchLoopPolyline;
    tooShort.vertices = {{0, 0}};
    EXPECT_FALSE(hatch.appendLoop(tooShort).ok());
    HatchLoop badBulges = square;
    // One bulge for four vertices does not match, whereas the square above, with no bulges at all,
    // was accepted as straight.
    badBulges.bulges = {0.5};
    EXPECT_FALSE(hatch.appendLoop(badBulges).ok());
    EXPECT_FALSE(hatch.appendLoop(HatchLoop{}).ok());
    // The three refused loops must leave nothing behind, so just the two good ones are counted.
    EXPECT_EQ(hatch.loops().size(), 2u);

    hatch.setPattern(Hatch::PatternType::Predefined, "ANSI31");
    EXPECT_FALSE(hatch.isSolidFill());
    ASSERT_TRUE(
        hatch.transformBy(Matrix3d::rotation(M_PI / 2, Vector3d::kZAxis) * Matrix3d::scaling(2.0))
            .ok());
    // (10, 0) doubled and turned a quarter lands on (0, 20); the pattern turns and grows along.
    EXPECT_NEAR(hatch.loops()[0].vertices[1].x, 0.0, 1e-9);
    EXPECT_NEAR(hatch.loops()[0].vertices[1].y, 20.0, 1e-9);
    EXPECT_NEAR(hatch.patternAngle(), M_PI / 2, 1e-12);
    EXPECT_NEAR(hatch.patternScale(), 2.0, 1e-12);
    tvx::Result<host::geom::Extents3d> e = hatch.getGeomExtents();
    ASSERT_TRUE(e.ok());
    expectPoint(e->minPoint(), {-20, 0, 0});
    expectPoint(e->maxPoint(), {0, 20, 0});
    EXPECT_EQ(Hatch().getGeomExtents().error().code, 312);
}

// The points an arc or elliptic edge passes at its start, middle and end, in the order it runs,
// by the DXF rule: a clockwise edge holds its angles mirrored (360 - angle).
std::array<Point2d, 3> edgePoints(const HatchEdge& e)
{
    const double sign = e.counterClockwise ? 1.0 : -1.0;
    double end = e.endAngle;
    // Lifts the end above the start so that the middle is taken on the piece actually swept: 270
    // to 90 becomes 270 to 450, with its middle at 360 rather than at 180.
    while (end < e.startAngle)
        end += 360.0;
    std::array<Point2d, 3> out;
    const double angles[3] = {e.startAngle, 0.5 * (e.startAngle + end), end};
    for (int k = 0; k < 3; ++k) {
        // For a clockwise edge from 270 to 360 the sign gives -270, -315 and -360, which are the
        // directions 90°, 45° and 0° in running order.
        const double t = sign * angles[k] * M_PI / 180.0;
        if (e.kind == HatchEdgeKind::Arc) {
            out[k] = {e.center.x + e.radius * std::cos(t), e.center.y + e.radius * std::sin(t)};
        } else {
            const host::geom::Vector2d minor = e.majorAxis.perpVector() * e.ratio;
            // Here t is the ellipse's parameter, not the direction seen from the centre; the two
            // agree just on the axes. The minor axis is perpendicular to the major one, so (4, 3)
            // of length 5 with ratio 0.5 gives it a length of 2.5.
            out[k] = e.center + e.majorAxis * std::cos(t) + minor * std::sin(t);
        }
    }
    return out;
}

TEST(Hatch, ArcAndEllipticEdgesRunThroughTheMovedPointsAfterTurnsAndMirrors)
{
    HatchEdge ccwArc;
    ccwArc.kind = HatchEdgeKind::Arc;
    ccwArc.center = {10, 0};
    ccwArc.radius = 5;
    ccwArc.startAngle = 0;
    ccwArc.endAngle = 90;
    HatchEdge cwArc = ccwArc;
    cwArc.counterClockwise = false;
    cwArc.startAngle = 270; // from 90 degrees clockwise to 0
    cwArc.endAngle = 360;
    HatchEdge ellipse;
    ellipse.kind = HatchEdgeKind::Ellipse;
    ellipse.center = {0, 10};
    ellipse.majorAxis = {4, 3};
    ellipse.ratio = 0.5;
    ellipse.startAngle = 30;
    ellipse.endAngle = 200;
    // Keeping the angles 30 to 200 while reversing the direction describes a different piece of
    // the ellipse, the one reflected in its major axis, not the same piece run backwards.
    HatchEdge cwEllipse = ellipse;
    cwEllipse.counterClockwise = false;
    HatchEdge spline;
    spline.kind = HatchEdgeKind::Spline;
    spline.spline.degree = 2;
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots.
    spline.spline.knots = {0, 0, 0, 1, 1, 1};
    spline.spline.controlPoints = {{0, 0}, {5, 5}, {10, 0}};
    spline.spline.startTangent = host::geom::Vector2d(1, 1);
    const Point3d pivot(3, 4, 0);
    const struct {
        const char* name;
        Matrix3d m;
    } moves[] = {
        {"quarter turn", Matrix3d::rotation(M_PI / 2, Vector3d::kZAxis, pivot)},
        {"mirror in x", Matrix3d::mirroring(host::geom::Plane(pivot, Vector3d::kXAxis))},
        {"mirror on a slant, doubled",
         Matrix3d::scaling(2.0) *
             Matrix3d::mirroring(host::geom::Plane(pivot, Vector3d(2, -1, 0)))},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        Hatch hatch;
        HatchLoop loop;
        loop.edges = {ccwArc, cwArc, ellipse, cwEllipse, spline};
        ASSERT_TRUE(hatch.appendLoop(loop).ok());
        ASSERT_TRUE(hatch.transformBy(move.m).ok());
        const std::vector<HatchEdge>& moved = hatch.loops()[0].edges;
        // The ends alone would not tell an arc from the rest of its circle, and the order shows
        // whether the direction survived; hence start, middle and end are compared. The fifth
        // edge, the spline, is checked by its control point and tangent below.
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::array<Point2d, 3> before = edgePoints(loop.edges[k]);
            const std::array<Point2d, 3> after = edgePoints(moved[k]);
            for (int j = 0; j < 3; ++j) {
                const Point3d expected = Point3d(before[j].x, before[j].y, 0).transformedBy(move.m);
                EXPECT_NEAR(after[j].x, expected.x, 1e-9);
                EXPECT_NEAR(after[j].y, expected.y, 1e-9);
            }
        }
        const Point3d control = Point3d(5, 5, 0).transformedBy(move.m);
        EXPECT_NEAR(moved[4].spline.controlPoints[1].x, control.x, 1e-9);
        EXPECT_NEAR(moved[4].spline.controlPoints[1].y, control.y, 1e-9);
        // The tangent is a direction, so it turns, mirrors and grows with the matrix but must not
        // pick up the shift that comes from the pivot being away from the origin.
        const Vector3d tangent = Vector3d(1, 1, 0).transformedBy(move.m);
        EXPECT_NEAR(moved[4].spline.startTangent->x, tangent.x, 1e-9);
        EXPECT_NEAR(moved[4].spline.startTangent->y, tangent.y, 1e-9);
    }

    // A quarter arc's box is its own, not its circle's; a spline's lies in its control points.
    Hatch quarter;
    HatchLoop pie;
    // The arc runs from (15, 0) to (10, 5) about (10, 0). Its full circle would stretch the box to
    // (5, -5) at the lower left.
    pie.edges = {HatchEdge::line({10, 0}, {15, 0}), ccwArc, HatchEdge::line({10, 5}, {10, 0})};
    ASSERT_TRUE(quarter.appendLoop(pie).ok());
    tvx::Result<host::geom::Extents3d> box = quarter.getGeomExtents();
    ASSERT_TRUE(box.ok());
    expectPoint(box->minPoint(), {10, 0, 0});
    expectPoint(box->maxPoint(), {15, 5, 0});

    HatchEdge flat = ccwArc;
    flat.radius = 0;
    HatchEdge oddWeights = spline;
    // Two weights for three control points do not match; the zero radius above is the other
    // malformed edge.
    oddWeights.spline.weights = {1, 2};
    for (const HatchEdge& bad : {flat, oddWeights}) {
        HatchLoop broken;
        broken.edges = {bad};
        EXPECT_FALSE(Hatch().appendLoop(broken).ok());
    }
}

TEST(PolyFaceMesh, FacesNeedExistingVerticesAndOwnTheirParts)
{
    Database db;
    ObjectId meshId = *db.appendToModelSpace(std::make_unique<PolyFaceMesh>());
    ObjectPtr<PolyFaceMesh> mesh(meshId, OpenMode::ForWrite);
    for (Point3d p : {Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(10, 10, 5), Point3d(0, 10, 5)})
        ASSERT_TRUE(mesh->appendVertex(p).ok());
    struct Row {
        const char* name;
        std::array<std::int16_t, 4> indices;
        bool accepted;
    };
    // Indices count from 1, and 0 marks an unused corner. A negative index still names its vertex,
    // here the third, while its sign hides an edge, so the range check has to look at the
    // magnitude.
    const Row rows[] = {{"quad with a hidden edge", {1, 2, -3, 4}, true},
                        {"triangle", {1, 3, 4, 0}, true},
                        {"vertex 5 does not exist", {1, 2, 5, 0}, false},
                        {"two corners", {1, 2, 0, 0}, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(mesh->appendFace(r.indices).ok(), r.accepted);
    }
    EXPECT_EQ(mesh->numVertices(), 4);
    EXPECT_EQ(mesh->numFaces(), 2);
    EXPECT_EQ(mesh->faces().size(), 2u);
    // The sign must survive storage, or the hidden edge would become visible.
    EXPECT_EQ(mesh->faces()[0][2], -3);
    tvx::Result<host::geom::Extents3d> e = mesh->getGeomExtents();
    ASSERT_TRUE(e.ok());
    expectPoint(e->maxPoint(), {10, 10, 5});

    ASSERT_TRUE(mesh->transformBy(Matrix3d::translation({0, 0, 1})).ok());
    EXPECT_EQ(mesh->vertexPositions()[2], Point3d(10, 10, 6));
    ASSERT_TRUE(mesh->sequenceEndId().isValid());
    mesh->erase();
    // The ids of the vertices and faces can still be listed after the mesh is erased, which is how
    // their own state is checked.
    for (ObjectId part : mesh->subEntityIds())
        EXPECT_TRUE(part.isErased());
    EXPECT_TRUE(mesh->sequenceEndId().isErased());
}

TEST(Polyline2d, VerticesExplodeLikeTheLightweightForm)
{
    Database db;
    ObjectId id = *db.appendToModelSpace(std::make_unique<Polyline2d>());
    ObjectPtr<Polyline2d> pl(id, OpenMode::ForWrite);
    // Each vertex is an entity of its own that is handed over to the polyline, unlike the plain
    // points of the lightweight form.
    auto vertex = [](double x, double y, double bulge) {
        auto v = std::make_unique<Vertex>(Point3d(x, y, 0));
        v->setBulge(bulge);
        return v;
    };
    ASSERT_TRUE(pl->appendVertex(vertex(0, 0, 0)).ok());
    ASSERT_TRUE(pl->appendVertex(vertex(10, 0, 1)).ok());
    ASSERT_TRUE(pl->appendVertex(vertex(10, 10, 0)).ok());
    EXPECT_FALSE(Polyline2d().appendVertex(vertex(0, 0, 0)).ok())
        << "a polyline not in a drawing owns no vertices";

    tvx::Result<EntityList> parts = pl->explode();
    ASSERT_TRUE(parts.ok());
    // Three vertices of an open polyline make two segments: a line, then the half circle from the
    // bulge of the second vertex.
    ASSERT_EQ(parts->size(), 2u);
    auto* arc = cast<Arc>((*parts)[1].get());
    ASSERT_TRUE(arc);
    expectPoint(arc->center(), {10, 5, 0});

    // Moving the polyline moves its vertex entities.
    ASSERT_TRUE(pl->transformBy(Matrix3d::translation({5, 0, 0})).ok());
    // The vertex is opened through its own id, so this reads the stored entity and not a value
    // kept by the polyline. A translation leaves the bulge as it was.
    expectPoint(ObjectPtr<Vertex>(pl->vertexIds()[1])->position(), {15, 0, 0});
    EXPECT_NEAR(ObjectPtr<Vertex>(pl->vertexIds()[1])->bulge(), 1.0, 1e-12);
}
