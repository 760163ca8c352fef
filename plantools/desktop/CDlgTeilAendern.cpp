// CDlgTeilAendern: the part-change page over the settings TEILAENDERN reads.
#include "plantools/desktop/CDlgTeilAendern.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/PartChange.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LinetypeTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/mfc/CDataExchange.h"

#include <cstdio>
#include <cstdlib>

namespace plantools::desktop {
namespace {

// The texts have two decimals because the load formats the stored weight with "%.2f" and looks for
// that text here. An entry written as "0.5" would not be found for a stored 0.5, which is
// formatted as "0.50".
constexpr const char* kWeights[] = {"0.13", "0.18", "0.25", "0.35", "0.50",
                                    "0.70", "1.00", "1.40", "2.00"};
// The position in this list is the bit number in TEILAEND_MODUS and the index in m_checks: colour
// 1, layer 2, linetype 4, lineweight 8. Reordering it would change the meaning of modes already
// stored.
constexpr int kCheckIds[] = {CDlgTeilAendern::kColourCheck, CDlgTeilAendern::kLayerCheck,
                             CDlgTeilAendern::kLinetypeCheck, CDlgTeilAendern::kLineweightCheck};

// Selects the first entry that begins with the text; none when there is none.
void selectBeginning(CComboBox* combo, const CString& text)
{
    // An index of -1 clears the selection. FindString also gives -1 when nothing matches, so an
    // unknown text leaves the list without a choice, and the save then keeps the stored value.
    combo->SetCurSel(text.IsEmpty() ? -1 : combo->FindString(-1, text.GetString()));
}

} // namespace

using plantools::app::translate;

// Apart from the colour edit, the controls save themselves through the handlers set here. The
// combo pointers are kept for filling the lists in DoDataExchange.
CDlgTeilAendern::CDlgTeilAendern(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgTeilAendern");
    using mfc::ControlKind;
    AddControl(kColourCheck, "FarbeSetzen", ControlKind::CheckBox, translate("Farbe").GetString());
    AddControl(kColour, "Farbe", ControlKind::Edit);
    AddControl(kLayerCheck, "LayerSetzen", ControlKind::CheckBox, translate("Layer").GetString());
    m_layers = static_cast<CComboBox*>(AddControl(kLayer, "Layer", ControlKind::Combo));
    AddControl(kLinetypeCheck, "LinientypSetzen", ControlKind::CheckBox,
               translate("Linientyp").GetString());
    m_linetypes = static_cast<CComboBox*>(AddControl(kLinetype, "Linientyp", ControlKind::Combo));
    AddControl(kLineweightCheck, "StrichstaerkeSetzen", ControlKind::CheckBox,
               translate("Strichstärke").GetString());
    m_lineweights =
        static_cast<CComboBox*>(AddControl(kLineweight, "Strichstaerke", ControlKind::Combo));
    for (int id : kCheckIds)
        setClickHandler(id, [this] { UpdateData(TRUE); });
    setSelectionHandler(kLinetype, [this] { UpdateData(TRUE); });
    setSelectionHandler(kLineweight, [this] { UpdateData(TRUE); });
    // The layer needs its own handler because the general save does not write TEILAEND_LAYER.
    setSelectionHandler(kLayer, [this] { onLayerChanged(); });
}

CDlgTeilAendern::~CDlgTeilAendern() = default;

int CDlgTeilAendern::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgTeilAendern>(page, parent);
}

BOOL CDlgTeilAendern::OnInitDialog()
{
    // The high word 0x0BF2 is 3058, the value of kTemplateId; the two have to be changed together.
    DialogEx::OnInitDialog(this, 0x0BF20000, plantools::app::translationModule());
    EnableResizing();
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgTeilAendern::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // The colour edit can be addressed by its name or by its number as text, "1564"; both forms
    // have to trigger the save. A failed status skips it.
    if (status && (name == "Farbe" || name == std::to_string(kColour)))
        UpdateData(TRUE);
    return status;
}

// Saves the page and then stores the chosen layer. This is the one place that writes the layer, so
// the first entry that a load may show as a fallback does not replace the stored name when another
// control triggers a save.
void CDlgTeilAendern::onLayerChanged()
{
    UpdateData(TRUE);
    const int at = m_layers->GetCurSel();
    TARVEXVARS* store = plantools::app::settingsStore();
    if (at < 0 || !store)
        return;
    CString text;
    m_layers->GetLBText(at, text);
    store->set("TEILAEND_LAYER", text, 1);
}

// On loading, the members and lists are filled first and then passed to the controls; on saving,
// the controls are read into the members first and then stored. The shared DDX calls in the middle
// serve both directions, which is why they stand between the two blocks.
void CDlgTeilAendern::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    if (!dx->m_bSaveAndValidate) {
        const int mode = store->getInt("TEILAEND_MODUS", 1, 7);
        // Unpacks the mode bit by bit: 5 is binary 0101 and ticks colour and linetype, leaving
        // layer and lineweight clear.
        for (int i = 0; i < 4; ++i)
            m_checks[i] = (mode >> i) & 1;
        m_colour = store->getInt("TEILAEND_FARBE", 1, 7);

        // Each load rebuilds the lists, so they have to be emptied first or the entries would pile
        // up.
        m_linetypes->ResetContent();
        // Without a working database the list stays empty. A record that cannot be opened is left
        // out, and the rest are still listed.
        if (host::db::Database* db = host::db::workingDatabase()) {
            host::db::ObjectPtr<host::db::SymbolTable> types(db->linetypeTableId());
            if (types)
                for (host::db::ObjectId id : types->liveRecordIds())
                    if (host::db::ObjectPtr<host::db::LinetypeTableRecord> type(id); type)
                        m_linetypes->AddString(type->name().c_str());
        }
        selectBeginning(m_linetypes, store->getString("TEILAEND_LTYP", 1));

        m_lineweights->ResetContent();
        for (const char* weight : kWeights)
            m_lineweights->AddString(weight);
        char weight[32];
        // Brings the number into the form of kWeights: 0.25 becomes "0.25" and selects the third
        // entry, while 0.3 becomes "0.30" and selects none.
        std::snprintf(weight, sizeof weight, "%.2f",
                      store->getDouble("TEILAEND_LSTAERKE", 1, 0.25));
        selectBeginning(m_lineweights, CString(weight));

        m_layers->ResetContent();
        for (const CString& medium : plantools::drafting::partChangeMedia())
            m_layers->AddString(medium.GetString());
        if (m_layers->GetCount() > 0) {
            const CString layer = store->getString("TEILAEND_LAYER", 1);
            const int at = layer.IsEmpty() ? -1 : m_layers->FindString(-1, layer.GetString());
            // A missing or unknown layer shows the first medium, unlike the linetype and
            // lineweight, which then show no choice.
            m_layers->SetCurSel(at < 0 ? 0 : at);
        }
    }
    for (int i = 0; i < 4; ++i)
        DDX_Check(dx, kCheckIds[i], m_checks[i]);
    DDX_Text(dx, kColour, m_colour);
    if (!dx->m_bSaveAndValidate)
        return;
    // Packs the checks in the reverse of the load: colour and lineweight ticked give 1 + 8 = 9.
    // This relies on DDX_Check leaving 0 or 1 in m_checks.
    store->set("TEILAEND_MODUS", m_checks[0] + 2 * m_checks[1] + 4 * m_checks[2] + 8 * m_checks[3],
               1);
    // A number outside 0 to 256, such as 300, is not stored; the earlier colour stays in the store
    // and comes back with the next load.
    if (m_colour >= 0 && m_colour <= 256)
        store->set("TEILAEND_FARBE", m_colour, 1);
    CString text;
    // No selection means no write, so a stored linetype that this drawing lacks survives a save.
    // The lineweight below is treated the same way.
    if (const int at = m_linetypes->GetCurSel(); at >= 0) {
        m_linetypes->GetLBText(at, text);
        store->set("TEILAEND_LTYP", text, 1);
    }
    if (const int at = m_lineweights->GetCurSel(); at >= 0) {
        m_lineweights->GetLBText(at, text);
        store->set("TEILAEND_LSTAERKE", std::strtod(text.GetString(), nullptr), 1);
    }
}

} // namespace plantools::desktop
