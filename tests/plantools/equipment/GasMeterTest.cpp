// The gas meter and its consumer table run headless: the loads summed and rounded, the grid's
// refusals and row rules, the file kept only by OK, the meter lists' rules, the meter chosen
// from a load, the assembly file names, and every assembly the dialog can ask for shipped.
#include "RadiatorFixture.h"

#include "plantools/connect/lines/ConsumerTables.h"
#include "plantools/equipment/CDlgGaszaehler.h"
#include "plantools/equipment/CGasZaehlerCalcDlg.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/mfc/Controls.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using plantools::connect::ConsumerList;
using plantools::connect::ConsumerRecord;

// Builds a record for a list that holds its entries by pointer. Nothing is checked here, so a row
// the grid would refuse, such as one with count 0, can still be handed to the load calculation.
std::unique_ptr<ConsumerRecord> consumer(const char* name, int count, double load)
{
    auto record = std::make_unique<ConsumerRecord>();
    record->name = name;
    record->count = count;
    record->load = load;
    return record;
}

// Reads in binary so that two readings compare byte for byte, without newline translation. A file
// that can't be opened gives an empty string rather than an error, so callers assert beforehand
// that the file was written or exists.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects what the host prints and puts the remembered meter choices back to their defaults
// before and after each test, because that state outlives a single dialog and would otherwise leak
// from one test into the next.
class GasMeterTest : public RadiatorDrawingTest {
protected:
    GasMeterTest()
    {
        // Output is appended, never replaced, so a test that looks for a message clears the string
        // just before the step that should print it.
        host::app::uiDriver().setPrinter([this](std::string_view line) { printed += line; });
        rememberedGasMeterChoices() = GasMeterChoices{};
    }
    ~GasMeterTest() override
    {
        // The printer holds this fixture: the tests after it must not print into it.
        host::app::uiDriver().setPrinter(nullptr);
        rememberedGasMeterChoices() = GasMeterChoices{};
    }

    std::string printed;
    win::test::TempDir folder;
};

// The total is the larger of two figures: the sum of count times load, and the biggest single
// load. The minimum meter load is that total divided by 8.6, rounded to two decimals: 27 + 2 * 9 =
// 45, and 45 / 8.6 = 5.2325... gives 5.23. In the row without count the sum is only 0 * 50 + 10 =
// 10, so the single load of 50 wins.
TEST_F(GasMeterTest, LoadsAreSummedTakenAtTheLargestAndRoundedHalfUp)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, int, double>> rows;
        double total, minLoad;
    } cases[] = {
        {"one boiler and two cookers",
         {{"Gaskessel QL=24 kW", 1, 27}, {"Gasherd QB=9 kW", 2, 9}},
         45,
         5.23},
        {"nothing", {}, 0, 0},
        {"a row without count still counts with its load", {{"a", 0, 50}, {"b", 1, 10}}, 50, 5.81},
        {"8.6 kW give exactly one cubic metre", {{"a", 1, 8.6}}, 8.6, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsumerList list;
        for (const auto& [name, count, load] : c.rows)
            list.push_back(consumer(name, count, load));
        // Starting at -1, which no case expects, shows that both results are written even for the
        // empty list.
        double total = -1;
        double minLoad = -1;
        CGasZaehlerCalcDlg::computeLoads(list, total, minLoad);
        EXPECT_DOUBLE_EQ(total, c.total);
        EXPECT_DOUBLE_EQ(minLoad, c.minLoad);
    }
}

TEST_F(GasMeterTest, TheTableIsEditedInItsGridAndKeptByOk)
{
    const fs::path file = folder.path() / "Gasverbraucher.dat";
    CGasZaehlerCalcDlg table(CString(file.string()));
    // Called directly instead of through DoModal, so the dialog stays open to the test and its
    // grid can be driven step by step.
    table.OnInitDialog();
    // No file yet: one consumer of 12 kW.
    EXPECT_EQ(table.grid().describe(), "Verbraucher | 12 | 1 | 12");
    // 12 / 8.6 = 1.395..., rounded to 1.40.
    EXPECT_DOUBLE_EQ(table.getMinMeterLoad(), 1.4);

    // Grid input is written as row,column=value, counted from 0, with the columns name, load,
    // count and row total. Choosing a preset name also sets the load, here from 12 to 27.
    ASSERT_TRUE(table.setControlValue("Grid", "0,0=Gaskessel QL=24 kW"));
    // "F5 n" inserts a row at index n and "F6 n" deletes the row at index n.
    ASSERT_TRUE(table.setControlValue("Grid", "F5 1"));
    // A new row is incomplete: no second one, and no OK, until it is filled in.
    EXPECT_FALSE(table.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_FALSE(table.setControlValue("Grid", "F5 2"));
    ASSERT_TRUE(table.setControlValue("Grid", "1,0=Gasherd QB=9 kW"));
    ASSERT_TRUE(table.setControlValue("Grid", "1,2=2"));
    EXPECT_EQ(table.grid().describe(),
              "Gaskessel QL=24 kW | 27 | 1 | 27\nGasherd QB=9 kW | 9 | 2 | 18");
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 45.0);
    EXPECT_DOUBLE_EQ(table.getMinMeterLoad(), 5.23);
    CString shown;
    table.GetDlgItemText(CGasZaehlerCalcDlg::kMinLoad, shown);
    EXPECT_EQ(shown, "5.23");
    EXPECT_TRUE(table.GetDlgItem(IDOK)->IsWindowEnabled());

    // Non-positive loads and counts are refused with the message and change nothing; a typed
    // name that is no preset only renames the row.
    for (const char* input : {"1,1=0", "1,2=-1", "1,1=abc"}) {
        SCOPED_TRACE(input);
        // Without this, the message left by the previous input would satisfy the search for the
        // next one.
        printed.clear();
        EXPECT_FALSE(table.setControlValue("Grid", input));
        EXPECT_NE(printed.find("Geben Sie eine Zahl größer Null ein"), std::string::npos);
    }
    // A count must be whole and neither may be beyond a million: as in the file.
    for (const auto& [input, message] :
         {std::pair("1,2=1.5", "Geben Sie eine ganze Zahl von 1 bis 1000000 ein"),
          std::pair("1,2=2147483647", "Geben Sie eine ganze Zahl von 1 bis 1000000 ein"),
          std::pair("1,1=1e308", "Geben Sie eine Zahl größer Null bis 1000000 ein")}) {
        SCOPED_TRACE(input);
        printed.clear();
        EXPECT_FALSE(table.setControlValue("Grid", input));
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
    }
    // GetCellText takes the column first and then the row, the reverse of the grid input. This is
    // the count of the second row, still 2 after the refused inputs.
    EXPECT_EQ(table.grid().GetCellText(2, 1), "2");
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 45.0);
    // A free name leaves the load at 9, and the cell goes on offering its 12 choices.
    ASSERT_TRUE(table.setControlValue("Grid", "1,0=Herd Küche"));
    EXPECT_EQ(table.grid().GetCellText(0, 1), "Herd Küche");
    EXPECT_EQ(table.grid().GetCellText(1, 1), "9");
    EXPECT_EQ(table.grid().GetCellChoices(0, 1).size(), 12u);

    table.OnOK();
    ConsumerList stored;
    // The file is read back with the table's own reader, so the edited name, umlaut included, and
    // the numbers are checked through a full write and read.
    ASSERT_TRUE(plantools::connect::readConsumerTableFile(CString(file.string()), stored));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]->name, "Herd Küche");
    EXPECT_EQ(stored[1]->count, 2);
    EXPECT_DOUBLE_EQ(stored[1]->load, 9.0);
}

TEST_F(GasMeterTest, DeletedRowsUpdateTheTotalsAndAnEmptyListHasNoOk)
{
    const fs::path file = folder.path() / "Gasverbraucher.dat";
    ConsumerList list;
    list.push_back(consumer("Gaskessel QL=32 kW", 1, 36));
    list.push_back(consumer("Gasherd QB=9 kW", 1, 9));
    // The file has to exist before the dialog is initialised, since that is when the rows are
    // loaded.
    ASSERT_TRUE(plantools::connect::writeConsumerTableFile(CString(file.string()), list));
    const std::string before = fileText(file);

    CGasZaehlerCalcDlg table(CString(file.string()));
    table.OnInitDialog();
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 45.0);
    ASSERT_TRUE(table.setControlValue("Grid", "F6 0"));
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 9.0);
    EXPECT_DOUBLE_EQ(table.getMinMeterLoad(), 1.05);
    // Index 0 again: the row that was second moved up after the first deletion.
    ASSERT_TRUE(table.setControlValue("Grid", "F6 0"));
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 0.0);
    EXPECT_DOUBLE_EQ(table.getMinMeterLoad(), 0.0);
    EXPECT_FALSE(table.GetDlgItem(IDOK)->IsWindowEnabled());
    // Calling the handler directly goes past the disabled button, so the handler itself has to
    // refuse an empty list and leave the file as it was.
    table.OnOK();
    EXPECT_EQ(fileText(file), before) << "OK is not available";
}

TEST_F(GasMeterTest, LeavingARowDropsTheIncompleteRowsAndCancelKeepsTheFile)
{
    const fs::path file = folder.path() / "Gasverbraucher.dat";
    ConsumerList list;
    list.push_back(consumer("Gasherd QB=9 kW", 1, 9));
    ASSERT_TRUE(plantools::connect::writeConsumerTableFile(CString(file.string()), list));
    const std::string before = fileText(file);

    // Through the dialog as a user runs it: a row added and left unfinished, the first edited,
    // then Cancel.
    host::app::uiDriver().queueDialogAnswer(
        {"Überschlägige Gaszählerbestimmung", {{"Grid", "F5 1"}, {"Grid", "0,2=3"}}, "-"});
    host::app::uiDriver().queueDialogAnswer(
        {"Überschlägige Gaszählerbestimmung", {{"@describe", ""}}, "Abbrechen"});
    CGasZaehlerCalcDlg table(CString(file.string()));
    EXPECT_EQ(table.DoModal(), IDCANCEL);
    EXPECT_EQ(table.consumers().size(), 1u) << "the unfinished row went when it was left";
    // The edit of row 0 took effect in memory, 3 * 9 = 27, although Cancel keeps it out of the
    // file.
    EXPECT_DOUBLE_EQ(table.getTotalLoad(), 27.0);
    EXPECT_EQ(fileText(file), before);
}

// gasMeterSizeFor returns an index into gasMeterSizes, not a size, and -1 when no size is greater
// than the load. A load equal to a size moves on to the next one: 4.0 gives index 4, which is G6,
// and 250.0 finds nothing because the list ends at G250.
TEST_F(GasMeterTest, TheMeterIsTheFirstSizeAboveTheLoad)
{
    EXPECT_EQ(gasMeterSizeFor(4.0), 4) << "strictly greater: G6";
    EXPECT_EQ(gasMeterSizeFor(5.23), 4);
    // Entry 0 is not greater than zero, so even a load of nothing skips it.
    EXPECT_EQ(gasMeterSizeFor(0.0), 1);
    EXPECT_EQ(gasMeterSizeFor(250.0), -1);
    ASSERT_EQ(gasMeterSizes().size(), 13u);
    EXPECT_STREQ(gasMeterSizes()[4].text, "G6");
    EXPECT_STREQ(gasMeterSizes()[12].text, "G250");

    CDlgGaszaehler dialog;
    dialog.OnInitDialog();
    dialog.chooseMeterForLoad(4.0);
    EXPECT_EQ(dialog.fields.meterIndex, 4);
    // The flow keeps the load that was asked for, not the size of the meter found. Picking a meter
    // from the list by hand instead sets the flow to that meter's size, as G10 does in the next
    // test.
    EXPECT_DOUBLE_EQ(dialog.fields.nominalFlow, 4.0);
    CString shown;
    dialog.GetDlgItemText(CDlgGaszaehler::kMeterList, shown);
    EXPECT_EQ(shown, "G6");

    printed.clear();
    dialog.chooseMeterForLoad(300.0);
    EXPECT_NE(printed.find("Kein Zähler für einen Nennvolumenstrom von 300.00 m³/h vorhanden."),
              std::string::npos)
        << printed;
    // When no meter is large enough, the message is printed and the last entry is selected, while
    // the flow stays at the requested 300.
    EXPECT_EQ(dialog.fields.meterIndex, 12);
    EXPECT_DOUBLE_EQ(dialog.fields.nominalFlow, 300.0);
}

TEST_F(GasMeterTest, TheListsFollowTheOptions)
{
    CDlgGaszaehler dialog;
    dialog.OnInitDialog();
    // Reads a combo box's entries in display order, so the comparisons below check order as well
    // as content.
    const auto items = [&dialog](int id) {
        std::vector<std::string> texts;
        auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            texts.push_back(text.str());
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    // As the module starts: one-pipe, thermally enhanced, right-hand build.
    EXPECT_EQ(items(CDlgGaszaehler::kSafetyList), (Texts{"ohne TAE/GS", "mit TAE", "mit GS"}));
    EXPECT_EQ(items(CDlgGaszaehler::kFormList), (Texts{"Eckform", "Durchgangsform"}));
    EXPECT_EQ(items(CDlgGaszaehler::kMeterList).size(), 13u);
    EXPECT_FALSE(dialog.GetDlgItem(CDlgGaszaehler::kOutletShutOff)->IsWindowEnabled());

    ASSERT_TRUE(dialog.setControlValue("Zähler thermisch erhöht belastbar", "0"));
    EXPECT_EQ(items(CDlgGaszaehler::kSafetyList), (Texts{"mit TAE"}));
    // The field holds the option's code, not its position in the list: "mit TAE" is now the first
    // entry but keeps the value 1. The shape behaves the same way further down, where
    // "Durchgangsform" stands alone and still gives 1.
    EXPECT_EQ(dialog.fields.safety, 1);
    EXPECT_NE(dialog.buildFileName(false).Find("_TAE"), -1);

    ASSERT_TRUE(dialog.setControlValue("Nennbelastung in m³/h", "G10"));
    EXPECT_DOUBLE_EQ(dialog.fields.nominalFlow, 10.0);
    ASSERT_TRUE(dialog.setControlValue("Zweirohrzähler", "1"));
    // A new variant starts the meter list again; the flow kept is the one chosen.
    EXPECT_EQ(dialog.fields.meterIndex, 0);
    EXPECT_DOUBLE_EQ(dialog.fields.nominalFlow, 10.0);
    EXPECT_TRUE(dialog.GetDlgItem(CDlgGaszaehler::kOutletShutOff)->IsWindowEnabled());
    ASSERT_TRUE(dialog.setControlValue("mit Ausgangsabsperrhahn", "1"));
    EXPECT_EQ(items(CDlgGaszaehler::kFormList), (Texts{"Durchgangsform"}));
    EXPECT_EQ(dialog.fields.shape, 1);
    // A distributor clears the outlet shut-off after the lists were built with it; with the
    // distributor alone only the angle form is offered.
    ASSERT_TRUE(dialog.setControlValue("mit Verteiler", "1"));
    EXPECT_EQ(dialog.fields.withOutletShutOff, 0);
    EXPECT_FALSE(dialog.GetDlgItem(CDlgGaszaehler::kOutletShutOff)->IsWindowEnabled());
    EXPECT_EQ(items(CDlgGaszaehler::kFormList), (Texts{"Eckform", "Durchgangsform"}));
    // Switching the distributor off and on rebuilds the form list, this time with the outlet
    // shut-off already cleared.
    ASSERT_TRUE(dialog.setControlValue("mit Verteiler", "0"));
    ASSERT_TRUE(dialog.setControlValue("mit Verteiler", "1"));
    EXPECT_EQ(items(CDlgGaszaehler::kFormList), (Texts{"Eckform"}));

    // Left-hand build: the block file ends in "_L", the picture is the right-hand one.
    ASSERT_TRUE(dialog.setControlValue("Rechtsaufbau", "0"));
    // Only the end of the name is compared, because the folder in front of it depends on where the
    // data lies.
    EXPECT_TRUE(dialog.buildFileName(false).str().ends_with("GasMeter/Zweirohr_ECK_TAE_VERT_L"));
    EXPECT_TRUE(dialog.buildFileName(true).str().ends_with("GasMeter/Zweirohr_ECK_TAE_VERT.bmp"));
}

// The name is put together from the pipe variant, the shape, the safety device, then "2V" for the
// outlet shut-off or "VERT" for the distributor, and "_L" for left-hand build. The picture name
// leaves out "_L" and adds ".bmp"; the block name carries no extension.
TEST_F(GasMeterTest, FileNamesAndTheMetersData)
{
    GasMeterChoices c;
    c.pipeVariant = 1;
    c.shape = 1;
    c.safety = 1;
    c.withOutletShutOff = 1;
    c.rightHand = 0;
    EXPECT_EQ(gasMeterFileName("/d/", c, false), "/d/GasMeter/Zweirohr_DG_TAE_2V_L");
    EXPECT_EQ(gasMeterFileName("/d/", c, true), "/d/GasMeter/Zweirohr_DG_TAE_2V.bmp");
    c = GasMeterChoices{};
    c.safety = 2;
    c.withDistributor = 1;
    EXPECT_EQ(gasMeterFileName("", c, false), "GasMeter/Einrohr_ECK_GS_VERT");

    c.pipeVariant = 1;
    c.nominalFlow = 5.23;
    const host::db::ResultBuffer data = gasMeterXData(c);
    // Asserted rather than expected, because the checks below index into the buffer.
    ASSERT_EQ(data.size(), 12u);
    EXPECT_EQ(data[0].asString(), "TVX_GAS_BT");
    EXPECT_EQ(data[4].asString(), "Gaszähler (Zweistutzen)");
    EXPECT_DOUBLE_EQ(data[8].asDouble(), 5.23);
    // 1071 is the DXF group code for a 32-bit integer in extended data, so this value must be read
    // as an int.
    EXPECT_EQ(data[9].code(), 1071);
    EXPECT_EQ(data[9].asInt(), 1);
}

// Every assembly the dialog can ask for is shipped, with its meter block and its picture.
TEST_F(GasMeterTest, EveryAssemblyIsShipped)
{
    // This is the data folder in the source tree. The local name hides the fixture's temporary
    // folder of the same name.
    const CString folder = CString(TVX_SOURCE_DIR) + "/data/Data/";
    int checked = 0;
    for (int variant : {0, 1})
        for (int shape : {0, 1})
            for (int safety : {0, 1, 2})
                for (int outlet : {0, 1})
                    for (int distributor : {0, 1})
                        for (int right : {0, 1}) {
                            // The outlet shut-off goes with the two-pipe variant alone and not
                            // together with a distributor, matching what the dialog allows.
                            if (outlet && (variant == 0 || distributor))
                                continue;
                            GasMeterChoices c;
                            c.pipeVariant = variant;
                            c.shape = shape;
                            c.safety = safety;
                            c.withOutletShutOff = outlet;
                            c.withDistributor = distributor;
                            c.rightHand = right;
                            const CString block = gasMeterFileName(folder, c, false);
                            SCOPED_TRACE(block.str());
                            const fs::path path = block.str() + ".dxf";
                            // Stops at the first missing file, since reading it would yield empty
                            // text and a misleading second failure. On a file system that ignores
                            // case, a wrongly cased name would still pass.
                            ASSERT_TRUE(fs::exists(path)) << "case-exact name";
                            const std::string text = fileText(path);
                            EXPECT_NE(text.find(variant ? "G_GZZ" : "G_GZE"), std::string::npos);
                            // Left-hand and right-hand builds share one picture, so each picture
                            // is looked up twice.
                            EXPECT_TRUE(fs::exists(gasMeterFileName(folder, c, true).str()));
                            ++checked;
                        }
    // Guards the loops themselves: one-pipe allows 2 combinations of outlet and distributor and
    // two-pipe allows 3, and 5 * 2 shapes * 3 safety options * 2 builds = 60. A new option or a
    // changed skip rule has to change this number too.
    EXPECT_EQ(checked, 60);
}

} // namespace
