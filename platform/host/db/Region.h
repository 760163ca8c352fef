// A region: closed planar loops of lines and arcs, as the host makes them from curves.
#pragma once

#include "platform/host/db/Curve.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/geom/Point2d.h"

#include <memory>
#include <optional>
#include <vector>

namespace host::db {

// One closed loop in the world XY plane: vertices in order, each with the bulge of the edge that
// leaves it (0 straight, tan(sweep / 4) of an arc, negative clockwise).
struct RegionLoop {
    std::vector<geom::Point2d> vertices;
    std::vector<double> bulges;
    bool operator==(const RegionLoop&) const = default;
};

// The modeler's geometry is not ours to write, so a region keeps its loops as text lines of its
// "AcDbModelerGeometry" data; a region read back from a drawing comes in as a proxy "REGION"
// whose loops regionLoops() reads from the same lines.
class Region : public ProxyEntity {
public:
    Region() : Region(std::vector<RegionLoop>{}, 0.0) {}
    Region(std::vector<RegionLoop> loops, double elevation);

    const char* className() const override { return "AcDbRegion"; }
    const char* dxfName() const override { return "REGION"; }

    const std::vector<RegionLoop>& loops() const { return m_loops; }
    double elevation() const { return m_elevation; }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    // Regions from curves (lines, arcs and circles in planes parallel to world XY) that join end
    // to end into closed loops, one region per loop, as AcDbRegion::createFromCurves.
    static tvx::Status createFromCurves(const std::vector<const Curve*>& curves,
                                        std::vector<std::unique_ptr<Region>>& regions);

protected:
    // Moves, turns, mirrors and scales uniformly within the XY plane; anything that would take
    // the loops out of it is refused.
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    void writeGroups();

    std::vector<RegionLoop> m_loops;
    double m_elevation = 0.0;
};

// Joins curves end to end into closed loops (tolerance in drawing units); fails when a curve
// lies outside a plane parallel to world XY or an end finds no partner. The elevation of the
// first curve is given out.
tvx::Result<std::vector<RegionLoop>> chainCurvesToLoops(const std::vector<const Curve*>& curves,
                                                        double tolerance, double* elevation);

// The loops of a region, also of one read back from a file; nothing for any other entity or
// for region data that is not ours.
std::optional<std::vector<RegionLoop>> regionLoops(const Entity& entity, double* elevation);

} // namespace host::db
