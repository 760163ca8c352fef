// The desktop of housedesk: the assistant page that leads through the building manager's steps.
#include "housedesk/roof/DesktopPage.h"

#include "housedesk/building/BuildingPages.h"
#include "housedesk/building/GebaeudeNavigatorDlg.h"
#include "housedesk/rooms/CDlgRoomSearchOptions.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3dui/tvxApplicationManager.h"

#include <array>
#include <string>

namespace housedesk::roof {
namespace {

// A button of the page and the command it pastes. Button names and command names differ where
// the page was laid out before the commands got their names.
struct PasteButton {
    // The key that ties a control to its command: buildHousedeskDesktop adds the control under
    // this name, and pasteCommandOfButton compares the pressed item's name with it. Both spellings
    // must agree letter for letter.
    const char* name;
    const char* command;
};

// The row count is part of the type. A further row needs a higher number, or the initializer does
// not compile; a number above the rows present would leave entries with null pointers that the
// search in pasteCommandOfButton would run into. The button bnRoomSearchOptions has no row because
// it brings its own handler.
constexpr std::array<PasteButton, 22> kPasteButtons{{
    {"bnFindRoomContour", "FindRoomContour"},
    {"bnInputStoreyContour", "InputStoreyContour"},
    {"bnInputRoomContour", "InputRoomContour"},
    {"bnInputRoomRectangle", "InputRoomRectangle"},
    {"bnInputShaftRectangle", "InputShaftRectangle"},
    {"bnInputRoofSlab", "InputRoofContour"},
    {"bnEditRoomData", "EditRoomData"},
    {"bnConvertSpacesToContours", "ConvertSpacesToContours"},
    {"bnCreateWalls", "CreateWalls"},
    {"bnCopyStoreys", "CopyStoreys"},
    {"bnOffeneWandendenPruefen", "ShowOpenWalls"},
    {"bnWaendeVerbinden", "ConnectWalls"},
    {"bnAlignUcs", "AlignUcs"},
    {"bnInsertContourPoints", "InsertContourPoints"},
    {"bnRemoveContourPoints", "RemoveContourPoints"},
    {"bnDeleteRoomMarkers", "DeleteRoomMarkers"},
    {"bnDialuxOut", "DialuxOut"},
    {"bnDialuxIn", "DialuxIn"},
    {"bnDialuxDraw", "DialuxDraw"},
    {"bnDialuxLabel", "DialuxLabel"},
    {"IFCImport", "TVXIFCIMPORT"},
    {"DlgGebaeudeTree", "RoomSearch"},
}};

void pasteCommand(const char* command)
{
    TarvexPasteToCommandLine(FmtCmd(command), 0, 1);
}

// Every paste button shares one handler: the pressed button's name says which command it pastes.
void pasteCommandOfButton(CString itemName)
{
    // The first row with an equal name wins, and a name without a row pastes nothing and reports
    // nothing. A press on "bnInputRoofSlab", for example, stops at the sixth row and pastes
    // "InputRoofContour".
    for (const PasteButton& button : kPasteButtons)
        if (itemName == button.name) {
            pasteCommand(button.command);
            return;
        }
}

// The signature is that of an item handler, so the item name has to be accepted although one
// button alone uses this function. The result of the options call is dropped, since a handler has
// nobody to hand it to.
void runRoomSearchOptions(CString /*itemName*/)
{
    (void)rooms::runRoomSearchOptions();
}

CString stepCaption(int step)
{
    // The number goes in by hand: the pattern comes from a translation table, which is not trusted
    // as a format.
    CString caption = app::translate("Schritt %d");
    // For step 3 the pattern "Schritt %d" becomes "Schritt 3". A translation that lacks "%d" is
    // shown as it is, without a number, instead of causing an error.
    caption.Replace("%d", std::to_string(step).c_str());
    return caption;
}

// The caption of a control whose source text was changed: the changed text's translation, or the
// original's when that comes out empty.
CString changedCaption(const char* original, const char* changed)
{
    // The changed text is looked up first, and the original is looked up only when that result is
    // empty. With "Wände generieren ..." as original and "Wände generieren" as changed text, a
    // translation of the short form wins.
    const CString caption = app::translate(changed);
    return caption.IsEmpty() ? app::translate(original) : caption;
}

// Gives every control of the page the same placement values, so a call says nothing about
// position. Keep this in mind when calls in buildHousedeskDesktop are reordered: the sequence is
// all that tells their places apart.
class PageBuilder {
public:
    // The desktop manager is borrowed: the builder keeps the pointer for its own short life and
    // does not delete it.
    PageBuilder() : m_desktop(CDesktopManager::GetDesktopManager()) {}

    void label(const char* name, const CString& text)
    {
        m_desktop->AddLabel(name, nullptr, placement(), text);
    }
    // Without a handler argument the button goes to pasteCommandOfButton, so its name then needs a
    // row in kPasteButtons; otherwise a press has no effect.
    void button(const char* name, const CString& caption,
                deskshell::ItemHandler handler = &pasteCommandOfButton)
    {
        m_desktop->AddButton(name, nullptr, placement(), caption.GetString(), nullptr, handler);
    }
    // Takes a source text and translates it here, while the CString overload expects a finished
    // caption. Results of changedCaption go to that other overload and are therefore not
    // translated a second time.
    void button(const char* name, const char* caption) { button(name, app::translate(caption)); }
    void page(const char* name, deskshell::PageFactory factory)
    {
        m_desktop->AddStaticWnd(name, nullptr, placement(), factory);
    }
    CDesktopManager* desktop() const { return m_desktop; }
    // Static and public so that the expandable window, which is added directly at the desktop
    // manager, gets the same values as the controls added through the builder.
    static deskshell::_PlacementInfo placement() { return deskshell::_PlacementInfo(3, "", 1, 0); }

private:
    CDesktopManager* m_desktop;
};

} // namespace

void buildHousedeskDesktop(const CString& appName)
{
    {
        // The scope object lasts until the closing brace of this block, so all controls and their
        // captions are made while it is in force. It ends before the application information is
        // registered below.
        app::ModuleResourceScope resources;
        PageBuilder page;
        page.page("DlgDrawingMode", &building::CDlgDrawingMode::CreateWnd);
        page.label("labStep1", stepCaption(1));
        page.label("labStep2", stepCaption(2));
        page.button("bnFindRoomContour", "Raumumriss suchen <");
        page.button("bnInputStoreyContour", "Geschossumriss eingeben <");
        page.button("bnInputRoomContour", "Raumumriss eingeben <");
        page.button("bnInputRoomRectangle", "Raumrechteck eingeben <");
        page.button("bnInputShaftRectangle", "Schacht eingeben <");
        page.button("bnInputRoofSlab", "Dachfläche eingeben <");
        page.button("bnEditRoomData", "Raumdaten editieren <");
        page.button("bnConvertSpacesToContours", "Architektur-Räume konvertieren ...");
        page.label("labStep3", stepCaption(3));
        page.button("bnCreateWalls", changedCaption("Wände generieren ...", "Wände generieren"));
        page.label("labStep4", stepCaption(4));
        page.label("labStep5", app::translate("Hilfsfunktionen"));
        page.button("bnCopyStoreys", "Geschosse kopieren ...");
        page.button("bnOffeneWandendenPruefen", "Offene Wandenden prüfen <");
        page.button("bnWaendeVerbinden", "Wände verbinden <");
        page.button("bnAlignUcs", "BKS ausrichten <");
        page.button("bnInsertContourPoints", "Konturpunkte hinzufügen <");
        page.button("bnRemoveContourPoints", "Konturpunkte entfernen <");
        page.page("DlgGebaeudeNordpfeil", &building::CGebaeudeNordpfeilDlg::CreateWnd);
        // Opens the options by a direct call instead of pasting a command, hence the explicit
        // handler.
        page.button("bnRoomSearchOptions",
                    changedCaption("Erfassungs-Optionen ...", "Erfassungs-Optionen..."),
                    &runRoomSearchOptions);
        // This control combines a caption that can be pressed with a window that can be expanded.
        // A press reaches pasteCommandOfButton under the name "DlgGebaeudeTree" and pastes
        // "RoomSearch". The room evaluation service refreshes the window under the same name, so a
        // new name has to be entered in all these places.
        page.desktop()->AddExpandWnd(
            "DlgGebaeudeTree", nullptr, PageBuilder::placement(),
            changedCaption("Automatische Erfassung", "Automatische Erfassung <"), nullptr,
            &pasteCommandOfButton, &building::CGebaeudeNavigatorDlg::CreateWnd, 0);
        page.button("bnDeleteRoomMarkers",
                    changedCaption("Gebäudestruktur löschen", "Gebäudestruktur löschen <"));
        page.button("bnDialuxOut", "Dialux Export ...");
        page.button("bnDialuxIn", "Dialux Import ...");
        page.button("bnDialuxDraw", "Leuchten einzeichnen ...");
        page.button("bnDialuxLabel", "Leuchten beschriften <");
        page.button("IFCImport", changedCaption("IFC Architektur-Import ...", "IFC-Import ..."));
    }
    auto& apps = tvxApplicationManager::instance();
    // The application name is the key of this entry: removeHousedeskDesktop must be given the same
    // name to take it away again.
    apps.appendAppInfo(appName, app::translate("Gebäude-Manager"), 1.0, 0, nullptr,
                       &app::defineFrameworkComponents, nullptr, nullptr);
    apps.addSupportedCmdGroup(appName, "Gebaeudemanager",
                              AppMan::GetDisplayString("Gebaeudemanager"));
}

bool removeHousedeskDesktop(const CString& appName)
{
    // Controls are removed by module instance and not by name, so a control added to the page
    // needs no counterpart here. This call gives no result to the caller; the returned value
    // speaks for the application information alone.
    CDesktopManager::GetDesktopManager()->RemoveControls(app::moduleInstance());
    return tvxApplicationManager::instance().removeAppInfo(appName);
}

} // namespace housedesk::roof
