// FM labels: components labelled with their facility-management data (FmaBeschriften), and every
// label's variables refreshed from the objects they label (FmaAktualisieren).
#pragma once

#include "platform/frame3d/tvxLabelManager.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Database;
}

namespace plantools::facility {

// The layer code of a label: "TEXTE" unless the label gets a code of its own
// (`typeDependent`); then "TXT" and the label name's first letters in upper case (filled with
// "X") as long as the mask's component field "<K...K>", "TEXTE" when the field is shorter than
// four characters or missing.
CString fmLabelLayerCode(const CString& labelName, int typeDependent, const CString& layerMask);
// The description of a new component record for a label code: the translated "Beschriftung"
// and the label name's part before its first "_" (when it has one after its first character),
// else the code.
CString fmLabelComponentDescription(const CString& code, const CString& labelName);
// Registers a component record for the code with the framework when the drawing has none.
void fmEnsureLabelComponent(const CString& code, const CString& labelName,
                            host::db::Database* database);

// The view axis U for the view direction V: the world axis V is mostly along, +Z by default.
host::geom::Vector3d fmViewAxis(const host::geom::Vector3d& viewDir);
// The corner of the extents facing the viewer.
host::geom::Point3d fmCornerPoint(const host::geom::Extents3d& extents,
                                  const host::geom::Vector3d& viewDir);
// Turns the label's directions so that it faces the viewer; `automatic` chooses the test of
// automatic placement, else that of interactive placement.
void fmCorrectOrientation(host::geom::Vector3d& xDir, host::geom::Vector3d& yDir,
                          const host::geom::Vector3d& viewDir, const host::geom::Vector3d& viewAxis,
                          bool automatic);
// The label point of automatic placement: the centre of the extents on the plane through the
// corner point with normal `yDir`.
host::geom::Point3d fmAutoLabelPoint(const host::geom::Extents3d& extents,
                                     const host::geom::Point3d& corner,
                                     const host::geom::Vector3d& yDir);

// The front and back clipping of the active viewport, and points moved onto the clip plane.
struct FmClipState {
    bool front = false;
    bool back = false;
    host::geom::Vector3d viewDir = host::geom::Vector3d::kZAxis;
    host::geom::Point3d frontOrigin;
    host::geom::Point3d backOrigin;

    // From a viewport's view direction D, target T, clip switches and distances, with the
    // drawing unit c: the planes pass through T + D̂ (distance − c).
    static FmClipState fromViewport(const host::geom::Vector3d& viewDir,
                                    const host::geom::Point3d& target, bool frontOn,
                                    double frontDistance, bool backOn, double backDistance,
                                    double unit);
    host::geom::Point3d clip(const host::geom::Point3d& p) const;
};

// What one labelling run hands the framework.
struct FmLabelRun {
    CString labelName;
    CString group;
    int options = 0;
    host::db::ObjectId block;
    int typeDependent = 0;
    CString layerMask;
};

// The label drawing of a label name: the user's own in the user data folder, else the shipped
// one; the user's path when neither exists.
CString fmLabelDrawingPath(const CString& labelName);

// Automatic placement over the objects in the viewport (null: none) seen along `viewDir`;
// objects already labelled by the group in that viewport are skipped. The number of labels
// made.
int fmPlaceLabelsAutomatically(const FmLabelRun& run, const std::vector<host::db::ObjectId>& ids,
                               host::db::ObjectId viewport, const host::geom::Vector3d& viewDir);

// Sets the variables of every label among the objects from the object it labels; the number of
// labels refreshed.
int fmRefreshLabels(const std::vector<host::db::ObjectId>& ids);

// The FM values of an object for its labels: each record's key (a reference by its item name)
// with its value, references resolved; empty when the object has no FM data.
tvxLabelVars fmLabelValues(host::db::ObjectId object);
// Hands the FM values to the label update function of the facility labels.
void installFacilityLabels();

void fmaBeschriftenCommand();
void fmaAktualisierenCommand();

} // namespace plantools::facility
