// The connection commands with their engine flags, the rigid-connection page and the box type.
#include "plantools/connect/commands/CDlgAnbinden.h"
#include "plantools/connect/commands/ConnectCommands.h"
#include "plantools/connect/commands/ConnectionDesktop.h"
#include "plantools/connect/commands/ConnectorBoxType.h"
#include "plantools/connect/engine/CConnEngine.h"

#include "tests/plantools/connect/ConnTestDrawing.h"
#include "tests/platform/host/editor/HostFixture.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Line.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using plantools::connect::CDlgAnbinden;
using plantools::connect::ConnectionRoutines;

namespace {

// The engine flags as a routine found them while it ran.
struct Flags {
    // Minus one is a value that no row expects, so a member left unfilled cannot pass for a
    // cleared (0) or set (1) flag.
    int hose = -1;
    int pressurePipe = -1;
    int flexibleLine = -1;
    // Compares member by member, so one EXPECT_EQ fails as soon as any of the three flags differs.
    bool operator==(const Flags&) const = default;
};

// Empty means that no recording routine has run since the last reset. Tests reset it before each
// command, otherwise the flags of an earlier run would count for the next. It is a global because
// the recording lambdas capture nothing.
std::optional<Flags> g_seen;
// Points at a string literal, so it stays valid after the routine returns. Compare it by text, not
// by pointer.
const char* g_routine = "";

// Copies the flags while the command is still running. The commands clear their flags before they
// return, so reading the engine afterwards would miss what the routine met.
void record(CConnEngine& engine, const char* routine)
{
    g_seen = Flags{engine.m_hose, engine.m_pressurePipe, engine.m_flexibleLine};
    g_routine = routine;
}

// Runs the commands on a test drawing whose engine routines record the flags they meet.
class ConnectionCommandsTest : public ::testing::Test {
protected:
    // The engine and the routine table are shared by the whole process. Flags left on the engine
    // by an earlier test must not leak in, so the old instance goes before the services are set.
    void SetUp() override
    {
        CConnEngine::destroyInstance();
        CConnEngine::getInstance()->setServices(&services);
        // The table has to be copied before the next statement overwrites it, as TearDown puts
        // this copy back.
        routines = plantools::connect::connectionRoutines();
        // The initialisers are positional: rigid, manual, single pipe, flexible. Reordering the
        // members of the struct would make the wrong name be recorded.
        plantools::connect::connectionRoutines() = ConnectionRoutines{
            [](CConnEngine& e) { record(e, "rigid"); }, [](CConnEngine& e) { record(e, "manual"); },
            [](CConnEngine& e) { record(e, "singlePipe"); },
            [](CConnEngine& e) { record(e, "flexible"); }};
        g_seen.reset();
        g_routine = "";
    }
    void TearDown() override
    {
        // Later tests, such as the undo test, take the table as they find it, so the recorders
        // must not stay in it.
        plantools::connect::connectionRoutines() = routines;
        // The engine was given a pointer to the services member of this fixture, so it has to go
        // before the fixture is destroyed.
        CConnEngine::destroyInstance();
    }

    // Must stay declared before the services, whose settings store is built on this drawing's
    // database and is destroyed first.
    ConnTestDrawing drawing;
    FakeConnServices services{drawing.database};
    ConnectionRoutines routines{};
};

// Checks each command at two moments: the flags during the run come from the recorder, the flags
// afterwards from the engine itself.
TEST_F(ConnectionCommandsTest, EachCommandRunsItsVariantWithItsFlagsAndClearsThem)
{
    struct Row {
        const char* command;
        void (*handler)();
        const char* routine;
        Flags during;
    };
    // The flags stand in the order hose, pressure pipe, flexible line. The loop sets the last one
    // to 1 before each command, so {1, 0, 1} for the hose means that the command set the hose flag
    // and left the other as it was, while {0, 0, 0} for ANBINDEN_FLEXIBEL means that it cleared
    // the leftover.
    const Row rows[] = {
        {"ANBINDEN_STARR", &plantools::connect::anbindenStarrCommand, "rigid", {0, 0, 1}},
        {"ANBINDEN_MANUELL", &plantools::connect::anbindenManuellCommand, "manual", {0, 0, 1}},
        {"ANBINDEN_SCHLAUCH", &plantools::connect::anbindenSchlauchCommand, "manual", {1, 0, 1}},
        {"ANBINDEN_EINROHR", &plantools::connect::anbindenEinrohrCommand, "singlePipe", {0, 0, 1}},
        {"ANBINDEN_FLEXIBEL", &plantools::connect::anbindenFlexibelCommand, "flexible", {0, 0, 0}},
        {"LEITUNG_FLEXIBEL", &plantools::connect::leitungFlexibelCommand, "flexible", {0, 0, 1}},
    };
    // A new drawing is a plan.
    services.store.make_set("FR3D_ZEICHNUNGSTYP", 0, 0);
    // All rows use the same engine, so a flag that one command fails to clear also shows up in the
    // rows after it.
    CConnEngine& engine = *CConnEngine::getInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // The flexible-line flag is the flexible commands' own: the others leave it alone,
        // and ANBINDEN_FLEXIBEL clears one left over from elsewhere.
        engine.m_flexibleLine = 1;
        // Without this the assertion below would accept the recording of the previous row.
        g_seen.reset();
        row.handler();
        ASSERT_TRUE(g_seen);
        EXPECT_STREQ(g_routine, row.routine);
        EXPECT_EQ(*g_seen, row.during);
        EXPECT_EQ(engine.m_hose, 0);
        EXPECT_EQ(engine.m_pressurePipe, 0);
        // The std::string makes this a comparison of text instead of pointers. After a flexible
        // command the flag is 0, after the others it still has the 1 set above.
        EXPECT_EQ(engine.m_flexibleLine, row.routine == std::string("flexible") ? 0 : 1);
    }
}

// The flexible commands run where the engine can draw them and otherwise say why, before the
// user picks anything.
TEST_F(ConnectionCommandsTest, FlexibleCommandsSayWhyTheyCannotRunInADrawingOfAnotherType)
{
    struct Row {
        std::optional<int> drawingType; // none: the variable is not defined
        bool runs;
    };
    // The undefined case has to come first: once a row has made the variable it stays in the
    // store, and the following rows only give it a new value. The commands run for types 0, 1, 2
    // and 4, and refuse 3, 7 and a missing variable.
    const Row rows[] = {
        {std::nullopt, false}, {0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {7, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drawingType ? *row.drawingType : -1);
        if (row.drawingType)
            services.store.make_set("FR3D_ZEICHNUNGSTYP", *row.drawingType, 0);
        for (void (*command)() : {&plantools::connect::anbindenFlexibelCommand,
                                  &plantools::connect::leitungFlexibelCommand}) {
            g_seen.reset();
            // The fake services collect messages without end, so the count of exactly one below
            // holds only when each command starts with an empty list.
            services.messages.clear();
            command();
            // A refused command must not reach its routine at all; the recorder staying empty
            // proves it.
            EXPECT_EQ(g_seen.has_value(), row.runs);
            if (row.runs) {
                EXPECT_TRUE(services.messages.empty());
            } else {
                ASSERT_EQ(services.messages.size(), 1u);
                // Looks only for the word that names the cause, so the rest of the wording may
                // change.
                EXPECT_NE(services.messages[0].first.find("Zeichnungstyp"), std::string::npos);
                EXPECT_EQ(services.messages[0].second, 48);
            }
        }
    }
}

// The rigid run hands over to the manual routine when layer management is off, and tells the user
// so.
TEST_F(ConnectionCommandsTest, RigidWithoutLayerManagementConnectsByHand)
{
    // The module's own rigid run, with the manual connection still recording.
    plantools::connect::connectionRoutines().rigid =
        plantools::connect::defaultConnectionRoutines().rigid;
    ASSERT_TRUE(tvxFrameworkManager::instance().setLayerMgrActive(false, &drawing.database).ok());
    host::app::uiDriver().setAnswerSource(nullptr);
    std::vector<std::string> shown;
    // The printer holds a reference to the local list, so it must be taken off again before this
    // test ends.
    host::app::uiDriver().setPrinter([&](std::string_view line) { shown.emplace_back(line); });
    plantools::connect::anbindenStarrCommand();
    host::app::uiDriver().setPrinter(nullptr);

    // The recorder in the manual slot was reached through the real rigid routine, since nothing
    // else here calls it.
    EXPECT_STREQ(g_routine, "manual");
    // The notice may stand anywhere among the printed lines, so each one is searched for it.
    bool told = false;
    for (const std::string& line : shown)
        told = told || line.find("Die Layerverwaltung ist deaktiviert") != std::string::npos;
    EXPECT_TRUE(told);
}

// The command runs the manual routine for every drawing type; only the flag it sets beforehand
// depends on the type.
TEST_F(ConnectionCommandsTest, PressurePipeFlagOnlyInA3dDrawing)
{
    struct Row {
        std::optional<int> drawingType; // none: the variable is not defined
        int flag;
    };
    // Only type 2 sets the flag. The row without a variable must stay first, because later rows
    // define it for good.
    const Row rows[] = {{std::nullopt, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 0}};
    CConnEngine& engine = *CConnEngine::getInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.drawingType ? *row.drawingType : -1);
        if (row.drawingType)
            services.store.make_set("FR3D_ZEICHNUNGSTYP", *row.drawingType, 0);
        g_seen.reset();
        plantools::connect::anbindenDruckrohrCommand();
        ASSERT_TRUE(g_seen);
        EXPECT_STREQ(g_routine, "manual");
        EXPECT_EQ(g_seen->pressurePipe, row.flag);
        // Holds in each row, so the 1 of type 2 cannot carry over to type 3.
        EXPECT_EQ(engine.m_pressurePipe, 0);
    }
}

// The command's undo group is the host's own, opened with its UNDO command: even run from
// outside the command loop, the whole run is one step of the host's undo.
class ConnectionCommandUndo : public HostFixture {};

TEST_F(ConnectionCommandUndo, RigidRunIsOneUndoStep)
{
    CConnEngine::destroyInstance();
    FakeConnServices services{db()};
    CConnEngine::getInstance()->setServices(&services);
    // A copy, not a reference, since the table itself is changed in the next statement and
    // restored from here after the run.
    const ConnectionRoutines routines = plantools::connect::connectionRoutines();
    plantools::connect::connectionRoutines().rigid = [](CConnEngine&) {
        // Tools inside the run may open groups of their own.
        host::db::Database* db = host::db::workingDatabase();
        // Each line gets a group of its own. If these counted as separate steps, a single U would
        // take back only the line at y 100 and leave the one at y 0.
        for (double y : {0.0, 100.0}) {
            db->beginUndoGroup();
            (void)db->appendToModelSpace(std::make_unique<host::db::Line>(
                host::geom::Point3d(0, y, 0), host::geom::Point3d(500, y, 0)));
            db->endUndoGroup();
        }
    };
    // Drawn before the command, so it has to survive the undo. It shows that the step ends where
    // the command began.
    const host::db::ObjectId before = add(std::make_unique<host::db::Line>(
        host::geom::Point3d(0, -500, 0), host::geom::Point3d(100, -500, 0)));
    // Called directly, not typed at the command line, so the grouping has to come from the command
    // itself.
    plantools::connect::anbindenStarrCommand();
    plantools::connect::connectionRoutines() = routines;
    // The services are local to this test and the engine points to them, so the engine is dropped
    // while they still exist.
    CConnEngine::destroyInstance();

    ASSERT_EQ(run({"U"}), 0);
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId(),
                                                          host::db::OpenMode::ForRead);
    EXPECT_EQ(space->entityIds(), std::vector<host::db::ObjectId>{before})
        << "both lines went with one step";
}

// The page on a test drawing with the connection settings defined.
class CDlgAnbindenTest : public ::testing::Test {
protected:
    // Defines the settings behind the page, all 0. The drawing type is left out on purpose: each
    // test that needs one defines it, and the enabling test starts without it.
    CDlgAnbindenTest()
    {
        store.make("ANBINDEN_RICHTUNGSMODUS", 0, 0);
        store.make("ANBINDEN_NACHHINTEN", 0, 0);
        store.make("ANBINDEN_UEBERSPRUNG", 0, 0);
        store.make("ANBINDEN_SPRUNGSYMBOL", 0, 1);
        store.make("ANBINDEN_KNOTENSETZEN", 0, 1);
        store.make("ANBINDEN_DURCHSCHLEIFEN", 0, 1);
    }
    // The window goes while the page, store and drawing still exist, and the events still pending
    // are then run, so none of them can reach a destroyed member or the next test.
    ~CDlgAnbindenTest() override
    {
        if (page.GetSafeHwnd())
            page.DestroyWindow();
        host::app::eventLoop().runUntilIdle();
    }

    // The control is used without a null check, so the page must have been created and the id must
    // exist on it.
    bool enabled(int id) const { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    // The order of these members matters: the store uses the drawing's database and the page uses
    // the store, so they are built in this order and destroyed in reverse.
    ConnTestDrawing drawing;
    TARVEXVARS store{&drawing.database};
    CDlgAnbinden page{nullptr, &store};
};

TEST_F(CDlgAnbindenTest, EditsAreLabelled)
{
    ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
    // Each label stands right before the edit it names.
    const std::pair<const char*, const char*> labels[] = {{"NachHinten", "nach hinten"},
                                                          {"Uebersprung", "Übersprung"}};
    for (const auto& [edit, text] : labels) {
        SCOPED_TRACE(edit);
        const std::vector<CWnd*> controls = page.controls();
        // Relies on the order in which the page lists its controls, as a label is tied to its edit
        // only by standing directly before it.
        const auto at = std::find(controls.begin(), controls.end(), page.findControl(edit));
        ASSERT_NE(at, controls.end());
        // An edit in first place has no predecessor, and the step back below would leave the list.
        ASSERT_NE(at, controls.begin());
        EXPECT_EQ((*(at - 1))->GetWindowText(), CString(text));
    }
}

// Three rules are crossed here. The jump options need drawing type 2, the back controls need type
// 2 and no vertical jump first, and looping through depends only on trade S, whatever the type.
TEST_F(CDlgAnbindenTest, EnablingFollowsDrawingTypeDirectionModeAndTrade)
{
    struct Row {
        std::optional<int> drawingType;
        int verticalFirst;
        const char* trade;
        bool jumpOptions; // 1903, 1889, 1647, 1835
        bool back;        // 1755, 1646
        bool loopThrough; // 1691
    };
    // The row {2, 1, "S"} separates the rules: the jump options are on, the back controls are off
    // because of the vertical jump, and looping through is on because of the trade. As above, the
    // undefined type must come first.
    const Row rows[] = {
        {std::nullopt, 0, "H", false, false, false},
        {0, 0, "S", false, false, true},
        {1, 0, "H", false, false, false},
        {2, 0, "H", true, true, false},
        {2, 1, "S", true, false, true},
        {2, 0, "G", true, true, false},
        {3, 0, "S", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.drawingType.value_or(-1)) + " " + row.trade);
        if (row.drawingType)
            store.make_set("FR3D_ZEICHNUNGSTYP", *row.drawingType, 0);
        store.set("ANBINDEN_RICHTUNGSMODUS", row.verticalFirst, 0);
        ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection(row.trade).ok());
        // The first row tests the state on creation. The later rows reload the same window, so
        // enabling must be worked out again on each reload and must also turn controls off.
        if (!page.GetSafeHwnd())
            ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
        else
            page.UpdateData(FALSE);
        for (int id : {1903, 1889, 1647, 1835})
            EXPECT_EQ(enabled(id), row.jumpOptions) << id;
        for (int id : {1755, 1646})
            EXPECT_EQ(enabled(id), row.back) << id;
        EXPECT_EQ(enabled(1691), row.loopThrough);
        // These two controls are usable in every row, whatever the type, mode and trade.
        EXPECT_TRUE(enabled(1690));
        EXPECT_TRUE(enabled(2126));
        EXPECT_EQ(page.IsDlgButtonChecked(1903), static_cast<UINT>(row.verticalFirst));
    }
}

// Here the page reacts to its own control without a reload: the change goes to the store and the
// back controls follow at once, in both directions.
TEST_F(CDlgAnbindenTest, VerticalJumpFirstDisablesBackAtOnce)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
    ASSERT_TRUE(enabled(1755));
    ASSERT_TRUE(page.setControlValue("Vertikalsprung", "1").ok());
    EXPECT_EQ(store.getInt("ANBINDEN_RICHTUNGSMODUS", 2, -1), 1);
    EXPECT_FALSE(enabled(1755));
    EXPECT_FALSE(enabled(1646));
    EXPECT_FALSE(page.setControlValue("NachHinten", "300").ok()) << "a disabled edit refuses";
    ASSERT_TRUE(page.setControlValue("Vertikalsprung", "0").ok());
    EXPECT_TRUE(enabled(1755));
    EXPECT_TRUE(enabled(1646));
}

TEST_F(CDlgAnbindenTest, ChangedControlsAreWrittenToTheStore)
{
    // A disabled edit refuses a value, so the test needs a state with every control usable: type
    // 2, trade S and the direction mode 0 from the fixture.
    store.make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("S").ok());
    ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
    struct Row {
        const char* control;
        const char* value;
        const char* variable;
        int stored;
    };
    // Knoten appears twice because its setting starts at 0: writing 0 proves something only after
    // the 1 has been stored.
    const Row rows[] = {
        {"NachHinten", "-150", "ANBINDEN_NACHHINTEN", -150},
        {"Uebersprung", "250", "ANBINDEN_UEBERSPRUNG", 250},
        {"Sprungsymbol", "1", "ANBINDEN_SPRUNGSYMBOL", 1},
        {"Knoten", "1", "ANBINDEN_KNOTENSETZEN", 1},
        {"Durchschleifen", "1", "ANBINDEN_DURCHSCHLEIFEN", 1},
        {"Knoten", "0", "ANBINDEN_KNOTENSETZEN", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        ASSERT_TRUE(page.setControlValue(row.control, row.value).ok());
        // INT_MAX is none of the expected values, so it cannot be mistaken for a stored one.
        EXPECT_EQ(store.getInt(row.variable, 2, INT_MAX), row.stored);
    }
    // A value the edit cannot take is refused and the stored one stays.
    (void)page.setControlValue("Uebersprung", "abc");
    // The 250 is from the second row above. Whether the call reports an error is left open; only
    // the stored value counts.
    EXPECT_EQ(store.getInt("ANBINDEN_UEBERSPRUNG", 2, INT_MAX), 250);
}

TEST_F(CDlgAnbindenTest, DrawingTypeMessageReloadsTheControls)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 0, 0);
    ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
    ASSERT_FALSE(enabled(1889));
    // Both settings are changed behind the page's back, so the controls keep their old state until
    // a message makes the page load them again.
    store.set("FR3D_ZEICHNUNGSTYP", 2, 0);
    store.set("ANBINDEN_UEBERSPRUNG", 400, 0);
    EXPECT_EQ(page.OnDesktopMessage(2025, 0, 0, "ANDERES"), 0);
    EXPECT_FALSE(enabled(1889)) << "another variable leaves the page as it is";
    // The return value is 0 for both messages, so only the controls show whether a reload took
    // place. It brings in every setting, hence also the 400 written above.
    EXPECT_EQ(page.OnDesktopMessage(2025, 0, 0, "FR3D_ZEICHNUNGSTYP"), 0);
    EXPECT_TRUE(enabled(1889));
    EXPECT_EQ(page.GetDlgItem(1889)->GetWindowText(), CString("400"));
}

TEST_F(CDlgAnbindenTest, ButtonsTakeADistanceOrPasteTheManualConnection)
{
    store.make_set("FR3D_ZEICHNUNGSTYP", 2, 0);
    ASSERT_TRUE(page.Create(CDlgAnbinden::kTemplateId, nullptr));
    auto& ed = host::editor::editor();
    // The editor is shared between tests, and input left in it would answer the prompts of the
    // buttons.
    ed.reset();
    // Two points 300 apart (a 3-4-5 triangle) measure the jump height.
    ed.commandLine().appendScript({"0,0", "180,240"}, "test");
    // The distance is the root of 180² + 240² = 90000, thus 300, and it goes to the edit and the
    // store alike.
    ASSERT_TRUE(page.pressButton("UebersprungHolen").ok());
    EXPECT_EQ(page.GetDlgItem(1889)->GetWindowText(), CString("300"));
    EXPECT_EQ(store.getInt("ANBINDEN_UEBERSPRUNG", 2, INT_MAX), 300);

    // A cancelled measurement leaves the edit and the store.
    ed.reset();
    // After the reset no answer is waiting, which cancels the prompt for the first point.
    ASSERT_TRUE(page.pressButton("NachHintenHolen").ok());
    EXPECT_EQ(page.GetDlgItem(1755)->GetWindowText(), CString("0"));
    EXPECT_EQ(store.getInt("ANBINDEN_NACHHINTEN", 2, INT_MAX), 0);

    ed.reset();
    ASSERT_TRUE(page.pressButton("ManuellAnbinden").ok());
    // The button does not run the command but puts its name on the command line. Reading it back
    // takes it off, so the next check shows that nothing else was pasted.
    EXPECT_EQ(ed.commandLine().nextInput("Befehl: "),
              std::optional<std::string>("ANBINDEN_MANUELL"));
    EXPECT_FALSE(ed.commandLine().hasInput());
    ed.reset();
}

TEST(ConnectionDesktop, ItemsPasteTheirCommands)
{
    struct Row {
        const char* item;
        const char* command;
    };
    const Row rows[] = {
        {"DlgAnbindenStarr", "ANBINDEN_STARR"},      {"DlgAnbindenFlex", "ANBINDEN_FLEXIBEL"},
        {"bnLeitungFlex", "LEITUNG_FLEXIBEL"},       {"bnAnbindenDruck", "ANBINDEN_DRUCKROHR"},
        {"bnAnbindenSchlauch", "ANBINDEN_SCHLAUCH"}, {"bnAnbindenEinrohr", "ANBINDEN_EINROHR"}};
    auto& ed = host::editor::editor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        ed.reset();
        plantools::connect::onConnectionItem(row.item);
        EXPECT_EQ(ed.commandLine().nextInput("Befehl: "), std::optional<std::string>(row.command));
        EXPECT_FALSE(ed.commandLine().hasInput());
    }
    ed.reset();
    // An item name that is not known pastes nothing and is no error.
    plantools::connect::onConnectionItem("bnFremd");
    EXPECT_FALSE(ed.commandLine().hasInput());
}

// Codes of six or more characters keep the first six and get XX; shorter ones stay as they are.
TEST(ConnectorBoxType, CodeHasXAtSeventhAndEighthPlace)
{
    struct Row {
        const wchar_t* type;
        const wchar_t* code;
    };
    // The lengths around the limit matter: five characters stay unchanged, six get XX appended,
    // and with seven or eight the rest is replaced, as in VW12ABCD to VW12ABXX. The umlaut row
    // shows that characters are counted, not the bytes of an encoding.
    const Row rows[] = {
        {L"", L""},
        {L"UP", L"UP"},
        {L"VW12A", L"VW12A"},
        {L"VW12AB", L"VW12ABXX"},
        {L"VW12ABC", L"VW12ABXX"},
        {L"VW12ABCD", L"VW12ABXX"},
        {L"ÄÖÜ123", L"ÄÖÜ123XX"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::wstring(row.type).size());
        EXPECT_EQ(plantools::connect::connectorBoxCode(row.type), std::wstring(row.code));
    }
    plantools::connect::tTypeCode code;
    // Takes eleven letters but keeps only the first eight.
    code.assign(L"ABCDEFGHIJK");
    EXPECT_EQ(code.view(), std::wstring_view(L"ABCDEFGH"));
    // Assigning a shorter text over a full code must leave none of the old letters behind.
    code.assign(L"AB");
    EXPECT_EQ(code.view(), std::wstring_view(L"AB"));
}

// A value that is neither text nor int becomes a question mark, so an unexpected type shows up as
// a plain mismatch in the compared list.
std::string itemText(const cadkitdb::ResbufValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<int>(&value))
        return std::to_string(*number);
    return "?";
}

// Connector boxes in a running host: the user selects them, the code goes into each.
class ConnectorBoxTypeTest : public HostFixture {
protected:
    host::db::ObjectId addBox(const host::geom::Point3d& at, const std::string& block)
    {
        // The block is defined on first use and shared by later boxes of the same name.
        if (db().findBlock(block).isNull()) {
            std::vector<std::unique_ptr<host::db::Entity>> parts;
            parts.push_back(std::make_unique<host::db::AttributeDefinition>(host::geom::Point3d(),
                                                                            "UP", "TYP", "Typ"));
            defineBlock(block, std::move(parts));
        }
        auto reference = std::make_unique<host::db::BlockReference>(at, db().findBlock(block));
        const host::db::ObjectId id = add(std::move(reference));
        // The attribute is added to the reference itself, because typ() reads the attributes of
        // the reference and not those of the block definition.
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        (void)open->appendAttribute(std::make_unique<host::db::Attribute>(at, "UP", "TYP"));
        return id;
    }

    // Gives an empty text when the box has no TYP attribute, which differs from the initial UP and
    // so fails the checks.
    std::string typ(host::db::ObjectId id)
    {
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForRead);
        for (host::db::ObjectId attributeId : open->attributeIds()) {
            host::db::ObjectPtr<host::db::Attribute> attribute(attributeId,
                                                               host::db::OpenMode::ForRead);
            if (attribute->tag() == "TYP")
                return attribute->textString();
        }
        return {};
    }

    // Lists the box's extended data as code and text in stored order, so a test can compare the
    // whole record at once. It is empty for a box that was never given one. Within the fixture
    // this name hides the free function that records flags.
    std::vector<std::string> record(host::db::ObjectId id)
    {
        host::db::ObjectPtr<host::db::Entity> open(id, host::db::OpenMode::ForRead);
        RESBUFCLASS data;
        data.FromResultBuffer(open->xData("TARVEX"));
        std::vector<std::string> texts;
        for (const cadkitdb::ResbufItem& item : data.Items())
            texts.push_back(std::to_string(item.code) + ":" + itemText(item.value));
        return texts;
    }
};

TEST_F(ConnectorBoxTypeTest, SelectedBoxesGetTheCodeInAttributeAndRecord)
{
    const host::db::ObjectId first = addBox({0, 0, 0}, "Dose");
    const host::db::ObjectId second = addBox({500, 0, 0}, "Dose");
    // Has the same TYP attribute and lies inside the window, so only its block name can keep it
    // from being changed.
    const host::db::ObjectId other = addBox({1000, 0, 0}, "WT");
    const host::db::ObjectId far = addBox({9000, 0, 0}, "Dose");
    // The window reaches from x -100 to 1100 and so takes in the boxes at 0, 500 and 1000 but not
    // the one at 9000. The empty answer ends the selection.
    ed().commandLine().appendScript({"W", "-100,-100", "1100,100", ""}, "test");
    EXPECT_EQ(plantools::connect::setConnectorBoxType(L"VW12AB34"), 5100);
    for (host::db::ObjectId id : {first, second}) {
        EXPECT_EQ(typ(id), "VW12ABXX");
        // The code stands between the braces, after an empty text and the name. The full list is
        // compared, so an added, missing or moved item fails too.
        EXPECT_EQ(record(id),
                  (std::vector<std::string>{"1001:TARVEX", "1002:{", "1000:", "1000:Tarvex",
                                            "1000:VW12ABXX", "1002:}", "1005:", "1070:0"}));
        // Writing the code must not move the box.
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForRead);
        EXPECT_NEAR(open->position().y, 0.0, 1e-9);
    }
    EXPECT_NEAR(host::db::ObjectPtr<host::db::BlockReference>(second, host::db::OpenMode::ForRead)
                    ->position()
                    .x,
                500.0, 1e-9);
    EXPECT_EQ(typ(other), "UP") << "only connector boxes";
    EXPECT_EQ(typ(far), "UP") << "only what was selected";
}

// The return value is the same as after a successful run, so only the untouched attribute and the
// missing record show that nothing was changed.
TEST_F(ConnectorBoxTypeTest, CancelledSelectionChangesNothing)
{
    const host::db::ObjectId box = addBox({0, 0, 0}, "Dose");
    db().clearUndo();
    // No answer for the selection prompt: the user pressed Escape.
    EXPECT_EQ(plantools::connect::setConnectorBoxType(L"VW12AB34"), 5100);
    EXPECT_EQ(typ(box), "UP");
    EXPECT_TRUE(record(box).empty());
}

} // namespace
