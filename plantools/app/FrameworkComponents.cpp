// The framework components of plantools.
#include "plantools/app/FrameworkComponents.h"

#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/CTranslationManager.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

#include <array>

namespace plantools::app {
namespace {

using LS = LabelSource;

// The array size is written out: raising it without adding an entry would leave a last definition
// with null texts. The entries marked DisplayString hold display keys and the others source texts,
// so changing `source` means changing both text columns too. "@LEGENDE" alone takes colour and
// line weight from its layer.
const std::array<ComponentDefinition, 17> kComponents{{
    {"GSCHNITT", "@Komponente@Geschossschnitt", "@LKzl Komp 'Geschossschnitt'@GSCHNITT",
     LS::Translation, 7, 25},
    {"SYMBOLE", "@Komponente@Symbole", "@LKzl Komp 'Symbole'@SYMBOLE", LS::Translation, 7, 25},
    {"SYT", "@Komponente@Symbole Tw", "@LKzl Komp 'Symbole Tw'@SYT", LS::Translation, 7, 25},
    {"SYA", "@Komponente@Symbole Aw", "@LKzl Komp 'Symbole Aw'@SYA", LS::Translation, 7, 25},
    {"SYHT", "@Komponente@Symbole Hz/Tw", "@LKzl Komp 'Symbole Hz/Tw'@SYHT", LS::Translation, 7,
     25},
    {"SYHG", "@Komponente@Symbole Hz/Gas", "@LKzl Komp 'Symbole Hz/Gas'@SYHG", LS::Translation, 7,
     25},
    {"SYHK", "@Komponente@Symbole Hz/Ka", "@LKzl Komp 'Symbole Hz/Ka'@SYHK", LS::Translation, 7,
     25},
    {"SYTG", "@Komponente@Symbole Tw/Gas", "@LKzl Komp 'Symbole Tw/Gas'@SYTG", LS::Translation, 7,
     25},
    {"SYHTG", "@Komponente@Symbole Hz/Tw/Gas", "@LKzl Komp 'Symbole Hz/Tw/Gas'@SYHTG",
     LS::Translation, 7, 25},
    {"GERAET", "KOMPONENTE_GERAET", "KOMPONENTE_GERAET_LKRZ", LS::DisplayString, 254, 25},
    {"DÄMMUNG", "KOMPONENTE_DAEMMUNG", "KOMPONENTE_DAEMMUNG_LKRZ", LS::DisplayString, 254, 25},
    {"SCHRAFF", "KOMPONENTE_SCHRAFFUR", "KOMPONENTE_SCHRAFFUR_LKRZ", LS::DisplayString, 7, 25},
    {"HEIZKP", "@Komponente@Heizkörper", "@LKzl Komp 'Heizkörper'@HEIZKP", LS::Translation, 7, 25},
    {"@LEGENDE", "@Komponente@Legende", "@LKzl Komp 'Legende'@@LEGENDE", LS::Translation, 256, -1},
    {"RAUMNR", "@Komponente@Raumnummern", "@LKzl Komp 'Raumnummern'@RAUMNR", LS::Translation, 7,
     25},
    {"DACH", "@Komponente@Dach", "@LKzl Komp 'Dach'@DACH", LS::Translation, 7, 50},
    {"RAUMKONT", "@Komponente@Raumkonturen", "@LKzl Komp 'Raumkonturen'@RAUMKONT", LS::Translation,
     7, 50},
}};

// The first entry doubles as the marker that markStandardMediaAndTrades tests, so "$OHNE$" has to
// stay in front.
const std::array<const char*, 13> kMedia{"$OHNE$", "OB", "VL",  "RL",  "TWK", "TWW", "TWZ",
                                         "TWR",    "SW", "SWL", "GAS", "VLK", "RLK"};
const std::array<const char*, 6> kTrades{"A", "H", "S", "L", "G", "K"};

// A translated text comes out in the language set at the time of the call, so
// defineFrameworkComponents calls this inside its PrintLanguageScope. "@Komponente@Dach" goes to
// the module's translation, "KOMPONENTE_GERAET" to the framework.
CString labelText(const char* text, LabelSource source)
{
    return source == LabelSource::Translation ? translate(text)
                                              : frame3dLayers::GetDisplayString(text);
}

// Switches the translations to the print language for the scope; every way out switches back.
class PrintLanguageScope {
public:
    PrintLanguageScope()
    {
        auto& manager = basekit::CTranslationManager::GetInstance();
        manager.SetLanguage(manager.GetActualPrintLanguage());
    }
    // Goes back through ResetLanguage and not to a remembered language, so one scope inside
    // another would end the outer one's print language early.
    ~PrintLanguageScope() { basekit::CTranslationManager::GetInstance().ResetLanguage(); }
    // A copy would reset the language a second time, at the end of its own life.
    PrintLanguageScope(const PrintLanguageScope&) = delete;
    PrintLanguageScope& operator=(const PrintLanguageScope&) = delete;
};

} // namespace

// The span points into the constant table, so it stays valid and the caller has nothing to free.
std::span<const ComponentDefinition> frameworkComponents()
{
    return kComponents;
}

std::span<const char* const> standardMedia()
{
    return kMedia;
}

std::span<const char* const> standardTrades()
{
    return kTrades;
}

void markStandardMediaAndTrades(host::db::Database* db)
{
    const auto& media = tvxMedienManager::instance();
    // The loop below marks "$OHNE$" itself, so a drawing is marked once: a medium or trade taken
    // out of use later is not put back by the next call. If the record is missing or not in use,
    // the whole marking runs.
    if (const auto none = media.getAtDictkuerzel(kMedia.front(), db); none && none->isInUse())
        return;
    // A record the drawing lacks is skipped: the marking is a convenience, not a definition.
    for (const char* key : kMedia)
        (void)media.setInUse(key, true, db);
    const auto& trades = tvxGewerkeManager::instance();
    for (const char* key : kTrades)
        (void)trades.setInUse(key, true, db);
}

// The scope object stays alive to the end of the function, so the medium is translated in the
// print language as well. Results of the append calls are ignored: an entry that is refused does
// not keep the later ones from being defined.
void defineFrameworkComponents()
{
    // Component names go into layer names and printed legends: they are made in the language
    // of printed output.
    PrintLanguageScope printLanguage;
    for (const ComponentDefinition& c : kComponents)
        (void)FrameworkHelpers::appendKomponente(labelText(c.display, c.source), c.key,
                                                 labelText(c.shortLabel, c.source), c.colour,
                                                 c.lineWeight);
    (void)FrameworkHelpers::appendMedium(translate("@MEDIUM@ohne Berechnung"), "OB",
                                         translate("@LKzl Medium 'ohne Berechnung'@OB"), 7, 35,
                                         "Continuous");
    // Follows the appending because "OB", defined just above, is one of the standard media; marked
    // earlier, it could be missing and would be skipped.
    markStandardMediaAndTrades(host::db::workingDatabase());
}

} // namespace plantools::app
