// The radiator dialog and the command HEIZKOERPER: pages, mounting and design temperatures,
// drawing, reading back and assigning radiator data, and the settings of the last radiator.
#include "plantools/equipment/CDlgHeizkoerper.h"

#include "plantools/app/CApp.h"
#include "plantools/app/CalcModules.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/IsoViews.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/connect/symbols/SymbolInsert.h"
#include "plantools/equipment/CDlgHeizkoerperPages.h"
#include "plantools/equipment/ConnectionSetMakers.h"
#include "plantools/equipment/HeatingProject.h"
#include "plantools/equipment/RadiatorCatalog.h"
#include "plantools/equipment/RadiatorLabelRecord.h"
#include "plantools/equipment/RadiatorLabels.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/Controls.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

using plantools::app::translate;

// Runs a tabbed dialog that keeps one radiator record and passes it to the drawing and back.
// OnInitDialog fills the record from the settings or leaves a caller's values in it, then creates
// the two pages, which work on that same record through their owner. Button handlers first pull
// the edits into the record with UpdateData, then draw, load or redraw blocks through it. The
// connection set text and position live in the connection set page, so they are copied into the
// record before drawing or storing. DestroyWindow saves the settings once, while the controls
// still exist.
int& radiatorDialogPage()
{
    static int page = 0;
    return page;
}

// Row index into projectRadiators(), or -1 for no choice. The list may have changed since the row
// was chosen, so onDraw checks the row against the current size before indexing with it.
int& selectedProjectRadiator()
{
    static int row = -1;
    return row;
}

// Counterpart of storeSettings: both must use the same setting names, or a value is saved and
// never found again. Room temperature, section count and extra text are not among the stored
// settings and are therefore reset here instead of keeping what the caller's block held.
void readRadiatorDataVars(tRadiatorData& data, CString& connectionSetText)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const auto text = [store](const char* name) {
        return store ? store->getString(name, 2, CString()) : CString();
    };
    // A setting is kept as an integer or a number, as it was defined or last set.
    const auto number = [store](const char* name) {
        // The integer read is tried first and the floating-point read second, so a setting defined
        // either way is found. Without a store, or when neither read succeeds, the result is 0.
        int whole = 0;
        double value = 0;
        if (store && store->get(name, whole, 2))
            return static_cast<double>(whole);
        if (store && store->get(name, value, 2))
            return value;
        return 0.0;
    };
    // The clamp comes before the cast because converting a floating-point value outside the
    // target's range is undefined. A stored 3.0e9 thus becomes 2000000000, which still fits 32
    // bits; fractions are cut, so 599.9 becomes 599.
    const auto whole = [&number](const char* name) {
        return static_cast<std::int32_t>(std::clamp(number(name), -2.0e9, 2.0e9));
    };
    setRadiatorText(data.roomNumber, 16, text("HK_RAUMNR"));
    setRadiatorText(data.roomName, 64, text("HK_RAUMBEZ"));
    data.roomTemperature = 0;
    data.heatOutput = whole("HK_QHK");
    setRadiatorText(data.manufacturer, 64, text("HK_HERSTELLER"));
    setRadiatorText(data.type, 64, text("HK_TYP"));
    setRadiatorText(data.model, 64, text("HK_MODELL"));
    data.height = whole("HK_BH");
    data.depth = whole("HK_BT");
    data.length = whole("HK_BL");
    data.sections = 0;
    data.massFlow = number("HK_MS");
    data.waterContent = number("HK_WASSERINHALT");
    setRadiatorText(data.connectionCode, 5, text("HK_ANSCHLUSS"));
    setRadiatorText(data.extraText, 16, CString());
    // A missing setting reads as 0, so a drawing without a stored radiator starts with 1000 W. The
    // single page can then derive a mass flow from it instead of starting with both values at
    // zero.
    if (data.heatOutput <= 0)
        data.heatOutput = 1000;
    connectionSetText = text("ACT_ANBINDESYSTEM");
}

namespace {

struct tRadiatorDialogControl {
    int id;
    const char* caption;
    mfc::ControlKind kind;
};

// Captions double as control names after translation, and the radio pairs rely on their order:
// each pair has consecutive ids, with the first one being index 0 of its group.
const tRadiatorDialogControl kRadiatorDialogControls[] = {
    {CDlgHeizkoerper::kTabSingle, "@TabCtrl@Einzeln", mfc::ControlKind::Radio},
    {CDlgHeizkoerper::kTabList, "@TabCtrl@Liste", mfc::ControlKind::Radio},
    {CDlgHeizkoerper::kMounting, "Montage", mfc::ControlKind::Static},
    {CDlgHeizkoerper::kFloorDistance, "Höhe über Fb.", mfc::ControlKind::Edit},
    {CDlgHeizkoerper::kWallDistance, "Wandabstand", mfc::ControlKind::Edit},
    {CDlgHeizkoerper::kTemperatures, "Auslegungs-Temperaturen", mfc::ControlKind::Static},
    {CDlgHeizkoerper::kFlowTemperature, "Vorlauftemperatur", mfc::ControlKind::Edit},
    {CDlgHeizkoerper::kReturnTemperature, "Rücklauftemperatur", mfc::ControlKind::Edit},
    {CDlgHeizkoerper::kDegrees, "°C", mfc::ControlKind::Static},
    {CDlgHeizkoerper::kViewLabel, "Ansicht von", mfc::ControlKind::Static},
    {CDlgHeizkoerper::kViewFront, "vorne", mfc::ControlKind::Radio},
    {CDlgHeizkoerper::kViewTop, "oben", mfc::ControlKind::Radio},
    {CDlgHeizkoerper::kMakerInLabel, "Herstellername in Beschriftung", mfc::ControlKind::CheckBox},
    {CDlgHeizkoerper::kGetData, "&Daten holen <", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kAssignData, "Daten zuweisen <", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kAssignConnection, "&Anschluss zuweisen <", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kDraw, "&Zeichnen <", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kLabel, "Be&schriften <", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kChooseMaker, "&Anbindeset-Hersteller...", mfc::ControlKind::Button},
    {IDOK, "&Beenden", mfc::ControlKind::Button},
    {CDlgHeizkoerper::kPageFrame, "", mfc::ControlKind::Static},
    {CDlgHeizkoerper::kSetFrame, "", mfc::ControlKind::Static},
};

// Names of the frames without text, so that a script can tell them apart.
const char* radiatorDialogControlName(int id)
{
    switch (id) {
    case CDlgHeizkoerper::kPageFrame:
        return "Seitenrahmen";
    case CDlgHeizkoerper::kSetFrame:
        return "Anbindesetrahmen";
    default:
        return nullptr;
    }
}

// The radiator picked at "\nHeizkörper wählen:"; null when nothing was picked.
host::db::ObjectId pickRadiatorReference()
{
    // The filter lets through block references of every sort and turns away lines, texts and the
    // like. Whether the block carries radiator data is decided later by loadFromObject, so callers
    // must still handle a pick that fails there.
    host::db::ads_name name = {0, 0};
    host::db::ads_point picked = {0, 0, 0};
    const CString prompt = translate("\nHeizkörper wählen:");
    if (shared::storeys::entSel(prompt.GetString(), name, picked, [](const host::db::Entity& e) {
            return dynamic_cast<const host::db::BlockReference*>(&e) != nullptr;
        }) != host::db::RTNORM)
        return {};
    return plantools::app::getObjectIdFromName(name);
}

void warnNoRadiator()
{
    AfxMessageBox(translate("Gewähltes Element ist kein Heizkörper!").GetString(), MB_ICONWARNING);
}

void runRadiatorCommand(const char* name)
{
    (void)host::editor::acedCommandS(host::db::RTSTR, name, host::db::RTNONE);
}

// The whole part of a dimension, for the range checks of the mounting edits. The checks run
// when the fields are filled too, with a radiator's record as its drawing holds it: one that is
// no number counts as 0 there (clamping leaves it as it is).
int radiatorWholePart(double value)
{
    // Since the fraction is cut before the range check, 500.9 counts as 500 and passes a limit of
    // 500, while 501 does not. The clamp keeps huge entries convertible, and they still fall
    // outside the range.
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -2.0e9, 2.0e9));
}

} // namespace

// Only the two mounting distances are read here. The remaining radiator values wait for
// OnInitDialog, because a caller fills the record between construction and DoModal and its data
// must not be replaced by the settings.
CDlgHeizkoerper::CDlgHeizkoerper(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("Heizkörper");
    if (TARVEXVARS* store = plantools::app::settingsStore()) {
        store->get("HK_BODENABSTAND", m_record.floorDistance, 2);
        store->get("HK_WANDABSTAND", m_record.wallDistance, 2);
    }
    (void)loadConnectionSetMakers(true);
}

// The page windows are destroyed while their C++ objects still exist; the members are released
// only after this body. The pages are null when OnInitDialog ended early or never ran, and the
// connection set page is a plain member, so its window handle is tested instead.
CDlgHeizkoerper::~CDlgHeizkoerper()
{
    if (m_single)
        m_single->DestroyWindow();
    if (m_list)
        m_list->DestroyWindow();
    if (m_setPage.GetSafeHwnd() != nullptr)
        m_setPage.DestroyWindow();
}

void CDlgHeizkoerper::declareControls()
{
    for (const tRadiatorDialogControl& c : kRadiatorDialogControls) {
        const CString caption = translate(c.caption);
        const char* name = radiatorDialogControlName(c.id);
        // An edit gets its caption as a name only and starts with empty text, which
        // UpdateData(FALSE) fills later. Other controls use the caption for both. The two frames
        // have empty captions and take their name from radiatorDialogControlName.
        AddControl(c.id, name ? name : caption.GetString(), c.kind,
                   c.kind == mfc::ControlKind::Edit ? "" : caption.GetString());
    }
    setClickHandler(kTabSingle, [this] { showPage(0); });
    setClickHandler(kTabList, [this] { showPage(1); });
    setClickHandler(kMakerInLabel, [this] { onMakerInLabel(); });
    setClickHandler(kGetData, [this] { onGetData(); });
    setClickHandler(kAssignData, [this] { onAssignData(); });
    setClickHandler(kAssignConnection, [this] { onAssignConnection(); });
    setClickHandler(kDraw, [this] { onDraw(); });
    setClickHandler(kLabel, [this] { onLabel(); });
    setClickHandler(kChooseMaker, [this] { chooseConnectionSetMaker(*this); });
}

// The order matters: controls are declared before anything is looked up by id, the record is
// filled before the pages are created because their own initialisation displays it, and showPage
// comes last as it needs both pages.
BOOL CDlgHeizkoerper::OnInitDialog()
{
    declareControls();
    SetWindowText(translate("Heizkörper").GetString());
    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "DlgHeizkoerper_WndPos");
    RestorePosition();

    TARVEXVARS* store = plantools::app::settingsStore();
    // A caller's set text names the maker in its first non-empty part, and that maker's library
    // has to be the one opened below. The loop skips a leading backslash: for "\A\B" the first
    // part is empty and the second gives "A"; "A\B" gives "A" at once. A text without a backslash
    // after its first character leaves the catalog name as it is.
    if (callerMode) {
        const CString& text = connectionSetText();
        if (text.Find('\\', 1) > 0) {
            CString token;
            for (int at = 0; token.IsEmpty() && at >= 0;) {
                const int next = text.Find('\\', at);
                token = next < 0 ? text.Mid(at) : text.Mid(at, next - at);
                at = next < 0 ? -1 : next + 1;
            }
            if (!token.IsEmpty())
                radiatorCatalogName = token;
        }
    }
    // Ending here leaves both pages null, which is why the rest of the class tests them before
    // use.
    if (!openConnectionSetLibrary(*this, radiatorCatalogName)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Only the command starts from the last radiator's settings. With a caller the record already
    // holds the data to be edited. The set text read along with them is dropped, and Setup gets
    // the one the connection set page holds.
    if (!callerMode) {
        CString unused;
        readRadiatorDataVars(m_record.data, unused);
        // The page was opened before the last radiator's values were read: it shows their
        // position.
        const CString code = radiatorText(m_record.data.connectionCode, 5);
        if (!code.IsEmpty())
            connectionPosition() = code;
        m_setPage.Setup(connectionSetText(), 1);
    }
    // Has to be read before UpdateData(FALSE) below, which copies the member into the check box.
    // Any stored value other than 1 counts as off.
    if (store)
        m_makerInLabel = store->getInt("HK_TEXTMITHERSTELLER", 2, 0) == 1 ? 1 : 0;

    m_single = std::make_unique<CDlgHeizkoerperEinzeln>(this);
    m_list = std::make_unique<CDlgHeizkoerperListe>(this);
    m_single->Create(CDlgHeizkoerperEinzeln::IDD, this);
    m_list->Create(CDlgHeizkoerperListe::IDD, this);
    m_single->ShowWindow(radiatorDialogPage() == 0 ? SW_SHOW : SW_HIDE);
    m_list->ShowWindow(radiatorDialogPage() == 1 ? SW_SHOW : SW_HIDE);

    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    GetDlgItem(kViewFront)->EnableWindow(drawingType != 2);
    GetDlgItem(kViewTop)->EnableWindow(drawingType != 2);
    // Index 0 is the front view and 1 the top view, matching the order of the radio buttons. The
    // top view is preselected unless the drawing type is 1 or the drawing is isometric. For type 2
    // both buttons are disabled and onDraw leaves the record's view alone.
    viewIndex = drawingType != 1 && !isIsometricDrawing() ? 1 : 0;

    UpdateData(FALSE);
    showPage(radiatorDialogPage());
    // A caller wants edited data back and no change to the drawing, so everything that draws,
    // picks or labels is switched off, as are the view and the temperatures. Mounting distances
    // and the connection set stay editable. Draw and assign would be enabled again by a page
    // change if enableDrawButtons did not test callerMode too.
    if (callerMode) {
        for (int id : {static_cast<int>(kDraw), static_cast<int>(kLabel),
                       static_cast<int>(kGetData), static_cast<int>(kAssignData),
                       static_cast<int>(kAssignConnection), static_cast<int>(kMakerInLabel),
                       static_cast<int>(kViewFront), static_cast<int>(kViewTop),
                       static_cast<int>(kFlowTemperature), static_cast<int>(kReturnTemperature)})
            GetDlgItem(id)->EnableWindow(FALSE);
        GetDlgItem(IDOK)->SetWindowText(translate("OK").GetString());
    }
    plantools::app::calcModules().query(1, 0);
    return TRUE;
}

// Each range check follows directly on the transfer of its own field, so that a failure is
// attributed to that edit. The floor distance may be 0 to 10000 and the wall distance 0 to 500,
// judged by their whole part, while the record keeps the fraction.
void CDlgHeizkoerper::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kFloorDistance, m_record.floorDistance);
    DDV_MinMaxInt(dx, radiatorWholePart(m_record.floorDistance), 0, 10000);
    DDX_Text(dx, kWallDistance, m_record.wallDistance);
    DDV_MinMaxInt(dx, radiatorWholePart(m_record.wallDistance), 0, 500);
    DDX_Text(dx, kFlowTemperature, m_record.flowTemperature);
    DDX_Text(dx, kReturnTemperature, m_record.returnTemperature);
    DDX_Radio(dx, kViewFront, viewIndex);
    DDX_Check(dx, kMakerInLabel, m_makerInLabel);
}

void CDlgHeizkoerper::showPage(int page)
{
    // Any number other than 1 means the single page, so the remembered page is 0 or 1 after this
    // call.
    page = page == 1 ? 1 : 0;
    if (m_single)
        m_single->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    if (m_list)
        m_list->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    // The single page can be drawn from at once, whereas the list page needs a project with
    // radiators and a chosen row.
    const bool drawable =
        page == 0 || (!projectRadiators().empty() && selectedProjectRadiator() >= 0);
    enableDrawButtons(drawable);
    // The single page is filled again from the record because other code may have changed the
    // record while the page was hidden. The temperature fields belong to the hand-typed radiator
    // and disappear with the page.
    if (page == 0 && m_single)
        m_single->UpdateData(FALSE);
    ShowWindows(page == 0 ? SW_SHOW : SW_HIDE,
                {kTemperatures, kFlowTemperature, kReturnTemperature, kDegrees});
    radiatorDialogPage() = page;
    CheckRadioButton(kTabSingle, kTabList, page == 0 ? kTabSingle : kTabList);
}

void CDlgHeizkoerper::enableDrawButtons(bool enable)
{
    const bool on = enable && !callerMode;
    if (CWnd* draw = GetDlgItem(kDraw))
        draw->EnableWindow(on);
    if (CWnd* assign = GetDlgItem(kAssignData))
        assign->EnableWindow(on);
}

// Must succeed before the record is drawn or assigned, since the position is kept in the
// connection set page and reaches the record only here. The single page is read only while it is
// shown, so its hidden edits cannot replace the data of a radiator chosen from the list.
bool CDlgHeizkoerper::checkConnectionPosition()
{
    if (!UpdateData(TRUE))
        return false;
    if (connectionPosition().IsEmpty()) {
        AfxMessageBox(translate("Anschlusslage ist undefiniert!").GetString(), MB_ICONERROR);
        return false;
    }
    if (radiatorDialogPage() == 0 && m_single && !m_single->UpdateData(TRUE))
        return false;
    // The code field has 5 bytes: four characters and the terminating zero.
    setRadiatorText(m_record.data.connectionCode, 5, connectionPosition().Left(4));
    return true;
}

void CDlgHeizkoerper::onDraw()
{
    if (!checkConnectionPosition())
        return;
    // The question is asked for the list page only, where one project radiator should normally
    // appear once in the drawing. Drawing several hand-typed radiators in a row is ordinary use.
    if (alreadyDrawn && radiatorDialogPage() == 1 &&
        AfxMessageBox(
            translate("Heizkörper wurde bereits eingezeichnet!\nNochmal einzeichnen?").GetString(),
            MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    GETSETVAR osmode("OSMODE", host::db::RTSHORT);
    applySymbolOsnap();
    plantools::app::SwitchToAcadGuard focus(this);
    TARVEXVARS* store = plantools::app::settingsStore();
    const int multiple = store ? store->getInt("SYMBOLE_MULTIPLE", 2, 0) : 0;
    const bool fromProject = !projectRadiators().empty();
    const int drawingType = store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
    // The record counts the views the other way round from the radio buttons: front is index 0 and
    // becomes view 1, top is index 1 and becomes view 0.
    if (drawingType != 2)
        m_record.view = 1 - viewIndex;
    for (;;) {
        // A null id means that no radiator was placed, which is how the repeated placing comes to
        // its end.
        const host::db::ObjectId made = m_record.placeRadiator(connectionSetText());
        if (made.isNull())
            break;
        std::vector<CHeizkoerper>& radiators = projectRadiators();
        const int row = selectedProjectRadiator();
        // A radiator from the list passes its valve texts to the new block's label data and is
        // marked as drawn, in the project and in its row. The row is checked against the current
        // size because the index outlives the list it was chosen from.
        if (radiatorDialogPage() == 1 && row >= 0 && row < static_cast<int>(radiators.size())) {
            CHeizkoerper& radiator = radiators[static_cast<std::size_t>(row)];
            radiator.drawn = 1;
            (void)Heizkoerper::updateRadiatorLabelXdata(made, radiator.valveText,
                                                        radiator.returnValveText);
            if (m_list)
                m_list->redrawRow(row);
            alreadyDrawn = 1;
        }
        // One placing is enough when a project is loaded, even if SYMBOLE_MULTIPLE is set and the
        // single page is shown. Repetition therefore needs an empty project list and a non-zero
        // setting.
        if (fromProject || multiple == 0)
            break;
    }
}

void CDlgHeizkoerper::onGetData()
{
    // What the user set before the pick stays: the dialog is refreshed from its members at the
    // end.
    if (!UpdateData(TRUE))
        return;
    const bool wasList = radiatorDialogPage() == 1;
    {
        // The inner block ends the guard's scope before the page change and the final refresh
        // below.
        plantools::app::SwitchToAcadGuard focus(this);
        const host::db::ObjectId picked = pickRadiatorReference();
        if (!picked.isNull()) {
            // A pick that is no radiator leaves the dialog's record as it was.
            Heizkoerper::tDrawData loaded = m_record;
            if (!loaded.loadFromObject(picked, true)) {
                warnNoRadiator();
            } else {
                m_record = loaded;
                const CString& text = m_record.connectionSetText;
                // The part before the first backslash is the maker. Its library is opened only
                // when the current set text does not contain that name, so reading several
                // radiators of one maker does not reopen it. A text beginning with a backslash
                // yields an empty name and opens nothing.
                if (text.Find('\\', 1) > 0) {
                    const CString maker = text.Left(text.Find('\\'));
                    if (!maker.IsEmpty() && connectionSetText().Find(maker.GetString()) < 0)
                        (void)openConnectionSetLibrary(*this, maker);
                }
                // Position and set text are taken over after the library has been opened and
                // before Setup, which is given the new text. The single page is refreshed last,
                // when the record is complete.
                connectionPosition() = radiatorText(m_record.data.connectionCode, 5);
                connectionSetText() = m_record.connectionSetText;
                m_setPage.Setup(connectionSetText(), 1);
                if (m_single)
                    m_single->UpdateData(FALSE);
            }
        }
    }
    if (wasList)
        showPage(0);
    UpdateData(FALSE);
}

// Writes the dialog's data onto an existing radiator. The picked block is loaded into a second
// record, which supplies the block ids and the old dimensions; all other data come from the
// dialog.
void CDlgHeizkoerper::onAssignData()
{
    if (!checkConnectionPosition())
        return;
    plantools::app::SwitchToAcadGuard focus(this);
    const host::db::ObjectId picked = pickRadiatorReference();
    if (picked.isNull())
        return;
    Heizkoerper::tDrawData other;
    if (!other.loadFromObject(picked, true)) {
        warnNoRadiator();
        return;
    }
    // From here on the dialog's record stands for the picked block, so that storing, label update
    // or redrawing act on that one and not on the radiator handled before.
    m_record.blockId = other.blockId;
    m_record.linkedId = other.linkedId;
    const tRadiatorData& a = m_record.data;
    const tRadiatorData& b = other.data;
    // These values decide whether the drawn geometry can stay. With equal height, depth, length
    // and connection code, changed data such as the heat output only need storing and a new label.
    // A height of 900 against a drawn 600 leads to a redraw.
    const bool sameBody =
        a.height == b.height && a.depth == b.depth && a.length == b.length &&
        std::memcmp(a.connectionCode, b.connectionCode, sizeof a.connectionCode) == 0;
    if (sameBody) {
        m_record.connectionSetText = connectionSetText();
        (void)m_record.storeData();
        (void)m_record.updateLabel();
    } else {
        (void)m_record.redrawRadiator(connectionSetText(), true);
    }
    runRadiatorCommand("quedel");
}

// Gives the chosen radiators the current connection set and position while they keep their own
// dimensions and data. Each one is loaded into its own record, so the dialog's record is not
// touched, and blocks without radiator data are passed over.
void CDlgHeizkoerper::onAssignConnection()
{
    if (!UpdateData(TRUE))
        return;
    plantools::app::SwitchToAcadGuard focus(this);
    const std::vector<host::db::ObjectId> chosen = plantools::app::selectObjectIds(
        nullptr, host::db::acutBuildList(host::db::RTDXF0, "INSERT", host::db::RTNONE));
    const CString position = connectionPosition().Left(4);
    for (const host::db::ObjectId id : chosen) {
        Heizkoerper::tDrawData other;
        if (!other.loadFromObject(id, true))
            continue;
        // The comparison has to come before the new code is written into the record, or the
        // position would always look unchanged.
        const bool differs = other.connectionSetText != connectionSetText() ||
                             radiatorText(other.data.connectionCode, 5) != position;
        setRadiatorText(other.data.connectionCode, 5, position);
        // A successful redraw finishes this radiator. If nothing differs, or the redraw returns no
        // block, the data are stored in the existing block and its label is updated.
        if (differs && !other.redrawRadiator(connectionSetText(), true).isNull())
            continue;
        other.connectionSetText = connectionSetText();
        (void)other.storeData();
        (void)other.updateLabel();
    }
    runRadiatorCommand("quedel");
}

void CDlgHeizkoerper::onLabel()
{
    plantools::app::SwitchToAcadGuard focus(this);
    Heizkoerper::labelRadiatorsCommand();
}

void CDlgHeizkoerper::onMakerInLabel()
{
    if (!UpdateData(TRUE))
        return;
    if (TARVEXVARS* store = plantools::app::settingsStore())
        store->make_set("HK_TEXTMITHERSTELLER", m_makerInLabel, 2);
}

// Mass flow and heat output depend on each other through the temperatures, so the computed one of
// the two is stale after a change. The dialog is read first because the page calculates with the
// temperatures in the record.
void CDlgHeizkoerper::onTemperatureChanged()
{
    if (!UpdateData(TRUE))
        return;
    if (m_single && radiatorDialogPage() == 0)
        m_single->recompute();
}

// Takes a last reading of the controls and keeps the values for the next start. The exchange lets
// the body run once, however often the window is destroyed. A failed reading does not stop the
// saving: the settings then get what the record holds.
void CDlgHeizkoerper::storeSettings()
{
    if (std::exchange(m_stored, true))
        return;
    // The values of a scheme's radiator that the user cancelled are not the user's last
    // radiator: they are neither taken nor kept.
    if (callerMode && m_result != IDOK)
        return;
    (void)UpdateData(TRUE);
    if (radiatorDialogPage() == 0 && m_single)
        (void)m_single->UpdateData(TRUE);
    TARVEXVARS* store = plantools::app::settingsStore();
    if (store) {
        const tRadiatorData& d = m_record.data;
        store->make_set("VLTEMP", m_record.flowTemperature, 2);
        store->make_set("RLTEMP", m_record.returnTemperature, 2);
        store->make_set("HK_RAUMNR", radiatorText(d.roomNumber, 16), 2);
        store->make_set("HK_RAUMBEZ", radiatorText(d.roomName, 64), 2);
        store->make_set("HK_QHK", static_cast<int>(d.heatOutput), 2);
        store->make_set("HK_HERSTELLER", radiatorText(d.manufacturer, 64), 2);
        store->make_set("HK_TYP", radiatorText(d.type, 64), 2);
        store->make_set("HK_MODELL", radiatorText(d.model, 64), 2);
        store->make_set("HK_BH", static_cast<int>(d.height), 2);
        store->make_set("HK_BT", static_cast<int>(d.depth), 2);
        store->make_set("HK_BL", static_cast<int>(d.length), 2);
        store->make_set("HK_MS", d.massFlow, 2);
        store->make_set("HK_WASSERINHALT", d.waterContent, 2);
        store->make_set("HK_WANDABSTAND", m_record.wallDistance, 2);
        store->make_set("HK_BODENABSTAND", m_record.floorDistance, 2);
        // The position comes from the connection set page, not from the record's code, which is
        // brought up to date only by checkConnectionPosition.
        store->make_set("HK_ANSCHLUSS", connectionPosition(), 2);
        store->make_set("ACT_ANBINDESYSTEM", connectionSetText(), 2);
        store->make_set("HZ_NEUERFASSEN", 1, 3);
    }
    // The caller reads the record after DoModal, so the position chosen last has to be copied into
    // it now, while the controls can still be read.
    if (callerMode)
        (void)checkConnectionPosition();
}

// Saving precedes the base call because storeSettings reads the controls, which are gone
// afterwards. The handle test skips it when no window exists.
BOOL CDlgHeizkoerper::DestroyWindow()
{
    if (GetSafeHwnd() != nullptr)
        storeSettings();
    return CDialogExt::DestroyWindow();
}

// A name is looked for in the dialog itself, then in the page shown, then in the connection set
// page. "Heizkörperliste" goes to the page even when findControl does not know it. An unknown name
// ends in the base class, whose status is returned.
tvx::Status CDlgHeizkoerper::setControlValue(const std::string& name, const std::string& value)
{
    if (findControl(name) == nullptr) {
        CModelessDialog* page = radiatorDialogPage() == 0
                                    ? static_cast<CModelessDialog*>(m_single.get())
                                    : static_cast<CModelessDialog*>(m_list.get());
        if (page && (page->findControl(name) || name == "Heizkörperliste"))
            return page->setControlValue(name, value);
        if (m_setPage.findControl(name))
            return m_setPage.setControlValue(name, value);
    }
    tvx::Status status = CDialogExt::setControlValue(name, value);
    const CWnd* control = findControl(name);
    // Setting a temperature by name must have the same effect as typing it, so the dependent value
    // is recomputed once the edit has accepted the text.
    if (status && control &&
        (control->GetDlgCtrlID() == kFlowTemperature ||
         control->GetDlgCtrlID() == kReturnTemperature))
        onTemperatureChanged();
    return status;
}

tvx::Status CDlgHeizkoerper::pressButton(const std::string& name)
{
    // The names that close a dialog are kept from the pages, so that they act on this dialog and
    // not on an embedded page.
    if (findControl(name) == nullptr && name != "OK" && name != "IDOK" && name != "Cancel" &&
        name != "IDCANCEL" && name != "Abbrechen") {
        CModelessDialog* page = radiatorDialogPage() == 0
                                    ? static_cast<CModelessDialog*>(m_single.get())
                                    : static_cast<CModelessDialog*>(m_list.get());
        if (page && page->findControl(name))
            return page->pressButton(name);
    }
    return CDialogExt::pressButton(name);
}

// Appends the page in view and, if it has a window, the connection set page, so that the text
// covers what the user sees and leaves out the hidden page.
std::string CDlgHeizkoerper::describe() const
{
    std::string out = CDialogExt::describe();
    if (radiatorDialogPage() == 0 && m_single)
        out += m_single->describe();
    if (radiatorDialogPage() == 1 && m_list)
        out += m_list->describe();
    if (m_setPage.GetSafeHwnd() != nullptr)
        out += m_setPage.describe();
    return out;
}

void heizkoerperCommand()
{
    if (!checkRadiatorCatalog()) {
        AfxMessageBox(translate("Es fehlen die Bibliotheken.").GetString(), MB_ICONERROR);
        return;
    }
    plantools::app::DbmodGuard dbmod(host::db::workingDatabase());
    // With UCSFOLLOW at 1 a change of the user coordinate system switches to its plan view, which
    // would move the drawing under the user while radiators are placed.
    GETSETVAR ucsFollow("UCSFOLLOW", host::db::RTSHORT);
    (void)ucsFollow.set(0);
    CDlgHeizkoerper dialog;
    dialog.DoModal();
    // Only a drawn or changed radiator makes the drawing modified; the settings the dialog
    // stored do not.
    if (!dialog.record().blockId.isNull() || !dialog.record().linkedId.isNull())
        dbmod.release();
}

// The caller's values are put in before DoModal because OnInitDialog derives the maker from the
// set text and shows the record. Closing the window runs storeSettings, which completes the
// connection code, so the record is ready to be copied back when DoModal returns IDOK.
bool selectRadiatorByDialog(CWnd* parent, tRadiatorData& data, CString& connectionSetText,
                            double& flowTemperature, double& returnTemperature)
{
    if (!checkRadiatorCatalog()) {
        AfxMessageBox(translate("Es fehlen die Bibliotheken.").GetString(), MB_ICONERROR);
        return false;
    }
    CDlgHeizkoerper dialog(parent);
    dialog.callerMode = 1;
    dialog.record().data = data;
    dialog.record().flowTemperature = flowTemperature;
    dialog.record().returnTemperature = returnTemperature;
    dialog.connectionSetText() = connectionSetText;
    if (dialog.DoModal() != IDOK)
        return false;
    data = dialog.record().data;
    connectionSetText = dialog.connectionSetText();
    flowTemperature = dialog.record().flowTemperature;
    returnTemperature = dialog.record().returnTemperature;
    return true;
}
