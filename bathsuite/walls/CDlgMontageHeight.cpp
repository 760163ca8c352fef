// The mounting-height page of the product catalogue.
#include "bathsuite/walls/CDlgMontageHeight.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/ComponentCommands.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"

#include <memory>

namespace bathsuite::walls {
namespace {

// Keeps the page and two settings, BP_MHEIGHT and BP_WANDMONTAGE, in step. A newly chosen product
// goes through onProductChange, which writes its height to the settings and then refreshes the
// controls from them; user edits go the other way through OnModified. The settings are thus the
// meeting point, and the page holds no height of its own.
constexpr int kShow = 5;
constexpr int kHide = 0;

} // namespace

CDlgMontageHeight::CDlgMontageHeight() : CModelessDialog(IDD)
{
    AddControl(kIdHeight, "Montagehoehe", mfc::ControlKind::Edit);
    AddControl(kIdHeightLabel, "MontagehoeheText", mfc::ControlKind::Static,
               app::translate("Montagehöhe").GetString());
    AddControl(kIdUnit, "Einheit", mfc::ControlKind::Static, "mm");
    AddControl(kIdWallMounting, "Wandmontage", mfc::ControlKind::CheckBox,
               app::translate("Wandmontage").GetString());
    AddControl(kIdReload, "Reload", mfc::ControlKind::Button, "Reload config files");
    setClickHandler(kIdReload, [] { reloadProductLineData(); });
    // The check box reports its change by click; the height field does so through setControlValue.
    setClickHandler(kIdWallMounting, [this] { OnModified(); });
}

CDlgMontageHeight::~CDlgMontageHeight() = default;

BOOL CDlgMontageHeight::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kHelpId, app::translationModule());
    // FALSE copies from the settings to the controls, so the page opens with the stored values.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMontageHeight::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_TvxVarsDouble(dx, kIdHeight, "BP_MHEIGHT", app::vars());
    DDX_TvxVarsCheck(dx, kIdWallMounting, "BP_WANDMONTAGE", app::vars());
}

tvx::Status CDlgMontageHeight::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    // Only the height field triggers OnModified here, and only after the base class has accepted
    // the value.
    if (CWnd* control = findControl(name); control && control->GetDlgCtrlID() == kIdHeight)
        OnModified();
    return status;
}

LRESULT CDlgMontageHeight::onProductChange(const tvxCatalogItem* item)
{
    // The catalogue owns its products; reading a product's drawing completes that product.
    auto* product = const_cast<CIWProduct*>(dynamic_cast<const CIWProduct*>(item));
    if (product != nullptr) {
        double height = product->mountingHeight;
        const tvxCatalogItem* root = product->getRootItem();
        // A height of -1 marks a product whose drawing has not been read. The reading waits until
        // the root is scanned, and a failed one counts as 0 for this call.
        if (height == -1.0 && root != nullptr && root->isScanned())
            height = product->readDrawingValues() ? product->mountingHeight : 0.0;
        const bool hide = app::montaroMode() != 0 && product->getKey() == "3DBAD_KER";
        ShowWindows(hide ? kHide : kShow, {kIdHeight, kIdHeightLabel, kIdUnit});
        // The setting must be written before UpdateData(FALSE) below, which fills the field from
        // it.
        app::vars()->set("BP_MHEIGHT", height, app::kSaveLastValues);
        if (CWnd* field = GetDlgItem(kIdHeight))
            field->EnableWindow(TRUE);
    } else {
        if (CWnd* field = GetDlgItem(kIdHeight))
            field->EnableWindow(FALSE);
        app::vars()->set("BP_MHEIGHT", 0.0, app::kSaveLastValues);
    }
    UpdateData(FALSE);
    return 0;
}

bool createMountingHeightPage(CDlgMontageHeight*& page, CWnd* parent)
{
    app::ModuleResourceScope resources;
    // The unique_ptr destroys the dialog if Create fails, leaving `page` untouched; after release
    // the caller's pointer owns it.
    auto made = std::make_unique<CDlgMontageHeight>();
    if (!made->Create(CDlgMontageHeight::IDD, parent))
        return false;
    page = made.release();
    return true;
}

} // namespace bathsuite::walls
