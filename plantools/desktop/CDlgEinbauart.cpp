// CDlgEinbauart: the installation-type page of the desktop.
#include "plantools/desktop/CDlgEinbauart.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/Einbauart.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/commands/ConnectorBoxType.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

namespace plantools::desktop {

using plantools::app::translate;

// Wires the three controls. A new selection is stored at once by onSelectionChanged, "<" writes
// the chosen type onto drawn boxes, and "..." hands the combo to the catalogue chooser.
CDlgEinbauart::CDlgEinbauart(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgEinbauart");
    using mfc::ControlKind;
    AddControl(kLabel, "EinbauartLabel", ControlKind::Static,
               translate("Einbauart Trinkwasser").GetString());
    AddControl(kEinbauart, "Einbauart", ControlKind::Combo);
    AddControl(kHersteller, "Hersteller", ControlKind::Button, "...");
    AddControl(kAendern, "Aendern", ControlKind::Button, "<");
    setSelectionHandler(kEinbauart, [this] { onSelectionChanged(); });
    setClickHandler(kAendern, [this] { applyToConnectorBoxes(); });
    setClickHandler(kHersteller, [this] {
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kEinbauart)))
            chooseEinbauartCatalog(*combo);
    });
}

CDlgEinbauart::~CDlgEinbauart() = default;

int CDlgEinbauart::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgEinbauart>(page, parent);
}

// Works in the loading direction only: it reloads the list if it is out of date, then selects the
// stored key. Saving ends after the controls are bound, because onSelectionChanged has already
// stored the choice.
void CDlgEinbauart::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kAendern, m_aendern);
    DDX_Control(dx, kHersteller, m_hersteller);
    if (dx->m_bSaveAndValidate)
        return;
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kEinbauart));
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!combo || !store)
        return;
    // The list follows a manufacturer or catalogue changed elsewhere; a reload fills the
    // controls again, and the exchange that runs inside it returns at once.
    if (m_reloading)
        return;
    const CString followed = store->getString("HERSTELLER_KATALOG1988", 2);
    const CString loadedManufacturer = loadedEinbauartManufacturer();
    const CString loadedCatalog = loadedEinbauartCatalog();
    // An empty name on either side does not count as a change, so before a first load no reload
    // starts here. With "A" loaded and "B" in the store the list is reloaded, provided it follows
    // the manufacturer.
    const bool manufacturerChanged = einbauartFollowsManufacturer() &&
                                     !loadedManufacturer.IsEmpty() && !followed.IsEmpty() &&
                                     loadedManufacturer != followed;
    const bool catalogChanged =
        !loadedCatalog.IsEmpty() && loadedCatalog != store->getString("EINBAUART_CATALOGID", 2);
    if (manufacturerChanged || catalogChanged) {
        // Set before UpdateData, which enters this method again. Were the catalogue still
        // different after the load, the calls would otherwise nest without end.
        m_reloading = true;
        loadEinbauartList();
        fillEinbauartCombo(*combo);
        UpdateData(FALSE);
        m_reloading = false;
    }
    // The stored key, else the none entry; a key the list does not know leaves the choice.
    const CString stored = store->getString("EINBAUART_KZL", 2);
    // The index is checked only after this attempt, so "_NONE_" is tried just when nothing is
    // selected yet.
    selectEinbauartByKey(stored, *combo);
    if (selectedEinbauartIndex() < 0)
        selectEinbauartByKey("_NONE_", *combo);
}

BOOL CDlgEinbauart::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    AddTooltip(kAendern, translate("Einbauart ändern"));
    AddTooltip(kHersteller, translate("Hersteller wählen"));
    // Only the editions with manufacturer catalogues choose one; the others keep the list they
    // are given.
    if (!HmVersionIs(eHmTarvex)) {
        if (CWnd* button = GetDlgItem(kHersteller))
            button->ShowWindow(SW_HIDE);
        setEinbauartFollowsManufacturer(false);
    }
    // Shows the entries at hand until the timer has loaded the list.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kEinbauart)))
        fillEinbauartCombo(*combo);
    UpdateData(FALSE);
    // The list is loaded once the page is open.
    SetTimer(kLoadTimer, 10);
    return TRUE;
}

void CDlgEinbauart::OnTimer(UINT_PTR id)
{
    if (id != kLoadTimer) {
        CModelessDialog::OnTimer(id);
        return;
    }
    // A window timer repeats until it is killed, so this makes the load run once. Stopping it
    // first also keeps a slow load from being followed by another tick.
    KillTimer(kLoadTimer);
    loadEinbauartList();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kEinbauart)))
        fillEinbauartCombo(*combo);
    UpdateData(FALSE);
}

void CDlgEinbauart::onSelectionChanged()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kEinbauart));
    if (!combo)
        return;
    // The selection is recorded before its key is looked up, since the key belongs to the index
    // returned here. Without a settings store the choice is still recorded, but its key is not
    // kept.
    const int index = storeEinbauartSelection(*combo);
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->set("EINBAUART_KZL", einbauartKeyAt(index), 0);
}

void CDlgEinbauart::applyToConnectorBoxes()
{
    // The flag ignores a second click that arrives while the first is still being handled. A
    // negative index means no type is selected, so there is nothing to write.
    if (m_applying || selectedEinbauartIndex() < 0)
        return;
    m_applying = true;
    {
        // The inner block ends the undo group before m_applying is cleared, so all boxes changed
        // by one click fall within one group.
        plantools::app::UndoGroupGuard undo;
        const int index = selectedEinbauartIndex();
        // Index 0 is written to the boxes as an empty code, while onSelectionChanged stores the
        // key of that same entry. From index 1 on, both use the key.
        const CString key = index > 0 ? einbauartKeyAt(index) : CString();
        plantools::connect::tTypeCode code;
        code.assign(key.toWide());
        plantools::connect::setConnectorBoxType(code.view());
    }
    m_applying = false;
}

} // namespace plantools::desktop
