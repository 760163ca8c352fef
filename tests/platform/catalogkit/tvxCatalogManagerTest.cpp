// Catalogues read from their folders: groups and products, handler classes, folders of drawings,
// broken files, look-ups by article or block name and paths matched without regard to case.
#include "platform/catalogkit/tvxCatalogManager.h"

#include "platform/basekit/CNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder of its own. A test writes its catalogue files first and then
// points the manager to the folder.
class CatalogFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable buffer, and pattern holds
        // the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "tvx-catalog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        // The manager is a single instance that outlives the test, so it lets go of the folder
        // before the files are deleted.
        tvxCatalogManager::instance().setCatalogFolder(CString());
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    void write(const fs::path& relative, const std::string& text)
    {
        fs::create_directories((m_root / relative).parent_path());
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // a catalogue is read.
        std::ofstream(m_root / relative) << text;
    }
    fs::path m_root;
};

// A product class of a module: it notes the folder it was read from.
class NotingProduct : public tvxCatalogProduct {
public:
    int setFromNode(const basekit::CNode* node, const CString& folder) override
    {
        noted = folder;
        return tvxCatalogProduct::setFromNode(node, folder);
    }
    CString noted;
};

tvxCatalogProduct* createNoting()
{
    return new NotingProduct;
}
// Setting and removing the handler both pass this address, so it has to be one object that lasts
// as long as the program.
const CatalogRuntimeClass kNoting{"NotingProduct", &createNoting};

} // namespace

TEST_F(CatalogFolder, ReadsGroupsProductsAndFoldersOfDrawings)
{
    write("Eins/Katalog.infx", "<Katalog>\nKEY=EINS\nTYP=TEST\n"
                               "<GRUPPE>\nNAME=G\n"
                               "<PRODUKT>\nARTNR=100\nBLOCKNAME=B100\nKTEXT=Hundert\nBMP=100.bmp\n"
                               "</PRODUKT>\n"
                               "<PRODUKT>\nBLOCKNAME=B200\nKTEXT=Zweihundert\n</PRODUKT>\n"
                               "<PRODUKT>\nKTEXT=ohne Nummer\n</PRODUKT>\n"
                               "</GRUPPE>\n"
                               "<PRODUKT>\nARTNR=100|X\n</PRODUKT>\n"
                               "</Katalog>\n");
    write("Zwei/Katalog.infx", "<Katalog>\nKEY=ZWEI\nSCANDIR=Zeichnungen\n</Katalog>\n");
    write("Zwei/Zeichnungen/WC 1.dxf", "0\nEOF\n");
    write("Zwei/Zeichnungen/liesmich.txt", "");
    // The closing tag is missing. The catalogue must not be found below, while its two neighbours
    // still load.
    write("Kaputt/Katalog.infx", "<Katalog>\nKEY=KAPUTT\n");
    auto& manager = tvxCatalogManager::instance();
    // The handler is in place before the folder is set, so the products are read into
    // NotingProduct from the start.
    manager.setHandlerClassForNode("TEST", "PRODUKT", &kNoting);
    manager.setCatalogFolder(CString(m_root.string()));

    // The file says KEY=EINS; asking for "eins" finds it too.
    const tvxCatalogInfo* eins = manager.findCatalogInfo("eins");
    ASSERT_NE(eins, nullptr);
    EXPECT_EQ(eins->getStrRootPath(), CString((m_root / "Eins").string() + "/"));
    // Of the four PRODUKT nodes, 100, B200 and 100|X count. The one with nothing but a KTEXT does
    // not.
    ASSERT_EQ(eins->products().size(), 3u) << "a node without number or block is no product";
    tvxCatalogProduct* hundred = manager.findProduct("EINS", "100");
    ASSERT_NE(hundred, nullptr);
    auto* noting = dynamic_cast<NotingProduct*>(hundred);
    ASSERT_NE(noting, nullptr) << "read into the registered class";
    EXPECT_EQ(noting->noted, eins->getStrRootPath());
    EXPECT_EQ(hundred->getParent()->getName(), CString("G"));
    EXPECT_EQ(hundred->getRootItem()->getName(), CString("EINS"));
    EXPECT_EQ(hundred->getBmpPathName(), eins->getStrRootPath() + "100.bmp");
    // This node has no ARTNR and is found by its block name.
    EXPECT_EQ(manager.findProduct("EINS", "B200")->getKtext(), CString("Zweihundert"));

    // A product asked under another number answers with that number's texts.
    tvxCatalogProduct* suffixed = manager.findProduct("EINS", "100|X");
    ASSERT_NE(suffixed, nullptr);
    // The node of 100|X has no KTEXT of its own. Once its number is set to 100, it answers with
    // the text of product 100.
    EXPECT_TRUE(suffixed->getKtext().IsEmpty());
    suffixed->setArtNr("100");
    EXPECT_EQ(suffixed->getKtext(), CString("Hundert"));

    const tvxCatalogInfo* zwei = manager.findCatalogInfo("ZWEI");
    ASSERT_NE(zwei, nullptr);
    // The folder holds two files, of which the .dxf becomes a product, named after the file
    // without its extension. The .txt is passed over.
    ASSERT_EQ(zwei->products().size(), 1u);
    EXPECT_EQ(zwei->products()[0]->getArtNr(), CString("WC 1"));
    EXPECT_TRUE(zwei->products()[0]->isScanned());
    EXPECT_EQ(manager.findCatalogInfo("KAPUTT"), nullptr);
    EXPECT_EQ(manager.findProduct("DREI", "100"), nullptr);

    // Taking the class back forgets the products it made.
    EXPECT_TRUE(manager.removeHandlerClassForNode("TEST", "PRODUKT", &kNoting));
    // Products found earlier, such as hundred, are not used after the class is taken back; the
    // product is asked for anew. The cast also gives null if nothing is found.
    EXPECT_EQ(dynamic_cast<NotingProduct*>(manager.findProduct("EINS", "100")), nullptr);
}

TEST_F(CatalogFolder, PathsUnderACatalogMatchWithoutRegardToCase)
{
    write("Kat/MMD/Datei.prd", "x");
    const CString folder(m_root.string() + "/Kat");
    // Both parts of the path differ in case from the disk, and the backslash becomes a slash: Mmd
    // is matched to MMD, datei.PRD to Datei.prd.
    EXPECT_EQ(catalogkit::resolveCatalogPath(folder, "Mmd\\datei.PRD"),
              CString((m_root / "Kat/MMD/Datei.prd").string()));
    // Without a match the path keeps the spelling asked for. Even the folder stays Mmd, although
    // MMD exists; the separators alone are changed.
    EXPECT_EQ(catalogkit::resolveCatalogPath(folder, "Mmd\\fehlt.prd"),
              CString((m_root / "Kat").string() + "/Mmd/fehlt.prd"));
}
