// The line commands 3DLINIE, LLINIE, ULINIE and LINIENAUSRICHTEN, and the point inputs they share
// with the pipe-line and symbol-pair commands.
#pragma once

#include "platform/cadkitarx/ADS_BASECLASS.h"
#include "platform/host/db/Ads.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <memory>

class RESBUFCLASS;

namespace plantools::connect {

// Command handlers.
void line3dCommand();     // 3DLINIE
void lLineCommand();      // LLINIE
void uLineCommand();      // ULINIE
void alignLinesCommand(); // LINIENAUSRICHTEN

// The interactive line input: segments from a start point through the points given, with
// vertical drawing planes, angles, height changes and taking back. With `takeLayer` the layer of
// a line or polyline at the start point becomes `layer` and "CLAYER". The drawing plane lies at
// the construction height when `is3D`. True when at least one segment was drawn.
bool inputLinePoints(bool takeLayer, CString& layer, bool is3D);
// Where the last line input started and ended (world coordinates).
host::geom::Point3d lastLineInputStart();
host::geom::Point3d lastLineInputEnd();
// Whether the last line input got its start point (false when its first prompt was cancelled).
bool lastLineInputStarted();

// The UCS moved to the point (world coordinates); mode 1 turns it by 90° about its X axis, mode
// 2 about its Y axis; a non-zero angle (degrees) turns it about Z.
void moveUcsToPoint(const host::geom::Point3d& point, int mode, double angle);
// A line between two user-coordinate points, for LINECLASS::Make (which adds it to the drawing
// in world coordinates).
std::unique_ptr<LINECLASS> makeLineFromUcsPoints(const host::geom::Point3d& a,
                                                 const host::geom::Point3d& b);

// The L and U drags from the given user-coordinate points; the lines are drawn with "._LINE", or
// "._PLINE" with `polyline`. RTNORM when drawn, -5001 when the drag was not answered with a point.
int drawLLine(const host::geom::Point3d& first, bool polyline);
int drawULine(const host::geom::Point3d& p1, const host::geom::Point3d& p2, bool polyline);

// Vertices from `start` towards `end`, with ortho and snap angle, appended to the list as code
// 10 groups (start first, end last). `flat` puts every vertex at z 0. RTNORM when ended with
// Enter; -5002 (nothing appended beyond what was given) on cancel.
int inputVertexPoints(const host::geom::Point3d& start, const host::geom::Point3d& end,
                      RESBUFCLASS& points, bool flat);

// Points between the current user coordinate system and the world, and into the host's form.
host::geom::Point3d ucsToWorldPoint(const host::geom::Point3d& ucs);
host::geom::Point3d worldToUcsPoint(const host::geom::Point3d& world);
void toAdsPoint(const host::geom::Point3d& p, host::db::ads_point out);

} // namespace plantools::connect
