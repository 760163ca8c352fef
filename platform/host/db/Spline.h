// A B-spline curve as drawings store it: degree, knots, control points with optional weights,
// and the fit data (fit points, end tangents, tolerances) it may have been made from.
#pragma once

#include "platform/host/db/Curve.h"

#include <optional>
#include <string>
#include <vector>

namespace host::db {

class Spline : public Curve {
public:
    // Bits of the spline's flags, as stored in drawings.
    static constexpr int kClosed = 1;
    static constexpr int kPeriodic = 2;
    static constexpr int kRational = 4;
    static constexpr int kPlanar = 8;
    static constexpr int kLinear = 16;

    // The largest degree accepted; higher degrees come from no drawing program.
    static constexpr int kMaxDegree = 31;

    Spline() = default;

    const char* className() const override { return "AcDbSpline"; }
    const char* dxfName() const override { return "SPLINE"; }

    // Sets the curve by its control points: fails, unchanged, when the parts do not make a
    // spline (see `definitionProblem`).
    tvx::Status setNurbsData(int degree, std::vector<double> knots,
                             std::vector<geom::Point3d> controlPoints,
                             std::vector<double> weights = {});
    // What keeps the given parts from making a spline, or empty when they make one: a degree
    // outside 1..kMaxDegree, fewer control points than degree + 1, not exactly control points +
    // degree + 1 knots, knots that decrease or span nothing, a weight count other than the
    // control points' or a weight not above 0, a number that is not finite. Without control
    // points, fit points alone (at least two, finite) make a spline drawn through them.
    static std::string definitionProblem(int degree, const std::vector<double>& knots,
                                         const std::vector<geom::Point3d>& controlPoints,
                                         const std::vector<double>& weights,
                                         const std::vector<geom::Point3d>& fitPoints);

    int degree() const { return m_degree; }
    // The degree of a spline known only by its fit points (one with control points takes its
    // degree with them); fails, unchanged, outside 1..kMaxDegree or with control points.
    tvx::Status setDegree(int degree);
    int flags() const { return m_flags; }
    void setFlags(int flags)
    {
        assertWriteEnabled();
        m_flags = flags;
    }
    bool isRational() const { return !m_weights.empty(); }
    const std::vector<double>& knots() const { return m_knots; }
    const std::vector<geom::Point3d>& controlPoints() const { return m_controlPoints; }
    const std::vector<double>& weights() const { return m_weights; }
    int numControlPoints() const { return static_cast<int>(m_controlPoints.size()); }
    // Moves one control point. As the host does, the fit data no longer describe the curve
    // then and are dropped.
    tvx::Status setControlPointAt(int index, const geom::Point3d& point);

    const std::vector<geom::Point3d>& fitPoints() const { return m_fitPoints; }
    tvx::Status setFitPoints(std::vector<geom::Point3d> points);
    // Tangents at the ends of the fit data, and the tolerances, where the drawing has them.
    const std::optional<geom::Vector3d>& startTangent() const { return m_startTangent; }
    const std::optional<geom::Vector3d>& endTangent() const { return m_endTangent; }
    void setTangents(std::optional<geom::Vector3d> start, std::optional<geom::Vector3d> end);
    const std::optional<double>& knotTolerance() const { return m_knotTolerance; }
    const std::optional<double>& controlPointTolerance() const { return m_controlTolerance; }
    const std::optional<double>& fitTolerance() const { return m_fitTolerance; }
    void setTolerances(std::optional<double> knot, std::optional<double> control,
                       std::optional<double> fit);
    // The plane's normal of a planar spline, where the drawing names one.
    const std::optional<geom::Vector3d>& normal() const { return m_normal; }
    void setNormal(std::optional<geom::Vector3d> normal);

    // The curve as points for drawing: `perSpan` points on every knot span that is not empty
    // (or the fit points themselves for a spline without control points), both ends included,
    // at most kMaxDrawPoints in all.
    static constexpr int kMaxDrawPoints = 4096;
    std::vector<geom::Point3d> drawPoints(int perSpan = 16) const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    bool isClosed() const override;
    double startParam() const override;
    double endParam() const override;
    tvx::Result<geom::Point3d> getPointAtParam(double param) const override;
    tvx::Result<double> getParamAtPoint(const geom::Point3d& point) const override;
    geom::Point3d getClosestPointTo(const geom::Point3d& point, bool extend = false) const override;
    // Splitting a spline is not offered here.
    tvx::Result<EntityList> getSplitCurves(const std::vector<double>& params) const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    int m_degree = 3;
    int m_flags = kPlanar;
    std::vector<double> m_knots;
    std::vector<geom::Point3d> m_controlPoints;
    std::vector<double> m_weights;
    std::vector<geom::Point3d> m_fitPoints;
    std::optional<geom::Vector3d> m_startTangent;
    std::optional<geom::Vector3d> m_endTangent;
    std::optional<double> m_knotTolerance;
    std::optional<double> m_controlTolerance;
    std::optional<double> m_fitTolerance;
    std::optional<geom::Vector3d> m_normal;
};

} // namespace host::db
