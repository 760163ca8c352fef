// Start-up environment: edition, registry values, language filter, region and localized files.
#include "platform/basekit/CLangFilter.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/Edition.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/Registry.h"
#include "tests/platform/basekit/OwnRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every test here works on a registry file of its own, never the user's.
class EnvironmentTest : public ::testing::Test {
protected:
    // The variable is cleared first because a value from the calling shell would change the
    // registry names under test. The key set here is the one getRegistryKey builds on.
    void SetUp() override
    {
        unsetenv("TARVEX_WORKSPACE");
        CRegUtil::setRegistryKey("Tarvex", "bootdeck_2k8x64");
    }
    // Environment variables belong to the process, so one set by a test would reach the next.
    void TearDown() override { unsetenv("TARVEX_WORKSPACE"); }
    // The key is created before its value is set. A failed ASSERT leaves only this helper, so the
    // calling test goes on with the failure recorded.
    void setUserText(const std::string& key, const std::string& name, const std::string& value)
    {
        ASSERT_TRUE(win::registry().createKey(win::Hive::CurrentUser, key).ok());
        ASSERT_TRUE(win::registry()
                        .setValue(win::Hive::CurrentUser, key, name, win::RegValue::text(value))
                        .ok());
    }
    // Has to stay before m_dir, which is initialised from its folder.
    basekit::test::OwnRegistry m_registry;
    const fs::path m_dir = m_registry.folder();
};

TEST_F(EnvironmentTest, EditionTextIsReadOrRefusedWhole)
{
    struct Case {
        const char* text;
        bool ok;
        const char* version;
        const char* edition;
        unsigned number;
    };
    // Text before the colon is the version name; what follows splits into the edition name and its
    // trailing number. Each of the three parts is required, and a second colon spoils the text.
    const Case cases[] = {
        {"TARVEX:Professional19", true, "TARVEX", "Professional", 19},
        {"Hersteller A:Sanitaer12", true, "Hersteller A", "Sanitaer", 12},
        {"TARVEX:Basis20:x", false, "", "", 0},
        {"TARVEX:Professional", false, "", "", 0},
        {"TARVEX:19", false, "", "", 0},
        {":Professional19", false, "", "", 0},
        {"Professional19", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from a known edition, so a refused text must leave all three old
        // parts, Vorher, Alt and 7, and not a mixture.
        ASSERT_TRUE(Edition::ReadFromString("Vorher:Alt7"));
        EXPECT_EQ(Edition::ReadFromString(c.text), c.ok);
        EXPECT_EQ(Edition::GetVersionName(), c.ok ? c.version : "Vorher");
        EXPECT_EQ(Edition::GetEditionName(), c.ok ? c.edition : "Alt");
        EXPECT_EQ(Edition::GetVersionNr(), c.ok ? c.number : 7u);
    }
    ASSERT_TRUE(Edition::ReadFromString("TARVEX:Professional19"));
    EXPECT_TRUE(Edition::Is("professional"));
    EXPECT_FALSE(Edition::Is("Basis"));
}

TEST_F(EnvironmentTest, EditionFromRegistryWithWorkspaceSuffix)
{
    ASSERT_TRUE(Edition::ReadFromString("Vorher:Alt7"));
    // No such value is stored yet, so loading fails and the edition set above stays.
    EXPECT_FALSE(Edition::LoadFromRegistry(Edition::AddWorkspaceSuffix("QXEdition19")));
    EXPECT_EQ(Edition::GetEditionName(), "Alt");

    setenv("TARVEX_WORKSPACE", "Projekt2", 1);
    EXPECT_EQ(Edition::AddWorkspaceSuffix("QXEdition19"), "QXEdition19_Projekt2");
    setUserText(Edition::kRegistryKey, "QXEdition19_Projekt2", "TARVEX:Basis19");
    // This value under the plain name is a decoy: if the suffix were ignored, the edition would
    // come out as Falsch.
    setUserText(Edition::kRegistryKey, "QXEdition19", "TARVEX:Falsch19");
    EXPECT_TRUE(Edition::LoadFromRegistry(Edition::AddWorkspaceSuffix("QXEdition19")));
    EXPECT_EQ(Edition::GetEditionName(), "Basis");
}

TEST_F(EnvironmentTest, LanguagesFromTheEnvKeyOrTheDefault)
{
    CString language = "unverändert";
    // The result says whether a stored value was found. The flag decides only what happens
    // otherwise: false leaves the text alone, true fills in DEU, and both calls still return
    // false.
    EXPECT_FALSE(CRegUtil::getLanguage(language, false));
    EXPECT_EQ(language, "unverändert");
    EXPECT_FALSE(CRegUtil::getLanguage(language, true));
    EXPECT_EQ(language, "DEU");

    setUserText("Software\\Tarvex\\Env", "Language", "ENU");
    setUserText("Software\\Tarvex\\Env", "PrintLanguage", "FRA");
    EXPECT_TRUE(CRegUtil::getLanguage(language, true));
    EXPECT_EQ(language, "ENU");
    EXPECT_TRUE(CRegUtil::getPrintLanguage(language, true));
    EXPECT_EQ(language, "FRA");
}

TEST_F(EnvironmentTest, UserValuesRoundTrip)
{
    // The path is put together from the two parts given to setRegistryKey in SetUp.
    const CString key = CRegUtil::getRegistryKey() + "\\Dialogs";
    EXPECT_EQ(key, "Software\\Tarvex\\bootdeck_2k8x64\\Dialogs");
    EXPECT_EQ(CRegUtil::GetProfileStringCurUser(key, "CDlgX_WndPos", "leer"), "leer");
    EXPECT_EQ(CRegUtil::GetProfileIntCurUser(key, "Zahl", -5), -5);
    ASSERT_TRUE(CRegUtil::WriteProfileStringCurUser(key, "CDlgX_WndPos", "10,20,300,200"));
    // A negative number has to come back with its sign; the default -5 differs from -3, so a
    // failed read would be noticed.
    ASSERT_TRUE(CRegUtil::WriteProfileIntCurUser(key, "Zahl", -3));
    EXPECT_EQ(CRegUtil::GetProfileStringCurUser(key, "CDlgX_WndPos"), "10,20,300,200");
    EXPECT_EQ(CRegUtil::GetProfileIntCurUser(key, "Zahl"), -3);
    // A value of another type is no text.
    EXPECT_EQ(CRegUtil::GetProfileStringCurUser(key, "Zahl", "d"), "d");
}

TEST_F(EnvironmentTest, FilterAndCheckLanguage)
{
    const fs::path file = m_dir / "filter.ppx";
    // The outer lists apply to editions without a block of their own. The Professional block
    // carries its own lists.
    std::ofstream(file) << "<Filter>\n"
                           "\tLanguages=DEU:ENU\n"
                           "\tRegions=DEU:AUT:CHE\n"
                           "\t<Professional>\n"
                           "\t\tLanguages=FRA:DEU\n"
                           "\t\tRegions=CHE\n"
                           "\t</Professional>\n"
                           "</Filter>\n";
    CLangFilter& filter = CLangFilter::GetInstance();
    // The block's list replaces the outer one instead of adding to it: CHE is allowed, but DEU,
    // listed only outside, is not.
    ASSERT_TRUE(filter.Init(file.c_str(), "Professional"));
    EXPECT_TRUE(filter.HasRegion("CHE"));
    EXPECT_FALSE(filter.HasRegion("DEU"));

    struct Case {
        const char* language;
        bool kept;
        const char* after;
    };
    // A refused language is replaced by the first in the edition's list, here FRA. An accepted one
    // keeps its spelling, so "fra" stays in lower case.
    const Case cases[] = {
        {"DEU", true, "DEU"}, {"fra", true, "fra"}, {"RUS", false, "FRA"}, {"", false, "FRA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        CString language = c.language;
        EXPECT_EQ(CheckLanguage(language, 0), c.kept);
        EXPECT_EQ(language, c.after);
    }

    // The filter is a single shared instance, and Init replaces what it held. Basis has no block,
    // so the outer list counts and a refused FRA becomes DEU, its first entry.
    ASSERT_TRUE(filter.Init(file.c_str(), "Basis"));
    EXPECT_TRUE(filter.HasRegion("AUT"));
    CString language = "FRA";
    EXPECT_FALSE(CheckLanguage(language, 1));
    EXPECT_EQ(language, "DEU");

    // A failed Init drops the earlier lists. With nothing to filter by, even the unknown language
    // XYZ is then accepted.
    EXPECT_FALSE(filter.Init((m_dir / "fehlt.ppx").c_str(), "Basis"));
    EXPECT_TRUE(filter.GetRegionAbbrList().empty());
    language = "XYZ";
    EXPECT_TRUE(CheckLanguage(language, 0));
}

TEST_F(EnvironmentTest, RegionAndLocalizedFiles)
{
    // The region is picked up in init, with DEU when none is stored. After the registry value
    // changes, init has to run again.
    CLocalizer::instance().init(m_dir.c_str());
    EXPECT_EQ(CLocalizer::GetMyRegionsToken(), "DEU");
    setUserText("Software\\Tarvex\\Env", "Region", "CHE");
    CLocalizer::instance().init(m_dir.c_str());
    EXPECT_EQ(CLocalizer::GetMyRegionsToken(), "CHE");

    const fs::path data = m_dir / "Data" / "bootdeck";
    fs::create_directories(data / "CHE");
    fs::create_directories(data / "Marke" / "CHE");
    // The file is empty; its existence is enough for the lookups here.
    std::ofstream(data / "Splash.png") << "";
    const std::string plain = (data / "Splash.png").string();
    // The CHE folder exists but has no such file yet, so the plain path comes back unchanged.
    EXPECT_EQ(CLocalizer::GetLocalizedFile(plain.c_str(), 0), plain);
    std::ofstream(data / "CHE" / "Splash.png") << "";
    EXPECT_EQ(CLocalizer::GetLocalizedFile(plain.c_str(), 0),
              (data / "CHE" / "Splash.png").string());
    // The lookup prefers Marke/CHE, but that folder is still empty and the plain region file is
    // taken. Once the file exists there, it wins.
    EXPECT_EQ(CLocalizer::GetLocalizedFileEx(plain.c_str(), 0, 1, 0, 1, "Marke"),
              (data / "CHE" / "Splash.png").string());
    std::ofstream(data / "Marke" / "CHE" / "Splash.png") << "";
    EXPECT_EQ(CLocalizer::GetLocalizedFileEx(plain.c_str(), 0, 1, 0, 1, "Marke"),
              (data / "Marke" / "CHE" / "Splash.png").string());

    // No DEU folder was created, so the lookup returns to the plain path.
    ASSERT_TRUE(CLocalizer::changeRegionTo("DEU", false));
    EXPECT_EQ(CLocalizer::GetLocalizedFile(plain.c_str(), 0), plain);
    CLocalizer::instance().init(m_dir.c_str());
    EXPECT_EQ(CLocalizer::GetMyRegionsToken(), "CHE"); // not stored: the next start keeps CHE
}

} // namespace

namespace {

// The edition choice of the base library: a list from the edition file, answered as a user
// would answer the dialog.
class EditionSelection : public EnvironmentTest {
protected:
    // The base set-up comes first because it prepares the registry key. The driver is shared by
    // the process and may hold answers from earlier tests, so it is reset before the printer is
    // installed. The printer collects lines in m_printed.
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(
            [this](std::string_view line) { m_printed.emplace_back(line); });
        ASSERT_TRUE(Edition::ReadFromString("TARVEX:Professional19"));
        std::ofstream(m_file) << "<Editionen>\n"
                                 "\t<Edition>\n\t\tName=Professional\n"
                                 "\t\tEdition=TARVEX:Professional19\n\t</Edition>\n"
                                 "\t<Edition>\n\t\tName=kaputt\n\t\tEdition=ohne Nummer\n"
                                 "\t</Edition>\n"
                                 "\t<Edition>\n\t\tName=Hydrolux CAD\n"
                                 "\t\tEdition=HYDROLUX:Hydrolux12\n\t</Edition>\n"
                                 "</Editionen>\n";
    }
    // The printer captured this fixture and must be taken out before the fixture is destroyed, or
    // a later message would write to a dead object.
    void TearDown() override
    {
        host::app::uiDriver().reset();
        host::app::uiDriver().setPrinter(nullptr);
        EnvironmentTest::TearDown();
    }
    // Queues the reply in advance, so it has to be called before the ShowSelection that uses it.
    // An empty control list presses the button and leaves the preselected entry.
    void answer(std::vector<std::pair<std::string, std::string>> controls, std::string button)
    {
        host::app::uiDriver().queueDialogAnswer(
            {"EditionSel", std::move(controls), std::move(button)});
    }
    // Gives nothing if the value is missing or isn't text, so a false result shows that no choice
    // was stored.
    std::optional<std::string> lastChoice()
    {
        auto value =
            win::registry().value(win::Hive::CurrentUser, Edition::kRegistryKey, "LastChoice");
        return value && value->isText() ? std::optional(value->bytes) : std::nullopt;
    }

    const fs::path m_file = m_dir / "Editionen.infx";
    std::vector<std::string> m_printed;
};

} // namespace

TEST_F(EditionSelection, TheChosenEditionRunsAndIsRememberedAsTheLastChoice)
{
    EXPECT_EQ(Edition::GetEditionFileName(m_dir.string() + "/").str(), m_file.string());
    // The entry is picked by its Name, while its Edition text is what gets applied and stored as
    // the last choice.
    answer({{"Editionen", "Hydrolux CAD"}}, "OK");
    ASSERT_TRUE(Edition::ShowSelection(m_file.string(), "LastChoice"));
    EXPECT_EQ(Edition::GetVersionName(), "HYDROLUX");
    EXPECT_EQ(Edition::GetEditionName(), "Hydrolux");
    EXPECT_EQ(Edition::GetVersionNr(), 12u);
    EXPECT_EQ(lastChoice(), "HYDROLUX:Hydrolux12");

    // The malformed entry is not offered, and the last choice comes first next time: OK alone
    // takes it.
    answer({}, "OK");
    // Puts the first edition back, so the result below can only come from the remembered choice.
    ASSERT_TRUE(Edition::ReadFromString("TARVEX:Professional19"));
    ASSERT_TRUE(Edition::ShowSelection(m_file.string(), "LastChoice"));
    EXPECT_EQ(Edition::GetEditionName(), "Hydrolux");
    // An answer naming an entry that isn't in the list makes the selection fail.
    answer({{"Editionen", "kaputt"}}, "OK");
    EXPECT_FALSE(Edition::ShowSelection(m_file.string(), "LastChoice"));
}

TEST_F(EditionSelection, CancelOrAnUnreadableFileChangesNothing)
{
    // An entry is marked as well, so the test shows that the button decides and not the marked
    // entry.
    answer({{"Editionen", "Hydrolux CAD"}}, "Cancel");
    EXPECT_FALSE(Edition::ShowSelection(m_file.string(), "LastChoice"));
    EXPECT_EQ(Edition::GetEditionName(), "Professional");
    EXPECT_FALSE(lastChoice());

    // Three kinds of useless content: nothing at all, well-formed text without editions, and
    // control bytes before a broken tag.
    for (const std::string text : {"", "<Rahmen>\n</Rahmen>\n", "\x01\x02<Editionen"}) {
        std::ofstream(m_file, std::ios::trunc) << text;
        // Cleared for each file, so the count of 1 means one message per attempt.
        m_printed.clear();
        EXPECT_FALSE(Edition::ShowSelection(m_file.string(), "LastChoice"));
        EXPECT_EQ(m_printed.size(), 1u) << "the user is told";
    }
    // No answer is queued for the missing file, and neither the running edition nor the stored
    // choice may change.
    EXPECT_FALSE(Edition::ShowSelection((m_dir / "fehlt.infx").string(), "LastChoice"));
    EXPECT_EQ(Edition::GetEditionName(), "Professional");
    EXPECT_FALSE(lastChoice());
}
