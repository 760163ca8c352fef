// The edit-command, property-exchange, draw-and-modify, basic-elements and chamfer-factor
// palettes.
#include "plantools/desktop/DraftingPalettes.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DesktopPageFactory.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DDX_TvxVars.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/CDesktopButton.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"

#include <string>

namespace plantools::desktop {
namespace {

using plantools::app::translate;

// Builds five desktop palettes, three that paste commands into the command line and two that edit
// entries of the settings store. The button palettes are driven by the constant tables below:
// OnInitDialog registers each row, and a click or a scripted pressButton looks the control id up
// again and pastes the command stored for it. The property and factor palettes have no tables of
// commands; their DoDataExchange moves values between the controls and settingsStore(), loading on
// UpdateData(FALSE) at the end of OnInitDialog and storing in the save direction. Control ids tie
// everything together, so a row's id must stay unique within its palette.
struct CommandButton {
    int id;
    const char* name; // how scripts address the button
    const char* caption;
    const char* command;
    bool formatted; // a plain command name, formatted as a command line
};

// Rows with formatted = false already carry their closing \r and reach the command line exactly as
// written; the others are bare names that OnInitDialog passes through FmtCmd. The row order is
// also the order of the column on screen, and the first row's button anchors it.
constexpr CommandButton kEditButtons[] = {
    {1943, "Anfasen", "Anfasen <", "ANFASEN", true},
    {1944, "Abrunden", "Abrunden <", "._MULTIPLE ._FILLET\r", false},
    {1945, "Anrunden", "Anrunden <", "ANRUNDEN", true},
    {1946, "AttributSchieben", "Attribut schieben <", "ATTMOVE", true},
    {1947, "Varia", "Varia <", "._SCALE\r", false},
    {1948, "BlockVaria", "BlockVaria <", "BLOCKVARIA", true},
    {1949, "BlockTauschen", "Block tauschen <", "BLOCKTAUSCHEN", true},
    {1950, "Ebnen", "Ebnen <", "EBNEN", true},
    {1951, "KopierenDrehen", "Kopieren + Drehen <", "COPYDREH", true},
    {1952, "MehrfacherUrsprung", "mehrfacher Ursprung <", "MURSPRUNG", true},
    {1953, "Trennen", "Trennen <", "TRENNEN", true},
    {1954, "Verbinden", "Verbinden <", "TVXVERBINDEN", true},
    {1955, "Zupfen", "Zupfen <", "ZUPFEN", true},
    {1441, "ZeichenReihenfolge", "Zeichen-Reihenfolge <", "._DRAWORDER\r", false},
    {1481, "Bereinigen", "Bereinigen...", "._PURGE\r", false},
};

// These commands are stored as they stand here and formatted only when pressed, in
// CDlgGrundelemente::OnCommandButton. The row 1474 must keep the id kHatchButton, because the
// layer switch before hatching depends on it.
constexpr CommandButton kBasicButtons[] = {
    {1442, "Band", "Band <", "._TRACE", true},
    {1446, "Bogen", "Bogen <", "._ARC", true},
    {1462, "Kreis", "Kreis <", "._CIRCLE", true},
    {1463, "Linie", "Linie <", "._LINE", true},
    {1465, "LLinie", "L-Linie <", "._LLINIE", true},
    {1468, "Polygon", "Polygon <", "._POLYGON", true},
    {1469, "Polylinie", "Polylinie <", "._PLINE", true},
    {1477, "Spline", "Spline <", "._SPLINE", true},
    {1470, "Punkt", "Punkt <", "._POINT", true},
    {1472, "Rechteck", "Rechteck <", "._RECTANG", true},
    {1486, "ULinie", "U-Linie <", "._ULINIE", true},
    {1439, "Attribut", "Attribut <", "._ATTDEF", true},
    {1474, "Schraffur", "Schraffur ...", "._BHATCH", true},
    {1475, "Lage", "- Lage <", "._DRAWORDER", true},
};

// The control id is not part of the row: it follows from the position in the table, as kFirstId
// plus the index.
struct DrawButton {
    const char* name;
    const char* tooltip;
    const char* command;
    const char* bitmap;
};

// Index i becomes control id 3087 + i, so "Linie" is 3087, "Drehen" at index 8 is 3095 and
// "Abrunden" at index 16 is 3103. Inserting a row shifts the ids of all rows behind it, and kCount
// has to grow with the table.
constexpr DrawButton kDrawButtons[CDlgDrawUtils::kCount] = {
    {"Linie", "Linie", "_line", "Line.bmp"},
    {"Kreis", "Kreis", "_circle", "Circle.bmp"},
    {"Rechteck", "Rechteck", "_rectang", "Rectangle.bmp"},
    {"Polylinie", "Polylinie", "_polyline", "Polyline.bmp"},
    {"Kreisbogen", "Kreisbogen", "_arc", "Arc.bmp"},
    {"Polygon", "Polygon", "_polygon", "Polygon.bmp"},
    {"Ellipse", "Ellipse", "_ellipse", "Ellipse.bmp"},
    {"DrehenUmBasispunkt", "Drehen um Basispunkt", "_rotateRaster", "RotateRaster.bmp"},
    {"Drehen", "Drehen", "_rotate", "Rotate.bmp"},
    {"Schieben", "Schieben", "_move", "Move.bmp"},
    {"Strecken", "Strecken", "_stretch", "Stretch.bmp"},
    {"Kopieren", "Kopieren", "_copy", "Copy.bmp"},
    {"Stutzen", "Stutzen", "_trim", "Trim.bmp"},
    {"Spiegeln", "Spiegeln", "_mirror", "Mirror.bmp"},
    {"Verbinden", "Verbinden", "_join", "Join.bmp"},
    {"Fasen", "Fasen", "_chamfer", "Chamfer.bmp"},
    {"Abrunden", "Abrunden", "_fillet", "Fillet.bmp"},
};

// The position in this array is the bit number in EIGWECHSMODUS and the index into m_checks:
// colour 0, layer 1, linetype 2, lineweight 3. Reordering it would change the meaning of modes
// already stored.
constexpr int kEigenschaftenIds[] = {CDlgEigenschaften::kColour, CDlgEigenschaften::kLayer,
                                     CDlgEigenschaften::kLinetype, CDlgEigenschaften::kLineweight};

} // namespace

// --- edit commands ------------------------------------------------------------------------------

CDlgEditierBefehle::CDlgEditierBefehle(CWnd* parent) : CCommandButtonsDialog(kTemplateId, parent)
{
    setDialogName("DlgEditierBefehle");
    EnableResizing();
}

int CDlgEditierBefehle::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgEditierBefehle>(page, parent);
}

BOOL CDlgEditierBefehle::OnInitDialog()
{
    // Formatting happens here because this class keeps the base's OnCommandButton, which pastes
    // the stored string unchanged.
    for (const CommandButton& b : kEditButtons)
        AddCommandButton(b.id, b.name, -1, translate(b.caption),
                         b.formatted ? FmtCmd(b.command) : CString(b.command));
    // Needs the controls that the loop above has created.
    for (const CommandButton& b : kEditButtons)
        SetDlgItemText(b.id, translate(b.caption).GetString());
    // The constant is kTemplateId in the upper 16 bits: 3075 is 0x0C03.
    DialogEx::OnInitDialog(this, 0x0C030000, plantools::app::translationModule());
    // One column, the spacing of the desktop's design; the dialog ends below the last button.
    constexpr int kWidth = 150, kHeight = 23, kSpacing = 3;
    // Places the top button at 3, 3 with a size of 150 by 23; the arrangement that follows starts
    // from it.
    MoveControl(kEditButtons[0].id,
                CRect(kSpacing, kSpacing, kSpacing + kWidth, kSpacing + kHeight));
    // The ids repeat those of kEditButtons in the same order. A button added to the table must be
    // added here too, and if it becomes the last one, the id given to AdjustDialogSize changes
    // with it.
    ArrangeButtonRow(
        kWidth, kHeight, kSpacing, FALSE, TRUE,
        {1943, 1944, 1945, 1946, 1947, 1948, 1949, 1950, 1951, 1952, 1953, 1954, 1955, 1441, 1481});
    AdjustDialogSize(1481, kSpacing);
    return TRUE;
}

// --- property exchange --------------------------------------------------------------------------

CDlgEigenschaften::CDlgEigenschaften(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgEigenschaften");
    using mfc::ControlKind;
    AddControl(kColour, "Farbe", ControlKind::CheckBox, translate("Farbe").GetString());
    AddControl(kLayer, "Layer", ControlKind::CheckBox, translate("Layer").GetString());
    AddControl(kLinetype, "Linientyp", ControlKind::CheckBox, translate("Linientyp").GetString());
    AddControl(kLineweight, "Linienstaerke", ControlKind::CheckBox,
               translate("Linienstärke").GetString());
    // OnOK does nothing on this page, so there is no closing step that could collect the boxes;
    // each click reports its change through OnModified instead.
    for (int id : kEigenschaftenIds)
        setClickHandler(id, [this] { OnModified(); });
}

int CDlgEigenschaften::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgEigenschaften>(page, parent);
}

BOOL CDlgEigenschaften::OnInitDialog()
{
    // 0x0BC8 is 3016, the kTemplateId of this class.
    DialogEx::OnInitDialog(this, 0x0BC80000, plantools::app::translationModule());
    AdjustControlWidths({kColour, kLayer, kLinetype, kLineweight});
    // Equal widths: the widest box's.
    int widest = 0;
    // Two passes are needed: the common width is known only after all four boxes have been
    // measured. A box without a rectangle is skipped in both.
    for (int id : kEigenschaftenIds) {
        CRect r;
        if (GetDlgItemRect(id, r))
            widest = std::max(widest, r.Width());
    }
    for (int id : kEigenschaftenIds) {
        CRect r;
        // Only the right edge moves; position and height stay as they were.
        if (GetDlgItemRect(id, r))
            MoveControl(id, CRect(r.left, r.top, r.left + widest, r.bottom));
    }
    UpdateData(FALSE);
    return TRUE;
}

// Loading goes from the store through m_checks to the boxes, saving goes the opposite way, which
// is why the store is read before the DDX_Check loop and written after it. Without a settings
// store the boxes are left untouched.
void CDlgEigenschaften::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    TARVEXVARS* store = plantools::app::settingsStore();
    if (!store)
        return;
    if (!dx->m_bSaveAndValidate) {
        // One bit per property: mode 5 is binary 0101 and checks colour and linetype, while 15
        // checks all four.
        const int mode = store->getInt("EIGWECHSMODUS", 0, 15);
        for (int i = 0; i < 4; ++i)
            m_checks[i] = (mode >> i) & 1;
    }
    for (int i = 0; i < 4; ++i)
        DDX_Check(dx, kEigenschaftenIds[i], m_checks[i]);
    // Reverses the split above, with the weights 1, 2, 4 and 8; colour and lineweight alone give 1
    // + 8 = 9.
    if (dx->m_bSaveAndValidate)
        store->set("EIGWECHSMODUS",
                   m_checks[0] + 2 * m_checks[1] + 4 * m_checks[2] + 8 * m_checks[3], 0);
}

// --- draw and modify ----------------------------------------------------------------------------

DrawUtilsLayout layoutDrawUtils(int clientWidth, int count)
{
    DrawUtilsLayout out;
    // The 18 is six gaps of 3: one at each edge and four between five buttons. A width of 158
    // gives (158 - 18) / 5 = 28.
    const int side = (clientWidth - 18) / 5;
    // A client narrower than 23 leaves no whole pixel for a side. Returning here with no buttons
    // and height 0 also keeps out.buttons.back() below from being called on an empty vector.
    if (side <= 0 || count <= 0)
        return out;
    int x = 3, y = 3;
    for (int i = 0; i < count; ++i) {
        out.buttons.emplace_back(x, y, x + side, y + side);
        // Wraps when another square would not fit behind this one. With width 158 and side 28, x
        // runs 3, 34, 65, 96, 127; at 96 the test is 158 < 155 and the row goes on, at 127 it is
        // 158 < 186 and the next row starts.
        if (clientWidth < x + 2 * side + 3) {
            x = 3;
            y += side + 3;
        } else
            x += side + 3;
    }
    // Measured from the last button, not from y, which may already have moved on to a row that
    // stays empty. Seventeen buttons at width 158 fill four rows, the last at y = 96, so the
    // height is 96 + 28 + 3 = 127.
    out.height = out.buttons.back().bottom + 3;
    return out;
}

CDlgDrawUtils::CDlgDrawUtils(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgDrawUtils");
}

CDlgDrawUtils::~CDlgDrawUtils() = default;

int CDlgDrawUtils::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgDrawUtils>(page, parent);
}

BOOL CDlgDrawUtils::OnInitDialog()
{
    DialogEx::OnInitDialog(this, 0x0C260000, plantools::app::translationModule());
    {
        m_buttons.assign(kCount, nullptr);
        m_ids.assign(kCount, 0);
        CRect client;
        GetClientRect(client);
        // A page that has no client width yet is laid out for kDefaultWidth, so that the side does
        // not come out as zero.
        const int width = client.Width() > 0 ? client.Width() : kDefaultWidth;
        const DrawUtilsLayout layout = layoutDrawUtils(width, kCount);
        // Stays empty when there is no application object; the bitmap names are then passed on
        // without a folder.
        CString folder;
        if (const plantools::app::CApp* app = plantools::app::application())
            folder = app->getStandardDataFolder() + "DrawUtils\\";
        for (int i = 0; i < kCount; ++i) {
            const DrawButton& b = kDrawButtons[i];
            const int id = kFirstId + i;
            m_ids[i] = id;
            m_buttons[i] =
                AddControl(id, b.name, mfc::ControlKind::Button, translate(b.tooltip).GetString());
            // The layout is empty for a very narrow client; the buttons are still created then,
            // but not moved.
            if (i < static_cast<int>(layout.buttons.size()))
                MoveControl(id, layout.buttons[i]);
            AddTooltip(id, translate(b.tooltip));
            // Filled per id so that OnCmdMsg and pressButton can tell the palette's own buttons
            // from other controls.
            m_commands[id] = b.command;
            deskshell::CDesktopButton picture;
            picture.attach(*m_buttons[i]);
            (void)picture.SetBitmapFile(folder + b.bitmap);
        }
        CRect window;
        GetWindowRect(window);
        // Keeps the top left corner and takes the height that the button rows need.
        MoveWindow(CRect(window.left, window.top, window.left + width, window.top + layout.height));
    }
    return TRUE;
}

// Returns TRUE only when a command was pasted. The id is remembered for every message, whatever
// its code, and a click handler registered for the id runs after the paste without affecting the
// result.
BOOL CDlgDrawUtils::OnCmdMsg(UINT id, int code, void*, void*)
{
    BOOL handled = FALSE;
    if (code == 0)
        if (auto it = m_commands.find(static_cast<int>(id)); it != m_commands.end()) {
            TarvexPasteToCommandLine(FmtCmd(it->second), 0, 1);
            handled = TRUE;
        }
    m_lastCommandId = static_cast<int>(id);
    if (code == 0)
        runClickHandler(static_cast<int>(id));
    return handled;
}

tvx::Status CDlgDrawUtils::pressButton(const std::string& name)
{
    // A scripted press takes the same path as a click. Unknown names, disabled buttons and
    // controls without a command are left to the base class, which supplies the status.
    const CWnd* control = findControl(name);
    if (control && control->IsWindowEnabled() && m_commands.count(control->GetDlgCtrlID()) == 1) {
        (void)OnCmdMsg(static_cast<UINT>(control->GetDlgCtrlID()), 0, nullptr, nullptr);
        return tvx::success();
    }
    return CModelessDialog::pressButton(name);
}

// --- basic elements -----------------------------------------------------------------------------

CDlgGrundelemente::CDlgGrundelemente(CWnd* parent) : CCommandButtonsDialog(kTemplateId, parent)
{
    setDialogName("DlgGrundelemente");
    EnableResizing();
}

int CDlgGrundelemente::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgGrundelemente>(page, parent);
}

BOOL CDlgGrundelemente::OnInitDialog()
{
    for (const CommandButton& b : kBasicButtons) {
        // The command goes in unformatted, since OnCommandButton applies FmtCmd; formatting it
        // here as well would do it twice.
        AddCommandButton(b.id, b.name, -1, translate(b.caption), b.command);
        SetDlgItemText(b.id, translate(b.caption).GetString());
    }
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    GetResizing().SetAligning(kHatchButton, CWindowResizing::kStretchWidthMoveDown);
    return TRUE;
}

// Overrides the base's plain paste to format the command and, for the hatch button, to switch the
// current layer first, so that the hatch command starts on it.
void CDlgGrundelemente::OnCommandButton(int controlId, const CString& command)
{
    if (controlId == kHatchButton) {
        // The lock covers only the layer work and is released at the end of this block, before the
        // command is pasted.
        host::app::DocumentLock lock(host::app::documentManager().curDocument());
        const CString layer = FrameworkHelpers::GetLayerNameFor("", "SCHRAFF", "$OHNE$", true);
        // Without a layer name CLAYER keeps its value and the hatch command still runs.
        if (!layer.IsEmpty())
            (void)host::editor::editor().sysVars().set("CLAYER", layer.str());
    }
    TarvexPasteToCommandLine(FmtCmd(command), 0, 1);
}

// --- chamfer factor -----------------------------------------------------------------------------

CDlgFasenFaktor::CDlgFasenFaktor(CWnd* parent) : CModelessDialog(kTemplateId, parent)
{
    setDialogName("DlgFasenFaktor");
    AddControl(1000, "Bezeichnung", mfc::ControlKind::Static, translate("Fasenfaktor").GetString());
    AddControl(kFactor, "Fasenfaktor", mfc::ControlKind::Edit);
}

int CDlgFasenFaktor::CreateWnd(CWnd*& page, CWnd* parent)
{
    return plantools::app::createDesktopPage<CDlgFasenFaktor>(page, parent);
}

BOOL CDlgFasenFaktor::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    UpdateData(FALSE);
    return TRUE;
}

// Accepts the edit by its name or by its id as text, "2048". OnModified runs only after the base
// has set the value successfully, so a rejected value triggers no update.
tvx::Status CDlgFasenFaktor::setControlValue(const std::string& name, const std::string& value)
{
    tvx::Status status = CModelessDialog::setControlValue(name, value);
    // Typing ends when the edit loses the focus: the value goes into the settings then.
    if (status && (name == "Fasenfaktor" || name == std::to_string(kFactor)))
        OnModified();
    return status;
}

void CDlgFasenFaktor::DoDataExchange(CDataExchange* dx)
{
    CModelessDialog::DoDataExchange(dx);
    // One call serves both directions: dx decides whether the edit is filled from VXD_FASENFAKTOR
    // or written back to it.
    DDX_TvxVarsDouble(dx, kFactor, "VXD_FASENFAKTOR", plantools::app::settingsStore());
}

} // namespace plantools::desktop
