// Tests of choosing the connection point to connect: the only one at once, else point by point
// with the keyword prompt.
#include "plantools/connect/engine/CConnEngine.h"
#include "plantools/connect/engine/RigidSearch.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

using ConnTypes::AttrArray;
using host::db::ObjectId;

namespace {

// Drives the engine's point selection against a throwaway drawing, with the user's answers
// scripted for each run. A test adds a component with tagged attributes, pointsOf turns it into a
// point list, choose runs the selection as a command and returns its result, and prompts reads
// back what was asked. The command line belongs to the shared editor, so it is cleared around each
// test and again before each choose. The member order matters: services is built from the
// drawing's database, and the engine is given a pointer to services.
struct ChooseConnectionTest : ::testing::Test {
    ChooseConnectionTest() : services(drawing.database)
    {
        engine.setServices(&services);
        commandLine().clear();
    }
    ~ChooseConnectionTest() override { commandLine().clear(); }

    static host::editor::CommandLine& commandLine() { return host::editor::editor().commandLine(); }

    // Collects the points for any medium, because the narrowing by mask is what choose tests. The
    // indexes that choose returns count in this unfiltered list.
    AttrArray pointsOf(ObjectId component)
    {
        AttrArray points;
        engine.getConnections(component, ConnTypes::kAnyMedium, true, points);
        return points;
    }

    int choose(const AttrArray& points, int mask, const std::vector<std::string>& answers)
    {
        // Clearing here makes prompts() cover this run alone, even when a test calls choose
        // several times.
        commandLine().clear();
        // 99 is no result that these tests expect, so a command that never reached the engine
        // fails the comparison.
        int chosen = 99;
        runAsCommand([&] { chosen = engine.chooseConnection(points, mask); }, answers);
        return chosen;
    }

    // The prompts shown, in order.
    std::vector<std::string> prompts() const
    {
        std::vector<std::string> shown;
        // The fixed end of the prompt text picks out the questions; other lines of the transcript
        // are not counted.
        for (const std::string& line : commandLine().transcript())
            if (line.find("Nicht anbinden: ") != std::string::npos)
                shown.push_back(line);
        return shown;
    }

    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
};

} // namespace

TEST_F(ChooseConnectionTest, OnlyPointOrPairedHeatExchangerPointIsTakenWithoutAsking)
{
    const ObjectId radiator =
        drawing.addComponent("HK_22", {{"VLA1.00K", "", {0, 0, 0}}, {"RLA1.00K", "", {100, 0, 0}}});
    const AttrArray points = pointsOf(radiator);
    // Each mask leaves one candidate, index 1 for return and index 0 for flow. With no answers
    // supplied, a prompt would be cancelled and give -2 instead of an index.
    EXPECT_EQ(choose(points, ConnTypes::kReturn, {}), 1);
    EXPECT_EQ(choose(points, ConnTypes::kFlow, {}), 0);

    // The same attribute listed twice as a combined water point is one point.
    AttrArray twice = pointsOf(drawing.addComponent("WT", {{"XW", "", {0, 0, 0}}}));
    ASSERT_EQ(twice.size(), 1u);
    twice.push_back(twice.front());
    // Both entries match the mask, yet no question follows and the first of them, index 0, is
    // returned.
    EXPECT_EQ(choose(twice, ConnTypes::kAllWater, {}), 0);
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ChooseConnectionTest, AnswersPointByPoint)
{
    // Only VL1, VL2 and VL3 match the flow mask, so the offers go through indexes 0, 2 and 3. That
    // is why one refusal followed by a yes gives 2 and not 1.
    const ObjectId station = drawing.addComponent("WT", {{"VL1", "", {0, 0, 0}},
                                                         {"RL1", "", {50, 0, 0}},
                                                         {"VL2", "", {100, 0, 0}},
                                                         {"VL3", "", {150, 0, 0}}});
    const AttrArray points = pointsOf(station);
    ASSERT_EQ(points.size(), 4u);
    // The expected value is an index into points or a negative code, and asked counts the prompts
    // written to the transcript, not the answers supplied.
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int expected;
        std::size_t asked;
    };
    // Two negative results are kept apart: -2 when the run is stopped, by a cancel or by refusing
    // the last point, and -1 when picked points have passed over all three candidates. So three
    // times "Nicht" gives -2, while three typed coordinates give -1.
    const std::vector<Case> cases = {
        {"Enter takes the first offered", {""}, 0, 1},
        {"keyword takes it", {"Anbinden"}, 0, 1},
        {"refused, then taken", {"Nicht", "Anbinden"}, 2, 2},
        {"a picked point passes on", {"10,10", "Anbinden"}, 2, 2},
        {"refusing the last point stops the run", {"Nicht", "Nicht", "Nicht"}, -2, 3},
        {"picking past every point takes none", {"1,1", "2,2", "3,3"}, -1, 3},
        // A prompt left without an answer is cancelled and not written out.
        {"cancel stops the run", {}, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose(points, ConnTypes::kFlow, c.answers), c.expected);
        EXPECT_EQ(prompts().size(), c.asked);
    }
}

TEST_F(ChooseConnectionTest, UsedPointsAreNotOfferedAndSnapIsRestored)
{
    const ObjectId station = drawing.addComponent(
        "WT", {{"VL1", "", {0, 0, 0}}, {"VL2", "", {100, 0, 0}}, {"VL3", "", {200, 0, 0}}});
    const AttrArray points = pointsOf(station);
    // With index 0 in use, the first question is for index 1, which is refused, and the second for
    // index 2, which is taken. Were the used point still offered, the same answers would end at 1.
    engine.setConnectionUsed(points[0], 1);
    auto& sysVars = host::editor::editor().sysVars();
    sysVars.setInternal("OSMODE", 33);
    EXPECT_EQ(choose(points, ConnTypes::kFlow, {"Nicht", "Anbinden"}), 2);
    EXPECT_EQ(prompts().size(), 2u);
    // The start value 33 is not zero, so a run that left the variable at 0 would show here. The
    // fallback -1 makes an unreadable variable fail as well.
    EXPECT_EQ(sysVars.getInt("OSMODE").value_or(-1), 33);
}

TEST_F(ChooseConnectionTest, PromptNamesTheMediumAndTheSide)
{
    const ObjectId exchanger =
        drawing.addComponent("WT", {{"VL1", "HSW_SEC", {0, 0, 0}}, {"VL2", "", {100, 0, 0}}});
    // Refusing both points brings up both prompts for comparison, and refusing the last one gives
    // -2.
    EXPECT_EQ(choose(pointsOf(exchanger), ConnTypes::kFlow, {"Nicht", "Nicht"}), -2);
    const std::vector<std::string> shown = prompts();
    ASSERT_EQ(shown.size(), 2u);
    // The side comes from the attribute's text: VL1 carries "HSW_SEC" and gets one, VL2 has an
    // empty text and gets none.
    EXPECT_NE(shown[0].find("<Anbinden VL, Sekundärseite>/Nicht anbinden: "), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[1].find("<Anbinden VL>/Nicht anbinden: "), std::string::npos) << shown[1];

    // Returns each text unchanged, so the expected strings below can be written out literally.
    const auto identity = [](const std::string& text) { return text; };
    // Without a medium name the side is dropped too: "HSW" adds nothing here, but adds
    // "Primärseite" to VL further down.
    EXPECT_EQ(connectPointPrompt("", "HSW", identity),
              "\n<Anbinden>/Nicht anbinden: |CMD|<Anbinden|Anbinden><Nicht|Nicht>");
    EXPECT_EQ(
        connectPointPrompt("RL", "HRW_FM", identity),
        "\n<Anbinden RL, FBH-Verteiler>/Nicht anbinden: |CMD|<Anbinden|Anbinden><Nicht|Nicht>");
    // Position 0 ties the match to the start of the prompt; the keyword part after it is not
    // compared again.
    EXPECT_EQ(
        connectPointPrompt("RL", "HRW_HT", identity).find("\n<Anbinden RL, Hochtemperatur>/N"), 0u);
    EXPECT_EQ(connectPointPrompt("VL", "HSW", identity).find("\n<Anbinden VL, Primärseite>/N"), 0u);
}

TEST_F(ChooseConnectionTest, FreeConnectionOfAnObject)
{
    const ObjectId radiator =
        drawing.addComponent("HK_22", {{"VL", "", {0, 0, 0}}, {"RL", "", {100, 0, 0}}});
    const ObjectId pipe = drawing.addLine({0, 0, 0}, {0, -500, 0});
    (void)pipe;
    engine.reset(1, 1);
    ConnTypes::tAttrData point;
    // The flow point has a pipe at it already; the return point is the only free one.
    int result = -1;
    // The result is 1 when a free point was found, with the point handed back through the second
    // argument, and 0 when there is none.
    runAsCommand([&] { result = engine.chooseFreeConnection(radiator, point); }, {});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(point.position, host::geom::Point3d(100, 0, 0));
    EXPECT_TRUE(services.messages.empty());

    // This line ends at the return point, so now both points of the radiator have a pipe.
    drawing.addLine({100, 0, 0}, {100, -500, 0});
    engine.reset(1, 1);
    runAsCommand([&] { result = engine.chooseFreeConnection(radiator, point); }, {});
    EXPECT_EQ(result, 0);
    // The first search left no message, so the single entry comes from the second one. The size is
    // asserted before the entry is read.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].first, "Kein freier Anschluss vorhanden!");
    EXPECT_EQ(services.messages[0].second, 48);
}
