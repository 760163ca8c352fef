// What a wall generation run could not make as the contours say: contours of one storey that
// overlap, and stretches of a storey outline that no room or shaft edge faces, so that no outer
// wall stands there. They go to the report navigator, as the room capture's findings do.
#include "housedesk/rooms/WallGenerator.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/frame3d/TvxReportDict.h"
#include "platform/host/db/Database.h"

#include <vector>

namespace housedesk::rooms {

using building::CContour;
using building::tKonturSegment;
using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// The report category of the runs; each run replaces the reports of the one before.
CString wallReportCategory()
{
    return app::translate("Wände generieren");
}

// The contour as a planner names it: "Schacht", or "Raum" with the number and name its label
// gives.
CString wallReportContourName(const CContour& contour)
{
    switch (contour.type()) {
    case 0:
        return app::translate("Geschossumriss");
    case 2:
        return app::translate("Schacht");
    case 1: {
        building::CRoomData data;
        const ObjectId label = contour.getLabelId();
        CString text = app::translate("Raum");
        if (!label.isNull() && data.readFromLabel(label)) {
            CString shown = data.m_roomNumber;
            if (!data.m_roomName.IsEmpty())
                shown = shown.IsEmpty() ? data.m_roomName : shown + " " + data.m_roomName;
            if (!shown.IsEmpty())
                text += " \"" + shown + "\"";
        }
        return text;
    }
    default:
        return app::translate("Kontur");
    }
}

} // namespace

void CWallGenerator::report(const CString& text, ObjectId id, const Point3d& at)
{
    m_reports.push_back({text, id, at});
}

void CWallGenerator::publishReports()
{
    // A drawing without reports gets its report dictionary only when there is something to say.
    auto dict = TvxReportDict::getInstance(host::db::workingDatabase(), !m_reports.empty());
    if (!dict)
        return;
    const CString category = wallReportCategory();
    dict->eraseReports(category);
    int added = 0;
    for (const tWallReport& r : m_reports)
        if (dict->addReport(category, r.text, 1, r.id, ObjectId(), r.at))
            ++added;
    dict.reset();
    if (added > 0)
        UpdateAndShowReportNavigatorDlg(CString(), true);
}

void CWallGenerator::reportOverlappingContours()
{
    // Rooms and shafts of one storey that share more than a sliver of floor (as the room capture
    // counts it): no wall is made between them where one lies in the other.
    const double minimum = 0.01 * (1000.0 * m_unit) * (1000.0 * m_unit);
    std::vector<tvxFlaecheMitPunkten> pieces;
    for (std::size_t a = 0; a < m_contours.size(); ++a) {
        const CContour& first = m_contours[a];
        // Copies of rooms reaching into the storeys above have no area of their own.
        if (first.type() == 0 || first.areaId().isNull() || first.segments().empty())
            continue;
        for (std::size_t b = a + 1; b < m_contours.size(); ++b) {
            const CContour& second = m_contours[b];
            if (second.type() == 0 || second.areaId().isNull() || second.segments().empty())
                continue;
            if (first.storeyKey().CompareNoCase(second.storeyKey()) != 0 ||
                !building::extentsOverlap2d({first.extMin(), first.extMax()},
                                            {second.extMin(), second.extMax()}))
                continue;
            pieces.clear();
            tvxFlaechenUtil::booleanOper(first.outline(), second.outline(),
                                         tvxFlaechenUtil::kIntersection, pieces);
            double area = 0.0;
            const tvxFlaecheMitPunkten* largest = nullptr;
            for (const tvxFlaecheMitPunkten& piece : pieces) {
                const double pieceArea = piece.getArea(true);
                area += pieceArea;
                if (!largest || pieceArea > largest->getArea(true))
                    largest = &piece;
            }
            if (area < minimum || !largest)
                continue;
            // The overlap's centre, or a point inside it where the centre lies outside.
            Point3d at = largest->getCenterPoint(true);
            if (!largest->isPointInside(at, true, false, true))
                (void)largest->getPointInFlaeche(at);
            CString text;
            text.Format(app::translate("%s überschneidet %s: zwischen den beiden Konturen "
                                       "entsteht keine Wand.")
                            .GetString(),
                        wallReportContourName(first).GetString(),
                        wallReportContourName(second).GetString());
            report(text, first.areaId(), at);
        }
    }
}

void CWallGenerator::reportOpenOutlineEdges()
{
    // An outline edge that kept no wall after the pairing has no room or shaft edge facing it
    // within the largest wall width: the outer wall is missing there.
    const double shortest = 51.0 * m_unit;
    for (const CContour& contour : m_contours) {
        if (contour.type() != 0)
            continue;
        for (const tKonturSegment& segment : contour.segments()) {
            if (segment.key >= 0 || segment.edge.length() <= shortest)
                continue;
            const Point3d& from = segment.edge.startPoint();
            const Point3d& to = segment.edge.endPoint();
            CString text;
            text.Format(app::translate("Am Geschossumriss entsteht von %.0f,%.0f bis %.0f,%.0f "
                                       "keine Wand: keine Raum- oder Schachtkante liegt ihm in "
                                       "Wandstärke gegenüber.")
                            .GetString(),
                        from.x, from.y, to.x, to.y);
            report(text, contour.areaId(), segment.edge.midPoint());
        }
    }
}

} // namespace housedesk::rooms
