// AlignUcs, DeleteRoomMarkers, EditRoomData, the drawing mode and the contour point dialog.
#include "housedesk/building/BuildingCommands.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/ContourLayers.h"
#include "housedesk/building/DlgRoomData.h"
#include "housedesk/building/GebaeudeNavigatorDlg.h"
#include "housedesk/building/GebaeudeStruktur.h"

#include "platform/basekit/DialogEx.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CDataExchange.h"

#include <climits>
#include <cmath>
#include <numbers>

namespace housedesk::building {
namespace {

using host::db::ObjectId;

constexpr UINT kContourPointInitFlags = 15008u << 16;

ObjectId buildingCmdObjectOf(const host::db::ads_name name)
{
    ObjectId id;
    if (host::db::acdbGetObjectId(id, name) != 0)
        return {};
    return id;
}

// Room labels are block references; room contours are contour areas.
bool buildingCmdIsLabelOrContour(ObjectId id)
{
    if (host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForRead); ref)
        return true;
    tvxDbContourArea area;
    return area.open(id);
}

// The one object of the pick-first set, else null.
ObjectId buildingCmdPickFirstSingle()
{
    host::db::ads_name set = {0, 0};
    if (host::editor::acedSSGet("_I", nullptr, nullptr, nullptr, set) != host::db::RTNORM)
        return {};
    int length = 0;
    host::editor::acedSSLength(set, &length);
    ObjectId id;
    if (length == 1) {
        host::db::ads_name entity = {0, 0};
        if (host::editor::acedSSName(set, 0, entity) == host::db::RTNORM)
            id = buildingCmdObjectOf(entity);
    }
    host::editor::acedSSFree(set);
    return id;
}

// The next object to edit: a pick of a label or contour; null when the user picked nothing.
ObjectId buildingCmdPickLabel()
{
    // With the storeys stacked, a room of the storey worked on lies under or over the rooms of
    // the others at the same place: theirs are hidden, as contour input hides them, so that the
    // pick takes the room of the storey worked on.
    if (getDrawingMode() == 1)
        isolateStoreyContourLayers();
    const CString prompt = app::translate("Raumbeschrifter zeigen: ");
    for (;;) {
        host::db::ads_name entity = {0, 0};
        host::db::ads_point point = {0, 0, 0};
        if (host::editor::acedEntSel(prompt.GetString(), entity, point) != host::db::RTNORM)
            return {};
        const ObjectId id = buildingCmdObjectOf(entity);
        if (buildingCmdIsLabelOrContour(id))
            return id;
    }
}

// The label whose room data the object stands for: the object itself, else the label of the
// contour it is. Null when neither holds room data.
ObjectId buildingCmdLabelOf(ObjectId picked, CRoomData& data)
{
    if (data.readFromLabel(picked))
        return picked;
    tvxDbContourArea area;
    if (!area.open(picked))
        return {};
    ObjectId label = area.getLabelId();
    if (!label.isNull() &&
        !host::db::ObjectPtr<host::db::DbObject>(label, host::db::OpenMode::ForRead))
        label = {};
    // A room contour without a label gets one placed first; any other contour is skipped.
    if (label.isNull()) {
        if (area.getType() != tvxDbContourArea::kRoom)
            return {};
        label = CContourInput::instance().insertRoomLabel(picked);
        if (label.isNull())
            return {};
    }
    return data.readFromLabel(label) ? label : ObjectId();
}

// The room record whose label is `label`; null when none.
ObjectId buildingCmdRoomOfLabel(ObjectId label)
{
    for (ObjectId id : tvxGTecRaumManager::instance().newIterator()) {
        tvxGTecRaumRecord room;
        if (room.open(id) && room.labelId == label)
            return id;
    }
    return {};
}

} // namespace

int getDrawingMode()
{
    TARVEXVARS* store = app::vars();
    return store ? store->getInt("GM_DRAWING_MODE", 2, INT_MAX) : INT_MAX;
}

void cmdAlignUcs()
{
    host::db::ads_point origin = {0, 0, 0};
    if (host::editor::acedGetPoint(nullptr,
                                   app::translate("\nUrsprung des neuen BKS angeben: ").GetString(),
                                   origin) != host::db::RTNORM)
        return;
    double angle = 0.0;
    if (host::editor::acedGetAngle(origin,
                                   app::translate("\nDrehwinkel um Z-Achse angeben: ").GetString(),
                                   &angle) != host::db::RTNORM)
        return;
    host::editor::acedCommandS(host::db::RTSTR, "_UCS", host::db::RTSTR, "_ORIGIN",
                               host::db::RT3DPOINT, origin, host::db::RTNONE);
    host::editor::acedCommandS(host::db::RTSTR, "_UCS", host::db::RTSTR, "_Z", host::db::RTREAL,
                               angle * 180.0 / std::numbers::pi, host::db::RTNONE);
}

void cmdDeleteRoomMarkers()
{
    CGebaeudeStruktur::instance().clearAll();
    DesktopUtils::UpdateData("DlgGebaeudeTree", 0);
}

void cmdEditRoomData()
{
    ObjectId preselected = buildingCmdPickFirstSingle();
    for (;;) {
        ObjectId picked = preselected;
        preselected = {};
        if (picked.isNull())
            picked = buildingCmdPickLabel();
        if (picked.isNull())
            return;

        app::ModuleResourceScope resources;
        CDlgRoomData dialog;
        const ObjectId label = buildingCmdLabelOf(picked, dialog.m_roomData);
        if (label.isNull())
            continue;
        if (dialog.DoModal() != IDOK)
            continue;
        dialog.m_roomData.writeToLabel(label);
        const ObjectId roomId = buildingCmdRoomOfLabel(label);
        tvxGTecRaumRecord room;
        if (roomId.isNull() || !room.open(roomId))
            continue;
        room.setName(dialog.m_roomData.m_roomName);
        room.number = dialog.m_roomData.m_roomNumber;
        room.write();
        if (CGebaeudeNavigatorDlg* navigator = CGebaeudeNavigatorDlg::instance())
            navigator->refreshItem(roomId);
    }
}

// ---- contour point dialog

int& CDlgContourPoint::heightChoice()
{
    static int choice = 0;
    return choice;
}

CDlgContourPoint::CDlgContourPoint(CWnd* parent) : CDialogExt(kTemplateId, parent)
{
    setDialogName("CDlgContourPoint");
    SetWindowText("Höhe am Konturpunkt");
    using mfc::ControlKind;
    AddControl(kIdFrame, "Rahmen", ControlKind::Static);
    // The two radios are declared together, so that they form one group.
    AddControl(kIdAbsolute, "AbsoluteHoehe", ControlKind::Radio, "Absolute Höhe", true);
    AddControl(kIdRelative, "RelativeHoehe", ControlKind::Radio, "Relative Höhe (über OKFB)");
    AddControl(kIdAbsoluteHeight, "Absolut", ControlKind::Edit);
    AddControl(kIdRelativeHeight, "Relativ", ControlKind::Edit);
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, "Abbrechen");
    setClickHandler(kIdAbsolute, [this] { onChoice(); });
    setClickHandler(kIdRelative, [this] { onChoice(); });
}

CDlgContourPoint::~CDlgContourPoint() = default;

BOOL CDlgContourPoint::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kContourPointInitFlags, app::translationModule());
    applyEnabling();
    return TRUE;
}

void CDlgContourPoint::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Radio(dx, kIdAbsolute, heightChoice());
    DDX_Text(dx, kIdAbsoluteHeight, m_absoluteHeight);
    DDX_Text(dx, kIdRelativeHeight, m_relativeHeight);
}

void CDlgContourPoint::applyEnabling()
{
    const bool relative = heightChoice() == 1;
    if (CWnd* absolute = GetDlgItem(kIdAbsoluteHeight))
        absolute->EnableWindow(!relative);
    if (CWnd* rel = GetDlgItem(kIdRelativeHeight))
        rel->EnableWindow(relative);
}

void CDlgContourPoint::onChoice()
{
    UpdateData(TRUE);
    applyEnabling();
    if (CWnd* edit = GetDlgItem(heightChoice() == 1 ? kIdRelativeHeight : kIdAbsoluteHeight))
        edit->SetFocus();
}

void CDlgContourPoint::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (heightChoice() == 1)
        m_absoluteHeight = m_relativeHeight + m_storeyElevation;
    EndDialog(IDOK);
}

} // namespace housedesk::building
