// Route definitions: the definition text, ".trd" files, the definition that follows the active
// trade, and the route page's grid.
#include "plantools/connect/routes/RouteDefinitions.h"
#include "plantools/connect/routes/CDlgTrasse.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace plantools::connect;

namespace {

namespace fs = std::filesystem;

// One expected row, compared by offset and by the codes of trade and medium. A real item also
// carries mediaChoices, which expectItems leaves out, so a test that cares about them checks them
// on its own.
struct Item {
    int offset;
    const char* trade;
    const char* medium;
};

void expectItems(const TraceItemList& items, std::initializer_list<Item> expected)
{
    // A differing count has to stop here, because the loop indexes items by the position in the
    // expected list. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(items.size(), expected.size());
    std::size_t i = 0;
    for (const Item& e : expected) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].offset, e.offset);
        EXPECT_EQ(items[i].trade, e.trade);
        EXPECT_EQ(items[i].medium, e.medium);
        ++i;
    }
}

// The semicolon after the last item is optional when parsing but is always written when
// formatting, so the text without it comes back one character longer and then parses to the same
// two items.
TEST(RouteDefinitionText, ParsesAndFormatsTheDefaultOfHeating)
{
    const TraceItemList items = parseRouteDefinitionText("0:H:VL;100:H:RL");
    expectItems(items, {{0, "H", "VL"}, {100, "H", "RL"}});
    EXPECT_EQ(formatRouteDefinitionText(items), "0:H:VL;100:H:RL;");
    expectItems(parseRouteDefinitionText("0:H:VL;100:H:RL;"), {{0, "H", "VL"}, {100, "H", "RL"}});
}

// The text parser drops a bad item and keeps its neighbours, unlike the file reader, which refuses
// the whole file. In the third row an empty trade, an empty medium and an offset that is no number
// each cost one item, and only -50:S:TWK is left. The largest offset is inclusive: 100000 stays,
// 100001 goes.
TEST(RouteDefinitionText, SkipsBlanksEmptyPartsAndIncompleteItems)
{
    struct Row {
        const char* text;
        std::initializer_list<Item> items;
    } rows[] = {
        {"  0:H:VL ; ;  100:H:RL  ;", {{0, "H", "VL"}, {100, "H", "RL"}}},
        {"0:H;100:H:RL", {{100, "H", "RL"}}},
        {"0::VL;100:H:;x:H:VL;-50:S:TWK", {{-50, "S", "TWK"}}},
        // Offsets a route cannot have, as a drawing may store them.
        {"2147483647:H:VL;100001:H:RL;99999999999:S:TWK;100000:S:TWW", {{100000, "S", "TWW"}}},
        {"", {}},
        {";;;", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        expectItems(parseRouteDefinitionText(row.text), row.items);
    }
}

// Gives each test a temporary folder for its files and an empty definition with heating as the
// active trade. The definition is one state shared by the whole process, so it is reset both
// before and after a test; otherwise the items or the variable name of one test would show up in
// the next.
class RouteFiles : public StoreHostFixture {
protected:
    RouteFiles() : StoreHostFixture("route_files") {}
    void SetUp() override
    {
        // A fatal failure in the base class returns only from its own SetUp. The wrapper carries
        // it on, so that nothing below runs on a host that is not ready.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // The process id keeps test processes that run at the same time out of each other's files.
        // Tests of one process use the same folder name one after the other, which works because
        // TearDown removes the folder.
        m_folder = fs::temp_directory_path() / ("tvx_trd_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        routeDefinitions() = RouteDefinitionState{};
        // The active trade decides which definition variable is loaded, and it stands in for a
        // trade that a file names but nobody knows.
        ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("H").ok());
    }
    void TearDown() override
    {
        routeDefinitions() = RouteDefinitionState{};
        fs::remove_all(m_folder);
        StoreHostFixture::TearDown();
    }
    CString path(const char* name) const { return CString((m_folder / name).string()); }
    // Binary mode keeps "\r\n" and "\n" exactly as the test gives them. The stream is a temporary
    // that closes at the end of the statement, so the text is on disk before the reader opens the
    // file.
    void write(const char* name, const std::string& text) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }
    std::string read(const char* name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        // The empty braces are the end-of-stream iterator, so the string takes every byte up to
        // the end of the file. A file that cannot be opened gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_folder;
};

TEST_F(RouteFiles, WriteAndReadBackByteForByte)
{
    parseRouteDefinition("0:H:VL;100:H:RL;150:S:TWK");
    routeDefinitions().items.push_back({100, "", "VL", ""}); // not written: no trade
    ASSERT_TRUE(writeRouteDefinitions(path("a.trd")));
    const std::string text = read("a.trd");
    EXPECT_EQ(text, "Tarvex Desktop Trassendefinition\r\nTR:\r\n0:H:VL\r\n100:H:RL\r\n"
                    "150:S:TWK\r\nENDE_TR:\r\n");
    // Emptied so that the items compared next can only come from the file.
    routeDefinitions().items.clear();
    ASSERT_TRUE(readRouteDefinitions(path("a.trd")));
    // The item without a trade is missing here since it never reached the file. The file text
    // holds no media choices either, so those checked at the end were filled in while reading.
    expectItems(routeDefinitions().items, {{0, "H", "VL"}, {100, "H", "RL"}, {150, "S", "TWK"}});
    ASSERT_TRUE(writeRouteDefinitions(path("b.trd")));
    EXPECT_EQ(read("b.trd"), text);
    // The heating trade's media by designation, in ordinal order, after an empty first choice.
    EXPECT_EQ(routeDefinitions().items[0].mediaChoices, "|Rücklauf|Vorlauf|ohne Medium");
}

// The header is compared without regard to case and may have more text behind it, lines up to
// "TR:" are skipped, and plain "\n" line ends will do. In the third item only the trade falls back
// to H: the medium GAS stays, although heating does not list it among its choices.
TEST_F(RouteFiles, HeaderInCapitalsAndLinesBeforeTheItemsAreAccepted)
{
    write("caps.trd", "TARVEX DESKTOP TRASSENDEFINITION v2\nKommentar\n\nTR:\n"
                      "0:H:VL\n100:Heizung:Rücklauf\n70:XYZ:GAS\n20:H:Unbekannt\nENDE_TR:\n");
    ASSERT_TRUE(readRouteDefinitions(path("caps.trd")));
    // A trade found by its designation and an unknown one (the active trade) give layer codes;
    // an unknown medium becomes "no medium".
    expectItems(routeDefinitions().items,
                {{0, "H", "VL"}, {100, "H", "RL"}, {70, "H", "GAS"}, {20, "H", "$OHNE$"}});
}

// A refused file must leave the current list as it was, even when good items come before the bad
// line, as in max.trd. So the new items may replace the old ones only after the file has been read
// to its end mark.
TEST_F(RouteFiles, DamagedFilesAreRefusedAndTheListStays)
{
    parseRouteDefinition("0:H:VL;100:H:RL");
    const std::string longLine = "50:H:" + std::string(600, 'R') + ":RL";
    // Each file breaks one rule: the header must be complete, both marks must be there, and
    // offsets must lie in range. The binary text is built with its length of 8, because it begins
    // with a zero byte that would otherwise end the string at once.
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        {"header.trd", "Keine Trassendefinition\r\nTR:\r\n0:S:TWK\r\nENDE_TR:\r\n"},
        {"short.trd", "Tarvex Desktop Trasse\r\nTR:\r\n0:S:TWK\r\nENDE_TR:\r\n"},
        {"noend.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n0:S:TWK\r\n"},
        {"notr.trd", "Tarvex Desktop Trassendefinition\r\n0:S:TWK\r\nENDE_TR:\r\n"},
        {"empty.trd", ""},
        {"binary.trd", std::string("\0\xff\xfe\x01TR:\n", 8)},
        {"max.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n0:H:VL\r\n2147483647:H:RL\r\n"
                    "ENDE_TR:\r\n"},
        {"over.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n99999999999:H:RL\r\nENDE_TR:\r\n"},
        {"far.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n-100001:H:RL\r\nENDE_TR:\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write(row.name, row.text);
        std::string problem;
        EXPECT_FALSE(readRouteDefinitions(path(row.name), &problem));
        // rfind with position 0 finds the path only at the very start, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(problem.rfind(path(row.name).str(), 0), 0u) << problem;
        expectItems(routeDefinitions().items, {{0, "H", "VL"}, {100, "H", "RL"}});
    }
    // An offset out of range names its line.
    std::string problem;
    // Lines are counted from 1 and include the header: header 1, "TR:" 2, the good item 3, the bad
    // one 4.
    EXPECT_FALSE(readRouteDefinitions(path("max.trd"), &problem));
    EXPECT_EQ(problem, path("max.trd").str() +
                           ", Zeile 4: Der Abstand liegt nicht zwischen -100000 und 100000.");
    // Both limits belong to the range: 100000 and -100000 are read, while far.trd with -100001 was
    // refused above.
    write("edge.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n100000:H:VL\r\n-100000:H:RL\r\n"
                      "ENDE_TR:\r\n");
    ASSERT_TRUE(readRouteDefinitions(path("edge.trd")));
    expectItems(routeDefinitions().items, {{100000, "H", "VL"}, {-100000, "H", "RL"}});
    parseRouteDefinition("0:H:VL;100:H:RL");
    EXPECT_FALSE(readRouteDefinitions(path("missing.trd")));
    EXPECT_FALSE(writeRouteDefinitions(path("no/such/folder/x.trd")));

    // A line longer than any buffer stays one item.
    write("long.trd", "Tarvex Desktop Trassendefinition\nTR:\n" + longLine + "\nENDE_TR:\n");
    ASSERT_TRUE(readRouteDefinitions(path("long.trd")));
    // The 608 characters must not be split into a second item. The item is only held to its count
    // and offset here, not to what becomes of the long medium.
    ASSERT_EQ(routeDefinitions().items.size(), 1u);
    EXPECT_EQ(routeDefinitions().items[0].offset, 50);
}

// loadActiveRouteDefinition returns true when it switches to another trade's definition and false
// when that of the active trade is already loaded. The name of the loaded variable is kept in the
// state and in TRASSE_DEF_VARNAME, which tells later under which trade an edited list has to be
// stored.
TEST_F(RouteFiles, DefinitionFollowsTheActiveTradeAndStartsEmptyWithoutVariable)
{
    m_store->make("TRASSE_DEF_H", CString("0:H:VL;100:H:RL"), 1);
    m_store->make("TRASSE_DEF_VARNAME", CString(""), 0);
    EXPECT_TRUE(loadActiveRouteDefinition(false));
    expectItems(routeDefinitions().items, {{0, "H", "VL"}, {100, "H", "RL"}});
    EXPECT_EQ(routeDefinitions().name, "TRASSE_DEF_H");
    EXPECT_EQ(m_store->getString("TRASSE_DEF_VARNAME", 0), "TRASSE_DEF_H");
    EXPECT_FALSE(loadActiveRouteDefinition(false));

    // An edit is stored under its own trade when the trade changes; the trade without a
    // variable of its own starts empty instead of taking the heating items over.
    routeDefinitions().items.pop_back();
    ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("G").ok());
    EXPECT_TRUE(loadActiveRouteDefinition(false));
    // The shortened list reached the heating variable during the load for G, before the list was
    // replaced by the empty one.
    EXPECT_EQ(m_store->getString("TRASSE_DEF_H", 2), "0:H:VL;");
    EXPECT_TRUE(routeDefinitions().items.empty());
    EXPECT_EQ(routeDefinitions().name, "TRASSE_DEF_G");

    ASSERT_TRUE(frame3d::tvxGewerkeManager::instance().setActSelection("H").ok());
    EXPECT_TRUE(loadActiveRouteDefinition(false));
    // The list was empty in between, so the single item must have come back from the variable that
    // was stored on leaving heating.
    expectItems(routeDefinitions().items, {{0, "H", "VL"}});
    EXPECT_EQ(m_store->getString("TRASSE_DEF_G", 2), "");
}

// Each list starts with an empty choice, and "ohne Medium" closes a media list. An unknown trade
// gives an empty string without even that first separator.
TEST_F(RouteFiles, TradeChoicesLeaveOutTradesWithoutRealMedia)
{
    // Architecture offers no medium of its own.
    EXPECT_EQ(listRouteTrades(), "|H|S|L|G|K|E|B");
    EXPECT_EQ(listTradeMedia("L"), "|Abluft|Außenluft|Fortluft|Umluft|Zuluft|ohne Medium");
    EXPECT_EQ(listTradeMedia("G"), "|Gas|ohne Medium");
    EXPECT_EQ(listTradeMedia("nichts"), "");
}

// Opens the route page on the heating definition. The variables have to exist before Create,
// because the page shows its rows from them as soon as it is open.
class RoutePage : public RouteFiles {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RouteFiles::SetUp());
        m_store->make("TRASSE_DEF_H", CString("0:H:VL;100:H:RL"), 1);
        m_store->make("TRASSE_DEF_VARNAME", CString(""), 0);
        m_store->make("TRASSENDEFINITION", CString("vlrl.trd"), 1);
        m_page = std::make_unique<CDlgTrasse>();
        ASSERT_TRUE(m_page->Create(CDlgTrasse::kTemplateId));
    }
    void TearDown() override
    {
        // A test may have closed the page itself, and a failed SetUp may never have made one.
        // Closing stores the edits, so it has to happen while the store and the definition are
        // still there, before the base class clears them.
        if (m_page)
            m_page->DestroyWindow();
        m_page.reset();
        RouteFiles::TearDown();
    }
    std::string rows() const { return m_page->grid().describe(); }

    std::unique_ptr<CDlgTrasse> m_page;
};

TEST_F(RoutePage, GridShowsEditsInsertsAndDeletesRows)
{
    // The grid shows the medium by its designation, while the definition text uses its code:
    // Vorlauf here is VL there.
    EXPECT_EQ(rows(), "0 | H | Vorlauf\n100 | H | Rücklauf");
    EXPECT_EQ(m_page->grid().GetCellChoices(1, 0),
              (std::vector<CString>{"H", "S", "L", "G", "K", "E", "B"}));

    // F5 on the first row takes offset 0, on a later row the offset of the row above; the new
    // row has the active trade and its alphabetically first medium.
    ASSERT_TRUE(m_page->setControlValue("Grid", "F5 2"));
    ASSERT_TRUE(m_page->setControlValue("Grid", "F5 0"));
    EXPECT_EQ(rows(), "0 | H | Rücklauf\n0 | H | Vorlauf\n100 | H | Rücklauf\n100 | H | Rücklauf");

    // Another trade resets the medium to its first; the same trade changes nothing.
    ASSERT_TRUE(m_page->setControlValue("Grid", "3,1=S"));
    // The medium has to be set after the trade, since a change of trade puts it back to the first
    // of the new trade's media.
    ASSERT_TRUE(m_page->setControlValue("Grid", "3,2=Trinkwasser kalt"));
    ASSERT_TRUE(m_page->setControlValue("Grid", "3,0=150"));
    ASSERT_TRUE(m_page->setControlValue("Grid", "2,1=H"));
    EXPECT_EQ(rows(),
              "0 | H | Rücklauf\n0 | H | Vorlauf\n100 | H | Rücklauf\n150 | S | Trinkwasser kalt");
    ASSERT_TRUE(m_page->setControlValue("Grid", "F6 0"));
    EXPECT_EQ(formatRouteDefinition(), "0:H:VL;100:H:RL;150:S:TWK;");

    // What the grid does not offer is refused and changes nothing.
    EXPECT_FALSE(m_page->setControlValue("Grid", "0,1=X"));
    EXPECT_FALSE(m_page->setControlValue("Grid", "9,0=5"));
    EXPECT_FALSE(m_page->setControlValue("Grid", "F6 7"));
    EXPECT_FALSE(m_page->setControlValue("Grid", "Unsinn"));
    EXPECT_EQ(formatRouteDefinition(), "0:H:VL;100:H:RL;150:S:TWK;");

    // Closing the page stores the edits in the trade's variable.
    m_page->DestroyWindow();
    // With the pointer empty, TearDown does not close the page a second time.
    m_page.reset();
    EXPECT_EQ(m_store->getString("TRASSE_DEF_H", 2), "0:H:VL;100:H:RL;150:S:TWK;");
}

TEST_F(RoutePage, LoadRefusesADamagedFileAndKeepsTheRows)
{
    auto& ui = host::app::uiDriver();
    write("bad.trd", "kaputt\r\nTR:\r\n0:S:TWK\r\nENDE_TR:\r\n");
    // The answer must be queued before the button is pressed, because the file dialog asks for it
    // during the press.
    ui.queueFileAnswer((m_folder / "bad.trd").string());
    // True says that the button was pressed, not that the file was loaded; the failure shows in
    // the message box and in the unchanged rows.
    ASSERT_TRUE(m_page->pressButton("Laden"));
    EXPECT_EQ(rows(), "0 | H | Vorlauf\n100 | H | Rücklauf");
    EXPECT_EQ(ui.lastMessageBoxText(), "Trassen-Definition konnte nicht geladen werden.\n" +
                                           (m_folder / "bad.trd").string() +
                                           ": Die Datei ist keine Trassen-Definition.");
    EXPECT_EQ(m_store->getString("TRASSENDEFINITION", 2), "vlrl.trd");

    write("good.trd", "Tarvex Desktop Trassendefinition\r\nTR:\r\n0:S:TWK\r\n80:S:TWW\r\n"
                      "ENDE_TR:\r\n");
    ui.queueFileAnswer((m_folder / "good.trd").string());
    ASSERT_TRUE(m_page->pressButton("Laden"));
    EXPECT_EQ(rows(), "0 | S | Trinkwasser kalt\n80 | S | Trinkwasser warm");
    // Only the file name is remembered, without its folder, and only after a successful load.
    EXPECT_EQ(m_store->getString("TRASSENDEFINITION", 2), "good.trd");

    ui.queueFileAnswer((m_folder / "saved.trd").string());
    ASSERT_TRUE(m_page->pressButton("Speichern"));
    // good.trd is written just as the writer would do it, header and line ends included, so saving
    // the loaded rows gives the same bytes.
    EXPECT_EQ(read("saved.trd"), read("good.trd"));
}

TEST_F(RoutePage, MediumMenuOffersTheTradesMedia)
{
    auto& commandLine = host::editor::editor().commandLine();
    // The menu reads its answer from the command line, so the input has to wait there before the
    // menu opens. It is answered with the medium's code, not with the designation that the grid
    // shows.
    commandLine.paste("RL\n");
    ASSERT_TRUE(m_page->setControlValue("Grid", "MENU 0,2"));
    commandLine.flush();
    EXPECT_EQ(rows(), "0 | H | Rücklauf\n100 | H | Rücklauf");
    // A menu left without a choice changes nothing.
    commandLine.paste("\n");
    ASSERT_TRUE(m_page->setControlValue("Grid", "MENU 1,2"));
    commandLine.flush();
    EXPECT_EQ(formatRouteDefinition(), "0:H:RL;100:H:RL;");
}

} // namespace
