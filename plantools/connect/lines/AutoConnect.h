// The automatic connection of two lines: the picked line ends, the search data and the candidate
// routes (variants) between the two ends.
#pragma once

#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <vector>

namespace plantools::connect {

// A picked line end with the line's own frame.
struct tConnectEnd {
    host::geom::Point3d point;          // the end nearest to the pick
    host::geom::Vector3d direction;     // start to end of the line, unit
    host::geom::Vector3d perpendicular; // the direction's perpendicular vector
    host::geom::Vector3d thirdAxis;     // direction x perpendicular
    host::geom::LineSeg3d segment;
};

// The end record of the line from start to end picked near `pick`; null for a line without
// length.
std::unique_ptr<tConnectEnd> makeConnectEnd(const host::geom::Point3d& start,
                                            const host::geom::Point3d& end,
                                            const host::geom::Point3d& pick);

// One candidate route: points from S to a point on the second line.
struct tConnectVariant {
    std::vector<host::geom::Point3d> points;
};

// A unit frame of one end: direction, perpendicular and third axis.
struct ConnectFrame {
    host::geom::Vector3d direction;
    host::geom::Vector3d perpendicular;
    host::geom::Vector3d thirdAxis;
};

struct tAutoConnectData {
    std::unique_ptr<tConnectEnd> firstEnd;
    std::unique_ptr<tConnectEnd> secondEnd;
    host::geom::Point3d start; // S
    host::geom::Point3d end;   // E
    ConnectFrame startFrame;
    ConnectFrame endFrame;
    // Wall and height planes the route has to cross, in the order the user added them.
    std::vector<host::geom::Plane> constraintPlanes;
    std::vector<std::unique_ptr<tConnectVariant>> variants;

    // Takes both end records; S and E become their points.
    void setEnds(std::unique_ptr<tConnectEnd> first, std::unique_ptr<tConnectEnd> second);
};

// A leg must cross a plane at least this steeply (absolute cosine to its normal).
inline constexpr double kMinCrossingCosine = 0.3;
// A dot product counts as positive only above this.
inline constexpr double kPositiveDot = 1e-10;

// The own and the levelled frame of an end. The levelled frame lies along the line's course in
// plan; a second line steeper than 45 degrees keeps its rise as direction instead.
ConnectFrame ownFrame(const tConnectEnd& end);
ConnectFrame levelledFrame(const tConnectEnd& end, bool secondLine);

// The two axes a plane's own coordinate system spans.
void planeAxes(const host::geom::Plane& plane, host::geom::Vector3d& first,
               host::geom::Vector3d& second);

// Offers every route over the four frame combinations, the three rays, the plane axis choices
// and the six orders of the end planes (and the shortcuts for opposed lines); true when at
// least one variant was found.
bool computeVariants(tAutoConnectData& data);

// Appends the points as a variant unless the list is empty, does not start at S, does not end
// on the second line or (repeated points removed) equals a variant already found. True when
// appended.
bool addVariant(tAutoConnectData& data, std::vector<host::geom::Point3d> points);

} // namespace plantools::connect
