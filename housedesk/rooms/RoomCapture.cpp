// The automatic room capture: the command, the drawing checks, and the room finding over the
// drawing's contours and architecture walls (storeys, building sections, rooms, the walls along
// each contour, the rooms that reach into further storeys).
#include "housedesk/rooms/RoomCapture.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInput.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/building/SharedOperations.h"
#include "housedesk/rooms/RoomAnalysis.h"
#include "housedesk/rooms/WallRoofGeometry.h"

#include "platform/archlink/AecDbCurtainWall.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/TvxReportDict.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <set>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr int kRoomCaptureEscapeKey = 27;
// Second value of the tolerance built in checkDrawing: how far two directions may differ while
// assignWallsToSegments still takes a contour side and a wall axis as parallel.
constexpr double kRoomCaptureVectorTol = 0.08726646259971647;

// A contour without segments counts as lying at height 0, so callers need no check of their own
// before reading the first point.
double roomCaptureFirstZ(const CContour& contour)
{
    return contour.segments().empty() ? 0.0 : contour.segments()[0].edge.startPoint().z;
}

// x fills the upper 32 bits and the low half of y the lower ones. The unsigned casts keep the
// shift of a negative x defined and stop a negative y from spilling its sign into x's half: cell
// (-1, 2) becomes 0xFFFFFFFF00000002. Cells 2^32 apart would share a key, which only adds
// candidates, because the callers of the look-up test the geometry again.
std::int64_t roomCaptureCellKey(long long x, long long y)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(x) << 32) ^
                                     (static_cast<std::uint64_t>(y) & 0xffffffffULL));
}

// The grid cell of a coordinate, or none for one that is no number or beyond any drawing's
// reach (the walls' coordinates come from the drawing as stored).
std::optional<long long> roomCaptureCell(double v, double cell)
{
    const double at = std::floor(v / cell);
    // Written as a negated "less than" so that NaN, for which every such comparison is false, ends
    // here together with infinity. Below 1e15 the double holds whole numbers exactly and the cast
    // to long long cannot overflow.
    if (!(std::fabs(at) < 1e15))
        return std::nullopt;
    return static_cast<long long>(at);
}

// The grid cells a stretch from p to q covers, `reach` round it: none where a corner has no cell
// or the box of the stretch holds more than kRoomCaptureMostCells cells (a wall over a very large
// stretch, or with broken coordinates, is not gridded; a look-up then takes the plain list). The
// box is bounded, not each side: a wall 4000 cells across both ways would fill 16 million.
constexpr long long kRoomCaptureMostCells = 65536;
// Both ends of each range belong to it, so a stretch inside one cell has x0 == x1 and loops over
// the cells must run with <=.
struct RoomCaptureCells {
    long long x0, x1, y0, y1;
};
std::optional<RoomCaptureCells> roomCaptureCells(const Point3d& p, const Point3d& q, double reach,
                                                 double cell)
{
    const auto cx0 = roomCaptureCell(std::min(p.x, q.x) - reach, cell);
    const auto cx1 = roomCaptureCell(std::max(p.x, q.x) + reach, cell);
    const auto cy0 = roomCaptureCell(std::min(p.y, q.y) - reach, cell);
    const auto cy1 = roomCaptureCell(std::max(p.y, q.y) + reach, cell);
    // The two sides are bounded before their product is formed, which keeps the multiplication
    // from overflowing. 300 by 200 cells make 60000 and pass; 300 by 300 make 90000 and give no
    // grid cells.
    if (!cx0 || !cx1 || !cy0 || !cy1 || !(*cx0 <= *cx1 && *cy0 <= *cy1) ||
        !(*cx1 - *cx0 < kRoomCaptureMostCells && *cy1 - *cy0 < kRoomCaptureMostCells &&
          (*cx1 - *cx0 + 1) * (*cy1 - *cy0 + 1) <= kRoomCaptureMostCells))
        return std::nullopt;
    return RoomCaptureCells{*cx0, *cx1, *cy0, *cy1};
}

// The point lies within the outline's plan extents, with a margin for the edge tolerance: the
// cheap test before the exact one.
bool roomCaptureNearExtents(const tvxFlaecheMitPunkten& outline, const Point3d& p, double unit)
{
    const host::geom::Extents3d ext = outline.extents();
    // With a unit of 1 the margin is 11, with a unit of 0.001 it is 1.01. Only x and y are
    // compared; the caller checks the height itself.
    const double margin = 10.0 * unit + 1.0;
    return p.x >= ext.minPoint().x - margin && p.x <= ext.maxPoint().x + margin &&
           p.y >= ext.minPoint().y - margin && p.y <= ext.maxPoint().y + margin;
}

Point3d roomCaptureAtZ(const Point3d& p, double z)
{
    return Point3d(p.x, p.y, z);
}

// The piece of `s` that the projection of `piece` onto its line covers; false when they share no
// stretch longer than `tol`.
bool roomCaptureOverlapOn(const LineSeg3d& s, const LineSeg3d& piece, double tol, LineSeg3d& out)
{
    const double length = s.length();
    // Also keeps the division by the length below from running on a segment without extent.
    if (length <= tol)
        return false;
    const Vector3d dir = (s.endPoint() - s.startPoint()) * (1.0 / length);
    // The ends of the piece as distances along s. Taking their minimum and maximum makes the
    // direction of the piece irrelevant: for s from 0 to 1000 and a piece from 1200 to 400, lo is
    // 400 and hi is 1000, so the result runs from 400 to 1000 in the direction of s. The sideways
    // distance is not looked at here, so the caller has to test it.
    const double a = dir.dotProduct(piece.startPoint() - s.startPoint());
    const double b = dir.dotProduct(piece.endPoint() - s.startPoint());
    const double lo = std::max(0.0, std::min(a, b));
    const double hi = std::min(length, std::max(a, b));
    if (hi - lo <= tol)
        return false;
    out = LineSeg3d(s.startPoint() + dir * lo, s.startPoint() + dir * hi);
    return true;
}

// Escape stops a long run; the user is told once.
bool roomCaptureEscapePressed(CRoomAnalysis& context)
{
    // The flag in the context stays set once the key was seen down, so later calls answer true
    // without asking the keyboard or printing again, and Run can tell a cancelled run from a
    // finished one.
    if (!context.cancelled && (GetKeyState(kRoomCaptureEscapeKey) & 0x8000) != 0) {
        context.cancelled = true;
        host::editor::acutPrintf(
            "\n%s\n", app::translate("Die Raumerfassung wurde abgebrochen.").GetString());
    }
    return context.cancelled;
}

// Progress of a long run on the command line, in steps of a tenth.
class tRoomCaptureProgress {
public:
    tRoomCaptureProgress(const char* what, std::size_t total) : m_what(what), m_total(total) {}
    void step(std::size_t done)
    {
        // Short runs print nothing, and a total of 0 never reaches the division below.
        if (m_total < 100)
            return;
        // Whole-number division: with 250 contours step 25 gives 1 and prints 10 %, and steps 26
        // to 49 give 1 again and stay silent.
        const int tenth = static_cast<int>(done * 10 / m_total);
        if (tenth <= m_shown)
            return;
        m_shown = tenth;
        host::editor::acutPrintf("\n%s: %d %%", app::translate(m_what).GetString(), tenth * 10);
    }

private:
    const char* m_what;
    std::size_t m_total;
    // The last tenth printed. Starting at 0 means that no line for 0 % appears.
    int m_shown = 0;
};

} // namespace

// The combined list that the contour collection fills as well is dropped here; FindRooms puts
// together its own, because it depends on the storey outlines standing first.
void collectCaptureContourAreas(tCaptureContourAreas& areas)
{
    areas = {};
    std::vector<ObjectId> all;
    building::CContourInput::collectContours(all, areas.storeys, areas.rooms, areas.shafts);
    building::CContourInput::collectRoofContours(areas.roofs);
}

// The whole capture works on one context that lives only for this command. Any result of Run other
// than 1 means a refused or cancelled capture, and the building tree is then left as it is.
void cmdRoomSearch()
{
    CRoomAnalysis context;
    if (context.Run() != 1)
        return;
    // The tree is refilled only if its window could be opened.
    if (DesktopUtils::CreateExpandingWindow("DlgGebaeudeTree"))
        DesktopUtils::UpdateData("DlgGebaeudeTree", 0);
}

// Returns 1 for a finished capture and 0 for one that was refused or stopped. The drawing checks
// come first because they set the unit and tolerance used by all later steps, and because a
// refused drawing must not cost the user the building structure already held.
int CRoomAnalysis::Run()
{
    if (checkDrawing() == 0)
        return 0;
    CWaitCursor wait;
    // Held until the method returns, so it covers the search, the labels and the markers alike.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    // From here on the earlier structure is gone, even if the run is cancelled later.
    building::CGebaeudeStruktur::instance().clearAll();
    // False comes from a contour correction that failed or from Escape. Reports gathered up to
    // then are still shown.
    if (!FindRooms()) {
        UpdateAndShowReportNavigatorDlg(CString(), false);
        return 0;
    }
    findLabels();
    // findLabels hands back no result here, so a stop during it is recognised by the flag alone.
    // Without this test a half-labelled capture would go on to the summary and markers.
    if (cancelled) {
        UpdateAndShowReportNavigatorDlg(CString(), false);
        return 0;
    }
    printSummary();
    CreateMarkers();
    if (warningFlag != 0)
        UpdateAndShowReportNavigatorDlg(CString(), false);
    return 1;
}

// Sets up unit, tolerance, drawing mode and report category, and returns 1 only if the layer
// manager is active and the layer key has a place for the storey. The storey keys read from layers
// later rest on that.
int CRoomAnalysis::checkDrawing()
{
    TARVEXVARS* store = app::vars();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    // drawingUnit is the number of drawing units in a millimetre: 1 for a plan in millimetres,
    // 0.001 for one in metres. Zero, negative, infinite and NaN settings fail the comparison and
    // become 1, so later code may multiply and divide by it freely.
    drawingUnit = unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
    // Points within 5 mm count as equal, whatever the unit of the drawing.
    tolerance = host::geom::Tol(5.0 * drawingUnit, kRoomCaptureVectorTol);
    drawingMode = building::getDrawingMode();
    reportCategory = app::translate("Automatische Erfassung");
    // Reports of an earlier run are removed first, so the list shows the faults of this run only.
    if (auto dict = TvxReportDict::getInstance(host::db::workingDatabase(), true))
        dict->eraseReports(reportCategory, 0);
    if (!FrameworkHelpers::IsLayerMgrActive())
        return 0;
    if (tvxFrameworkManager::instance().isKeyInLayerMask("E"))
        return 1;
    AfxMessageBox(app::translate("Der aktuelle Layerschlüssel enthält kein Kürzel für "
                                 "Geschosse.\nGeschossumrisse, Raum- und Dachkonturen müssen "
                                 "geschossweise auf den Layern liegen."),
                  MB_ICONEXCLAMATION);
    return 0;
}

// Works in a fixed order: load contours, roofs and walls, form sections and storeys from the
// outlines, sort, build the wall grid, correct the contours, then make one room from each room or
// shaft contour that lies in a storey. False means that the caller must not use the partly filled
// lists.
bool CRoomAnalysis::FindRooms()
{
    sections.clear();
    storeys.items.clear();
    rooms.items.clear();
    contours.clear();
    walls.items.clear();
    roofs.clear();

    tCaptureContourAreas areas;
    collectCaptureContourAreas(areas);
    // Storey outlines go first. The counting below relies on it to know which loaded contours are
    // outlines.
    std::vector<ObjectId> all = areas.storeys;
    all.insert(all.end(), areas.rooms.begin(), areas.rooms.end());
    all.insert(all.end(), areas.shafts.begin(), areas.shafts.end());
    contours.reserve(static_cast<std::size_t>(1.2 * static_cast<double>(all.size())));
    storeys.items.reserve(areas.storeys.size());
    rooms.items.reserve(static_cast<std::size_t>(1.2 * static_cast<double>(areas.rooms.size())));

    std::vector<ObjectId> nestedIds;
    building::findInnerContours(areas.storeys, nestedIds);
    std::size_t outlineCount = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        CContour contour;
        if (!contour.load(all[i]))
            continue;
        contours.push_back(std::move(contour));
        // Counts only the outlines that could be loaded, so contours[0] up to outlineCount are
        // exactly these, even when some were skipped.
        if (i < areas.storeys.size())
            ++outlineCount;
    }

    for (ObjectId id : areas.roofs) {
        building::tKonturInfo roof;
        if (!building::readContourArea(roof, id))
            continue;
        // Points closer together than the 5 mm tolerance add nothing to the roof's shape and are
        // taken out before the outline is stored.
        roof.outline.cleanObsoleteKonturPoints(tolerance.equalPoint());
        roofStoreyMap[roof.storeyKey.str()] = -1;
        roofs.push_back(std::move(roof));
    }

    collectWallElements();

    const auto outlinesEnd = contours.begin() + static_cast<std::ptrdiff_t>(outlineCount);
    // Largest outline first: findBuildingSection tests a new outline against those already placed,
    // and in drawing mode 1 it asks whether the new one's points lie inside an older one. A small
    // upper storey is found inside a large ground floor, whereas the reverse test could miss.
    std::stable_sort(contours.begin(), outlinesEnd, [](const CContour& a, const CContour& b) {
        return a.getArea() > b.getArea();
    });
    for (std::size_t i = 0; i < outlineCount; ++i) {
        const CContour& outline = contours[i];
        if (outline.type() != 0)
            continue;
        const int nested =
            std::find(nestedIds.begin(), nestedIds.end(), outline.areaId()) != nestedIds.end() ? 1
                                                                                               : 0;
        // A negative section means the outline could not be placed. It then starts no storey, and
        // room contours lying only in it are reported further down.
        const int section = findBuildingSection(outline);
        if (section >= 0)
            addStoreyOutline(outline, sections[static_cast<std::size_t>(section)], nested);
    }
    // The order by area has served its purpose once the sections are formed; from here on the
    // outlines run from the lowest to the highest.
    std::stable_sort(contours.begin(), outlinesEnd, [](const CContour& a, const CContour& b) {
        if (a.segments().empty() || b.segments().empty())
            return false;
        return roomCaptureFirstZ(a) < roomCaptureFirstZ(b);
    });
    // assignWallsToSegments finds the walls of a storey by binary search on this height, so the
    // list has to stay in this order for as long as contours are matched.
    std::stable_sort(walls.items.begin(), walls.items.end(),
                     [](const tKantenPaar& a, const tKantenPaar& b) {
                         return a.axis.startPoint().z < b.axis.startPoint().z;
                     });

    // The grid stores positions in the wall list, and the contours' segments will do so too.
    // Sorting the walls after this point would make both refer to the wrong walls.
    buildWallGrid();

    if (!correctContours())
        return false;

    std::vector<int> tallRooms;
    tRoomCaptureProgress progress("Räume erfassen", contours.size());
    const std::size_t contourCount = contours.size();
    for (std::size_t i = 0; i < contourCount; ++i) {
        if (roomCaptureEscapePressed(*this))
            return false;
        progress.step(i + 1);
        CContour& contour = contours[i];
        // A contour whose type is still -1 is matched here under the rules for rooms, since only
        // type 0 gets the stricter test for short overlaps.
        assignWallsToSegments(contour);
        if (contour.type() == -1)
            classifyRoomOrShaft(contour, true);
        // Outlines only mark their walls as exterior; they do not become rooms themselves.
        if (contour.type() == 0) {
            markExteriorWalls(contour);
            continue;
        }
        const int s = findStoreyOfContour(contour);
        if (s < 0) {
            report(
                app::translate("Raumkontur befindet sich nicht innerhalb eines Geschossumrisses."),
                1, contour.areaId());
            continue;
        }
        // The position is kept instead of a pointer, because the room list may move in memory as
        // it grows.
        const int r = static_cast<int>(rooms.size());
        rooms.items.emplace_back();
        tRaumInfo& room = rooms.items.back();
        room.contourIndex = static_cast<int>(i);
        // Type 2 is a shaft: it has no temperatures to keep and is left out of the load
        // calculation, but it is listed in its storey like a room.
        if (contour.type() == 2) {
            room.roomData.m_heatingTemp = 0.0;
            room.roomData.m_coolingTemp = 0.0;
            room.roomData.m_notInLoadCalculation = 1;
            room.roomData.m_roomTypeCode = 8;
        }
        computeRoomGeometry(room);
        // The label is read before the height test below, which therefore judges the room data as
        // they stand after the reading.
        if (const ObjectId label = contour.getLabelId(); !label.isNull())
            room.roomData.readFromLabel(label);
        // Only remembered here. The copies for higher storeys are made after the loop, when every
        // room has been given its own storey.
        if (room.roomData.m_deviatingHeight != 0 && room.roomData.m_roomHeight > 0)
            tallRooms.push_back(r);
        storeys[static_cast<std::size_t>(s)].roomIndices.items.push_back(r);
    }
    // Runs before the copies are added, so a room reaching up from below is not compared with the
    // rooms of the upper storey.
    reportOverlappingRooms();
    addTallRoomCopies(tallRooms);
    return true;
}

void CRoomAnalysis::reportOverlappingRooms()
{
    // Two rooms of one storey over the same floor count that floor twice, in areas, volumes and
    // heat loads: each such contour is reported, as the other faults of the plan are. Contours
    // that only touch, or overlap by a sliver of drawing tolerance, do not count.
    const double minimum = 0.01 * (1000.0 * drawingUnit) * (1000.0 * drawingUnit);
    std::vector<tvxFlaecheMitPunkten> pieces;
    for (const tGeschossInfo& storey : storeys.items) {
        const std::vector<int>& indices = storey.roomIndices.items;
        // One mark for each room, set while the pairs are compared and read afterwards, so a room
        // that overlaps three others is still reported once.
        std::vector<char> overlaps(indices.size(), 0);
        for (std::size_t a = 0; a < indices.size(); ++a) {
            const CContour& first = contours[static_cast<std::size_t>(
                rooms[static_cast<std::size_t>(indices[a])].contourIndex)];
            // Starting behind a visits each pair once; the marks are set for both partners.
            for (std::size_t b = a + 1; b < indices.size(); ++b) {
                const CContour& second = contours[static_cast<std::size_t>(
                    rooms[static_cast<std::size_t>(indices[b])].contourIndex)];
                // Cutting two outlines is costly, and most work is saved by first asking whether
                // their boxes meet.
                if (!building::extentsOverlap2d({first.extMin(), first.extMax()},
                                                {second.extMin(), second.extMax()}))
                    continue;
                double area = 0.0;
                tvxFlaechenUtil::booleanOper(first.outline(), second.outline(),
                                             tvxFlaechenUtil::kIntersection, pieces);
                // The pieces are added up before the comparison: two separate overlaps of 0.006 m²
                // make 0.012 m² and are reported.
                for (const tvxFlaecheMitPunkten& piece : pieces)
                    area += piece.getArea(true);
                if (area >= minimum)
                    overlaps[a] = overlaps[b] = 1;
            }
        }
        for (std::size_t a = 0; a < indices.size(); ++a)
            if (overlaps[a] != 0)
                report(app::translate("Raumkontur überschneidet sich mit einer anderen "
                                      "Raumkontur desselben Geschosses."),
                       1,
                       contours[static_cast<std::size_t>(
                                    rooms[static_cast<std::size_t>(indices[a])].contourIndex)]
                           .areaId());
    }
}

// Gives a room that is higher than its storey a second, third or further entry in the storeys it
// reaches into. Each entry has its own contour at that storey's level, matched with the walls
// found there.
void CRoomAnalysis::addTallRoomCopies(const std::vector<int>& tallRooms)
{
    for (int r : tallRooms) {
        // Taken by value, as is the contour below: both lists are extended inside the loop, and a
        // reference into them could be left dangling.
        const tRaumInfo tall = rooms[static_cast<std::size_t>(r)];
        const double height = tall.roomData.m_roomHeight * drawingUnit;
        CContour copy = contours[static_cast<std::size_t>(tall.contourIndex)];
        const double h = outlineElevation(copy.outline());
        for (std::size_t j = 0; j < storeys.size(); ++j) {
            tGeschossInfo& storey = storeys[j];
            const std::vector<int>& held = storey.roomIndices.items;
            // The room's own storey already holds it and must not get it twice.
            if (std::find(held.begin(), held.end(), r) != held.end())
                continue;
            const double o = storeyElevation(storey.storeyKey) * drawingUnit;
            const double d = o - h;
            // The storey floor must lie above the room's floor and below its top, with one
            // millimetre of play at the top. A room from 0 to 6000 mm gets a copy in the storey at
            // 3000, but none in the storey at 6000, where it merely ends, and none at 9000.
            if (!(d > 0.0 && d <= height && std::abs(d - height) > drawingUnit))
                continue;
            // Measured from where the copy lies now, not from the original: after the storey at
            // 3000 it is already up there and needs only the rest of the way to the next one.
            copy.moveBy(Vector3d(0.0, 0.0, o - outlineElevation(copy.outline())));
            const Point3d centre = copy.outline().getCenterPoint(true);
            for (const tUmrissInfo& outline : storey.outlines.items) {
                if (!outline.outline.isPointInside(centre, false, false, false))
                    continue;
                // The copy still carries the walls of the storey below. assignWallsToSegments
                // passes over segments with a key of 0 or more, so without this reset the upper
                // room would keep the lower walls.
                for (tKonturSegment& seg : copy.segments()) {
                    seg.key = -1;
                    seg.flag = true;
                }
                assignWallsToSegments(copy);
                contours.push_back(copy);
                tRaumInfo upper = tall;
                // The copy no longer counts as a room of deviating height. Its other data, areas
                // included, are those of the tall room; only the contour index is its own.
                upper.roomData.m_deviatingHeight = 0;
                upper.contourIndex = static_cast<int>(contours.size()) - 1;
                rooms.items.push_back(std::move(upper));
                storey.roomIndices.items.push_back(static_cast<int>(rooms.size()) - 1);
            }
        }
    }
}

// Gathers the walls, curtain walls and columns of model space first, then those of the external
// references moved by their insertion offset. Everything keyed by wall is emptied beforehand, so
// no entry of an earlier run survives. Returns the number of elements.
int CRoomAnalysis::collectWallElements()
{
    std::vector<ObjectId> xrefs;
    building::collectXrefInserts(xrefs);
    walls.items.clear();
    walls.items.reserve(1000);
    walls.growLength = 5000;
    type2WallIds.clear();
    wallStoreys.clear();
    ownerMap.clear();
    offsetMap.clear();
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    collectWallElementsOf(db->modelSpaceId(), Point3d(0, 0, 0));
    for (ObjectId id : xrefs) {
        Point3d p;
        ObjectId record;
        // A reference that cannot be read is passed over; the rest of the drawing is still
        // captured.
        if (externalReferenceOffset(id, p, record))
            collectWallElementsOf(record, p);
    }
    return static_cast<int>(walls.size());
}

// Appends the elements of one block to the wall list and returns the length of the whole list, not
// the number added. Entities of any other kind, curved curtain walls and members that are not
// vertical are left out.
int CRoomAnalysis::collectWallElementsOf(ObjectId record, const Point3d& offset)
{
    ObjectPtr<host::db::BlockTableRecord> block(record, OpenMode::ForRead);
    if (!block)
        return static_cast<int>(walls.size());
    const std::vector<ObjectId> ids = block->entityIds();
    // The ids are already copied, so the block can be closed before its entities are opened one by
    // one.
    block.close();
    const Vector3d shift = offset.asVector();
    for (ObjectId id : ids) {
        tKantenPaar element;
        element.id = id;
        if (AecDbWall wall; wall.open(id)) {
            element.kind = 0;
            element.width = wall.width();
            element.height = wall.baseHeight();
            // The middle of the wall's body, whichever face or middle its base line follows: the
            // rooms on both sides lie half its width from it (a straight wall; an arced one keeps
            // its base line, its centre arc is asked for where it matters).
            element.axis =
                wall.wallType() == AecDbWall::kStraight ? wall.centerCurve() : wallBaseline(wall);
            // Remembered separately for the last stage of assignWallsToSegments, which tries these
            // walls on segments that found no partner.
            if (wall.wallType() == 2)
                type2WallIds.push_back(id);
        } else if (AecDbCurtainWallLayout curtain; curtain.open(id)) {
            if (curtain.baseCurveType() != AecDbCurtainWallLayout::kStraight)
                continue;
            element.kind = 1;
            // A curtain wall gets a fixed width of 10 mm. Since a match allows 0.7 of the width, a
            // contour side must run within 7 mm of its base line.
            element.width = 10.0 * drawingUnit;
            element.height = curtain.baseHeight();
            element.axis = LineSeg3d(curtain.startPoint(), curtain.endPoint());
        } else if (AecsDbMember member; member.open(id)) {
            const Vector3d along = member.endPoint() - member.startPoint();
            // Only upright members count as columns; beams and braces do not bound a room in plan.
            if (!along.isParallelTo(Vector3d(0, 0, 1)))
                continue;
            element.kind = 2;
            element.axis = LineSeg3d(member.startPoint(), member.endPoint());
            element.height = element.axis.length();
            const host::geom::Extents3d body = member.bodyExtents();
            const double extent = body.maxPoint().x - body.minPoint().x;
            // Without a usable extent the width is 0, and the column test, which asks for a
            // distance smaller than the width, then finds no match.
            element.width = extent > 0.0 ? extent : 0.0;
        } else {
            continue;
        }
        // Brings elements of a reference to their place in this drawing; for model space the shift
        // is zero.
        element.axis =
            LineSeg3d(element.axis.startPoint() + shift, element.axis.endPoint() + shift);
        if (ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead); entity)
            element.storeyKey = building::getStoreyIdFromLayer(CString(entity->layer().c_str()));
        // Each storey key is kept once, ignoring case. A contour is limited to its own storey's
        // walls only if its key appears in this list.
        if (!element.storeyKey.IsEmpty() &&
            std::none_of(wallStoreys.begin(), wallStoreys.end(), [&](const CString& key) {
                return key.CompareNoCase(element.storeyKey) == 0;
            }))
            wallStoreys.push_back(element.storeyKey);
        walls.items.push_back(element);
        offsetMap[id] = offset;
        // The owning block is needed by junctionLinesOf, which lets walls join only within the
        // same block.
        ownerMap[id] = record;
    }
    return static_cast<int>(walls.size());
}

// Returns the index of the section an outline belongs to, opening a new one where needed, or -1 if
// its area cannot be opened or the drawing mode is neither 0 nor 1. The very first outline opens
// section 0 without any test.
int CRoomAnalysis::findBuildingSection(const CContour& outline)
{
    if (sections.empty()) {
        sections.emplace_back();
        return 0;
    }
    tvxDbContourArea area;
    if (!area.open(outline.areaId()))
        return -1;
    const tvxFlaecheMitPunkten shape = area.flaeche();
    // In mode 1 storeys of one section lie over each other in plan. The outline's centre, then the
    // start of each of its sides, is lowered or raised to the level of every placed outline; the
    // first one containing such a point decides.
    if (drawingMode == 1) {
        const Point3d centre = shape.getCenterPoint(true);
        for (std::size_t s = 0; s < sections.size(); ++s) {
            for (int index : sections[s]) {
                for (const tUmrissInfo& other :
                     storeys[static_cast<std::size_t>(index)].outlines.items) {
                    const double z = outlineElevation(other.outline);
                    if (other.outline.isPointInside(roomCaptureAtZ(centre, z), true, true, true))
                        return static_cast<int>(s);
                    for (const tKonturSegment& seg : outline.segments())
                        if (other.outline.isPointInside(roomCaptureAtZ(seg.edge.startPoint(), z),
                                                        true, true, true))
                            return static_cast<int>(s);
                }
            }
        }
        // It lies over none of the placed outlines, so it starts a section of its own.
        sections.emplace_back();
        return static_cast<int>(sections.size()) - 1;
    }
    if (drawingMode != 0)
        return -1;
    if (area.hasRefPoint()) {
        const Point3d ref = area.getRefPoint();
        for (std::size_t s = 0; s < sections.size(); ++s) {
            for (int index : sections[s]) {
                const tGeschossInfo& storey = storeys[static_cast<std::size_t>(index)];
                if (!storey.hasRefPoint())
                    continue;
                tvxFlaecheMitPunkten moved = shape;
                // In mode 0 the storeys lie side by side, and their reference points say how they
                // belong together. With this outline's point at x = 20000 and the storey's at x =
                // 0, the shape is moved by -20000 before the two are intersected.
                moved.transformBy(host::geom::Matrix3d::translation(storey.refPoint - ref));
                for (const tUmrissInfo& other : storey.outlines.items) {
                    std::vector<tvxFlaecheMitPunkten> meet;
                    if (tvxFlaechenUtil::booleanOper(moved, other.outline,
                                                     tvxFlaechenUtil::kIntersection, meet) > 0)
                        return static_cast<int>(s);
                }
            }
        }
    }
    ObjectPtr<host::db::Entity> entity(outline.areaId(), OpenMode::ForRead);
    const CString storeyKey =
        entity ? building::getStoreyIdFromLayer(CString(entity->layer().c_str())) : CString();
    // Nothing could be decided by reference points. If a storey with this key exists already, the
    // outline is taken as the same storey of another section; otherwise, or without a key, it goes
    // to the first section.
    for (const tGeschossInfo& storey : storeys.items)
        if (!storeyKey.IsEmpty() && storey.storeyKey.CompareNoCase(storeyKey) == 0) {
            sections.emplace_back();
            return static_cast<int>(sections.size()) - 1;
        }
    return 0;
}

// Decides by the start point of the contour's first side alone, and returns -1 for a contour
// without sides or one that no storey outline contains.
int CRoomAnalysis::findStoreyOfContour(const CContour& contour) const
{
    if (contour.segments().empty())
        return -1;
    const Point3d start = contour.segments()[0].edge.startPoint();
    const auto covers = [&](std::size_t s) {
        for (const tUmrissInfo& outline : storeys[s].outlines.items)
            if (std::abs(outlineElevation(outline.outline) - start.z) <= 10.0 * drawingUnit &&
                roomCaptureNearExtents(outline.outline, start, drawingUnit) &&
                outline.outline.isPointInside(start, true, false, true))
                return true;
        return false;
    };
    // Side by side every storey's floor is at 0, and a storey drawn over another has its outline
    // at the same place: the contour's layers name its storey. An architect's plan whose layers
    // name none is still placed by where its contours lie.
    if (drawingMode == 0 && !contour.storeyKey().IsEmpty())
        for (std::size_t s = 0; s < storeys.size(); ++s)
            if (storeys[s].storeyKey.CompareNoCase(contour.storeyKey()) == 0 && covers(s))
                return static_cast<int>(s);
    for (std::size_t s = 0; s < storeys.size(); ++s)
        if (covers(s))
            return static_cast<int>(s);
    return -1;
}

// Gives the first list position with this id, or -1. The position holds only as long as the wall
// list is neither sorted nor refilled.
int CRoomAnalysis::findWallElement(ObjectId id) const
{
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (walls[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Writes into each segment's key the list position of the wall running along it; a negative key
// means none yet. The first pass compares segments with nearby parallel walls and columns,
// splitting a segment where a wall covers only part of it. The second fills the gaps from
// neighbouring segments and from the walls in type2WallIds. The wall list must be sorted by height
// before the call.
void CRoomAnalysis::assignWallsToSegments(CContour& contour)
{
    std::vector<tKonturSegment>& segs = contour.segments();
    if (segs.empty())
        return;
    const double b = segs[0].edge.startPoint().z;
    const double eq = tolerance.equalPoint();
    const bool storeyOutline = contour.type() == 0;
    // The walls of the contour's storey: those standing on its floor, and those standing higher
    // within it (on a slab or a raised floor) as well.
    const tWallBand band = storeyWallBand(b, drawingUnit, eq);
    // The walls are sorted by the height of their axis: those of the contour's storey are one
    // stretch of the list. With the plan grid only the walls near a segment are looked at, in
    // list order all the same.
    const auto lower =
        std::lower_bound(walls.items.begin(), walls.items.end(), band.from,
                         [](const tKantenPaar& e, double z) { return e.axis.startPoint().z < z; });
    const auto upper =
        std::lower_bound(lower, walls.items.end(), band.to,
                         [](const tKantenPaar& e, double z) { return e.axis.startPoint().z < z; });
    const int first = static_cast<int>(lower - walls.items.begin());
    const int last = static_cast<int>(upper - walls.items.begin());
    // Side by side every storey's floor is at 0, and a storey drawn over another has its walls on
    // the same axes: a room's sides are matched with its own storey's walls where that storey
    // has any. Walls on layers naming no storey (an architect's plan) bound every storey's rooms.
    const CString& own = contour.storeyKey();
    const bool ownWallsOnly =
        drawingMode == 0 && !own.IsEmpty() &&
        std::any_of(wallStoreys.begin(), wallStoreys.end(),
                    [&](const CString& key) { return key.CompareNoCase(own) == 0; });
    const auto ofOtherStorey = [&](const tKantenPaar& e) {
        return ownWallsOnly && !e.storeyKey.IsEmpty() && e.storeyKey.CompareNoCase(own) != 0;
    };
    // True only for a grid completed for a list of this length; otherwise the walls of the height
    // range are tried one after another.
    const bool gridded = m_wallGridCount == walls.size();
    std::vector<int> candidates;
    const auto wallsFor = [&](const LineSeg3d& s) {
        candidates.clear();
        if (gridded) {
            // No extra reach is needed, because each wall was entered into the grid with its own
            // reach round it.
            wallsNear(s, 0.0, candidates);
            // The grid knows nothing of heights, so walls outside the storey's stretch of the list
            // are removed here.
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](int k) { return k < first || k >= last; }),
                             candidates.end());
        } else {
            for (int k = first; k < last; ++k)
                candidates.push_back(k);
        }
    };

    // A segment is visited again while a split piece of it waits; a wall is taken at most once
    // per segment index, so every visit takes a new wall and the walk ends.
    for (std::size_t i = 0; i < segs.size(); ++i) {
        std::set<int> taken;
        bool again = true;
        while (again && segs[i].key < 0) {
            again = false;
            wallsFor(segs[i].edge);
            for (int k : candidates) {
                const tKantenPaar& e = walls[static_cast<std::size_t>(k)];
                if (!band.holds(e.axis.startPoint().z) || taken.count(k) != 0 || ofOtherStorey(e))
                    continue;
                // A copy, since matchSegment can change the segment list while the old extent is
                // still in use.
                const LineSeg3d s = segs[i].edge;
                // Compared in plan, at the contour's level.
                const LineSeg3d axis(roomCaptureAtZ(e.axis.startPoint(), b),
                                     roomCaptureAtZ(e.axis.endPoint(), b));
                if (s.line().isParallelTo(axis.line(), tolerance)) {
                    // A contour usually follows the face of a wall, half a width from its axis.
                    // For a 240 mm wall that is 120 mm, well within the limit of 168 mm.
                    if (!(s.line().distanceTo(axis.startPoint()) < 0.7 * e.width) ||
                        !segmentsOverlap(s, axis, eq))
                        continue;
                    LineSeg3d o;
                    if (!roomCaptureOverlapOn(s, axis, eq, o))
                        continue;
                    // A storey outline ignores short contacts, such as the end of a wall meeting
                    // it: 150 mm on a side of 1000 mm is 0.15 and fails, while 150 mm on a side of
                    // 400 mm is 0.375 and passes. Room contours take any overlap above the
                    // tolerance.
                    if (!(!storeyOutline || o.length() >= 201.0 * drawingUnit ||
                          o.length() / s.length() >= 0.3))
                        continue;
                    taken.insert(k);
                    contour.matchSegment(static_cast<int>(i), o,
                                         std::max(201.0 * drawingUnit, e.width), k, tolerance);
                    // The flag tells whether segment i has to be looked at once more after the
                    // match. The walk then starts over with fresh candidates for its new extent.
                    again = segs[i].flag;
                    break;
                }
                if (e.kind == 2 && s.distanceTo(axis.startPoint()) < e.width) {
                    const Vector3d dir = s.direction();
                    const Point3d c = roomCaptureAtZ(e.axis.startPoint(), s.startPoint().z);
                    // A column has no length in plan, so a piece as long as its width, centred on
                    // it and running along the segment, stands in for its side. A column beyond
                    // the segment's end thus finds no overlap.
                    const LineSeg3d piece(c - dir * (e.width / 2.0), c + dir * (e.width / 2.0));
                    if (segmentsOverlap(piece, s, eq)) {
                        contour.setSegmentFlags(static_cast<int>(i), false, k);
                        break;
                    }
                }
            }
        }
    }

    const std::size_t n = segs.size();
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].key >= 0)
            continue;
        // The contour is closed: the neighbour before the first segment is the last one, and the
        // one after the last is the first.
        const std::size_t prev = i == 0 ? segs.size() - 1 : i - 1;
        const std::size_t next = i + 1 == segs.size() ? 0 : i + 1;
        // A side that runs on in the direction of its neighbour is treated as part of the same
        // wall and takes over its key.
        if (n > 1 && segs[prev].edge.line().isParallelTo(segs[i].edge.line())) {
            segs[i].key = segs[prev].key;
            continue;
        }
        if (n > 1 && segs[next].edge.line().isParallelTo(segs[i].edge.line())) {
            segs[i].key = segs[next].key;
            continue;
        }
        for (ObjectId wallId : type2WallIds) {
            AecDbWall wall;
            if (!wall.open(wallId))
                continue;
            if (const int k = findWallElement(wallId);
                k >= 0 && ofOtherStorey(walls[static_cast<std::size_t>(k)]))
                continue;
            const LineSeg3d centre = wallCentreLine(wall);
            std::size_t f = segs.size();
            // Looks along the run of unassigned segments from i on and keeps the last one whose
            // midpoint lies close to the wall's centre line. f remains at segs.size() if there is
            // none.
            for (std::size_t j = i; j < segs.size() && (j == i || segs[j].key < 0); ++j)
                if (centre.distanceTo(segs[j].edge.midPoint()) < wall.width())
                    f = j;
            if (f == segs.size())
                continue;
            segs[i].key = findWallElement(wallId);
            // Several short sides along one such wall become a single segment. If i is 4 and f is
            // 7, segment 4 is stretched to the end of 7, and then 7, 6 and 5 are removed; going
            // backwards keeps the positions still to be removed valid.
            if (f > i) {
                contour.setSegment(static_cast<int>(i), segs[i].edge.startPoint(),
                                   segs[f].edge.endPoint());
                for (std::size_t j = f; j > i; --j)
                    contour.removeSegment(static_cast<int>(j));
            }
            break;
        }
    }
}

// Enters each wall into every plan cell its surroundings touch, so a segment need only be compared
// with walls close by. It has to run after the walls are sorted, and again whenever the list
// changes.
void CRoomAnalysis::buildWallGrid()
{
    m_wallGrid.clear();
    m_junctionLines.clear();
    // No list has this length, so every early return below leaves the grid marked as unusable, and
    // assignWallsToSegments goes through the plain list.
    m_wallGridCount = static_cast<std::size_t>(-1);
    m_wallGridReach = host::geom::Tol::global().equalPoint();
    // Cells of 5 m: a room's side touches a few of them, a wall lies in the cells along it.
    m_wallGridCell = 5000.0 * drawingUnit;
    if (!(m_wallGridCell > 0.0))
        return;
    for (std::size_t k = 0; k < walls.size(); ++k) {
        const tKantenPaar& e = walls[k];
        // A wall reaches a segment up to 0.7 of its width away, a column up to its width.
        const double reach = std::max(e.width, 0.0) + tolerance.equalPoint();
        if (e.kind == 0) {
            // Walls join within their cleanup radius: the junction search reaches that far.
            AecDbWall wall;
            if (wall.open(e.id))
                m_wallGridReach =
                    std::max({m_wallGridReach, wall.cleanupRadiusAt(0), wall.cleanupRadiusAt(1)});
        }
        const Point3d& p = e.axis.startPoint();
        const Point3d& q = e.axis.endPoint();
        // A wall over a very large stretch (or with broken coordinates) is not gridded: the
        // segment walk then takes the plain list.
        const auto cells = roomCaptureCells(p, q, reach, m_wallGridCell);
        if (!cells) {
            m_wallGrid.clear();
            return;
        }
        // The box round the wall is entered, not just its line. A 240 mm wall from (0, 0) to
        // (12000, 0) in millimetres has a reach of 245, which gives x cells -1 to 2 and y cells -1
        // to 0, eight in all.
        for (long long x = cells->x0; x <= cells->x1; ++x)
            for (long long y = cells->y0; y <= cells->y1; ++y)
                m_wallGrid[roomCaptureCellKey(x, y)].push_back(static_cast<int>(k));
    }
    // Set last, so an equal count vouches for a grid that was filled to the end.
    m_wallGridCount = walls.size();
}

std::vector<LineSeg3d> CRoomAnalysis::junctionLinesOf(int key) const
{
    // The walls joining this one in its middle, as the host's connection query finds them (an
    // end of the other wall within its cleanup radius of this wall's cleanup line, between its
    // ends and at none of them), looked for among the walls of the grid near this one.
    std::vector<LineSeg3d> lines;
    const tKantenPaar& element = walls[static_cast<std::size_t>(key)];
    AecDbWall wall;
    // Only straight walls that take part in the host's cleanup have such joints; for anything else
    // the list stays empty.
    if (element.kind != 0 || !wall.open(element.id) || wall.wallType() != AecDbWall::kStraight ||
        wall.dontCleanup())
        return lines;
    const auto plan = [](Point3d p) {
        p.z = 0.0;
        return p;
    };
    const double eps = host::geom::Tol::global().equalPoint();
    const LineSeg3d here(plan(wall.cleanupLine().startPoint()),
                         plan(wall.cleanupLine().endPoint()));
    const Point3d hereEnds[2] = {here.startPoint(), here.endPoint()};
    const auto owner = ownerMap.find(element.id);
    std::vector<int> near;
    // The grid entries allow for a wall's width but not for cleanup radii, so the search is
    // widened by the largest radius met while the grid was built.
    wallsNear(element.axis, m_wallGridReach, near);
    // Runs backwards, so the lines come out in falling order of the walls' list positions.
    for (auto k = near.rbegin(); k != near.rend(); ++k) {
        const tKantenPaar& candidate = walls[static_cast<std::size_t>(*k)];
        if (*k == key || candidate.kind != 0)
            continue;
        const auto candidateOwner = ownerMap.find(candidate.id);
        // A wall of a reference does not join a wall of the drawing itself, even if they touch.
        if (owner != ownerMap.end() && candidateOwner != ownerMap.end() &&
            owner->second != candidateOwner->second)
            continue;
        AecDbWall other;
        if (!other.open(candidate.id) || other.dontCleanup() ||
            other.cleanupGroupDefId() != wall.cleanupGroupDefId())
            continue;
        const LineSeg3d there(plan(other.cleanupLine().startPoint()),
                              plan(other.cleanupLine().endPoint()));
        const Point3d thereEnds[2] = {there.startPoint(), there.endPoint()};
        for (int b = 0; b < 2; ++b) {
            const double rb = std::max(other.cleanupRadiusAt(b), eps);
            bool atEnd = false;
            // An end that meets an end of this wall forms a corner, not a joint in the middle, and
            // is ruled out here with the largest of the radii involved.
            for (int a = 0; a < 2; ++a)
                if (hereEnds[a].distanceTo(thereEnds[b]) <=
                    std::max(std::max(wall.cleanupRadiusAt(a), eps), rb))
                    atEnd = true;
            if (atEnd || here.length() <= 0.0)
                continue;
            const double t = here.paramOf(thereEnds[b]);
            const double slack = eps / here.length();
            // The slack turns the point tolerance into a share of the wall's length and keeps both
            // ends out. On a 4000 mm wall, another wall ending beside the middle, 100 mm off, with
            // a radius of 150 mm has t = 0.5 and is accepted, provided the radii at this wall's
            // ends do not reach it.
            if (t > slack && t < 1.0 - slack && here.distanceTo(thereEnds[b]) <= rb)
                lines.push_back(wallCentreLine(other));
        }
    }
    return lines;
}

// Appends to the list passed in and then sorts and thins out the whole of it, so callers hand over
// an empty one. A segment too large for the grid gets every wall.
void CRoomAnalysis::wallsNear(const LineSeg3d& segment, double reach,
                              std::vector<int>& indices) const
{
    const Point3d& p = segment.startPoint();
    const Point3d& q = segment.endPoint();
    const auto cells = roomCaptureCells(p, q, reach, m_wallGridCell);
    if (!cells) {
        for (int k = 0; k < static_cast<int>(walls.size()); ++k)
            indices.push_back(k);
        return;
    }
    for (long long x = cells->x0; x <= cells->x1; ++x)
        for (long long y = cells->y0; y <= cells->y1; ++y)
            if (const auto found = m_wallGrid.find(roomCaptureCellKey(x, y));
                found != m_wallGrid.end())
                indices.insert(indices.end(), found->second.begin(), found->second.end());
    // A long wall is found once in each cell it shares with the segment. Sorting removes the
    // repeats and also restores the order by height, so the result does not depend on the order in
    // which cells are visited.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
}

// Takes the result of assignWallsToSegments for a storey outline: the walls found along it are the
// outer ones. Segments without a wall are passed over.
void CRoomAnalysis::markExteriorWalls(const CContour& outline)
{
    for (const tKonturSegment& seg : outline.segments())
        if (seg.key >= 0 && static_cast<std::size_t>(seg.key) < walls.size())
            walls[static_cast<std::size_t>(seg.key)].exterior = 1;
}

void CRoomAnalysis::printSummary() const
{
    // Until the building records take the rooms over, the command line says what was found.
    int found = 0;
    for (const std::vector<int>& section : sections)
        for (int s : section) {
            const tGeschossInfo& storey = storeys[static_cast<std::size_t>(s)];
            host::editor::acutPrintf("\n%s:", storey.name.GetString());
            for (int r : storey.roomIndices.items) {
                const tRaumInfo& room = rooms[static_cast<std::size_t>(r)];
                if (room.contourIndex < 0)
                    continue;
                const CContour& contour = contours[static_cast<std::size_t>(room.contourIndex)];
                // A set, because several sides of a room can lie on the same wall, which is then
                // counted once.
                std::set<int> assigned;
                for (const tKonturSegment& seg : contour.segments())
                    if (seg.key >= 0)
                        assigned.insert(seg.key);
                // Drawing units in a square metre: 1000000 for a plan in millimetres, 1 for one in
                // metres.
                const double m2 = 1e6 * drawingUnit * drawingUnit;
                host::editor::acutPrintf("\n  %s: %.2f m² netto, %.2f m² brutto, %d Wände%s",
                                         room.roomData.m_roomName.GetString(),
                                         room.netFloorArea / m2, room.grossFloorArea / m2,
                                         static_cast<int>(assigned.size()),
                                         contour.type() == 2 ? " (Schacht)" : "");
                // Rooms copied into further storeys are entries of those storeys and are counted
                // there again.
                ++found;
            }
        }
    host::editor::acutPrintf("\n%s %d\n", app::translate("Erfasste Räume:").GetString(), found);
}

// Finds where a reference is inserted and which block holds its content. If the reference cannot
// be opened, it returns false and leaves both results untouched.
bool externalReferenceOffset(ObjectId reference, Point3d& offset, ObjectId& record)
{
    ObjectPtr<host::db::BlockReference> ref(reference, OpenMode::ForRead);
    if (!ref)
        return false;
    offset = ref->position();
    const Vector3d t = ref->blockTransform().translationPart();
    // Where the transform's shift differs from the insertion point, its x and y are added on top;
    // the height stays that of the insertion point.
    if (!(offset == Point3d(t.x, t.y, t.z)))
        offset = offset + Vector3d(t.x, t.y, 0.0);
    record = ref->blockTableRecord();
    return true;
}

} // namespace housedesk::rooms
