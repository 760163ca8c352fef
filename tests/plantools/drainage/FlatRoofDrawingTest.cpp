// Flat roofs and box gutters drawn from the command line: the outline moved into a block at the
// insertion point and measured, the trough's faces, the design lists, the scheme drawing's
// forms, taking points back, and block names that stay unique.
#include "plantools/drainage/FlatRoofDrawing.h"
#include "plantools/drainage/RoofDrainXData.h"
#include "tests/plantools/drainage/RoofReferences.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace db = host::db;
using host::geom::Point3d;

class FlatRoofDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::editor::editor().reset();
        host::app::uiDriver().reset();
        plantools::app::settingsStore() = &store;
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = nullptr;
        host::editor::editor().reset();
    }

    void type(const std::string& input) { host::editor::editor().commandLine().paste(input); }

    // The references in model space.
    std::vector<db::ObjectId> references() { return modelSpaceReferences(drawing.database); }
    std::size_t entityCount()
    {
        db::ObjectPtr<db::BlockTableRecord> space(drawing.database.modelSpaceId());
        return space->entityIds().size();
    }
    // The outline in the block of a flat roof reference, in block coordinates.
    std::vector<host::geom::Point2d> outline(db::ObjectId refId, bool* closed = nullptr)
    {
        db::ObjectPtr<db::BlockReference> ref(refId);
        db::ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
        const auto ids = block->entityIds();
        EXPECT_EQ(ids.size(), 1u);
        db::ObjectPtr<db::LwPolyline> poly(ids.front());
        std::vector<host::geom::Point2d> out;
        for (const auto& v : poly->vertices())
            out.push_back(v.point);
        if (closed)
            *closed = poly->isClosed();
        EXPECT_EQ(poly->layer(), "0");
        return out;
    }
    RESBUFCLASS listOf(db::ObjectId id) { return designListOf(id); }

    TestDrawing drawing;
    TARVEXVARS store{&drawing.database};
    RoofAssistValues values;
};

double flatRoofReal(const RESBUFCLASS& list, int position)
{
    return std::get<double>(list.Items().at(static_cast<std::size_t>(position)).value);
}

} // namespace

TEST_F(FlatRoofDrawingTest, ACircularRoofIsAHundredGonMeasuredAndPlacedAtThePickedPoint)
{
    values.roofName = "Rund";
    values.overflowEdgeHeight = 40.0;
    values.storageLevel = 80.0;
    values.facadeArea = 12.0;
    values.runoffCoefficient = 0.8;
    type("0,0\n1000,0\n");
    drawCircularFlatRoof(values);
    // 50 · r² · sin 3.6° = 3.1395 m².
    EXPECT_NEAR(values.roofArea, 50.0 * std::sin(2 * std::numbers::pi / 100), 1e-9);
    EXPECT_NEAR(values.roofArea, 3.1395, 5e-5);
    ASSERT_EQ(references().size(), 1u);
    ASSERT_EQ(entityCount(), 1u) << "the drawn outline went into the block";
    const db::ObjectId first = references().front();
    {
        db::ObjectPtr<db::BlockReference> ref(first);
        EXPECT_EQ(ref->position(), Point3d(1000, 0, 0));
        EXPECT_EQ(ref->blockName().rfind("Flachdach_", 0), 0u) << ref->blockName();
    }
    // The last vertex is the picked point, the block's origin; the first lies 3.6° past it.
    bool closed = false;
    const auto points = outline(first, &closed);
    ASSERT_EQ(points.size(), 100u);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(points.back().x, 0.0, 1e-9);
    EXPECT_NEAR(points.back().y, 0.0, 1e-9);
    EXPECT_NEAR(points.front().x, 1000 * std::cos(0.02 * std::numbers::pi) - 1000, 1e-9);
    EXPECT_NEAR(points.front().y, 1000 * std::sin(0.02 * std::numbers::pi), 1e-9);
    const RESBUFCLASS list = listOf(first);
    ASSERT_GE(list.GetCount(), 11);
    EXPECT_EQ(std::get<std::string>(list.Items()[1].value), "FLACHDACH");
    EXPECT_EQ(std::get<std::string>(list.Items()[2].value), "Rund");
    EXPECT_NEAR(flatRoofReal(list, 3), values.roofArea, 1e-12);
    EXPECT_EQ(flatRoofReal(list, 4), 0.8);
    EXPECT_EQ(flatRoofReal(list, 5), 40.0);
    EXPECT_EQ(flatRoofReal(list, 7), 80.0);
    EXPECT_EQ(flatRoofReal(list, 8), 12.0);

    // The two ends of a diameter give the same circle, placed at the second point; the second
    // block gets a name of its own even within the same tick.
    store.make_set("KONSTRUKTIONSHOEHE", 3000.0, 2);
    type("Kreispunkte\n-1000,0\n1000,0\n");
    drawCircularFlatRoof(values);
    ASSERT_EQ(references().size(), 2u);
    db::ObjectPtr<db::BlockReference> second(references().back());
    EXPECT_EQ(second->position(), Point3d(1000, 0, 3000));
    EXPECT_NEAR(values.roofArea, 3.1395, 5e-5);
    db::ObjectPtr<db::BlockReference> firstRef(first);
    EXPECT_NE(second->blockTableRecord(), firstRef->blockTableRecord());

    // Anything but a point draws nothing.
    type("\n");
    drawCircularFlatRoof(values);
    EXPECT_EQ(references().size(), 2u);
}

TEST_F(FlatRoofDrawingTest, APolygonalRoofTakesPointsBackAndClosesOnItsStart)
{
    store.make_set("ZEICHNUNGSEINHEIT", 0.001, 2); // metres
    values.roofName = "Dach";
    // Three points, one taken back, two more, closed on the start point.
    type("10,10\n20,10\n25,15\nZurück\n20,20\n10,20\n10,10\n");
    drawFlatRoof(values);
    ASSERT_EQ(references().size(), 1u);
    EXPECT_EQ(entityCount(), 1u);
    EXPECT_NEAR(values.roofArea, 100.0, 1e-9) << "10 m × 10 m in a metre drawing";
    const auto points = outline(references().front());
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1], host::geom::Point2d(10, 0));
    EXPECT_EQ(points[3], host::geom::Point2d(0, 10));

    // The start picked again after two points: the outline is not closed by the input, the
    // block closes it.
    type("0,0\n5,0\n0,0\n");
    drawFlatRoof(values);
    ASSERT_EQ(references().size(), 2u);
    bool closed = false;
    EXPECT_EQ(outline(references().back(), &closed).size(), 2u);
    EXPECT_TRUE(closed);

    // Taking back every point: the outline goes and nothing is drawn; so does a cancel.
    type("0,0\n5,0\n5,5\nZurück\nZurück\nZurück\nZurück\n");
    drawFlatRoof(values);
    EXPECT_EQ(entityCount(), 2u);
    // (The input runs out: the prompt is cancelled.)
    type("0,0\n5,0\n5,5\n");
    drawFlatRoof(values);
    EXPECT_EQ(entityCount(), 2u);
}

TEST_F(FlatRoofDrawingTest, ABoxGutterIsATroughOfSixFacesWithItsDesignList)
{
    store.make_set("KONSTRUKTIONSHOEHE", 3000.0, 2);
    values.gutterName = "Kastenrinne 1";
    values.gutterRoofArea = 250.0;
    values.gutterWidth = 250.0;
    values.gutterHeight = 200.0;
    values.gutterAngle = 15.0;
    values.gutterSlope = 3.0;
    values.overflowEdgeHeight = 90.0; // not the gutter's: its head is always 55 mm
    type("1000,1000\n1000,6000\n");
    drawBoxGutter(values);
    EXPECT_NEAR(values.gutterLength, 5000.0, 1e-9);
    ASSERT_EQ(references().size(), 1u);
    const db::ObjectId gutter = references().front();
    db::ObjectPtr<db::BlockReference> ref(gutter);
    EXPECT_EQ(ref->position(), Point3d(1000, 1000, 3000));
    EXPECT_NEAR(ref->rotation(), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(ref->blockName().rfind("KASTENRINNE_", 0), 0u);
    db::ObjectPtr<db::BlockTableRecord> block(ref->blockTableRecord());
    const auto faces = block->entityIds();
    ASSERT_EQ(faces.size(), 6u);
    // The top width: 250 + 200 · tan 15° ≈ 303.6 mm.
    db::ObjectPtr<db::Face> side(faces[2]);
    const double top = 2.0 * side->vertexAt(0).y;
    EXPECT_NEAR(top, 250.0 + 200.0 * std::tan(15.0 * std::numbers::pi / 180.0), 1e-9);
    EXPECT_NEAR(top, 303.6, 0.05);
    EXPECT_EQ(side->vertexAt(2), Point3d(0, 125, -200));
    EXPECT_EQ(side->layer(), "0");
    db::ObjectPtr<db::Face> floor(faces[0]);
    EXPECT_EQ(floor->vertexAt(2), Point3d(5000, 125, -200));
    const RESBUFCLASS list = listOf(gutter);
    ASSERT_GE(list.GetCount(), 16);
    EXPECT_EQ(std::get<std::string>(list.Items()[1].value), "KASTENRINNE");
    EXPECT_EQ(flatRoofReal(list, 5), 55.0);
    EXPECT_EQ(flatRoofReal(list, 7), 5000.0);
    EXPECT_EQ(flatRoofReal(list, 8), 250.0);
    EXPECT_EQ(flatRoofReal(list, 9), 200.0);
    EXPECT_EQ(flatRoofReal(list, 10), 15.0);
    EXPECT_EQ(flatRoofReal(list, 11), 5.0);
    EXPECT_EQ(flatRoofReal(list, 12), 3.0);
}

TEST_F(FlatRoofDrawingTest, SchemeDrawingsShowTheRoofAsALineAndTheGutterInElevation)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    values.roofArea = 450.0;
    type("0,0\n8000,0\n");
    drawFlatRoof(values);
    ASSERT_EQ(references().size(), 1u);
    EXPECT_EQ(values.roofArea, 450.0) << "the typed area stays";
    EXPECT_EQ(outline(references().front()).size(), 2u);

    // Drawn from right to left: inserted at its left end, the trough hanging below it.
    values.gutterWidth = 300.0;
    values.gutterHeight = 150.0;
    type("6000,2000\n1000,2500\n");
    drawBoxGutter(values);
    ASSERT_EQ(references().size(), 2u);
    db::ObjectPtr<db::BlockReference> ref(references().back());
    EXPECT_EQ(ref->position(), Point3d(1000, 2000, 0));
    const auto m = ref->blockTransform();
    const Point3d bottom = Point3d(5000, 150, -150).transformedBy(m);
    EXPECT_NEAR(bottom.x, 6000, 1e-9);
    EXPECT_NEAR(bottom.y, 1850, 1e-9);
    EXPECT_NEAR(bottom.z, -150, 1e-9);
    EXPECT_NEAR(values.gutterLength, 5000.0, 1e-9);
}

TEST(RoofBlockNames, TheTickNumberOrTheNextFreeOne)
{
    TestDrawing drawing;
    EXPECT_EQ(uniqueRoofBlockName("KASTENRINNE", 42), "KASTENRINNE_42");
    auto record = std::make_unique<host::db::BlockTableRecord>("KASTENRINNE_42");
    ASSERT_FALSE(BlockDefEinfuegen(record.release(), &drawing.database).isNull());
    EXPECT_EQ(uniqueRoofBlockName("KASTENRINNE", 42), "KASTENRINNE_43");
}
