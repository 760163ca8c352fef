// The installation types of potable water: the list read from a catalogue's material data, the
// editions without catalogues, a stored key that is gone, the catalogue menu and the follow-up
// of the manufacturer.
#include "plantools/app/Einbauart.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include "platform/basekit/Edition.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tests the installation type list against two small catalogues written to a temporary folder.
// Each test puts the catalogue id and type key into the settings store, loads the list, fills a
// combo box from it and checks the selection and what was written back. Settings have to be in
// place before the load, because the load reads them. The catalogue folder, the material data, the
// loaded list and the edition are shared by the whole process, so the fixture sets them up before
// a test and resets them after it.
class EinbauartTest : public StoreHostFixture {
protected:
    EinbauartTest() : StoreHostFixture("tvx_einbauart") {}

    void SetUp() override
    {
        // The store used below comes from the base fixture, so a fatal failure there must end this
        // set-up too.
        ASSERT_NO_FATAL_FAILURE(StoreHostFixture::SetUp());
        // Process id and object address together keep test processes running side by side out of
        // each other's folder.
        m_folder =
            fs::temp_directory_path() / ("tvx-einbauart-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(m_folder);
        m_savedFolder = catalogkit::tvxCatalogManager::instance().catalogFolder();
        catalogkit::tvxCatalogManager::instance().setCatalogFolder(
            CString((m_folder.string() + "/").c_str()));
        // Material data and list may still hold what an earlier test loaded, so both are emptied
        // before the new folder is read.
        matlib::resetMatData();
        clearEinbauartList();
        Edition::ReadFromString("TARVEX:Professional19");
        m_store->make("EINBAUART_KZL", CString(""), 0);
        m_store->make("EINBAUART_CATALOGID", CString(""), 5);
        m_store->make("HERSTELLER_KATALOG1988", CString(""), 2);
        m_store->make("HERSTELLER_DIN1988", CString(""), 2);
        // Two manufacturers; the second lists one key twice.
        catalogue("TW_A", "WERK_A", "|Vorwand|VW\nROW Einbauart1|Unterputz|UP\n", "Werk A");
        catalogue("TW_B", "WERK_B",
                  "|Aufputz|AP\nROW Einbauart1|Aufputz, zweiter Text|AP\n"
                  "ROW Einbauart2|Schacht|SCH\n",
                  "Werk B");
    }
    // Undoes the set-up in reverse: the list and the folder setting go first, then the files, and
    // the base fixture, which provides the store, comes last.
    void TearDown() override
    {
        clearEinbauartList();
        catalogkit::tvxCatalogManager::instance().setCatalogFolder(m_savedFolder);
        matlib::resetMatData();
        Edition::ReadFromString("TARVEX:Professional19");
        // With an error code the removal reports a failure instead of throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        StoreHostFixture::TearDown();
    }

    // The types text is put straight behind "ROW Einbauart0", so it must begin with a bar, bring
    // its further rows itself and end with a line break. For TW_A this gives the rows Einbauart0
    // with Vorwand and VW, and Einbauart1 with Unterputz and UP.
    void catalogue(const std::string& id, const std::string& set, const std::string& types,
                   const std::string& maker)
    {
        const fs::path dir = m_folder / id;
        fs::create_directories(dir);
        std::ofstream(dir / "Katalog.infx")
            << "<Katalog>\n\tKEY=" << id << "\n\tTYP=RS_TW\n\tNAME=" << id
            << "\n\tMMD=data.mmd\n</Katalog>\n";
        std::ofstream(dir / "data.mmd")
            << "MMD " << set << "\nTABLE DIN1988.Texte\nROW Einbauart0" << types
            << "TABLE StringTable\nROW HERSTELLERNAME|" << maker << "\n";
    }

    // Returns the entries in the order shown, the none entry included, so catalogue types start at
    // index 1.
    static std::vector<std::string> items(const CComboBox& combo)
    {
        std::vector<std::string> found;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            found.push_back(text.str());
        }
        return found;
    }

    fs::path m_folder;
    CString m_savedFolder;
};

} // namespace

TEST_F(EinbauartTest, TheCataloguesTypesFillTheListAndAKeyComesOnce)
{
    m_store->set("EINBAUART_CATALOGID", CString("TW_B"), 0);
    m_store->set("EINBAUART_KZL", CString("SCH"), 0);
    loadEinbauartList();
    CComboBox combo;
    fillEinbauartCombo(combo);
    // TW_B has three rows but AP occurs twice. The first text for a key wins, so "Aufputz, zweiter
    // Text" is missing and Schacht moves up to index 2.
    EXPECT_EQ(items(combo),
              (std::vector<std::string>{getEinbauartNoneText().str(), "Aufputz", "Schacht"}));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(getSelectedEinbauartKey(), CString("SCH"));
    EXPECT_EQ(loadedEinbauartManufacturer(), CString("WERK_B"));
    // The none entry and no choice give no key.
    combo.SetCurSel(0);
    // The none entry is a valid choice in the box, yet it returns 0 and leaves an empty key.
    EXPECT_EQ(storeEinbauartSelection(combo), 0);
    EXPECT_EQ(getSelectedEinbauartKey(), CString());
}

TEST_F(EinbauartTest, OtherEditionsAndGoneKeysFallBackToTheNoneEntryQuietly)
{
    m_store->set("EINBAUART_CATALOGID", CString("TW_A"), 0);
    m_store->set("EINBAUART_KZL", CString("UP"), 0);
    for (const char* edition : {"HYDROLUX:Basis12", "Aquaterm:Planer19"}) {
        Edition::ReadFromString(edition);
        loadEinbauartList();
        CComboBox combo;
        fillEinbauartCombo(combo);
        // Aquaterm (edition value 2) has the catalogues, Hydrolux only the none entry.
        EXPECT_EQ(combo.GetCount(), std::string(edition)[0] == 'A' ? 3 : 1) << edition;
    }
    // A stored key the catalogue no longer has: the none entry, written back without marking
    // the drawing modified.
    Edition::ReadFromString("TARVEX:Professional19");
    m_store->set("EINBAUART_KZL", CString("GONE"), 0);
    // Reset after the settings are written, so the count checked at the end can only come from
    // loading the list.
    m_db->setDbmod(0);
    loadEinbauartList();
    EXPECT_EQ(selectedEinbauartIndex(), 0);
    // The store holds a marker text for no type, whereas the selected key reads as empty.
    EXPECT_EQ(m_store->getString("EINBAUART_KZL", 2), CString("_NONE_"));
    EXPECT_EQ(m_db->dbmod(), 0);
}

TEST_F(EinbauartTest, TheMenuSwitchesTheCatalogueAndWritesTheManufacturer)
{
    m_store->set("EINBAUART_CATALOGID", CString("TW_A"), 0);
    loadEinbauartList();
    CComboBox combo;
    fillEinbauartCombo(combo);
    ASSERT_EQ(combo.GetCount(), 3);
    // Menu entries are numbered in the catalogues' order: 1 is TW_B.
    host::editor::editor().commandLine().appendScript({"1"}, "test");
    // Takes its answer from the script queued just before; the input has to be waiting when the
    // menu asks.
    chooseEinbauartCatalog(combo);
    EXPECT_EQ(m_store->getString("EINBAUART_CATALOGID", 2), CString("TW_B"));
    EXPECT_EQ(items(combo).size(), 3u);
    // Both catalogues fill three entries, so the count alone would not show the switch; under TW_A
    // this entry is "Vorwand".
    EXPECT_EQ(items(combo)[1], "Aufputz");
    // Two names are written: the set name from the head of the material data, and the readable
    // maker's name from its string table.
    EXPECT_EQ(m_store->getString("HERSTELLER_KATALOG1988", 2), CString("WERK_B"));
    EXPECT_EQ(m_store->getString("HERSTELLER_DIN1988", 2), CString("Werk B"));
    EXPECT_TRUE(einbauartFollowsManufacturer());

    // Another drawing follows manufacturer A: the list goes back to A's catalogue.
    m_store->set("HERSTELLER_KATALOG1988", CString("WERK_A"), 2);
    // The stored catalogue is still TW_B here. Loading sees that the manufacturer is now WERK_A,
    // moves to the catalogue of that maker and writes its id back to the store.
    loadEinbauartList();
    EXPECT_EQ(loadedEinbauartCatalog(), CString("TW_A"));
    EXPECT_EQ(m_store->getString("EINBAUART_CATALOGID", 2), CString("TW_A"));
    // Index 0 is the none entry and 1 is VW, which puts UP at 2.
    EXPECT_EQ(einbauartKeyAt(2), CString("UP"));
}
