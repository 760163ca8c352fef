// The application object of housedesk.
#include "housedesk/building/CApp.h"

#include "housedesk/building/BuildingPages.h"
#include "housedesk/building/BuildingServices.h"
#include "housedesk/building/CommandTable.h"
#include "housedesk/building/GebaeudeNavigatorDlg.h"
#include "housedesk/building/MirrorRepair.h"
#include "housedesk/building/ModuleGlobals.h"
#include "housedesk/building/SettingsDefinitions.h"

#include "platform/buildrec/tvxDbBaseObject.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/host/app/AcRx.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/CommandStack.h"

namespace housedesk::building {
namespace {

host::editor::CommandStack* housedeskCommandStack()
{
    return static_cast<host::editor::CommandStack*>(
        host::app::acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
}

void pasteRoomSearchCommand(CString /*itemName*/)
{
    TarvexPasteToCommandLine(FmtCmd("RoomSearch"), 0, 1);
}

void pasteIfcImportCommand(CString /*itemName*/)
{
    TarvexPasteToCommandLine(FmtCmd("TVXIFCIMPORT"), 0, 1);
}

} // namespace

CApp::CApp(HINSTANCE instance)
    : TvxReactorAppArx(kAppName, instance, settingsStore(), translationModule())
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
    registerBuildingServices();
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, &provideContourGrips);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, &moveContourGrip);
    return 0;
}

int CApp::unRegisterServices()
{
    tvxDbBaseObject::AddFuncGetBaseGripPoints(tvxDbContourArea::kClassName, nullptr);
    tvxDbBaseObject::AddFuncMoveBaseGripPointsAt(tvxDbContourArea::kClassName, nullptr);
    // Every service goes, not only the room evaluation: a handler left registered would point
    // into the module once it is unloaded.
    unregisterBuildingServices();
    return TvxReactorAppArx::unRegisterServices();
}

void CApp::registerCommands()
{
    if (host::editor::CommandStack* stack = housedeskCommandStack())
        addCommandTable(*stack);
}

void CApp::removeCommands()
{
    if (host::editor::CommandStack* stack = housedeskCommandStack())
        stack->removeGroup(kCommandGroup);
}

void CApp::buildDesktop()
{
    // The assistant page's buttons come with the page itself; its drawing-mode page, north arrow,
    // navigator and IFC import and the application information that brings the layer components
    // into every drawing are given now.
    {
        ModuleResourceScope resources;
        CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
        const deskshell::_PlacementInfo placement(3, "", 1, 0);
        desktop->AddStaticWnd("DlgDrawingMode", nullptr, placement, &CDlgDrawingMode::CreateWnd);
        desktop->AddStaticWnd("DlgGebaeudeNordpfeil", nullptr, placement,
                              &CGebaeudeNordpfeilDlg::CreateWnd);
        desktop->AddExpandWnd("DlgGebaeudeTree", nullptr, placement,
                              translate("Automatische Erfassung"), nullptr, &pasteRoomSearchCommand,
                              &CGebaeudeNavigatorDlg::CreateWnd, 0);
        desktop->AddButton("IFCImport", nullptr, deskshell::_PlacementInfo(3, "", 1, 0),
                           translate("IFC Architektur-Import ...").GetString(), "IFC-Import ...",
                           &pasteIfcImportCommand);
    }
    tvxApplicationManager::instance().appendAppInfo(getAppName(), translate("Gebäude-Manager"), 1.0,
                                                    0, nullptr, &defineFrameworkComponents, nullptr,
                                                    nullptr);
}

bool CApp::removeDesktop()
{
    CDesktopManager::GetDesktopManager()->RemoveControls(moduleInstance());
    return tvxApplicationManager::instance().removeAppInfo(getAppName());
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
    noteMirrorStart(globalName);
}

void CApp::onCommandEnded(const CString& globalName)
{
    repairMirroredRoomLabels(globalName);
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

} // namespace housedesk::building
