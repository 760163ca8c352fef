// The desktop page, application information and print topics of bathsuite.
#include "bathsuite/roof/DesktopPage.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/outputs/ListPrints.h"
#include "bathsuite/outputs/PanellingPrint.h"
#include "bathsuite/outputs/WallOutputs.h"
#include "bathsuite/roof/CCfgTabStavik.h"
#include "bathsuite/walls/LayerComponents.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/deskshell/CDesktopManager.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/frame3dui/tvxApplicationManager.h"
#include "platform/mfc/CDynLinkLibrary.h"

#include <array>

namespace bathsuite::roof {
namespace {

// Drives the desktop page from one table: buildBathsuiteDesktop adds a control per row, and a
// click comes back to pasteButtonCommand, which finds the row by name and pastes its command. The
// same build step then registers the application information and the print topics, and
// removeBathsuiteDesktop undoes it all. Names must be unique, because the first match wins. A row
// without a command becomes a label.
const std::array<DesktopButton, 13> kButtons{{
    {"bnVorwand", "Vorwandkonstruktion ...", "BP_InstallWall", true},
    {"bnVorwandTeilen", "Vorwand teilen <", "BP_CutWall", true},
    {"bnDrawProfile", "Profil zeichnen <", "BP_DrawProfile", true},
    {"bnDrawConnector", "Winkelverbinder zeichnen <", "BP_DrawConnector", true},
    {"bnDrawDoubleConnector", "Parallelverbinder zeichnen <", "BP_DrawDoubleConnector", true},
    {"bnChangeProfileLength", "Profillänge ändern <", "BP_ChangeProfileLength", true},
    {"labBadplanung", "Badplanung", nullptr, true},
    // The registered command is "BP_IwLayout"; the host matches names without regard to case.
    {"bnMontage", "Montageplan <", "BP_IWLayout", true},
    {"bnEtikett", "Etiketten ...", "BP_SawLabels", true},
    {"bnLabelProduct", "Beschriften ...", "BP_Label", true},
    {"bnUpdatePosnr", "Positionsnummern aktualisieren <", "BP_UpdatePosnr", true},
    {"bnRemoveComponent", "Modul löschen <", "BP_RemoveComponent", false},
    {"bnMeasureDistance", "Abstand messen <", "BP_MeasureDistance", false},
}};

// Entries are separated by semicolons, each a short code and its display text split by a bar. The
// material list offers three formats; the panelling and saw lists get the single one below.
constexpr const char* kFormatsMaterial =
    "@Ausgabe-Format@TXT|ASCII-Ausgabe;XLS|Excel-Export;ASD|ASD-Export";
constexpr const char* kFormatsText = "@Ausgabe-Format@TXT|ASCII-Ausgabe";
constexpr const char* kCmdGroupKey = "Konstruktion Badplanung 3D";
constexpr int kEditionWithGap = 5;

// One callback serves all buttons, so the item name is the only clue to which was pressed. A name
// not in the table, or that of the label, does nothing.
void pasteButtonCommand(CString itemName)
{
    for (const DesktopButton& button : kButtons)
        if (button.command && itemName == button.name) {
            TarvexPasteToCommandLine(FmtCmd(button.command), 0, 1);
            return;
        }
}

void addPrintTopic(const CString& app, const char* topic, const char* formats)
{
    // Makes the comparisons below compare text; two const char pointers would compare addresses.
    const CString name(topic);
    // The functions of the material list are the default. A new topic without its own branch below
    // would silently print and export that list.
    frame3dui::PrintPrepareFunc prepare = &outputs::prepareStueckliste;
    frame3dui::PrintPagesFunc render = &outputs::renderStueckliste;
    frame3dui::PrintEndFunc cleanup = &outputs::cleanupStueckliste;
    frame3dui::PrintOutputFunc output = &outputs::exportStuecklisteFormat;
    if (name == kTopicPanelling) {
        prepare = &outputs::panellingPrintPrepare;
        render = &outputs::panellingPrintRender;
        cleanup = &outputs::panellingPrintCleanup;
        output = &outputs::panellingExport;
    } else if (name == kTopicSawSorted) {
        prepare = &outputs::prepareSawListSorted;
        render = &outputs::renderSawListSorted;
        cleanup = &outputs::cleanupSawList;
        output = &outputs::exportSawListSorted;
    } else if (name == kTopicSawOptimised) {
        prepare = &outputs::prepareSawListOptimized;
        render = &outputs::renderSawListOptimized;
        cleanup = &outputs::cleanupSawList;
        output = &outputs::exportSawListOptimized;
    }
    tvxApplicationManager::instance().appendPrintthema(
        app, app::translate("3D Badgestaltung"), app::translate(topic), 0, 1,
        app::translate(formats), prepare, render, cleanup, output, 0);
}

} // namespace

std::span<const DesktopButton> desktopButtons()
{
    return kButtons;
}

void buildBathsuiteDesktop(const CString& appName)
{
    {
        // Lives only for the inner block, so it covers the adding of the controls and has ended
        // before the application manager is called.
        app::ModuleResourceScope resources;
        CDesktopManager* desktop = CDesktopManager::GetDesktopManager();
        const _PlacementInfo common(3, "", 1, 0);
        for (const DesktopButton& button : kButtons) {
            const CString caption =
                button.translated ? app::translate(button.caption) : CString(button.caption);
            // Labels take no callback, and the continue keeps them from being added a second time
            // as a button.
            if (!button.command) {
                desktop->AddLabel(button.name, nullptr, common, caption);
                continue;
            }
            // Recognises the first row by its address, which works only because the loop variable
            // is a reference; with a copy it would never match.
            const bool first = &button == &kButtons.front();
            const _PlacementInfo placement =
                first && HmVersionIs(kEditionWithGap) ? _PlacementInfo(3, "", 1, 24) : common;
            desktop->AddButton(button.name, nullptr, placement, caption.GetString(), nullptr,
                               &pasteButtonCommand);
        }
    }

    tvxApplicationManager& apps = tvxApplicationManager::instance();
    // The configuration page "Badgestaltung" comes with the information.
    apps.appendAppInfo(appName, app::translate("Badplanung"), 8.0, 0, &CCfgTabStavik::CreatePage,
                       &walls::defineLayerComponents, nullptr, nullptr);
    addPrintTopic(appName, kTopicMaterial, kFormatsMaterial);
    // Tests for exactly 0, whereas the configuration page tests for exactly 1, so a further mode
    // number would get the Stavik page but no panelling list.
    if (app::montaroMode() == 0)
        addPrintTopic(appName, kTopicPanelling, kFormatsText);
    addPrintTopic(appName, kTopicSawSorted, kFormatsText);
    addPrintTopic(appName, kTopicSawOptimised, kFormatsText);
    apps.addSupportedCmdGroup(appName, kCmdGroupKey, AppMan::GetDisplayString(kCmdGroupKey));
}

bool removeBathsuiteDesktop(const CString& appName)
{
    // Removes the controls by module instance, not by name, so this step needs no change when
    // buttons are added to the table.
    CDesktopManager::GetDesktopManager()->RemoveControls(app::moduleInstance());
    tvxApplicationManager& apps = tvxApplicationManager::instance();
    // The panelling list goes whether or not this product line offered it.
    for (const char* topic : {kTopicMaterial, kTopicPanelling, kTopicSawSorted, kTopicSawOptimised})
        apps.removePrintthema(appName, app::translate(topic));
    // Comes after the topics are removed, so the print data is released only once their print
    // functions are no longer registered.
    outputs::releasePanellingPrint();
    outputs::releaseListPrints();
    return apps.removeAppInfo(appName);
}

} // namespace bathsuite::roof
