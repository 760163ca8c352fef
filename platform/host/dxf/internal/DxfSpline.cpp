// SPLINE entities in DXF: degree, knots, control points with weights, fit data and flags, read
// and written in the order drawing programs write them, so that a spline from another program
// is saved with the same groups it was read with.
#include "platform/host/dxf/GroupType.h"
#include "platform/host/dxf/internal/DxfReader.h"
#include "platform/host/dxf/internal/DxfWriter.h"

#include "platform/host/db/Spline.h"

#include <cmath>
#include <optional>

namespace host::dxf::detail {

namespace {

// The spline's groups as read, before they are checked to make one.
struct SplineGroups {
    std::optional<int> flags, degree;
    std::optional<std::int64_t> knotCount, controlCount, fitCount;
    std::optional<double> knotTolerance, controlTolerance, fitTolerance;
    std::vector<double> knots, weights;
    std::vector<geom::Point3d> controls, fits;
    std::optional<geom::Point3d> startTangent, endTangent, normal;
    std::string problem;

    // Sets a value that may stand only once.
    template <typename T> void once(std::optional<T>& slot, T value, int code)
    {
        if (slot)
            problem = "repeats group " + std::to_string(code);
        slot = value;
    }

    // A coordinate of a point list: x starts a point, y and z complete the last one.
    void coordinate(std::vector<geom::Point3d>& points, int axis, double value, int code)
    {
        if (axis == 0) {
            points.emplace_back(value, 0.0, 0.0);
            return;
        }
        if (points.empty()) {
            problem = "has group " + std::to_string(code) + " before its point's x";
            return;
        }
        (axis == 1 ? points.back().y : points.back().z) = value;
    }

    void coordinate(std::optional<geom::Point3d>& point, int axis, double value, int code)
    {
        if (axis == 0) {
            once(point, geom::Point3d(value, 0.0, 0.0), code);
            return;
        }
        if (!point) {
            problem = "has group " + std::to_string(code) + " before its vector's x";
            return;
        }
        (axis == 1 ? point->y : point->z) = value;
    }

    // True when the group is one of the spline's own.
    bool take(const Group& g)
    {
        const int c = g.code;
        switch (c) {
        case 70:
            once(flags, static_cast<int>(g.integer), c);
            return true;
        case 71:
            once(degree, static_cast<int>(g.integer), c);
            return true;
        case 72:
            once(knotCount, g.integer, c);
            return true;
        case 73:
            once(controlCount, g.integer, c);
            return true;
        case 74:
            once(fitCount, g.integer, c);
            return true;
        case 40:
            knots.push_back(g.real);
            return true;
        case 41:
            weights.push_back(g.real);
            return true;
        case 42:
            once(knotTolerance, g.real, c);
            return true;
        case 43:
            once(controlTolerance, g.real, c);
            return true;
        case 44:
            once(fitTolerance, g.real, c);
            return true;
        default:
            break;
        }
        const int axis = c / 10 - 1; // 10-19: x, 20-29: y, 30-39: z
        if (c >= 10 && c < 40 && (c % 10 == 0 || c % 10 == 1)) {
            coordinate(c % 10 == 0 ? controls : fits, axis, g.real, c);
            return true;
        }
        if (c >= 10 && c < 40 && (c % 10 == 2 || c % 10 == 3)) {
            coordinate(c % 10 == 2 ? startTangent : endTangent, axis, g.real, c);
            return true;
        }
        if (c == 210 || c == 220 || c == 230) {
            coordinate(normal, (c - 210) / 10, g.real, c);
            return true;
        }
        return false;
    }

    // What keeps the groups from making a spline, or empty.
    std::string check() const
    {
        if (!problem.empty())
            return problem;
        auto counted = [](const std::optional<std::int64_t>& count, size_t actual) {
            return !count || *count == static_cast<std::int64_t>(actual);
        };
        if (!counted(knotCount, knots.size()))
            return "announces " + std::to_string(*knotCount) + " knots but has " +
                   std::to_string(knots.size());
        if (!counted(controlCount, controls.size()))
            return "announces " + std::to_string(*controlCount) + " control points but has " +
                   std::to_string(controls.size());
        if (!counted(fitCount, fits.size()))
            return "announces " + std::to_string(*fitCount) + " fit points but has " +
                   std::to_string(fits.size());
        return db::Spline::definitionProblem(degree.value_or(0), knots, controls, weights, fits);
    }
};

std::optional<geom::Vector3d> splineVector(const std::optional<geom::Point3d>& p)
{
    if (!p)
        return std::nullopt;
    return geom::Vector3d(p->x, p->y, p->z);
}

} // namespace

std::unique_ptr<db::Entity> DxfReader::buildSpline(const Head& head, const std::vector<Item>& items,
                                                   NonFinite& found) const
{
    SplineGroups read;
    db::RawGroups kept;
    // Files without subclass markers are read by code alone; in a file with markers, groups
    // before the first one are common groups, as the save writes them.
    const std::vector<bool> before = beforeTheMarkers(head, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const Group& g = *it.group;
        const bool common = before[i] || it.subclass == "AcDbEntity";
        const bool own = it.subclass == "AcDbSpline" || (it.subclass.empty() && !common);
        if (own && groupType(g.code) == GroupType::Double && !std::isfinite(g.real))
            ++found.refused;
        if (own && read.take(g))
            continue;
        if (g.code == 100 && (it.subclass == "AcDbSpline" || it.subclass == "AcDbEntity"))
            continue;
        keep(kept, g.code, g.value, common);
    }
    // A value that is no number can be neither drawn nor saved again: the spline is left out
    // as any other entity holding one, and the caller names it.
    if (found.refused > 0)
        return std::make_unique<db::Spline>();
    if (const std::string problem = read.check(); !problem.empty()) {
        warn(head.line, "SPLINE " + problem + "; it is kept as it was written");
        return proxyEntity(head, items);
    }
    auto spline = std::make_unique<db::Spline>();
    if (!read.controls.empty()) {
        if (!spline->setNurbsData(*read.degree, std::move(read.knots), std::move(read.controls),
                                  std::move(read.weights)))
            return proxyEntity(head, items);
    }
    if (!read.fits.empty() && !spline->setFitPoints(std::move(read.fits)))
        return proxyEntity(head, items);
    if (spline->controlPoints().empty() && read.degree && !spline->setDegree(*read.degree)) {
        warn(head.line, "SPLINE has degree " + std::to_string(*read.degree) +
                            "; it is kept as it was written");
        return proxyEntity(head, items);
    }
    // The flags and the degree as the file has them, whatever the parts suggest.
    spline->setFlags(read.flags.value_or(0));
    spline->setTangents(splineVector(read.startTangent), splineVector(read.endTangent));
    spline->setTolerances(read.knotTolerance, read.controlTolerance, read.fitTolerance);
    spline->setNormal(splineVector(read.normal));
    spline->setKeptGroups(std::move(kept));
    return spline;
}

void DxfWriter::writeSpline(const db::Spline& spline, bool paperSpace)
{
    writeEntityHead(spline, "SPLINE", paperSpace);
    m_w.writeRaw(100, "AcDbSpline");
    auto vector = [this](int code, const geom::Vector3d& v) {
        m_w.writePoint(code, v.x, v.y, v.z);
    };
    if (spline.normal())
        vector(210, *spline.normal());
    m_w.writeInt(70, spline.flags());
    m_w.writeInt(71, spline.degree());
    m_w.writeInt(72, static_cast<std::int64_t>(spline.knots().size()));
    m_w.writeInt(73, static_cast<std::int64_t>(spline.controlPoints().size()));
    m_w.writeInt(74, static_cast<std::int64_t>(spline.fitPoints().size()));
    if (spline.knotTolerance())
        m_w.writeDouble(42, *spline.knotTolerance());
    if (spline.controlPointTolerance())
        m_w.writeDouble(43, *spline.controlPointTolerance());
    if (spline.fitTolerance())
        m_w.writeDouble(44, *spline.fitTolerance());
    if (spline.startTangent())
        vector(12, *spline.startTangent());
    if (spline.endTangent())
        vector(13, *spline.endTangent());
    for (double k : spline.knots())
        m_w.writeDouble(40, k);
    for (double w : spline.weights())
        m_w.writeDouble(41, w);
    for (const geom::Point3d& p : spline.controlPoints())
        m_w.writePoint(10, p.x, p.y, p.z);
    for (const geom::Point3d& p : spline.fitPoints())
        m_w.writePoint(11, p.x, p.y, p.z);
    writeXData(spline);
}

} // namespace host::dxf::detail
