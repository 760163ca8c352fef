// The point and angle aids run as a user runs them: VMIT typed transparently inside LINE, BO on
// a line's end, WINKEL with numbers, slopes, objects and a cancel, and the duct run's direction.
#include "plantools/drafting/commands/PointAngleAids.h"
#include "plantools/app/PipeEnvironment.h"
#include "plantools/ducts2d/Kanal2dRun.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/host/app/UiDriver.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/CommandStack.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;

namespace {

constexpr double kAidsTestPi = 3.14159265358979323846;

class PointAngleAidsTest : public StoreHostFixture {
protected:
    PointAngleAidsTest() : StoreHostFixture("tvx_aids") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        m_savedEnvironment = plantools::pipes2d::pipeEnvironment();
        TARVEXVARS* store = m_store.get();
        plantools::pipes2d::pipeEnvironment().settings = [store] { return store; };
        auto& stack = host::editor::editor().commandStack();
        stack.addCommand("AIDSTEST", "BO", "BO", 1, [] { plantools::drafting::boCommand(); });
        stack.addCommand("AIDSTEST", "BP", "BP", 1, [] { plantools::drafting::bpCommand(); });
        stack.addCommand("AIDSTEST", "VMIT", "VMIT", 1, [] { plantools::drafting::vmitCommand(); });
        stack.addCommand("AIDSTEST", "WINKEL", "WINKEL", 0,
                         [] { plantools::drafting::winkelCommand(); });
    }
    void TearDown() override
    {
        host::editor::editor().commandStack().removeGroup("AIDSTEST");
        plantools::pipes2d::pipeEnvironment() = m_savedEnvironment;
        StoreHostFixture::TearDown();
    }

    static void script(const std::vector<std::string>& lines)
    {
        host::editor::editor().commandLine().appendScript(lines, "test");
        host::editor::editor().runInput();
    }

    static double snapAngle()
    {
        return host::editor::editor().sysVars().getReal("SNAPANG").value_or(-1);
    }
    static void setSnapAngle(double value)
    {
        (void)host::editor::editor().sysVars().set("SNAPANG", value);
    }

    std::vector<const host::db::Line*> lines(std::vector<ObjectPtr<host::db::Line>>& keep) const
    {
        ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        std::vector<const host::db::Line*> found;
        for (ObjectId id : model->entityIds())
            if (ObjectPtr<host::db::Line> line(id); line) {
                keep.push_back(std::move(line));
                found.push_back(keep.back().get());
            }
        return found;
    }

    ObjectId addLine(const Point3d& a, const Point3d& b)
    {
        return *m_db->appendToModelSpace(std::make_unique<host::db::Line>(a, b));
    }

    plantools::pipes2d::PipeEnvironment m_savedEnvironment;
};

} // namespace

TEST(PointAngleAidsValues, SentPointsSnapAnglesAndSlopes)
{
    using namespace plantools::drafting;
    EXPECT_EQ(formatSentPoint({5, 0, 0}), "5.0000000000,0.0000000000,0.0000000000\r");
    EXPECT_EQ(formatSentPoint({-1.25, 2.5, 1e-11}), "-1.2500000000,2.5000000000,0.0000000000\r");

    struct AngleCase {
        double degrees, expected;
    };
    for (const AngleCase& c :
         {AngleCase{90, 0}, AngleCase{180, 0}, AngleCase{270, 0}, AngleCase{360, 0},
          AngleCase{45, kAidsTestPi / 4}, AngleCase{0, 0}, AngleCase{30, kAidsTestPi / 6}})
        EXPECT_NEAR(winkelSnapAngle(c.degrees * kAidsTestPi / 180.0), c.expected, 1e-12)
            << c.degrees;

    EXPECT_NEAR(*winkelSlopeAngle(100), kAidsTestPi / 4, 1e-12);
    EXPECT_NEAR(*winkelSlopeAngle(-50) * 180 / kAidsTestPi, 333.43, 0.005);
    EXPECT_NEAR(*winkelSlopeAngle(-100), 7 * kAidsTestPi / 4, 1e-12);
    EXPECT_FALSE(winkelSlopeAngle(150));
    EXPECT_FALSE(winkelSlopeAngle(-100.5));
}

TEST_F(PointAngleAidsTest, VmitTypedInsideLineGivesTheMidpoint)
{
    script({"LINE", "'VMIT", "0,0,0", "10,0,0", "20,0,0", ""});
    std::vector<ObjectPtr<host::db::Line>> keep;
    const auto drawn = lines(keep);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0]->start().isEqualTo({5, 0, 0}));
    EXPECT_TRUE(drawn[0]->end().isEqualTo({20, 0, 0}));
}

TEST_F(PointAngleAidsTest, BoTakesTheNearerEndOfALineAndRestoresTheSnapAngle)
{
    addLine({0, 0, 0}, {100, 100, 0});
    setSnapAngle(0.25);
    // Picked next to the end 100,100: the snap angle points from there along the line while the
    // new point is asked; the point given is sent to LINE.
    script({"LINE", "'BO", "99,98", "300,0", "300,300", ""});
    std::vector<ObjectPtr<host::db::Line>> keep;
    auto drawn = lines(keep);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[1]->start().isEqualTo({300, 0, 0}));
    EXPECT_DOUBLE_EQ(snapAngle(), 0.25);

    const auto reference = plantools::drafting::boReference({99, 98, 0});
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->point.isEqualTo({100, 100, 0}));
    EXPECT_NEAR(reference->angle, 5 * kAidsTestPi / 4, 1e-12);
    // Near the other end it starts there and points the other way.
    const auto other = plantools::drafting::boReference({2, 1, 0});
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->point.isEqualTo({0, 0, 0}));
    EXPECT_NEAR(other->angle, kAidsTestPi / 4, 1e-12);
}

TEST_F(PointAngleAidsTest, BoAsksAgainWhenNothingIsThere)
{
    addLine({0, 0, 0}, {100, 0, 0});
    host::app::uiDriver().queueMessageBoxAnswer(IDOK);
    script({"LINE", "'BO", "500,500", "100,1", "100,50", "200,50", ""});
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Kein Bezugsobjekt gefunden.");
    std::vector<ObjectPtr<host::db::Line>> keep;
    auto drawn = lines(keep);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[1]->start().isEqualTo({100, 50, 0}));
}

TEST_F(PointAngleAidsTest, WinkelSetsTheSnapAngleAndTheDuctDirection)
{
    addLine({0, 0, 0}, {-100, -100, 0});
    struct Case {
        std::vector<std::string> answers;
        double expected; // radians; negative: the angle stays as it was
    };
    const double kept = -1;
    const std::vector<Case> cases = {
        {{"90"}, 0.0},
        {{"45"}, kAidsTestPi / 4},
        {{"%", "100"}, kAidsTestPi / 4},
        {{"%", "150"}, kept},
        {{"%", ""}, 0.0},
        {{"Zeigen", "30"}, kAidsTestPi / 6},
        {{"Zeigen", "#esc"}, kept},
        {{"Objekt", "-50,-50"}, 5 * kAidsTestPi / 4},
        {{""}, kept},
        // A cancelled prompt changes nothing.
        {{"#esc"}, kept},
    };
    for (const Case& c : cases) {
        setSnapAngle(0.3);
        std::vector<std::string> lines = {"WINKEL"};
        lines.insert(lines.end(), c.answers.begin(), c.answers.end());
        script(lines);
        const double expected = c.expected < 0 ? 0.3 : c.expected;
        EXPECT_NEAR(snapAngle(), expected, 1e-12) << c.answers[0];
        Kanal2d::tDrawing state;
        Kanal2d::loadDrawingState(state);
        if (c.expected >= 0) {
            EXPECT_NEAR(state.heading, expected, 1e-12) << c.answers[0];
        }
    }
    const auto& transcript = host::editor::editor().commandLine().transcript();
    bool invalid = false;
    for (const std::string& line : transcript)
        invalid = invalid || line.find("Ungültiges Gefälle.") != std::string::npos;
    EXPECT_TRUE(invalid);
}

TEST_F(PointAngleAidsTest, PolylineSegmentAngleOfTheSegmentThroughThePoint)
{
    auto pline = std::make_unique<host::db::LwPolyline>();
    pline->addVertexAt(0, {0, 0});
    pline->addVertexAt(1, {100, 0});
    pline->addVertexAt(2, {100, 100});
    const ObjectId id = *m_db->appendToModelSpace(std::move(pline));
    EXPECT_NEAR(plantools::drafting::getPolylineSegmentAngle(id, {50, 0, 0}), 0, 1e-12);
    EXPECT_NEAR(plantools::drafting::getPolylineSegmentAngle(id, {100, 40, 0}), kAidsTestPi / 2,
                1e-12);
    // Off every segment's line, and an object that is no polyline.
    EXPECT_EQ(plantools::drafting::getPolylineSegmentAngle(id, {30, 30, 0}), 0.0);
    EXPECT_EQ(
        plantools::drafting::getPolylineSegmentAngle(addLine({0, 0, 0}, {1, 1, 0}), {0.5, 0.5, 0}),
        0.0);
}
