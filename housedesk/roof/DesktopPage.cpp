// The desktop of housedesk.
#include "housedesk/roof/DesktopPage.h"

#include "housedesk/building/BuildingPages.h"
#include "housedesk/building/GebaeudeNavigatorDlg.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3dui/tvxApplicationManager.h"

namespace housedesk::roof {
namespace {

void pasteRoomSearchCommand(CString /*itemName*/)
{
    TarvexPasteToCommandLine(FmtCmd("RoomSearch"), 0, 1);
}

void pasteIfcImportCommand(CString /*itemName*/)
{
    TarvexPasteToCommandLine(FmtCmd("TVXIFCIMPORT"), 0, 1);
}

} // namespace

void buildHousedeskDesktop(const CString& appName)
{
    // The assistant page's buttons come with the page itself; its drawing-mode page, north arrow,
    // navigator and IFC import and the application information that brings the layer components
    // into every drawing are given now.
    {
        app::ModuleResourceScope resources;
        CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
        const deskshell::_PlacementInfo placement(3, "", 1, 0);
        desktop->AddStaticWnd("DlgDrawingMode", nullptr, placement,
                              &building::CDlgDrawingMode::CreateWnd);
        desktop->AddStaticWnd("DlgGebaeudeNordpfeil", nullptr, placement,
                              &building::CGebaeudeNordpfeilDlg::CreateWnd);
        desktop->AddExpandWnd(
            "DlgGebaeudeTree", nullptr, placement, app::translate("Automatische Erfassung"),
            nullptr, &pasteRoomSearchCommand, &building::CGebaeudeNavigatorDlg::CreateWnd, 0);
        desktop->AddButton("IFCImport", nullptr, deskshell::_PlacementInfo(3, "", 1, 0),
                           app::translate("IFC Architektur-Import ...").GetString(),
                           "IFC-Import ...", &pasteIfcImportCommand);
    }
    tvxApplicationManager::instance().appendAppInfo(appName, app::translate("Gebäude-Manager"), 1.0,
                                                    0, nullptr, &app::defineFrameworkComponents,
                                                    nullptr, nullptr);
}

bool removeHousedeskDesktop(const CString& appName)
{
    CDesktopManager::GetDesktopManager()->RemoveControls(app::moduleInstance());
    return tvxApplicationManager::instance().removeAppInfo(appName);
}

} // namespace housedesk::roof
