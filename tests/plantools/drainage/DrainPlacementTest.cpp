// How drains are shared out over a roof: grid rows and columns, the two parts of an L-shape,
// squaring up a nearly square roof, and the grid's cell centres.
#include "plantools/drainage/DrainPlacement.h"
#include "tests/plantools/drainage/RoofDrainFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using host::geom::Vector3d;

TEST(DrainPlacement, GridRowsAlongTheWidthAndColumnsAlongTheHeight)
{
    struct Case {
        double w, h, rowsGuess, columnsGuess;
        int count, rows, columns;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 1, 1, 1},
        {10, 10, 0, 0, 2, 2, 1},     // w ≥ h: along the width
        {5, 20, 0, 0, 2, 1, 2},      //
        {10, 10, 0, 0, 4, 2, 2},     // a square roof sized for 3 (raised to 4)
        {20, 5, 0, 0, 4, 4, 1},      // w / h > 2
        {5, 20, 0, 0, 4, 1, 4},      // w / h < 0.5
        {30, 20, 1.2, 2.2, 6, 2, 3}, // the guesses fit (2 × 3), though 3 × 2 is nearer 30 : 20
        {30, 20, 1.0, 1.0, 6, 3, 2}, // they do not: the factor pair nearest 1.5
        {40, 50, 2.53, 3.16, 8, 2, 4},
        {70, 10, 0, 0, 7, 7, 1}, // a prime count: one row or one column
        {10, 70, 0, 0, 7, 1, 7},
    };
    for (const Case& c : cases) {
        int rows = -1;
        int columns = -1;
        splitGrid(c.w, c.h, c.rowsGuess, c.columnsGuess, c.count, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h << " " << c.count;
        EXPECT_EQ(columns, c.columns) << c.w << "x" << c.h << " " << c.count;
    }
    // Cell centres of a 20 × 5 roof with 4 × 1 drains, and of 10 × 10 with 2 × 2.
    const auto row = gridPoints(20, 5, 4, 1);
    ASSERT_EQ(row.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(row[i].x, 2.5 + 5.0 * i);
        EXPECT_DOUBLE_EQ(row[i].y, 2.5);
    }
    const auto square = gridPoints(10, 10, 2, 2);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_DOUBLE_EQ(square[3].x, 7.5);
    EXPECT_DOUBLE_EQ(square[3].y, 7.5);
}

TEST(DrainPlacement, LShapeSharesGivePartAAnEvenCount)
{
    struct Case {
        double a, b;
        int count, countA, countB;
    };
    const Case cases[] = {
        {48, 24, 1, 1, 0},
        {60, 20, 2, 2, 0},
        {10, 30, 2, 0, 2},
        {48, 24, 2, 1, 1},
        {48, 24, 3, 2, 1},
        {60, 20, 4, 4, 0},
        {10, 30, 4, 0, 4},
        {48, 24, 4, 2, 2},
        // 6 · 3/4 + .9 = 5.4 → 5 is odd: the even share nearest 3 : 1 is 4 : 2.
        {75, 25, 6, 4, 2},
        // 8 · 3/4 + .9 → 6 and 8 · 1/4 + .9 → 2: kept.
        {75, 25, 8, 6, 2},
        // Equal parts with 6: 3 + 3 has an odd A; 2 : 4 and 4 : 2 are as far from 1, the first
        // wins.
        {40, 40, 6, 2, 4},
    };
    for (const Case& c : cases) {
        int a = -1;
        int b = -1;
        splitLShape(c.a, c.b, c.count, a, b);
        EXPECT_EQ(a, c.countA) << c.a << ":" << c.b << " " << c.count;
        EXPECT_EQ(b, c.countB) << c.a << ":" << c.b << " " << c.count;
    }
}

TEST(DrainPlacement, SquareUpTurnsTheShorterSideSquareOnItsOwnSide)
{
    const double off = 2.0 * std::numbers::pi / 180.0;
    struct Case {
        Vector3d side1, side2;
        Vector3d square1, square2;
    };
    const Case cases[] = {
        {{10, 0, 0}, {5 * std::sin(off), 5 * std::cos(off), 0}, {10, 0, 0}, {0, 5, 0}},
        {{10, 0, 0}, {5 * std::sin(off), -5 * std::cos(off), 0}, {10, 0, 0}, {0, -5, 0}},
        // The first side is the shorter one.
        {{0, 4, 0},
         {-10 * std::cos(off), 10 * std::sin(off), 0},
         {4 * std::sin(off), 4 * std::cos(off), 0},
         {-10 * std::cos(off), 10 * std::sin(off), 0}},
    };
    for (const Case& c : cases) {
        Vector3d a = c.side1;
        Vector3d b = c.side2;
        squareUp(a, b);
        EXPECT_TRUE(a.isPerpendicularTo(b));
        EXPECT_NEAR(a.x, c.square1.x, 1e-9);
        EXPECT_NEAR(a.y, c.square1.y, 1e-9);
        EXPECT_NEAR(b.x, c.square2.x, 1e-9);
        EXPECT_NEAR(b.y, c.square2.y, 1e-9);
    }
}

namespace {

using host::geom::Point3d;

class DrainPlacementModes : public RoofDrainFixture {
protected:
    void SetUp() override
    {
        RoofDrainFixture::SetUp();
        dlg = std::make_unique<CDachablaufDlg>(0, nullptr);
        ASSERT_TRUE(dlg->Create(CDachablaufDlg::IDD, nullptr));
        drain = dlg->getSelectedDrain();
        ASSERT_NE(drain, nullptr);
        type = drain->einbauarten[0];
    }
    void TearDown() override
    {
        dlg->DestroyWindow();
        dlg.reset();
        RoofDrainFixture::TearDown();
    }
    // The drains placed, their positions taken as the fixture sorts them; the placement's count
    // must agree.
    void expectPlaced(int placed, const std::vector<Point3d>& expected)
    {
        const auto found = drainPositions();
        EXPECT_EQ(placed, static_cast<int>(expected.size()));
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t k = 0; k < found.size(); ++k)
            expectNearPoint(found[k], expected[k], 1e-6);
    }

    std::unique_ptr<CDachablaufDlg> dlg;
    const CDachablaufData* drain = nullptr;
    const CDachablaufArtikel* type = nullptr;
};

} // namespace

TEST_F(DrainPlacementModes, RectanglesSpreadTheirDrainsOverAGridOnTheRoof)
{
    // 20 × 5 m with four drains: one row of four along the long side. No construction height
    // set: the drains sit at 0, not at the store's "largest double".
    dlg->pickedPosition = Point3d(1000, 1000, 0);
    dlg->roofSide1 = Vector3d(20000, 0, 0);
    dlg->roofSide2 = Vector3d(0, 5000, 0);
    dlg->recCountRoof = 4;
    expectPlaced(placeRectangle(*dlg, *drain, *type, nullptr),
                 {{3500, 3500, 0}, {8500, 3500, 0}, {13500, 3500, 0}, {18500, 3500, 0}});
}

TEST_F(DrainPlacementModes, ANearlySquareRoofIsSquaredUpAndThreeDrainsBecomeFour)
{
    store.make_set("KONSTRUKTIONSHOEHE", 2500.0, 2);
    const double off = 2.0 * std::numbers::pi / 180.0;
    dlg->roofSide1 = Vector3d(10000, 0, 0);
    dlg->roofSide2 = Vector3d(10000 * std::sin(off), 10000 * std::cos(off), 0);
    dlg->recCountRoof = 3;
    expectPlaced(placeRectangle(*dlg, *drain, *type, nullptr),
                 {{2500, 2500, 2500}, {2500, 7500, 2500}, {7500, 2500, 2500}, {7500, 7500, 2500}});
}

TEST_F(DrainPlacementModes, ACircleGetsItsDrainsInTheInscribedSquare)
{
    // A circle of 1 m round (5000, 5000): four drains in the inscribed square.
    dlg->pickedPosition = Point3d(6000, 5000, 0);
    dlg->circleCentre = Vector3d(5000, 5000, 0);
    dlg->recCountRoof = 4;
    const double q = std::sqrt(2.0) * 1000 / 4;
    expectPlaced(placeCircle(*dlg, *drain, *type, nullptr), {{5000 - q, 5000 - q, 0},
                                                             {5000 - q, 5000 + q, 0},
                                                             {5000 + q, 5000 - q, 0},
                                                             {5000 + q, 5000 + q, 0}});
}

TEST_F(DrainPlacementModes, AnLShapeGetsTwoDrainsInItsStripAndOneInItsArm)
{
    // Part A 4 × 12 m at (12, 0), part B 4 × 6 m at (4, 10); three drains share 2 : 1.
    dlg->lOrigin1 = Point3d(12000, 0, 0);
    dlg->roofSide1 = Vector3d(0, 4000, 0);
    dlg->roofSide2 = Vector3d(-12000, 0, 0);
    dlg->lOrigin2 = Point3d(4000, 10000, 0);
    dlg->roofSide3 = Vector3d(-4000, 0, 0);
    dlg->roofSide4 = Vector3d(0, -6000, 0);
    dlg->recCountRoof = 3;
    expectPlaced(placeLShape(*dlg, *drain, *type, nullptr),
                 {{2000, 7000, 0}, {3000, 2000, 0}, {9000, 2000, 0}});
    // A side of no length: the message, nothing placed.
    dlg->roofSide4 = Vector3d();
    host::app::uiDriver().queueMessageBoxAnswer(host::app::kIdOk);
    EXPECT_EQ(placeLShape(*dlg, *drain, *type, nullptr), 0);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(),
              "Die Flachdachfläche (Winkelform) ist fehlerhaft, min. eine Kantenlänge ist gleich "
              "Null!");
}

TEST_F(DrainPlacementModes, AGutterRowOnTheTroughsFloorAndASchemeRow)
{
    // A gutter 6 m long turned to +y at 3 m, 200 mm deep: three drains on its floor.
    dlg->pickedPosition = Point3d(0, 0, 3000);
    dlg->pickedRotation = std::numbers::pi / 2;
    dlg->sizedGutterLength = 6000;
    dlg->sizedGutterHeight = 200;
    dlg->recCountGutter = 3;
    expectPlaced(placeGutterRow(*dlg, *drain, *type, nullptr),
                 {{0, 1000, 2800}, {0, 3000, 2800}, {0, 5000, 2800}});

    // In a scheme drawing the roof is a line: four drains along 8 m.
    TestDrawing scheme;
    store.make_set("FR3D_ZEICHNUNGSTYP", 1, 2);
    dlg->pickedPosition = Point3d(0, 500, 0);
    dlg->roofSide1 = Vector3d(8000, 0, 0);
    dlg->recCountRoof = 4;
    EXPECT_EQ(placeSchemeRow(*dlg, *drain, *type, nullptr), 4);
    std::vector<double> xs;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(scheme.database.modelSpaceId());
    for (host::db::ObjectId id : space->entityIds())
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id); ref) {
            xs.push_back(ref->position().x);
            EXPECT_EQ(ref->position().y, 500);
            EXPECT_NE(ref->blockName().find("_2D"), std::string::npos);
        }
    EXPECT_EQ(xs, (std::vector<double>{1000, 3000, 5000, 7000}));
}
