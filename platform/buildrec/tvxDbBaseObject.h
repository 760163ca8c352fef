// tvxDbBaseObject: the grip providers that modules add per entity class of the building records.
// The host's grip editing asks the provider of an entity's class for its grips and hands it the
// grips the user dragged.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

// One grip: where it is, how it is drawn (0 a square, 2 a triangle), its colour and tool tip.
struct tvxGripData {
    CString name;
    host::geom::Point3d point;
    int type = 0;
    int colour = 0;
    CString tooltip;
};

class tvxDbBaseObject {
public:
    // The status codes of the providers.
    enum EStatus { eOk = 0, eNotApplicable = 3, eInvalidInput = 34, eNotImplemented = 431 };

    using GetGripPointsFn = int (*)(host::db::ObjectId entity, std::vector<tvxGripData>& grips);
    using MoveGripPointsAtFn = int (*)(host::db::ObjectId entity, const std::vector<int>& hotGrips,
                                       const host::geom::Vector3d& offset);

    // Sets the provider of the class (by its class name); null takes it away.
    static void AddFuncGetBaseGripPoints(const char* className, GetGripPointsFn fn);
    static void AddFuncMoveBaseGripPointsAt(const char* className, MoveGripPointsAtFn fn);
    static GetGripPointsFn getBaseGripPointsFunc(const char* className);
    static MoveGripPointsAtFn moveBaseGripPointsAtFunc(const char* className);

    // Ask the provider of the class; eNotApplicable when the class has none.
    static int getGripPoints(const char* className, host::db::ObjectId entity,
                             std::vector<tvxGripData>& grips);
    static int moveGripPointsAt(const char* className, host::db::ObjectId entity,
                                const std::vector<int>& hotGrips,
                                const host::geom::Vector3d& offset);
};
