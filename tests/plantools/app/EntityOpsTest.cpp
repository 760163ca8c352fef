// Tests of the shared entity operations: entities on a layer, attribute and block searches,
// block rotation, and lines meeting planes.
#include "plantools/app/EntityOps.h"
#include "tests/plantools/app/ComponentTestDrawing.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "platform/host/db/DrawingObjects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host::db;
using host::geom::Point3d;

// Exercises the entity helpers on a working drawing, mostly by creating entities, calling a helper
// with their ids and reopening them to see the result. Ids of the wrong kind, null ids and
// degenerate geometry are part of the checks: the helpers answer them with a null id, 0 or false.
// The plane and tolerance test is pure geometry and needs no drawing.
TEST(EntityOps, LinesAndCirclesOnALayer)
{
    ComponentTestDrawing drawing;
    const ObjectId layer = drawing.database.layerZeroId();
    EXPECT_TRUE(addLineOnLayer({1, 1, 0}, {1, 1, 0}, layer).isNull());
    // Points that differ by only 1e-11 count as the same point, so no line of practically no
    // length enters the drawing.
    EXPECT_TRUE(addLineOnLayer({1, 1, 0}, {1, 1, 1e-11}, layer).isNull());
    EXPECT_TRUE(addLineWithProperties({0, 0, 0}, {0, 0, 0}, nullptr).isNull());

    const ObjectId line = addLineOnLayer({0, 0, 0}, {10, 0, 0}, layer);
    ObjectPtr<Line> opened(line);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->layerId(), layer);
    // Colour 256 means by layer.
    EXPECT_EQ(opened->colorIndex(), 256);

    const ObjectId circle = addCircleOnLayer({5, 5, 0}, 2.0, layer);
    ObjectPtr<Circle> openedCircle(circle);
    ASSERT_TRUE(openedCircle);
    // Unlike the line's colour, these values are set on the circle itself: 25 stands for 0.25 mm,
    // and the linetype is continuous.
    EXPECT_EQ(openedCircle->lineWeight(), 25);
    EXPECT_EQ(openedCircle->linetypeId(), drawing.database.continuousLinetypeId());
}

TEST(EntityOps, AttributesByTagInAnyCase)
{
    ComponentTestDrawing drawing;
    std::vector<ObjectId> attributes;
    // One tag is stored in upper case and one in mixed case, so the searches below show that
    // neither the stored tag nor the text asked for has to match in case.
    const ObjectId box = drawing.addComponent(
        "Dose", {{"XW1", "", {-13, 0, 0}}, {"Typ", "", {0, 0, 0}}}, &attributes);
    EXPECT_EQ(findAttributeByTag(box, "TYP"), attributes[1]);
    EXPECT_EQ(findAttributeByTag(box, "xw1"), attributes[0]);
    EXPECT_TRUE(findAttributeByTag(box, "KW").isNull());
    EXPECT_TRUE(findAttributeByTag(attributes[0], "XW1").isNull()); // not a block reference
    EXPECT_EQ(setAttributeText(box, "typ", "UP"), 1);
    // The temporary pointer opens the attribute for this statement only, so nothing stays open for
    // the calls that follow.
    EXPECT_EQ(ObjectPtr<Attribute>(attributes[1])->textString(), "UP");
    // The result tells whether the tag was found: 0 here, and no attribute is added for it.
    EXPECT_EQ(setAttributeText(box, "KW", "UP"), 0);
}

TEST(EntityOps, BlockReferencesByName)
{
    ComponentTestDrawing drawing;
    const ObjectId line = drawing.addLine({0, 0, 0}, {1, 0, 0});
    const ObjectId dose = drawing.addComponent("Dose", {});
    const ObjectId manifold = drawing.addComponent("VV_A05", {});
    // The line comes first, so each search has to pass over an entity that is not a block
    // reference.
    const std::vector<ObjectId> ids = {line, dose, manifold};
    struct Case {
        const char* text;
        int contains;
        ObjectId expected;
    };
    // In exact mode the upper-cased block name is compared with the text as given: "DOSE" finds
    // the block Dose, but "Dose" does not. In contains mode the case of the text does not matter
    // either. An empty or null text finds nothing, although an empty text is part of every name.
    const Case cases[] = {
        {"DOSE", 0, dose}, {"Dose", 0, {}},  {"dose", 1, dose},
        {"OS", 1, dose},   {"VV_", 0, {}},   {"vv_a", 1, manifold},
        {"", 1, {}},       {nullptr, 1, {}}, {"VV_A05", 0, manifold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.text ? c.text : "(null)") << " " << c.contains);
        EXPECT_EQ(findBlockRefByName(ids, c.text, c.contains), c.expected);
    }
    // The order of the names decides, not that of the ids: the second name finds the manifold
    // before the third is tried, although the box comes earlier in the list.
    EXPECT_EQ(findBlockRefByNames(ids, "X", "VV_A05", "DOSE"), manifold);
    EXPECT_EQ(findBlockRefByNames(ids, nullptr, nullptr, "DOSE"), dose);
    // These names follow the exact rule too, so lower case finds nothing.
    EXPECT_TRUE(findBlockRefByNames(ids, nullptr, "dose", nullptr).isNull());
}

TEST(EntityOps, TurningABoxLeavesItsTypeInPlace)
{
    ComponentTestDrawing drawing;
    std::vector<ObjectId> attributes;
    // A quarter turn about the origin takes (10, 0) to (0, 10) and (0, -10) to (10, 0). The
    // attribute tagged TYP keeps its position (3, 0).
    const ObjectId box = drawing.addComponent(
        "Dose", {{"XW1", "", {10, 0, 0}}, {"TYP", "UP", {3, 0, 0}}, {"XW2", "", {0, -10, 0}}},
        &attributes);
    double difference = 0.0;
    // The last argument receives the angle actually turned, new minus old, here a quarter turn
    // from 0.
    ASSERT_EQ(rotateBlockReference(box, M_PI / 2, {0, 0, 0}, difference), 1);
    EXPECT_NEAR(difference, M_PI / 2, 1e-12);
    expectNearPoint(ObjectPtr<Attribute>(attributes[0])->position(), {0, 10, 0});
    expectNearPoint(ObjectPtr<Attribute>(attributes[1])->position(), {3, 0, 0});
    expectNearPoint(ObjectPtr<Attribute>(attributes[2])->position(), {10, 0, 0});
    double angle = 0.0;
    ASSERT_EQ(getBlockRotation(box, angle), 1);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    // To the absolute angle: a second turn to the same angle turns nothing.
    ASSERT_EQ(rotateBlockReference(box, M_PI / 2, {0, 0, 0}, difference), 1);
    EXPECT_NEAR(difference, 0.0, 1e-12);
    expectNearPoint(ObjectPtr<Attribute>(attributes[0])->position(), {0, 10, 0});
    EXPECT_EQ(rotateBlockReference(ObjectId(), 1.0, {0, 0, 0}, difference), 0);
    EXPECT_EQ(getBlockRotation(attributes[0], angle), 0);
}

TEST(EntityOps, LinesMeetPlanesAndVectorTolerances)
{
    Point3d hit;
    // The vertical line through (3, 4) meets the plane z = 5 at (3, 4, 5).
    ASSERT_TRUE(intersectLineWithPlane({3, 4, 0}, {3, 4, 1}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, hit));
    expectNearPoint(hit, {3, 4, 5});
    // Beyond the points given: the line is infinite.
    ASSERT_TRUE(
        intersectLineWithPlane({0, 0, 0}, {1, 1, 0}, {10, 0, 0}, {10, 1, 0}, {10, 0, 1}, hit));
    expectNearPoint(hit, {10, 10, 0});
    // Three cases without a single meeting point: a line parallel to the plane, two equal line
    // points that give no direction, and three plane points on one line that span no plane.
    EXPECT_FALSE(
        intersectLineWithPlane({0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, hit));
    EXPECT_FALSE(
        intersectLineWithPlane({0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, hit));
    EXPECT_FALSE(
        intersectLineWithPlane({0, 0, 0}, {0, 0, 1}, {0, 0, 5}, {1, 0, 5}, {2, 0, 5}, hit));

    EXPECT_DOUBLE_EQ(makeVectorTolerance(0.25).equalVector(), 0.25);
    // Only the vector tolerance is replaced; the point tolerance stays the global one.
    EXPECT_DOUBLE_EQ(makeVectorTolerance(0.25).equalPoint(),
                     host::geom::Tol::global().equalPoint());
}
