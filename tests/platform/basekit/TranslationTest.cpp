// Translation: tables per language, contexts, missing and malformed tables, language switches.
#include "platform/basekit/CTranslationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes tables for two languages, one file per module in a folder per language. The manager is a
// single instance for the whole process, so it is cleared before and after each test to keep
// modules from leaking into the next.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("basekit_tr_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "ENU");
        fs::create_directories(m_dir / "FRA");
        // Source and translation are separated by a tab. One line ends in \r\n, and its carriage
        // return must not become part of "Floor". A line break inside a text is written as a
        // backslash and n.
        std::ofstream(m_dir / "ENU" / "bootdeck.txt")
            << "# bootdeck, English\n"
               "\n"
               "@Dialog-Titel@Etage\tStorey (title)\n"
               "Etage\tFloor\r\n"
               "Module werden geladen ...\tLoading modules ...\n"
               "Zeile\\nzwei\tLine\\ntwo\n"
               "Benutzerdefiniert\tUser-defined\n";
        // The second line has no tab and makes this table malformed, although the line before it
        // is correct.
        std::ofstream(m_dir / "FRA" / "bootdeck.txt") << "Etage\tÉtage\nkein Tabulator\n";
        manager().Clear();
        m_module = manager().AddModule("bootdeck", m_dir.c_str());
    }
    void TearDown() override
    {
        manager().Clear();
        fs::remove_all(m_dir);
    }
    static CTranslationManager& manager() { return CTranslationManager::GetInstance(); }

    fs::path m_dir;
    CTranslationModule* m_module = nullptr;
};

TEST_F(TranslationTest, TranslatesWithAndWithoutContext)
{
    manager().SetLanguage("ENU");
    struct Case {
        const char* source;
        const char* expected;
    };
    // A context is the part between two "@" at the start of the text. Where no translation is
    // found the source comes back without it, even when the context is empty as in "@@Leer".
    const Case cases[] = {
        {"@Dialog-Titel@Etage", "Storey (title)"},
        {"Etage", "Floor"},
        {"@Anderer-Ort@Etage", "Etage"}, // no translation in this context: context removed
        {"Nicht übersetzt", "Nicht übersetzt"},
        {"Zeile\nzwei", "Line\ntwo"},
        {"@kein Kontext", "@kein Kontext"}, // one "@" only is no context
        {"@@Leer", "Leer"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(m_module->TranslateText(c.source), c.expected);
    }
}

TEST_F(TranslationTest, MissingTableLeavesGermanWithoutContext)
{
    // The fixture has no folder for this language, so the German source is what remains.
    manager().SetLanguage("RUS");
    EXPECT_EQ(m_module->TranslateText("@Dialog-Titel@Etage"), "Etage");
    EXPECT_EQ(m_module->TranslateText("Module werden geladen ..."), "Module werden geladen ...");
    // Here the language folder exists but holds no table for this module. The entry "Etage" of
    // bootdeck must not be used in its place.
    CTranslationModule* other = manager().AddModule("plantools", m_dir.c_str());
    manager().SetLanguage("ENU");
    EXPECT_EQ(other->TranslateText("Etage"), "Etage");
}

TEST_F(TranslationTest, MalformedTableIsRefusedWhole)
{
    manager().SetLanguage("FRA");
    // The valid line is dropped together with the bad one, so a table is never half in use.
    EXPECT_FALSE(m_module->HasTranslation("Etage"));
    EXPECT_EQ(m_module->TranslateText("Etage"), "Etage");
}

TEST_F(TranslationTest, PrintLanguageSwitchAndReset)
{
    manager().SetLanguage("DEU");
    // As long as no print language is set, the current language stands in for it.
    EXPECT_EQ(manager().GetActualPrintLanguage(), "DEU");
    manager().SetPrintLanguage("ENU");
    EXPECT_EQ(manager().GetActualPrintLanguage(), "ENU");

    // This is how output switches for its duration: the print language becomes the current one,
    // and ResetLanguage then leads back to DEU. The text has to follow both changes.
    manager().SetLanguage(manager().GetActualPrintLanguage());
    EXPECT_EQ(m_module->TranslateText("Etage"), "Floor");
    manager().ResetLanguage();
    EXPECT_EQ(manager().GetLanguage(), "DEU");
    EXPECT_EQ(m_module->TranslateText("Etage"), "Etage");
}

TEST_F(TranslationTest, ModulesAreRegisteredOncePerName)
{
    // A second registration returns the existing module, even with another folder, so pointers
    // handed out earlier still refer to the module in use.
    EXPECT_EQ(manager().AddModule("bootdeck", "/elsewhere"), m_module);
    EXPECT_EQ(manager().GetModule("bootdeck"), m_module);
    EXPECT_EQ(manager().GetModule("fehlt"), nullptr);
}

TEST_F(TranslationTest, DataTextsGoThroughTheGivenModule)
{
    manager().SetLanguage("ENU");
    EXPECT_EQ(manager().GetDataText("Benutzerdefiniert", m_module), "User-defined");
    // Without a module there is no table to ask, yet the context is still removed from the text.
    EXPECT_EQ(manager().GetDataText("@Ctx@Benutzerdefiniert", nullptr), "Benutzerdefiniert");
}

} // namespace
