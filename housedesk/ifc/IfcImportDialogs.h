// The two dialogs of the IFC import: the choice of the file, and the summary after the import.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

namespace housedesk::ifc {

// Picks the IFC file and whether obstacles come in too. The target is the source with the
// drawing extension; an existing target is overwritten only when the user agrees.
class CDlgIFCImport : public CDialogExt {
public:
    enum : int { kTemplateId = 3027 };

    explicit CDlgIFCImport(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // "...": an open-file dialog for IFC files; the chosen file becomes the source.
    void OnBrowse();
    void OnObstacles();

    CString sourcePath;
    CString targetPath;
    int obstacleFlag = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CDlgIFCImport> m_controls{*this};
};

// The summary: three counts, and whether the report navigator is to be shown.
class CDlgIfcImportSuccessful : public CDialogExt {
public:
    enum : int { kTemplateId = 3028 };

    CDlgIfcImportSuccessful(int infos, int warnings, int errors, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnYes();
    void OnNo();

    int infoCount = 0;
    int warningCount = 0;
    int errorCount = 0;
    // 1 when the user asked for the report window.
    int openReport = 0;
    // The first line; empty for "Der IFC-Import wurde abgeschlossen.".
    CString headline;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CDlgIfcImportSuccessful> m_controls{*this};
};

} // namespace housedesk::ifc
