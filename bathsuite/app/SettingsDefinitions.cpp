// The settings variables of bathsuite.
#include "bathsuite/app/SettingsDefinitions.h"

#include "bathsuite/app/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"

#include <array>
#include <type_traits>

namespace bathsuite::app {
namespace {

// Lists the module's settings with their defaults and enters them in the variable store in three
// groups. Group 1 holds the configuration values, group 2 starts the per-drawing copies from them
// and registers the application names, and group 3 holds the last used values. Group 2 reads keys
// that group 1 makes, so the table of copies and the list of group 1 must agree on key and type.
// It also reads the module's product line itself, whereas group 1 gets it as an argument.
constexpr const char* kAppNames[] = {kAppIwand, kAppIwEinricht, kAppProduct, "TARVEX_POSKREIS",
                                     "TARVEX_POSNR"};

// The cladding row must stay first: defineBathsuiteVariables2 gives the first row, and no other,
// the special treatment for new Montaro drawings. The flag must match the default in group 1, true
// for the int keys and false for the double keys, because it picks getInt or getDouble.
constexpr std::array<ConfigCopy, 10> kConfigCopies{{
    {"IW_VERKLEIDUNGSDICKE_CFG", "IW_VERKLEIDUNGSDICKE", false},
    {"IW_MAX_STABLAENGE_CFG", "IW_MAX_STABLAENGE", false},
    {"IW_USE_SIMPLE_DRAWINGS_CFG", "IW_USE_SIMPLE_DRAWINGS", true},
    {"IW_VORMONTAGE_CFG", "IW_VORMONTAGE", true},
    {"IW_MAX_WANDLAENGE_CFG", "IW_MAX_WANDLAENGE", false},
    {"IW_MAX_WANDBREITE_CFG", "IW_MAX_WANDBREITE", false},
    {"IW_MAX_WANDGEWICHT_CFG", "IW_MAX_WANDGEWICHT", false},
    {"IW_DIST_MASSIV_CFG", "IW_DIST_MASSIV", false},
    {"IW_DIST_BODEN_CFG", "IW_DIST_BODEN", false},
    {"IW_DIST_INSTWAND_CFG", "IW_DIST_INSTWAND", false},
}};

constexpr double kMontaroCladding = 18.0;
constexpr double kStavikCladding = 20.0;

void makeDefinition(TARVEXVARS& store, const VarDefinition& d)
{
    // The alternative held by the variant selects the overload of make, so the C++ type of a
    // default becomes the type of the variable.
    std::visit([&](const auto& value) { store.make(d.key, value, d.saveType); }, d.value);
}

void makeDefinitions(TARVEXVARS& store, const std::vector<VarDefinition>& definitions)
{
    for (const VarDefinition& d : definitions)
        makeDefinition(store, d);
}

} // namespace

std::span<const char* const> registeredAppNames()
{
    return kAppNames;
}

std::vector<VarDefinition> bathsuiteVariables1(int montaroMode)
{
    // Only mode 1 takes 18.0; every other value, not just 0, takes 20.0.
    const double cladding = montaroMode == 1 ? kMontaroCladding : kStavikCladding;
    // The decimal point matters: 5000.0 makes a double variable, 5000 would make an int one, and
    // group 2 reads that key with getDouble.
    return {
        {"AUTO_KOMPLETT", 2, kSaveConfig},
        {"IW_USE_SIMPLE_DRAWINGS_CFG", 0, kSaveConfig},
        {"IW_VERKLEIDUNGSDICKE_CFG", cladding, kSaveConfig},
        {"IW_MAX_STABLAENGE_CFG", 5000.0, kSaveConfig},
        {"IW_VORMONTAGE_CFG", 0, kSaveConfig},
        {"IW_MAX_WANDLAENGE_CFG", 2600.0, kSaveConfig},
        {"IW_MAX_WANDBREITE_CFG", 1500.0, kSaveConfig},
        {"IW_MAX_WANDGEWICHT_CFG", 80.0, kSaveConfig},
        {"IW_DIST_MASSIV_CFG", 0.0, kSaveConfig},
        {"IW_DIST_BODEN_CFG", 0.0, kSaveConfig},
        {"IW_DIST_INSTWAND_CFG", 0.0, kSaveConfig},
        {"IW_VERKLEIDUNGSPLATTE_TYP", 0, kSaveConfig},
        {"STL_FORMAT", 0, kSaveConfig},
        {"STL_LANGTEXT", 0, kSaveConfig},
        {"STL_GANZEWAND", 1, kSaveConfig},
        {"STL_AUSGABE_SCHIENE_TYP", 2, kSaveConfig},
        {"STL_AUSGABE_VERBINDER_TYP", 2, kSaveConfig},
        {"STL_AUSGABE_BEPLANKUNGS_TYP", 1, kSaveConfig},
        {"STL_AUSGABE_SPACHTEL_TYP", 1, kSaveConfig},
        {"POS_TXT_HOEHE", 3.5, kSaveConfig},
        {"POS_FARBE_NR", 1, kSaveConfig},
        {"POSNR_RAHMEN", 0, kSaveConfig},
        {"POSNR_RAHMEN_FAKTOR", 1.3, kSaveConfig},
        {"POSNR_RAHMEN_BREITE", 8.0, kSaveConfig},
        {"POSNR_RAHMEN_HOEHE", 5.0, kSaveConfig},
        {"FARBE_POSRAHMEN", 253, kSaveConfig},
        {"LTYP_POSRAHMEN", CString("Continuous"), kSaveConfig},
        {"FARBE_POSLINIE", 7, kSaveConfig},
        {"LTYP_POSLINIE", CString("Continuous"), kSaveConfig},
        {"ASK_POSNR", 0, kSaveConfig},
        {"POS_GLEICHE_BAUTEILE", 1, kSaveConfig},
        // An alcove of a shelf's size that fits into a pre-wall of the usual height.
        {"NISCHE_BREITE", 600.0, kSaveConfig},
        {"NISCHE_HOEHE", 300.0, kSaveConfig},
        {"NISCHE_BRUESTUNG", 600.0, kSaveConfig},
    };
}

std::span<const ConfigCopy> drawingConfigCopies()
{
    return kConfigCopies;
}

std::vector<VarDefinition> positionNumberVariables()
{
    return {
        {"LETZTE_POSITION", 0, kSaveDrawing},       {"FREIE_POSITIONEN", CString(), kSaveDrawing},
        {"MANUELL_POSITIONIEREN", 1, kSaveDrawing}, {"DIGITS_POSNR", 2, kSaveDrawing},
        {"POSNR_PREFIX", CString(), kSaveDrawing},  {"POSNR_POSTFIX", CString(), kSaveDrawing},
        {"USE_FREE_POS", 1, kSaveDrawing},
    };
}

std::vector<VarDefinition> bathsuiteVariables3()
{
    std::vector<VarDefinition> defs{{"lastFormTab", 0, kSaveLastValues}};
    // An empty CString makes these text variables, unlike the numeric ones before and after them.
    for (const char* key :
         {"lastHoehe1", "lastHoehe2", "lastHoehe3", "lastHoehe4", "lastLaenge12", "lastLaenge13",
          "lastLaenge14", "lastEckLaengeA", "lastEckLaengeB", "lastEckLaengeC", "lastEckLaengeA2",
          "lastEckLaengeB2", "lastEckLaengeC2", "lastGammaE1", "lastGammaE2", "lastTiefeVorwand",
          "lastTiefeTrennwand", "lastNeigung"})
        defs.push_back({key, CString(), kSaveLastValues});
    defs.push_back({"lastFrei", 0, kSaveLastValues});
    defs.push_back({"BP_MHEIGHT", 0.0, kSaveLastValues});
    defs.push_back({"BP_WANDMONTAGE", 1, kSaveLastValues});
    return defs;
}

bool isUnsavedDrawingName(const CString& fileName)
{
    // A new drawing has no file yet; one with a file was opened or saved and keeps its values.
    return fileName.IsEmpty();
}

void defineBathsuiteVariables1(TARVEXVARS* store, int montaroMode)
{
    if (!store)
        return;
    // The loop is written out because the cladding has to be overwritten after it was made:
    // IW_VERKLEIDUNGSDICKE_CFG stands earlier in the list than the key that triggers the set. With
    // mode 1 and a stored 20.0, the value ends as 18.0.
    for (const VarDefinition& d : bathsuiteVariables1(montaroMode)) {
        makeDefinition(*store, d);
        // The Montaro system has one cladding thickness: a stored configuration value of the
        // other system does not survive the load.
        if (montaroMode == 1 && CString(d.key) == "IW_VERKLEIDUNGSPLATTE_TYP")
            store->set("IW_VERKLEIDUNGSDICKE_CFG", kMontaroCladding, kSaveConfig);
    }
}

DrawingSwitchHook& drawingSwitchHook()
{
    static DrawingSwitchHook hook = nullptr;
    return hook;
}

// The hook comes before the null test on the store, so the dialog lets go of its wall even when no
// store is passed.
void defineBathsuiteVariables2(TARVEXVARS* store)
{
    // A wall of another drawing cannot be changed or deleted from the dialog.
    if (DrawingSwitchHook hook = drawingSwitchHook())
        hook();
    if (!store)
        return;
    store->make(kDrawingUnitKey, 1.0, kSaveDrawing);
    bool first = true;
    for (const ConfigCopy& copy : kConfigCopies) {
        if (copy.isInt) {
            const int value = store->getInt(copy.configKey, kSaveConfig, 0);
            store->make(copy.drawingKey, value, kSaveDrawing);
        } else {
            const double value = store->getDouble(copy.configKey, kSaveConfig, 0.0);
            store->make(copy.drawingKey, value, kSaveDrawing);
        }
        // Only the cladding row gets past this test. With a configured 18.0 and a template that
        // brought 20.0, make keeps the 20.0 and the set below replaces it by 18.0; in a drawing
        // that has a file name the 20.0 stays.
        if (first && montaroMode() == 1) {
            // A new drawing takes the configured cladding even when its template brought another.
            const host::app::Document* doc = host::app::documentManager().curDocument();
            if (doc && isUnsavedDrawingName(CString(doc->fileName())))
                store->set(copy.drawingKey,
                           store->getDouble(copy.configKey, kSaveConfig, kMontaroCladding),
                           kSaveDrawing);
        }
        first = false;
    }
    makeDefinitions(*store, positionNumberVariables());
    // Extended data can only be attached under a registered application name. A search hit returns
    // a result buffer chain that the caller owns, hence the release; only a missing name is
    // registered, so running this again for the same drawing adds nothing.
    for (const char* name : kAppNames)
        if (host::db::resbuf* found = host::db::acdbTblSearch("APPID", name, 0))
            host::db::acutRelRb(found);
        else
            host::db::acdbRegApp(name);
}

void defineBathsuiteVariables3(TARVEXVARS* store)
{
    if (store)
        makeDefinitions(*store, bathsuiteVariables3());
}

} // namespace bathsuite::app
