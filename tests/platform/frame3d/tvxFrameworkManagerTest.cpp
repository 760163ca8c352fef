// Tests of framework layer names: composing and decomposing both ways, masks, matching layers.
#include "platform/frame3d/tvxFrameworkManager.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

using host::db::Database;

// The components and media the planning modules define on top of the defaults.
void defineModuleParts(Database& db)
{
    // The first string is the key that LayerNameParts carry, the second is what appears in the
    // layer name. They differ for DÄMMUNG, written DAEMM, and for ROHR_DAEMM, written R_D, so a
    // mix-up of the two shows in the round trips.
    const struct {
        const char* key;
        const char* layerKey;
    } components[] = {
        {"GSCHNITT", "GSCHNITT"}, {"SYT", "SYT"},        {"SYHTG", "SYHTG"},
        {"GERAET", "GERAET"},     {"DÄMMUNG", "DAEMM"},  {"SCHRAFF", "SCHRAFF"},
        {"@LEGENDE", "@LEGENDE"}, {"HEIZKP", "HEIZKP"},  {"VWÄNDE", "VWÄNDE"},
        {"RAUMKONT", "RAUMKONT"}, {"ROHR_DAEMM", "R_D"},
    };
    // ASSERT_ macros need a function returning void, and a failure here ends this helper, not the
    // test that called it.
    for (const auto& c : components)
        ASSERT_TRUE(FrameworkHelpers::appendKomponente(c.key, c.key, c.layerKey, 7, 25, &db).ok())
            << c.key;
    ASSERT_TRUE(
        FrameworkHelpers::appendMedium("ohne Berechnung", "OB", "OB", 7, 35, "Continuous", &db)
            .ok());
}

// Parts stand in the order storey, system, trade, plan type, component, medium and hold dictionary
// keys, while name holds the layer keys as written into the layer name.
struct NameRow {
    LayerNameParts parts;
    const char* name;
};

// Each row must hold in both directions. $OHNE$ stands in the last place where a layer has no
// medium, so the name still has its six parts.
const NameRow kNameRows[] = {
    {{"EG", "1", "H", "GR", "ZEICHNEN", "VL"}, "EG_1_H_GR_ZEICHNEN_VL"},
    {{"KG", "1", "S", "SP", "SYMBOLE", "$OHNE$"}, "KG_1_S_SP_SYMBOLE_$OHNE$"},
    {{"OG1", "1", "A", "GR", "@FORMAT", "$OHNE$"}, "OG1_1_A_GR_@FORMAT_$OHNE$"},
    {{"DG", "1", "G", "SC", "GSCHNITT", "GAS"}, "DG_1_G_SC_GSCHNITT_GAS"},
    {{"OG2", "1", "K", "GR", "SYHTG", "VLK"}, "OG2_1_K_GR_SYHTG_VLK"},
    {{"EG", "1", "H", "GR", "DÄMMUNG", "RL"}, "EG_1_H_GR_DAEMM_RL"},
    {{"EG", "1", "L", "GR", "@LEGENDE", "OB"}, "EG_1_L_GR_@LEGENDE_OB"},
    {{"EG", "1", "S", "SP", "SCHRAFF", "TWZ"}, "EG_1_S_SP_SCHRAFF_TWZ"},
    {{"EG", "1", "B", "GR", "VWÄNDE", "FEL"}, "EG_1_B_GR_VWÄNDE_FEL"},
    // A layer key holding the separator still decomposes.
    {{"EG", "1", "H", "GR", "ROHR_DAEMM", "VL"}, "EG_1_H_GR_R_D_VL"},
};

TEST(tvxFrameworkManager, ComposesAndDecomposesBothWays)
{
    Database db;
    defineModuleParts(db);
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    for (const NameRow& row : kNameRows) {
        SCOPED_TRACE(row.name);
        auto composed = fm.composeLayername(row.parts, &db);
        ASSERT_TRUE(composed.ok()) << composed.error().message;
        EXPECT_EQ(*composed, CString(row.name));
        LayerNameParts back;
        // Decomposing starts from the name in the table and not from the composed result, so each
        // direction is checked on its own.
        ASSERT_TRUE(fm.deComposeLayername(row.name, back, &db));
        EXPECT_EQ(back, row.parts);
    }
}

TEST(tvxFrameworkManager, EveryKeyOfEveryPartRoundTrips)
{
    // The components the three planning modules define, besides the defaults.
    const struct {
        const char* key;
        const char* layerKey;
    } moduleComponents[] = {
        {"SYA", "SYA"},           {"SYHT", "SYHT"},         {"SYHG", "SYHG"},
        {"SYHK", "SYHK"},         {"SYTG", "SYTG"},         {"RAUMNR", "RAUMNR"},
        {"DACH", "DACH"},         {"BTZUB", "BTZUB"},       {"BEFEST", "BEFEST"},
        {"DACHKONT", "DACHKONT"}, {"UNTERLAG", "UNTERLAG"}, {"LEUCHTEN", "LEUCHTEN"},
    };
    Database db;
    defineModuleParts(db);
    // These come on top of the ones defineModuleParts adds, and no key may occur in both lists
    // because appending a key already in use would fail.
    for (const auto& c : moduleComponents)
        ASSERT_TRUE(FrameworkHelpers::appendKomponente(c.key, c.key, c.layerKey, 7, 25, &db).ok())
            << c.key;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    const LayerNameParts base{"EG", "1", "H", "GR", "ZEICHNEN", "VL"};
    // Counts the round trips so that an empty or shortened dictionary cannot let the loops pass
    // unnoticed. The expected sum is 5 + 1 + 8 + 3 + 27 + 25 = 69.
    int checked = 0;
    for (frame3d::LayerPart part : frame3d::kAllLayerParts) {
        for (const tvxLayerPartsBaseRecord& record : frame3d::managerOf(part).getDict(&db)) {
            // One part varies at a time while the other five stay at the base values, so a failure
            // points to the key named in the trace.
            LayerNameParts parts = base;
            // partOf gives access to the slot of this part inside parts, so the assignment changes
            // the array itself.
            partOf(parts, part) = record.dictKey;
            SCOPED_TRACE(record.dictKey.str());
            auto name = fm.composeLayername(parts, &db);
            ASSERT_TRUE(name.ok()) << name.error().message;
            LayerNameParts back;
            ASSERT_TRUE(fm.deComposeLayername(*name, back, &db)) << name->str();
            EXPECT_EQ(back, parts);
            ++checked;
        }
    }
    // 5 storeys, 1 system, 8 trades, 3 plan types, 4 + 11 + 12 components, 24 + 1 media.
    EXPECT_EQ(checked, 5 + 1 + 8 + 3 + 27 + 25);
}

TEST(tvxFrameworkManager, EmptyPartsTakeTheActiveRecords)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    // A fresh drawing has an active record for each part, and these six fill the empty places: EG,
    // 1, H, GR, ZEICHNEN and $OHNE$.
    EXPECT_EQ(*fm.composeLayername({}, &db), CString("EG_1_H_GR_ZEICHNEN_$OHNE$"));
    // Changing the active trade from H to S affects only the third place. Parts that are given,
    // here SYMBOLE and TWK, take precedence over the active ones.
    ASSERT_TRUE(tvxGewerkeManager::instance().setActSelection("S", &db).ok());
    EXPECT_EQ(*fm.composeLayername({"", "", "", "", "SYMBOLE", "TWK"}, &db),
              CString("EG_1_S_GR_SYMBOLE_TWK"));
}

TEST(tvxFrameworkManager, OtherNamesDoNotDecompose)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    // The names fail for different reasons: too few or too many parts, an unknown storey XX, an
    // unknown medium NEU, the wrong separator, or an empty system between two separators.
    const char* names[] = {
        "0",
        "",
        "Walls",
        "EG_1_H_GR_ZEICHNEN",
        "EG_1_H_GR_ZEICHNEN_VL_X",
        "XX_1_H_GR_ZEICHNEN_VL",
        "EG_1_H_GR_ZEICHNEN_NEU",
        "EG-1-H-GR-ZEICHNEN-VL",
        "EG__H_GR_ZEICHNEN_VL",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Filled with a marker so that a partial result written before the failure would show.
        LayerNameParts parts{"x", "x", "x", "x", "x", "x"};
        EXPECT_FALSE(fm.deComposeLayername(name, parts, &db));
        EXPECT_EQ(parts[0], CString("x")) << "untouched on failure";
    }
    LayerNameParts lower;
    ASSERT_TRUE(fm.deComposeLayername("eg_1_h_gr_zeichnen_vl", lower, &db))
        << "layer names ignore case";
    // The result holds the key as the framework spells it, not as the name was typed.
    EXPECT_EQ(lower[0], CString("EG"));
    // Composing also refuses a key that is in no dictionary; it does not copy FEHLT into the name.
    auto unknown = fm.composeLayername({"EG", "1", "H", "GR", "FEHLT", "VL"}, &db);
    EXPECT_FALSE(unknown.ok());
}

// What decomposing read of a drawing's framework holds only while the framework stays as it
// was: a record added, its layer key changed, the record erased, the addition taken back, the
// mask changed; and it answers for its own drawing only.
TEST(tvxFrameworkManager, DecomposingFollowsChangesOfTheFramework)
{
    Database db;
    Database other;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    const tvxKomponentenManager& components = tvxKomponentenManager::instance();
    // Returns the component key found in the name, or "-" when the name does not decompose, so one
    // comparison covers both outcomes.
    auto decomposes = [&](const char* name, Database& in) {
        LayerNameParts parts;
        return fm.deComposeLayername(name, parts, &in) ? parts[4] : CString("-");
    };
    // These first calls make the manager read the framework before anything changes. Without them,
    // the later steps would not show that what it read is renewed.
    EXPECT_EQ(decomposes("EG_1_H_GR_ZEICHNEN_VL", db), CString("ZEICHNEN"));
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("-"));

    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Neu", "NEU", "NEU", 7, 25, &db).ok());
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("NEU"));
    // Asking the other drawing between two questions to db shows that neither answer leaks into
    // the other.
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", other), CString("-"));
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("NEU"));
    // A record added after the maps were read takes its key and comes last.
    tvxKomponenteRecord same;
    same.dictKey = "NOCHMAL";
    // The dictionary key is new, but the layer key equals the existing NEU apart from case. As
    // layer names ignore case, two components could then not be told apart, and the record is
    // refused with code 7.
    same.layerKey = "neu";
    const auto refused = components.appendRec(same, &db);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 7);
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Zwei", "ZWEI", "ZWEI", 7, 25, &db).ok());
    EXPECT_EQ(components.getDict(&db).back().dictKey, CString("ZWEI"));
    EXPECT_EQ(decomposes("EG_1_H_GR_ZWEI_VL", db), CString("ZWEI"));

    auto record = components.getAtDictkuerzel("NEU", &db);
    ASSERT_TRUE(record);
    // Only the layer key changes. EG_1_H_GR_NEU_VL stops decomposing, while EG_1_H_GR_NEU2_VL
    // yields the unchanged dictionary key NEU.
    record->layerKey = "NEU2";
    ASSERT_TRUE(components.updateRec(*record, &db).ok());
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("-"));
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU2_VL", db), CString("NEU"));

    ASSERT_TRUE(components.eraseRec("NEU", &db).ok());
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU2_VL", db), CString("-"));

    // The undo group makes the addition one step that undoLast takes back. The key NEU is free
    // again here because the record was erased above.
    db.beginUndoGroup();
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Neu", "NEU", "NEU", 7, 25, &db).ok());
    db.endUndoGroup();
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("NEU"));
    ASSERT_TRUE(db.undoLast());
    EXPECT_EQ(decomposes("EG_1_H_GR_NEU_VL", db), CString("-"));

    // The mask puts the trade first, then the storey after a hyphen and the component after a
    // space. H-EG ZEICHNEN now decomposes and the old form does not.
    ASSERT_TRUE(fm.setLayerMask("<<G>>-<<EEE>> <<KKKKKKKK>>", &db).ok());
    EXPECT_EQ(decomposes("EG_1_H_GR_ZEICHNEN_VL", db), CString("-"));
    EXPECT_EQ(decomposes("H-EG ZEICHNEN", db), CString("ZEICHNEN"));
}

// What keeps decomposed names learns from the generation when they may decompose otherwise: a key
// that a decomposed name holds, a changed record or a new mask changes it; a key no decomposed
// name holds leaves it, so that a new wall's planning type does not make every name stale.
TEST(tvxFrameworkManager, DecompositionGenerationChangesWhenANameMayDecomposeOtherwise)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    const tvxKomponentenManager& components = tvxKomponentenManager::instance();
    LayerNameParts parts;
    // One name that decomposes and one that fails are asked first. The failed one counts too: its
    // NEU is what makes the later addition of that key matter.
    ASSERT_TRUE(fm.deComposeLayername("EG_1_H_GR_ZEICHNEN_VL", parts, &db));
    EXPECT_FALSE(fm.deComposeLayername("EG_1_H_GR_NEU_VL", parts, &db));
    std::uint64_t last = fm.decompositionGeneration(&db);
    // Compares the current generation with the last one seen and stores the new one, so each call
    // reports only changes since the previous call. Only a difference is tested, not whether the
    // number grows.
    auto changed = [&] {
        const std::uint64_t now = fm.decompositionGeneration(&db);
        return std::exchange(last, now) != now;
    };
    EXPECT_FALSE(changed()) << "asked again";

    // No name asked so far contains ANDERS, so no earlier answer can become wrong.
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Anders", "ANDERS", "ANDERS", 7, 25, &db).ok());
    EXPECT_FALSE(changed()) << "a key no decomposed name holds";
    // EG_1_H_GR_NEU_VL failed before and would decompose now, so whoever kept that failure has to
    // ask again.
    ASSERT_TRUE(FrameworkHelpers::appendKomponente("Neu", "NEU", "NEU", 7, 25, &db).ok());
    EXPECT_TRUE(changed()) << "a key a decomposed name holds";
    ASSERT_TRUE(fm.deComposeLayername("EG_1_H_GR_NEU_VL", parts, &db));

    auto record = components.getAtDictkuerzel("NEU", &db);
    ASSERT_TRUE(record);
    record->layerKey = "NEU2";
    ASSERT_TRUE(components.updateRec(*record, &db).ok());
    EXPECT_TRUE(changed()) << "a record changed";
    // The change was already reported by the previous call, and reading the generation does not
    // alter it.
    EXPECT_FALSE(changed());

    ASSERT_TRUE(fm.setLayerMask("<<G>>-<<EEE>> <<KKKKKKKK>>", &db).ok());
    EXPECT_TRUE(changed()) << "a new mask";
}

TEST(tvxFrameworkManager, MaskDecidesWhichPartsNamesCarry)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    // The letters stand for storey, system, trade, plan type, component and medium, in the order
    // of the default mask.
    for (const char* letter : {"E", "A", "G", "P", "K", "M"})
        EXPECT_TRUE(fm.isKeyInLayerMask(letter, &db)) << letter;
    ASSERT_TRUE(fm.setLayerMask("<<G>>-<<EEE>> <<KKKKKKKK>>", &db).ok());
    EXPECT_FALSE(fm.isKeyInLayerMask("M", &db));
    EXPECT_FALSE(fm.isKeyInLayerMask("A", &db));
    EXPECT_TRUE(fm.isKeyInLayerMask("K", &db));
    EXPECT_FALSE(fm.isKeyInLayerMask("X", &db));
    // System, plan type and medium are given but have no placeholder, so 1, SP and TWW are dropped
    // without an error.
    EXPECT_EQ(*fm.composeLayername({"OG1", "1", "S", "SP", "TEXTE", "TWW"}, &db),
              CString("S-OG1 TEXTE"));
    LayerNameParts parts;
    ASSERT_TRUE(fm.deComposeLayername("S-OG1 TEXTE", parts, &db));
    // Parts that the mask leaves out come back empty. They are not filled from the active records,
    // unlike empty parts in composing.
    EXPECT_EQ(parts, (LayerNameParts{"OG1", "", "S", "", "TEXTE", ""}));
}

TEST(tvxFrameworkManager, RefusesMasksThatCannotBeRead)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    const char* masks[] = {
        "<<E>><<G>>",  // parts not parted
        "<<X>>_<<G>>", // unknown letter
        "<<E>>_<<E>>", // repeated
        "Ebene",       // no part
        "<<E>>:<<G>>", // not allowed in layer names
        "<<E>>_<<G",   // unfinished
        "<<EG>>",      // two letters in one placeholder
        "<<>>_<<G>>",
    };
    for (const char* mask : masks) {
        SCOPED_TRACE(mask);
        EXPECT_FALSE(fm.setLayerMask(mask, &db).ok());
    }
    // After eight refusals the default mask is still in force, so a mask that cannot be read
    // leaves the setting as it was.
    EXPECT_EQ(fm.getLayerMask(&db), CString("<<EEE>>_<<AA>>_<<G>>_<<PP>>_<<KKKKKKKK>>_<<MMMMMM>>"));
}

TEST(tvxFrameworkManager, KeysLongerThanTheMaskAllowsAreRefused)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    // The number of letters in a placeholder is the greatest width of that part: two for the
    // storey here. EG fits, and the three characters of OG1 do not.
    ASSERT_TRUE(fm.setLayerMask("<<EE>>_<<G>>_<<KKKKKKKK>>", &db).ok());
    EXPECT_EQ(*fm.composeLayername({"EG", "", "H", "", "ZEICHNEN", ""}, &db),
              CString("EG_H_ZEICHNEN"));
    auto tooLong = fm.composeLayername({"OG1", "", "H", "", "ZEICHNEN", ""}, &db);
    ASSERT_FALSE(tooLong.ok());
    // A key that is too long is an error with its own code, not cut to OG, which would make a name
    // that no longer leads back to its storey.
    EXPECT_EQ(tooLong.error().code, 16);
    // Widths count characters, not bytes: "VWÄNDE" is six characters.
    ASSERT_TRUE(
        FrameworkHelpers::appendKomponente("Vorwände", "VWÄNDE", "VWÄNDE", 120, 25, &db).ok());
    // Six places for the component. VWÄNDE takes seven bytes in UTF-8, so a count in bytes would
    // refuse it.
    ASSERT_TRUE(fm.setLayerMask("<<G>>_<<KKKKKK>>", &db).ok());
    EXPECT_EQ(*fm.composeLayername({"", "", "A", "", "VWÄNDE", ""}, &db), CString("A_VWÄNDE"));
}

TEST(tvxFrameworkManager, NewMaskRenamesTheFrameworkLayers)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    // The second and third layers differ only in plan type, GR against SP, which the new mask does
    // not carry.
    ASSERT_TRUE(fm.getLayername({"EG", "1", "H", "GR", "ZEICHNEN", "VL"}, true, &db).ok());
    ASSERT_TRUE(fm.getLayername({"OG1", "1", "S", "GR", "TEXTE", "$OHNE$"}, true, &db).ok());
    ASSERT_TRUE(fm.getLayername({"OG1", "1", "S", "SP", "TEXTE", "$OHNE$"}, true, &db).ok());
    auto& layers = db;
    // The last argument asks for existing framework layers to be renamed as well. Both TEXTE
    // layers would become S-OG1-TEXTE-$OHNE$, so one takes the name and the other cannot.
    auto st = fm.setLayerMask("<<G>>-<<EEE>>-<<KKKKKKKK>>-<<MMMMMM>>", &db, true);
    EXPECT_FALSE(st.ok())
        << "two layers that differ only in plan type cannot both take the new name";
    EXPECT_FALSE(layers.findLayer("H-EG-ZEICHNEN-VL").isNull());
    EXPECT_TRUE(layers.findLayer("EG_1_H_GR_ZEICHNEN_VL").isNull());
    EXPECT_FALSE(layers.findLayer("S-OG1-TEXTE-$OHNE$").isNull());
    EXPECT_FALSE(layers.findLayer("OG1_1_S_SP_TEXTE_$OHNE$").isNull())
        << "the refused layer keeps its name";
    // Layer 0 does not decompose into framework parts, so renaming passes it by.
    EXPECT_FALSE(layers.findLayer("0").isNull());
    // The new mask stays in force even though the call reports a failure, because one refused
    // layer does not undo the rest.
    EXPECT_EQ(fm.getLayerMask(&db), CString("<<G>>-<<EEE>>-<<KKKKKKKK>>-<<MMMMMM>>"));
}

TEST(tvxFrameworkManager, LayerPatternsSelectAndShowLayers)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    struct PatternRow {
        LayerNameParts parts;
        const char* pattern;
    };
    // An empty part becomes "*" here, where composeLayername would take the active record. A key
    // that no dictionary holds, such as FEHLT, gives an empty pattern instead of one that matches
    // nothing by chance.
    const PatternRow patterns[] = {
        {{"", "", "A", "", "ZEICHNEN", ""}, "*_*_A_*_ZEICHNEN_*"},
        {{"", "", "", "", "@FORMAT", "$OHNE$"},
         "*_*_*_*_`@FORMAT_$OHNE$"}, // "@" is a wildcard letter
        {{"EG", "", "", "", "", ""}, "EG_*_*_*_*_*"},
        {{"", "", "", "", "FEHLT", ""}, ""},
    };
    for (const PatternRow& row : patterns) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(fm.composeLayerMaskFor(row.parts, &db), CString(row.pattern));
    }
    // Two layers of trade A on different storeys and one of trade H share the component ZEICHNEN,
    // so a pattern can cover either two or three of them.
    for (const LayerNameParts& parts : {LayerNameParts{"EG", "1", "A", "GR", "ZEICHNEN", "$OHNE$"},
                                        LayerNameParts{"OG1", "1", "A", "GR", "ZEICHNEN", "$OHNE$"},
                                        LayerNameParts{"EG", "1", "H", "GR", "ZEICHNEN", "VL"}})
        ASSERT_TRUE(fm.getLayername(parts, true, &db).ok());
    const CString walls = FrameworkHelpers::ComposeLayerMaskFor("A", "ZEICHNEN", "", &db);
    // The answers seen in this test are 0 when no layer matches, 1 when the matching layers are
    // shown, 2 when they are hidden and 3 when some are shown and some hidden.
    EXPECT_EQ(fm.determineLayerVisibility(walls, &db), 1);
    // The first argument is the wanted state, 0 for hidden and 1 for shown. Both layers of trade A
    // were shown, so two are switched.
    EXPECT_EQ(fm.ensureLayerVisibility(0, walls, &db), 2);
    EXPECT_EQ(fm.determineLayerVisibility(walls, &db), 2);
    EXPECT_EQ(fm.determineLayerVisibility("*_ZEICHNEN_*", &db), 3)
        << "the heating layer is still shown";
    // Three layers match, but the result is 2: the heating layer was already shown, so only the
    // two hidden ones are switched.
    EXPECT_EQ(fm.ensureLayerVisibility(1, "*_ZEICHNEN_*", &db), 2);
    EXPECT_EQ(fm.determineLayerVisibility("*_ZEICHNEN_*", &db), 1);
    EXPECT_EQ(fm.determineLayerVisibility("KG_*", &db), 0);
}

TEST(tvxFrameworkManager, CreatedLayersTakeComponentAndMediumProperties)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    struct Row {
        LayerNameParts parts;
        int colour;
        int lineweight;
    };
    // The first two parts of the choice show in the numbers: with medium VL the layer takes colour
    // 1 and lineweight 35, and with $OHNE$ it takes 7 and 18 from the component TEXTE.
    const Row rows[] = {
        {{"EG", "1", "H", "GR", "ZEICHNEN", "VL"}, 1, 35},  // the medium's
        {{"EG", "1", "H", "GR", "TEXTE", "$OHNE$"}, 7, 18}, // no medium: the component's
    };
    for (const Row& row : rows) {
        auto name = fm.getLayername(row.parts, true, &db);
        ASSERT_TRUE(name.ok());
        SCOPED_TRACE(name->str());
        host::db::ObjectPtr<host::db::LayerTableRecord> layer(db.findLayer(name->str()));
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->colorIndex(), row.colour);
        EXPECT_EQ(layer->lineWeight(), row.lineweight);
    }
    // Checked before the call as well, so that the second check proves the call added nothing.
    EXPECT_TRUE(db.findLayer("EG_1_H_GR_SYMBOLE_VL").isNull());
    ASSERT_TRUE(fm.getLayername({"EG", "1", "H", "GR", "SYMBOLE", "VL"}, false, &db).ok());
    EXPECT_TRUE(db.findLayer("EG_1_H_GR_SYMBOLE_VL").isNull()) << "without create only the name";
}

TEST(tvxFrameworkManager, FindsTheMatchingLayersOfADrawing)
{
    Database db;
    const tvxFrameworkManager& fm = tvxFrameworkManager::instance();
    for (const LayerNameParts& parts : {LayerNameParts{"EG", "1", "H", "GR", "ZEICHNEN", "VL"},
                                        LayerNameParts{"EG", "1", "H", "GR", "ZEICHNEN", "RL"},
                                        LayerNameParts{"OG1", "1", "H", "GR", "SYMBOLE", "VL"},
                                        LayerNameParts{"EG", "1", "S", "GR", "ZEICHNEN", "TWK"}})
        ASSERT_TRUE(fm.getLayername(parts, true, &db).ok());
    struct Row {
        LayerNameParts pattern;
        std::vector<CString> layers;
    };
    // Empty parts match any value and given ones must agree, ignoring case, so "vl" finds the VL
    // layers of two storeys. A storey without layers, DG, gives an empty list and no error.
    const Row rows[] = {
        {{"", "", "H", "", "", ""},
         {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", "OG1_1_H_GR_SYMBOLE_VL"}},
        {{"", "", "", "", "", "vl"}, {"EG_1_H_GR_ZEICHNEN_VL", "OG1_1_H_GR_SYMBOLE_VL"}},
        {{"EG", "", "", "", "ZEICHNEN", ""},
         {"EG_1_H_GR_ZEICHNEN_VL", "EG_1_H_GR_ZEICHNEN_RL", "EG_1_S_GR_ZEICHNEN_TWK"}},
        {{"DG", "", "", "", "", ""}, {}},
    };
    for (const Row& row : rows) {
        auto found = fm.getAllMatchingLayers(row.pattern, &db);
        // Both lists are sorted the same way before comparing, so the test fixes which layers are
        // found but not their order.
        std::sort(found.begin(), found.end(),
                  [](const CString& a, const CString& b) { return a.str() < b.str(); });
        auto expected = row.layers;
        std::sort(expected.begin(), expected.end(),
                  [](const CString& a, const CString& b) { return a.str() < b.str(); });
        EXPECT_EQ(found, expected);
    }
}

} // namespace
