// The manufacturer of a radiator's connection set: the choice among the manufacturers whose
// material data is installed, the choice dialog with their logos, and the opening of a
// manufacturer's connection-set library in the radiator dialog.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CTvxImageWnd.h"
#include "platform/mfc/CString.h"

#include <vector>

class CDlgHeizkoerper;

// The names of the manufacturers, built on first use and kept while the module is loaded.
std::vector<CString>& mmdMakerNames();
// The manufacturers of the material-data names (their "HERSTELLERNAME"); built once, then the
// count kept.
int buildConnectionSetMakerList(const std::vector<CString>& names);
// The button "&Anbindeset-Hersteller...".
void chooseConnectionSetMaker(CDlgHeizkoerper& dialog);
// Opens the connection-set library of the manufacturer with that material-data name and (re)
// creates the dialog's connection-set page; false, with a message, when it cannot be opened.
bool openConnectionSetLibrary(CDlgHeizkoerper& dialog, const CString& name);
// The logo file a manufacturer names: without an extension it is a bitmap.
CString connectionSetLogoName(const CString& name);

class CDlgHerstellerWahl : public CDialogExt {
public:
    enum : UINT { IDD = 3540 };
    enum : int { kLogo = 3541, kMakers = 3542, kLogoFrame = 3543 };

    explicit CDlgHerstellerWahl(CWnd* parent = nullptr);
    ~CDlgHerstellerWahl() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    const CTvxImageWnd& logo() const { return m_logo; }

private:
    void showLogo();

    CTvxImageWnd m_logo;
};
