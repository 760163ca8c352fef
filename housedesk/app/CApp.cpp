// The application object of housedesk.
#include "housedesk/app/CApp.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"

namespace housedesk::app {
// The command group keeps its name in every language.
CApp::CApp(HINSTANCE instance, const shared::ApplicationParts& parts)
    : PartsApplication(parts, shared::CommandGroup("TARVEX-GM", false), &defineHousedeskVariables2,
                       kAppName, instance, settingsStore(), translationModule())
{
}

CApp::~CApp() = default;

CString CApp::getRegistryPath() const
{
    // The suite's path ends in its separator; the module's key follows it directly.
    return CHmWrapper::getHmRegpath() + getAppName();
}

void CApp::defineVariables1(TARVEXVARS* store)
{
    defineHousedeskVariables1(store);
}

void defineFrameworkComponents()
{
    if (host::db::Database* db = host::db::workingDatabase())
        (void)db->registerApp("TARVEX");
    struct Component {
        const char* display;
        const char* key;
        const char* abbreviation;
        int lineweight;
    };
    static constexpr Component kComponents[] = {
        {"@Komponente@Raumkonturen", "RAUMKONT", "@LKzl Komp 'Raumkonturen'@RAUMKONT", 25},
        {"@Komponente@Dachkonturen", "DACHKONT", "@LKzl Komp 'Dachkonturen'@DACHKONT", 25},
        {"@Komponente@Unterlagen (XRef)", "UNTERLAG", "@LKzl Komp 'Unterlagen'@UNTERLAG", 25},
        {"@Komponente@Raumnummern", "RAUMNR", "@LKzl Komp 'Raumnummern'@RAUMNR", 25},
        {"@Komponente@Leuchten", "LEUCHTEN", "@LKzl Komponente 'Leuchten'@LEUCHTEN", 35},
    };
    for (const Component& c : kComponents)
        FrameworkHelpers::appendKomponente(translate(c.display), c.key, translate(c.abbreviation),
                                           7, c.lineweight);
}

void defineWallComponent(host::db::Database* db)
{
    if (tvxKomponentenManager::instance().getAtDictkuerzel("WÄNDE", db))
        return;
    (void)FrameworkHelpers::appendKomponente(translate("@Komponente@Wände"), "WÄNDE",
                                             translate("@LKzl Komp 'Wände'@WÄNDE"), 7, 25, db);
}

} // namespace housedesk::app
