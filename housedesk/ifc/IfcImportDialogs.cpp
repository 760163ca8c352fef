// The dialogs of the IFC import.
#include "housedesk/ifc/IfcImportDialogs.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"

#include "platform/basekit/DialogEx.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CWnd.h"

#include <filesystem>

namespace housedesk::ifc {
namespace {

// The 10xx ids belong to the file dialog, the 11xx ids to the summary. An id ties a control's row
// in the table to its click handler and to SetDlgItemText, so it has to stay unique within its
// dialog.
enum : int {
    kIdIfcFileLabel = 1001,
    kIdIfcFile = 1002,
    kIdIfcBrowse = 1003,
    kIdIfcObstacles = 1004,
    kIdIfcDone = 1101,
    kIdIfcMessages = 1102,
    kIdIfcInfoPicture = 1103,
    kIdIfcWarningPicture = 1104,
    kIdIfcErrorPicture = 1105,
    kIdIfcInfoLabel = 1106,
    kIdIfcInfoCount = 1107,
    kIdIfcWarningLabel = 1108,
    kIdIfcWarningCount = 1109,
    kIdIfcErrorLabel = 1110,
    kIdIfcErrorCount = 1111,
    kIdIfcQuestion = 1112,
    kIdIfcYes = 1113,
    kIdIfcNo = 1114,
};

// Windows' message box bits of the question.
constexpr UINT kIfcYesNo = 0x04;
constexpr UINT kIfcQuestionIcon = 0x20;

} // namespace

// The table binds the path field and the check box to sourcePath and obstacleFlag, so UpdateData
// moves them both ways. targetPath has no control; it is derived from the source.
CDlgIFCImport::CDlgIFCImport(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("CDlgIFCImport");
    SetWindowText("IFC-Import");
    using mfc::ControlKind;
    using Dlg = CDlgIFCImport;
    m_controls.declare({
        {kIdIfcFileLabel, "DateiText", ControlKind::Static, "Zu importierende IFC-Datei:"},
        {kIdIfcFile, "Datei", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::sourcePath)},
        {kIdIfcBrowse, "Durchsuchen", ControlKind::Button, "..."},
        {kIdIfcObstacles, "Stoerkoerper", ControlKind::CheckBox, "Störkörper importieren",
         mfc::exchange(DDX_Check, &Dlg::obstacleFlag)},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
    });
    setClickHandler(kIdIfcBrowse, [this] { OnBrowse(); });
    setClickHandler(kIdIfcObstacles, [this] { OnObstacles(); });
}

BOOL CDlgIFCImport::OnInitDialog()
{
    // The template id goes into the upper 16 bits with the lower ones zero: 3027 (0xBD3) becomes
    // 0x0BD30000.
    return DialogEx::OnInitDialog(this, static_cast<UINT>(kTemplateId) << 16,
                                  app::translationModule());
}

// Runs for both directions of UpdateData: TRUE takes the controls into the members, FALSE writes
// the members to the controls.
void CDlgIFCImport::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

// Cancelling the file dialog leaves both paths as they were.
void CDlgIFCImport::OnBrowse()
{
    CString filter;
    // Pairs of description and pattern, each part closed by "|", as CFileDialog expects them.
    filter.Format("IFC-%s (*.ifc)|*.ifc|", app::translate("Datei").GetString());
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, filter.GetString(), this);
    if (chooser.DoModal() != IDOK)
        return;
    sourcePath = chooser.GetPathName();
    targetPath = CIfcImporter::targetOfSource(sourcePath.str()).c_str();
    // Shows the new path, but rewrites the check box from obstacleFlag as well. That flag must
    // therefore be current, which OnObstacles sees to.
    UpdateData(FALSE);
}

void CDlgIFCImport::OnObstacles()
{
    // Stores the tick at once; otherwise a later OnBrowse would set the box back to the old flag.
    UpdateData(TRUE);
}

void CDlgIFCImport::OnOK()
{
    // When the exchange fails, the dialog stays open and nothing is decided yet.
    if (!UpdateData(TRUE))
        return;
    // A path typed into the field, not taken through "...", still names the drawing to build.
    const CString derived = CIfcImporter::targetOfSource(sourcePath.str()).c_str();
    // From here on the target matches the source in the field, so a path edited after browsing
    // cannot keep the earlier file's target.
    if (targetPath.IsEmpty() || targetPath != derived)
        targetPath = derived;
    std::error_code ec;
    // With the error code, exists does not throw; a check that fails returns false and no question
    // is asked.
    if (!targetPath.IsEmpty() && std::filesystem::exists(targetPath.str(), ec)) {
        CString question;
        question.Format(
            app::translate("Die Datei '%s' existiert bereits. Soll diese überschrieben werden?")
                .GetString(),
            targetPath.GetString());
        // Any answer but yes returns to the open dialog, where another file can be chosen.
        if (AfxMessageBox(question, kIfcYesNo | kIfcQuestionIcon) != IDYES)
            return;
    }
    EndDialog(IDOK);
}

// The counts are in the members before the window exists, so that the first exchange can show them
// in their fields.
CDlgIfcImportSuccessful::CDlgIfcImportSuccessful(int infos, int warnings, int errors, CWnd* parent)
    : CDialogExt(kTemplateId, parent), infoCount(infos), warningCount(warnings), errorCount(errors)
{
    setDialogName("CDlgIfcImportSuccessful");
    SetWindowText("IFC-Import");
    using mfc::ControlKind;
    using Dlg = CDlgIfcImportSuccessful;
    m_controls.declare({
        {kIdIfcDone, "Abgeschlossen", ControlKind::Static, "Der IFC-Import wurde abgeschlossen."},
        {kIdIfcMessages, "Meldungen", ControlKind::Static,
         "Beim Import sind folgende Meldungen aufgetreten"},
        {kIdIfcInfoPicture, "BildInformationen", ControlKind::Image},
        {kIdIfcWarningPicture, "BildWarnungen", ControlKind::Image},
        {kIdIfcErrorPicture, "BildFehler", ControlKind::Image},
        {kIdIfcInfoLabel, "InformationenText", ControlKind::Static, "Informationen:"},
        {kIdIfcInfoCount, "Informationen", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::infoCount)},
        {kIdIfcWarningLabel, "WarnungenText", ControlKind::Static, "Warnungen:"},
        {kIdIfcWarningCount, "Warnungen", ControlKind::Edit,
         mfc::exchange(DDX_Text, &Dlg::warningCount)},
        {kIdIfcErrorLabel, "FehlerText", ControlKind::Static, "Fehler:"},
        {kIdIfcErrorCount, "Fehler", ControlKind::Edit, mfc::exchange(DDX_Text, &Dlg::errorCount)},
        {kIdIfcQuestion, "Frage", ControlKind::Static, "Soll das Reportfenster geöffnet werden?"},
        {kIdIfcYes, "Ja", ControlKind::Button, "Ja"},
        {kIdIfcNo, "Nein", ControlKind::Button, "Nein"},
    });
    setClickHandler(kIdIfcYes, [this] { OnYes(); });
    setClickHandler(kIdIfcNo, [this] { OnNo(); });
}

BOOL CDlgIfcImportSuccessful::OnInitDialog()
{
    // Reset first, so that closing the summary without either button counts as no.
    openReport = 0;
    const BOOL result = DialogEx::OnInitDialog(this, static_cast<UINT>(kTemplateId) << 16,
                                               app::translationModule());
    // Only after the base initialisation do the controls exist and take a text. An empty headline
    // leaves the table's own line standing.
    if (!headline.IsEmpty())
        SetDlgItemText(kIdIfcDone, headline);
    return result;
}

void CDlgIfcImportSuccessful::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

// The command reads openReport after DoModal and does not look at the dialog's result, so the flag
// has to be set before closing.
void CDlgIfcImportSuccessful::OnYes()
{
    openReport = 1;
    EndDialog(IDYES);
}

void CDlgIfcImportSuccessful::OnNo()
{
    openReport = 0;
    EndDialog(IDNO);
}

} // namespace housedesk::ifc
