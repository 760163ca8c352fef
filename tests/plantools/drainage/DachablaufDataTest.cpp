// The roof drain catalogue: drains of a manufacturer and place loaded from material data with
// their texts, derived paths, installation types and raising elements; the manufacturer choice;
// the line-break and article-set texts; the parts list of a drainage document's drains.
#include "plantools/drainage/DachablaufData.h"

#include "plantools/drainage/CDgPrintView.h"
#include "plantools/drainage/DgModel.h"
#include "plantools/drainage/RoofDrainXData.h"

#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kDachablaufTestMmd = R"(MMD DEW_TEST
ITEM 100|DRAIN_A|DAB!4711|Dachablauf A
ITEM 101|DRAIN_B|XAB!0815|Dachablauf B
ITEM 200|SEAL_BIT||Bitumenanschluss
ITEM 201|SEAL_PVC||PVC-Anschluss
ITEM 300|Einbauart0
ITEM 302|Einbauart2
ITEM 310|EinbauartAufstock0
ITEM 311|EinbauartAufstock1
ITEM 400|AUE!4711
ITEM 401|RAISE_100||Aufstockelement 100
ITEM 402|RAISE_200||Aufstockelement 200
ITEM 500|SET_A||Ablauf mit Kiesfang und Flansch
TABLE DEW_TEST/DIN1986
TABLE DEW_TEST/DIN1986.Dachablauf.Flachdach
IROW 100|AB12.bmp|7.5|1.5|3.25|2|A_2D.dxf|A_3D.dxf|70007|1|A_Detail.dxf|Hinweis A|KA1|KA2
IROW 101|CD.bmp|4.0
TABLE DIN1986.Dachablauf.Flachdach
TABLE DIN1986.Texte
IROW 100|Dachablauf\nDN 100
IROW 101|Dachablauf B
IROW 300|Bitumen;BIT
IROW 302|Folie;PVC
IROW 310|Aufstock 100
IROW 311|Aufstock 200
TABLE DIN1986.Dachablauf.AblaufLogik DEW_TEST/DIN1986
IROW 100|SEAL_BIT;;SEAL_PVC
IROW 101|SEAL_BIT
TABLE DIN1986.Dachablauf.Aufstockelement DEW_TEST/DIN1986
IROW 400||RAISE_100;RAISE_200
TABLE DEW_TEST/DIN1986.ArtikelSetGruppen
IROW 200|SET_A
TABLE StringTable
ROW HERSTELLERNAME|Testhersteller
)";

// A catalogue whose article sets stand in set groups under the node: the flange sealing's set
// (with an empty value) and the raising element's set share the gravel guard.
const char* const kPartsListMmd = R"(MMD DEW_LISTE
ITEM 200|SEAL_FL||Flanschanschluss
ITEM 201|SEAL_OHNE||Anschluss ohne Set
ITEM 410|RAISE_1||Aufstockelement
ITEM 600|ART_FL|ZB!2|Klemmflansch
ITEM 601|ART_KF|ZB!1|Kiesfang
ITEM 602|ART_AE|ZB!3|Aufstockelement 100 mm
TABLE DEW_LISTE/DIN1986
TABLE DEW_LISTE/DIN1986.ArtikelSetGruppen
TABLE Abdichtung DEW_LISTE/DIN1986.ArtikelSetGruppen
IROW 200|ART_FL;;ART_KF
TABLE Aufstockung DEW_LISTE/DIN1986.ArtikelSetGruppen
IROW 410|ART_AE;ART_KF
)";

class DachablaufDataTest : public ::testing::Test {
protected:
    DachablaufDataTest()
    {
        m_folder =
            fs::temp_directory_path() / ("tvx-dachablauf-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(m_folder);
        m_saved = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(CString(m_folder.string() + "/"));
        matlib::resetMatData();
    }
    ~DachablaufDataTest() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_saved);
        matlib::resetMatData();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // A catalogue folder of the range with its material data (none when `mmd` is null).
    void addCatalog(const std::string& folder, const std::string& key, const char* range,
                    const char* mmd)
    {
        const fs::path dir = m_folder / folder;
        fs::create_directories(dir / "Mmd");
        std::ofstream(dir / "Katalog.infx")
            << "<Katalog>\n\tKEY=" << key << "\n\tTYP=" << range << "\n\tNAME=" << folder << "\n"
            << (mmd ? "\tMMD=Mmd/data.mmd\n" : "") << "</Katalog>\n";
        if (mmd)
            std::ofstream(dir / "Mmd" / "data.mmd") << mmd;
    }

    CString loadTestCatalog()
    {
        addCatalog("Test", "DEW_TEST_KAT", "RS_DEW", kDachablaufTestMmd);
        return tvxCatalogManager::instance().ensureMMDLoaded(CString("DEW_TEST_KAT"), "RS_DEW");
    }

    fs::path m_folder;
    CString m_saved;
};

} // namespace

TEST_F(DachablaufDataTest, DrainsLoadWithTextsPathsInstallationTypesAndRaisingElements)
{
    const CString key = loadTestCatalog();
    ASSERT_EQ(key, "DEW_TEST");
    const CString mmdFolder = CString((m_folder / "Test" / "Mmd").string() + "/");
    CDachablaufArray drains;
    loadDachablaufData("Dachablauf", key, drains, eFlachdach);
    ASSERT_EQ(drains.GetSize(), 2);
    const CDachablaufData& a = *drains[0];
    EXPECT_EQ(a.itemId, 100);
    EXPECT_EQ(a.manufacturer, "DEW_TEST");
    EXPECT_EQ(a.text, "Dachablauf\\nDN 100");
    EXPECT_EQ(a.qmax, 7.5);
    EXPECT_EQ(a.numColumn2, 1.5);
    EXPECT_EQ(a.numColumn3, 3.25);
    EXPECT_EQ(a.intColumn4, 2);
    EXPECT_EQ(a.intColumn7, 70007);
    EXPECT_EQ(a.raisingOption, 1);
    EXPECT_EQ(a.block2d, mmdFolder + "2d/A_2D.dxf");
    EXPECT_EQ(a.block3d, mmdFolder + "3d/A_3D.dxf");
    EXPECT_EQ(a.detail, mmdFolder + "Detail/A_Detail.dxf");
    EXPECT_EQ(a.remark, "Hinweis A");
    EXPECT_EQ(a.curveKey1, "KA1");
    EXPECT_EQ(a.curveKey2, "KA2");
    // Index 1 of the logic is empty and skipped; the texts follow the index.
    ASSERT_EQ(a.einbauarten.GetSize(), 2);
    EXPECT_EQ(a.einbauarten[0]->itemId, 200);
    EXPECT_EQ(a.einbauarten[0]->text, "Bitumen");
    EXPECT_EQ(a.einbauarten[0]->picture, mmdFolder + "Bilder/AB12_BIT.bmp");
    EXPECT_EQ(a.einbauarten[1]->itemId, 201);
    EXPECT_EQ(a.einbauarten[1]->picture, mmdFolder + "Bilder/AB12_PVC.bmp");
    // "DAB!4711" looks under "AUE!4711".
    ASSERT_EQ(a.aufstockelemente.GetSize(), 2);
    EXPECT_EQ(a.aufstockelemente[0]->itemId, 401);
    EXPECT_EQ(a.aufstockelemente[0]->text, "Aufstock 100");
    EXPECT_EQ(a.aufstockelemente[1]->text, "Aufstock 200");

    // Cells the data lacks keep their defaults; another prefix gives no raising elements.
    const CDachablaufData& b = *drains[1];
    EXPECT_EQ(b.qmax, 4.0);
    EXPECT_EQ(b.intColumn4, 1);
    EXPECT_EQ(b.remark, "DEFAULT");
    EXPECT_EQ(b.block2d, mmdFolder + "2d/DEFAULT");
    EXPECT_EQ(b.einbauarten.GetSize(), 1);
    EXPECT_EQ(b.aufstockelemente.GetSize(), 0);

    // Appended to what the array holds; freed as a whole.
    loadDachablaufData("Dachablauf", key, drains, eFlachdach);
    EXPECT_EQ(drains.GetSize(), 4);
    freeDachablaufData(drains);
    EXPECT_EQ(drains.GetSize(), 0);

    // No set for the place, no node for the manufacturer: no drains and no message.
    loadDachablaufData("Dachablauf", key, drains, eRinne);
    loadDachablaufData("Freispiegel_Dachablauf", key, drains, eFlachdach);
    loadDachablaufData("Dachablauf", "DEW_NONE", drains, eFlachdach);
    loadDachablaufData("Dachablauf", key, drains, 9);
    EXPECT_EQ(drains.GetSize(), 0);
}

TEST_F(DachablaufDataTest, ManufacturerChoiceListsCatalogsWithAnySetOfTheDialog)
{
    loadTestCatalog();
    // Only a balcony set and no string table: listed as "Not Found".
    addCatalog("Balkon", "DEW_B_KAT", "RS_DEW",
               "MMD DEW_BALKON\nTABLE DIN1986.Dachablauf.Balkon\n");
    // Only the emergency balcony set, which the choice does not look for: left out.
    addCatalog("Nur Not", "DEW_N_KAT", "RS_DEW",
               "MMD DEW_NOT\nTABLE DIN1986.Dachablauf.BalkonNot\n");
    // Without material data, and of another range: left out.
    addCatalog("Leer", "DEW_E_KAT", "RS_DEW", nullptr);
    addCatalog("Heizung", "HZ_KAT", "RS_HZ", kDachablaufTestMmd);
    tvxCatalogManager::instance().reset();

    CComboBox combo;
    CString selected;
    fillManufacturerCombo("RS_DEW", "Dachablauf", selected, combo);
    ASSERT_EQ(combo.GetCount(), 2);
    std::vector<std::string> names;
    for (int k = 0; k < combo.GetCount(); ++k) {
        CString text;
        combo.GetLBText(k, text);
        names.push_back(text.str());
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Testhersteller"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Not Found"), names.end());
    // Nothing chosen before: the first entry and its key.
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(selected, *reinterpret_cast<CString*>(combo.GetItemData(0)));

    // A listed key stays chosen; an unlisted one gives way to the first entry.
    for (const char* key : {"DEW_BALKON", "DEW_TEST"}) {
        selected = key;
        fillManufacturerCombo("RS_DEW", "Dachablauf", selected, combo);
        EXPECT_EQ(selected, key);
        EXPECT_EQ(*reinterpret_cast<CString*>(combo.GetItemData(combo.GetCurSel())), key);
    }
    selected = "DEW_NOT";
    fillManufacturerCombo("RS_DEW", "Dachablauf", selected, combo);
    EXPECT_EQ(selected, *reinterpret_cast<CString*>(combo.GetItemData(0)));
    // The gravity dialog's group has no sets in these catalogues.
    selected = CString();
    fillManufacturerCombo("RS_DEW", "Freispiegel_Dachablauf", selected, combo);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_TRUE(selected.IsEmpty());
    freeManufacturerKeys(combo);
}

TEST_F(DachablaufDataTest, LineBreaksAndArticleSetTexts)
{
    EXPECT_EQ(expandLineBreaks("Dachablauf\\nDN 100"), "Dachablauf\r\nDN 100");
    EXPECT_EQ(expandLineBreaks("a\nb"), "a\nb") << "a real line break stays";

    const CString key = loadTestCatalog();
    CString text;
    EXPECT_EQ(getArticleSetText(key, 200, text), 1);
    EXPECT_EQ(text, "Ablauf mit Kiesfang und Flansch");
    text = "vorher";
    EXPECT_EQ(getArticleSetText(key, 201, text), 0) << "no set for that article";
    EXPECT_EQ(getArticleSetText(key, 0, text), 0);
    EXPECT_EQ(getArticleSetText(CString(), 200, text), 0);
    EXPECT_EQ(text, "vorher");
}

namespace {

// A roof drain of the catalogue with its sealing and raising element (empty: none).
std::unique_ptr<DG::tSymbol> partsListDrain(const char* catalogue, const char* sealing,
                                            const char* raising, bool payload = true)
{
    auto drain = std::make_unique<DG::tSymbol>(DG::kRoofDrainSymbol, "DACHABLAUF_X",
                                               DG::Point2d(1000, 1000));
    drain->displayName = "Ablauf";
    if (payload) {
        DG::RoofDrainListValues values;
        values.qmax = 6;
        values.manufacturer = catalogue;
        values.installation = sealing;
        values.raising = raising;
        auto data = std::make_unique<DG::tRoofDrain>();
        data->xData = DG::makeRoofDrainList(values);
        drain->data = std::move(data);
    }
    return drain;
}

} // namespace

TEST_F(DachablaufDataTest, ArticleSetMembersComeFromTheSetGroupsUnderTheNode)
{
    addCatalog("Liste", "DEW_LISTE_KAT", "RS_DEW", kPartsListMmd);
    ASSERT_EQ(tvxCatalogManager::instance().ensureMMDLoaded(CString("DEW_LISTE_KAT"), "RS_DEW"),
              "DEW_LISTE");
    struct Case {
        const char* catalogue;
        const char* name;
        bool found;
        std::vector<int> members;
    };
    for (const Case& c :
         {Case{"DEW_LISTE", "SEAL_FL", true, {600, 601}},
          Case{"DEW_LISTE", "RAISE_1", true, {602, 601}}, Case{"DEW_LISTE", "SEAL_OHNE", true, {}},
          Case{"DEW_LISTE", "UNBEKANNT", false, {}}, Case{"DEW_FEHLT", "SEAL_FL", false, {}}}) {
        SCOPED_TRACE(std::string(c.catalogue) + " " + c.name);
        std::vector<int> members;
        EXPECT_EQ(getArticleSetMembers(c.catalogue, c.name, members), c.found);
        EXPECT_EQ(members, c.members);
    }
}

TEST_F(DachablaufDataTest, PartsListCountsTheSetsOfEveryDrainOfBothSystemsAndNets)
{
    // Nothing is loaded beforehand: building the list loads the drain catalogues itself.
    addCatalog("Liste", "DEW_LISTE_KAT", "RS_DEW", kPartsListMmd);
    CDgFiler doc;
    doc.actDrainageType = 0;
    doc.actNetType = 0;
    // Two drains of the same sealing, one with a raising element; a third of that sealing in the
    // emergency net of the other system; one without its drain data; and drains whose sealing
    // has no set, whose sealing or catalogue is unknown: they add nothing.
    doc.systems[0].nets[0].entities.push_back(partsListDrain("DEW_LISTE", "SEAL_FL", ""));
    doc.systems[0].nets[0].entities.push_back(partsListDrain("DEW_LISTE", "SEAL_FL", "RAISE_1"));
    doc.systems[1].nets[1].entities.push_back(partsListDrain("DEW_LISTE", "SEAL_FL", "0"));
    doc.systems[0].nets[1].entities.push_back(partsListDrain("DEW_LISTE", "SEAL_FL", "", false));
    doc.systems[1].nets[0].entities.push_back(partsListDrain("DEW_LISTE", "SEAL_OHNE", ""));
    doc.systems[1].nets[0].entities.push_back(partsListDrain("DEW_LISTE", "XYZ", "RAISE_1"));
    doc.systems[1].nets[0].entities.push_back(partsListDrain("DEW_FEHLT", "SEAL_FL", ""));

    CDgPrintView view;
    view.buildPartsList(doc);
    const CDataTree& data = view.printData();
    ASSERT_EQ(data.GetChildCount(), 1);
    const CDataTree* page = data.GetChild(0);
    EXPECT_EQ(page->GetValue("THEMA"), "Planung");
    ASSERT_EQ(page->GetChildCount(), 1);
    const CDataTree* list = page->GetChild(0);
    // In the order the article numbers were first counted; the raising element of the drain
    // with an unknown sealing still counts.
    struct Row {
        const char* quantity;
        const char* number;
        const char* text;
    };
    const std::vector<Row> rows = {{"3", "ZB!2", "Klemmflansch"},
                                   {"5", "ZB!1", "Kiesfang"},
                                   {"2", "ZB!3", "Aufstockelement 100 mm"}};
    ASSERT_EQ(list->GetChildCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < list->GetChildCount(); ++i) {
        SCOPED_TRACE(i);
        const CDataTree* row = list->GetChild(i);
        ASSERT_EQ(row->GetValues().size(), 3u);
        EXPECT_EQ(row->GetValues()[0].first, "QUANTITY");
        EXPECT_EQ(row->GetValues()[0].second, rows[std::size_t(i)].quantity);
        EXPECT_EQ(row->GetValues()[1].first, "ARTNR");
        EXPECT_EQ(row->GetValues()[1].second, rows[std::size_t(i)].number);
        EXPECT_EQ(row->GetValues()[2].first, "TEXT");
        EXPECT_EQ(row->GetValues()[2].second, rows[std::size_t(i)].text);
    }

    // A document without drains: the head and an empty list.
    CDgPrintView empty;
    empty.buildPartsList(CDgFiler());
    ASSERT_EQ(empty.printData().GetChildCount(), 1);
    ASSERT_EQ(empty.printData().GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(empty.printData().GetChild(0)->GetChild(0)->GetChildCount(), 0);
}
