// TRASSE: the route drawer that draws the lines of a route definition in parallel along a
// picked path, with its drawing list, its preview and its input loop.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace plantools::connect::Trasse {

// One line of the bundle being drawn.
struct tTraceItem {
    double offset = 0.0;  // from the picked path (drawing units)
    double chamfer = 0.0; // drawing units
    int colour = 1;
    host::db::ObjectId sourceLine; // the existing line the item continues, if any
    host::db::ObjectId layer;
    CString linetype = "Continuous";
    int lineweight = 25;
};

// The drawing list, kept between runs and rebuilt by every TRASSE.
std::vector<tTraceItem>& traceItems();
void clearTraceItems();
// Appends an item `step` beyond the last one (the first item lies at `step`); its index.
int addTraceItem(double step, int colour, host::db::ObjectId layer, const CString& linetype,
                 int lineweight, double chamfer);

// A preview line: where it is drawn and whether it shows.
struct PreviewLine {
    host::geom::Point3d start;
    host::geom::Point3d end{1.0, 1.0, 1.0};
    int colour = 7;
    bool visible = false;
};
// The preview of the running drawer per line: the current segment, the chamfer at the last
// corner and the previous segment.
struct TracePreview {
    std::vector<PreviewLine> current;
    std::vector<PreviewLine> chamfer;
    std::vector<PreviewLine> previous;
};
const TracePreview& tracePreview();

class CPointHook;

class CTraceDrawer {
public:
    CTraceDrawer();
    ~CTraceDrawer();
    CTraceDrawer(const CTraceDrawer&) = delete;
    CTraceDrawer& operator=(const CTraceDrawer&) = delete;

    // The input loop: start point, then one point per segment and keywords until the end.
    void drawRoute();

    // The lines for a path from P to x (world), shown in the preview.
    void updatePreview(const host::geom::Point3d& x);
    // Fixes the segment from P to G.
    void commitSegment();
    // Takes over the bundle of route lines at d (world): +1 continue it from its end, -1 branch
    // off it, 0 none.
    int pickUpExistingRoute(const host::geom::Point3d& d);
    int addItemFromLine(host::db::ObjectId source, double step, const CString& mediumKey);

    // True when a change of level must be refused; `angle` the turn it would need.
    bool checkLevelChange(double& angle);

private:
    struct Snapshot {
        host::geom::Point3d w, p, p0;
        host::geom::Vector3d s, n;
    };

    void updatePlaneFromUcs();
    void rotateUcsZ(double degrees);
    void rotateUcsY(double degrees);
    void setSlopeAngle(double degrees);
    void moveUcsOrigin(const host::geom::Point3d& worldPoint);
    void setUcsThreePoints(const host::geom::Point3d& origin, const host::geom::Point3d& x,
                           const host::geom::Point3d& y);
    void installPointHook();
    void removePointHook();

    host::db::ObjectId addLine(const host::geom::Point3d& a, const host::geom::Point3d& b,
                               const tTraceItem& item);
    void finishRoute();
    bool handleKeyword(const CString& keyWord);
    void takeBack();
    bool fixed() const { return !m_stack.empty(); }

    // The drawer's plane: the user coordinate system's origin, axes and normal.
    host::geom::Point3d m_origin;
    host::geom::Vector3d m_xAxis, m_yAxis, m_normal;
    host::geom::Vector3d m_s, m_n, m_o;
    host::geom::Point3d m_p, m_p0, m_w, m_g;
    host::geom::Point3d m_lastCorner;
    host::geom::Tol m_tol;
    double m_unit = 1.0;
    bool m_is3D = false;
    bool m_layerManager = false;
    bool m_tilted = false;
    int m_pickUp = 0;
    int m_lineCount = 0;
    double m_slope = 0.0; // S, degrees
    double m_slopePercent = 0.0;
    bool m_orthoByHeight = false;
    int m_orthoBefore = 0;
    std::vector<host::geom::LineSeg3d> m_cur, m_prev;
    std::vector<Snapshot> m_stack;
    std::vector<std::vector<host::geom::LineSeg3d>> m_prevStack;
    std::unique_ptr<CPointHook> m_hook;
    bool m_hookInstalled = false;
};

// Runs one drawer on the drawing list.
void runRouteDrawing();
// The TRASSE command.
void routeCommand();

} // namespace plantools::connect::Trasse
