// The room dialog of the luminaire exchange: tick tree, export of the ticked rooms, marking of
// the rooms whose luminaires are to be drawn.
#include "housedesk/rooms/CRoomSelectDlg.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/GebaeudeStruktur.h"

#include "platform/basekit/DialogEx.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/host/db/Database.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win/WinUi.h"

#include <memory>

namespace housedesk::rooms {

namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using mfc::ControlKind;

constexpr UINT kRoomSelectInitFlags = 0x3A9E0000;

// The level of a record's item: building 0, section 1, storey 2, flat 3, room 4.
int roomSelectLevel(tvxGTecKind kind)
{
    // The level is the image number divided by three. Kinds not named here fall to level 4, which
    // isTickedRoom takes for rooms.
    switch (kind) {
    case tvxGTecKind::Gebaeude:
        return 0;
    case tvxGTecKind::Bauabschnitt:
        return 1;
    case tvxGTecKind::Geschoss:
        return 2;
    case tvxGTecKind::Wohnung:
        return 3;
    default:
        return 4;
    }
}

// The furniture name of an opening kind; empty for kinds that are not exported.
const char* roomSelectFurnitureName(int art)
{
    // A null result makes buildExportRooms leave the opening out of the furniture list.
    switch (art) {
    case 1:
    case 5:
        return "win";
    case 2:
    case 6:
        return "door";
    case 12:
        return "skylight";
    default:
        return nullptr;
    }
}

} // namespace

// The mode decides two things. With kDraw, OnInitDialog removes rooms that have no luminaires in
// the document, and OnOK marks the ticked rooms in it. In any other mode the whole tree stays, and
// OnOK rebuilds the document from the ticked rooms and writes it to a file.
CRoomSelectDlg::CRoomSelectDlg(CWnd* parent, int mode, DialuxSTFDocument& document)
    : CDialogExt(IDD, parent), m_mode(mode), m_document(document)
{
    setDialogName("CRoomSelectDlg");
    SetWindowText("Räume wählen");
    m_controls.declare({
        {kTree, "Tree1", ControlKind::Tree},
        {IDOK, "OK", ControlKind::Button, "OK"},
        {IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen"},
    });
}

BOOL CRoomSelectDlg::OnInitDialog()
{
    if (CWnd* tree = GetDlgItem(kTree))
        m_tree.attach(*tree);
    DialogEx::OnInitDialog(this, kRoomSelectInitFlags, app::translationModule());
    m_tree.DeleteAllItems();
    // The images are keyed by item handle, so they have to go together with the items they belong
    // to.
    m_images.clear();
    building::CGebaeudeStruktur::instance().fillTree(m_tree);
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        assignImages(item);
    // The removal reads the level of an item from its image and therefore has to follow
    // assignImages. It deletes only below the item it is given, so the top items stay even when
    // nothing is left under them.
    if (m_mode == kDraw) {
        for (HTREEITEM item = m_tree.GetRootItem(); item;) {
            HTREEITEM next = m_tree.GetNextSiblingItem(item);
            removeRoomsWithoutLuminaires(item);
            item = next;
        }
    }
    return TRUE;
}

void CRoomSelectDlg::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Control(dx, kTree, m_tree);
}

ObjectId CRoomSelectDlg::itemRecord(HTREEITEM item) const
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || !item)
        return {};
    // The item data is the handle number of the record in the drawing, which is resolved in the
    // working database at each call. Without a database or an item the result is a null id.
    return db->getObjectId(host::db::Handle(static_cast<std::uint64_t>(m_tree.GetItemData(item))));
}

void CRoomSelectDlg::assignImages(HTREEITEM item)
{
    tvxGTecKind kind = tvxGTecKind::Raum;
    tvxGTecKindOf(itemRecord(item), kind);
    // An image number is three times the level plus the tick state. A storey, level 2, thus uses 6
    // to 8 and a room, level 4, uses 12 to 14. The other methods take the state back out with the
    // remainder by 3.
    setItemImage(item, 3 * roomSelectLevel(kind) + kUnticked);
    for (HTREEITEM child = m_tree.GetChildItem(item); child;
         child = m_tree.GetNextSiblingItem(child))
        assignImages(child);
}

int CRoomSelectDlg::itemImage(HTREEITEM item) const
{
    const auto found = m_images.find(item);
    // An item without an entry counts as image 0, a building image, and so cannot pass for a
    // ticked room.
    return found == m_images.end() ? 0 : found->second;
}

void CRoomSelectDlg::setItemImage(HTREEITEM item, int image)
{
    m_images[item] = image;
}

bool CRoomSelectDlg::isTickedRoom(HTREEITEM item) const
{
    const int image = itemImage(item);
    // Numbers above 11 belong to level 4, the rooms. Ticked flats and storeys are excluded this
    // way; their rooms count through their own ticks.
    return image > 11 && image % 3 == kTicked;
}

// Walks down through the levels above the rooms and deletes rooms that the document does not know
// or that have neither single luminaires nor structures there. Flats and storeys stay in the tree
// even when they lose all their rooms.
void CRoomSelectDlg::removeRoomsWithoutLuminaires(HTREEITEM item)
{
    for (HTREEITEM child = m_tree.GetChildItem(item); child;) {
        // Fetched before the deletion, because a deleted item can no longer be asked for its
        // sibling.
        HTREEITEM next = m_tree.GetNextSiblingItem(child);
        if (itemImage(child) < kRoomImage) {
            removeRoomsWithoutLuminaires(child);
        } else {
            const DialuxSTFRoom* room = findStfRoom(
                m_document,
                building::CGebaeudeStruktur::instance().getRecordPath(itemRecord(child)));
            if (!room || (room->singles.empty() && room->structures.empty())) {
                // The entry goes along with the item, so that no later item given the same handle
                // value inherits its image.
                m_images.erase(child);
                m_tree.DeleteItem(child);
            }
        }
        child = next;
    }
}

void CRoomSelectDlg::OnClickTree(HTREEITEM item, bool onImage)
{
    if (!item)
        return;
    m_tree.SelectItem(item);
    // A click on the text only selects the item; the tick changes with a click on the image alone.
    if (!onImage)
        return;
    const int image = itemImage(item);
    const int state = image % 3;
    // A partly ticked item is cleared, not filled: a storey with image 8 goes to 6, and a second
    // click takes it to 7.
    const int next = state == kUnticked ? kTicked : kUnticked;
    setItemImage(item, image - state + next);
    // The item and everything below it take the new state first. updateStateUp then reads the item
    // among its siblings, so it has to come last.
    setStateDown(item, next);
    updateStateUp(item);
}

void CRoomSelectDlg::setStateDown(HTREEITEM item, int state)
{
    for (HTREEITEM child = m_tree.GetChildItem(item); child;
         child = m_tree.GetNextSiblingItem(child)) {
        const int image = itemImage(child);
        // Subtracting the remainder leaves the first image of the level, to which the new state is
        // added. The level of the child is kept.
        setItemImage(child, image - image % 3 + state);
        setStateDown(child, state);
    }
}

void CRoomSelectDlg::updateStateUp(HTREEITEM item)
{
    // Goes from the direct parent up to the root. Each parent is computed from its children alone,
    // so the level below has to be finished before the next one is reached.
    for (HTREEITEM parent = m_tree.GetParentItem(item); parent;
         parent = m_tree.GetParentItem(parent)) {
        int common = -1;
        for (HTREEITEM child = m_tree.GetChildItem(parent); child;
             child = m_tree.GetNextSiblingItem(child)) {
            const int state = itemImage(child) % 3;
            // The first child sets the value and a differing one turns it into kPartly. It stays
            // there, since a later ticked or unticked child differs from kPartly again: ticked,
            // unticked, ticked gives partly.
            common = common < 0 || common == state ? state : kPartly;
        }
        if (common < 0)
            return;
        const int image = itemImage(parent);
        setItemImage(parent, image - image % 3 + common);
    }
}

// Works from the children up and appends a document room for each ticked room whose record opens.
// The result is the length of the whole room list so far, not the number added here. Two roots
// with 2 and 3 rooms return 2 and 5, so the sum in OnOK serves only to tell none from some.
int CRoomSelectDlg::buildExportRooms(HTREEITEM item)
{
    for (HTREEITEM child = m_tree.GetChildItem(item); child;
         child = m_tree.GetNextSiblingItem(child))
        buildExportRooms(child);
    if (!isTickedRoom(item))
        return static_cast<int>(m_document.rooms.size());
    tvxGTecRaumRecord record;
    if (!record.open(itemRecord(item)))
        return 0;
    auto room = std::make_unique<DialuxSTFRoom>();
    room->name = record.getName();
    // The record path is also what removeRoomsWithoutLuminaires and markSelectedRooms pass to
    // findStfRoom when they look for a room in the document.
    room->description = building::CGebaeudeStruktur::instance().getRecordPath(record.id());
    room->height = record.height;
    for (ObjectId childId : record.getChildIds()) {
        tvxGTecRaumbauteilRecord component;
        if (!component.open(childId))
            continue;
        const int art = component.art;
        // Once an outline has been found, further components of these two kinds are passed over.
        // If neither the contour nor the component gave points, the next such component is tried.
        if (room->points.empty() && (art == 8 || art == 14)) {
            // The room's outline is its contour: a floor split by the rooms below it is only a
            // piece of it. The first floor stands in only where the contour is gone.
            if (!roomContourOutline(record.labelId, room->points))
                component.getKonturPoints(room->points, true);
        } else if (art == 3 || art == 4 || art == 7) {
            for (ObjectId subId : component.getChildIds()) {
                tvxGTecRaumbauteilRecord opening(true);
                if (!opening.open(subId))
                    continue;
                const char* name = roomSelectFurnitureName(opening.art);
                std::vector<Point3d> outline;
                opening.getKonturPoints(outline, true);
                // The position below needs the first two outline points, and an opening kind
                // without a furniture name is not exported.
                if (!name || outline.size() < 2)
                    continue;
                auto item = std::make_unique<DialuxSTFFurniture>();
                item->name = name;
                // The midpoint of the first outline edge: from (0, 0, 0) to (1000, 0, 0) it is
                // (500, 0, 0).
                item->position = {(outline[0].x + outline[1].x) / 2,
                                  (outline[0].y + outline[1].y) / 2,
                                  (outline[0].z + outline[1].z) / 2};
                item->size = {opening.values[1], opening.values[0], 0.0};
                room->furniture.push_back(std::move(item));
            }
        }
    }
    m_document.rooms.push_back(std::move(room));
    return static_cast<int>(m_document.rooms.size());
}

// Finds the outline of a room by the label that its record and its contour share. When it returns
// false, points is untouched, and the caller can fall back on the component's own outline.
bool CRoomSelectDlg::roomContourOutline(ObjectId label, std::vector<Point3d>& points)
{
    if (label.isNull())
        return false;
    if (!m_contoursRead) {
        // The room contours by their labels, read once for all the rooms of an export.
        m_contoursRead = true;
        std::vector<ObjectId> all;
        std::vector<ObjectId> storeys;
        std::vector<ObjectId> rooms;
        std::vector<ObjectId> shafts;
        building::CContourInput::collectContours(all, storeys, rooms, shafts);
        for (ObjectId id : rooms) {
            tvxDbContourArea area;
            // A contour without a label could not be looked up, and fewer than three points
            // enclose no area. If two contours carry the same label, the later one replaces the
            // earlier.
            if (area.open(id) && !area.getLabelId().isNull() && area.outline().size() > 2)
                m_contourOfLabel[area.getLabelId()] = area.outline();
        }
    }
    const auto found = m_contourOfLabel.find(label);
    if (found == m_contourOfLabel.end())
        return false;
    // Closed, as a floor's outline is given.
    points = found->second;
    // The first point is repeated at the end, so four corners give five points. The list cannot be
    // empty here, because only outlines of more than two points were stored.
    points.push_back(points.front());
    return true;
}

void CRoomSelectDlg::markSelectedRooms(HTREEITEM item)
{
    for (HTREEITEM child = m_tree.GetChildItem(item); child;
         child = m_tree.GetNextSiblingItem(child))
        markSelectedRooms(child);
    if (!isTickedRoom(item))
        return;
    // A ticked room that the document does not contain is passed over. The mark is only set here
    // and not cleared for rooms without a tick.
    if (DialuxSTFRoom* room = findStfRoom(
            m_document, building::CGebaeudeStruktur::instance().getRecordPath(itemRecord(item))))
        room->selected = true;
}

void CRoomSelectDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_mode == kDraw) {
        for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
            markSelectedRooms(item);
        EndDialog(IDOK);
        return;
    }
    // Each OK builds the rooms anew: an OK after a cancelled file choice writes them once.
    clearStfDocument(m_document);
    // The contours are dropped along with the old rooms, so the next export reads them from the
    // drawing as it is by then.
    m_contoursRead = false;
    m_contourOfLabel.clear();
    int count = 0;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        count += buildExportRooms(item);
    // With no room exported the dialog closes after the message and no file choice is offered.
    if (count <= 0) {
        AfxMessageBox(app::translate("Es wurde kein Raum gewählt !"));
        EndDialog(IDOK);
        return;
    }
    CString name;
    name.Format("%s%s", GETSETVAR("DWGPREFIX", 5005).getString().GetString(),
                GETSETVAR("DWGNAME", 5005).getString().GetString());
    // The drawing name ends in its three-letter extension, which is exchanged while the dot stays:
    // "Plan.dwg" becomes "Plan.STF". The length test keeps shorter names as they are.
    if (name.GetLength() >= 3)
        name = name.Left(name.GetLength() - 3) + "STF";
    CFileDialog chooser(FALSE, ".STF", name, 6, app::translate(kStfFileFilter), this);
    // A cancelled file choice leaves the room dialog open with its ticks, so the user can change
    // them and press OK again.
    if (chooser.DoModal() != IDOK)
        return;
    // A failed write is reported on the command line, and the dialog closes as it does after a
    // successful one.
    if (!saveStfFile(m_document, currentStfWriteContext(), chooser.GetPathName().str()))
        host::editor::acutPrintf(
            "\n%s: %s\n", app::translate("Die Datei kann nicht geschrieben werden").GetString(),
            chooser.GetPathName().GetString());
    EndDialog(IDOK);
}

tvx::Status CRoomSelectDlg::setControlValue(const std::string& name, const std::string& value)
{
    if (name != "Tree1" && name != std::to_string(kTree))
        return CDialogExt::setControlValue(name, value);
    // The prefix "Bild:" stands for a click on the image, which changes the tick; without it the
    // path is clicked on its text and only selected. Both go through OnClickTree, so a script
    // changes the states below and above the item just as the mouse does.
    const bool onImage = value.rfind("Bild:", 0) == 0;
    const std::string path = onImage ? value.substr(5) : value;
    HTREEITEM item = m_tree.findItem(path);
    if (!item)
        return tvx::Error{ERROR_INVALID_PARAMETER, "no tree item \"" + path + "\""};
    OnClickTree(item, onImage);
    return tvx::success();
}

void CRoomSelectDlg::describeItems(HTREEITEM parent, int depth, std::string& out) const
{
    // A null parent starts with the root items. Each level below is indented by two more blanks.
    for (HTREEITEM item = parent ? m_tree.GetChildItem(parent) : m_tree.GetRootItem(); item;
         item = m_tree.GetNextSiblingItem(item)) {
        // The order of the marks has to match the state numbers, because the remainder of the
        // image number by 3 is the index.
        static const char* const kMarks[] = {"[ ]", "[x]", "[-]"};
        out += "  Tree1 " + std::string(static_cast<std::size_t>(depth) * 2, ' ') +
               kMarks[itemImage(item) % 3] + " " + m_tree.GetItemText(item).str() + "\n";
        describeItems(item, depth + 1, out);
    }
}

std::string CRoomSelectDlg::describe() const
{
    std::string text = CDialogExt::describe();
    // The tree lines follow the text of the base class, in the order in which the tree shows the
    // items, with collapsed branches included.
    describeItems(nullptr, 0, text);
    return text;
}

} // namespace housedesk::rooms
