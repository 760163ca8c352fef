// CDlgEinstellungen: drawing-wide settings on the desktop.
#include "plantools/desktop/CDlgEinstellungen.h"

#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/SymbolTableRecord.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plantools::desktop {
namespace {

using mfc::ControlKind;
using plantools::app::translate;

// Labels without a control of their own.
enum : int {
    // These ids only tell the labels apart; no handler and no exchange refers to them.
    kLabelLtFaktor = 4201,
    kLabelAchsen = 4202,
    kLabelVerdeckt = 4203,
    kLabelSchraffur = 4204,
    kLabelSchraffurFaktor = 4205,
    kLabelSchraffurWinkel = 4206,
};

// Can return null, so each user in this file tests the pointer before reading or writing.
TARVEXVARS* store()
{
    return plantools::app::settingsStore();
}

// A setting that this module does not define reads as 1.0 when the store has no value.
double settingOrOne(const char* name)
{
    // DBL_MAX is passed as the default and so marks a missing value. A stored 0 is a real value
    // and comes back as 0, not as 1.0.
    TARVEXVARS* s = store();
    const double value = s ? s->getDouble(name, 2, DBL_MAX) : DBL_MAX;
    return value == DBL_MAX ? 1.0 : value;
}

// Collects the names for both linetype combos. Without a database or a linetype table the list is
// just "Continuous".
std::vector<std::string> drawingLinetypes()
{
    std::vector<std::string> names{"Continuous"};
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return names;
    host::db::ObjectPtr<host::db::SymbolTable> table(db->linetypeTableId());
    if (!table)
        return names;
    for (host::db::ObjectId id : table->liveRecordIds()) {
        host::db::ObjectPtr<host::db::SymbolTableRecord> record(id);
        if (!record)
            continue;
        const std::string name = record->name();
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The comparison uses the upper-case copy, so "ByLayer" is skipped in any spelling, while
        // the list keeps the name as the drawing writes it. "Continuous" is skipped because it
        // already heads the list.
        if (upper != "BYLAYER" && upper != "BYBLOCK" && upper != "CONTINUOUS")
            names.push_back(name);
    }
    return names;
}

int intVar(const char* name)
{
    GETSETVAR var(name, host::db::RTSHORT, 0, 0);
    return var.getInt();
}

} // namespace

// With PSLTSCALE 0, factor 0.5, scale 50 and unit 1 give 25. With PSLTSCALE 1 the same input gives
// 0.5, and scale and unit have no effect.
double lineTypeScale(int psltscale, double factor, double scale, double unit)
{
    return psltscale != 0 ? factor : factor * scale * unit;
}

// Tries the stored name, the fallback and "Continuous" in turn, ignoring case. Within one try the
// order of the list decides: for "dash", the entries DASHDOT and DASHED give DASHDOT. The result
// is the entry's own text, so the caller can find it again by exact match.
std::string chooseLinetype(const std::vector<std::string>& entries, const std::string& stored,
                           const std::string& fallback)
{
    auto beginsWith = [&](const std::string& prefix) -> std::string {
        // An empty prefix would match the first entry whatever it is; returning nothing lets the
        // next candidate have its turn.
        if (prefix.empty())
            return {};
        for (const std::string& entry : entries)
            if (entry.size() >= prefix.size() &&
                std::equal(prefix.begin(), prefix.end(), entry.begin(), [](char a, char b) {
                    // toupper is undefined for negative values, which a plain char can hold for
                    // letters such as umlauts, hence the casts.
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                }))
                return entry;
        return {};
    };
    for (const std::string& candidate : {stored, fallback, std::string("Continuous")})
        if (std::string found = beginsWith(candidate); !found.empty())
            return found;
    return {};
}

// The list is built on the first call and then shared, so the returned reference stays valid.
// showLineWeight adds the entries to the combos in this ascending order.
const std::vector<int>& standardLineWeights()
{
    static const std::vector<int> kWeights{0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    return kWeights;
}

// Gives two decimals: 5 becomes "0.05" and 211 becomes "2.11". showLineWeight uses this text both
// to fill the combo and to search it, so a change of format applies to both.
std::string lineWeightText(int hundredths)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", hundredths * 0.01);
    return text;
}

// Builds the page and wires it. The three buttons only send host commands. Check boxes and combos
// only report a change through OnModified; their values are read later, in the saving pass of
// DoDataExchange.
CDlgEinstellungen::CDlgEinstellungen(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgEinstellungen");
    EnableResizing();
    auto label = [this](int id, const char* name, const char* text) {
        AddControl(id, name, ControlKind::Static, translate(text).GetString());
    };
    AddControl(kEinheiten, "Einheiten", ControlKind::Button, translate("Einheiten").GetString());
    AddControl(kAuswahl, "AuswahlmodiGriffe", ControlKind::Button,
               translate("Auswahlmodi/Griffe").GetString());
    AddControl(kPunktstil, "Punktstil", ControlKind::Button, translate("Punktstil").GetString());
    label(kLabelLtFaktor, "LinientypfaktorText", "zusätzlicher\nLinientypfaktor");
    AddControl(kLtFaktor, "Linientypfaktor", ControlKind::Edit);
    AddControl(kFuellen, "Fuellen", ControlKind::CheckBox, translate("Füllen").GetString());
    AddControl(kQuickText, "QuickText", ControlKind::CheckBox, translate("Quick-Text").GetString());
    label(kLabelAchsen, "MittellinienText", "Mittellinien");
    AddControl(kAchsenLinientyp, "MittellinienLinientyp", ControlKind::Combo);
    AddControl(kAchsenStaerke, "MittellinienStaerke", ControlKind::Combo);
    AddControl(kAchsenFarbe, "MittellinienFarbe", ControlKind::Edit);
    label(kLabelVerdeckt, "VerdeckteLinienText", "verdeckte Linien");
    AddControl(kVerdecktLinientyp, "VerdeckteLinienLinientyp", ControlKind::Combo);
    AddControl(kVerdecktStaerke, "VerdeckteLinienStaerke", ControlKind::Combo);
    AddControl(kVerdecktFarbe, "VerdeckteLinienFarbe", ControlKind::Edit);
    label(kLabelSchraffur, "FuellschraffurText", "Füllschraffur");
    AddControl(kSchraffur, "Fuellschraffur", ControlKind::Edit);
    label(kLabelSchraffurFaktor, "GroessenfaktorText", "Größenfaktor");
    AddControl(kSchraffurFaktor, "Groessenfaktor", ControlKind::Edit);
    label(kLabelSchraffurWinkel, "WinkelText", "Winkel");
    AddControl(kSchraffurWinkel, "Winkel", ControlKind::Edit);
    AddControl(kRegenAuto, "RegenAuto", ControlKind::CheckBox,
               translate("automatisches Regen. bei gefüllter Darstellung").GetString());

    // The "\r" stands for Enter, so the command starts at once instead of waiting on the command
    // line.
    setClickHandler(kEinheiten, [] { TarvexPasteToCommandLine("._UNITS\r", 0, 1); });
    setClickHandler(kAuswahl, [] { TarvexPasteToCommandLine("._+OPTIONS\r8\r", 0, 1); });
    setClickHandler(kPunktstil, [] { TarvexPasteToCommandLine("._PTYPE\r", 0, 1); });
    for (int id : {kFuellen, kQuickText, kRegenAuto})
        setClickHandler(id, [this] { OnModified(); });
    for (int id : {kAchsenLinientyp, kVerdecktLinientyp, kAchsenStaerke, kVerdecktStaerke})
        setSelectionHandler(id, [this] { OnModified(); });
}

CDlgEinstellungen::~CDlgEinstellungen() = default;

int CDlgEinstellungen::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgEinstellungen>(page, parent);
}

BOOL CDlgEinstellungen::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

// The base class sets the control first, and if that fails nothing is stored. The linetype factor
// and the hatch edits then report a change like the check boxes, while the two colours go straight
// to the store.
tvx::Status CDlgEinstellungen::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (!status)
        return status;
    if (const CWnd* control = findControl(name)) {
        switch (control->GetDlgCtrlID()) {
        case kLtFaktor:
        case kSchraffur:
        case kSchraffurFaktor:
        case kSchraffurWinkel:
            OnModified();
            break;
        // atoi reads the leading number, so "3" stores 3, and text that does not start with a
        // number stores 0.
        case kAchsenFarbe:
        case kVerdecktFarbe:
            // A colour chosen is stored at once.
            if (TARVEXVARS* s = store())
                (void)s->set(control->GetDlgCtrlID() == kAchsenFarbe ? "COLOR_ACHSEN"
                                                                     : "COLOR_VERDECKT",
                             std::atoi(value.c_str()), 2);
            break;
        default:
            break;
        }
    }
    return status;
}

// Selects the entry that chooseLinetype picks from the combo's own texts. The combo must therefore
// be filled before this is called, as DoDataExchange does.
void CDlgEinstellungen::showLinetype(int comboId, const char* setting, const char* fallback)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
    TARVEXVARS* s = store();
    if (!combo || !s)
        return;
    std::vector<std::string> entries;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        entries.push_back(text.str());
    }
    // The fallback is a translation key, so the name that is searched for follows the language in
    // use.
    const std::string chosen =
        chooseLinetype(entries, s->getString(setting, 2).str(), translate(fallback).str());
    combo->SetCurSel(combo->FindStringExact(-1, chosen.c_str()));
    // Showing also writes: a stored "dash" is replaced by the full name of the entry found. If
    // nothing matches, the setting keeps its old value.
    if (!chosen.empty())
        (void)s->set(setting, CString(chosen.c_str()), 2);
}

// With no entry selected the setting stays as it is, so a stored name the list could not show is
// not overwritten.
void CDlgEinstellungen::storeLinetype(int comboId, const char* setting)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
    TARVEXVARS* s = store();
    if (!combo || !s || combo->GetCurSel() < 0)
        return;
    CString text;
    combo->GetLBText(combo->GetCurSel(), text);
    (void)s->set(setting, text, 2);
}

void CDlgEinstellungen::showLineWeight(int comboId, const char* setting)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
    TARVEXVARS* s = store();
    if (!combo || !s)
        return;
    // The list is fixed, so it is filled only once; later calls just move the selection.
    if (combo->GetCount() == 0)
        for (int weight : standardLineWeights()) {
            const int index = combo->AddString(lineWeightText(weight).c_str());
            // The weight travels with the entry, so storeLineWeight gets the whole number back
            // without parsing the text. The index comes from AddString and stays right even if the
            // combo sorts its entries.
            combo->SetItemData(index, static_cast<DWORD_PTR>(weight));
        }
    // A weight outside the standard list, such as 33, looks for "0.33", finds nothing and leaves
    // the combo without a selection.
    combo->SetCurSel(combo->FindStringExact(-1, lineWeightText(s->getInt(setting, 2, 0)).c_str()));
}

// Stores hundredths of a millimetre: the entry "0.25" stores 25. Without a selection it does
// nothing, so a weight outside the list survives saving.
void CDlgEinstellungen::storeLineWeight(int comboId, const char* setting)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(comboId));
    TARVEXVARS* s = store();
    if (!combo || !s || combo->GetCurSel() < 0)
        return;
    (void)s->set(setting, static_cast<int>(combo->GetItemData(combo->GetCurSel())), 2);
}

// Runs both ways between page, settings store and drawing. Saving first checks the linetype
// factor, then stores the fields, then updates the drawing, and last stores colours, linetypes and
// lineweights. Loading fills the controls and returns halfway. Without a store only the base class
// exchange takes place.
void CDlgEinstellungen::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* s = store();
    if (!s)
        return;
    if (dx->m_bSaveAndValidate) {
        // The drawing's linetype scale is the factor times the scale and the unit: a factor whose
        // product is no finite number is refused before anything is kept.
        double& typed = dx->scratch<double>();
        typed = 1.0;
        DDX_Text(dx, kLtFaktor, typed);
        // Text that is no number has already failed the exchange, so there is no factor to test.
        if (dx->failed())
            return;
        // Uses the factor just typed, because the store still holds the previous one at this
        // point.
        const double product = lineTypeScale(intVar("PSLTSCALE"), typed, settingOrOne("MASSSTAB"),
                                             settingOrOne("ZEICHNUNGSEINHEIT"));
        // With PSLTSCALE off, a factor of 1e308 and a scale of 100 overflow to infinity and are
        // refused here. With it on, only the factor itself has to be finite.
        if (!std::isfinite(product)) {
            dx->PrepareCtrl(kLtFaktor);
            dx->Fail("Der Linientypfaktor ergibt mit dem Maßstab keinen gültigen Linientypfaktor "
                     "der Zeichnung.");
            return;
        }
    }
    // These five exchanges serve both directions. When saving they have to come before LTFAKTOR is
    // read back further down, or the drawing would get the scale of the old factor.
    DDX_TvxVarsDouble(dx, kLtFaktor, "LTFAKTOR", s);
    DDX_TvxVarsString(dx, kSchraffur, "SCHRAFFUR_NAME", s);
    DDX_TvxVarsDouble(dx, kSchraffurFaktor, "SCHRAFFUR_FAKTOR", s);
    DDX_TvxVarsDouble(dx, kSchraffurWinkel, "SCHRAFFUR_WINKEL", s);
    DDX_TvxVarsCheck(dx, kRegenAuto, "KANAL2D_REGENAUTO", s);
    host::db::Database* db = host::db::workingDatabase();
    if (!dx->m_bSaveAndValidate) {
        // Fill and quick text are read from the drawing rather than the store, so a change made by
        // a command shows up here. Without a database, fill appears unchecked.
        CheckDlgButton(kFuellen, db && db->fillmode() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kQuickText, intVar("QTEXTMODE") != 0 ? BST_CHECKED : BST_UNCHECKED);
        // 7 is shown as long as no colour has been stored.
        SetDlgItemText(kAchsenFarbe,
                       CString(std::to_string(s->getInt("COLOR_ACHSEN", 2, 7)).c_str()));
        SetDlgItemText(kVerdecktFarbe,
                       CString(std::to_string(s->getInt("COLOR_VERDECKT", 2, 7)).c_str()));
        auto* hidden = static_cast<CComboBox*>(GetDlgItem(kVerdecktLinientyp));
        // The hidden-line combo stands for both: while it is empty both are filled, afterwards
        // neither, so a repeated exchange does not add the names twice.
        if (hidden && hidden->GetCount() == 0)
            for (int id : {kVerdecktLinientyp, kAchsenLinientyp})
                if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id)))
                    for (const std::string& name : drawingLinetypes())
                        combo->AddString(name.c_str());
        // Must follow the filling above, because the linetype is chosen among the combo's entries.
        showLinetype(kAchsenLinientyp, "LTYP_ACHSEN", "@ACAD-Linientyp@STRICHPUNKT");
        showLinetype(kVerdecktLinientyp, "LTYP_VERDECKT", "@ACAD-Linientyp@VERDECKT");
        showLineWeight(kAchsenStaerke, "LST_ACHSEN");
        showLineWeight(kVerdecktStaerke, "LST_VERDECKT");
        return;
    }
    const bool fill = IsDlgButtonChecked(kFuellen) == BST_CHECKED;
    const bool quickText = IsDlgButtonChecked(kQuickText) == BST_CHECKED;
    const double unit = settingOrOne("ZEICHNUNGSEINHEIT");
    const double scale = settingOrOne("MASSSTAB");
    // Reads back the factor stored a few lines above, already checked against the drawing's scale.
    const double factor = settingOrOne("LTFAKTOR");
    if (db) {
        // The document has to stay locked while its fill mode, QTEXTMODE and linetype scale are
        // changed; the lock ends with this block. Without a database these three are skipped, and
        // the settings are still stored.
        host::app::DocumentLock lock(host::app::documentManager().curDocument());
        db->setFillmode(fill);
        GETSETVAR qtext("QTEXTMODE", host::db::RTSHORT, 0, 0);
        (void)qtext.set(quickText ? 1 : 0);
        db->setLtscale(lineTypeScale(intVar("PSLTSCALE"), factor, scale, unit));
    }
    CString colour;
    GetDlgItemText(kAchsenFarbe, colour);
    (void)s->set("COLOR_ACHSEN", std::atoi(colour.GetString()), 2);
    GetDlgItemText(kVerdecktFarbe, colour);
    (void)s->set("COLOR_VERDECKT", std::atoi(colour.GetString()), 2);
    storeLinetype(kAchsenLinientyp, "LTYP_ACHSEN");
    storeLinetype(kVerdecktLinientyp, "LTYP_VERDECKT");
    storeLineWeight(kAchsenStaerke, "LST_ACHSEN");
    storeLineWeight(kVerdecktStaerke, "LST_VERDECKT");
}

} // namespace plantools::desktop
