// The wall inspection commands: open wall ends reported in the report navigator, and all
// architecture walls erased.
#include "housedesk/rooms/WallInspection.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/WallConnectionList.h"
#include "housedesk/rooms/WallGenerator.h"

#include "platform/archlink/AecDbWall.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <memory>
#include <string>

namespace housedesk::rooms {

using host::db::ObjectId;

namespace {

// The walls among the objects of a selection set.
std::vector<ObjectId> wallInspectionWallsOf(host::db::ads_name set)
{
    // Objects of the set that do not open as a wall are dropped here, so the commands can hand
    // over whatever the user has selected.
    std::vector<ObjectId> ids;
    int length = 0;
    host::editor::acedSSLength(set, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name = {0, 0};
        ObjectId id;
        AecDbWall wall;
        if (host::editor::acedSSName(set, i, name) == host::db::RTNORM &&
            host::db::acdbGetObjectId(id, name) == 0 && wall.open(id))
            ids.push_back(id);
    }
    return ids;
}

// Tries each entity of the model space as a wall; walls drawn in paper space or inside block
// definitions are not found. Without a working database, or when the space does not open, the list
// is empty and cmdDeleteWalls treats that as a drawing without walls. The ids are gathered first
// and erased later by the caller, so the space is not changed while it is being walked.
std::vector<ObjectId> wallInspectionAllWalls()
{
    std::vector<ObjectId> ids;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return ids;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (!space)
        return ids;
    for (ObjectId id : space->entityIds())
        if (AecDbWall wall; wall.open(id))
            ids.push_back(id);
    return ids;
}

} // namespace

int reportOpenWallEnds(const std::vector<ObjectId>& ids)
{
    auto reports = TvxReportDict::getInstance(host::db::workingDatabase(), true);
    if (!reports)
        return 0;
    const CString category = app::translate("Offene Wandenden");
    const CString text = app::translate("Nicht verbundenes Wandende");
    // Cleared before the loop for the whole category, so a run on two picked walls also removes
    // the earlier reports of walls that are not in `ids`.
    reports->eraseReports(category);
    int count = 0;
    for (ObjectId id : ids) {
        AecDbWall wall;
        // Ids may have gone stale since they were collected; such walls are passed over and add
        // nothing to the count.
        if (id.isErased() || !wall.open(id))
            continue;
        const WallConnectionQuery query(wall);
        // The refering type names the part of this wall that takes part in a connection. A wall
        // with one START and one MID connection leaves `end` false and gets one report, at its end
        // point: MID closes neither end.
        bool start = false;
        bool end = false;
        for (int i = 0; i < query.count(); ++i) {
            start = start || query.referingType(i) == WallConnectionQuery::START;
            end = end || query.referingType(i) == WallConnectionQuery::END;
        }
        // Counted only when the report was taken, so the result is the number of new reports, not
        // of walls; a wall without any connection can add two.
        if (!start && reports->addReport(category, text, 0, id, ObjectId(), wall.startPoint()))
            ++count;
        if (!end && reports->addReport(category, text, 0, id, ObjectId(), wall.endPoint()))
            ++count;
    }
    // The report dictionary is let go before the navigator is brought up, so this function no
    // longer holds it while the dialog updates.
    reports.reset();
    if (count > 0)
        UpdateAndShowReportNavigatorDlg(app::translate("Es wurden offene Enden gefunden."), true);
    return count;
}

void cmdShowOpenWalls()
{
    host::db::ads_name set = {0, 0};
    // Objects selected before the command started are taken first (_I); the user is asked to
    // select only when there are none.
    if (host::editor::acedSSGet("_I", nullptr, nullptr, nullptr, set) != host::db::RTNORM &&
        host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, set) != host::db::RTNORM)
        return;
    const std::vector<ObjectId> walls = wallInspectionWallsOf(set);
    // The ids are copied out by now, and the host allows only a limited number of open selection
    // sets, so the set is freed before any early return.
    host::editor::acedSSFree(set);
    if (walls.empty())
        return;
    // A message is needed only for a count of zero; otherwise reportOpenWallEnds has already
    // brought up the navigator.
    if (reportOpenWallEnds(walls) == 0)
        AfxMessageBox(app::translate("Es wurden keine offenen Enden gefunden."),
                      MB_ICONINFORMATION);
}

void cmdDeleteWalls()
{
    const std::vector<ObjectId> walls = wallInspectionAllWalls();
    if (walls.empty()) {
        host::editor::acutPrintf(
            "\n%s\n",
            app::translate("Die Zeichnung hat keine Wände: nichts gelöscht.").GetString());
        return;
    }
    eraseWalls(walls, nullptr);
    // The room contours the walls were made from come to view again.
    const CString mask = FrameworkHelpers::ComposeLayerMaskFor(CString(), "RAUMKONT", "$OHNE$");
    // With no layer mask composed there is nothing to switch on, and the layer call is left out.
    if (!mask.IsEmpty())
        tvxFrameworkManager::instance().ensureLayerVisibility(1, mask);
}

const char* connectionTypeName(int type)
{
    switch (type) {
    case 0:
        return "NONE";
    case 1:
        return "START";
    case 2:
        return "MID";
    case 3:
        return "END";
    default:
        return "";
    }
}

namespace {

// The name the host shows for a colour index: the seven standard colours by name, others by
// their number.
std::string wallInspectionColourName(int index)
{
    // The host counts colours from 1 and the table from 0: index 1 gives "rot" and 7 "weiß", while
    // 8 or 256 comes back as its digits.
    static const char* const kNames[] = {"rot", "gelb", "grün", "cyan", "blau", "magenta", "weiß"};
    if (index >= 1 && index <= 7)
        return kNames[index - 1];
    return std::to_string(index);
}

// An empty layer name leaves the new line on its default layer. The line is handed over with
// release(), so after the call it must be reached through the returned id.
ObjectId wallInspectionLine(const host::geom::Point3d& from, const host::geom::Point3d& to,
                            int colour, const std::string& layer)
{
    auto line = std::make_unique<host::db::Line>(from, to);
    (void)line->setColorIndex(colour);
    if (!layer.empty())
        (void)line->setLayer(layer);
    return ObjektEinfuegen(line.release());
}

} // namespace

void cmdShowWallConnections()
{
    std::vector<ObjectId> drawn;
    for (;;) {
        host::db::ads_name entity = {0, 0};
        host::db::ads_point point = {0, 0, 0};
        ObjectId picked;
        AecDbWall wall;
        bool stop = false;
        // A picked object that is no wall asks again; any answer other than a pick sets `stop` and
        // ends the command through the clean-up at the bottom.
        while (!stop) {
            if (host::editor::acedEntSel("Wählen Sie eine Wand: ", entity, point) !=
                host::db::RTNORM)
                stop = true;
            else if (host::db::acdbGetObjectId(picked, entity) == 0 && wall.open(picked))
                break;
        }
        if (stop)
            break;
        // The lines of the previous pick go only once a new wall has been picked, so they stay
        // visible while the user chooses.
        for (ObjectId id : drawn)
            ElementLoeschen(id);
        drawn.clear();
        building::CWallConnectionList list;
        const int count = list.query(picked);
        host::editor::acutPrintf("\nWand (0x%llx) hat %d Verbindung(en)\n",
                                 static_cast<unsigned long long>(picked.handle().value), count);
        for (int i = 0; i < count; ++i) {
            AecDbWall other;
            if (!other.open(list.connectedWall(i)))
                continue;
            // Colour 7 is skipped: connections 0 to 5 get colours 1 to 6, and connection 6 gets 8.
            const int colour = i < 6 ? i + 1 : i + 2;
            drawn.push_back(
                wallInspectionLine(other.startPoint(), other.endPoint(), colour, std::string()));
            host::editor::acutPrintf(
                "refering: %s, refered: %s, refered id: 0x%llx, %s\n",
                connectionTypeName(list.referingType(i)), connectionTypeName(list.referedType(i)),
                static_cast<unsigned long long>(list.connectedWall(i).handle().value),
                wallInspectionColourName(colour).c_str());
        }
        // The picked wall is drawn last, in its own colour and on its own layer, to set it apart
        // from the numbered colours. 256 is the host's ByLayer, used when the entity does not
        // open.
        host::db::ObjectPtr<host::db::Entity> self(picked);
        const int colour = self ? self->colorIndex() : 256;
        const std::string layer = self ? self->layer() : std::string();
        self.close();
        drawn.push_back(wallInspectionLine(wall.startPoint(), wall.endPoint(), colour, layer));
    }
    // Both ways out of the pick loop come here, so the lines of the last pick do not stay in the
    // drawing.
    for (ObjectId id : drawn)
        ElementLoeschen(id);
}

} // namespace housedesk::rooms
