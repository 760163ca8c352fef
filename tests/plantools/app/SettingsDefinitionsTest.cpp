// The settings definitions of plantools: every key, type, default and save type, in order.
#include "plantools/app/SettingsDefinitions.h"

#include "plantools/app/XDataNames.h"

#include "platform/basekit/Edition.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "tests/platform/cadkitdb/TestDrawing.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

using plantools::app::VarDefinition;

namespace {

// Rows as the definition tables give them: key, type, default as written, save type. Group 1
// is read without a translation module in an edition other than the base one (so the layer
// and linetype names lose their context and the medium preselection is 1); group 2b with the
// radiator catalogue identifier "K-4711".
struct ExpectedRow {
    // Compared character by character, so case counts. It also labels the trace of a failing row
    // and is the name under which expectStored reads the value.
    const char* key;
    // Must be "integer" or "real" for a number. Both helpers treat any other word as text, so a
    // misspelt type here makes them look for a CString.
    const char* type;
    // Written as text for all types and converted only when compared: "16768220" goes through
    // std::stoi, "3.75" through std::stod, and a text row is taken as it stands. It must therefore
    // not be null, and a number row must not be empty, because the conversion would throw.
    const char* value;
    // Checked by expectRows against the definition. expectStored ignores it and reads with the
    // type its caller passes, since values can be read back under a different number than the one
    // they were defined with.
    int saveType;
};

// Rows are matched by index, so a definition inserted in the middle must be inserted at the same
// place here. ANBINDEN_PRESELECT_MEDIUM has to stay last, because the edition test takes the last
// definition. The six VERTEILER_ keys come again in kGroup3 with the same defaults but save type
// 3.
const ExpectedRow kGroup1[] = {
    {"FITWARNING", "integer", "1", 1},
    {"TEXTLINIE_KNOTEN", "integer", "1", 1},
    {"TEXTLINIE_STRICH", "integer", "0", 1},
    {"TEXTLINIE_KNOTENMODUS", "integer", "1", 1},
    {"TEXTLINIE_SELECT_MEDIUMS", "integer", "0", 1},
    {"ANBINDEN_KNOTENSETZEN", "integer", "0", 1},
    {"ANBINDEN_SPRUNGSYMBOL", "integer", "0", 1},
    {"ANBINDEN_DURCHSCHLEIFEN", "integer", "0", 1},
    {"ANBINDEN_TOLERANZ", "real", "10.0", 1},
    {"HK_TEXTG", "text", "HK_TEXTG", 1},
    {"HK_TEXTS", "text", "HK_TEXTS", 1},
    {"HK_EQUALSIZE", "integer", "0", 1},
    {"HK_FILLCOLOR", "integer", "7", 1},
    {"HK_FUELLEN", "integer", "0", 1},
    {"HK_DRAW_VALVE", "integer", "0", 1},
    {"HK_VALVE_BLOCK", "text", "HkVentil", 1},
    {"HK_PUMP_BLOCK", "text", "HkPump", 1},
    {"HK_PREVENTER_BLOCK", "text", "HkRfv", 1},
    {"HK_LAST_USED_LABEL", "text", "Heizung_Heizkoerper3", 1},
    {"VERTEILER_RESTHOEHE", "integer", "200", 1},
    {"VERTEILER_STUTZENABSTAND", "integer", "150", 1},
    {"VERTEILER_RANDABSTAND", "integer", "100", 1},
    {"VERTEILER_DICHTUNG", "real", "2.0", 1},
    {"VERTEILER_SCHWEISSSPALT", "real", "2.0", 1},
    {"VERTEILER_POSNUMMERN", "integer", "1", 1},
    {"FBH_HEIZKREISE", "integer", "0", 1},
    {"BKT_TEXT", "text", "BKModul", 1},
    {"LEGENDE_ABSTANDHOR", "real", "10.0", 1},
    {"LEGENDE_ABSTANDVER", "real", "10.0", 1},
    {"LEGENDE_HOEHETITEL", "real", "5.0", 1},
    {"LEGENDE_HOEHEZEILE", "real", "2.5", 1},
    {"LEGENDE_COLTITEL", "integer", "7", 1},
    {"LEGENDE_COLZEILE", "integer", "7", 1},
    {"LEGENDE_SYMBOLFAKTOR", "real", "1.0", 1},
    {"COLOR_018", "integer", "7", 1},
    {"COLOR_025", "integer", "7", 1},
    {"COLOR_035", "integer", "7", 1},
    {"COLOR_050", "integer", "7", 1},
    {"COLOR_070", "integer", "7", 1},
    {"COLOR_100", "integer", "7", 1},
    {"COLOR_140", "integer", "7", 1},
    {"COLOR_200", "integer", "7", 1},
    {"COLOR_FREI", "integer", "7", 1},
    {"COLOR_ACHSEN", "integer", "7", 1},
    {"COLOR_VERDECKT", "integer", "7", 1},
    {"LST_ACHSEN", "integer", "25", 1},
    {"LST_VERDECKT", "integer", "18", 1},
    {"LONGFILENAMES", "integer", "1", 1},
    {"TEILAEND_MODUS", "integer", "7", 1},
    {"TEILAEND_FARBE", "integer", "7", 1},
    {"TEILAEND_LAYER", "text", "", 1},
    {"TEILAEND_LTYP", "text", "", 1},
    {"TEILAEND_LSTAERKE", "real", "0.25", 1},
    {"COPYDREHTEXTE", "integer", "0", 1},
    {"COPYBLOCKDREHUNG", "integer", "0", 1},
    {"SCHRAFFUR_NAME", "text", "SOLID", 1},
    {"SCHRAFFUR_FAKTOR", "real", "1.0", 1},
    {"SCHRAFFUR_WINKEL", "real", "0.0", 1},
    {"KANAL2D_INNENRADIUS", "real", "100.0", 1},
    {"KANAL2D_BOGENRADIUS", "real", "1.0", 1},
    {"KANAL2D_ANLAENGUNG", "real", "50.0", 1},
    {"KANAL2D_UEBERGANGSLAENGE", "real", "500.0", 1},
    {"KANAL2D_BESCHRIFTEN", "integer", "1", 1},
    {"KANAL2D_TEXTHOEHE", "real", "2.5", 1},
    {"KANAL2D_GERAETEFARBE", "integer", "254", 1},
    {"KANAL2D_FLEXWELLENABSTAND", "real", "75.0", 1},
    {"KANAL2D_BLOCKNAMEEINBAUTEIL", "text", "Gitter_u.dwg", 1},
    {"KANAL2D_REGENAUTO", "integer", "1", 1},
    {"FMBEREINIGMODUS", "integer", "0", 1},
    {"FMBEREINIGZHOEHE", "real", "0.0", 1},
    {"GSCHNITT_LAENGE", "real", "0.0", 1},
    {"GSCHNITT_LAENGE_ZEIGEN", "integer", "1", 1},
    {"TRASSENDEFINITION", "text", "vlrl.trd", 1},
    {"KLAYER", "text", "Konstruktion", 1},
    {"LTYP_ACHSEN", "text", "STRICHPUNKT", 1},
    {"LTYP_VERDECKT", "text", "VERDECKT", 1},
    {"ACT_ANBINDESYSTEM", "text", "", 1},
    {"SYMBOLE_MULTIPLE", "integer", "1", 1},
    {"SYMBOLE_MIRROR", "integer", "0", 1},
    {"SYMBOLE_USE_HELPLINE", "integer", "0", 1},
    {"SYMBOLE_PATH", "text", "", 1},
    {"SYMBOLE_MARK_CORNER", "integer", "1", 1},
    {"SYMBOLE_USE_BUTTON_COLOR", "integer", "0", 1},
    {"SYMBOLE_BUTTON_COLOR", "integer", "16768220", 1},
    {"TRASSE_DEF_S", "text", "0:S:TWK;100:S:TWW;100:S:SW", 1},
    {"TRASSE_DEF_H", "text", "0:H:VL;100:H:RL", 1},
    {"TRASSE_DEF_E", "text", "0:E:STR;100:E:KBR", 1},
    {"TRASSE_DEF_A", "text", "", 1},
    {"TRASSE_DEF_L", "text", "0:L:ABL;100:L:AUL;100:L:FOL", 1},
    {"TRASSE_DEF_G", "text", "0:G:GAS", 1},
    {"TRASSE_DEF_K", "text", "0:K:VLK;100:K:RLK", 1},
    {"TRASSE_DEF_B", "text", "0:B:FEL", 1},
    {"ROHRMATERIALDATEN", "text", "DIN2448.rmd", 1},
    {"ANBINDEN_PRESELECT_MEDIUM", "integer", "1", 1},
};

// Save type is 0 throughout except for LEITUNGSSYMBOLGROESSE, which has 5. This part takes no
// argument, so the rows hold for every caller, with or without a radiator catalogue.
const ExpectedRow kGroup2a[] = {
    {"STUTZENMODUS", "integer", "1", 0},
    {"FITSELECT", "integer", "0", 0},
    {"FITSTATE", "integer", "1", 0},
    {"FITOPTION", "integer", "0", 0},
    {"TEXTFARBE", "integer", "7", 0},
    {"TEXTMODUS", "integer", "0", 0},
    {"EIGWECHSMODUS", "integer", "15", 0},
    {"ELAYERMODUS", "integer", "0", 0},
    {"KNOTENMODUS", "integer", "1", 0},
    {"MATCHCASE", "integer", "0", 0},
    {"REPLACESELECT", "integer", "0", 0},
    {"SYMBOLE_USE_MEDIUM", "integer", "1", 0},
    {"SYMBOLE_BESCHRIFTEN", "integer", "0", 0},
    {"ANBINDEN_UEBERSPRUNG", "integer", "0", 0},
    {"ANBINDEN_NACHHINTEN", "integer", "0", 0},
    {"ANBINDEN_RICHTUNGSMODUS", "integer", "0", 0},
    {"ANBINDEN_ANSCHLUSS", "integer", "4", 0},
    {"KANAL2D_TYP", "integer", "0", 0},
    {"KANAL2D_WINKEL", "integer", "0", 0},
    {"KANAL2D_EINBAUEN", "integer", "0", 0},
    {"KANAL2D_FUELLEN", "integer", "1", 0},
    {"KANAL2D_BREITE", "real", "500.0", 0},
    {"KANAL2D_HOEHE", "real", "300.0", 0},
    {"KANAL2D_DURCHMESSER", "real", "250.0", 0},
    {"KANAL2D_SCHUSSLAENGE", "real", "2000.0", 0},
    {"KANAL2D_FLANSCHBREITE", "real", "20.0", 0},
    {"KANAL2D_VERSATZ", "real", "0.0", 0},
    {"SYMBOLE_FAKTOR", "real", "0.5", 0},
    {"ANFASENABSTAND", "real", "200.0", 0},
    {"ANRUNDENABSTAND", "real", "200.0", 0},
    {"VXD_FASENFAKTOR", "real", "1.0", 0},
    {"LEITUNGSTARTHOEHE", "real", "0.0", 0},
    {"LEITUNGSSYMBOLGROESSE", "real", "50.0", 5},
    {"FITSCALE", "real", "20.0", 0},
    {"TEXTHOEHE", "real", "3.5", 0},
    {"TEXTHOEHE_FREI", "real", "3.5", 0},
    {"TEXTLSTAERKE", "real", "0.35", 0},
    {"TEXTWINKEL", "real", "0.0", 0},
    {"BRENNWEITE", "real", "20.0", 0},
    {"KNOTENDURCHMESSER", "real", "1.0", 0},
    {"KREUZUNGSBREITE", "real", "3.0", 0},
    {"SYMBOLE_BRUCHBREITE", "real", "0.0", 0},
    {"VERTEILERNAME", "text", "", 0},
    {"ANBINDETYPEN", "text", "Tarvex.abt", 0},
    {"FMDATABASE", "text", "", 0},
    {"FMATTRIBUTE", "text", "Kein Datenschema", 0},
    {"SEARCHSTRING", "text", "", 0},
    {"REPLACESTRING", "text", "", 0},
    {"KLAYER_SAVED", "text", "", 0},
    {"LTGSYMBOL_START", "text", "", 0},
    {"LTGSYMBOL_ENDE", "text", "", 0},
};

// Mixes save types 0 and 5. EINBAUART_CATALOGID is the row that depends on the caller: its default
// is the identifier handed in, so "K-4711" here must agree with the argument in the first test and
// with catalogId below.
const ExpectedRow kGroup2b[] = {
    {"HK_TYPMOD", "integer", "4", 0},
    {"HK_OHNEZANTEIL", "integer", "0", 0},
    {"VLTEMP", "real", "55.0", 0},
    {"RLTEMP", "real", "45.0", 0},
    {"HK_QHK", "integer", "0", 0},
    {"HK_BH", "integer", "500", 0},
    {"HK_BT", "integer", "100", 0},
    {"HK_BL", "integer", "1000", 0},
    {"HK_BODENABSTAND", "real", "100.0", 5},
    {"HK_WANDABSTAND", "real", "30.0", 5},
    {"HK_MS", "real", "0.0", 0},
    {"HK_WASSERINHALT", "real", "0.0", 0},
    {"HK_RAUMNR", "text", "", 0},
    {"HK_RAUMBEZ", "text", "", 0},
    {"HK_HERSTELLER", "text", "", 0},
    {"HK_MODELL", "text", "", 0},
    {"HK_TYP", "text", "", 0},
    {"HK_ANSCHLUSS", "text", "HGU", 0},
    {"HK_TEXTMITHERSTELLER", "integer", "1", 5},
    {"FBHVLTEMP", "real", "50.0", 0},
    {"FBHRLTEMP", "real", "45.0", 0},
    {"LAYERMODUS", "integer", "1", 0},
    {"LAYERLEVELS", "integer", "5", 0},
    {"GEFAELLE_STARTHOEHE", "real", "0.0", 5},
    {"GEFAELLE_TYP", "integer", "0", 5},
    {"GEFAELLE_PROZENT", "real", "0.0", 5},
    {"GEFAELLE_LABEL_V", "text", "VLeitungshoehe", 5},
    {"GEFAELLE_LABEL_O", "text", "OLeitungshoehe", 5},
    {"ROHR_FUELLEN", "integer", "1", 5},
    {"TRASSE_DEF_VARNAME", "text", "", 0},
    {"EINBAUART_KZL", "text", "", 0},
    {"EINBAUART_CATALOGID", "text", "K-4711", 5},
    {"DRUCKROHR_AUSLEGUNGSBELASTUNG", "integer", "80", 0},
    {"REGENSPENDE", "real", "300.0", 0},
    {"JAHRHUNDERTREGEN", "real", "500.0", 0},
};

// All rows have save type 3. NUM_XSTART is text although its default is the digit "1": its partner
// NUM_YSTART starts at "A", and an int in the definition would fail the type check.
const ExpectedRow kGroup3[] = {
    {"LAST_PROPAGE", "integer", "0", 3},
    {"ROHR_DNIN", "integer", "100", 3},
    {"ROHR_DNOUT", "integer", "100", 3},
    {"ROHR_PNIN", "integer", "6", 3},
    {"ROHR_PNOUT", "integer", "6", 3},
    {"ROHR_BOGENTYP", "text", "3D", 3},
    {"ROHR_ISO", "real", "0.0", 3},
    {"ROHR_MODUS", "integer", "0", 3},
    {"VERTEILER_RESTHOEHE", "integer", "200", 3},
    {"VERTEILER_STUTZENABSTAND", "integer", "150", 3},
    {"VERTEILER_RANDABSTAND", "integer", "100", 3},
    {"VERTEILER_DICHTUNG", "real", "2.0", 3},
    {"VERTEILER_SCHWEISSSPALT", "real", "2.0", 3},
    {"VERTEILER_POSNUMMERN", "integer", "1", 3},
    {"STROMPFAD_TYP", "integer", "2", 3},
    {"STROMPFAD_ABSTAND", "real", "3.75", 3},
    {"STROMPFAD_ANZAHL", "integer", "10", 3},
    {"NUM_XTYP", "integer", "1", 3},
    {"NUM_YTYP", "integer", "2", 3},
    {"NUM_XSTEP", "integer", "1", 3},
    {"NUM_YSTEP", "integer", "1", 3},
    {"NUM_XTOL", "real", "0.0", 3},
    {"NUM_YTOL", "real", "0.0", 3},
    {"NUM_TRENNER", "integer", "1", 3},
    {"NUM_XSTART", "text", "1", 3},
    {"NUM_YSTART", "text", "A", 3},
    {"NUM_ATT", "text", "NR", 3},
    {"NUM_PREFIX", "text", "", 3},
    {"LTKENNUNG", "text", "", 3},
    {"SHOW_MARKIERUNG", "integer", "0", 3},
    {"FITKREUZTSTUECKE", "integer", "0", 3},
    {"FITBOEGEN", "integer", "1", 3},
    {"SYMBOLS_FILELIST_SUPPORT", "text", "", 3},
    {"SYMBOLS_FILELIST_STANDARDS", "text", "", 3},
};

// The definitions match the rows one for one, in order.
void expectRows(const std::vector<VarDefinition>& defs, std::span<const ExpectedRow> rows)
{
    // The loop runs over the rows and indexes the definitions, so a shorter list would be read
    // past its end. ASSERT leaves only this helper; the calling test goes on with its next group.
    ASSERT_EQ(defs.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ExpectedRow& row = rows[i];
        const VarDefinition& def = defs[i];
        // Puts the key into every failure message of this pass. Without it a mismatch would show
        // two values but not which of the many rows they belong to.
        SCOPED_TRACE(row.key);
        EXPECT_STREQ(def.key, row.key);
        EXPECT_EQ(def.saveType, row.saveType);
        // Copied into a std::string so that the comparisons below look at the characters and not
        // at the addresses of two literals.
        const std::string type = row.type;
        if (type == "integer") {
            // Asked before std::get, which throws when the variant holds another alternative. A
            // wrong type ends the comparison for the whole group, so the rows after it are not
            // reported.
            ASSERT_TRUE(std::holds_alternative<int>(def.value));
            EXPECT_EQ(std::get<int>(def.value), std::stoi(row.value));
        } else if (type == "real") {
            // An int default of 1 does not pass for a row written "1.0": int and double are
            // separate alternatives of the variant, and nothing converts between them.
            ASSERT_TRUE(std::holds_alternative<double>(def.value));
            // Compared without tolerance. That suits defaults written as decimal literals such as
            // 0.35; a default worked out by arithmetic could differ in the last bit and fail.
            EXPECT_EQ(std::get<double>(def.value), std::stod(row.value));
        } else {
            // Reached by every type word other than "integer" and "real", including the rows whose
            // default is the empty string.
            ASSERT_TRUE(std::holds_alternative<CString>(def.value));
            EXPECT_EQ(std::get<CString>(def.value), row.value);
        }
    }
}

// Each row read back from the store with the save type given.
void expectStored(TARVEXVARS& store, std::span<const ExpectedRow> rows, int readType)
{
    // Looks up by key alone, so neither the order nor the number of stored values is checked, and
    // a surplus value in the store goes unnoticed. Order and count are covered by expectRows on
    // the definition lists.
    for (const ExpectedRow& row : rows) {
        SCOPED_TRACE(row.key);
        const std::string type = row.type;
        // The store has one getter for each type, so the type word selects the call. Nothing stops
        // at a failure here: all rows are read even after a mismatch.
        if (type == "integer")
            EXPECT_EQ(store.getInt(row.key, readType), std::stoi(row.value));
        else if (type == "real")
            EXPECT_EQ(store.getDouble(row.key, readType), std::stod(row.value));
        else
            EXPECT_EQ(store.getString(row.key, readType), row.value);
    }
}

// Stands in for the catalogue when the definitions are written to a store. It must return the same
// identifier as the EINBAUART_CATALOGID row of kGroup2b.
CString catalogId()
{
    return "K-4711";
}
// The name that the drawing test later looks for among the registered applications. loadSelection
// adds the same name to the module's list.
CString catalogAppName()
{
    return "TVX_HK_KATALOG";
}
// At file scope because the hooks are addresses of free functions and carry no state of their own.
// The test that counts the calls sets it to zero first.
int g_selectionLoads = 0;
void loadSelection()
{
    ++g_selectionLoads;
    // The module's list keeps a name once however often it is added, so repeated loads leave a
    // single entry. The entry stays for later tests in the same process.
    plantools::app::addXdataAppName(catalogAppName());
}

bool isRegistered(const char* name)
{
    // The search hands over a result buffer that the caller has to release, or null when the table
    // has no such entry. The 0 leaves the position of a running table walk alone.
    host::db::resbuf* entry = host::db::acdbTblSearch("APPID", name, 0);
    host::db::acutRelRb(entry);
    return entry != nullptr;
}

} // namespace

TEST(SettingsDefinitions, EachGroupHoldsTheTableRowsInOrder)
{
    // The edition is process-wide state that the first group reads while it is built, so it has to
    // be set before the call. Under a base edition the last row would come out as 0 instead of 1.
    ASSERT_TRUE(Edition::ReadFromString("AQUATERM:Professional19"));
    expectRows(plantools::app::plantoolsVariables1(nullptr), kGroup1);
    expectRows(plantools::app::plantoolsVariables2a(), kGroup2a);
    // The identifier is passed directly, so neither hooks nor a store are needed for this
    // comparison.
    expectRows(plantools::app::plantoolsVariables2b("K-4711"), kGroup2b);
    expectRows(plantools::app::plantoolsVariables3(), kGroup3);
}

TEST(SettingsDefinitions, MediumPreselectionIsOffOnlyInTheBaseEdition)
{
    struct Case {
        const char* edition;
        int expected;
    };
    // The part before the colon makes the difference here: TARVEX gives 0, while AQUATERM and
    // KELVORN give 1 although their second parts differ from each other.
    for (const Case& c : {Case{"TARVEX:Professional19", 0}, Case{"AQUATERM:Professional19", 1},
                          Case{"KELVORN:Standard7", 1}}) {
        SCOPED_TRACE(c.edition);
        ASSERT_TRUE(Edition::ReadFromString(c.edition));
        const auto defs = plantools::app::plantoolsVariables1(nullptr);
        // Calling back() on an empty vector is undefined, so the test stops here if no definitions
        // come back.
        ASSERT_FALSE(defs.empty());
        EXPECT_STREQ(defs.back().key, "ANBINDEN_PRESELECT_MEDIUM");
        EXPECT_EQ(std::get<int>(defs.back().value), c.expected);
    }
    // The loop leaves KELVORN:Standard7 set. The edition outlives the test, so the one the other
    // group test works with is put back.
    ASSERT_TRUE(Edition::ReadFromString("AQUATERM:Professional19"));
}

TEST(SettingsDefinitions, DrawingGroupIsStoredPreparesTheCatalogueAndRegistersTheNames)
{
    // Declared before the store, which keeps a pointer to this database; locals are destroyed in
    // reverse order, so the store goes first.
    TestDrawing drawing;
    g_selectionLoads = 0;
    // Has to come before the definitions are written, since that call runs the hooks to load the
    // selection and to obtain the identifier.
    plantools::app::setRadiatorCatalogHooks({&loadSelection, &catalogAppName, &catalogId});
    TARVEXVARS store(&drawing.database);
    plantools::app::definePlantoolsVariables2(&store);
    // Clears the hooks, which would otherwise stay set for later tests. The checks below do not
    // need them, as the identifier is already in the store.
    plantools::app::setRadiatorCatalogHooks({});

    // One call writes both halves of the second group, yet the selection is loaded just once.
    EXPECT_EQ(g_selectionLoads, 1);
    // Reading with 2 finds values defined with 0 as well as those defined with 5, so one read type
    // serves both tables.
    expectStored(store, kGroup2a, 2);
    expectStored(store, kGroup2b, 2);
    // Values of save type 5 are read back with 0 as well.
    EXPECT_EQ(store.getDouble("LEITUNGSSYMBOLGROESSE", 0), 50.0);
    EXPECT_EQ(store.getString("EINBAUART_CATALOGID", 0), "K-4711");
    // TVX_HK_KATALOG comes from the hooks; the other four are a sample of the fixed names,
    // including the first and the last of the registration list.
    for (const char* name : {"TARVEX", "TVX_HK_KATALOG", "TVX_TW_BT", "TVX_GAS_TS", "TARVEX_SPR"})
        EXPECT_TRUE(isRegistered(name)) << name;
}

TEST(SettingsDefinitions, ExistingValuesAreKept)
{
    TestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    // The value is created with the table default and then changed, so the two can be told apart:
    // a definition that overwrote it would bring back 20.0 instead of 35.0. An answer of 0 ends
    // the test.
    ASSERT_NE(store.make("FITSCALE", 20.0, 0), 0);
    ASSERT_NE(store.set("FITSCALE", 35.0, 0), 0);
    // The same preparation for a key of the first group, with save type 1: the default is 10.0 and
    // the kept value 25.0.
    ASSERT_NE(store.make("ANBINDEN_TOLERANZ", 10.0, 1), 0);
    ASSERT_NE(store.set("ANBINDEN_TOLERANZ", 25.0, 1), 0);

    plantools::app::definePlantoolsVariables1(&store);
    plantools::app::definePlantoolsVariables2(&store);
    EXPECT_EQ(store.getDouble("FITSCALE", 2), 35.0);
    EXPECT_EQ(store.getDouble("ANBINDEN_TOLERANZ", 2), 25.0);
    // This key was not created beforehand, so it shows that missing values are still added while
    // existing ones are kept.
    EXPECT_EQ(store.getInt("FITWARNING", 1), 1);
    // Puts the table default back, so that 25.0 does not remain under save type 1 for a later test
    // to find.
    store.set("ANBINDEN_TOLERANZ", 10.0, 1);
}

TEST(SettingsDefinitions, MemoryGroupIsReadBackWithItsSaveType)
{
    TestDrawing drawing;
    TARVEXVARS store(&drawing.database);
    plantools::app::definePlantoolsVariables3(&store);
    // Unlike the drawing group, these values are read with the very number they were defined with.
    expectStored(store, kGroup3, 3);
}
