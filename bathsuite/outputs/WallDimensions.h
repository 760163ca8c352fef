// Dimensions of an installation wall by the axes of its frame: the chains along, across and up the
// wall that a view calls for, collected from the wall's rebuilt construction, and the command that
// dimensions a picked wall.
#pragma once

#include "platform/frame3d/TarvexDim.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <array>
#include <vector>

namespace bathsuite::construction {
class CIwKonsGeo;
class CVwKonstruktion;
class CEwKonstruktion;
} // namespace bathsuite::construction

namespace bathsuite::outputs {

using Chain = std::vector<host::geom::Point3d>;
using ChainList = std::vector<Chain>;
using ElementList = std::vector<const construction::CIwKonsGeo*>;

// What the pre-wall chains read: the construction's elements (its own frame: x along the wall,
// y into its depth, z up), its matrix to the drawing and the wall's values (drawing coordinates).
struct PreWallFrame {
    host::geom::Matrix3d toWorld;
    host::geom::Point3d baseStart;
    host::geom::Point3d baseEnd;
    double length = 0.0;
    double depth = 0.0;
    // Either end of the wall connected to a neighbour.
    bool endSwitch = false;
    double storeyHeight = 0.0;
    const construction::CIwKonsGeo* frontFirst = nullptr;
    const construction::CIwKonsGeo* frontLast = nullptr;
    const construction::CIwKonsGeo* backFirst = nullptr;
    const construction::CIwKonsGeo* backLast = nullptr;
    ElementList frontFloorRails;
    ElementList backFloorRails;
    ElementList roofRails;
    ElementList roofAndOpeningRails;
    ElementList frontVerticals;
    ElementList backVerticals;
    ElementList stiffeners;
    // Below and above the openings, in the order first to fourth.
    std::array<ElementList, 4> openingGroups;
};

// What the corner-wall chains read; the corner points are numbered as the wall numbers them
// (1, 2 and 3 are used).
struct CornerFrame {
    host::geom::Matrix3d toWorld;
    int type = 5;
    std::array<host::geom::Vector3d, 3> sideDirection{};
    std::array<host::geom::Vector3d, 3> sideNormal{};
    std::array<host::geom::Vector3d, 3> sideUp{};
    std::array<host::geom::Point3d, 4> cornerPoints{};
    double storeyHeight = 0.0;
    const construction::CIwKonsGeo* firstFloorRail = nullptr;
    const construction::CIwKonsGeo* firstRoofRail = nullptr;
    const construction::CIwKonsGeo* meetingOfSides01 = nullptr;
    const construction::CIwKonsGeo* farEndOfSide0 = nullptr;
    const construction::CIwKonsGeo* farEndOfSide1 = nullptr;
    const construction::CIwKonsGeo* firstOfSide2 = nullptr;
    const construction::CIwKonsGeo* lastOfSide2 = nullptr;
    std::array<ElementList, 3> elementProfiles;
    ElementList stiffeners;
};

PreWallFrame preWallFrameOf(construction::CVwKonstruktion& construction);
CornerFrame cornerFrameOf(construction::CEwKonstruktion& construction);

// The chains a view along `viewDir` (towards the viewer) calls for, appended to `chains` in
// drawing coordinates.
void collectPreWallLengthChains(const PreWallFrame& frame, const host::geom::Vector3d& viewDir,
                                ChainList& chains);
void collectPreWallHeightChains(const PreWallFrame& frame, const host::geom::Vector3d& viewDir,
                                ChainList& chains);
void collectCornerLengthChains(const CornerFrame& frame, const host::geom::Vector3d& viewDir,
                               ChainList& chains);
void collectCornerHeightChains(const CornerFrame& frame, const host::geom::Vector3d& viewDir,
                               ChainList& chains);

// One dimension to draw: its points, the side its line goes to, its text and row.
struct PlannedDimension {
    host::geom::Point3d first;
    host::geom::Point3d second;
    host::geom::Vector3d offsetDirection;
    int row = 0;
    // Its place in its chain and its index there, for where a text too wide for it goes.
    CTvxAlignedDim::ChainPlace place = CTvxAlignedDim::ChainPlace::Single;
    int index = 0;
};

// The dimensions of the chains in a view along `viewDir`: every consecutive pair of each length
// chain, then (unless looking straight down) of each height chain, with the storey reference
// after the first height chain when the storey's top (`storeyTop`, above `storeyFloor`) is not
// below it. `sideDirection` runs along the wall; `sideDistance` is how far the storey reference
// stands off along it.
std::vector<PlannedDimension>
planDimensions(const ChainList& lengthChains, const ChainList& heightChains,
               const host::geom::Vector3d& viewDir, const host::geom::Vector3d& sideDirection,
               double sideDistance, bool haveStorey, double storeyFloor, double storeyTop);

// The dimensions a view along `viewDir` calls for on the wall of `entity`, in drawing
// coordinates, from its construction rebuilt without inserting anything; none when it cannot be
// built. With `layer` the wall's dimension layer is composed into it.
std::vector<PlannedDimension> planWallDimensions(host::db::ObjectId entity,
                                                 const host::geom::Vector3d& viewDir,
                                                 CString* layer = nullptr);
// Draws the chains of the wall of `entity` that the view of `viewport` calls for (null: the
// current view) on the wall's dimension layer; the number of dimensions made.
int dimensionWall(host::db::ObjectId viewport, host::db::ObjectId entity);
int dimensionWall(host::db::ObjectId viewport, host::db::ObjectId entity,
                  const host::geom::Vector3d& viewDir);

} // namespace bathsuite::outputs
