// The room-data mapping dialog: the rows, their text form, and the grid that offers the property
// sets of the drawing and their properties.
#include "housedesk/ifc/CDlgRoomDataMapping.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/archlink/AecPropertySet.h"
#include "platform/basekit/CDynContextMenu.h"
#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/DialogEx.h"
#include "platform/mfc/CDataExchange.h"

#include <algorithm>
#include <memory>
#include <strings.h>

namespace housedesk::ifc {

namespace {

// Edits which property set and property supply each room-data field, and converts these rows to
// and from a node-tree text. Rows come from the text or from addRow; when there are none, opening
// the dialog fills in defaults, provided a drawing is set. The drawing's definitions then become
// bar-separated choice lists, one for the sets and one per set for its properties. The grid asks
// for cell texts and reports edits through a single notification handler, which works directly on
// the rows, so the current mapping can be read from them at any time.
CString roomDataMappingRegistryKey()
{
    const app::CApp* app = app::application();
    return (app ? app->getRegistryPath() : CString(app::kAppName)) + "\\Dialogs";
}

// The items of a raw menu text, "<id|text>" one after the other.
void addRoomDataMenuItems(CDynContextMenu& menu, const CString& raw)
{
    const std::string text = raw.str();
    // For "<1|Kitchen><2|Hall>" this adds key 1 shown as Kitchen, then key 2 shown as Hall. An
    // item without a bar serves as both key and text, and an unclosed item ends the scan with the
    // earlier ones kept.
    for (std::size_t open = text.find('<'); open != std::string::npos;
         open = text.find('<', open + 1)) {
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos)
            return;
        const std::string item = text.substr(open + 1, close - open - 1);
        const std::size_t bar = item.find('|');
        const std::string key = bar == std::string::npos ? item : item.substr(0, bar);
        const std::string shown = bar == std::string::npos ? item : item.substr(bar + 1);
        menu.AddMenuItem(CString(key), CString(shown), 0, 0);
        // The search resumes behind the closing bracket, so a "<" inside an item's text does not
        // start another item.
        open = close;
    }
}

} // namespace

CDlgRoomDataMapping::CDlgRoomDataMapping(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("CDlgRoomDataMapping");
    SetWindowText("Raumangaben");
    using mfc::ControlKind;
    AddControl(kGrid, "Grid", ControlKind::Static);
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
    m_grid.SetNotifyHandler([this](GridNotification& n) { onGridNotify(n); });
}

CDlgRoomDataMapping::~CDlgRoomDataMapping() = default;

void CDlgRoomDataMapping::addRow(const CString& key, const CString& label,
                                 const CString& propertySet, const CString& property)
{
    m_rows.push_back({key, label, propertySet, property, CString()});
    // The index stores a position rather than a pointer, because the vector may move its rows as
    // it grows. A repeated key keeps both rows but now leads to the later one.
    m_keyIndex[key] = m_rows.size() - 1;
}

bool CDlgRoomDataMapping::ReadMapping(const CString& text)
{
    m_rows.clear();
    if (text.IsEmpty())
        return false;
    const std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(text));
    if (!tree)
        return false;
    for (int i = 0; i < tree->GetLeafCount(); ++i) {
        basekit::CLeaf* leaf = tree->GetLeaf(i);
        if (!leaf || leaf->GetName() != "Prop")
            continue;
        CString values[4];
        // Values are read in the order WriteMapping joins them: key, label, set, property. A leaf
        // with fewer values leaves the rest empty, so a row without a property still loads.
        if (leaf->GetFirstValue(values[0]))
            for (int v = 1; v < 4; ++v)
                if (!leaf->GetNextValue(values[v], false))
                    break;
        // A row without a key could not be looked up by its field, so it is dropped.
        if (values[0].IsEmpty())
            continue;
        addRow(values[0], values[1], values[2], values[3]);
    }
    // A readable tree without usable leaves also counts as success; the rows are then empty and
    // fill() supplies the defaults.
    return true;
}

void CDlgRoomDataMapping::WriteMapping(CString& text, int /*flags*/) const
{
    basekit::CNode root("Root");
    // The choices are left out, since fill() rebuilds them from the drawing.
    for (const tRoomProperty& row : m_rows)
        root.AddLeaf("Prop",
                     row.key + ":" + row.label + ":" + row.propertySet + ":" + row.property);
    root.WriteToString(text);
}

void CDlgRoomDataMapping::setExampleValues(const CString& key, const CString& examples)
{
    m_exampleValues[key] = examples;
}

bool CDlgRoomDataMapping::getExampleValues(const CString& key, CString& examples) const
{
    const auto found = m_exampleValues.find(key);
    // On a miss the caller's string stays untouched, so callers that ignore the result start with
    // the text they want to keep.
    if (found == m_exampleValues.end())
        return false;
    examples = found->second;
    return true;
}

const tRoomProperty* CDlgRoomDataMapping::FindRoomProperty(const CString& key) const
{
    const auto found = m_keyIndex.find(key);
    if (found == m_keyIndex.end() || found->second >= m_rows.size())
        return nullptr;
    // The pointer leads into the row vector, so adding rows or reading another mapping can
    // invalidate it.
    return &m_rows[found->second];
}

BOOL CDlgRoomDataMapping::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, app::translationModule());
    SetRegistryPath(roomDataMappingRegistryKey(), "DlgRoomDataMapping_WndPos");
    RestorePosition(TRUE);
    m_grid.InsertColumn(app::translate("Bezeichnung"), 3, 7, 0x8000000);
    m_grid.InsertColumn("Property Set", 3, 12, 0x8002000);
    m_grid.InsertColumn("Property", 3, 17, 0x8002000);
    // The examples of the IFC file's spaces are shown in a column of their own.
    if (!m_exampleValues.empty())
        m_grid.InsertColumn("", 3, 17, 0xc002800);
    // The rows and choice lists must exist before the redraw, because the grid's cell texts are
    // taken from them.
    fill();
    UpdateData(FALSE);
    m_grid.RedrawAll();
    return TRUE;
}

void CDlgRoomDataMapping::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Control(dx, kGrid, m_grid);
}

tvx::Status CDlgRoomDataMapping::setControlValue(const std::string& name, const std::string& value)
{
    // The grid answers to its name or its control number, "1718"; other names go to the base
    // class.
    if (name == "Grid" || name == std::to_string(kGrid))
        return m_grid.applyInput(value);
    return CDialogExt::setControlValue(name, value);
}

void CDlgRoomDataMapping::fill()
{
    if (!m_database)
        return;
    // Defaults are added only when no mapping was loaded, so a stored mapping is never mixed with
    // them. Example values select this set; the block below then finds rows present and is
    // skipped.
    if (m_rows.empty() && !m_exampleValues.empty()) {
        // Spaces of an IFC file: their number and name come in the set the import makes.
        const CString standard = app::translate("Standard");
        addRow("RoomNr", app::translate("Nr."), standard, app::translate("Raumnummer"));
        addRow("RoomName", app::translate("Bezeichnung"), standard, app::translate("Raumname"));
        addRow("HeatTemp", app::translate("Heiztemperatur"), standard, "");
        addRow("CoolTemp", app::translate("Kühltemperatur"), standard, "");
        addRow("HeatLoad", app::translate("Heizlast"), standard, "");
        addRow("CoolLoad", app::translate("Kühllast"), standard, "");
    }
    if (m_rows.empty()) {
        // The rows a drawing's spaces usually carry: the number of the architecture objects'
        // own set, the name and temperatures of the architect's room attributes.
        const CString roomSet = "Raumattribute";
        addRow("RoomNr", app::translate("Nr."), "SpaceObjects", "Number");
        addRow("RoomName", app::translate("Bezeichnung"), roomSet, "Raumname");
        addRow("HeatTemp", app::translate("Heiztemperatur"), roomSet,
               "Raumlufttemperatur Min. (Winter)");
        addRow("CoolTemp", app::translate("Kühltemperatur"), roomSet,
               "Raumlufttemperatur Max. (Sommer)");
        addRow("HeatLoad", app::translate("Heizlast"), roomSet, "");
        addRow("CoolLoad", app::translate("Kühllast"), roomSet, "");
    }
    AecDictPropertySetDef dictionary;
    if (archlink::InitAecDict(dictionary, m_database)) {
        std::vector<CString> names = dictionary.names();
        const CString standard = app::translate("Standard");
        const auto found = std::find(names.begin(), names.end(), standard);
        // The standard set is swapped to the front of the choices: A, B, Standard becomes
        // Standard, B, A. The other names are not sorted.
        if (found != names.end() && found != names.begin())
            std::iter_swap(names.begin(), found);
        m_propertySetChoices.Empty();
        for (const CString& name : names) {
            m_propertySetChoices += "|" + name;
            AecDbPropertySetDef definition;
            // A set that cannot be opened is still offered by name but gets no property list, so
            // choosing it in the grid is refused.
            if (!definition.open(dictionary.getAt(name)))
                continue;
            std::vector<CString> properties;
            for (const AecPropertyDefinition& p : definition.properties())
                properties.push_back(p.name);
            std::sort(properties.begin(), properties.end(), [](const CString& a, const CString& b) {
                return strcasecmp(a.GetString(), b.GetString()) < 0;
            });
            // The leading bar puts an empty entry before the names, as in "||Name|Number", which
            // allows a property to be cleared.
            CString list = "|";
            for (const CString& p : properties)
                list += "|" + p;
            m_propertyLists[name] = list;
        }
    }
    // This runs last because it needs the finished lists. A row naming a set the drawing lacks
    // keeps its set and property, but has no choices.
    for (tRoomProperty& row : m_rows) {
        const auto list = m_propertyLists.find(row.propertySet);
        if (list != m_propertyLists.end())
            row.choices = list->second;
    }
}

void CDlgRoomDataMapping::onGridNotify(GridNotification& n)
{
    // Notifications outside the rows, such as those with a negative row, are left unanswered.
    const bool known = n.row >= 0 && n.row < static_cast<int>(m_rows.size());
    if (!known)
        return;
    tRoomProperty& row = m_rows[static_cast<std::size_t>(n.row)];
    switch (n.code) {
    case GN_GETCELL:
        if (n.column == 0)
            n.text = row.label;
        else if (n.column == 1)
            n.text = row.propertySet + m_propertySetChoices;
        else if (n.column == 2)
            n.text = row.property + row.choices;
        else if (n.column == 3 && !m_exampleValues.empty())
            (void)getExampleValues(row.propertySet + "|" + row.property, n.text);
        else
            return;
        // Reached for a known column even when no example was found; the answer only says that the
        // cell was handled.
        n.answer = 1;
        return;
    case GN_CONTEXTMENU: {
        // The menu only shows what the file's spaces hold for the row's property.
        CDynContextMenu menu;
        menu.AddMenuItem("ExampleValues", app::translate("Beispielwerte"), 0, 0);
        menu.AddSeparator(0);
        // Stays empty when the pair has no examples, so the menu then shows just its heading and
        // separator.
        CString examples;
        (void)getExampleValues(row.propertySet + "|" + row.property, examples);
        addRoomDataMenuItems(menu, examples);
        for (const CDynContextMenu::Item& item : menu.items())
            if (!item.separator)
                (void)menu.setMenuItemState(item.key, 3, 0);
        if (menu.InitMenu(this, 0)) {
            CPoint at;
            (void)menu.getCommandFromContextMenu(true, at);
        }
        n.answer = 1;
        return;
    }
    case GN_CANLEAVEROW:
        // Every row is complete: an empty property maps nothing.
        n.answer = 1;
        return;
    case GN_CANEDIT:
        // Only set and property can be edited; label and examples are for reading.
        n.answer = n.column == 1 || n.column == 2 ? 1 : 0;
        return;
    case GN_SETCELL:
        if (n.column == 1) {
            const auto list = m_propertyLists.find(n.text);
            if (list == m_propertyLists.end())
                return; // a set the drawing does not define is refused
            row.propertySet = n.text;
            // The old property belonged to the previous set, so it is cleared and the new set's
            // choices take its place. The property cell is redrawn because the edit itself was
            // made in another column.
            row.property.Empty();
            row.choices = list->second;
            n.answer = 1;
            m_grid.RedrawCell(2, n.row);
        } else if (n.column == 2) {
            // The property is taken as entered, without checking it against the choices; an empty
            // text removes the assignment.
            row.property = n.text;
            n.answer = 1;
        }
        return;
    default:
        return;
    }
}

} // namespace housedesk::ifc
