// Tests of the editor reactor: when layer reactions are allowed, and page refreshes after commands.
#include "plantools/app/CEditorReactor.h"

#include "platform/host/app/DocumentManager.h"

#include <gtest/gtest.h>

namespace plantools::app {
namespace {

// Drives the reactor by calling its command callbacks directly, mostly on a fresh local object.
// Two things hang on these callbacks: whether layer reactions are allowed, and whether a requested
// page refresh is still waiting. A command start can switch reactions off, while a command's end,
// cancellation or failure can complete a refresh. A new reactor allows nothing until a first
// command has ended.
TEST(CEditorReactor, ReactionsStayOffUntilTheFirstCommandEnds)
{
    CEditorReactor reactor;
    EXPECT_FALSE(reactor.reactionsAllowed());
    reactor.commandWillStart("LINE");
    EXPECT_FALSE(reactor.reactionsAllowed());
    reactor.commandEnded("LINE");
    EXPECT_TRUE(reactor.reactionsAllowed());
}

TEST(CEditorReactor, SavingAuditingLayoutQuitAndCloseSwitchReactionsOff)
{
    struct Row {
        const char* command;
        bool quiet;
    };
    // Names are compared whole and with their case: CLOSEALL, XQUIT and LAYOUT without its hyphen
    // are not quiet, nor is qsave in lower case.
    const Row rows[] = {
        {"QSAVE", true},     {"SAVEAS", true},         {"SAVE", true},   {"AUDIT", true},
        {"-LAYOUT", true},   {"LAYOUT_CONTROL", true}, {"QUIT", true},   {"CLOSE", true},
        {"CLOSEALL", false}, {"LAYOUT", false},        {"qsave", false}, {"quit", false},
        {"LINE", false},     {"XQUIT", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        CEditorReactor reactor;
        // Reactions are off in a new reactor, so one command has to end first; otherwise each row
        // would look quiet.
        reactor.commandEnded("LINE");
        reactor.commandWillStart(row.command);
        EXPECT_EQ(reactor.reactionsAllowed(), !row.quiet);
        // Whatever way the command ends, reactions come back.
        reactor.commandCancelled(row.command);
        EXPECT_TRUE(reactor.reactionsAllowed());
    }
}

TEST(CEditorReactor, RefreshWaitsForItsCommandInAnyCase)
{
    CEditorReactor reactor;
    reactor.requestRefresh("ROHR", "DlgRohrleitung");
    reactor.commandWillStart("LINE");
    reactor.commandEnded("LINE");
    EXPECT_TRUE(reactor.refreshPending()) << "another command leaves the request";
    reactor.commandFailed("ZOOM");
    EXPECT_TRUE(reactor.refreshPending());
    // Unlike the quiet commands, the awaited name matches in any case: ROHR was requested and rohr
    // ends it.
    reactor.commandCancelled("rohr");
    EXPECT_FALSE(reactor.refreshPending()) << "a cancelled ROHR ends it too";
}

TEST(CEditorReactor, RefreshWithoutCommandRunsAfterTheNextCommand)
{
    CEditorReactor reactor;
    reactor.requestRefresh("", "DlgLegende");
    EXPECT_TRUE(reactor.refreshPending());
    reactor.commandEnded("REGEN");
    EXPECT_FALSE(reactor.refreshPending());
}

TEST(CEditorReactor, CommandEndSwitchesDocumentActivationBackOn)
{
    host::app::DocumentManager& documents = host::app::documentManager();
    // The document manager is shared by all tests. The reactor's own action at the command end
    // also puts this switch back.
    documents.enableDocumentActivation(false);
    CEditorReactor reactor;
    reactor.commandEnded("FITTINGS");
    EXPECT_TRUE(documents.isDocumentActivationEnabled());
}

} // namespace
} // namespace plantools::app
