// The hygiene assistant's dialog: the station chosen through the selection tree, its sensors and
// cable lengths, pictures, data sheet and links, and the hygiene data kept on a placed station.
#include "plantools/equipment/HygieneAssistent.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/app/ScopeGuards.h"
#include "plantools/equipment/CatalogSelection.h"
#include "plantools/equipment/HygieneStation.h"
#include "plantools/equipment/SprinklerAssistent.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/host/dxf/BlockFile.h"
#include "platform/host/editor/AcEd.h"
#include "platform/matlib/MatData.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinShell.h"

#include <algorithm>
#include <filesystem>

using plantools::app::translate;

namespace {

// The id must belong to a list box or combo already added in OnInitDialog, because the cast is
// unchecked. Both kinds are driven through the same list interface, which lets selectLevel treat
// all four levels alike.
CListModel& hygListOf(CWnd& dialog, int id)
{
    return *static_cast<CListModel*>(dialog.GetDlgItem(id));
}

// The item data of each row is the address of a node in the dialog's selection tree, so rows are
// usable only while that tree stays loaded.
const HA::SUBSELECTION* hygEntryOf(const CListModel& list, int index)
{
    return reinterpret_cast<const HA::SUBSELECTION*>(list.GetItemData(index));
}

// The first entry whose node is marked default, else the first.
int hygSelectDefaultItem(CListModel& list)
{
    // With no default entry the answer stays 0, and an empty list gives 0 as well, so the caller
    // has to rule out an empty list first, as selectLevel does.
    int chosen = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        if (hygEntryOf(list, i)->isDefault()) {
            chosen = i;
            break;
        }
    list.SetCurSel(chosen);
    return chosen;
}

// Without a settings store the answer is 0, which refreshControls treats like any other type than
// 2: the control line choice stays on offer.
int hygDrawingType()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getInt("FR3D_ZEICHNUNGSTYP", 2, 0) : 0;
}

void hygInformation(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_ICONINFORMATION);
}

// A missing list counts as 0 sensors. The cap of 4 matches the dialog's four sensor rows and the
// four-element tick and length arrays, so loops bounded by this count never index past them.
int hygSensorCount(const HA::SENSORDATAS* sensors)
{
    return sensors ? std::min(4, static_cast<int>(sensors->size())) : 0;
}

} // namespace

// Answers a reference to one static string, so what a dialog writes here outlives it and
// preselects the manufacturer the next time the dialog opens.
CString& rememberedHygieneManufacturer()
{
    static CString remembered;
    return remembered;
}

// The number in each part is the sensor's position in the list, not a count within its kind.
// Sensors of kinds 1, 2, 1 with the first and third ticked give "_T1_T3"; with all ticked,
// "_T1_Q2_T3". Other kinds add nothing.
CString hygienePictureSuffix(const HA::SENSORDATAS& sensors, const int ticked[4])
{
    CString suffix;
    for (int i = 0; i < hygSensorCount(&sensors); ++i) {
        if (!ticked[i])
            continue;
        const int kind = sensors[static_cast<std::size_t>(i)].kind;
        CString part;
        if (kind == 1)
            part.Format("_T%d", i + 1);
        else if (kind == 2)
            part.Format("_Q%d", i + 1);
        suffix += part;
    }
    return suffix;
}

// Builds the list handed to the placer: a doubled sensor appears twice, and kinds 1 and 2 are
// numbered separately from 0. Unticked sensors use up their numbers too, so a number doesn't
// depend on the ticks. With a doubled kind 1 sensor followed by a single kind 1 sensor, the second
// gets number 2 even when the first is unticked.
HA::SENSORDATAS buildSensorList(const HA::SENSORDATAS& sensors, const int ticked[4])
{
    HA::SENSORDATAS list;
    int numbers[2] = {0, 0};
    for (int i = 0; i < hygSensorCount(&sensors); ++i) {
        HA::SENSORDATA sensor = sensors[static_cast<std::size_t>(i)];
        const bool counted = sensor.kind == 1 || sensor.kind == 2;
        // For kinds other than 1 and 2 this refers to the second counter, but the counter isn't
        // advanced for them; such sensors carry -1.
        int& next = numbers[sensor.kind == 1 ? 0 : 1];
        const int copies = sensor.doubled() ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            sensor.number = counted ? next++ : -1;
            if (ticked[i])
                list.push_back(sensor);
        }
    }
    return list;
}

// Turns ticks and lengths into the tree kept on the station: the root with its version, and a
// CABLE child with one ART leaf per cable piece. Without a manufacturer or any pieces only the
// root and VER come back, so the result is never null.
std::unique_ptr<basekit::CNode> buildHygieneData(const HA::SUBSELECTION& selection,
                                                 const HA::SENSORDATAS& sensors,
                                                 const int ticked[4], const double lengths[4])
{
    auto data = std::make_unique<basekit::CNode>("TW_HYG");
    data->AddLeaf("VER", 1);
    const HA::HYGIENEHERSTELLER* maker = selection.manufacturer();
    if (!maker)
        return data;
    (void)matlib::selectMatData(maker->catalogueName());
    std::vector<HA::CABLEDATA> pieces;
    for (int i = 0; i < hygSensorCount(&sensors); ++i) {
        if (!ticked[i])
            continue;
        const HA::SENSORDATA& sensor = sensors[static_cast<std::size_t>(i)];
        // The fixed part is taken off once per cable, twice for a doubled sensor. A length of 10
        // with a fixed part of 0.5 leaves 9 when doubled, split below into two runs of 4.5. A
        // remainder under 0.01, negative ones included, orders no cable.
        const double usable = lengths[i] - (sensor.doubled() ? 2.0 : 1.0) * sensor.fixedPart;
        const HA::CABLEDATAS* cables = selection.getCables(sensor.cableSetKey);
        if (usable < 0.01 || !cables)
            continue;
        // Each half of a doubled sensor is chosen as a run of its own, so pieces are picked for
        // two cables rather than for one of the summed length.
        if (sensor.doubled()) {
            (void)cables->chooseCables(usable / 2.0, pieces);
            (void)cables->chooseCables(usable / 2.0, pieces);
        } else {
            (void)cables->chooseCables(usable, pieces);
        }
    }
    if (pieces.empty())
        return data;
    basekit::CNode* cable = data->AddChild("CABLE");
    for (const HA::CABLEDATA& piece : pieces) {
        // The lookup follows the selection of the manufacturer's catalogue above. A piece without
        // an item still gets its leaf, with an empty article text, so there is one ART leaf for
        // each piece.
        const matlib::Item* item = matlib::findItem(piece.materialKey);
        basekit::CLeaf* leaf = cable->AddLeaf("ART", "");
        leaf->InitSetValues(':');
        leaf->SetFirstValue(maker->catalogueName());
        leaf->SetNextValue(item ? CString(item->articleText) : CString());
        leaf->ExitSetValues();
    }
    return data;
}

CHygieneAssistentDlg::CHygieneAssistentDlg(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("Hygiene-Assistent");
    m_logo.SetStretch(true);
}

// The tree is loaded first, so the filter must be set before the dialog runs; with no
// manufacturers the dialog ends before any control exists. Otherwise controls come before handlers
// and link areas, and the first selection comes last because it fills the lists.
BOOL CHygieneAssistentDlg::OnInitDialog()
{
    using mfc::ControlKind;
    m_tree.loadManufacturers(m_filter);
    if (m_tree.childCount() == 0) {
        AfxMessageBox(translate("Keine Herstellerdaten vorhanden!").GetString(), MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Later code reaches these four as kManufacturer + 0 to 3, so their ids must stay consecutive
    // and in this order.
    AddControl(kManufacturer, "Hersteller", ControlKind::Combo);
    AddControl(kLevel1, "Auswahl 1", ControlKind::ListBox);
    AddControl(kLevel2, "Auswahl 2", ControlKind::Combo);
    AddControl(kLevel3, "Auswahl 3", ControlKind::Combo);
    m_logo.attach(*AddControl(kLogo, "Logo", ControlKind::Image));
    m_picture.attach(*AddControl(kPicture, "Bild", ControlKind::Image));
    AddControl(kInfo, "Info", ControlKind::Edit)->state().readOnly = true;
    AddControl(kLink, "Link", ControlKind::Static);
    AddControl(kSensorGroup, "Sensoren", ControlKind::Static);
    // The sensor, length and unit ids are each used as base + i, so each group of four must stay
    // consecutive.
    for (int i = 0; i < 4; ++i) {
        CString name;
        name.Format("Sensor %d", i + 1);
        AddControl(kSensor1 + i, name.GetString(), ControlKind::CheckBox, name.GetString());
        name.Format("Länge %d", i + 1);
        AddControl(kLength1 + i, name.GetString(), ControlKind::Edit);
        name.Format("m %d", i + 1);
        AddControl(kUnit1 + i, name.GetString(), ControlKind::Static, "m");
    }
    AddControl(kConnectionGroup, "Verbindung zum Sensor", ControlKind::Static);
    AddControl(kNone, "Keine", ControlKind::Radio, "", true);
    AddControl(kLabel, "Beschriftung", ControlKind::Radio);
    AddControl(kControlLine, "Steuerleitung", ControlKind::Radio);
    const auto button = [this](int id, const char* caption) {
        const CString text = translate(caption);
        AddControl(id, text.GetString(), ControlKind::Button, text.GetString());
    };
    button(kDataSheet, "Datenblatt...");
    button(kDraw, "Zeichnen <");
    button(kDelete, "Löschen <");
    button(IDOK, "Beenden");
    // The layout of the resource: the logo top right, the picture beside the lists.
    MoveControl(kLogo, CRect(560, 10, 760, 90));
    MoveControl(kPicture, CRect(300, 110, 760, 430));
    for (CTvxImageWnd* image : {&m_logo, &m_picture})
        image->EnableWindow(TRUE);

    for (int level = 0; level <= 3; ++level)
        setSelectionHandler(kManufacturer + level, [this, level] { onList(level); });
    // The ticks have to be read from the controls before showPicture, which builds the picture's
    // suffix from them. The transfer back then refreshes the read-only state of the lengths.
    for (int i = 0; i < 4; ++i)
        setClickHandler(kSensor1 + i, [this] {
            UpdateData(TRUE);
            showPicture();
            UpdateData(FALSE);
        });
    for (int id :
         {static_cast<int>(kNone), static_cast<int>(kLabel), static_cast<int>(kControlLine)})
        setClickHandler(id, [this] {
            if (UpdateData(TRUE))
                UpdateData(FALSE);
        });
    setClickHandler(kDataSheet, [this] { openDataSheet(); });
    setClickHandler(kDraw, [this] { onDraw(); });
    setClickHandler(kDelete, [this] { onDelete(); });

    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "DlgHygieneAssistent_WndPos");
    RestorePosition(0, -1, -1);
    // The link areas are measured once, after the logo and picture have been moved. Moving either
    // control later would need its area measured again.
    CRect rect;
    GetDlgItemRect(kLogo, rect);
    m_logoArea = linkHotArea(rect);
    GetDlgItemRect(kPicture, rect);
    m_pictureArea = linkHotArea(rect);

    SetDlgItemText(kLink, "");
    // The preselected manufacturer is the filter if one is set, else the one remembered from an
    // earlier dialog, else the one in the settings. selectLevel compares it with the catalogue
    // names, not the displayed names.
    CString& remembered = rememberedHygieneManufacturer();
    if (!m_filter.IsEmpty())
        remembered = m_filter;
    if (remembered.IsEmpty())
        if (TARVEXVARS* store = plantools::app::settingsStore())
            remembered = store->getString("HERSTELLER_KATALOG1988", 2);
    // Selecting level 0 cascades through the lower levels, so the logo and picture after it
    // already see the full selection. The closing transfer runs refreshControls for the first
    // time.
    selectLevel(0);
    showLogo();
    showPicture();
    UpdateData(FALSE);
    return TRUE;
}

// On the way to the controls refreshControls runs before the transfer, so the lengths it limits
// and the mandatory ticks it sets reach the screen in the same pass. Reading from the controls
// applies no limits, which is why handlers follow UpdateData(TRUE) with UpdateData(FALSE).
void CHygieneAssistentDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate)
        refreshControls();
    // The connection is the zero-based position in the radio group: 0 for kNone, 1 for kLabel, 2
    // for kControlLine. Reordering the buttons would change its meaning for the placer.
    DDX_Radio(dx, kNone, connection);
    for (int i = 0; i < 4; ++i) {
        DDX_Check(dx, kSensor1 + i, sensorChosen[i]);
        DDX_Text(dx, kLength1 + i, cableLength[i]);
    }
}

// Answers the deepest level that has a choice. A manufacturer alone isn't a selection and gives
// null, so callers must check.
const HA::SUBSELECTION* CHygieneAssistentDlg::currentSelection() const
{
    if (!m_manufacturer)
        return nullptr;
    for (int level = 2; level >= 0; --level)
        if (m_levels[level])
            return m_levels[level];
    return nullptr;
}

// Settles one level and then calls itself for the next: fill the list if it is empty, pick a row,
// store its node, clear the list below and go on. The stored pointers refer to nodes of m_tree.
void CHygieneAssistentDlg::selectLevel(int level)
{
    CListModel& list = hygListOf(*this, kManufacturer + level);
    const HA::SUBSELECTION* above = level == 0   ? &m_tree
                                    : level == 1 ? m_manufacturer
                                                 : m_levels[level - 2];
    // Only an empty list is filled. A list that still has rows belongs to the unchanged entry
    // above it, and refilling it would lose the user's row.
    if (list.GetCount() == 0 && above) {
        if (level == 0) {
            for (int i = 0; i < m_tree.childCount(); ++i)
                if (m_tree.child(i)->visible())
                    CatalogSelection::addListEntry(list, m_tree.child(i)->name(), m_tree.child(i),
                                                   true);
        } else if (level == 1) {
            above->fillListBox(list);
        } else {
            above->fillComboBox(list);
        }
    }
    // Nothing to choose here: this level and those below it are emptied and their pointers
    // dropped, so currentSelection falls back to the level above instead of a stale node.
    if (list.GetCount() == 0 || !above) {
        for (int lower = level; lower <= 3; ++lower) {
            if (lower == 0)
                m_manufacturer = nullptr;
            else
                m_levels[lower - 1] = nullptr;
            hygListOf(*this, kManufacturer + lower).ResetContent();
        }
        return;
    }
    CString& remembered = rememberedHygieneManufacturer();
    // A row already selected, such as the one the user just clicked, wins. Only a freshly filled
    // list looks for the remembered manufacturer, at level 0, and then for the default entry.
    int chosen = list.GetCurSel();
    if (chosen < 0 && level == 0)
        for (int i = 0; i < list.GetCount() && chosen < 0; ++i)
            if (static_cast<const HA::HYGIENEHERSTELLER*>(hygEntryOf(list, i))->catalogueName() ==
                remembered) {
                chosen = i;
                list.SetCurSel(i);
            }
    if (chosen < 0)
        chosen = hygSelectDefaultItem(list);
    const HA::SUBSELECTION* node = hygEntryOf(list, chosen);
    if (level == 0) {
        const auto* maker = static_cast<const HA::HYGIENEHERSTELLER*>(node);
        if (maker == m_manufacturer && maker->catalogueName() == remembered)
            return;
        remembered = maker->catalogueName();
        m_manufacturer = maker;
    } else {
        // Choosing the same entry again stops here, which keeps the choices made in the deeper
        // lists.
        if (node == m_levels[level - 1])
            return;
        m_levels[level - 1] = node;
    }
    if (level < 3) {
        // The list below must be emptied before the recursive call, since selectLevel would
        // otherwise keep the rows of the previous entry.
        hygListOf(*this, kManufacturer + level + 1).ResetContent();
        selectLevel(level + 1);
    }
}

void CHygieneAssistentDlg::onList(int level)
{
    if (!UpdateData(TRUE))
        return;
    selectLevel(level);
    if (level == 0)
        showLogo();
    showPicture();
    // The old lengths belong to the previous sensors. Zeroing them makes refreshControls raise
    // each to the new sensor's minimum during the transfer below.
    std::fill(std::begin(cableLength), std::end(cableLength), 0.0);
    UpdateData(FALSE);
}

// Brings the window in line with the current selection, but also changes members: it limits
// cableLength and sets sensorChosen for mandatory sensors. It therefore has to run before values
// are copied to the controls.
void CHygieneAssistentDlg::refreshControls()
{
    CString title =
        translate(HmVersionIs(5) || HmVersionIs(6) ? "Aquaclar Konfigurator" : "Hygiene-Assistent");
    if (m_manufacturer && !m_manufacturer->name().IsEmpty())
        title = m_manufacturer->name() + " " + title;
    SetWindowText(title.GetString());

    const auto show = [this](int id, bool shown) {
        GetDlgItem(id)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    // A single manufacturer leaves nothing to choose, so the combo appears only from two on; the
    // lower lists appear as soon as they have a row.
    show(kManufacturer, hygListOf(*this, kManufacturer).GetCount() >= 2);
    for (int level = 1; level <= 3; ++level)
        show(kManufacturer + level, hygListOf(*this, kManufacturer + level).GetCount() > 0);
    const HA::SUBSELECTION* selection = currentSelection();
    show(kDataSheet, selection && selection->hasDataSheet());
    const CString info = selection ? selection->getInfoText() : CString();
    show(kInfo, !info.IsEmpty());
    SetDlgItemText(kInfo, info.GetString());

    const HA::SENSORDATAS* sensors = selection ? selection->getSensors() : nullptr;
    const int count = hygSensorCount(sensors);
    bool asksLength = false;
    bool anyTicked = false;
    for (int i = 0; i < 4; ++i) {
        CWnd* check = GetDlgItem(kSensor1 + i);
        if (i >= count) {
            for (int id : {kSensor1 + i, kLength1 + i, kUnit1 + i})
                show(id, false);
            continue;
        }
        const HA::SENSORDATA& sensor = (*sensors)[static_cast<std::size_t>(i)];
        // The limits apply per cable, so a doubled sensor has both doubled. With a minimum of 1
        // and a maximum of 50 the entry is held between 2 and 100: 0 becomes 2 and 120 becomes
        // 100.
        const double k = sensor.doubled() ? 2.0 : 1.0;
        if (cableLength[i] < k * sensor.minLength)
            cableLength[i] = k * sensor.minLength;
        else if (cableLength[i] > k * sensor.maxLength)
            cableLength[i] = k * sensor.maxLength;
        // A mandatory sensor is ticked here and its box disabled, so the user can't remove it.
        if (sensor.mandatory())
            sensorChosen[i] = 1;
        check->EnableWindow(sensor.mandatory() ? FALSE : TRUE);
        check->SetWindowText(sensor.name.GetString());
        show(kSensor1 + i, true);
        GetDlgItem(kLength1 + i)->state().readOnly = sensorChosen[i] == 0;
        show(kLength1 + i, sensor.asksLength());
        show(kUnit1 + i, sensor.asksLength());
        asksLength = asksLength || sensor.asksLength();
        anyTicked = anyTicked || sensorChosen[i] != 0;
    }
    SetDlgItemText(kConnectionGroup, translate("Verbindung zum Sensor").GetString());
    SetDlgItemText(kNone, translate("@Verbindung@Keine").GetString());
    SetDlgItemText(kLabel, translate("Beschriftung").GetString());
    SetDlgItemText(kControlLine, translate("Steuerleitung").GetString());
    SetDlgItemText(kSensorGroup,
                   translate(asksLength ? "Sensoren + Kabellängen" : "Sensoren").GetString());
    for (int id : {static_cast<int>(kSensorGroup), static_cast<int>(kConnectionGroup),
                   static_cast<int>(kNone), static_cast<int>(kLabel)})
        show(id, count > 0);
    show(kControlLine, count > 0 && hygDrawingType() != 2);
    // The connection choice applies to ticked sensors, so it is greyed out until at least one is
    // ticked.
    for (int id : {static_cast<int>(kConnectionGroup), static_cast<int>(kNone),
                   static_cast<int>(kLabel), static_cast<int>(kControlLine)})
        GetDlgItem(id)->EnableWindow(anyTicked ? TRUE : FALSE);
}

void CHygieneAssistentDlg::showLogo()
{
    if (m_manufacturer && !m_logo.LoadImage(m_manufacturer->logo()))
        m_logo.Clear();
}

void CHygieneAssistentDlg::showPicture()
{
    const HA::SUBSELECTION* selection = currentSelection();
    if (!selection)
        return;
    const CString picture = selection->getPicture();
    const HA::SENSORDATAS* sensors = selection->getSensors();
    const CString suffix = sensors ? hygienePictureSuffix(*sensors, sensorChosen) : CString();
    // The variant for the ticked sensors is tried first. If it can't be loaded the plain picture
    // is shown, and if that fails too the image is cleared so no earlier selection's picture
    // remains.
    if (!suffix.IsEmpty() && m_picture.LoadImage(CatalogSelection::pictureVariant(picture, suffix)))
        return;
    if (!m_picture.LoadImage(picture))
        m_picture.Clear();
}

void CHygieneAssistentDlg::openDataSheet()
{
    const HA::SUBSELECTION* selection = currentSelection();
    const CString path = selection ? selection->getDataSheet() : CString();
    if (path.IsEmpty())
        return;
    // The error code overload keeps a file system error from throwing; such an error is reported
    // like a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(path.str(), ec)) {
        AfxMessageBox(("File not Found!\n" + path).GetString(), MB_ICONINFORMATION);
        return;
    }
    ShellExecuteW(nullptr, "open", path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The picture is tested first but claims the point only if the selection has a link; otherwise the
// logo's area is tried. An empty answer means there is nothing to open.
CString CHygieneAssistentDlg::linkAt(const CPoint& point) const
{
    const HA::SUBSELECTION* selection = currentSelection();
    const CString pictureLink = selection ? selection->getLink() : CString();
    if (m_pictureArea.PtInRect(point) && !pictureLink.IsEmpty())
        return pictureLink;
    if (m_logoArea.PtInRect(point) && m_manufacturer)
        return m_manufacturer->link();
    return {};
}

std::string CHygieneAssistentDlg::describe() const
{
    return CatalogSelection::describeShown(*this, "Dialog \"" + dialogName() + "\" \"" +
                                                      GetWindowText().str() + "\"\n");
}

// Besides real controls it takes two pseudo names with a value "x,y": "@mouse" shows the link
// under the point, "@click" also opens it. Any other name goes to the base class, which must store
// the value before the length limits can be applied.
tvx::Status CHygieneAssistentDlg::setControlValue(const std::string& name, const std::string& value)
{
    if (name == "@mouse" || name == "@click") {
        CPoint point;
        if (!CatalogSelection::parseClientPoint(value, point.x, point.y))
            return tvx::Error{ERROR_INVALID_PARAMETER, name + " takes x,y, not \"" + value + "\""};
        m_mouse = point;
        const CString link = linkAt(point);
        // This also runs for an empty link, so the text disappears when the point leaves the
        // areas.
        SetDlgItemText(kLink, link.GetString());
        if (name == "@click" && !link.IsEmpty())
            ShellExecuteW(nullptr, "open", link.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
        return tvx::success();
    }
    tvx::Status status = CDialogExt::setControlValue(name, value);
    if (!status)
        return status;
    // Leaving a length edit applies the sensor's limits.
    for (int i = 0; i < 4; ++i)
        if (CWnd* edit = GetDlgItem(kLength1 + i); edit && findControl(name) == edit) {
            if (UpdateData(TRUE))
                UpdateData(FALSE);
        }
    return status;
}

void CHygieneAssistentDlg::onDraw()
{
    if (!UpdateData(TRUE))
        return;
    const HA::SUBSELECTION* selection = currentSelection();
    const CString drawing = selection ? selection->getDrawing() : CString();
    // The refusal is checked before anything is placed. The selection is dereferenced right after
    // it, so this check has to cover a missing selection.
    if (const CString refusal =
            CatalogSelection::placementRefusal(m_manufacturer != nullptr, selection, drawing);
        !refusal.IsEmpty()) {
        hygInformation(refusal);
        return;
    }
    const HA::SENSORDATAS* sensors = selection->getSensors();
    const HA::SENSORDATAS list =
        sensors ? buildSensorList(*sensors, sensorChosen) : HA::SENSORDATAS();
    CHygieneStationPlacer placer(this, connection);
    const host::db::ObjectId station = placer.placeStation(drawing, list);
    TARVEXVARS* store = plantools::app::settingsStore();
    // A null station means nothing was placed, so there is no object to attach the data to.
    if (station.isNull() || !store)
        return;
    // Stands in when the selection has no sensor list, so such a station still gets its data,
    // holding just the version.
    const HA::SENSORDATAS none;
    const std::unique_ptr<basekit::CNode> data =
        buildHygieneData(*selection, sensors ? *sensors : none, sensorChosen, cableLength);
    CString text;
    data->WriteToString(text);
    // The tree is stored as text on the station itself, so it belongs to that object in the
    // drawing. The display name beside it is that of the selection's parent entry, empty if there
    // is none.
    store->make_set("TW_HYGIENEDATA", text, 4, station);
    const HA::SUBSELECTION* parent = selection->parent();
    store->make_set("DisplayName", parent ? parent->name() : CString(), 4, station);
}

void CHygieneAssistentDlg::onDelete()
{
    CHygieneStationPlacer placer(this, connection);
    placer.pickAndDeleteStation();
}

// Cancelled input ends the command without a dialog. The text "NoFilter" opens it unfiltered; any
// other text is passed on as the manufacturer filter.
void hygieneAssistentCommand()
{
    char text[512] = {};
    if (host::editor::acedGetString(1, "", text, sizeof text) != host::db::RTNORM)
        return;
    // Declared before the dialog so that it is destroyed after it and the module's resources stay
    // in force for the dialog's whole life.
    plantools::app::ModuleResourceGuard resources;
    CHygieneAssistentDlg dialog;
    const CString filter(text);
    if (filter != "NoFilter")
        dialog.setFilter(filter);
    (void)dialog.DoModal();
}
