// Tests of choosing the active trade and medium, system and plan type by name.
#include "platform/frame3d/ActiveParts.h"

#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::db::Database;

// Exercises the selection of trades, media, systems and plan types by name, with a new drawing for
// each test, so that the default content is the starting point. A choice goes in through the
// frame3d functions and is read back from the matching manager, both given the same database.
// Trade and medium depend on each other: a medium is checked against the active trade, and a
// change of trade may drop the medium, which then reads as $OHNE$.
CString activeMedium(Database& db)
{
    return tvxMedienManager::instance().getActDictkuerzel(&db);
}

TEST(ActiveParts, RecordsAreFoundByNameKeyOrLayerKeyIgnoringCase)
{
    Database db;
    using frame3d::LayerPart;
    EXPECT_EQ(frame3d::findPartRecord(LayerPart::Gewerk, "lüftung", &db)->dictKey, CString("L"));
    EXPECT_EQ(frame3d::findPartRecord(LayerPart::Medium, "zul", &db)->dictKey, CString("ZUL"));
    EXPECT_EQ(frame3d::findPartRecord(LayerPart::Planart, "Schema", &db)->dictKey, CString("SC"));
    // An empty name and an unknown one both give an empty result, so a caller has to test it
    // before using the record.
    EXPECT_FALSE(frame3d::findPartRecord(LayerPart::Medium, "", &db));
    EXPECT_FALSE(frame3d::findPartRecord(LayerPart::Medium, "Wasser", &db));
}

TEST(ActiveParts, TheVentilationTradeOffersItsDuctMedia)
{
    Database db;
    auto ventilation = tvxGewerkeManager::instance().getAtDictkuerzel("L", &db);
    ASSERT_TRUE(ventilation);
    std::vector<CString> keys;
    for (const tvxMediumRecord& m : frame3d::tradeMedia(*ventilation, &db))
        keys.push_back(m.dictKey);
    // Comparing whole vectors fixes the order of the media as well as their number.
    EXPECT_EQ(keys, (std::vector<CString>{"ZUL", "ABL", "AUL", "FOL", "UML"}));
}

TEST(ActiveParts, ATradeWithoutTheActiveMediumLeavesNoneActive)
{
    Database db;
    ASSERT_TRUE(frame3d::setActiveMedium("Vorlauf", &db).ok());
    // On success the result carries a flag that is true when the change of trade dropped the
    // active medium.
    auto kept = frame3d::setActiveTrade("K", &db);
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(*kept) << "cooling offers no heating flow";
    EXPECT_EQ(activeMedium(db), CString("$OHNE$"));

    ASSERT_TRUE(frame3d::setActiveTrade("Lüftung", &db).ok());
    ASSERT_TRUE(frame3d::setActiveMedium("Zuluft", &db).ok());
    EXPECT_EQ(activeMedium(db), CString("ZUL"));
    // L is already active and offers ZUL, so the flag is false and the medium stays.
    auto same = frame3d::setActiveTrade("l", &db);
    ASSERT_TRUE(same.ok());
    EXPECT_FALSE(*same);
    EXPECT_EQ(activeMedium(db), CString("ZUL"));
    EXPECT_EQ(tvxGewerkeManager::instance().getActDictkuerzel(&db), CString("L"));
}

TEST(ActiveParts, UnknownOrForeignMediaAreRefusedAndChangeNothing)
{
    Database db;
    // The trade has to come first, since setActiveMedium refuses media that the active trade does
    // not offer.
    ASSERT_TRUE(frame3d::setActiveTrade("L", &db).ok());
    ASSERT_TRUE(frame3d::setActiveMedium("ABL", &db).ok());
    // An unmatched name is quoted as typed, while a known but foreign medium is reported by its
    // designation: the key VL appears as "Vorlauf".
    const struct {
        const char* medium;
        const char* message;
    } rows[] = {
        {"Wasser", "Ein Medium \"Wasser\" gibt es in der Zeichnung nicht."},
        {"VL", "Das Medium \"Vorlauf\" gehört nicht zum Gewerk \"Lüftung\"."},
        {"", "Ein Medium \"\" gibt es in der Zeichnung nicht."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.medium);
        auto st = frame3d::setActiveMedium(row.medium, &db);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message, row.message);
        EXPECT_EQ(activeMedium(db), CString("ABL"));
    }
    auto trade = frame3d::setActiveTrade("Wasserbau", &db);
    ASSERT_FALSE(trade.ok());
    EXPECT_EQ(trade.error().message, "Ein Gewerk \"Wasserbau\" gibt es in der Zeichnung nicht.");
    // No medium is always a choice.
    EXPECT_TRUE(frame3d::setActiveMedium("ohne Medium", &db).ok());
    EXPECT_EQ(activeMedium(db), CString("$OHNE$"));
}

TEST(ActiveParts, SystemsAndPlanTypesAreChosenByName)
{
    Database db;
    ASSERT_TRUE(frame3d::setActivePart(frame3d::LayerPart::Planart, "Schlitzplanung", &db).ok());
    EXPECT_EQ(tvxPlanartenManager::instance().getActDictkuerzel(&db), CString("SP"));
    auto st = frame3d::setActivePart(frame3d::LayerPart::Anlage, "Anlage 9", &db);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, "Eine Anlage \"Anlage 9\" gibt es in der Zeichnung nicht.");
    // The refused choice leaves system 1 active.
    EXPECT_EQ(tvxAnlagenManager::instance().getActDictkuerzel(&db), CString("1"));
}

} // namespace
