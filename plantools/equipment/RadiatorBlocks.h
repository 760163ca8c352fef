// The pieces the radiator bodies are built from: the front body with its fittings, a fitting
// drawing placed on a connection, and the polyface records of the 3D body.
#pragma once

#include "plantools/equipment/RadiatorDrawData.h"

#include <array>

namespace host::db {
class PolyFaceMesh;
}

// The front body written straight into a new definition of that name: outline (and fill) of the
// given size above the origin, the two connection segments with their fittings and the two
// connection attribute definitions. Null, and no definition, on failure.
host::db::ObjectId buildFrontViewBlock(const Heizkoerper::tDrawData& record, const CString& name,
                                       double width, double height,
                                       const Heizkoerper::tConnection& flow,
                                       const Heizkoerper::tConnection& ret);

// Places the fitting drawing along the segment from `start` towards `end`, inside the target
// definition and in the colour; `fittingEnd` is where the fitting ends on the segment. False when
// the drawing cannot be loaded; then nothing is placed.
bool insertFittingSubBlock(const Heizkoerper::tDrawData& record, host::db::ObjectId target,
                           const CString& drawing, const host::geom::Point3d& start,
                           const host::geom::Point3d& end, int colour,
                           host::geom::Point3d& fittingEnd);

// The records of a polyface mesh; each answers RTNORM when made, RTERROR when not.
int makePolyfaceHeader(host::db::PolyFaceMesh& mesh, int vertices, int faces);
int makeMeshVertex(host::db::PolyFaceMesh& mesh, const host::geom::Point3d& point);
int makeMeshFace(host::db::PolyFaceMesh& mesh, const std::array<int, 4>& vertices);
int makeSeqend(host::db::PolyFaceMesh& mesh);
// The four side faces of a box whose base and top vertices are numbered from the given firsts.
void fillSideFaces(int firstBase, int firstTop, std::array<int, 16>& vertices);

// Tests only: makes the polyface record of that number (1 header, 2 vertex, 3 face, 4 end) fail,
// as the host does when it runs out of memory; 0 lets every record be made.
void failPolyfaceRecordForTesting(int record);
