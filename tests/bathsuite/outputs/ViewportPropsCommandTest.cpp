// BP_DefineIwVpProps on a sheet: a wrong pick is refused and asked again, the three answers are
// stored on the viewport, and an answer that is no keyword stores nothing.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/WallOutputs.h"

#include "platform/host/db/Layout.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::editor::CommandLine;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class ViewportPropsCommand : public WallTestDrawing {
protected:
    ViewportPropsCommand() : WallTestDrawing("bathsuite_viewport_props") {}

    // A sheet with one viewport beside its paper viewport, and a line in model space.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        auto sheet = host::db::createLayout(db(), "Plan");
        ASSERT_TRUE(sheet);
        ObjectPtr<host::db::Layout> layout(*sheet);
        ObjectPtr<host::db::BlockTableRecord> block(layout->blockTableRecordId(),
                                                    host::db::OpenMode::ForWrite);
        // The viewport is handed to the block by move, so its size and centre are set first;
        // afterwards it is reached through the id that appendEntity returns.
        auto vp = std::make_unique<host::db::Viewport>();
        vp->setCenterPoint(Point3d(100, 100, 0));
        vp->setWidth(80);
        vp->setHeight(40);
        auto added = block->appendEntity(std::move(vp));
        ASSERT_TRUE(added);
        viewport = *added;
        ObjectPtr<host::db::BlockTableRecord> model(db().modelSpaceId(),
                                                    host::db::OpenMode::ForWrite);
        auto drawn = model->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(100, 0, 0)));
        ASSERT_TRUE(drawn);
        // Kept as the wrong pick: a valid entity that is no viewport.
        line = *drawn;
    }

    // Runs the command with the picks and answers; what it printed.
    std::string run(std::vector<CommandLine::Token> answers)
    {
        // Messages must be kept and the transcript flushed before the command starts; otherwise
        // the returned text could lack its messages or include older output.
        keepShownMessages();
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        const std::size_t from = commandLine.transcript().size();
        // The answers are queued ahead of the command and stand in for the user's input, in the
        // order the command asks for them; endCodeInput closes this mode again afterwards.
        commandLine.beginCodeInput(std::move(answers));
        bathsuite::outputs::defineIwVpPropsCommand();
        commandLine.endCodeInput();
        commandLine.flush();
        // The result holds the shown messages first and then the transcript, so it does not give
        // the order in which the two appeared.
        std::string shown = takeShown();
        for (std::size_t i = from; i < commandLine.transcript().size(); ++i)
            shown += commandLine.transcript()[i] + "\n";
        return shown;
    }

    ObjectId viewport;
    ObjectId line;
};

// A pick carries an object id as its payload, while a typed answer carries only text.
CommandLine::Token pick(ObjectId id)
{
    CommandLine::Token token;
    token.payload = id;
    return token;
}

CommandLine::Token typed(const char* text)
{
    CommandLine::Token token;
    token.text = text;
    return token;
}

} // namespace

TEST_F(ViewportPropsCommand, AWrongPickIsAskedAgainAndTheAnswersAreStoredOnTheViewport)
{
    // The line uses up the first pick, so the command must ask again to reach the viewport; then
    // come the view, the positions switch and the dimensions switch.
    const std::string shown =
        run({pick(line), pick(viewport), typed("SO"), typed("1"), typed("0")});
    EXPECT_NE(shown.find("Sie haben kein Ansichtsfenster selektiert."), std::string::npos) << shown;
    Vector3d direction;
    // Both switches start opposite to the expected result, so the checks pass only if the call
    // really sets them.
    bool positions = false;
    bool dimensions = true;
    ASSERT_TRUE(bathsuite::outputs::readViewportProps(viewport, direction, positions, dimensions));
    // "SO" gives equal parts of X, minus Y and Z, each about 0.577, which makes a vector of length
    // 1.
    const double r3 = 1.0 / std::sqrt(3.0);
    EXPECT_TRUE(direction.isEqualTo(Vector3d(r3, -r3, r3)));
    EXPECT_TRUE(positions);
    EXPECT_FALSE(dimensions);
}

TEST_F(ViewportPropsCommand, AnAnswerThatIsNoKeywordStoresNothing)
{
    // The view is answered correctly and only the second question gets a wrong answer, so a view
    // stored too early would show up here.
    run({pick(viewport), typed("TOP"), typed("ja")});
    // A unit vector unlike the one for "TOP" (0, 0, 1): it must come back unchanged, while both
    // switches, set to true, must be cleared although the call returns false.
    Vector3d direction(0.6, 0.8, 0);
    bool positions = true;
    bool dimensions = true;
    EXPECT_FALSE(bathsuite::outputs::readViewportProps(viewport, direction, positions, dimensions));
    EXPECT_TRUE(direction.isEqualTo(Vector3d(0.6, 0.8, 0)));
    EXPECT_FALSE(positions);
    EXPECT_FALSE(dimensions);
}
