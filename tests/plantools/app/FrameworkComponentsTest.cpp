// Tests of the framework components plantools defines and the standard media and trades it marks.
#include "plantools/app/FrameworkComponents.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace plantools::app {
namespace {

namespace fs = std::filesystem;

// Tests the definition of framework components, media and trades in an empty drawing that the
// fixture makes the working one. The tests call the definition and then look the records up by key
// in that drawing. They cover the properties of the records, a second definition that must respect
// what the user changed, and designations taken from the print language. The previous working
// drawing comes back after each test.
class FrameworkComponents : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = host::db::workingDatabase();
        host::db::setWorkingDatabase(&m_db);
    }
    void TearDown() override
    {
        host::db::setWorkingDatabase(m_before);
        // The language test points this at a module it adds itself; left set, it would carry over
        // into later tests.
        translationModule() = nullptr;
    }

    // A missing record and one not in use both give false.
    static bool mediumInUse(const char* key, host::db::Database* db)
    {
        const auto record = tvxMedienManager::instance().getAtDictkuerzel(key, db);
        return record && record->isInUse();
    }

    host::db::Database m_db;
    host::db::Database* m_before = nullptr;
};

TEST_F(FrameworkComponents, ComponentsAndTheMediumOBAreDefined)
{
    defineFrameworkComponents();
    struct Row {
        const char* key;
        const char* layerKey;
        const char* designation;
        int colour;
        int lineWeight;
    };
    // Record key and layer key may differ, as with DÄMMUNG on layer key DAEMM. The legend row has
    // colour 256 and lineweight -1, both meaning by layer; the other weights are hundredths of a
    // millimetre.
    const Row rows[] = {
        {"GSCHNITT", "GSCHNITT", "Geschossschnitt", 7, 25},
        {"SYHTG", "SYHTG", "Symbole Hz/Tw/Gas", 7, 25},
        {"GERAET", "GERAET", "Geräte", 254, 25},
        {"DÄMMUNG", "DAEMM", "Dämmung", 254, 25},
        {"SCHRAFF", "SCHRAFF", "Schraffur", 7, 25},
        {"HEIZKP", "HEIZKP", "Heizkörper", 7, 25},
        {"@LEGENDE", "@LEGENDE", "Legende", 256, -1},
        {"RAUMKONT", "RAUMKONT", "Raumkonturen", 7, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto record = tvxKomponentenManager::instance().getAtDictkuerzel(row.key, &m_db);
        // The lines below read through the record, so a missing one must end the test here.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->layerKey, row.layerKey);
        EXPECT_EQ(record->designation, row.designation);
        EXPECT_EQ(record->colour, row.colour);
        EXPECT_EQ(record->lineweight, row.lineWeight);
    }
    const auto ob = tvxMedienManager::instance().getAtDictkuerzel("OB", &m_db);
    ASSERT_TRUE(ob);
    EXPECT_EQ(ob->layerKey, "OB");
}

TEST_F(FrameworkComponents, StandardMediaAndTradesAreMarkedOnlyOnce)
{
    defineFrameworkComponents();
    for (const char* key : standardMedia())
        EXPECT_TRUE(mediumInUse(key, &m_db)) << key;
    for (const char* key : standardTrades()) {
        const auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(key, &m_db);
        EXPECT_TRUE(trade && trade->isInUse()) << key;
    }

    // The user has since given up a medium: a second definition leaves the records alone.
    ASSERT_TRUE(tvxMedienManager::instance().setInUse("VL", false, &m_db).ok());
    // The records already exist in this drawing, so this run must not mark VL as in use again.
    defineFrameworkComponents();
    EXPECT_FALSE(mediumInUse("VL", &m_db));
}

TEST_F(FrameworkComponents, NamesAreMadeInThePrintLanguageAndTheLanguageComesBack)
{
    const win::test::TempDir temp;
    const fs::path& dir = temp.path();
    fs::create_directories(dir / "en");
    // The file lies in a folder named after the language and bears the module's name; a tab
    // separates the key from its translation.
    std::ofstream(dir / "en/plantools19comp.txt") << "@Komponente@Dach\tRoof\n";
    auto& translations = basekit::CTranslationManager::GetInstance();
    // Has to be set before the definition runs, since the designations are looked up through this
    // module.
    translationModule() = translations.AddModule("plantools19comp", dir.string());
    // The two languages differ on purpose: "Roof" can only come from the print language, and "de"
    // afterwards shows that the definition put the dialog language back.
    translations.SetLanguage("de");
    translations.SetPrintLanguage("en");

    defineFrameworkComponents();
    EXPECT_EQ(translations.GetLanguage(), "de");
    const auto roof = tvxKomponentenManager::instance().getAtDictkuerzel("DACH", &m_db);
    ASSERT_TRUE(roof);
    EXPECT_EQ(roof->designation, "Roof");

    // Removes the module added here from the shared manager; the tear-down then clears the pointer
    // to it.
    translations.Clear();
}

} // namespace
} // namespace plantools::app
