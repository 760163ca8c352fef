// The sprinkler assistant's dialog: the head chosen through the catalogue tree, its pictures,
// texts, data sheet and links, and its placement once or as a row along an auxiliary line.
#include "plantools/equipment/SprinklerAssistent.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/equipment/CatalogSelection.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CTarvexInsert.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinShell.h"

#include <cfloat>
#include <cmath>

using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

SprinklerRowError sprinklerRowPoints(const Point3d& start, const Point3d& end, int count,
                                     bool withDistances, int startDistance, int endDistance,
                                     double unit, std::vector<Point3d>& heads)
{
    heads.clear();
    if (start.isEqualTo(end))
        return SprinklerRowError::SamePoints;
    if (count <= 0)
        return SprinklerRowError::NoCount;
    const Vector3d d = (end - start).normal();
    double length = start.distanceTo(end);
    if (!withDistances) {
        for (int i = 0; i < count; ++i)
            heads.push_back(start + d * (i * length / count + length / (2.0 * count)));
        return SprinklerRowError::None;
    }
    const double between = length - (startDistance + endDistance) * unit;
    if (between < 0.0)
        return SprinklerRowError::DistancesTooLong;
    const Point3d first = start + d * (startDistance * unit);
    for (int i = 0; i < count; ++i)
        heads.push_back(count == 1 ? first : first + d * (i * between / (count - 1)));
    return SprinklerRowError::None;
}

CRect linkHotArea(const CRect& window)
{
    const int w = window.Width();
    const int h = window.Height();
    const int dx = w - static_cast<int>(0.8 * w);
    const int dy = h - static_cast<int>(0.8 * h);
    return {window.left + dx, window.top + dy, window.right - dx, window.bottom - dy};
}

namespace {

CListModel& sprListOf(CWnd& dialog, int id)
{
    return *static_cast<CListModel*>(dialog.GetDlgItem(id));
}

template <typename Node> const Node* sprEntryOf(const CListModel& list, int index)
{
    return reinterpret_cast<const Node*>(list.GetItemData(index));
}

// The item to select in a list without selection: the first default entry, else the first.
template <typename Node> int sprDefaultItem(const CListModel& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (sprEntryOf<Node>(list, i)->isDefault())
            return i;
    return 0;
}

double sprSettingDouble(const char* name, double fallback)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const double value = store ? store->getDouble(name, 2, fallback) : fallback;
    return std::isfinite(value) && value < DBL_MAX ? value : fallback;
}

int sprDrawingType()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
}

void sprInformation(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
}

} // namespace

CSprinklerAssistentDlg::CSprinklerAssistentDlg(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("Sprinkler-Assistent");
}

BOOL CSprinklerAssistentDlg::OnInitDialog()
{
    using mfc::ControlKind;
    m_tree.load();
    if (m_tree.childCount() == 0) {
        sprInformation(translate("Keine Herstellerdaten vorhanden!"));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetWindowText(translate("Sprinkler-Assistent").GetString());
    AddControl(kManufacturer, "Hersteller", ControlKind::Combo);
    AddControl(kLevel1, "Auswahl 1", ControlKind::ListBox);
    AddControl(kLevel2, "Auswahl 2", ControlKind::Combo);
    AddControl(kLevel3, "Auswahl 3", ControlKind::Combo);
    m_logo.attach(*AddControl(kLogo, "Logo", ControlKind::Image));
    m_picture.attach(*AddControl(kPicture, "Bild", ControlKind::Image));
    AddControl(kText, "Technische Info", ControlKind::Edit)->state().readOnly = true;
    AddControl(kHint, "Link", ControlKind::Static);
    const auto add = [this](int id, const char* caption, ControlKind kind) {
        const CString text = translate(caption);
        AddControl(id, text.GetString(), kind, text.GetString());
    };
    add(kWithLine, "mit Hilfslinie", ControlKind::CheckBox);
    add(kDraw, "Zeichnen <", ControlKind::Button);
    add(kDelete, "Löschen <", ControlKind::Button);
    add(kDataSheet, "Datenblatt...", ControlKind::Button);
    add(IDOK, "Beenden", ControlKind::Button);
    // The dialog's layout (472 x 315 units): logo top right, the picture below the lists.
    MoveControl(kLogo, CRect(560, 10, 760, 90));
    MoveControl(kPicture, CRect(300, 110, 760, 430));
    for (CTvxImageWnd* image : {&m_logo, &m_picture})
        image->EnableWindow(TRUE);

    for (int level = 0; level <= 3; ++level)
        setSelectionHandler(kManufacturer + level, [this, level] { onList(level); });
    setClickHandler(kDataSheet, [this] { openDataSheet(); });
    setClickHandler(kDraw, [this] { placeSprinkler(); });
    setClickHandler(kDelete, [] {});

    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "DlgSprinklerAssistent_WndPos");
    RestorePosition();
    CRect rect;
    GetDlgItemRect(kLogo, rect);
    m_logoArea = linkHotArea(rect);
    GetDlgItemRect(kPicture, rect);
    m_pictureArea = linkHotArea(rect);

    SetDlgItemText(kHint, "");
    selectLevel(0);
    showLogo();
    showPicture();
    UpdateData(FALSE);
    return TRUE;
}

void CSprinklerAssistentDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Check(dx, kWithLine, withLine);
    if (!dx->m_bSaveAndValidate)
        updateDisplay();
}

const SPRASSIST::SUBSELECTION* CSprinklerAssistentDlg::currentSelection() const
{
    if (!m_manufacturer)
        return nullptr;
    for (int level = 2; level >= 0; --level)
        if (m_levels[level])
            return m_levels[level];
    return nullptr;
}

void CSprinklerAssistentDlg::selectLevel(int level)
{
    using SPRASSIST::SUBSELECTION;
    CListModel& list = sprListOf(*this, kManufacturer + level);
    const SUBSELECTION* above = level == 0   ? &m_tree
                                : level == 1 ? m_manufacturer
                                             : m_levels[level - 2];
    if (list.GetCount() == 0 && above)
        above->fillList(list, level == 0);
    if (list.GetCount() == 0 || !above) {
        for (int lower = level; lower <= 3; ++lower) {
            if (lower == 0)
                m_manufacturer = nullptr;
            else
                m_levels[lower - 1] = nullptr;
            sprListOf(*this, kManufacturer + lower).ResetContent();
        }
        return;
    }
    int chosen = list.GetCurSel();
    if (chosen < 0) {
        chosen = sprDefaultItem<SUBSELECTION>(list);
        list.SetCurSel(chosen);
    }
    const SUBSELECTION* entry = sprEntryOf<SUBSELECTION>(list, chosen);
    const SUBSELECTION* current = level == 0 ? m_manufacturer : m_levels[level - 1];
    if (entry == current)
        return;
    if (level == 0)
        m_manufacturer = dynamic_cast<const SPRASSIST::SPRINKLERHERSTELLER*>(entry);
    else
        m_levels[level - 1] = entry;
    if (level < 3) {
        sprListOf(*this, kManufacturer + level + 1).ResetContent();
        selectLevel(level + 1);
    }
}

void CSprinklerAssistentDlg::onList(int level)
{
    if (!UpdateData(TRUE))
        return;
    selectLevel(level);
    if (level == 0)
        showLogo();
    showPicture();
    UpdateData(FALSE);
}

void CSprinklerAssistentDlg::updateDisplay()
{
    CString title = translate("Sprinkler-Assistent");
    if (m_manufacturer)
        title = m_manufacturer->name() + " " + title;
    SetWindowText(title.GetString());
    for (int level = 0; level <= 3; ++level) {
        CWnd* list = GetDlgItem(kManufacturer + level);
        list->ShowWindow(sprListOf(*this, kManufacturer + level).GetCount() > 0 ? SW_SHOW
                                                                                : SW_HIDE);
    }
    const SPRASSIST::SUBSELECTION* selection = currentSelection();
    GetDlgItem(kDataSheet)
        ->ShowWindow(selection && !selection->dataSheet().IsEmpty() ? SW_SHOW : SW_HIDE);
    const CString text = selection ? selection->text() : CString();
    GetDlgItem(kText)->ShowWindow(text.IsEmpty() ? SW_HIDE : SW_SHOW);
    SetDlgItemText(kText, text.GetString());
}

void CSprinklerAssistentDlg::showLogo()
{
    if (!m_manufacturer || !m_logo.LoadImage(m_manufacturer->logo()))
        m_logo.Clear();
}

void CSprinklerAssistentDlg::showPicture()
{
    const SPRASSIST::SUBSELECTION* selection = currentSelection();
    if (!selection || !m_picture.LoadImage(selection->picture()))
        m_picture.Clear();
}

void CSprinklerAssistentDlg::openDataSheet()
{
    const SPRASSIST::SUBSELECTION* selection = currentSelection();
    const CString path = selection ? selection->dataSheet() : CString();
    if (path.IsEmpty())
        return;
    std::error_code ec;
    if (!std::filesystem::exists(path.str(), ec)) {
        AfxMessageBox(("File not Found!\n" + path).GetString(), MB_ICONINFORMATION);
        return;
    }
    ShellExecuteW(nullptr, "open", path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

CString CSprinklerAssistentDlg::linkAt(const CPoint& point) const
{
    const SPRASSIST::SUBSELECTION* selection = currentSelection();
    if (m_pictureArea.PtInRect(point))
        return selection ? selection->link() : CString();
    if (m_logoArea.PtInRect(point))
        return m_manufacturer ? m_manufacturer->link() : CString();
    return {};
}

void CSprinklerAssistentDlg::onMouseMove(const CPoint& point)
{
    m_mouse = point;
    // The cursor over a link shows it and becomes the hand; elsewhere the hint is emptied.
    SetDlgItemText(kHint, linkAt(point).GetString());
}

void CSprinklerAssistentDlg::onClick(const CPoint& point)
{
    m_mouse = point;
    const CString link = linkAt(point);
    if (!link.IsEmpty())
        ShellExecuteW(nullptr, "open", link.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string CSprinklerAssistentDlg::describe() const
{
    return CatalogSelection::describeShown(*this, "Dialog \"" + dialogName() + "\" \"" +
                                                      GetWindowText().str() + "\"\n");
}

tvx::Status CSprinklerAssistentDlg::setControlValue(const std::string& name,
                                                    const std::string& value)
{
    if (name == "@mouse" || name == "@click") {
        CPoint point;
        if (!CatalogSelection::parseClientPoint(value, point.x, point.y))
            return tvx::Error{ERROR_INVALID_PARAMETER, name + " takes x,y, not \"" + value + "\""};
        onMouseMove(point);
        if (name == "@click")
            onClick(point);
        return tvx::success();
    }
    return CDialogExt::setControlValue(name, value);
}

void CSprinklerAssistentDlg::placeSprinkler()
{
    if (!UpdateData(TRUE))
        return;
    const SPRASSIST::SUBSELECTION* selection = currentSelection();
    const CString file = selection ? selection->drawing() : CString();
    if (const CString refusal =
            CatalogSelection::placementRefusal(m_manufacturer != nullptr, selection, file);
        !refusal.IsEmpty()) {
        sprInformation(refusal);
        return;
    }
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    plantools::app::SwitchToAcadGuard focus(this);
    // The user's system stays current while the user gives points: they are meant in it.
    TvxUcs ucs;
    const host::db::ObjectId block = BlockDefLoad(file, CString());
    host::db::Database* db = host::db::workingDatabase();
    if (block.isNull() || !db)
        return;
    const CString layer = FrameworkHelpers::GetLayerNameFor(
        tvxGewerkeManager::instance().getActDictkuerzel(db), "SYMBOLE", "$OHNE$", true, db);
    if (!withLine) {
        const double unit = sprSettingDouble("ZEICHNUNGSEINHEIT", 1.0);
        // The head goes onto the plane at the construction height, placed and turned in the
        // user's system.
        host::editor::editor().setUcs(
            ucsOnPlaneAt(ucs.saved(), sprSettingDouble("KONSTRUKTIONSHOEHE", 0.0) * unit));
        CTarvexInsert insert;
        (void)insert.insert(block, true, layer, nullptr, nullptr, host::geom::Scale3d{});
        return;
    }
    placeRow(block, layer);
}

void CSprinklerAssistentDlg::placeRow(host::db::ObjectId block, const CString& layer)
{
    using host::editor::PromptStatus;
    auto& ed = host::editor::editor();
    const double unit = sprSettingDouble("ZEICHNUNGSEINHEIT", 1.0);
    bool withDistances = false;
    int startDistance = 0;
    int endDistance = 0;
    const std::string endPrompt = translate("\nEndpunkt Hilfslinie: ").str();
    const std::string startPrompt = translate("\nStartpunkt Hilfslinie: ").str();
    ed.initGet(0, translate("Abstand").str());
    auto first = ed.getPoint(translate("\nAbstand vorgeben/<Startpunkt Hilfslinie>: ").str());
    if (first.status == PromptStatus::Keyword) {
        withDistances = true;
        auto a = ed.getInt(translate("\nAbstand Startpunkt zum ersten Sprinkler in mm: ").str());
        if (!a.ok())
            return;
        auto b = ed.getInt(translate("\nAbstand Endpunkt zum letzten Sprinkler in mm: ").str());
        if (!b.ok())
            return;
        startDistance = a.value;
        endDistance = b.value;
    }
    if (first.status == PromptStatus::Keyword || first.status == PromptStatus::None) {
        first = ed.getPoint(startPrompt);
    }
    if (!first.ok())
        return;
    const auto second = ed.getPoint(endPrompt, first.value);
    if (!second.ok())
        return;
    // The auxiliary line is given in the user's system; the row is laid out in world coordinates.
    Point3d start = ed.ucsToWorld(first.value);
    Point3d end = ed.ucsToWorld(second.value);
    if (start.isEqualTo(end)) {
        sprInformation(translate("Abbruch: Startpunkt und Endpunkt sind identisch!"));
        return;
    }
    // The heads are spread with the line's length and placed with their blocks' geometry: a line
    // whose square of the length is no finite number would give them none.
    if (!std::isfinite((end - start).lengthSqrd())) {
        sprInformation(translate("Abbruch: Die Hilfslinie ist zu lang!"));
        return;
    }
    const auto count = ed.getInt(("\n" + translate("Anzahl der Sprinkler: ")).str());
    if (!count.ok())
        return;
    if (sprDrawingType() == 2) {
        const double z = sprSettingDouble("KONSTRUKTIONSHOEHE", 0.0) * unit;
        start.z = z;
        end.z = z;
    }
    std::vector<Point3d> heads;
    switch (sprinklerRowPoints(start, end, count.value, withDistances, startDistance, endDistance,
                               unit, heads)) {
    case SprinklerRowError::NoCount:
        sprInformation(translate("Abbruch: Die Anzahl sollte größer Null sein!"));
        return;
    case SprinklerRowError::DistancesTooLong:
        sprInformation(translate("Abbruch: Die vorgegebenen Abstände sind größer als die Länge!"));
        return;
    case SprinklerRowError::SamePoints:
        sprInformation(translate("Abbruch: Startpunkt und Endpunkt sind identisch!"));
        return;
    case SprinklerRowError::None:
        break;
    }
    // Unturned in the user's system, as a head placed on its own.
    const double rotation = ucsAngleToWorld(0.0);
    for (const Point3d& at : heads)
        (void)TarvexInsert(block, at, rotation, host::geom::Scale3d{}, Vector3d::kZAxis, layer);
}

void sprinklerAssistentCommand()
{
    plantools::app::ModuleResourceGuard resources;
    CSprinklerAssistentDlg dialog;
    dialog.DoModal();
}
