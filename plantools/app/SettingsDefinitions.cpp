// The settings variables of plantools: the three definition groups with their defaults and save
// types.
#include "plantools/app/SettingsDefinitions.h"

#include "plantools/app/XDataNames.h"

#include "platform/basekit/CTranslationModule.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"

namespace plantools::app {

namespace {

// Builds tables of setting keys, defaults and save types and feeds them to a TARVEXVARS store.
// Each define function takes its table as a vector and passes it to makeDefinitions, which creates
// the variables in table order. Group 2 does more: it calls the installed hooks between its two
// tables, because the second table needs the catalogue identifier as a default, and ends with the
// registration of application names. The hooks sit in one process-wide struct, so they have to be
// set before group 2 is defined; hooks set later play no part in that run.
RadiatorCatalogHooks& hooks()
{
    // Being local to the function, the struct is built at the first call, so another source file
    // may set hooks even during its own static initialisation. Until then all three pointers are
    // null.
    static RadiatorCatalogHooks h;
    return h;
}

// Picks the CString alternative of VarDefault, which decides the variable's type: text("1") for
// NUM_XSTART defines a text variable, while the plain 1 for NUM_XSTEP defines an integer.
CString text(const char* value)
{
    return CString(value);
}

// The source carries its context between two @ signs. A module gets the whole string, context
// included; without a module the context is cut off, so "@Layername@Konstruktion" becomes
// "Konstruktion".
CString translated(const basekit::CTranslationModule* translation, const char* source)
{
    if (translation)
        return translation->TranslateText(source);
    return basekit::CTranslationModule::StripContext(CString(source));
}

} // namespace

// Replaces the whole struct by a copy. A pointer left null in the argument therefore drops the
// hook set earlier, and a default-constructed argument removes all three.
void setRadiatorCatalogHooks(const RadiatorCatalogHooks& h)
{
    hooks() = h;
}

// The reference is to the live struct, so a later setRadiatorCatalogHooks shows through it.
const RadiatorCatalogHooks& radiatorCatalogHooks()
{
    return hooks();
}

// The way a number is written fixes the variable's type: ANBINDEN_TOLERANZ with 10.0 is a double,
// VERTEILER_RESTHOEHE with 200 an int, so shortening 10.0 to 10 would change the type. Translation
// and edition are looked up at each call, not once per process. The VERTEILER_ keys come again in
// group 3 with the same defaults; keep both tables in step.
std::vector<VarDefinition> plantoolsVariables1(const basekit::CTranslationModule* translation)
{
    // Save type 1: the user's preferences, kept in the configuration.
    return {
        {"FITWARNING", 1, 1},
        {"TEXTLINIE_KNOTEN", 1, 1},
        {"TEXTLINIE_STRICH", 0, 1},
        {"TEXTLINIE_KNOTENMODUS", 1, 1},
        {"TEXTLINIE_SELECT_MEDIUMS", 0, 1},
        {"ANBINDEN_KNOTENSETZEN", 0, 1},
        {"ANBINDEN_SPRUNGSYMBOL", 0, 1},
        {"ANBINDEN_DURCHSCHLEIFEN", 0, 1},
        {"ANBINDEN_TOLERANZ", 10.0, 1},
        {"HK_TEXTG", text("HK_TEXTG"), 1},
        {"HK_TEXTS", text("HK_TEXTS"), 1},
        {"HK_EQUALSIZE", 0, 1},
        {"HK_FILLCOLOR", 7, 1},
        {"HK_FUELLEN", 0, 1},
        {"HK_DRAW_VALVE", 0, 1},
        {"HK_VALVE_BLOCK", text("HkVentil"), 1},
        {"HK_PUMP_BLOCK", text("HkPump"), 1},
        {"HK_PREVENTER_BLOCK", text("HkRfv"), 1},
        {"HK_LAST_USED_LABEL", text("Heizung_Heizkoerper3"), 1},
        {"VERTEILER_RESTHOEHE", 200, 1},
        {"VERTEILER_STUTZENABSTAND", 150, 1},
        {"VERTEILER_RANDABSTAND", 100, 1},
        {"VERTEILER_DICHTUNG", 2.0, 1},
        {"VERTEILER_SCHWEISSSPALT", 2.0, 1},
        {"VERTEILER_POSNUMMERN", 1, 1},
        {"FBH_HEIZKREISE", 0, 1},
        {"BKT_TEXT", text("BKModul"), 1},
        {"LEGENDE_ABSTANDHOR", 10.0, 1},
        {"LEGENDE_ABSTANDVER", 10.0, 1},
        {"LEGENDE_HOEHETITEL", 5.0, 1},
        {"LEGENDE_HOEHEZEILE", 2.5, 1},
        {"LEGENDE_COLTITEL", 7, 1},
        {"LEGENDE_COLZEILE", 7, 1},
        {"LEGENDE_SYMBOLFAKTOR", 1.0, 1},
        {"COLOR_018", 7, 1},
        {"COLOR_025", 7, 1},
        {"COLOR_035", 7, 1},
        {"COLOR_050", 7, 1},
        {"COLOR_070", 7, 1},
        {"COLOR_100", 7, 1},
        {"COLOR_140", 7, 1},
        {"COLOR_200", 7, 1},
        {"COLOR_FREI", 7, 1},
        {"COLOR_ACHSEN", 7, 1},
        {"COLOR_VERDECKT", 7, 1},
        {"LST_ACHSEN", 25, 1},
        {"LST_VERDECKT", 18, 1},
        {"LONGFILENAMES", 1, 1},
        {"TEILAEND_MODUS", 7, 1},
        {"TEILAEND_FARBE", 7, 1},
        {"TEILAEND_LAYER", text(""), 1},
        {"TEILAEND_LTYP", text(""), 1},
        {"TEILAEND_LSTAERKE", 0.25, 1},
        {"COPYDREHTEXTE", 0, 1},
        {"COPYBLOCKDREHUNG", 0, 1},
        {"SCHRAFFUR_NAME", text("SOLID"), 1},
        {"SCHRAFFUR_FAKTOR", 1.0, 1},
        {"SCHRAFFUR_WINKEL", 0.0, 1},
        {"KANAL2D_INNENRADIUS", 100.0, 1},
        {"KANAL2D_BOGENRADIUS", 1.0, 1},
        {"KANAL2D_ANLAENGUNG", 50.0, 1},
        {"KANAL2D_UEBERGANGSLAENGE", 500.0, 1},
        {"KANAL2D_BESCHRIFTEN", 1, 1},
        {"KANAL2D_TEXTHOEHE", 2.5, 1},
        {"KANAL2D_GERAETEFARBE", 254, 1},
        {"KANAL2D_FLEXWELLENABSTAND", 75.0, 1},
        {"KANAL2D_BLOCKNAMEEINBAUTEIL", text("Gitter_u.dwg"), 1},
        {"KANAL2D_REGENAUTO", 1, 1},
        {"FMBEREINIGMODUS", 0, 1},
        {"FMBEREINIGZHOEHE", 0.0, 1},
        {"GSCHNITT_LAENGE", 0.0, 1},
        {"GSCHNITT_LAENGE_ZEIGEN", 1, 1},
        {"TRASSENDEFINITION", text("vlrl.trd"), 1},
        {"KLAYER", translated(translation, "@Layername@Konstruktion"), 1},
        {"LTYP_ACHSEN", translated(translation, "@ACAD-Linientyp@STRICHPUNKT"), 1},
        {"LTYP_VERDECKT", translated(translation, "@ACAD-Linientyp@VERDECKT"), 1},
        {"ACT_ANBINDESYSTEM", text(""), 1},
        {"SYMBOLE_MULTIPLE", 1, 1},
        {"SYMBOLE_MIRROR", 0, 1},
        {"SYMBOLE_USE_HELPLINE", 0, 1},
        {"SYMBOLE_PATH", text(""), 1},
        {"SYMBOLE_MARK_CORNER", 1, 1},
        {"SYMBOLE_USE_BUTTON_COLOR", 0, 1},
        {"SYMBOLE_BUTTON_COLOR", 16768220, 1},
        {"TRASSE_DEF_S", text("0:S:TWK;100:S:TWW;100:S:SW"), 1},
        {"TRASSE_DEF_H", text("0:H:VL;100:H:RL"), 1},
        {"TRASSE_DEF_E", text("0:E:STR;100:E:KBR"), 1},
        {"TRASSE_DEF_A", text(""), 1},
        {"TRASSE_DEF_L", text("0:L:ABL;100:L:AUL;100:L:FOL"), 1},
        {"TRASSE_DEF_G", text("0:G:GAS"), 1},
        {"TRASSE_DEF_K", text("0:K:VLK;100:K:RLK"), 1},
        {"TRASSE_DEF_B", text("0:B:FEL"), 1},
        {"ROHRMATERIALDATEN", text("DIN2448.rmd"), 1},
        // The base edition connects without a preselected medium; the others preselect one.
        {"ANBINDEN_PRESELECT_MEDIUM", HmVersionIs(eHmTarvex) ? 0 : 1, 1},
    };
}

// First block of group 2, made before the catalogue hooks run, so no default here may depend on
// the radiator selection. Each row states its save type, since a row without one would fall back
// to the 2 of VarDefinition.
std::vector<VarDefinition> plantoolsVariables2a()
{
    // Save type 0: the drawing's settings; 5 where the configuration page writes them too.
    return {
        {"STUTZENMODUS", 1, 0},
        {"FITSELECT", 0, 0},
        {"FITSTATE", 1, 0},
        {"FITOPTION", 0, 0},
        {"TEXTFARBE", 7, 0},
        {"TEXTMODUS", 0, 0},
        {"EIGWECHSMODUS", 15, 0},
        {"ELAYERMODUS", 0, 0},
        {"KNOTENMODUS", 1, 0},
        {"MATCHCASE", 0, 0},
        {"REPLACESELECT", 0, 0},
        {"SYMBOLE_USE_MEDIUM", 1, 0},
        {"SYMBOLE_BESCHRIFTEN", 0, 0},
        {"ANBINDEN_UEBERSPRUNG", 0, 0},
        {"ANBINDEN_NACHHINTEN", 0, 0},
        {"ANBINDEN_RICHTUNGSMODUS", 0, 0},
        {"ANBINDEN_ANSCHLUSS", 4, 0},
        {"KANAL2D_TYP", 0, 0},
        {"KANAL2D_WINKEL", 0, 0},
        {"KANAL2D_EINBAUEN", 0, 0},
        {"KANAL2D_FUELLEN", 1, 0},
        {"KANAL2D_BREITE", 500.0, 0},
        {"KANAL2D_HOEHE", 300.0, 0},
        {"KANAL2D_DURCHMESSER", 250.0, 0},
        {"KANAL2D_SCHUSSLAENGE", 2000.0, 0},
        {"KANAL2D_FLANSCHBREITE", 20.0, 0},
        {"KANAL2D_VERSATZ", 0.0, 0},
        {"SYMBOLE_FAKTOR", 0.5, 0},
        {"ANFASENABSTAND", 200.0, 0},
        {"ANRUNDENABSTAND", 200.0, 0},
        {"VXD_FASENFAKTOR", 1.0, 0},
        {"LEITUNGSTARTHOEHE", 0.0, 0},
        {"LEITUNGSSYMBOLGROESSE", 50.0, 5},
        {"FITSCALE", 20.0, 0},
        {"TEXTHOEHE", 3.5, 0},
        {"TEXTHOEHE_FREI", 3.5, 0},
        {"TEXTLSTAERKE", 0.35, 0},
        {"TEXTWINKEL", 0.0, 0},
        {"BRENNWEITE", 20.0, 0},
        {"KNOTENDURCHMESSER", 1.0, 0},
        {"KREUZUNGSBREITE", 3.0, 0},
        {"SYMBOLE_BRUCHBREITE", 0.0, 0},
        {"VERTEILERNAME", text(""), 0},
        {"ANBINDETYPEN", text("Tarvex.abt"), 0},
        {"FMDATABASE", text(""), 0},
        {"FMATTRIBUTE", text("Kein Datenschema"), 0},
        {"SEARCHSTRING", text(""), 0},
        {"REPLACESTRING", text(""), 0},
        {"KLAYER_SAVED", text(""), 0},
        {"LTGSYMBOL_START", text(""), 0},
        {"LTGSYMBOL_ENDE", text(""), 0},
    };
}

// Second block of group 2, apart from the first because the default of EINBAUART_CATALOGID is
// known only once the selection has been loaded. The caller supplies it; an empty identifier
// simply becomes an empty text default.
std::vector<VarDefinition> plantoolsVariables2b(const CString& radiatorCatalogId)
{
    // The save types 0 and 5 have the same meaning as in the first block.
    return {
        {"HK_TYPMOD", 4, 0},
        {"HK_OHNEZANTEIL", 0, 0},
        {"VLTEMP", 55.0, 0},
        {"RLTEMP", 45.0, 0},
        {"HK_QHK", 0, 0},
        {"HK_BH", 500, 0},
        {"HK_BT", 100, 0},
        {"HK_BL", 1000, 0},
        {"HK_BODENABSTAND", 100.0, 5},
        {"HK_WANDABSTAND", 30.0, 5},
        {"HK_MS", 0.0, 0},
        {"HK_WASSERINHALT", 0.0, 0},
        {"HK_RAUMNR", text(""), 0},
        {"HK_RAUMBEZ", text(""), 0},
        {"HK_HERSTELLER", text(""), 0},
        {"HK_MODELL", text(""), 0},
        {"HK_TYP", text(""), 0},
        {"HK_ANSCHLUSS", text("HGU"), 0},
        {"HK_TEXTMITHERSTELLER", 1, 5},
        {"FBHVLTEMP", 50.0, 0},
        {"FBHRLTEMP", 45.0, 0},
        {"LAYERMODUS", 1, 0},
        {"LAYERLEVELS", 5, 0},
        {"GEFAELLE_STARTHOEHE", 0.0, 5},
        {"GEFAELLE_TYP", 0, 5},
        {"GEFAELLE_PROZENT", 0.0, 5},
        {"GEFAELLE_LABEL_V", text("VLeitungshoehe"), 5},
        {"GEFAELLE_LABEL_O", text("OLeitungshoehe"), 5},
        {"ROHR_FUELLEN", 1, 5},
        {"TRASSE_DEF_VARNAME", text(""), 0},
        {"EINBAUART_KZL", text(""), 0},
        {"EINBAUART_CATALOGID", radiatorCatalogId, 5},
        {"DRUCKROHR_AUSLEGUNGSBELASTUNG", 80, 0},
        {"REGENSPENDE", 300.0, 0},
        {"JAHRHUNDERTREGEN", 500.0, 0},
    };
}

// The VERTEILER_ keys are also in group 1 under save type 1. As an existing variable keeps its
// value, the group defined first supplies the value of these keys.
std::vector<VarDefinition> plantoolsVariables3()
{
    // Save type 3: kept in memory while the host runs.
    return {
        {"LAST_PROPAGE", 0, 3},
        {"ROHR_DNIN", 100, 3},
        {"ROHR_DNOUT", 100, 3},
        {"ROHR_PNIN", 6, 3},
        {"ROHR_PNOUT", 6, 3},
        {"ROHR_BOGENTYP", text("3D"), 3},
        {"ROHR_ISO", 0.0, 3},
        {"ROHR_MODUS", 0, 3},
        {"VERTEILER_RESTHOEHE", 200, 3},
        {"VERTEILER_STUTZENABSTAND", 150, 3},
        {"VERTEILER_RANDABSTAND", 100, 3},
        {"VERTEILER_DICHTUNG", 2.0, 3},
        {"VERTEILER_SCHWEISSSPALT", 2.0, 3},
        {"VERTEILER_POSNUMMERN", 1, 3},
        {"STROMPFAD_TYP", 2, 3},
        {"STROMPFAD_ABSTAND", 3.75, 3},
        {"STROMPFAD_ANZAHL", 10, 3},
        {"NUM_XTYP", 1, 3},
        {"NUM_YTYP", 2, 3},
        {"NUM_XSTEP", 1, 3},
        {"NUM_YSTEP", 1, 3},
        {"NUM_XTOL", 0.0, 3},
        {"NUM_YTOL", 0.0, 3},
        {"NUM_TRENNER", 1, 3},
        {"NUM_XSTART", text("1"), 3},
        {"NUM_YSTART", text("A"), 3},
        {"NUM_ATT", text("NR"), 3},
        {"NUM_PREFIX", text(""), 3},
        {"LTKENNUNG", text(""), 3},
        {"SHOW_MARKIERUNG", 0, 3},
        {"FITKREUZTSTUECKE", 0, 3},
        {"FITBOEGEN", 1, 3},
        {"SYMBOLS_FILELIST_SUPPORT", text(""), 3},
        {"SYMBOLS_FILELIST_STANDARDS", text(""), 3},
    };
}

// Turns each table row into one make call on the store, in table order. The lambda is compiled for
// every alternative of VarDefault, so a new alternative there also needs a make that accepts it.
void makeDefinitions(TARVEXVARS* vars, const std::vector<VarDefinition>& definitions)
{
    // Groups 1 and 3 rely on this check, as they pass their pointer on untested.
    if (!vars)
        return;
    for (const VarDefinition& def : definitions) {
        const CString key(def.key);
        // The visit hands over the value in its own type: {"HK_BH", 500, 0} calls make with the
        // int 500, {"VLTEMP", 55.0, 0} with the double 55.0.
        std::visit([&](const auto& value) { vars->make(key, value, def.saveType); }, def.value);
    }
}

// The table is built even when vars is null; makeDefinitions then drops it.
void definePlantoolsVariables1(TARVEXVARS* vars, const basekit::CTranslationModule* translation)
{
    makeDefinitions(vars, plantoolsVariables1(translation));
}

// The order matters: first block, loading of the selection, second block with the identifier, then
// registration with the application name.
void definePlantoolsVariables2(TARVEXVARS* vars)
{
    // Tested here as well as in makeDefinitions, because otherwise the hooks would run and names
    // would be registered without a store to define anything in.
    if (!vars)
        return;
    makeDefinitions(vars, plantoolsVariables2a());

    // Each hook is tested on its own, so a partly filled struct works too.
    const RadiatorCatalogHooks& h = hooks();
    if (h.loadSelection)
        h.loadSelection();
    // Asked after loadSelection, so that the default can reflect the selection just loaded.
    CString catalogId = h.defaultCatalogId ? h.defaultCatalogId() : CString();
    makeDefinitions(vars, plantoolsVariables2b(catalogId));

    // An empty name makes the registration list leave out its second entry; the fixed names are
    // registered in either case.
    registerXdataAppNames(h.currentAppName ? h.currentAppName() : CString());
}

// A null store is caught in makeDefinitions.
void definePlantoolsVariables3(TARVEXVARS* vars)
{
    makeDefinitions(vars, plantoolsVariables3());
}

} // namespace plantools::app
