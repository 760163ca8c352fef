// The floor-heating manifold dialog run headless (the single page's checks, the project manifold
// copied only when chosen, settings stored only from valid values and only by OK), blocks of
// older manifolds converted, the label's texts, and labels replaced only once the new one stands.
#include "RadiatorFixture.h"

#include "plantools/equipment/CFbhVerteiler.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

class FbhVerteilerDialogTest : public RadiatorDrawingTest {
protected:
    FbhVerteilerDialogTest()
    {
        store.make_set("FBH_HEIZKREISE", 4, 1);
        store.make_set("FBHVLTEMP", 50.0, 2);
        store.make_set("FBHRLTEMP", 45.0, 2);
        clearProjectLists();
        selectedProjectManifold() = -1;
        currentManifoldPage() = 0;
    }
    ~FbhVerteilerDialogTest() override
    {
        clearProjectLists();
        selectedProjectManifold() = -1;
        currentManifoldPage() = 0;
    }

    static void answer(std::vector<std::pair<std::string, std::string>> controls,
                       const std::string& button)
    {
        host::app::uiDriver().queueDialogAnswer(
            {"Fußbodenheizungs-Verteiler", std::move(controls), button});
    }

    // A project manifold "HKV Ost" of 6 circuits with a flow temperature of 40 °C, chosen.
    static void chooseProjectManifold()
    {
        CFBHVerteiler manifold;
        manifold.number = 3;
        manifold.name = "HKV Ost";
        manifold.circuits = 6;
        manifold.massFlow = 120.5;
        manifold.pressureLoss = 250;
        manifold.flowTemperature = 40;
        projectManifolds().push_back(manifold);
        selectedProjectManifold() = 0;
    }

    static tFbhVerteilerData callerBlock()
    {
        tFbhVerteilerData data{};
        data.valid = 1;
        data.SetName("Scheme");
        data.circuits = 2;
        data.connections = 4;
        data.pressureLoss = 1000;
        return data;
    }

    // A label block with some of the label's tags, its reference placed at the point.
    host::db::ObjectId labelReference(const host::geom::Point3d& at)
    {
        host::db::ObjectId block = getBlockDefId("FbhTestLabel");
        if (block.isNull()) {
            block = BlockDefEinfuegen(new host::db::BlockTableRecord("FbhTestLabel"));
            host::db::ObjectPtr<host::db::BlockTableRecord> record(block,
                                                                   host::db::OpenMode::ForWrite);
            for (const char* tag : {"VE_NAME", "MS", "DP_MBAR", "DP"})
                (void)record->appendEntity(std::make_unique<host::db::AttributeDefinition>(
                    host::geom::Point3d(), std::string(), tag, tag, 2.5));
        }
        return TarvexInsert(block, at, 0.5, {50, 50, 50});
    }

    static std::map<std::string, std::string> fbhAttributeTexts(host::db::ObjectId label)
    {
        std::map<std::string, std::string> out;
        host::db::ObjectPtr<host::db::BlockReference> reference(label);
        if (!reference)
            return out;
        for (host::db::ObjectId id : reference->attributeIds())
            if (host::db::ObjectPtr<host::db::Attribute> field(id); field)
                out[field->tag()] = field->textString();
        return out;
    }

    static bool fbhIsErased(host::db::ObjectId id)
    {
        host::db::ObjectPtr<host::db::Entity> entity(id);
        return !entity || entity->isErased();
    }
};

} // namespace

TEST(FbhManifoldData, OlderBlocksTakeTheirCircuitsFromTheConnections)
{
    struct Case {
        int circuits, connections, wantCircuits, wantConnections;
    };
    const Case cases[] = {
        {0, 6, 6, 12},  // circuits missing
        {8, 4, 4, 8},   // more circuits than connections
        {8, 16, 8, 16}, // as written by the tools: kept
        {8, 0, 8, 0},   // no connections: nothing to take
    };
    for (const Case& c : cases) {
        tFbhVerteilerData data{};
        data.circuits = c.circuits;
        data.connections = c.connections;
        data.reserved212 = 7;
        Fbh::upgradeManifoldData(data);
        EXPECT_EQ(data.circuits, c.wantCircuits) << c.circuits << "/" << c.connections;
        EXPECT_EQ(data.connections, c.wantConnections) << c.circuits << "/" << c.connections;
        const bool converted = c.wantCircuits != c.circuits;
        EXPECT_EQ(data.reserved212, converted ? 0 : 7) << c.circuits << "/" << c.connections;
    }
}

TEST(FbhManifoldLabel, TextsAreRoundedAndConverted)
{
    tFbhVerteilerData data{};
    data.valid = 1;
    setFixedFieldText(data.number, sizeof data.number, "3");
    data.SetName("Verteiler OG");
    data.massFlow = 123.456;
    data.pressureLoss = 25000;
    data.heatOutput = 4520.44;
    data.waterVolume = 12.5;
    data.circuits = 6;
    data.connections = 12;
    std::map<std::string, std::string> texts;
    for (const auto& [tag, text] : Fbh::manifoldLabelTexts(data))
        texts[tag] = text.str();
    const std::map<std::string, std::string> expected = {
        {"VE_NR", "3"},      {"VE_NAME", "Verteiler OG"},
        {"QNORM", "4520.4"}, {"QNORM+", "4520.4 W"},
        {"MS", "123.5"},     {"MS+", "123.5 kg/h"},
        {"DP_MBAR", "250"},  {"DP_MBAR+", "250 mbar"},
        {"DP", "25000"},     {"DP+", "25000 Pa"},
        {"N", "12"},         {"TVX_HT_MANIFOLD_CIRCUITS", "6"},
        {"WI", "12.5"},      {"WI+", "12.5 l"},
    };
    EXPECT_EQ(texts, expected);
    // Half up: 0.05 above a tenth goes up, below it stays.
    data.massFlow = 10.25;
    EXPECT_EQ(Fbh::manifoldLabelTexts(data)[4].second, "10.3");
    data.massFlow = 10.249;
    EXPECT_EQ(Fbh::manifoldLabelTexts(data)[4].second, "10.2");

    // A loss from the project file that is no number is none; one beyond the label's whole
    // numbers is shown at their end.
    const std::tuple<double, const char*, const char*> losses[] = {
        {std::nan(""), "0", "0"},
        {INFINITY, "2000000000", "2000000000"},
        {-INFINITY, "-2000000000", "-2000000000"},
        {1e300, "2000000000", "2000000000"},
        {-1e300, "-2000000000", "-2000000000"},
    };
    for (const auto& [loss, mbar, pascal] : losses) {
        SCOPED_TRACE(loss);
        data.pressureLoss = loss;
        const auto texts = Fbh::manifoldLabelTexts(data);
        EXPECT_EQ(texts[6].first, "DP_MBAR");
        EXPECT_EQ(texts[6].second, mbar);
        EXPECT_EQ(texts[8].first, "DP");
        EXPECT_EQ(texts[8].second, pascal);
    }
}

TEST_F(FbhVerteilerDialogTest, CircuitsAreCheckedAndTheConnectionsFollow)
{
    // 25 circuits are refused and the dialog stays open; 24 give 48 connections. A 100-character
    // name keeps what fits into 79 bytes.
    tFbhVerteilerData data = callerBlock();
    const std::string longName(100, 'N');
    answer({{"Heizkreise", "25"}}, "OK");
    answer({{"Heizkreise", "24"}, {"Bezeichnung", longName}}, "OK");
    ASSERT_TRUE(selectFbhVerteilerByDialog(nullptr, data, 55, 45));
    EXPECT_EQ(data.circuits, 24);
    EXPECT_EQ(data.connections, 48);
    EXPECT_EQ(data.GetName().str(), longName.substr(0, 79));
    EXPECT_EQ(data.name[79], '\0');
    EXPECT_EQ(host::app::uiDriver().pendingDialogAnswers(), 0u);

    // Cancelled: the caller's block stays as it was.
    const tFbhVerteilerData before = data;
    answer({{"Heizkreise", "3"}}, "Cancel");
    EXPECT_FALSE(selectFbhVerteilerByDialog(nullptr, data, 55, 45));
    EXPECT_EQ(std::memcmp(&before, &data, sizeof data), 0);
}

TEST_F(FbhVerteilerDialogTest, ACallersBlockIsReplacedOnlyByAManifoldTheUserChose)
{
    // A project manifold chosen in an earlier run is still selected: opening the dialog for a
    // scheme's manifold shows the scheme's block, not that manifold.
    chooseProjectManifold();
    tFbhVerteilerData data = callerBlock();
    answer({}, "OK");
    ASSERT_TRUE(selectFbhVerteilerByDialog(nullptr, data, 55, 45));
    EXPECT_EQ(data.GetName(), "Scheme");
    EXPECT_EQ(data.circuits, 2);

    // Chosen on the list page: it is the caller's now.
    answer({{"Liste", "1"}, {"Verteilerliste", "Zeile 0"}, {"Einzeln", "1"}}, "OK");
    ASSERT_TRUE(selectFbhVerteilerByDialog(nullptr, data, 55, 45));
    EXPECT_EQ(data.GetName(), "HKV Ost");
    EXPECT_EQ(data.circuits, 6);
    EXPECT_EQ(data.connections, 12);
    EXPECT_EQ(std::string(data.number), "3");
}

TEST_F(FbhVerteilerDialogTest, ListedMeasuresNoWholeNumberHoldsShowAsNone)
{
    // A project file may give any number: the list shows one no int holds as 0.
    chooseProjectManifold();
    CFBHVerteiler other = projectManifolds()[0];
    other.name = "HKV West";
    other.pressureLoss = std::nan("");
    other.flowTemperature = 1e300;
    projectManifolds().push_back(other);
    other.name = "HKV Nord";
    other.pressureLoss = -INFINITY;
    other.flowTemperature = 55.9;
    projectManifolds().push_back(other);
    std::string shown;
    host::app::uiDriver().setPrinter([&shown](std::string_view line) {
        shown += line;
        shown += '\n';
    });
    tFbhVerteilerData data = callerBlock();
    answer({{"Liste", "1"}, {"@describe", ""}}, "Cancel");
    EXPECT_FALSE(selectFbhVerteilerByDialog(nullptr, data, 55, 45));
    host::app::uiDriver().setPrinter(nullptr);
    for (const char* row :
         {"0 | 3 | HKV Ost | 120.50 | 250 | 6 | 40\n", "0 | 3 | HKV West | 120.50 | 0 | 6 | 0\n",
          "0 | 3 | HKV Nord | 120.50 | 0 | 6 | 55\n"})
        EXPECT_NE(shown.find(row), std::string::npos) << row << shown;
}

TEST_F(FbhVerteilerDialogTest, OkStoresOnlyValidValuesAndEscapeNothing)
{
    // The command's dialog: 25 circuits are refused at "Beenden" and the dialog stays open;
    // closed with Escape afterwards, nothing is stored.
    answer({{"Heizkreise", "25"}, {"Vorlauftemperatur", "60"}}, "Beenden");
    answer({}, "Cancel");
    fbhVerteilerCommand();
    EXPECT_EQ(store.getInt("FBH_HEIZKREISE", 1, 0), 4);
    EXPECT_DOUBLE_EQ(store.getDouble("FBHVLTEMP", 2, 0), 50.0);
    EXPECT_EQ(store.getInt("HZ_NEUERFASSEN", 3, 0), 0);

    // A project manifold of 40 °C flow chosen on the list page and shown on the single page:
    // return 30 °C; "Beenden" stores its values.
    chooseProjectManifold();
    selectedProjectManifold() = -1;
    answer({{"Liste", "1"}, {"Verteilerliste", "Zeile 0"}, {"Einzeln", "1"}}, "Beenden");
    fbhVerteilerCommand();
    EXPECT_EQ(store.getInt("FBH_HEIZKREISE", 1, 0), 6);
    EXPECT_DOUBLE_EQ(store.getDouble("FBHVLTEMP", 2, 0), 40.0);
    EXPECT_DOUBLE_EQ(store.getDouble("FBHRLTEMP", 2, 0), 30.0);
    EXPECT_EQ(store.getInt("HZ_NEUERFASSEN", 3, 0), 1);

    // "Leeren" empties the block but leaves the temperatures.
    answer({{"Liste", "1"}}, "Leeren");
    answer({{"Einzeln", "1"}}, "Beenden");
    fbhVerteilerCommand();
    EXPECT_TRUE(projectManifolds().empty());
    EXPECT_EQ(store.getInt("FBH_HEIZKREISE", 1, -1), 0);
    EXPECT_DOUBLE_EQ(store.getDouble("FBHVLTEMP", 2, 0), 40.0);
    EXPECT_DOUBLE_EQ(store.getDouble("FBHRLTEMP", 2, 0), 30.0);
}

TEST_F(FbhVerteilerDialogTest, ALabelIsReplacedOnlyOnceTheNewOneStands)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tvx-fbhlabel-" + std::to_string(::getpid()) + "-" +
                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    CFbhVerteiler dialog;
    dialog.data.SetName("Verteiler EG");
    dialog.data.massFlow = 123.456;
    dialog.data.pressureLoss = 25000;
    const host::db::ObjectId old = labelReference({100, 200, 0});
    dialog.boundLabel = CString(old.handle().toString());
    const host::geom::Point3d at(500, 500, 0);

    // The label drawing is missing: the message, nothing placed, the old label kept.
    dialog.labelDrawing = CString((folder / "Fehlt.dwg").string());
    EXPECT_EQ(placeManifoldLabel(dialog, &at, 0, 50), host::db::RTERROR);
    EXPECT_EQ(host::app::uiDriver().lastMessageBoxText(), "Ungültiger Blockname für Beschriftung!");
    EXPECT_FALSE(fbhIsErased(old));

    // The label drawing is there but cannot be read: the insertion fails, the old label stays.
    std::ofstream(folder / "Kaputt.dxf") << "0\nSECTION\n2\nGARBAGE\n";
    dialog.labelDrawing = CString((folder / "Kaputt.dwg").string());
    EXPECT_EQ(placeManifoldLabel(dialog, &at, 0, 50), host::db::RTERROR);
    EXPECT_FALSE(fbhIsErased(old)) << "the old label is kept when the new one cannot be placed";
    EXPECT_EQ(dialog.boundLabel, CString(old.handle().toString()));

    // Refreshed in place: same block, layer, point, scales and rotation; the texts filled.
    ASSERT_EQ(placeManifoldLabel(dialog, nullptr, 0, 1), host::db::RTNORM);
    EXPECT_TRUE(fbhIsErased(old));
    const auto handle = host::db::Handle::fromString(dialog.boundLabel.str());
    ASSERT_TRUE(handle);
    const host::db::ObjectId fresh = database.getObjectId(*handle);
    {
        host::db::ObjectPtr<host::db::BlockReference> label(fresh);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->blockName(), "FbhTestLabel");
        EXPECT_TRUE(label->position().isEqualTo({100, 200, 0}));
        EXPECT_DOUBLE_EQ(label->rotation(), 0.5);
        EXPECT_DOUBLE_EQ(label->scaleFactors().sx, 50);
    }
    const std::map<std::string, std::string> expected = {
        {"VE_NAME", "Verteiler EG"}, {"MS", "123.5"}, {"DP_MBAR", "250"}, {"DP", "25000"}};
    EXPECT_EQ(fbhAttributeTexts(fresh), expected);

    // No label to refresh: nothing happens.
    dialog.boundLabel.Empty();
    EXPECT_EQ(placeManifoldLabel(dialog, nullptr, 0, 1), host::db::RTERROR);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST_F(FbhVerteilerDialogTest, LabelTextsComeFromAReadableManifoldOnly)
{
    tFbhVerteilerData data{};
    data.valid = 1;
    data.SetName("HKV");
    data.massFlow = 99.96;
    data.pressureLoss = 12345;
    const host::db::ObjectId manifold = insertBlock("FBHVDL04");
    const host::db::ObjectId radiator = insertBlock("HK_0600_1000");
    const host::db::ObjectId label = labelReference({});
    // No payload yet, and a block that is no manifold: not read, the label left as it is.
    EXPECT_FALSE(Fbh::getFbhVerteilerLabelText(manifold, label));
    ASSERT_TRUE(Fbh::writeManifoldRecord(radiator, data, CString()));
    EXPECT_FALSE(Fbh::getFbhVerteilerLabelText(radiator, label));
    EXPECT_EQ(fbhAttributeTexts(label).at("VE_NAME"), "");
    ASSERT_TRUE(Fbh::writeManifoldRecord(manifold, data, CString(label.handle().toString())));
    ASSERT_TRUE(Fbh::getFbhVerteilerLabelText(manifold, label));
    EXPECT_EQ(fbhAttributeTexts(label).at("VE_NAME"), "HKV");
    EXPECT_EQ(fbhAttributeTexts(label).at("MS"), "100.0");
    EXPECT_EQ(fbhAttributeTexts(label).at("DP_MBAR"), "123");
    // The record names the label it keeps, for assigning data without the heating module.
    EXPECT_EQ(Fbh::linkedLabelOfRecord(manifold), CString(label.handle().toString()));
}
