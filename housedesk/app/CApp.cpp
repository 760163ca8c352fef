// The application object of housedesk.
#include "housedesk/app/CApp.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/app/SettingsDefinitions.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/CommandStack.h"

namespace housedesk::app {
namespace {

host::editor::CommandStack* housedeskCommandStack()
{
    return static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

} // namespace

CApp::CApp(HINSTANCE instance, const shared::ApplicationParts& parts)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule()), m_parts(parts)
{
}

CApp::~CApp() = default;

CString CApp::getRegistryPath() const
{
    // The suite's path ends in its separator; the module's key follows it directly.
    return CHmWrapper::getHmRegpath() + getAppName();
}

int CApp::onLoad()
{
    buildDesktop();
    return 0;
}

int CApp::onUnload()
{
    // The store must not call the drawing definitions once the module's code is gone.
    if (TARVEXVARS* store = settingsStore())
        store->RemoveDwgInitFunc(&defineHousedeskVariables2);
    removeDesktop();
    return 0;
}

int CApp::registerServices()
{
    if (const int base = TvxReactorAppArx::registerServices(); base != 0)
        return base;
    if (m_parts.registerServices)
        m_parts.registerServices();
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, &provideContourGrips);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, &moveContourGrip);
    return 0;
}

int CApp::unRegisterServices()
{
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, nullptr);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, nullptr);
    if (m_parts.unregisterServices)
        m_parts.unregisterServices();
    return TvxReactorAppArx::unRegisterServices();
}

void CApp::registerCommands()
{
    if (host::editor::CommandStack* stack = housedeskCommandStack())
        m_commandGroup.add(*stack, m_parts.commands);
}

void CApp::removeCommands()
{
    if (host::editor::CommandStack* stack = housedeskCommandStack())
        m_commandGroup.remove(*stack);
}

void CApp::buildDesktop()
{
    if (m_parts.buildDesktop)
        m_parts.buildDesktop(getAppName());
}

bool CApp::removeDesktop()
{
    return m_parts.removeDesktop ? m_parts.removeDesktop(getAppName()) : true;
}

void CApp::defineVariables1(TARVEXVARS* store)
{
    defineHousedeskVariables1(store);
}

void CApp::defineVariables2(TARVEXVARS* store)
{
    // The store runs the drawing definitions for the current drawing now and for every drawing
    // it meets later, until the module unloads.
    if (store)
        store->AddDwgInitFunc(&defineHousedeskVariables2);
}

void CApp::onCommandWillStart(const CString& globalName)
{
    if (m_parts.commandWillStart)
        m_parts.commandWillStart(globalName);
}

void CApp::onCommandEnded(const CString& globalName)
{
    if (m_parts.commandEnded)
        m_parts.commandEnded(globalName);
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

int provideContourGrips(host::db::ObjectId /*entity*/, std::vector<tvxGripData>& /*grips*/)
{
    return tvxDbBaseObject::eNotImplemented;
}

int moveContourGrip(host::db::ObjectId /*entity*/, const std::vector<int>& /*hotGrips*/,
                    const host::geom::Vector3d& /*offset*/)
{
    return tvxDbBaseObject::eNotImplemented;
}

} // namespace housedesk::app
