// Entities with a parameterised path: points at parameters, nearest points and splitting.
#pragma once

#include "platform/host/db/Entity.h"

#include <vector>

namespace host::db {

class Curve : public Entity {
public:
    virtual bool isClosed() const { return false; }
    virtual double startParam() const = 0;
    virtual double endParam() const = 0;
    virtual tvx::Result<geom::Point3d> getPointAtParam(double param) const = 0;
    // Fails for a point that is not on the curve (beyond the tolerance).
    virtual tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const = 0;
    virtual geom::Point3d getClosestPointTo(const geom::Point3d& point,
                                            bool extend = false) const = 0;
    // Pieces between consecutive parameters (sorted, duplicates and the ends ignored); a closed
    // curve split at n inner parameters gives n pieces, an open one n + 1.
    virtual tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const = 0;
    virtual double getDistAtParam(double param) const;

    geom::Point3d startPoint() const;
    geom::Point3d endPoint() const;
    double length() const { return getDistAtParam(endParam()); }

protected:
    Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;
};

// The parameters strictly between lo and hi, sorted, without near-duplicates.
std::vector<double> innerParams(const std::vector<double>& params, double lo, double hi);

} // namespace host::db
