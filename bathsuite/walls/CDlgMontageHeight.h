// The mounting-height page that the product catalogue shows under its tree: the mounting height
// of the chosen product and the wall-mounting switch, both settings that component insertion
// reads, and a button that reads the product line's files again.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/catalogkit/tvxCatalogManager.h"

namespace bathsuite::walls {

class CDlgMontageHeight : public CModelessDialog {
public:
    static constexpr UINT IDD = 2017;
    static constexpr int kIdHeight = 1264;
    static constexpr int kIdWallMounting = 1265;
    static constexpr int kIdReload = 1267;
    static constexpr int kIdHeightLabel = 1268;
    static constexpr int kIdUnit = 1269;
    static constexpr int kHelpId = 0x36b30000;

    CDlgMontageHeight();
    ~CDlgMontageHeight() override;

    BOOL OnInitDialog() override;
    std::string dialogName() const override { return "CDlgMontageHeight"; }
    // A typed height takes effect as the field loses the focus.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The catalogue's item changed (its message WM_USER + 123): the height of a product, or 0
    // and the field disabled for anything else. Returns 0.
    LRESULT onProductChange(const tvxCatalogItem* item);
    // The palette base's switches for the whole page.
    void disablePage() { EnableWindow(FALSE); }
    void enablePage() { EnableWindow(TRUE); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Makes the page with the module's resources and opens it under `parent`; false (and no page)
// when the window cannot be made.
bool createMountingHeightPage(CDlgMontageHeight*& page, CWnd* parent);

// Reads the product line's mounting specialities and module variants again.
void reloadProductLineData();

} // namespace bathsuite::walls
