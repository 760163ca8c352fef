// The pipe-line and fittings pages and their desktop items: what the clicks write and paste.
#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/commands/CDlgFittings.h"
#include "plantools/connect/commands/ConnectionDesktop.h"
#include "plantools/connect/lines/CDlgLeitung.h"
#include "plantools/connect/lines/PipeLine.h"
#include "platform/host/app/EventLoop.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using plantools::connect::CDlgFittings;
using plantools::connect::CDlgLeitung;

namespace {

// Drives the two pages and their desktop items as clicks would, then checks what reached the
// settings store and the editor's command line. Each call of this helper takes one waiting input
// off that line, so successive calls see the pasted texts in order, and no value means that
// nothing was waiting. The store pointer, the end symbol state and the editor are shared by the
// whole process; the fixture sets them up before a test and clears them after it.
std::optional<std::string> pastedDesktop()
{
    return host::editor::editor().commandLine().nextInput("Befehl: ");
}

// A drawing whose settings the process store is, for the items that read it.
class DesktopPagesTest : public ::testing::Test {
protected:
    DesktopPagesTest()
    {
        for (const char* name :
             {"FITOPTION", "FITKREUZTSTUECKE", "FITSELECT", "FITSTATE", "FITWARNING", "FITBOEGEN"})
            store.make(name, 0, 0);
        store.make("FITSCALE", 20.0, 0);
        // Symbols are chosen from the start, so a test can tell whether a click replaced, cleared
        // or left them.
        store.make("LTGSYMBOL_START", CString("Reinig"), 0);
        store.make("LTGSYMBOL_ENDE", CString("Sprung"), 0);
        store.make("LEITUNGSSYMBOLGROESSE", 50.0, 5);
        // The desktop items take no store as an argument and find it through this pointer.
        plantools::app::settingsStore() = &store;
        // Zero means that the next symbol click begins a line; a value left by another test would
        // turn the first click into the second.
        plantools::connect::pipeLineEndSymbolState() = 0;
        host::editor::editor().reset();
    }
    ~DesktopPagesTest() override
    {
        // A test creates one page or none, so only a page that has a window is destroyed.
        for (CModelessDialog* page :
             {static_cast<CModelessDialog*>(&fittings), static_cast<CModelessDialog*>(&leitung)})
            if (page->GetSafeHwnd())
                page->DestroyWindow();
        // Whatever is still queued runs now, while the pages and the store exist; the pointer is
        // cleared only after that.
        host::app::eventLoop().runUntilIdle();
        plantools::app::settingsStore() = nullptr;
        plantools::connect::pipeLineEndSymbolState() = 0;
        host::editor::editor().reset();
    }

    // The order of these members matters: the store refers to the drawing's database and the pages
    // to the store, so each is built after what it uses and destroyed before it.
    ConnTestDrawing drawing;
    TARVEXVARS store{&drawing.database};
    CDlgFittings fittings{nullptr, &store};
    CDlgLeitung leitung{nullptr, &store};
};

TEST_F(DesktopPagesTest, FittingsOptionsDecideWhetherObjectsAreSelected)
{
    ASSERT_TRUE(fittings.Create(CDlgFittings::kTemplateId, nullptr));
    struct Row {
        const char* control;
        const char* value;
        const char* variable;
        int expected;
    };
    // The rows build on each other, as each control is set on the page the rows before have left.
    // Entfernen turns FITSELECT on, for example, and Einsetzen then has to bring it back to 0.
    const Row rows[] = {
        {"KreuzTStuecke", "1", "FITSELECT", 1}, // cross tees tick "Objekte wählen" too
        {"KreuzTStuecke", "0", "FITSELECT", 0}, {"Entfernen", "1", "FITSELECT", 1},
        {"Entfernen", "1", "FITOPTION", 1},     {"Einsetzen", "1", "FITSELECT", 0},
        {"Kuerzeste", "1", "FITOPTION", 2},     {"Boegen", "1", "FITBOEGEN", 1},
        {"Warnungen", "1", "FITWARNING", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.control) + "=" + row.value);
        ASSERT_TRUE(fittings.setControlValue(row.control, row.value).ok());
        EXPECT_EQ(store.getInt(row.variable, 2, INT_MAX), row.expected);
    }
    // The tick was cleared by the rows above, so it has to appear through the other control.
    ASSERT_TRUE(fittings.setControlValue("KreuzTStuecke", "1").ok());
    EXPECT_EQ(CWnd::controlValue(*fittings.findControl("ObjekteWaehlen")), "1")
        << "the page shows what was written";
    ASSERT_TRUE(fittings.setControlValue("Fittingsgroesse", "35").ok());
    EXPECT_EQ(store.getDouble("FITSCALE", 2), 35.0);
}

TEST_F(DesktopPagesTest, FittingsHeaderPastesTheCommandWithTheChosenOption)
{
    struct Row {
        int option;
        std::optional<std::string> keyword;
    };
    // Only 1 and 2 have a keyword. Zero and values out of range paste the bare command, so a stray
    // setting cannot put a wrong answer on the command line.
    const Row rows[] = {{0, std::nullopt},
                        {1, "_entFernen"},
                        {2, "_Kürzeste"},
                        {3, std::nullopt},
                        {INT_MAX, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Empties the command line, so nothing left from the previous row is taken for this one.
        host::editor::editor().reset();
        store.set("FITOPTION", row.option, 2);
        plantools::connect::onFittingsPageHeader("DlgFittings");
        EXPECT_EQ(pastedDesktop(), std::optional<std::string>("FITTINGS"));
        if (row.keyword) {
            // The keyword waits behind the command, where it answers the command's prompt.
            EXPECT_EQ(pastedDesktop(), row.keyword);
        }
        // For the options without a keyword this is the check that nothing follows the command.
        EXPECT_FALSE(host::editor::editor().commandLine().hasInput());
    }
}

TEST_F(DesktopPagesTest, FirstSymbolClickStartsTheLineAndTheSecondEndsIt)
{
    ASSERT_TRUE(leitung.Create(CDlgLeitung::kTemplateId, nullptr));
    EXPECT_EQ(CWnd::controlValue(*leitung.findControl("SymbolAm")), "Symbol am Leitungsanfang");
    EXPECT_EQ(CWnd::controlValue(*leitung.findControl("Symbolgroesse")), "50");
    for (const char* never : {"SOben", "SUnten"})
        EXPECT_FALSE(leitung.findControl(never)->IsWindowEnabled()) << never;

    // With the state at 0 the click sets the start symbol, clears the end symbol left from before,
    // moves the state to 1 and starts the command.
    ASSERT_TRUE(leitung.pressButton("Enddecke").ok());
    EXPECT_EQ(store.getString("LTGSYMBOL_START", 2), CString("Enddecke"));
    EXPECT_EQ(store.getString("LTGSYMBOL_ENDE", 2), CString(""));
    EXPECT_EQ(plantools::connect::pipeLineEndSymbolState(), 1);
    // Reading takes the command off the line, so the later check sees only what the second click
    // pasted.
    EXPECT_EQ(pastedDesktop(), std::optional<std::string>("LEITUNG"));
    EXPECT_EQ(CWnd::controlValue(*leitung.findControl("SymbolAm")), "Symbol am Leitungsende");

    // With the state at 1 the same kind of click sets the end symbol, leaves the start symbol
    // alone and returns the state to 0, ready for the next line.
    ASSERT_TRUE(leitung.pressButton("Knoten").ok());
    EXPECT_EQ(store.getString("LTGSYMBOL_START", 2), CString("Enddecke"));
    EXPECT_EQ(store.getString("LTGSYMBOL_ENDE", 2), CString("Knoten"));
    EXPECT_EQ(plantools::connect::pipeLineEndSymbolState(), 0);
    // An empty text is an input of its own here, unlike no value, which would mean that nothing
    // was pasted.
    EXPECT_EQ(pastedDesktop(), std::optional<std::string>("")) << "Enter ends the point input";
}

TEST_F(DesktopPagesTest, CancelledFreeSymbolChoosesNothingAndSizeIsStored)
{
    ASSERT_TRUE(leitung.Create(CDlgLeitung::kTemplateId, nullptr));
    // The press itself succeeds although no symbol is chosen: the start symbol stays, the state
    // does not advance and no command is started.
    ASSERT_TRUE(leitung.pressButton("FreiesSymbol").ok());
    EXPECT_EQ(store.getString("LTGSYMBOL_START", 2), CString("Reinig"));
    EXPECT_EQ(plantools::connect::pipeLineEndSymbolState(), 0);
    EXPECT_FALSE(host::editor::editor().commandLine().hasInput());

    ASSERT_TRUE(leitung.setControlValue("Symbolgroesse", "125").ok());
    EXPECT_EQ(store.getDouble("LEITUNGSSYMBOLGROESSE", 2), 125.0);
}

TEST_F(DesktopPagesTest, PipeLineItemsClearTheSymbolsBeforeTheCommand)
{
    for (const char* item : {"DlgLeitung", "bnLeitungStarr"}) {
        SCOPED_TRACE(item);
        // Set again for each item, as the one before has cleared them.
        store.set("LTGSYMBOL_START", CString("Reinig"), 2);
        store.set("LTGSYMBOL_ENDE", CString("Sprung"), 2);
        // Called directly, without a page being created, so the item works through the process
        // store alone.
        plantools::connect::onPipeLineItem(item);
        EXPECT_EQ(store.getString("LTGSYMBOL_START", 2), CString(""));
        EXPECT_EQ(store.getString("LTGSYMBOL_ENDE", 2), CString(""));
        EXPECT_EQ(pastedDesktop(), std::optional<std::string>("LEITUNG"));
    }
}

} // namespace
