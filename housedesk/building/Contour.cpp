// The in-memory contour: loading with merged edges, segment split, match, clip and projection,
// and the areas that lie inside others.
#include "housedesk/building/Contour.h"

#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace housedesk::building {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::LineSeg3d;
using host::geom::Point3d;
using host::geom::Tol;
using host::geom::Vector3d;

namespace {

// The drawing unit (drawing units per millimetre) the area's point tolerance is.
double contourDrawingUnit()
{
    TARVEXVARS* store = app::vars();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
}

CString contourLayerOf(ObjectId id)
{
    ObjectPtr<host::db::Entity> entity(id, OpenMode::ForRead);
    return entity ? CString(entity->layer().c_str()) : CString();
}

Point3d contourProjectZ(const host::geom::Plane& plane, const Point3d& p)
{
    return plane.projectAlong(p, Vector3d(0, 0, 1)).value_or(p);
}

} // namespace

CContour::CContour(ObjectId area) : m_areaId(area)
{
    m_segments.reserve(8);
    tvxDbContourArea contour;
    m_type = contour.open(area) ? contour.getType() : -1;
}

bool CContour::load(ObjectId area)
{
    // The area is read into a copy and never written back: an analysis must not thin out or
    // erase the user's areas. Repeated points and edges on one line are merged in memory only.
    tvxDbContourArea contour;
    if (!contour.open(area))
        return false;
    const double unit = contourDrawingUnit();
    contour.purgeContourPoints(unit);
    tvxDbContourArea::Loop points = contour.outline();
    if (points.size() < 3)
        return false;

    const Tol tol(unit, 0.017453292519943295);
    m_type = contour.getType();
    m_areaId = area;
    m_storeyKey = getStoreyIdFromLayer(contourLayerOf(area));

    const std::size_t n = points.size();
    m_segments.clear();
    m_segments.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        tKonturSegment seg;
        seg.edge = LineSeg3d(points[i], points[(i + 1) % n]);
        seg.partner = seg.edge;
        m_segments.push_back(seg);
    }
    // Edges on one line become one, from the last down to the first; each step removes one
    // segment, so the walk ends.
    for (int d = static_cast<int>(m_segments.size()) - 1; d >= 0 && m_segments.size() > 2; --d) {
        if (d >= static_cast<int>(m_segments.size()))
            continue;
        const int j = (d + 1) % static_cast<int>(m_segments.size());
        if (j == d)
            break;
        tKonturSegment& sd = m_segments[static_cast<std::size_t>(d)];
        tKonturSegment& sj = m_segments[static_cast<std::size_t>(j)];
        if (!sd.partner.line().isColinearTo(sj.partner.line(), tol))
            continue;
        const Point3d removed = sd.edge.endPoint();
        auto it = std::find(points.begin(), points.end(), removed);
        if (it != points.end())
            points.erase(it);
        if (j == 0) {
            sj.edge = LineSeg3d(sd.edge.startPoint(), sj.edge.endPoint());
            sj.partner = LineSeg3d(sd.partner.startPoint(), sj.partner.endPoint());
            m_segments.erase(m_segments.begin() + d);
        } else {
            sd.edge = LineSeg3d(sd.edge.startPoint(), sj.edge.endPoint());
            sd.partner = LineSeg3d(sd.partner.startPoint(), sj.partner.endPoint());
            m_segments.erase(m_segments.begin() + j);
        }
    }
    m_outline = contour.flaeche();
    m_outline.setKontur(points);
    for (std::size_t h = 1; h < contour.loops().size(); ++h)
        m_outline.addLoch(contour.loops()[h]);
    const host::geom::Extents3d ext = m_outline.extents();
    m_extMin = ext.minPoint();
    m_extMax = ext.maxPoint();
    return true;
}

double CContour::getArea() const
{
    tvxDbContourArea contour;
    return contour.open(m_areaId) ? contour.flaeche().getArea(false) : 0.0;
}

double CContour::getNetArea() const
{
    tvxDbContourArea contour;
    return contour.open(m_areaId) ? contour.flaeche().getArea(true) : 0.0;
}

ObjectId CContour::getLabelId() const
{
    tvxDbContourArea contour;
    if (!contour.open(m_areaId))
        return {};
    const ObjectId label = contour.getLabelId();
    ObjectPtr<host::db::DbObject> obj(label, OpenMode::ForRead);
    return obj ? label : ObjectId();
}

bool CContour::setLabelId(ObjectId label)
{
    tvxDbContourArea contour;
    if (!contour.open(m_areaId))
        return false;
    contour.setLabelId(label);
    return contour.write();
}

int CContour::findSegmentByKey(int key) const
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int CContour::longestFlaggedSegment() const
{
    int best = -1;
    double bestLength = -1.0;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        if (!m_segments[i].flag)
            continue;
        const double length = m_segments[i].edge.length();
        if (length > bestLength) {
            bestLength = length;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void CContour::removeSegment(int index)
{
    if (index >= 0 && index < static_cast<int>(m_segments.size()))
        m_segments.erase(m_segments.begin() + index);
}

void CContour::setSegment(int index, const Point3d& p, const Point3d& q)
{
    if (index < 0 || index >= static_cast<int>(m_segments.size()))
        return;
    tKonturSegment& seg = m_segments[static_cast<std::size_t>(index)];
    const bool same = seg.edge.startPoint().isEqualTo(seg.partner.startPoint()) &&
                      seg.edge.endPoint().isEqualTo(seg.partner.endPoint());
    seg.edge = LineSeg3d(p, q);
    if (same)
        seg.partner = seg.edge;
}

void CContour::setSegmentFlags(int index, bool flag, int key)
{
    if (index < 0 || index >= static_cast<int>(m_segments.size()))
        return;
    m_segments[static_cast<std::size_t>(index)].flag = flag;
    m_segments[static_cast<std::size_t>(index)].key = key;
}

void CContour::setSegmentAndFlags(int index, const Point3d& p, const Point3d& q, bool flag, int key)
{
    setSegment(index, p, q);
    setSegmentFlags(index, flag, key);
}

void CContour::splitSegment(int index, const Point3d& point, bool before)
{
    if (index < 0 || index >= static_cast<int>(m_segments.size()))
        return;
    const tKonturSegment copy = m_segments[static_cast<std::size_t>(index)];
    const Point3d s = copy.edge.startPoint();
    const Point3d e = copy.edge.endPoint();
    tKonturSegment piece = copy;
    piece.flag = true;
    piece.key = -1;
    if (!before) {
        setSegment(index, s, point);
        m_segments.insert(m_segments.begin() + index + 1, piece);
        setSegment(index + 1, point, e);
    } else {
        setSegment(index, point, e);
        m_segments.insert(m_segments.begin() + index, piece);
        setSegment(index, s, point);
    }
}

void CContour::matchSegment(int i, LineSeg3d line, double distance, int key, const Tol& tol)
{
    if (i < 0 || i >= static_cast<int>(m_segments.size()))
        return;
    const LineSeg3d edge = m_segments[static_cast<std::size_t>(i)].edge;
    if (!line.direction().isCodirectionalTo(edge.direction(), tol))
        line = LineSeg3d(line.endPoint(), line.startPoint());
    if (std::fabs(edge.length() - line.length()) <= tol.equalPoint()) {
        setSegmentFlags(i, false, key);
        return;
    }
    const Point3d es = edge.startPoint();
    const Point3d ee = edge.endPoint();
    const Point3d ls = line.startPoint();
    const Point3d le = line.endPoint();
    if (ls.isEqualTo(es) && !le.isEqualTo(ee)) {
        if (ee.distanceTo(le) > distance)
            splitSegment(i, le, false);
        setSegmentFlags(i, false, key);
    } else if (le.isEqualTo(ee) && !ls.isEqualTo(es)) {
        if (es.distanceTo(ls) > distance) {
            splitSegment(i, ls, true);
            ++i;
        }
        setSegmentFlags(i, false, key);
    } else {
        if (es.distanceTo(ls) > distance) {
            splitSegment(i, ls, true);
            ++i;
        }
        setSegmentFlags(i, false, key);
        if (m_segments[static_cast<std::size_t>(i)].edge.endPoint().distanceTo(le) > distance)
            splitSegment(i, le, false);
    }
}

void CContour::moveBy(const Vector3d& offset)
{
    for (tKonturSegment& seg : m_segments) {
        seg.edge = LineSeg3d(seg.edge.startPoint() + offset, seg.edge.endPoint() + offset);
        seg.partner = LineSeg3d(seg.partner.startPoint() + offset, seg.partner.endPoint() + offset);
    }
    m_outline.transformBy(host::geom::Matrix3d::translation(offset));
    const host::geom::Extents3d ext = m_outline.extents();
    m_extMin = ext.minPoint();
    m_extMax = ext.maxPoint();
}

void CContour::projectSegments(const host::geom::Plane& plane)
{
    for (tKonturSegment& seg : m_segments)
        seg.partner = LineSeg3d(contourProjectZ(plane, seg.partner.startPoint()),
                                contourProjectZ(plane, seg.partner.endPoint()));
}

void CContour::clipSegments(const tvxFlaecheMitPunkten& a, const tvxFlaecheMitPunkten& b,
                            const Tol& tol)
{
    const host::geom::Plane plane = a.getPlane();
    tvxFlaecheMitPunkten::Loop clip;
    b.getKonturPoints(clip, false, 0);
    const std::size_t clipEdges = clip.size() >= 2 ? clip.size() : 0;
    // Points closer than the geometry's own tolerance are one point, whatever the caller asks:
    // a crossing computed again on a piece differs from the first by rounding only.
    const Tol pointTol(std::max(tol.equalPoint(), Tol::global().equalPoint()), tol.equalVector());

    // A segment is examined again after each split. Each split uses up one crossing with the
    // clip outline; the points already cut at are remembered and the splits are counted, so a
    // crossing found again cannot make the walk go round.
    std::vector<Point3d> cutPoints;
    std::size_t splitsLeft = m_segments.size() * (clipEdges + 1);
    for (int i = 0; i < static_cast<int>(m_segments.size()); ++i) {
        const LineSeg3d edge = m_segments[static_cast<std::size_t>(i)].edge;
        // A point on the clip outline counts as inside: the pieces cut at the outline are the
        // ones to project. Inside and crossing are taken in plan, like the storey outline's
        // test, whatever the height the clip outline lies at.
        const bool startIn = b.isPointInside(edge.startPoint(), true, true, true);
        const bool endIn = b.isPointInside(edge.endPoint(), true, true, true);
        const double z = edge.startPoint().z;
        auto flat = [z](const Point3d& p) { return Point3d(p.x, p.y, z); };
        auto flatEdge = [&](std::size_t k) {
            return LineSeg3d(flat(clip[k]), flat(clip[(k + 1) % clip.size()]));
        };
        if (!startIn || !endIn) {
            const LineSeg3d planEdge(edge.startPoint(), flat(edge.endPoint()));
            std::optional<Point3d> cut;
            for (std::size_t k = 0; k < clipEdges && !cut; ++k) {
                const auto hit = planEdge.intersectWith(flatEdge(k));
                if (!hit || hit->isEqualTo(planEdge.startPoint(), pointTol) ||
                    hit->isEqualTo(planEdge.endPoint(), pointTol))
                    continue;
                const bool seen =
                    std::any_of(cutPoints.begin(), cutPoints.end(),
                                [&](const Point3d& p) { return p.isEqualTo(*hit, pointTol); });
                if (!seen)
                    cut = edge.evalPoint(planEdge.paramOf(*hit));
            }
            if (cut && splitsLeft > 0) {
                --splitsLeft;
                cutPoints.push_back(flat(*cut));
                splitSegment(i, *cut, false);
                --i; // examine the shortened segment again
                continue;
            }
            bool onClipEdge = false;
            for (std::size_t k = 0; k < clipEdges && !onClipEdge; ++k) {
                const LineSeg3d side = flatEdge(k);
                const Point3d s = flat(edge.startPoint());
                const Point3d e = flat(edge.endPoint());
                onClipEdge =
                    (s.isEqualTo(side.startPoint(), tol) && e.isEqualTo(side.endPoint(), tol)) ||
                    (s.isEqualTo(side.endPoint(), tol) && e.isEqualTo(side.startPoint(), tol));
            }
            if (!onClipEdge)
                continue;
        }
        tKonturSegment& seg = m_segments[static_cast<std::size_t>(i)];
        seg.partner = LineSeg3d(contourProjectZ(plane, seg.partner.startPoint()),
                                contourProjectZ(plane, seg.partner.endPoint()));
    }
}

bool readContourArea(tKonturInfo& info, ObjectId area)
{
    tvxDbContourArea contour;
    if (!contour.open(area))
        return false;
    info.areaId = area;
    info.storeyKey = getStoreyIdFromLayer(contourLayerOf(area));
    info.outline = contour.flaeche();
    const host::geom::Extents3d ext = info.outline.extents();
    info.extMin = ext.minPoint();
    info.extMax = ext.maxPoint();
    return true;
}

int findInnerContours(const std::vector<ObjectId>& areas, std::vector<ObjectId>& inner)
{
    auto isInner = [&](ObjectId id) {
        return std::find(inner.begin(), inner.end(), id) != inner.end();
    };
    for (ObjectId j : areas) {
        if (isInner(j))
            continue;
        tvxDbContourArea container;
        if (!container.open(j))
            continue;
        const tvxFlaecheMitPunkten outer = container.flaeche();
        const double outerArea = outer.getArea(false);
        for (ObjectId k : areas) {
            if (k == j || isInner(k))
                continue;
            tvxDbContourArea candidate;
            if (!candidate.open(k))
                continue;
            const tvxFlaecheMitPunkten f = candidate.flaeche();
            if (f.getArea(false) < outerArea &&
                outer.isPointInside(f.getCenterPoint(false), true, false, true))
                inner.push_back(k);
        }
    }
    return static_cast<int>(inner.size());
}

} // namespace housedesk::building
