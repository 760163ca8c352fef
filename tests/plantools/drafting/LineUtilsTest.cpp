// Tests of the line utilities: lines joined by merging, stretching, a corner with or without the
// medium's chamfer, or a connecting line; blocks taken out of their pipes.
#include "plantools/drafting/LineUtils.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/ConnTypes.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using host::db::Line;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

// The layer of a line on the flow medium, whose chamfer value is 10.
constexpr const char* kChamferLayer = "EG_1_H_GR_ZEICHNEN_VL";

bool lineUtilsNear(const Point3d& a, const Point3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

class LineUtilsTest : public StoreHostFixture {
protected:
    LineUtilsTest() : StoreHostFixture("tvx_lineutils") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_store->make_set("ZEICHNUNGSEINHEIT", 1.0, 2);
        m_store->make_set("VXD_FASENFAKTOR", 1.0, 0);
        m_store->make_set("STUTZENMODUS", 1, 0);
        // The shipped framework: its flow medium VL has a chamfer value of 10.
        ASSERT_TRUE(frame3d::internal::loadDefaultContent(
                        m_db, CString(TVX_SOURCE_DIR "/data/Data/frame3d/Rahmen.txt"))
                        .ok());
        ObjectPtr<host::db::SymbolTable> layers(m_db->layerTableId(), OpenMode::ForWrite);
        ASSERT_TRUE(layers->add(std::make_unique<host::db::LayerTableRecord>(kChamferLayer)).ok());
    }

    ObjectId line(const Point3d& a, const Point3d& b, const char* layer = "0", int colour = 256)
    {
        auto made = std::make_unique<Line>(a, b);
        (void)made->setLayer(layer);
        (void)made->setColorIndex(colour);
        return *m_db->appendToModelSpace(std::move(made));
    }

    static std::pair<Point3d, Point3d> endsOf(ObjectId id)
    {
        ObjectPtr<Line> l(id);
        return l ? std::make_pair(l->start(), l->end()) : std::make_pair(Point3d(), Point3d());
    }

    std::vector<ObjectId> liveLines() const
    {
        std::vector<ObjectId> ids;
        ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        for (ObjectId id : model->entityIds())
            if (!id.isErased() && ObjectPtr<Line>(id))
                ids.push_back(id);
        return ids;
    }

    // A reference of a block with generic connection points (tags P1, P2, ...) at the points.
    ObjectId component(const std::string& name, const Point3d& at,
                       const std::vector<Point3d>& points)
    {
        ObjectId block = m_db->findBlock(name);
        if (block.isNull()) {
            ObjectPtr<host::db::SymbolTable> blocks(m_db->blockTableId(), OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        const ObjectId id =
            *m_db->appendToModelSpace(std::make_unique<host::db::BlockReference>(at, block));
        ObjectPtr<host::db::BlockReference> reference(id, OpenMode::ForWrite);
        for (std::size_t k = 0; k < points.size(); ++k)
            (void)reference->appendAttribute(
                std::make_unique<host::db::Attribute>(points[k], "", "P" + std::to_string(k + 1)));
        return id;
    }
};

} // namespace

TEST_F(LineUtilsTest, LinesOnOneStraightLineMergeOrStretch)
{
    // Equal properties: one line from the farthest ends, the first one gone.
    const ObjectId a = line({0, 0, 0}, {10, 0, 0});
    const ObjectId b = line({15, 0, 0}, {30, 0, 0});
    EXPECT_EQ(LineUtils::connectLines(a, {5, 0, 0}, b, {20, 0, 0}, true), 1);
    EXPECT_FALSE(ObjectPtr<Line>(a));
    auto [s, e] = endsOf(b);
    EXPECT_TRUE(lineUtilsNear(s, {0, 0, 0}));
    EXPECT_TRUE(lineUtilsNear(e, {30, 0, 0}));

    // Another colour: the second line's nearer end is stretched to the first's, both stay.
    const ObjectId c = line({0, 10, 0}, {10, 10, 0});
    const ObjectId d = line({30, 10, 0}, {15, 10, 0}, "0", 1);
    EXPECT_EQ(LineUtils::connectLines(c, {5, 10, 0}, d, {20, 10, 0}, true), 1);
    std::tie(s, e) = endsOf(c);
    EXPECT_TRUE(lineUtilsNear(e, {10, 10, 0}));
    std::tie(s, e) = endsOf(d);
    EXPECT_TRUE(lineUtilsNear(s, {30, 10, 0}));
    EXPECT_TRUE(lineUtilsNear(e, {10, 10, 0}));
}

TEST_F(LineUtilsTest, ParallelLinesAndOtherKindsAreRefusedWithTheirMessage)
{
    const ObjectId a = line({0, 0, 0}, {10, 0, 0});
    const ObjectId b = line({0, 5, 0}, {10, 5, 0});
    EXPECT_EQ(LineUtils::connectLines(a, {5, 0, 0}, b, {5, 5, 0}, false), 0);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Linien sind parallel.");
    auto [s, e] = endsOf(a);
    EXPECT_TRUE(lineUtilsNear(e, {10, 0, 0}));
    std::tie(s, e) = endsOf(b);
    EXPECT_TRUE(lineUtilsNear(s, {0, 5, 0}));
    EXPECT_EQ(liveLines().size(), 2u);

    const ObjectId reference = component("SYM", {20, 20, 0}, {});
    EXPECT_EQ(LineUtils::connectLines(a, {5, 0, 0}, reference, {20, 20, 0}, false), 0);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Bitte zwei Linien wählen.");
    EXPECT_EQ(LineUtils::connectLines(a, {5, 0, 0}, a, {5, 0, 0}, false), 0);
}

// The second line's medium has a chamfer value of 10: at 90 degrees the corner gets a chamfer of
// 10 along both lines, on the second line's layer; at 75 degrees it is closed without one. The
// host's chamfer settings are the user's again afterwards.
TEST_F(LineUtilsTest, CornersTakeTheMediumsChamferOnlyNearARightAngle)
{
    {
        GETSETVAR chamferA("CHAMFERA", 5001, 1, 0);
        chamferA.set(3.0);
    }
    const ObjectId a = line({0, 0, 0}, {90, 0, 0});
    const ObjectId b = line({100, 10, 0}, {100, 100, 0}, kChamferLayer);
    EXPECT_EQ(LineUtils::connectLines(a, {50, 0, 0}, b, {100, 50, 0}, true), 1);
    auto [s, e] = endsOf(a);
    EXPECT_TRUE(lineUtilsNear(e, {90, 0, 0}));
    std::tie(s, e) = endsOf(b);
    EXPECT_TRUE(lineUtilsNear(s, {100, 10, 0}));
    const auto lines = liveLines();
    ASSERT_EQ(lines.size(), 3u);
    ObjectPtr<Line> chamfer(lines.back());
    ASSERT_TRUE(chamfer);
    EXPECT_TRUE(lineUtilsNear(chamfer->start(), {90, 0, 0}) ||
                lineUtilsNear(chamfer->end(), {90, 0, 0}));
    EXPECT_TRUE(lineUtilsNear(chamfer->start(), {100, 10, 0}) ||
                lineUtilsNear(chamfer->end(), {100, 10, 0}));
    EXPECT_EQ(chamfer->layer(), kChamferLayer);
    chamfer.close();
    EXPECT_DOUBLE_EQ(GETSETVAR("CHAMFERA", 5001).getDouble(), 3.0);
    EXPECT_EQ(GETSETVAR("TRIMMODE", 5003).getInt(), 1);

    // 75 degrees: the lines meet at their corner and no third line is drawn.
    const double t = 75 * std::numbers::pi / 180;
    const ObjectId c = line({0, 200, 0}, {80, 200, 0});
    const Point3d far(100 + 100 * std::cos(t), 200 + 100 * std::sin(t), 0);
    const ObjectId d =
        line({100 + 20 * std::cos(t), 200 + 20 * std::sin(t), 0}, far, kChamferLayer);
    const Point3d pickD(100 + 60 * std::cos(t), 200 + 60 * std::sin(t), 0);
    EXPECT_EQ(LineUtils::connectLines(c, {40, 200, 0}, d, pickD, true), 1);
    std::tie(s, e) = endsOf(c);
    EXPECT_TRUE(lineUtilsNear(e, {100, 200, 0}));
    std::tie(s, e) = endsOf(d);
    EXPECT_TRUE(lineUtilsNear(s, {100, 200, 0}));
    EXPECT_EQ(liveLines().size(), 5u);
}

TEST_F(LineUtilsTest, SkewLinesGetOneConnectingLine)
{
    const ObjectId a = line({0, 0, 0}, {10, 0, 0});
    const ObjectId b = line({5, 5, 3}, {5, 15, 3}, kChamferLayer, 3);
    EXPECT_EQ(LineUtils::connectLines(a, {2, 0, 0}, b, {5, 10, 3}, true), 2);
    const ObjectId joint = LineUtils::lastConnectingLine();
    ObjectPtr<Line> made(joint);
    ASSERT_TRUE(made);
    EXPECT_TRUE(lineUtilsNear(made->start(), {5, 0, 0}));
    EXPECT_TRUE(lineUtilsNear(made->end(), {5, 0, 3}));
    EXPECT_EQ(made->layer(), kChamferLayer);
    EXPECT_EQ(made->colorIndex(), 3);
    EXPECT_TRUE(lineUtilsNear(LineUtils::lastConnectingLineMidpoint(), {5, 0, 1.5}));
    made.close();
    // Nothing else changed.
    auto [s, e] = endsOf(a);
    EXPECT_TRUE(lineUtilsNear(e, {10, 0, 0}));
    EXPECT_EQ(liveLines().size(), 3u);
}

TEST_F(LineUtilsTest, ChamferAtACornerNeedsASharedEndAndLongerLines)
{
    const ObjectId a = line({0, 0, 0}, {10, 0, 0});
    const ObjectId b = line({10, 0, 0}, {10, 10, 0});
    EXPECT_FALSE(LineUtils::chamferLinesAtCorner(a, b, 10.0)) << "not longer than the distance";
    EXPECT_EQ(liveLines().size(), 2u);
    ASSERT_TRUE(LineUtils::chamferLinesAtCorner(a, b, 2.0));
    auto [s, e] = endsOf(a);
    EXPECT_TRUE(lineUtilsNear(e, {8, 0, 0}));
    std::tie(s, e) = endsOf(b);
    EXPECT_TRUE(lineUtilsNear(s, {10, 2, 0}));
    EXPECT_EQ(liveLines().size(), 3u);
    const ObjectId apart = line({50, 50, 0}, {60, 50, 0});
    EXPECT_FALSE(LineUtils::chamferLinesAtCorner(a, apart, 1.0));
}

// A fitting's two lines are pulled to its insertion point and the fitting goes.
TEST_F(LineUtilsTest, AFittingTakenOutPullsBothLinesToItsInsertionPoint)
{
    const ObjectId left = line({0, 0, 0}, {45, 0, 0});
    const ObjectId right = line({55, 0, 0}, {100, 0, 0}, "0", 2);
    const ObjectId fitting = component("FIT_MUFFE", {50, 0, 0}, {{45, 0, 0}, {55, 0, 0}});
    EXPECT_TRUE(LineUtils::removeBlockFromPipe(fitting, true));
    EXPECT_FALSE(ObjectPtr<host::db::BlockReference>(fitting));
    auto [s, e] = endsOf(left);
    EXPECT_TRUE(lineUtilsNear(e, {50, 0, 0}));
    std::tie(s, e) = endsOf(right);
    EXPECT_TRUE(lineUtilsNear(s, {50, 0, 0}));

    // A block without connection points is no part of a pipe.
    const ObjectId plain = component("SYM", {0, 50, 0}, {});
    EXPECT_FALSE(LineUtils::removeBlockFromPipe(plain, true));
    EXPECT_TRUE(ObjectPtr<host::db::BlockReference>(plain));
}

// Two pipes run through a block whose points are numbered down one side first: (0, 1) and (2, 3)
// are parallel neighbours that join nothing, so (0, 2) and (1, 3) are tried, and each pipe is one
// line again.
TEST_F(LineUtilsTest, AFourPointBlockTriesTheCrossedPairsSecond)
{
    const ObjectId lowerWest = line({0, 50, 0}, {45, 50, 0});
    const ObjectId upperWest = line({0, 60, 0}, {45, 60, 0});
    const ObjectId lowerEast = line({55, 50, 0}, {100, 50, 0});
    const ObjectId upperEast = line({55, 60, 0}, {100, 60, 0});
    const ObjectId block =
        component("DOPPEL", {50, 55, 0}, {{45, 50, 0}, {45, 60, 0}, {55, 50, 0}, {55, 60, 0}});
    EXPECT_TRUE(LineUtils::removeBlockFromPipe(block, true));
    EXPECT_FALSE(ObjectPtr<host::db::BlockReference>(block));
    // Equal properties: each pair merged into its second line.
    EXPECT_FALSE(ObjectPtr<Line>(lowerWest));
    EXPECT_FALSE(ObjectPtr<Line>(upperWest));
    auto [s, e] = endsOf(lowerEast);
    EXPECT_TRUE(lineUtilsNear(s, {0, 50, 0}));
    EXPECT_TRUE(lineUtilsNear(e, {100, 50, 0}));
    std::tie(s, e) = endsOf(upperEast);
    EXPECT_TRUE(lineUtilsNear(s, {0, 60, 0}));
    EXPECT_TRUE(lineUtilsNear(e, {100, 60, 0}));
}

TEST_F(LineUtilsTest, SwappingConnectionRecordsChecksTheIndices)
{
    std::vector<ConnTypes::tAttrData> points(2);
    points[0].position = {1, 0, 0};
    points[1].position = {2, 0, 0};
    EXPECT_TRUE(LineUtils::swapAttrData(points, 0, 1));
    EXPECT_EQ(points[0].position, Point3d(2, 0, 0));
    EXPECT_FALSE(LineUtils::swapAttrData(points, 0, 2));
    EXPECT_FALSE(LineUtils::swapAttrData(points, -1, 0));
    EXPECT_EQ(points[0].position, Point3d(2, 0, 0));
}
