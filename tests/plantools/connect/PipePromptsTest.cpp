// The pipe prompts of the manual connections: one pick per medium of the selection, "Nicht" to
// leave a medium out, a cancel that takes nothing, one prompt for generic points, a preset pipe.
#include "plantools/connect/engine/CConnEngine.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

using ConnTypes::PipeArray;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Both pipes run along x, 150 apart, so the y of a typed pick decides which it meets: 300 lies on
// flow, 150 on back.
struct PipePromptsTest : ::testing::Test {
    PipePromptsTest() : services(drawing.database)
    {
        engine.setServices(&services);
        // The transcript is read back through the global editor, so text left from an earlier test
        // would add to the counts of promptsShown.
        commandLine().clear();
        flow = drawing.addLine({0, 300, 0}, {4000, 300, 0});
        back = drawing.addLine({0, 150, 0}, {4000, 150, 0});
    }
    ~PipePromptsTest() override { commandLine().clear(); }

    static host::editor::CommandLine& commandLine() { return host::editor::editor().commandLine(); }

    // Runs the prompts as a command fed with the answers in order, one per prompt. The mask must
    // be collected after the reset and before the prompts, which ask by medium. A result of -1
    // means the prompts were never reached.
    int choose(const std::vector<ObjectId>& components, const std::vector<std::string>& answers,
               PipeArray& pipes)
    {
        engine.reset(1, 0);
        engine.collectMediumMask(components);
        int count = -1;
        runAsCommand([&] { count = engine.choosePipesByMedium(pipes); }, answers);
        return count;
    }
    // Counts transcript lines holding the text, not occurrences. Since choose does not clear the
    // transcript, a second call in one test adds to the count.
    std::size_t promptsShown(const std::string& text) const
    {
        std::size_t shown = 0;
        for (const std::string& line : commandLine().transcript())
            if (line.find(text) != std::string::npos)
                ++shown;
        return shown;
    }

    // Members are built in this order: services takes drawing.database, so drawing must stay above
    // it. The engine keeps a pointer to services and, declared after it, is destroyed first.
    ConnTestDrawing drawing;
    FakeConnServices services;
    CConnEngine engine;
    ObjectId flow;
    ObjectId back;
};

TEST_F(PipePromptsTest, OnePickPerMediumInRisingOrder)
{
    const ObjectId radiator =
        drawing.addComponent("HK", {{"VL", "", {0, 800, 0}}, {"RL", "", {1000, 800, 0}}});
    PipeArray pipes;
    ASSERT_EQ(choose({radiator}, {"2000,300", "2500,150"}, pipes), 2);
    EXPECT_EQ(pipes[0].medium, ConnTypes::kFlow);
    EXPECT_EQ(pipes[0].pipeId, flow);
    EXPECT_LT(pipes[0].point.distanceTo({2000, 300, 0}), 1e-9);
    EXPECT_EQ(pipes[1].medium, ConnTypes::kReturn);
    EXPECT_EQ(pipes[1].pipeId, back);
    EXPECT_EQ(promptsShown("Nicht anbinden/<Vorlaufleitung wählen>: "), 1u);
    EXPECT_EQ(promptsShown("Nicht anbinden/<Rücklaufleitung wählen>: "), 1u);
}

TEST_F(PipePromptsTest, NichtLeavesAMediumOutAndCancelTakesNothing)
{
    const ObjectId radiator =
        drawing.addComponent("HK", {{"VL", "", {0, 800, 0}}, {"RL", "", {1000, 800, 0}}});
    PipeArray pipes;
    // "Nicht" uses up the flow prompt, so the pick at y 150 answers the return prompt and its pipe
    // moves up to index 0.
    ASSERT_EQ(choose({radiator}, {"Nicht", "2500,150"}, pipes), 1);
    EXPECT_EQ(pipes[0].medium, ConnTypes::kReturn);

    // One answer for two prompts: the second finds none, and the flow pick already made is dropped
    // too. The array still held the return pipe from the call above, so it must also be emptied.
    EXPECT_EQ(choose({radiator}, {"2000,300"}, pipes), 0);
    EXPECT_TRUE(pipes.empty());
}

TEST_F(PipePromptsTest, GenericPointsAskForOnePipe)
{
    const ObjectId box =
        drawing.addComponent("BOX", {{"P1", "", {0, 800, 0}}, {"P2", "", {50, 800, 0}}});
    PipeArray pipes;
    ASSERT_EQ(choose({box}, {"2000,300"}, pipes), 1);
    EXPECT_EQ(pipes[0].medium, ConnTypes::kGenericPoint);
    // Preselected: the prompt has no keyword.
    EXPECT_EQ(promptsShown("Anschlussleitung wählen: "), 1u);
    EXPECT_EQ(promptsShown("Nicht anbinden"), 0u);
    // The preselection was for these prompts only.
    EXPECT_EQ(engine.m_preselectMedium, 0);
}

TEST_F(PipePromptsTest, PresetPipeIsTakenWithoutAPick)
{
    engine.m_presetPipe.medium = ConnTypes::kFlow;
    engine.m_presetPipe.pipeId = flow;
    engine.m_presetPipe.point = {100, 300, 0};
    engine.m_presetPipe.mediumDimension = 20;
    ConnTypes::tPipeData pipe;
    int answer = -2;
    // With no answers to feed, a pipe can only come from the preset.
    runAsCommand([&] { answer = engine.askPipeForConnection(pipe, "Vorlauf", true); }, {});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(pipe.pipeId, flow);
    EXPECT_EQ(pipe.mediumDimension, 20);
    // Taking the preset uses it up, so it cannot answer a later request as well.
    EXPECT_TRUE(engine.m_presetPipe.pipeId.isNull());
}

} // namespace
