// The tender file against a golden file: project data, the fixed articles converted into
// pieces, products with their supplier, texts on one line and without field separators, bytes
// in Windows-1252; a target that cannot be created or written is said and reported.
#include "tests/bathsuite/walls/WallTestDrawing.h"

#include "bathsuite/outputs/BillOfMaterials.h"

#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/catalogkit/tvxCatalogManager.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

using namespace bathsuite::outputs;

namespace {

std::string tenderRead(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first occurrence only. A missing key is a fatal failure, but it ends just this
// helper; the calling test goes on to its next statement.
void tenderReplace(std::string& text, const std::string& key, const std::string& by)
{
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at, key.size(), by);
}

} // namespace

class TenderFile : public WallTestDrawing {
protected:
    TenderFile() : WallTestDrawing("bathsuite_tender_file") {}
    void SetUp() override
    {
        // A fatal failure in the base set-up would otherwise end only that function, and the lines
        // below would run on a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(WallTestDrawing::SetUp());
        // The mode is reached through a reference to shared state, so the old value is kept here
        // and put back in TearDown; without that, later tests would run with 0.
        m_montaro = std::exchange(bathsuite::app::montaroModeRef(), 0);
        TARVEXVARS* store = bathsuite::app::vars();
        store->make_set("IW_VERKLEIDUNGSPLATTE_TYP", 0, bathsuite::app::kSaveAnyLevel);
        // Empties 24 variables, three groups of eight parts, before a few are filled below. The
        // order matters: the fields a test does not name must be empty for the output to match,
        // whatever was stored before.
        for (const char* group : {"PR", "BH", "PL"})
            for (const char* part : {"1", "2", "STR", "LKZ", "PLZ", "ORT", "TEL", "FAX"})
                store->make_set((std::string(group) + "_" + part).c_str(), CString(),
                                bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_NR", CString("P-4711"), bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_1", CString("Bad Müller"), bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_STR", CString("Hauptstraße 1"), bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_LKZ", CString("D"), bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_PLZ", CString("10115"), bathsuite::app::kSaveAnyLevel);
        store->make_set("PR_ORT", CString("Berlin"), bathsuite::app::kSaveAnyLevel);
        store->make_set("BH_1", CString("Bauherr Schmidt"), bathsuite::app::kSaveAnyLevel);
    }
    void TearDown() override
    {
        bathsuite::app::montaroModeRef() = m_montaro;
        WallTestDrawing::TearDown();
    }
    int m_montaro = 0;
    win::test::TempDir dir;
};

TEST_F(TenderFile, MatchesTheGoldenFile)
{
    basekit::CNode node("PRODUKT");
    // The article number contains ':' and '|', and the short text a line break; both must be
    // cleaned in the written file, while the product keeps them.
    node.AddLeaf("ARTNR", "45:01|A");
    node.AddLeaf("KTEXT", "WC-Modul\r\nH 1120 für Wand-WC");
    node.AddLeaf("LIEFERANT", "TALV");
    // Declared before `bom`, whose item points to it without owning it, so it is destroyed after
    // the bill of materials.
    tvxCatalogProduct wc;
    ASSERT_EQ(wc.setFromNode(&node, "/tmp/"), 1);

    CStueckliste bom;
    bom.rails.quantity = 3;
    bom.railMetres.quantity = 12.5; // 2.50 rails of 5 m
    bom.package10.quantity = 1;
    bom.connectors.quantity = 5;
    bom.joints.quantity = 2;
    bom.parallelConnectors.quantity = 1; // not written
    bom.angles.quantity = 4;
    bom.boards.quantity = 7;
    bom.boardArea.quantity = 3.0; // 2 boards of 1.5 m²
    bom.filler.quantity = 1.29;   // 0.258 packs: one whole pack
    bom.screws.quantity = 138;
    bom.mountingSets.quantity = 3;
    auto product = std::make_unique<CStueckliste::tItem>();
    product->quantity = 2;
    product->unit = "Stck";
    product->product = &wc;
    // The list takes ownership; `product` is null after the move and must not be used again.
    bom.items.push_back(std::move(product));
    // An item without a catalogue product: its text comes from `name`, here with an umlaut-free
    // line break and a colon inside.
    auto plain = std::make_unique<CStueckliste::tItem>();
    plain->quantity = 1;
    plain->unit = "Stck";
    plain->name = "Sonderteil: Maß 3\nzweite Zeile";
    bom.items.push_back(std::move(plain));

    const std::filesystem::path file = dir.path() / "Stueckliste.asd";
    ASSERT_TRUE(bom.writeAsd(CString(file.string())));

    // The golden file holds placeholders for the two values that differ from run to run, the date
    // and the target path; they are filled in before the comparison.
    std::string expected = tenderRead(TVX_SOURCE_DIR "/tests/fixtures/bathsuite/Stueckliste.asd");
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    // The expected date is the UTC one, so the written date has to be UTC as well, or the two
    // would differ around midnight.
    gmtime_r(&now, &date);
    char today[32];
    // Months count from 0 and years from 1900, so tm_mon 2 and tm_year 124 on day 5 give
    // "05.03.2024".
    std::snprintf(today, sizeof today, "%02d.%02d.%04d", date.tm_mday, date.tm_mon + 1,
                  date.tm_year + 1900);
    tenderReplace(expected, "{DATUM}", today);
    tenderReplace(expected, "{DATEI}", file.string());
    // A comparison of raw bytes, so line ends and the character encoding count as much as the
    // text.
    EXPECT_EQ(tenderRead(file), expected);
}

TEST_F(TenderFile, OnlyAParallelConnectorStillGivesEverySection)
{
    CStueckliste bom;
    // Parallel connectors are not written as a position, so the positions section comes out empty;
    // the call must still succeed and write the closing marks in their order.
    bom.parallelConnectors.quantity = 1;
    const std::filesystem::path file = dir.path() / "leer.asd";
    ASSERT_TRUE(bom.writeAsd(CString(file.string())));
    const std::string text = tenderRead(file);
    EXPECT_NE(text.find("[POSITIONEN]\r\n[ENDE_POSITIONEN]\r\n[ENDE_TITEL]\r\n[ENDE_GEWERK]\r\n"
                        "[ENDE_LOS]\r\n"),
              std::string::npos)
        << text;
    // Anchored at position 0: the file must begin with the version line, followed by the project
    // number set in SetUp.
    EXPECT_EQ(text.rfind("VERSION 2.0\r\n[PROJEKTDATEN]\r\nP-4711\r\n", 0), 0u);
}

TEST_F(TenderFile, ATargetThatCannotBeWrittenIsSaidAndReported)
{
    // Has to come before the writing, so that the messages are kept for takeShown.
    keepShownMessages();
    CStueckliste bom;
    bom.rails.quantity = 1;
    // A folder cannot be replaced by the file: the message with the reason, and the folder
    // stays.
    EXPECT_FALSE(bom.writeAsd(CString(dir.path().string())));
    std::string shown = takeShown();
    EXPECT_NE(shown.find("nicht vollständig geschrieben"), std::string::npos) << shown;
    EXPECT_NE(shown.find("it is a folder"), std::string::npos) << shown;
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
    // A device is no file to replace: refused, not passed for success, and left a device.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(bom.writeAsd("/dev/full"));
        shown = takeShown();
        EXPECT_NE(shown.find("it is no plain file"), std::string::npos) << shown;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}
