// Contour and marker areas kept as closed polylines with extended data.
#include "platform/buildrec/tvxDbContourArea.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <cmath>

using host::db::Database;
using host::db::Handle;
using host::db::LwPolyline;
using host::db::LwVertex;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::db::ResultBuffer;
using host::db::TypedValue;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// Newell's normal of a loop: its direction is the turning sense, its length twice the area.
Vector3d areaNewellNormal(const tvxDbBaseArea::Loop& loop)
{
    // For the counter-clockwise unit square (0,0), (1,0), (1,1), (0,1) at z 0, only the edge from
    // (1,1) to (0,1) adds to n.z: (1 - 0) * (1 + 1) = 2, twice the area of 1. The opposite order
    // gives -2. An empty loop never reaches the modulo and yields the zero vector.
    Vector3d n(0.0, 0.0, 0.0);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point3d& a = loop[i];
        const Point3d& b = loop[(i + 1) % loop.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

tvxDbBaseArea::Loop areaWithoutClosingPoint(const tvxDbBaseArea::Loop& points)
{
    tvxDbBaseArea::Loop loop = points;
    if (loop.size() > 1 && loop.front().isEqualTo(loop.back()))
        loop.pop_back();
    return loop;
}

// Only tests that a group with this code stands at `pos`; the caller moves on with `pos++` once it
// reads the value.
bool areaTake(const ResultBuffer& in, std::size_t& pos, int code)
{
    return pos < in.size() && in[pos].code() == code;
}

} // namespace

// ---- the common part

const tvxDbBaseArea::Loop& tvxDbBaseArea::outline() const
{
    // Static, so that the reference handed out for an area without loops stays valid after the
    // call.
    static const Loop kNone;
    return m_loops.empty() ? kNone : m_loops[0];
}

void tvxDbBaseArea::setKontur(const Loop& points)
{
    m_loops.clear();
    m_loops.push_back(areaWithoutClosingPoint(points));
}

// Index 0 belongs to the outline, so a hole given before any outline is ignored instead of
// becoming the outline.
void tvxDbBaseArea::addLoch(const Loop& points)
{
    if (!m_loops.empty())
        m_loops.push_back(areaWithoutClosingPoint(points));
}

Vector3d tvxDbBaseArea::normal() const
{
    const Vector3d n = areaNewellNormal(outline());
    // Without area the sum has almost no length and no direction to normalise.
    if (n.length() <= 1e-12)
        return Vector3d(0.0, 0.0, 1.0);
    return n.normal();
}

// Reversing the point order flips the Newell normal. For a level counter-clockwise outline at z 0
// and `p` at z -5 the product is -5, so the loops are reversed and the normal becomes (0, 0, -1).
// A point in the plane gives 0 and changes nothing. After a reversal, outline indices held by a
// caller no longer name the same points.
void tvxDbBaseArea::setNormalToBeOnThisSide(const Point3d& p)
{
    if (outline().empty())
        return;
    const Vector3d n = normal();
    if ((p - outline().front()).dotProduct(n) >= 0.0)
        return;
    for (Loop& loop : m_loops)
        std::reverse(loop.begin(), loop.end());
}

// The result is a separate copy: changes to it reach this area only when its loops are taken back,
// as purgeContourPoints does.
tvxFlaecheMitPunkten tvxDbBaseArea::flaeche() const
{
    tvxFlaecheMitPunkten area;
    if (m_loops.empty())
        return area;
    area.setKontur(m_loops[0]);
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        area.addLoch(m_loops[i]);
    return area;
}

bool tvxDbBaseArea::putInto(LwPolyline& pline) const
{
    const Loop& loop = outline();
    if (loop.size() < 3)
        return false;
    // A level area lies in the world's plan; any other in the plane of its outline.
    Vector3d n = normal();
    // Takes in normals pointing down as well as up. A level clockwise outline is thus stored with
    // +Z and its plan coordinates as they are, and its turning sense lives on in the vertex order
    // alone.
    if (std::abs(n.z) > 1.0 - 1e-9)
        n = Vector3d(0.0, 0.0, 1.0);
    std::vector<LwVertex> vertices;
    for (const Point3d& p : loop) {
        // The polyline keeps 2D vertices in the plane's own system plus one elevation, taken below
        // from the first point; the height of the other points above that plane is not kept.
        const Point3d o = host::geom::wcsToOcs(p, n);
        vertices.push_back({host::geom::Point2d(o.x, o.y)});
    }
    pline.setNormal(n);
    pline.setElevation(host::geom::wcsToOcs(loop.front(), n).z);
    pline.setVertices(std::move(vertices));
    pline.setClosed(true);

    ResultBuffer data{TypedValue(1001, kGTecAreaApp), TypedValue(1000, kindText())};
    writeFields(data);
    // The subtraction cannot wrap, since the check for three outline points proves that loop 0
    // exists. Each hole follows as its point count and then its points, in 3D, unlike the outline.
    data.emplace_back(1070, static_cast<int>(m_loops.size() - 1));
    for (std::size_t i = 1; i < m_loops.size(); ++i) {
        data.emplace_back(1071, static_cast<int>(m_loops[i].size()));
        for (const Point3d& p : m_loops[i])
            data.emplace_back(1010, p);
    }
    return pline.setXData(data).ok();
}

bool tvxDbBaseArea::open(ObjectId id)
{
    ObjectPtr<LwPolyline> pline(id);
    if (!pline)
        return false;
    const ResultBuffer data = pline->xData(kGTecAreaApp);
    std::size_t pos = 1;
    if (data.size() < 2 || data[1].code() != 1000 || data[1].asString() != kindText())
        return false;
    // Groups 0 and 1 are the application name and the kind text; the fields of the class start at
    // 2 and the hole count follows them.
    pos = 2;
    if (!readFields(data, pos, pline->database()))
        return false;
    if (!areaTake(data, pos, 1070))
        return false;
    const std::int64_t holes = data[pos++].asInt();
    if (holes < 0)
        return false;
    std::vector<Loop> loops(1);
    // The outline is not in the extended data but comes from the polyline's vertices, so a change
    // made to the polyline itself is picked up here.
    for (unsigned i = 0; i < pline->numVerts(); ++i)
        loops[0].push_back(pline->getPoint3dAt(i));
    for (std::int64_t h = 0; h < holes; ++h) {
        if (!areaTake(data, pos, 1071))
            return false;
        const std::int64_t count = data[pos++].asInt();
        // Every hole point takes one group, so a count above the groups left cannot be met and is
        // refused before reading.
        if (count < 0 || static_cast<std::size_t>(count) > data.size() - pos)
            return false;
        Loop hole;
        for (std::int64_t k = 0; k < count; ++k) {
            if (!areaTake(data, pos, 1010))
                return false;
            hole.push_back(data[pos++].asPoint());
        }
        loops.push_back(std::move(hole));
    }
    m_loops = std::move(loops);
    m_id = id;
    return true;
}

bool tvxDbBaseArea::write() const
{
    ObjectPtr<LwPolyline> pline(m_id, OpenMode::ForWrite);
    return pline && putInto(*pline);
}

ObjectId tvxDbBaseArea::append(Database* db, const CString& layer)
{
    if (!db)
        db = host::db::workingDatabase();
    // Checked before the drawing is touched, because putInto would refuse such an outline only
    // after the entity had been added.
    if (!db || outline().size() < 3)
        return {};
    if (!db->registerApp(kGTecAreaApp))
        return {};
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId(), OpenMode::ForWrite);
    if (!space)
        return {};
    auto appended = space->appendEntity(std::make_unique<LwPolyline>());
    space.close();
    if (!appended)
        return {};
    // The extended data need the drawing that registered their application: filled in once
    // the polyline is in it. A layer the drawing does not have is refused, and the area with it.
    ObjectPtr<LwPolyline> made(*appended, OpenMode::ForWrite);
    if (!made || !putInto(*made) || (!layer.IsEmpty() && !made->setLayer(layer.str()).ok())) {
        // Takes the half-made polyline out again, so that a refused area leaves no empty entity in
        // model space.
        if (made)
            (void)made->erase();
        return {};
    }
    // From here on `write` goes to the new entity, even if this area was read from another one.
    m_id = *appended;
    return m_id;
}

std::optional<CString> tvxDbBaseArea::kindOf(ObjectId id)
{
    ObjectPtr<LwPolyline> pline(id);
    if (!pline)
        return std::nullopt;
    const ResultBuffer data = pline->xData(kGTecAreaApp);
    if (data.size() < 2 || data[1].code() != 1000)
        return std::nullopt;
    return CString(data[1].asString());
}

// ---- contour areas

void tvxDbContourArea::writeFields(ResultBuffer& out) const
{
    out.emplace_back(1070, static_cast<int>(m_type));
    out.emplace_back(1070, m_refPoint ? 1 : 0);
    if (m_refPoint)
        out.emplace_back(1010, *m_refPoint);
    // A null handle is written when there is no label, so the group is present either way and
    // readFields can insist on it.
    out.emplace_back(1005, m_labelId.isNull() ? Handle() : m_labelId.handle());
}

// Reads the groups in the order writeFields puts them, the point only when the flag before it is
// set, and leaves `pos` on the hole count that `open` reads next.
bool tvxDbContourArea::readFields(const ResultBuffer& in, std::size_t& pos, Database* db)
{
    if (!areaTake(in, pos, 1070))
        return false;
    const std::int64_t type = in[pos++].asInt();
    if (type < kStorey || type > kRoof || !areaTake(in, pos, 1070))
        return false;
    const bool hasRef = in[pos++].asInt() != 0;
    std::optional<Point3d> ref;
    if (hasRef) {
        if (!areaTake(in, pos, 1010))
            return false;
        ref = in[pos++].asPoint();
    }
    if (!areaTake(in, pos, 1005))
        return false;
    const Handle label = in[pos++].asHandle();
    m_type = static_cast<EType>(type);
    m_refPoint = ref;
    // The label is kept as a handle and becomes an id only through the drawing; without one the
    // link stays null.
    m_labelId = label.isNull() || !db ? ObjectId() : db->getObjectId(label);
    return true;
}

int tvxDbContourArea::insertPointOnContour(const Point3d& p)
{
    if (m_loops.empty() || m_loops[0].size() < 2)
        return -1;
    const int edge = flaeche().getClosestKonturSegTo(p);
    if (edge < 0)
        return -1;
    // Edge i runs from point i to point i + 1, so the new point takes index i + 1. On a square,
    // the closing edge 3 gives index 4, which appends the point behind the last one.
    Loop& loop = m_loops[0];
    loop.insert(loop.begin() + edge + 1, p);
    return edge + 1;
}

bool tvxDbContourArea::insertContourPoint(int index, const Point3d& p)
{
    if (m_loops.empty() || index < 0 || index > static_cast<int>(m_loops[0].size()))
        return false;
    m_loops[0].insert(m_loops[0].begin() + index, p);
    return true;
}

bool tvxDbContourArea::removeContourPoint(int index)
{
    // Four points may shrink to three; a triangle loses none.
    if (m_loops.empty() || index < 0 || index >= static_cast<int>(m_loops[0].size()) ||
        m_loops[0].size() <= 3)
        return false;
    m_loops[0].erase(m_loops[0].begin() + index);
    return true;
}

bool tvxDbContourArea::modifyContourPoint(int index, const Point3d& p, bool check)
{
    if (m_loops.empty() || index < 0 || index >= static_cast<int>(m_loops[0].size()))
        return false;
    // The point is moved in place first because flaeche() builds the area to be checked from
    // m_loops; the old point is put back when the check fails.
    const Point3d before = m_loops[0][static_cast<std::size_t>(index)];
    m_loops[0][static_cast<std::size_t>(index)] = p;
    if (check && !flaeche().isValid()) {
        m_loops[0][static_cast<std::size_t>(index)] = before;
        return false;
    }
    return true;
}

bool tvxDbContourArea::purgeContourPoints(double tol)
{
    tvxFlaecheMitPunkten area = flaeche();
    if (!area.cleanObsoleteKonturPoints(tol))
        return false;
    // Takes back every loop of the cleaned copy, holes included; when nothing was dropped, m_loops
    // is left alone.
    m_loops = area.loops();
    return true;
}
