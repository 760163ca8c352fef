// The IFC import's command: the file dialog, the run, the summary and the new drawing opened.
#include "housedesk/ifc/IfcImport.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "housedesk/ifc/IfcImportDialogs.h"

#include "platform/basekit/CLogger.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CWnd.h"

namespace housedesk::ifc {
namespace {

constexpr UINT kIfcStopBox = 0x10;
constexpr UINT kIfcExclamationBox = 0x30;

// Opens the new drawing as the current document; the lock of the drawing the command started
// in is handed over to it, as the command held it.
bool openIfcDrawing(const std::string& path)
{
    host::app::DocumentManager& documents = host::app::documentManager();
    host::app::Document* before = documents.curDocument();
    const bool wasLocked = before != nullptr && before->isLocked();
    if (wasLocked)
        before->unlock();
    auto opened = documents.openDocument(path);
    if (wasLocked && documents.curDocument() != nullptr)
        documents.curDocument()->lock();
    if (!opened) {
        host::editor::acutPrintf("\n%s\n", opened.error().message.c_str());
        return false;
    }
    return true;
}

} // namespace

void tvxIfcImport()
{
    app::ModuleResourceScope resources;
    CDlgIFCImport dialog;
    if (dialog.DoModal() != IDOK)
        return;

    CIfcImporter importer;
    importer.setObstacleFlag(dialog.obstacleFlag);
    // Taken before the import, which ends the log when it is done.
    const CString log = basekit::CLogger::GetLogFile();
    const bool done = importer.run(dialog.sourcePath.str(), dialog.targetPath.str());
    const std::string message = importer.getMessage();
    if (!done) {
        if (message.empty())
            AfxMessageBox(app::translate("Der IFC-Import ist fehlgeschlagen."), kIfcStopBox);
        else
            AfxMessageBox(message.c_str(), kIfcExclamationBox);
        // The box said why; the command did not do what it was asked.
        host::editor::editor().failCommand({});
        return;
    }
    if (!message.empty())
        AfxMessageBox(message.c_str(), kIfcExclamationBox);
    host::editor::acutPrintf(
        app::translate("\nIFC-Import: Zeichnung geschrieben: %s\n").GetString(),
        dialog.targetPath.GetString());
    CDlgIfcImportSuccessful summary(importer.infoCount(), importer.warningCount(),
                                    importer.errorCount());
    // A drawing of storeys alone is no finished import of the building's objects.
    if (importer.objectsMade() == 0)
        summary.headline = app::translate("Der IFC-Import wurde abgeschlossen, es konnten aber "
                                          "keine Objekte der Datei übernommen werden: nur die "
                                          "Geschosse wurden angelegt.");
    // The summary gives counts; every message is in the log, which the user is told of.
    if (!log.IsEmpty())
        host::editor::acutPrintf(
            "\n%s %s\n",
            app::translate("Der vollständige Bericht des IFC-Imports steht in").GetString(),
            log.GetString());
    summary.DoModal();
    if (!openIfcDrawing(dialog.targetPath.str())) {
        host::editor::editor().failCommand({});
        return;
    }
    if (summary.openReport != 0)
        UpdateAndShowReportNavigatorDlg(CString(), false);
    // The drawing holds what was converted, but not one wall: the import is incomplete.
    if (importer.madeNoWall())
        host::editor::editor().failPartly(
            app::translate("Der IFC-Import ist unvollständig: es wurde keine Wand importiert.")
                .str());
}

} // namespace housedesk::ifc
