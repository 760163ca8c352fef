// The junction-node, pipe-crossing and current-path palettes.
#include "plantools/desktop/AnnotationToolPalettes.h"

#include "plantools/app/CEditorReactor.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/drafting/commands/CurrentPaths.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3dui/HoleAbstand.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/TextStyleTableRecord.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// Four modeless palettes put named values of one settings store into controls and back. Each
// constructor adds the controls and their click handlers; OnInitDialog() then fills them with
// UpdateData(FALSE), and DoDataExchange() carries the values in both directions. Entries made by
// name and distances taken with a "<" button end in OnModified(). The current-path palette writes
// its type straight to the store, and the legend also reads and sets the text style of the working
// database. The store can be null, so it is tested before use; the buttons are bound before that
// test.
TARVEXVARS* paletteStore()
{
    return plantools::app::settingsStore();
}

// A control answers to its name or to its id in decimal: both "Durchmesser" and "1589" address the
// diameter edit.
bool names(const std::string& name, const char* controlName, int id)
{
    return name == controlName || name == std::to_string(id);
}

} // namespace

// --- junction nodes -----------------------------------------------------------------------------

CDlgKnoten::CDlgKnoten(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgKnoten");
    using mfc::ControlKind;
    AddControl(1000, "DurchmesserText", ControlKind::Static, translate("Durchmesser").GetString());
    AddControl(kDiameter, "Durchmesser", ControlKind::Edit);
    AddControl(kTakeDiameter, "DurchmesserHolen", ControlKind::Button, "<");
    AddControl(kTakeProperties, "Eigenschaften", ControlKind::CheckBox,
               translate("Eigenschaften der Leitung übernehmen").GetString());
    // The check box reports its change here because setControlValue() reports the diameter only.
    setClickHandler(kTakeProperties, [this] { OnModified(); });
    setClickHandler(kTakeDiameter, [this] {
        // The edit is handed over to receive the distance; a call that returns false is not
        // reported as a change.
        if (SendHoleAbstand(GetDlgItem(kDiameter), 1))
            OnModified();
    });
}

int CDlgKnoten::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgKnoten>(page, parent);
}

BOOL CDlgKnoten::OnInitDialog()
{
    // The template id goes into the high word and the low word stays zero: 3036 becomes
    // 0x0BDC0000.
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgKnoten::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // The base class has to accept the value first, so a refused entry never reaches OnModified().
    if (status && names(name, "Durchmesser", kDiameter))
        OnModified();
    return status;
}

void CDlgKnoten::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    // Bound ahead of the store test, so the button is attached even when there are no settings to
    // exchange.
    DDX_Control(dx, kTakeDiameter, m_take);
    if (TARVEXVARS* vars = paletteStore()) {
        DDX_TvxVarsDouble(dx, kDiameter, "KNOTENDURCHMESSER", vars);
        DDX_TvxVarsCheck(dx, kTakeProperties, "KNOTENMODUS", vars);
    }
}

// --- pipe crossings -----------------------------------------------------------------------------

CDlgKreuzung::CDlgKreuzung(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgKreuzung");
    using mfc::ControlKind;
    AddControl(1000, "BreiteText", ControlKind::Static, translate("Breite").GetString());
    AddControl(kWidth, "Breite", ControlKind::Edit);
    AddControl(kTakeWidth, "BreiteHolen", ControlKind::Button, "<");
    // Works like the diameter button of CDlgKnoten: only a distance that was really delivered
    // counts as a change of the width.
    setClickHandler(kTakeWidth, [this] {
        if (SendHoleAbstand(GetDlgItem(kWidth), 1))
            OnModified();
    });
}

int CDlgKreuzung::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgKreuzung>(page, parent);
}

BOOL CDlgKreuzung::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgKreuzung::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // The width is the palette's one stored value, hence the one name that is reported.
    if (status && names(name, "Breite", kWidth))
        OnModified();
    return status;
}

void CDlgKreuzung::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kTakeWidth, m_take);
    // Without a store the width is left out of the exchange and the edit keeps its content.
    if (TARVEXVARS* vars = paletteStore())
        DDX_TvxVarsDouble(dx, kWidth, "KREUZUNGSBREITE", vars);
}

// --- current paths ------------------------------------------------------------------------------

namespace {
// The position in this table is the type number kept in STROMPFAD_TYP, and it also selects the
// name, the bitmap and the element of m_types. Reordering the entries would change the meaning of
// stored values.
constexpr int kTypeIds[] = {CDlgStrompfad::kType1, CDlgStrompfad::kType2, CDlgStrompfad::kType3,
                            CDlgStrompfad::kType4};
// Runs parallel to kTypeIds; both need the same length and order.
constexpr const char* kTypeNames[] = {"Klemme1", "Klemme2", "Klemme3", "Klemme4"};
} // namespace

CDlgStrompfad::CDlgStrompfad(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgStrompfad");
    using mfc::ControlKind;
    AddControl(1000, "AnzahlText", ControlKind::Static, translate("Anzahl").GetString());
    AddControl(kCount, "Anzahl", ControlKind::Edit);
    AddControl(1001, "AbstandText", ControlKind::Static, translate("Abstand").GetString());
    AddControl(kSpacing, "Abstand", ControlKind::Edit);
    AddControl(kTakeSpacing, "AbstandHolen", ControlKind::Button, "<");
    // The handler captures the type by value, as the loop variable is gone by the time a button is
    // clicked. The second button, for example, calls onType(1).
    for (int type = 0; type < 4; ++type) {
        AddControl(kTypeIds[type], kTypeNames[type], ControlKind::Button);
        setClickHandler(kTypeIds[type], [this, type] { onType(type); });
    }
    setClickHandler(kTakeSpacing, [this] {
        if (SendHoleAbstand(GetDlgItem(kSpacing), 1))
            OnModified();
    });
}

int CDlgStrompfad::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgStrompfad>(page, parent);
}

BOOL CDlgStrompfad::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    // This first exchange binds m_types to their windows through DDX_Control; the bitmaps and the
    // switch mode set below need that binding.
    UpdateData(FALSE);
    // The bitmaps are numbered in type order from 1088, so type 2 shows 1090.
    for (int type = 0; type < 4; ++type) {
        (void)m_types[type].SetBitmap(1088 + type);
        m_types[type].SetSwitch(TRUE);
        AddTooltip(kTypeIds[type], translate("Art der Klemmendarstellung"));
    }
    AddTooltip(kTakeSpacing, translate("Abmessung holen"));
    // Exchanged a second time so that the check states are set on buttons that have become
    // switches in the meantime.
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgStrompfad::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    if (status && (names(name, "Anzahl", kCount) || names(name, "Abstand", kSpacing)))
        OnModified();
    return status;
}

// The type bypasses the saving exchange: it is stored at once, and the reload then lets
// DoDataExchange() press the chosen switch and release the other three. The same reload refills
// count and spacing from the store.
void CDlgStrompfad::onType(int type)
{
    if (TARVEXVARS* vars = paletteStore())
        vars->set("STROMPFAD_TYP", type, 2);
    UpdateData(FALSE);
}

void CDlgStrompfad::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    for (int type = 0; type < 4; ++type)
        DDX_Control(dx, kTypeIds[type], m_types[type]);
    DDX_Control(dx, kTakeSpacing, m_take);
    TARVEXVARS* vars = paletteStore();
    if (!vars)
        return;
    // The count is limited to 0 up to kMostCurrentPaths. The spacing below has limits of equal
    // size on both sides of zero, so a negative spacing is a valid entry.
    DDX_TvxVarsInt(dx, kCount, "STROMPFAD_ANZAHL", vars, 0, plantools::drafting::kMostCurrentPaths);
    DDX_TvxVarsDouble(dx, kSpacing, "STROMPFAD_ABSTAND", vars,
                      -plantools::drafting::kMostCurrentPathSpacing,
                      plantools::drafting::kMostCurrentPathSpacing);
    // Only loading touches the switches, since onType() has already stored the type when a save
    // runs. A stored 2 presses kType3 and releases the others; a value outside 0 to 3 leaves all
    // four released.
    if (!dx->m_bSaveAndValidate) {
        const int current = vars->getInt("STROMPFAD_TYP", 2, 2);
        for (int type = 0; type < 4; ++type)
            m_types[type].SetCheck(type == current ? BST_CHECKED : BST_UNCHECKED);
    }
}

// --- legend -------------------------------------------------------------------------------------

CDlgLegende::CDlgLegende(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgLegende");
    using mfc::ControlKind;
    AddControl(1000, "TextstilText", ControlKind::Static, translate("Textstil").GetString());
    // Kept as a pointer because the exchange fills and reads this list itself; DoDataExchange()
    // uses it unchecked, so the combo box must be added here.
    m_styles = static_cast<CComboBox*>(AddControl(kStyle, "Textstil", ControlKind::Combo));
    AddControl(kStyleCommand, "TextstilBefehl", ControlKind::Button, "...");
    AddControl(1001, "TexthoehenText", ControlKind::Static,
               translate("Texthöhen und Farben").GetString());
    AddControl(1002, "TitelzeileText", ControlKind::Static, translate("Titelzeile").GetString());
    AddControl(kTitleHeight, "Titelzeile", ControlKind::Edit);
    AddControl(kTitleColour, "FarbeTitel", ControlKind::Edit);
    AddControl(1003, "BeschreibungText", ControlKind::Static,
               translate("Beschreibung").GetString());
    AddControl(kRowHeight, "Beschreibung", ControlKind::Edit);
    AddControl(kRowColour, "FarbeBeschreibung", ControlKind::Edit);
    AddControl(1004, "AbstaendeText", ControlKind::Static, translate("Abstände").GetString());
    AddControl(1005, "SymbolTextText", ControlKind::Static, translate("Symbol - Text").GetString());
    AddControl(kTextSpacing, "SymbolText", ControlKind::Edit);
    AddControl(1006, "ZeilenText", ControlKind::Static, translate("Zeilen").GetString());
    AddControl(kRowSpacing, "Zeilen", ControlKind::Edit);
    AddControl(1007, "SymbolfaktorText", ControlKind::Static,
               translate("Symbolfaktor").GetString());
    AddControl(kSymbolFactor, "Symbolfaktor", ControlKind::Edit);
    // The style reports its change through this handler, which is why setControlValue() leaves it
    // out.
    setSelectionHandler(kStyle, [this] { OnModified(); });
    setClickHandler(kStyleCommand, [this] { onStyleCommand(); });
}

int CDlgLegende::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgLegende>(page, parent);
}

BOOL CDlgLegende::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    AddTooltip(kStyleCommand, translate("Textstil"));
    UpdateData(FALSE);
    return TRUE;
}

tvx::Status CDlgLegende::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // The test is inverted compared with the other palettes: any accepted entry is reported except
    // the style, whose selection handler does it.
    if (status && !names(name, "Textstil", kStyle))
        OnModified();
    return status;
}

// The palette's entries are saved before the command starts, because the refresh requested here
// would otherwise reload older values over them. The request carries the name given to
// setDialogName() and is made before the command is pasted; the closing "\r" enters it.
void CDlgLegende::onStyleCommand()
{
    UpdateData(TRUE);
    plantools::app::CEditorReactor::getInstance().requestRefresh(CString(), "DlgLegende");
    TarvexPasteToCommandLine("._STYLE\r", 0, 1);
}

void CDlgLegende::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    DDX_Control(dx, kStyleCommand, m_styleCommand);
    // The early return also skips the text style, although that lives in the database and not in
    // the store.
    TARVEXVARS* vars = paletteStore();
    if (!vars)
        return;
    DDX_TvxVarsInt(dx, kTitleColour, "LEGENDE_COLTITEL", vars);
    DDX_TvxVarsInt(dx, kRowColour, "LEGENDE_COLZEILE", vars);
    host::db::Database* db = host::db::workingDatabase();
    if (dx->m_bSaveAndValidate) {
        const int at = m_styles->GetCurSel();
        // GetCurSel() yields -1 when nothing is selected; the drawing's style then stays as it is.
        if (db && at >= 0) {
            CString name;
            m_styles->GetLBText(at, name);
            // The document is locked before the style table is opened and stays locked until the
            // style has been set.
            host::app::DocumentLock lock(host::app::documentManager().curDocument());
            host::db::ObjectPtr<host::db::SymbolTable> styles(db->textStyleTableId());
            const host::db::ObjectId style =
                styles ? styles->getAt(name.str()) : host::db::ObjectId();
            // A name that the table no longer holds gives a null id, and the current style is
            // kept.
            if (lock.ok() && !style.isNull())
                db->setTextstyle(style);
        }
    } else {
        // The list is rebuilt on each load, so styles created or removed since the last one are
        // followed; without a database it ends up empty.
        m_styles->ResetContent();
        if (db) {
            host::db::ObjectPtr<host::db::SymbolTable> styles(db->textStyleTableId());
            if (styles)
                for (host::db::ObjectId id : styles->liveRecordIds())
                    if (host::db::ObjectPtr<host::db::TextStyleTableRecord> style(id); style) {
                        // The index is taken from AddString() and not counted, as a sorting combo
                        // box may insert the name anywhere.
                        const int at = m_styles->AddString(style->name().c_str());
                        if (id == db->textstyle())
                            m_styles->SetCurSel(at);
                    }
        }
    }
    // These fields lie outside the branch because the exchange functions handle both directions
    // themselves.
    DDX_TvxVarsDouble(dx, kTitleHeight, "LEGENDE_HOEHETITEL", vars);
    DDX_TvxVarsDouble(dx, kRowHeight, "LEGENDE_HOEHEZEILE", vars);
    DDX_TvxVarsDouble(dx, kTextSpacing, "LEGENDE_ABSTANDHOR", vars);
    DDX_TvxVarsDouble(dx, kRowSpacing, "LEGENDE_ABSTANDVER", vars);
    DDX_TvxVarsDouble(dx, kSymbolFactor, "LEGENDE_SYMBOLFAKTOR", vars);
}

} // namespace plantools::desktop
