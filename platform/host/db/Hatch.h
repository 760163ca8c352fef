// A hatch: pattern or solid fill bounded by polyline loops or loops of line, arc, elliptic-arc and
// spline edges in its plane.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Vector2d.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host::db {

// Loop type flags (group 92).
inline constexpr int kHatchLoopDefault = 0;
inline constexpr int kHatchLoopExternal = 1;
inline constexpr int kHatchLoopPolyline = 2;
inline constexpr int kHatchLoopDerived = 4;
inline constexpr int kHatchLoopTextbox = 8;
inline constexpr int kHatchLoopOutermost = 16;

// The kind of an edge of a loop that is not a polyline (group 72).
enum class HatchEdgeKind { Line = 1, Arc = 2, Ellipse = 3, Spline = 4 };

// A spline edge: degree, knots and control points (with weights when rational), and the fit data
// the file gave with it.
struct HatchSpline {
    int degree = 3;
    bool rational = false;
    bool periodic = false;
    std::vector<double> knots;
    std::vector<geom::Point2d> controlPoints;
    std::vector<double> weights; // empty, or one per control point
    // Whether the file wrote the fit data's count (group 97; later releases always do), the fit
    // points and the tangents at both ends where given.
    bool hasFitData = false;
    std::vector<geom::Point2d> fitPoints;
    std::optional<geom::Vector2d> startTangent;
    std::optional<geom::Vector2d> endTangent;
    bool operator==(const HatchSpline&) const = default;
};

// One edge of a loop that is not a polyline, as DXF holds it.
struct HatchEdge {
    HatchEdgeKind kind = HatchEdgeKind::Line;
    // A line: its ends.
    geom::Point2d start;
    geom::Point2d end;
    // An arc or elliptic arc: its centre.
    geom::Point2d center;
    // An arc: its radius.
    double radius = 0.0;
    // An elliptic arc: the end of the major axis seen from the centre, and the minor axis as a
    // fraction of the major one.
    geom::Vector2d majorAxis;
    double ratio = 1.0;
    // An arc's angles or an elliptic arc's parameters, in degrees as the file has them. An edge
    // that runs clockwise holds them mirrored (360 - angle), as DXF does.
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool counterClockwise = true;
    HatchSpline spline;

    static HatchEdge line(const geom::Point2d& a, const geom::Point2d& b)
    {
        HatchEdge e;
        e.start = a;
        e.end = b;
        return e;
    }
    bool operator==(const HatchEdge&) const = default;
};

// The range a circular or elliptic edge sweeps counter-clockwise, in radians, t0 <= t1 (an edge
// that runs clockwise runs it from t1 back to t0).
std::pair<double, double> hatchEdgeSweep(const HatchEdge& e);

struct HatchLoop {
    int type = kHatchLoopDefault;
    // A polyline loop: vertices with bulges (empty bulges: all straight), closed or not.
    std::vector<geom::Point2d> vertices;
    std::vector<double> bulges;
    bool closed = true;
    // A loop of edges (when not a polyline loop), in their order.
    std::vector<HatchEdge> edges;
    // The objects an associative loop was made from (group 330 after 97).
    std::vector<ObjectId> sources;
    bool isPolyline() const { return type & kHatchLoopPolyline; }
    bool operator==(const HatchLoop&) const = default;
};

class Hatch : public Entity {
public:
    // Pattern type (group 76).
    enum class PatternType { UserDefined = 0, Predefined = 1, Custom = 2 };

    const char* className() const override { return "AcDbHatch"; }
    const char* dxfName() const override { return "HATCH"; }

    const std::string& patternName() const { return m_pattern; }
    // "SOLID" makes a solid fill.
    void setPattern(PatternType type, std::string name);
    PatternType patternType() const { return m_patternType; }
    bool isSolidFill() const { return m_solid; }
    double patternAngle() const { return m_angle; }
    void setPatternAngle(double a)
    {
        assertWriteEnabled();
        m_angle = a;
    }
    double patternScale() const { return m_scale; }
    void setPatternScale(double s)
    {
        assertWriteEnabled();
        m_scale = s;
    }
    double patternSpace() const { return m_space; }
    void setPatternSpace(double s)
    {
        assertWriteEnabled();
        m_space = s;
    }
    bool patternDouble() const { return m_double; }
    void setPatternDouble(bool on)
    {
        assertWriteEnabled();
        m_double = on;
    }
    // Style (group 75): 0 odd parity, 1 outermost, 2 entire area.
    int hatchStyle() const { return m_style; }
    void setHatchStyle(int s)
    {
        assertWriteEnabled();
        m_style = static_cast<std::int16_t>(s);
    }
    bool associative() const { return m_associative; }
    void setAssociative(bool on)
    {
        assertWriteEnabled();
        m_associative = on;
    }
    double elevation() const { return m_elevation; }
    void setElevation(double e)
    {
        assertWriteEnabled();
        m_elevation = e;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }

    const std::vector<HatchLoop>& loops() const { return m_loops; }
    // A polyline loop needs at least two vertices, and bulges either empty or one per vertex.
    tvx::Status appendLoop(HatchLoop loop);
    tvx::Status removeLoopAt(unsigned index);
    const std::vector<geom::Point2d>& seedPoints() const { return m_seeds; }
    void setSeedPoints(std::vector<geom::Point2d> seeds)
    {
        assertWriteEnabled();
        m_seeds = std::move(seeds);
    }
    // The pattern's own line definitions, kept as groups 53..49 for writers.
    const ResultBuffer& patternDefinition() const { return m_patternDefinition; }
    void setPatternDefinition(ResultBuffer groups)
    {
        assertWriteEnabled();
        m_patternDefinition = std::move(groups);
    }

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_pattern = "SOLID";
    std::vector<HatchLoop> m_loops;
    std::vector<geom::Point2d> m_seeds;
    ResultBuffer m_patternDefinition;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_elevation = 0.0;
    double m_angle = 0.0;
    double m_scale = 1.0;
    double m_space = 1.0;
    PatternType m_patternType = PatternType::Predefined;
    std::int16_t m_style = 0;
    bool m_solid = true;
    bool m_double = false;
    bool m_associative = false;
};

} // namespace host::db
