// The preparation of a component's connection points before the rigid connection leads them
// to pipes: consumers' unassigned points, points already connected, and the order of the points
// when the user picked the component.
#pragma once

#include "plantools/connect/engine/ConnTypes.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Tol.h"
#include "platform/host/geom/Vector3d.h"

#include <optional>
#include <string>
#include <vector>

class CConnEngine;

// What the preparation needs to know of the component and the drawing.
struct tRigidComponent {
    std::string blockName;
    host::geom::Point3d reference;
    std::optional<host::geom::Vector3d> excludedDirection;
    host::geom::Tol tolerance;
    double drawingUnit = 1.0;
};

// A consumer block ("H_1105", "K_CONSUMER") without a flow point gets its flow and return
// points from the nearest flow and return pipes: the points nearest to the pipes' feet become
// "VL" and "RL" ("VK" and "RK" for cooling consumers). 1 when the points were assigned.
int assignConsumerPoints(CConnEngine& engine, const tRigidComponent& component,
                         ConnTypes::AttrArray& points,
                         const std::vector<host::db::ObjectId>& lines);

// On components with more than four points every point that is already connected is taken out
// of the run (free flag 0). Returns the number of points taken out.
int markOccupiedPoints(CConnEngine& engine, ConnTypes::AttrArray& points,
                       const std::vector<host::db::ObjectId>& lines,
                       const std::vector<host::db::ObjectId>& blocks, double tolerance);

// The order of the points of a picked component: a manifold's combined water point last, a
// connector box without its generic point, the free point of a repeated generic or water
// medium nearest to a pipe first, and of cold and warm water the pair nearest to a pipe first.
void reorderPickedPoints(CConnEngine& engine, const tRigidComponent& component,
                         ConnTypes::AttrArray& points, const std::vector<host::db::ObjectId>& lines,
                         const std::vector<host::db::ObjectId>& blocks);
