// The drawing's radiator catalogue: stored selections confirmed against the installed catalogues
// of "RS_HZ", the fallbacks to the default and then to the user catalogue, the Marlo edition's
// own catalogues; and the material-data files the catalogues bring.
#include "RadiatorFixture.h"

#include "plantools/equipment/RadiatorCatalog.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "platform/matlib/MatData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Resolves the drawing's radiator catalogue against throwaway catalogue folders, and reads
// material data from short literal texts. The fixture points the catalogue manager at its own
// temporary folder; catalogue() fills that folder, and checkRadiatorCatalogFor then settles
// radiatorCatalogKey and radiatorCatalogName from what it finds there. These two globals, the
// manager and the loaded material data outlive a single test, so they are reset between steps and
// again in the destructor. The last test does without the fixture: it parses text directly, then
// reads the same text through the library from a file.
class RadiatorCatalogTest : public RadiatorDrawingTest {
protected:
    RadiatorCatalogTest()
    {
        // Process id and object address together keep the folder apart from those of test
        // processes running in parallel.
        m_folder =
            fs::temp_directory_path() / ("tvx-radcat-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(m_folder);
        // Must be read before setCatalogFolder replaces it, since the destructor hands this value
        // back.
        m_savedFolder = tvxCatalogManager::instance().catalogFolder();
        tvxCatalogManager::instance().setCatalogFolder(CString(m_folder.string() + "/"));
        matlib::resetMatData();
        m_savedKey = radiatorCatalogKey;
        radiatorCatalogKey = CString();
        radiatorCatalogName = CString();
    }
    ~RadiatorCatalogTest() override
    {
        tvxCatalogManager::instance().setCatalogFolder(m_savedFolder);
        matlib::resetMatData();
        radiatorCatalogKey = m_savedKey;
        radiatorCatalogName = CString();
        // With an error code a failed removal is ignored; the throwing overload would end the
        // program if it threw from a destructor.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // A catalogue of the range whose material data names the set (no file when empty).
    void catalogue(const std::string& id, const std::string& set,
                   const std::string& range = "RS_HZ")
    {
        const fs::path dir = m_folder / id;
        fs::create_directories(dir);
        // Each unnamed stream closes at the end of its statement, so the files are complete before
        // the manager is reset. Folder id and set name are separate: catalogue("KERMI",
        // "KERMI_HZ") writes KEY=KERMI but "MMD KERMI_HZ", and the selection tests compare the set
        // name.
        std::ofstream(dir / "Katalog.infx")
            << "<Katalog>\n\tKEY=" << id << "\n\tTYP=" << range << "\n\tMMD=data.mmd\n</Katalog>\n";
        if (!set.empty())
            std::ofstream(dir / "data.mmd") << "MMD " << set << "\nTABLE Heizung\nROW a|b\n";
        tvxCatalogManager::instance().reset();
    }

    fs::path m_folder;
    CString m_savedFolder;
    CString m_savedKey;
};

} // namespace

TEST_F(RadiatorCatalogTest, DrawingWithoutSelectionTakesTheDefaultElseTheUserCatalogue)
{
    catalogue("RN_USER", "USER");
    loadRadiatorCatalogSelection();
    EXPECT_TRUE(radiatorCatalogName.IsEmpty());
    // No default catalogue installed: the user catalogue, registered in the drawing.
    ASSERT_TRUE(checkRadiatorCatalogFor(false));
    EXPECT_EQ(radiatorCatalogKey, "THEIZSTL");
    EXPECT_EQ(radiatorCatalogName, "USER");
    EXPECT_TRUE(database.isAppRegistered("THEIZSTL"));

    // With the default installed, a drawing without a selection gets it.
    catalogue(defaultCatalogId.str(), defaultRadiatorCatalogName.str());
    // Data and selection are both cleared, otherwise the "USER" result of the first step would
    // count as the stored selection.
    matlib::resetMatData();
    radiatorCatalogKey = CString();
    radiatorCatalogName = CString();
    ASSERT_TRUE(checkRadiatorCatalogFor(false));
    EXPECT_EQ(radiatorCatalogKey, defaultRadiatorCatalogKey);
    EXPECT_EQ(radiatorCatalogName, defaultRadiatorCatalogName);

    // Stored and read back with the drawing.
    saveRadiatorCatalogSelection();
    // Only the key is emptied, so the value expected below has to come from the drawing.
    radiatorCatalogKey = CString();
    loadRadiatorCatalogSelection();
    EXPECT_EQ(radiatorCatalogKey, defaultRadiatorCatalogKey);
}

TEST_F(RadiatorCatalogTest, StoredCatalogIsConfirmedOrFallsBack)
{
    const struct {
        const char* stored;
        bool marlo;
        const char* expected;
    } cases[] = {
        {"KERMI_HZ", false, "KERMI_HZ"},  // installed: kept
        {"KERMI_HZ", true, "TVXHEIZUNG"}, // Marlo edition: only MARLO_ catalogues count
        {"MARLO_HZ", true, "MARLO_HZ"},   //
        {"GONE_HZ", false, "TVXHEIZUNG"}, // no longer installed: the default
        {"USER", false, "USER"},          // the user catalogue loads as "USER"
    };
    // Every case writes the same four catalogues over the previous ones, so only the stored name
    // and the edition differ. The default serves the Marlo edition too, although its name lacks
    // the MARLO_ prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        catalogue("KERMI", "KERMI_HZ");
        catalogue("MARLO_1", "MARLO_HZ");
        catalogue("RN_USER", "USER");
        catalogue(defaultCatalogId.str(), defaultRadiatorCatalogName.str());
        matlib::resetMatData();
        radiatorCatalogKey = "STL";
        radiatorCatalogName = c.stored;
        ASSERT_TRUE(checkRadiatorCatalogFor(c.marlo));
        EXPECT_EQ(radiatorCatalogName, c.expected);
    }
    // Neither the stored nor the default nor the user catalogue loads: no catalogue at all.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // The folder was emptied without catalogue(), which otherwise does this reset.
    tvxCatalogManager::instance().reset();
    matlib::resetMatData();
    radiatorCatalogName = "KERMI_HZ";
    EXPECT_FALSE(checkRadiatorCatalogFor(false));
}

TEST_F(RadiatorCatalogTest, CatalogueOfAnotherRangeGivesNoMaterialData)
{
    catalogue("TW_1", "TRINKWASSER", "RS_TW");
    std::vector<const tvxCatalogInfo*> list;
    tvxCatalogManager::instance().getCatalogList(list, nullptr, "RS_HZ");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(tvxCatalogManager::instance().ensureMMDLoaded("TW_1", "RS_HZ"), "");
    // The same id with its own range yields the set, so the empty result above comes from the
    // range and not from an unreadable file.
    EXPECT_EQ(tvxCatalogManager::instance().ensureMMDLoaded("TW_1", "RS_TW"), "TRINKWASSER");
}

TEST(MaterialDataFile, TablesRowsKeysAndStringTable)
{
    matlib::MatData data;
    std::string error;
    ASSERT_TRUE(matlib::parseMatData("MMD SET\nTABLE Heizung\nCAPTION Kermi\nROW K1|22;33|600|\n"
                                     "TABLE Typen Heizung\nROW x\nTABLE StringTable\n"
                                     "ROW HERSTELLERNAME|Kermi GmbH\n",
                                     data, &error))
        << error;
    EXPECT_EQ(data.name, "SET");
    ASSERT_EQ(data.tables.size(), 3u);
    EXPECT_EQ(data.tables[1].parent, "Heizung");

    const struct {
        const char* text;
        const char* why;
    } broken[] = {
        {"TABLE T\n", "no set name"},
        {"MMD A\nROW x\n", "a row outside a table"},
        {"MMD A\nTABLE T P\n", "a parent not defined before"},
        {"MMD A\nMMD B\n", "two names"},
        {"MMD A\nWHAT\n", "an unknown line"},
    };
    for (const auto& b : broken) {
        matlib::MatData out;
        EXPECT_FALSE(matlib::parseMatData(b.text, out)) << b.why;
        // A failed parse leaves no partial result: in "MMD A\nROW x\n" the name is read before the
        // error, yet it must not remain.
        EXPECT_TRUE(out.name.empty()) << b.why;
    }

    // Read through the library once the file is kept and selected.
    const fs::path file = fs::temp_directory_path() / "tvx-matlib-test.mmd";
    std::ofstream(file) << "MMD SET\nTABLE Heizung\nCAPTION Kermi\nROW K1|22;33|600|\n"
                           "TABLE Typen Heizung\nROW x\nTABLE StringTable\n"
                           "ROW HERSTELLERNAME|Kermi GmbH\n";
    matlib::resetMatData();
    ASSERT_EQ(matlib::openMatDataFile(CString(file.string())), 0);
    // The set is stored as "SET", so selection ignores case.
    ASSERT_EQ(matlib::selectMatData("set"), 0);
    const matlib::Table* table = nullptr;
    ASSERT_EQ(matlib::findTable("Heizung", nullptr, table), matlib::kOk);
    EXPECT_EQ(matlib::tableCaption(*table), "Kermi");
    const int row = matlib::firstRow(*table);
    int number = 0;
    // The value's index comes before the column, both from 0: in "K1|22;33|600|" column 1 holds
    // "22;33", whose value 1 is 33.
    EXPECT_EQ(matlib::readInt(*table, row, 1, 1, number), matlib::kOk);
    EXPECT_EQ(number, 33);
    double real = 0;
    EXPECT_EQ(matlib::readReal(*table, row, 0, 2, real), matlib::kOk);
    EXPECT_DOUBLE_EQ(real, 600);
    CString key;
    // The closing bar of the row opens an empty column 3, which is reported differently from
    // column 9, which does not exist.
    EXPECT_EQ(matlib::readKey(*table, row, 0, 3, key), matlib::kEmptyKey);
    EXPECT_EQ(matlib::readKey(*table, row, 0, 9, key), matlib::kMissing);
    EXPECT_EQ(matlib::nextRow(*table, row), -1);
    const matlib::Table* child = nullptr;
    EXPECT_EQ(matlib::findTable("Typen", table, child), matlib::kOk);
    // A child table is found only through its parent; a null parent searches the top level.
    EXPECT_EQ(matlib::findTable("Typen", nullptr, child), matlib::kMissing);
    EXPECT_EQ(matlib::stringTableText(matlib::stringTableRow("HERSTELLERNAME")), "Kermi GmbH");
    EXPECT_EQ(matlib::dataFolder(), CString(file.parent_path().string() + "/"));
    matlib::resetMatData();
    fs::remove(file);
}
