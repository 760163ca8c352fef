// tvxDbBaseObject: the grip providers that modules add per entity class of the building records.
// The host's grip editing asks the provider of an entity's class for its grips and hands it the
// grips the user dragged.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <vector>

struct tvxGripData;

// The tool tip of a grip, asked when the host shows it; the text stays the caller's.
using GripTooltipFn = CString (*)(const tvxGripData& grip);
// Called while a grip is hot; 0 when nothing is to be done.
using GripHotFn = int (*)(const tvxGripData& grip);

// One grip: its name (by which its provider knows it again), where it is shown and what it
// stands for (the base point), how it is drawn (0 a square, 2 a triangle), the direction and
// normal it is dragged by, its colour (0xRRGGBB) and its two callbacks.
struct tvxGripData {
    CString name;
    host::geom::Point3d point;
    host::geom::Point3d basePoint;
    int type = 0;
    host::geom::Vector3d direction;
    host::geom::Vector3d normal;
    int colour = 0;
    GripTooltipFn tooltip = nullptr;
    GripHotFn hotGrip = nullptr;

    // The tool tip text; empty without a tool tip function.
    CString tooltipText() const { return tooltip ? tooltip(*this) : CString(); }
};

class tvxDbBaseObject {
public:
    // The status codes of the providers.
    enum EStatus { eOk = 0, eNotApplicable = 3, eInvalidInput = 34, eNotImplemented = 431 };

    using GetGripPointsFn = int (*)(host::db::ObjectId entity, std::vector<tvxGripData>& grips);
    // The hot grips are those the provider gave, dragged by `offset`; a provider moves each
    // grip's point to where the grip now stands.
    using MoveGripPointsAtFn = int (*)(host::db::ObjectId entity,
                                       std::vector<tvxGripData>& hotGrips,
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
                                std::vector<tvxGripData>& hotGrips,
                                const host::geom::Vector3d& offset);

    // A grip of that name, drawn as a square in the framework's grip colour.
    static tvxGripData createGrip(const CString& name);
};
