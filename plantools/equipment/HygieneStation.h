// The hygiene station in the drawing: placed with its sensors and connected to the user's pipes,
// tied to its sensors by a cable label or control lines, and removed again as a whole with the
// pipes given back their former course.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "plantools/equipment/HygieneTree.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <functional>
#include <vector>

class CWnd;
class CConnEngine;

namespace HygieneStation {

// One step of a placement: connect the station's point `index`, or insert the sensor `index` of
// the sensor list.
struct PlacementStep {
    bool connect = false;
    int index = 0;
    bool operator==(const PlacementStep&) const = default;
};
// The order of the steps: each point in turn, followed by the sensors whose number is that
// point's index; without points every sensor at once.
std::vector<PlacementStep> placementOrder(int pointCount, const HA::SENSORDATAS& sensors);

// The first of "A0" … "Z9" that no text of the list is; "A0" with `exhausted` set when all 260
// are taken.
CString firstFreeCableLabel(const std::vector<CString>& taken, bool& exhausted);
// The same with the labels in use told by the test.
CString firstCableLabelNotTaken(const std::function<bool(const CString&)>& taken, bool& exhausted);

} // namespace HygieneStation

class CHygieneStationPlacer {
public:
    // `dialog` gets the focus back after each action; `connection` ties the sensors to the
    // station: 0 not at all, 1 by a cable label, 2 by control lines (scheme drawings only).
    CHygieneStationPlacer(CWnd* dialog, int connection);

    // Places the station of the drawing with its sensors. The station's id; null when nothing
    // was placed or the user chose to delete it after a cancel.
    host::db::ObjectId placeStation(const CString& drawing, const HA::SENSORDATAS& sensors);

    // Asks for a station and removes it.
    void pickAndDeleteStation();
    // Removes the station with every object drawn with it; the pipes get their course back.
    void deleteStation(host::db::ObjectId station);
    // Joins the two parts of the pipe the sensor sat in; whether anything changed.
    bool rejoinPipe(host::db::ObjectId sensor, std::vector<host::db::ObjectId> pipes);

    // The sensor turned to run along the pipe segment under its insertion point.
    bool alignSensorToPipe(host::db::ObjectId sensor, host::db::ObjectId pipe);
    bool setCableLabel(host::db::ObjectId block, const CString& text);
    // The first cable label no placed station carries; said on the command line when all are
    // taken.
    CString nextCableLabel();
    // No block reference, and on a layer of a real medium.
    static bool isPipeLine(host::db::ObjectId entity);
    // Replaces the polyline in the created objects by lines of its straight segments.
    bool explodeToLines(host::db::ObjectId polyline);
    // Whether a connection may go to the box; `kind` 0 for a line, 1 for a polyline found at a
    // used connection of it, `circulation` such a polyline of the circulation.
    bool checkConnectorBox(host::db::ObjectId box, int& kind, host::db::ObjectId& circulation);
    // Connects the station's point to a picked connector box; a circulation line that took the
    // box's point is led on from the station and goes only once it is. False when the box has
    // no point for it or the connection failed.
    bool connectToBox(const ConnTypes::tAttrData& point, host::db::ObjectId box);
    // Connects the station's point to a picked polyline at the picked point; in a scheme a line
    // that runs past the point is looped through the point's box instead. False when nothing
    // was connected.
    bool connectToPolyline(const ConnTypes::tAttrData& point, host::db::ObjectId polyline,
                           const host::geom::Point3d& picked);
    bool drawControlLine(host::db::ObjectId station, host::db::ObjectId sensor,
                         const HA::SENSORDATA& record, int& stationPoint);

    const std::vector<host::db::ObjectId>& createdObjects() const { return m_created; }

private:
    bool connectPoint(host::db::ObjectId station, const ConnTypes::tAttrData& point);
    bool connectToLine(host::db::ObjectId station, const ConnTypes::tAttrData& point,
                       host::db::ObjectId line, const host::geom::Point3d& picked);
    // Leads the circulation line that left the box on from the station's new connection to the
    // blocks at its ends; false when one of them could not be connected.
    bool rerouteCirculation(const ConnTypes::tAttrData& point, host::db::ObjectId box,
                            host::db::ObjectId circulation);
    // The line drawn from the point to the nearest free point of the block; null when none.
    host::db::ObjectId connectToBlock(const ConnTypes::tAttrData& point, host::db::ObjectId block,
                                      host::db::ObjectId layer);
    // In a scheme: the line that runs past the point is replaced by lines from the blocks at its
    // ends to the point's box, at the line's height; the line goes once they are drawn.
    bool loopThroughSchemeLine(const ConnTypes::tAttrData& point, host::db::ObjectId polyline,
                               const host::geom::Extents3d& extents);
    bool connect3dPolyline(const ConnTypes::tAttrData& point, host::db::ObjectId polyline,
                           const host::geom::Point3d& picked);
    int insertSensor(host::db::ObjectId station, const HA::SENSORDATA& sensor);
    void takeEngineCreated();
    // Erases what was drawn since the created list had `mark` objects.
    void dropCreatedSince(std::size_t mark);
    void finish(host::db::ObjectId station);

    CWnd* m_dialog;
    int m_connection;
    CConnEngine* m_engine;
    std::vector<host::db::ObjectId> m_created;
    std::vector<host::db::ObjectId> m_pipes;
    // The pipes a connection led through the station, in pairs: the pipe and its piece behind
    // the gap.
    std::vector<host::db::ObjectId> m_splitPieces;
    ConnTypes::AttrArray m_controlPoints;
    CString m_label;
    CString m_sensorLayer;
    host::db::ObjectId m_controlLayer;
    double m_unit = 1.0;
    double m_scale = 1.0;
    double m_sensorScale = 1.0;
    int m_drawingType = 0;
    int m_lastSensorNumber = -2;
    int m_stationPoint = -1;
};
