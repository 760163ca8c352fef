// Tests of the layer-part managers: default content, records, storeys and persistence in DXF.
#include "platform/frame3d/tvxLayerPartManagers.h"

#include "platform/frame3d/internal/FrameworkStore.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace {

using host::db::Database;

// Tests the managers that keep storeys, trades, media and components: the default content,
// lookups, edits, refusals and a round trip through a DXF file. The managers are shared instances,
// but records and active selections belong to the database passed to each call, so every test
// works on its own drawing. A record is fetched, changed as a copy and handed back through
// updateRec, while appendRec adds new ones. The helper below reduces a list to its dictionary keys
// so that order and content can be compared at once.
std::vector<CString> dictKeys(const std::vector<tvxLayerPartsBaseRecord>& records)
{
    std::vector<CString> keys;
    for (const auto& r : records)
        keys.push_back(r.dictKey);
    return keys;
}

TEST(LayerPartManagers, NewDrawingGetsTheDefaultContentQuietly)
{
    Database db;
    // Cleared before the first manager call, so that the check further down notices any call that
    // marks the drawing as changed.
    db.setDbmod(0);
    const std::vector<CString> storeys{"KG", "EG", "OG1", "OG2", "DG"};
    EXPECT_EQ(dictKeys(tvxGeschossManager::instance().getDict(&db)), storeys);
    EXPECT_EQ(tvxMedienManager::instance().getCount(&db), 24);
    EXPECT_EQ(tvxGewerkeManager::instance().getCount(&db), 8);
    EXPECT_EQ(tvxGeschossManager::instance().getActDictkuerzel(&db), CString("EG"));
    EXPECT_EQ(tvxGewerkeManager::instance().getActDictkuerzel(&db), CString("H"));
    EXPECT_EQ(tvxMedienManager::instance().getActDictkuerzel(&db), CString("$OHNE$"));
    EXPECT_EQ(db.dbmod(), 0) << "setting up the framework is no change of the user's";
    EXPECT_FALSE(db.hasUndo());

    auto vl = tvxMedienManager::instance().getAtDictkuerzel("VL", &db);
    ASSERT_TRUE(vl);
    EXPECT_EQ(vl->designation, CString("Vorlauf"));
    EXPECT_EQ(vl->colour, 1);
    EXPECT_DOUBLE_EQ(vl->dimension, 20.0);
    EXPECT_FALSE(vl->inUse);
}

TEST(LayerPartManagers, BrokenDefaultContentIsRefusedAndChangesNothing)
{
    Database db;
    const int media = tvxMedienManager::instance().getCount(&db);
    const win::test::TempDir temp;
    const auto& dir = temp.path();
    // This file is complete but has the wrong outer element. Both written files define a medium
    // XX, so a load that stopped halfway would leave a record to be found.
    std::ofstream(dir / "other.txt")
        << "<Andere>\n\t<Medien>\n\t\t<Medium>\n\t\t\tKuerzel=XX\n\t\t</Medium>\n"
           "\t</Medien>\n</Andere>\n";
    // Here the outer element is right, but the text ends before the closing tags.
    std::ofstream(dir / "cut.txt") << "<Rahmen>\n\t<Medien>\n\t\t<Medium>\n\t\t\tKuerzel=XX\n";
    for (const char* file : {"missing.txt", "other.txt", "cut.txt"}) {
        SCOPED_TRACE(file);
        // Each file is loaded into the same drawing, so the checks after the loop cover the
        // effects of all three attempts.
        auto st = frame3d::internal::loadDefaultContent(&db, CString((dir / file).string()));
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().message.find(file), std::string::npos) << "the message names the file";
    }
    EXPECT_EQ(tvxMedienManager::instance().getCount(&db), media);
    EXPECT_FALSE(tvxMedienManager::instance().getAtDictkuerzel("XX", &db));
}

TEST(LayerPartManagers, TradesOfferTheirMedia)
{
    Database db;
    auto heating = tvxGewerkeManager::instance().getAtDictkuerzel("H", &db);
    auto gas = tvxGewerkeManager::instance().getAtDictkuerzel("G", &db);
    ASSERT_TRUE(heating && gas);
    struct Row {
        // Points into the results fetched above, which therefore have to outlive the table.
        const tvxGewerkRecord* trade;
        const char* medium;
        bool active;
    };
    // The lower-case "rl" shows that the query ignores case, and $OHNE$ that having no medium
    // remains possible within a trade.
    const Row rows[] = {
        {&*heating, "VL", true},     {&*heating, "rl", true}, {&*heating, "TWK", false},
        {&*heating, "$OHNE$", true}, {&*gas, "GAS", true},    {&*gas, "VL", false},
        {&*heating, "NEU", true}, // a medium defined later is offered until a trade turns it off
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.medium);
        EXPECT_EQ(row.trade->isMediumActive(row.medium), row.active);
    }
}

// Every trade that the tools draw offers its media under the keys the tools ask for: the media
// of the connection engine's medium-name table, the ventilation trade's duct media that its
// route definition names, the electrical trade's routes.
TEST(LayerPartManagers, ShippedTradesOfferTheMediaTheToolsDrawWith)
{
    Database db;
    const struct {
        const char* trade;
        std::vector<const char*> media;
    } rows[] = {
        {"H", {"VL", "RL"}},
        {"S", {"TWK", "TWW", "TWZ", "TWR", "TWM", "SW", "SWL", "RW", "DRL", "FEL"}},
        {"L", {"ZUL", "ABL", "AUL", "FOL", "UML"}},
        {"G", {"GAS"}},
        {"K", {"VLK", "RLK"}},
        {"E", {"STR", "KBR"}},
        {"B", {"FEL"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.trade);
        auto trade = tvxGewerkeManager::instance().getAtDictkuerzel(row.trade, &db);
        ASSERT_TRUE(trade);
        for (const char* key : row.media) {
            SCOPED_TRACE(key);
            // The record is looked up separately because isMediumActive also answers true for a
            // key that has no record, as "NEU" shows in the test above.
            auto medium = tvxMedienManager::instance().getAtDictkuerzel(key, &db);
            ASSERT_TRUE(medium) << "shipped";
            EXPECT_FALSE(medium->designation.IsEmpty());
            EXPECT_TRUE(trade->isMediumActive(key));
        }
    }
    // The ventilation trade offers no water.
    auto ventilation = tvxGewerkeManager::instance().getAtDictkuerzel("L", &db);
    EXPECT_FALSE(ventilation->isMediumActive("TWK"));
    EXPECT_FALSE(ventilation->isMediumActive("VL"));
}

TEST(LayerPartManagers, LookupsByEveryKeyIgnoreCase)
{
    Database db;
    auto& storeys = tvxGeschossManager::instance();
    EXPECT_EQ(storeys.getAtDictkuerzel("og1", &db)->designation, CString("1. Obergeschoss"));
    EXPECT_EQ(storeys.getAtLayerkuerzel("Og2", &db)->dictKey, CString("OG2"));
    EXPECT_EQ(storeys.getAtBezeichnung("dachgeschoss", &db)->dictKey, CString("DG"));
    // Numbers count from the ground floor as 0, so the basement is -1.
    EXPECT_EQ(storeys.getAtNummer(-1, &db)->dictKey, CString("KG"));
    EXPECT_FALSE(storeys.getAtDictkuerzel("UG", &db));
    EXPECT_FALSE(storeys.getAtNummer(9, &db));
    // An empty key finds nothing; it does not fall back to the active or the first storey.
    EXPECT_FALSE(storeys.getAtDictkuerzel("", &db));
}

TEST(LayerPartManagers, StoreyOfAnAbsoluteHeight)
{
    Database db;
    // A storey includes its floor but not its top: 2749.9 is still EG, 2750.0 already OG1. The
    // lowest floor, -2750.0, belongs to KG, and 0.1 below it there is none. DG ends at 8250 + 2750
    // = 11000, so that height has no storey either.
    struct Row {
        double z;
        const char* storey; // "" for none
    };
    // Storeys of 2750 mm from KG at -2750 up to DG at 8250.
    const Row rows[] = {
        {-2750.0, "KG"}, {-2750.1, ""},   {-0.001, "KG"},  {0.0, "EG"},
        {2749.9, "EG"},  {2750.0, "OG1"}, {10999.9, "DG"}, {11000.0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.z);
        auto found = tvxGeschossManager::instance().getGeschossDatenFromAbsolut(row.z, &db);
        EXPECT_EQ(found ? found->dictKey : CString(), CString(row.storey));
    }
}

TEST(LayerPartManagers, LevelsAndPointsOfAStorey)
{
    Database db;
    tvxGeschossRecord storey = *tvxGeschossManager::instance().getAtDictkuerzel("OG1", &db);
    storey.suspendedCeiling = 300.0;
    // The changed copy has no effect until it is written back, and the levels below are read from
    // the active storey, so both calls have to come first.
    ASSERT_TRUE(tvxGeschossManager::instance().updateRec(storey, &db).ok());
    ASSERT_TRUE(tvxGeschossManager::instance().setActSelection("OG1", &db).ok());
    // OG1: elevation 2750, height 2750, slab 200, floor build-up 100.
    auto levels = tvxGeschossManager::instance().getCurGeschossHoehenMM(&db);
    ASSERT_TRUE(levels);
    // In order: the elevation, the finished floor 2750 + 100 = 2850, the suspended ceiling 5300 -
    // 300 = 5000, the underside of the slab 5500 - 200 = 5300, the top 2750 + 2750 = 5500, and
    // last the storey height, which is a length and not a level.
    const std::array<double, 6> expected{2750.0, 2850.0, 5000.0, 5300.0, 5500.0, 2750.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ((*levels)[i], expected[i]) << i;
    // Measured from the elevation to the underside of the slab, 5300 - 2750, so the floor build-up
    // is not taken off.
    EXPECT_DOUBLE_EQ((*levels)[3] - (*levels)[0], 2550.0) << "room height";

    auto points = tvxGeschossManager::instance().getGeschossPunkte("KG", &db);
    ASSERT_TRUE(points);
    // The heights follow the same scheme for KG: the elevation -2750, plus the build-up of 100
    // gives -2650, the top 0 less the slab of 200 gives -200, and the top itself is 0.
    EXPECT_DOUBLE_EQ((*points)[0].z, -2750.0);
    EXPECT_DOUBLE_EQ((*points)[1].z, -2650.0);
    EXPECT_DOUBLE_EQ((*points)[2].z, -200.0);
    EXPECT_DOUBLE_EQ((*points)[3].z, 0.0);
    EXPECT_FALSE(tvxGeschossManager::instance().getGeschossPunkte("UG", &db));
}

TEST(LayerPartManagers, AppendDefinesOnceAndAtTheEnd)
{
    Database db;
    auto& components = tvxKomponentenManager::instance();
    // The layer key is left empty on purpose, to see what appendRec fills in.
    tvxKomponenteRecord dach;
    dach.dictKey = "DACH";
    dach.designation = "Dach";
    dach.colour = 7;
    dach.lineweight = 50;
    ASSERT_TRUE(components.appendRec(dach, &db).ok());
    EXPECT_EQ(components.getDict(&db).back().dictKey, CString("DACH"));
    EXPECT_EQ(components.getAtDictkuerzel("DACH", &db)->layerKey, CString("DACH"))
        << "layer key defaults to the key";

    dach.lineweight = 13;
    // Appending an existing key succeeds without changing the record, so success does not mean
    // that the values passed in were stored. A change has to go through updateRec.
    ASSERT_TRUE(components.appendRec(dach, &db).ok());
    EXPECT_EQ(components.getAtDictkuerzel("DACH", &db)->lineweight, 50)
        << "a second definition keeps the drawing's";

    dach.lineweight = 13;
    ASSERT_TRUE(components.updateRec(dach, &db).ok());
    EXPECT_EQ(components.getAtDictkuerzel("DACH", &db)->lineweight, 13);
}

// A drawing may store any order; the largest one must not overflow into the smallest, which
// would put the next record first.
TEST(LayerPartManagers, AppendAfterTheLargestStoredOrderStaysLast)
{
    Database db;
    auto& components = tvxKomponentenManager::instance();
    // The list is sorted by order, so its last entry holds the largest one, which is then raised
    // to the limit of int.
    tvxKomponenteRecord last =
        *components.getAtDictkuerzel(components.getDict(&db).back().dictKey, &db);
    last.order = std::numeric_limits<int>::max();
    ASSERT_TRUE(components.updateRec(last, &db).ok());
    tvxKomponenteRecord dach;
    dach.dictKey = "DACH";
    dach.designation = "Dach";
    ASSERT_TRUE(components.appendRec(dach, &db).ok());
    // The new record would need the maximum plus one. It gets the maximum itself, so two records
    // may share an order.
    EXPECT_EQ(components.getAtDictkuerzel("DACH", &db)->order, std::numeric_limits<int>::max());
    EXPECT_NE(components.getDict(&db).front().dictKey, CString("DACH"));
}

TEST(LayerPartManagers, RefusesRecordsThatWouldBreakLayerNames)
{
    Database db;
    auto& components = tvxKomponentenManager::instance();
    const int before = components.getCount(&db);
    struct Row {
        const char* key;
        const char* layerKey;
        int code;
    };
    // The expected codes tell the reasons apart: 3 for a missing key, 7 for a layer key in use, 6
    // for characters that a layer name may not contain.
    const Row rows[] = {
        {"", "X", 3},          // no key
        {"NEU", "SYMBOLE", 7}, // layer key of another record
        {"NEU", "A/B", 6},     // not allowed in layer names
        {"NEU", "A*", 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layerKey);
        tvxKomponenteRecord r;
        r.dictKey = row.key;
        r.layerKey = row.layerKey;
        auto st = components.appendRec(r, &db);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().code, row.code);
    }
    // A refused record must not be left behind in the list.
    EXPECT_EQ(components.getCount(&db), before);
    tvxKomponenteRecord missing;
    missing.dictKey = "FEHLT";
    // updateRec does not create a record that is missing.
    EXPECT_FALSE(components.updateRec(missing, &db).ok());
    EXPECT_FALSE(tvxGewerkeManager::instance().setActSelection("X", &db).ok());
    // The refused selection leaves the default trade active.
    EXPECT_EQ(tvxGewerkeManager::instance().getActDictkuerzel(&db), CString("H"));
}

TEST(LayerPartManagers, RecordsSurviveADxfSaveAndReopen)
{
    Database db;
    auto& media = tvxMedienManager::instance();
    ASSERT_TRUE(media.setInUse("VL", true, &db).ok());
    // Fetches a copy, so the changes below reach the drawing only with updateRec.
    auto rl = *media.getAtDictkuerzel("RL", &db);
    rl.chamferDistance = 12.5;
    rl.linetype = "MITTE";
    rl.lineweight = 50;
    ASSERT_TRUE(media.updateRec(rl, &db).ok());
    tvxGewerkRecord trade = *tvxGewerkeManager::instance().getAtDictkuerzel("S", &db);
    // Replaces the whole list; after reopening, both its entries and their order are compared.
    trade.deactivatedMedia = {"SW", "RWN"};
    ASSERT_TRUE(tvxGewerkeManager::instance().updateRec(trade, &db).ok());
    tvxGeschossRecord attic;
    attic.dictKey = "SPB";
    // Differs from the dictionary key, so that swapping the two on saving or reading would be
    // noticed.
    attic.layerKey = "SB";
    attic.designation = "Spitzboden";
    attic.number = 4;
    // The attic stands on the top of DG, at 8250 + 2750.
    attic.elevation = 11000.0;
    attic.height = 1800.0;
    attic.slabThickness = 180.0;
    ASSERT_TRUE(tvxGeschossManager::instance().appendRec(attic, &db).ok());
    ASSERT_TRUE(tvxGeschossManager::instance().setActSelection("spb", &db).ok());
    // Erases a default record, to find out whether opening the file fills the gap again.
    ASSERT_TRUE(tvxKomponentenManager::instance().eraseRec("TEXTE", &db).ok());

    const win::test::TempDir temp;
    const auto& dir = temp.path();
    const auto path = dir / "framework.dxf";
    ASSERT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    std::vector<std::string> warnings;
    auto reopened = host::dxf::readDxfFile(path, &warnings);
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    EXPECT_TRUE(warnings.empty());
    // A plain pointer into the result, valid only as long as reopened lives.
    Database* back = reopened->get();

    EXPECT_TRUE(media.getAtDictkuerzel("VL", back)->inUse);
    // RL was saved without the mark, which shows that the flag is kept for each record and not for
    // the whole list.
    EXPECT_FALSE(media.getAtDictkuerzel("RL", back)->inUse);
    auto rlBack = *media.getAtDictkuerzel("RL", back);
    EXPECT_DOUBLE_EQ(rlBack.chamferDistance, 12.5);
    EXPECT_EQ(rlBack.linetype, CString("MITTE"));
    EXPECT_EQ(rlBack.lineweight, 50);
    // The colour was not touched above, so the default value has to survive beside the edited
    // fields.
    EXPECT_EQ(rlBack.colour, 5);
    EXPECT_EQ(tvxGewerkeManager::instance().getAtDictkuerzel("S", back)->deactivatedMedia,
              (std::vector<CString>{"SW", "RWN"}));
    // The active storey is saved with the drawing too, and finding it here needs both the
    // selection and the new record.
    auto atticBack = tvxGeschossManager::instance().getActSelection(back);
    ASSERT_TRUE(atticBack);
    EXPECT_EQ(atticBack->dictKey, CString("SPB"));
    EXPECT_EQ(atticBack->layerKey, CString("SB"));
    EXPECT_EQ(atticBack->number, 4);
    EXPECT_DOUBLE_EQ(atticBack->elevation, 11000.0);
    EXPECT_DOUBLE_EQ(atticBack->height, 1800.0);
    EXPECT_DOUBLE_EQ(atticBack->slabThickness, 180.0);
    EXPECT_EQ(dictKeys(tvxGeschossManager::instance().getDict(back)).back(), CString("SPB"))
        << "list order kept";
    EXPECT_FALSE(tvxKomponentenManager::instance().getAtDictkuerzel("TEXTE", back))
        << "an erased record does not come back with the defaults";

    // Works on the saved file by its path, so the temporary directory still has to exist at this
    // point.
    host::dxf::test::expectIndependentCheckPasses(path);
}

} // namespace
