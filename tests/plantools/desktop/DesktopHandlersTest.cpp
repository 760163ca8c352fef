// The desktop's handlers: what each pastes, and the settings and system variables they prepare.
#include "plantools/desktop/DesktopHandlers.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace plantools::desktop;

namespace {

// Takes the next input off the command line queue. No value means that nothing was waiting, which
// is different from an empty string, since that is an input in its own right.
std::optional<std::string> pasted()
{
    return host::editor::editor().commandLine().nextInput("Befehl: ");
}

std::vector<std::string> allPasted()
{
    std::vector<std::string> lines;
    // The condition tests whether there is an input, not whether it has text, so an empty input is
    // collected and the loop ends only when the queue has run dry.
    while (auto line = pasted())
        lines.push_back(*line);
    return lines;
}

// Publishes a fresh drawing and settings store for each test and empties the shared editor, so
// that whatever allPasted() returns comes from the handlers just called.
class DesktopHandlersTest : public ::testing::Test {
protected:
    DesktopHandlersTest()
    {
        host::db::setWorkingDatabase(&database);
        plantools::app::settingsStore() = &store;
        host::editor::editor().reset();
    }
    ~DesktopHandlersTest() override
    {
        plantools::app::settingsStore() = nullptr;
        // Back to -1, the value that stands for no scheme; otherwise the net type requested by one
        // test would be visible in the next.
        plantools::app::requestedSchemeNetType() = -1;
        host::editor::editor().reset();
        host::db::setWorkingDatabase(nullptr);
    }

    host::db::Database database;
    TARVEXVARS store{&database};
};

TEST(DesktopHandlerOptions, OptionsFollowTheirSettings)
{
    // Modes 0 to 4 and 5 have an option. The rows around them, 6, -1 and INT_MAX, show that a
    // setting outside this range gives an empty option on both sides.
    const std::pair<int, const char*> layerModes[] = {
        {0, "_Aus"},     {1, "_Frieren"}, {2, "_Sperren"}, {3, "_Entsperren"}, {4, "_Löschen"},
        {5, "_AKtuell"}, {6, ""},         {-1, ""},        {INT_MAX, ""},
    };
    for (const auto& [mode, option] : layerModes)
        EXPECT_EQ(elayerOption(mode), CString(option)) << mode;

    struct LegendRow {
        const char* planningType;
        const char* trade;
        const char* option;
    };
    // The planning type is looked at before the trade. The trade letter is case-sensitive: H gives
    // _Heizung while h falls through to _EIgene, as does an empty setting.
    const LegendRow legends[] = {
        {"SP", "H", "_SChlitzplanung"}, // the slot planning wins over every trade
        {"GR", "H", "_Heizung"},        {"GR", "L", "_Lüftung"},
        {"GR", "E", "_ELektro"},        {"GR", "S", "_SAnitär"},
        {"GR", "A", "_Architektur"},    {"GR", "G", "_Gas"},
        {"GR", "K", "_Kälte"},          {"GR", "B", "_Brandschutz"},
        {"GR", "h", "_EIgene"},         {"", "", "_EIgene"},
    };
    for (const LegendRow& row : legends)
        EXPECT_EQ(legendOption(row.planningType, row.trade), CString(row.option))
            << row.planningType << "/" << row.trade;

    EXPECT_EQ(colourSetting(256), CString("BYLAYER"));
    EXPECT_EQ(colourSetting(0), CString("BYBLOCK"));
    EXPECT_EQ(colourSetting(7), CString("7"));

    // The last letter picks the net type, and the numbers do not follow the order of the buttons
    // on the desktop, where A comes second but stands for 3. Other names give -1.
    const std::pair<const char*, int> schemes[] = {
        {"bnSchemaAssistentS", 0}, {"bnSchemaAssistentH", 1},  {"bnSchemaAssistentG", 2},
        {"bnSchemaAssistentA", 3}, {"bnSchemaAssistentX", -1}, {"", -1}};
    for (const auto& [item, netType] : schemes)
        EXPECT_EQ(schemeNetTypeOfItem(item), netType) << item;
}

TEST_F(DesktopHandlersTest, PlainItemsPasteTheirCommandAndOption)
{
    ASSERT_EQ(plainCommandItems().size(), 39u);
    for (const PlainCommandItem& item : plainCommandItems()) {
        SCOPED_TRACE(item.name);
        // Starts every item with an empty queue, so an extra input pasted by one item cannot be
        // counted against the next.
        host::editor::editor().reset();
        onPlainCommandItem(item.name);
        std::vector<std::string> expected{item.command};
        // A null option means that the command is pasted alone; the comparison of the whole list
        // then also fails if an additional input follows.
        if (item.option)
            expected.emplace_back(item.option);
        EXPECT_EQ(allPasted(), expected);
    }
    host::editor::editor().reset();
    onPlainCommandItem("bnUnbekannt");
    EXPECT_TRUE(allPasted().empty());
}

TEST_F(DesktopHandlersTest, HeadersPasteWithTheOptionOfTheirSettings)
{
    onELayerHeader("DlgELayer");
    EXPECT_EQ(allPasted(), std::vector<std::string>{"ELAYER"}) << "undefined mode: no option";
    // With the setting in place, mode 4 adds _Löschen as a second input; before this line the
    // setting did not exist.
    store.make("ELAYERMODUS", 4, 0);
    onELayerHeader("DlgELayer");
    EXPECT_EQ(allPasted(), (std::vector<std::string>{"ELAYER", "_Löschen"}));

    onPropertiesHeader("DlgEigenschaften");
    // The empty string is an input of its own behind the command, not the absence of one.
    EXPECT_EQ(allPasted(), (std::vector<std::string>{"EIGWECHS", ""}));

    onDrawingAidsButton("bnZeichnungshilfen");
    EXPECT_EQ(allPasted(), (std::vector<std::string>{"._+DSETTINGS", "0"}));
    onKvrnComposeButton("bnKelvornCompose");
    EXPECT_EQ(allPasted(), std::vector<std::string>{"KvrnCompose"});
    onFlatStationButton("bnWohnungsstation");
    EXPECT_EQ(allPasted(), (std::vector<std::string>{"Wohnungsstation", "NoFilter"}));
}

TEST_F(DesktopHandlersTest, SchemeButtonsRequestTheirNetType)
{
    onSchemeButton("bnSchemaAssistentA");
    EXPECT_EQ(plantools::app::requestedSchemeNetType(), 3);
    EXPECT_EQ(allPasted(), std::vector<std::string>{"SchemeGenerator"});
    onSchemeButton("bnSchemaAssistent");
    // The name ends without a scheme letter, so the handler neither pastes the command nor
    // overwrites the 3 left by the call before.
    EXPECT_EQ(plantools::app::requestedSchemeNetType(), 3) << "an unknown letter changes nothing";
    EXPECT_TRUE(allPasted().empty());
}

TEST_F(DesktopHandlersTest, MTextPreparesTheHostForTheTextItPastes)
{
    store.make("MASSSTAB", 50.0, 0);
    store.make("ZEICHNUNGSEINHEIT", 1.0, 0);
    store.make("TEXTHOEHE", 2.5, 0);
    store.make("TEXTFARBE", 256, 0);
    {
        // The block ends the write access to the style before the handler runs, because the
        // handler has to change the same style.
        host::db::ObjectPtr<host::db::TextStyleTableRecord> style(database.textstyle(),
                                                                  host::db::OpenMode::ForWrite);
        ASSERT_TRUE(style.status().ok());
        // Any height other than 0 would do: it makes sure that the 0 found at the end was set by
        // the handler and was not there from the start.
        style->setTextSize(3.0);
    }
    onMTextButton("bnMText");
    EXPECT_EQ(allPasted(), std::vector<std::string>{"_MTEXT"});
    // The values stay in force after the handler: _MTEXT runs later.
    host::db::resbuf value{};
    ASSERT_EQ(host::editor::acedGetVar("TEXTSIZE", &value), host::db::RTNORM);
    EXPECT_DOUBLE_EQ(value.resval.rreal, 125.0); // 2.5 x 50 x 1
    ASSERT_EQ(host::editor::acedGetVar("CECOLOR", &value), host::db::RTNORM);
    EXPECT_STREQ(value.resval.rstring, "BYLAYER");
    // For a string variable acedGetVar hands over allocated memory that the caller must free; the
    // real value read before needs no such step.
    std::free(value.resval.rstring);
    host::db::ObjectPtr<host::db::TextStyleTableRecord> style(database.textstyle());
    EXPECT_EQ(style->textSize(), 0.0) << "a fixed height would override the size";
}

TEST_F(DesktopHandlersTest, BrowserButtonNeedsAnInstalledBrowser)
{
    win::clearShellRequests();
    onKelvorndeskBrowserButton("bnKelvorndeskBrowser");
    // With no browser installed the button does nothing. The settings button afterwards does leave
    // a request, which shows that the empty list is not just a recorder that fails to record.
    EXPECT_TRUE(win::shellRequests().empty());
    onHygieneSettingsButton("bnHygieneSettings");
    ASSERT_EQ(win::shellRequests().size(), 1u);
    EXPECT_EQ(win::shellRequests()[0].file, kHygieneConceptPage);
    // The request list is global, so it is emptied here again for later tests.
    win::clearShellRequests();
}

} // namespace
