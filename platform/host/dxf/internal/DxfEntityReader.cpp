// Reading of entities into the drawing database: the field tables, complex entities with their
// attributes or vertices, hatches, and unknown types kept as proxies.
#include "platform/host/dxf/internal/DxfReader.h"

#include "platform/host/dxf/GroupType.h"
#include "platform/host/dxf/ShownParts.h"
#include "platform/host/dxf/internal/EntityTables.h"

#include "platform/host/db/ArchWall.h"
#include "platform/host/db/LabelReference.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/db/SymbolTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>
#include <type_traits>
#include <utility>

namespace host::dxf::detail {
void DxfReader::applyEntityHead(db::Entity& e, const Head& head)
{
    e.setLayer(layerFor(head.layer, head.line));
    if (!head.linetype.empty())
        e.setLinetype(linetypeFor(head.linetype, head.line));
    else if (!m_byLayerLinetype.isNull())
        e.setLinetype(m_byLayerLinetype); // what appending would look up by name
    if (!e.setColorIndex(head.color))
        warn(head.line, head.type + " has colour " + std::to_string(head.color) +
                            ", which is not a colour index; ByLayer is used");
    if (head.trueColor >= 0)
        e.setTrueColor(head.trueColor);
    if (head.transparency >= 0)
        e.setTransparencyValue(head.transparency);
    if (!e.setLineWeight(head.lineWeight))
        warn(head.line, head.type + " has lineweight " + std::to_string(head.lineWeight) +
                            ", which is not valid; ByLayer is used");
    if (!std::isfinite(head.linetypeScale))
        warn(head.line, head.type + " has a linetype scale that is no finite number; 1 is used");
    else if (head.linetypeScale != 1.0)
        e.setLinetypeScale(head.linetypeScale);
    if (head.invisible)
        e.setVisibility(false);
}

db::ObjectId DxfReader::append(db::BlockTableRecord& block, std::unique_ptr<db::Entity> entity,
                               const Head& head)
{
    tvx::Result<db::ObjectId> id =
        block.appendEntity(std::move(entity), freeHandle(head.handle, head.line, head.type));
    if (!id) {
        warn(head.line, head.type + " was skipped: " + id.error().message);
        return db::ObjectId();
    }
    return *id;
}

std::vector<bool> DxfReader::beforeTheMarkers(const Head& head, const std::vector<Item>& items)
{
    std::vector<bool> before(items.size(), false);
    if (!head.marked)
        return before;
    // The common marker is no item; the groups after it have its name. A marker without a name
    // leaves its groups without one too, but it is an item itself.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].group->code == 100 || !items[i].subclass.empty())
            break;
        before[i] = true;
    }
    return before;
}

std::unique_ptr<db::Entity> DxfReader::proxyEntity(const Head& head,
                                                   const std::vector<Item>& items) const
{
    // Groups that stood after the entity's common marker are marked so: such a file has markers,
    // and the writer must not give the groups the type's marker, under which the next reading
    // would take them for the type's own fields. Groups before the first marker are written
    // after the common one.
    size_t bytes = 0;
    for (const Item& it : items)
        bytes += it.group->value.size();
    db::RawGroups raw;
    raw.reserve(items.size(), bytes);
    const std::vector<bool> before = beforeTheMarkers(head, items);
    for (size_t i = 0; i < items.size(); ++i)
        keep(raw, items[i].group->code, items[i].group->value,
             before[i] || items[i].subclass == "AcDbEntity");
    return std::make_unique<db::ProxyEntity>(head.type, std::move(raw));
}

namespace {

// Reads the table's fields; groups nobody takes are kept on the object to be written back.
template <typename T, typename Decode, typename Extra, typename Items>
NonFinite readFields(const TypeTable<T>& table, T& object, const Decode& decode, const Extra& extra,
                     const Items& items)
{
    FieldReader<T> fields(table);
    db::RawGroups kept;
    // The table's markers in the order the writer puts them: one met in that order is written
    // by the writer and not kept; one met again or out of order is kept like an unknown one.
    size_t nextMarker = 0;
    // The subclass under which the groups kept so far will lie when written: they follow the
    // object's last marker, or the last marker kept among them.
    std::string_view keptUnder = table.subclassNames.empty() ? "" : table.subclassNames.back();
    auto keep = [&](int code, std::string_view value, bool common) {
        if (isPlainText(value))
            kept.push_back(code, value, common);
        else
            kept.push_back(code, decode(value), common);
    };
    for (const auto& it : items) {
        const Group& g = *it.group;
        if (extra(g, it.subclass) || fields.take(g, it.subclass, decode))
            continue;
        const bool common = it.subclass == "AcDbEntity";
        if (g.code == 100) {
            // The marker of a subclass this model does not know stays before the groups kept
            // under it: written without it, they would read back as the entity's own fields.
            if (common)
                continue;
            const auto own =
                std::find(table.subclassNames.begin() + static_cast<std::ptrdiff_t>(nextMarker),
                          table.subclassNames.end(), it.subclass);
            if (own != table.subclassNames.end()) {
                nextMarker = static_cast<size_t>(own - table.subclassNames.begin()) + 1;
                continue;
            }
            keptUnder = it.subclass;
        } else if (!common && !it.subclass.empty() && it.subclass != keptUnder) {
            // A group of an earlier subclass that none of its fields took: written after a
            // later marker without its own, it would read back as a field of that later one.
            keep(100, it.subclass, false);
            keptUnder = it.subclass;
        }
        keep(g.code, g.value, common);
    }
    const NonFinite found = fields.apply(object);
    if constexpr (std::is_base_of_v<db::DbObject, T>)
        object.setKeptGroups(std::move(kept));
    return found;
}

// A bulge that is no finite number has no arc: every drawing, pick and print of it would
// compute with nan. It becomes 0, a straight segment between the same vertices; true when it
// was changed.
bool straightenBulge(double& bulge)
{
    if (std::isfinite(bulge))
        return false;
    bulge = 0.0;
    return true;
}

std::string straightenedNote(const std::string& type, size_t count)
{
    return type + " has " + std::to_string(count) +
           (count == 1 ? " bulge that is no finite number; its segment is straight"
                       : " bulges that are no finite number; their segments are straight");
}

// Names the vertices (1-based, as the file counts them) with values that are no finite number:
// the first few by number, the count of the rest ("TYPE has 1 vertex with a value that ...").
std::string badVerticesNote(const std::string& type, const std::vector<size_t>& numbers)
{
    constexpr size_t kNamed = 5;
    std::string list;
    for (size_t i = 0; i < numbers.size() && i < kNamed; ++i)
        list += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    if (numbers.size() > kNamed)
        list += " and " + std::to_string(numbers.size() - kNamed) + " more";
    return type + " has " + std::to_string(numbers.size()) +
           (numbers.size() == 1
                ? " vertex with a value that is no finite number (vertex " + list + ")"
                : " vertices with values that are no finite number (vertices " + list + ")");
}

// The values in a hatch loop that are no finite number (bulges are straightened before).
size_t nonFiniteIn(const db::HatchLoop& loop)
{
    size_t count = 0;
    auto point = [&](double x, double y) { count += !std::isfinite(x) + !std::isfinite(y); };
    auto value = [&](double v) { count += !std::isfinite(v); };
    {
        for (const geom::Point2d& p : loop.vertices)
            point(p.x, p.y);
        for (const db::HatchEdge& e : loop.edges) {
            point(e.start.x, e.start.y);
            point(e.end.x, e.end.y);
            point(e.center.x, e.center.y);
            point(e.majorAxis.x, e.majorAxis.y);
            for (double v : {e.radius, e.ratio, e.startAngle, e.endAngle})
                value(v);
            for (double k : e.spline.knots)
                value(k);
            for (double w : e.spline.weights)
                value(w);
            for (const geom::Point2d& p : e.spline.controlPoints)
                point(p.x, p.y);
            for (const geom::Point2d& p : e.spline.fitPoints)
                point(p.x, p.y);
        }
    }
    return count;
}

// Reads the edge whose type group follows items[i], leaving i on its last group; false when its
// groups are not those DXF defines for the type. `last`: the loop's last edge, after which a 97
// may count the loop's source objects rather than a spline's fit data.
template <typename Items>
bool readHatchEdge(const Items& items, size_t& i, bool last, db::HatchEdge& edge)
{
    const size_t n = items.size();
    auto code = [&](size_t k) { return k < n ? items[k].group->code : -1; };
    auto real = [&](size_t k) { return items[k].group->real; };
    // The groups from i + 1 on have exactly these codes; then they are taken.
    auto follows = [&](std::initializer_list<int> codes) {
        size_t k = i + 1;
        for (int c : codes)
            if (code(k++) != c)
                return false;
        return true;
    };
    if (code(i + 1) != 72)
        return false;
    const int64_t kind = items[++i].group->integer;
    switch (kind) {
    case 1:
        if (!follows({10, 20, 11, 21}))
            return false;
        edge = db::HatchEdge::line({real(i + 1), real(i + 2)}, {real(i + 3), real(i + 4)});
        i += 4;
        return true;
    case 2:
        if (!follows({10, 20, 40, 50, 51, 73}))
            return false;
        edge.kind = db::HatchEdgeKind::Arc;
        edge.center = {real(i + 1), real(i + 2)};
        edge.radius = real(i + 3);
        edge.startAngle = real(i + 4);
        edge.endAngle = real(i + 5);
        edge.counterClockwise = items[i + 6].group->integer != 0;
        i += 6;
        return true;
    case 3:
        if (!follows({10, 20, 11, 21, 40, 50, 51, 73}))
            return false;
        edge.kind = db::HatchEdgeKind::Ellipse;
        edge.center = {real(i + 1), real(i + 2)};
        edge.majorAxis = {real(i + 3), real(i + 4)};
        edge.ratio = real(i + 5);
        edge.startAngle = real(i + 6);
        edge.endAngle = real(i + 7);
        edge.counterClockwise = items[i + 8].group->integer != 0;
        i += 8;
        return true;
    case 4:
        break;
    default:
        return false;
    }
    if (!follows({94, 73, 74, 95, 96}))
        return false;
    edge.kind = db::HatchEdgeKind::Spline;
    db::HatchSpline& s = edge.spline;
    s.degree = static_cast<int>(items[i + 1].group->integer);
    s.rational = items[i + 2].group->integer != 0;
    s.periodic = items[i + 3].group->integer != 0;
    const int64_t knots = items[i + 4].group->integer;
    const int64_t points = items[i + 5].group->integer;
    i += 5;
    // The counts are the file's word: no more is taken than the groups hold.
    for (int64_t k = 0; k < knots; ++k) {
        if (code(i + 1) != 40)
            return false;
        s.knots.push_back(real(++i));
    }
    // Weights follow each control point, or all of them.
    for (int64_t k = 0; k < points; ++k) {
        if (!follows({10, 20}))
            return false;
        s.controlPoints.emplace_back(real(i + 1), real(i + 2));
        i += 2;
        if (code(i + 1) == 42)
            s.weights.push_back(real(++i));
    }
    while (s.weights.size() < s.controlPoints.size() && code(i + 1) == 42)
        s.weights.push_back(real(++i));
    if (!s.weights.empty() && s.weights.size() != s.controlPoints.size())
        return false;
    // The fit data's count; after the loop's last edge a 97 may count its sources instead: it is
    // the fit data's when fit points, tangents or the sources' own count follow.
    if (code(i + 1) != 97)
        return true;
    const int after = code(i + 2);
    if (last && after != 11 && after != 12 && after != 13 && after != 97)
        return true;
    s.hasFitData = true;
    const int64_t fits = items[++i].group->integer;
    for (int64_t k = 0; k < fits; ++k) {
        if (!follows({11, 21}))
            return false;
        s.fitPoints.emplace_back(real(i + 1), real(i + 2));
        i += 2;
    }
    if (follows({12, 22})) {
        s.startTangent = geom::Vector2d(real(i + 1), real(i + 2));
        i += 2;
    }
    if (follows({13, 23})) {
        s.endTangent = geom::Vector2d(real(i + 1), real(i + 2));
        i += 2;
    }
    return true;
}

// Reads hatch loops and pattern; false when the hatch has edges this model cannot hold.
// `straightened` counts the loop bulges that were no finite number and are now 0; `nonFinite`
// the other values that were no finite number (a loop holding one is not made).
template <typename Items, typename Decode, typename Refer>
bool readHatch(db::Hatch& hatch, const Items& items, const Decode& decode, const Refer& refer,
               db::ResultBuffer& pattern, size_t& straightened, NonFinite& nonFinite)
{
    size_t i = 0;
    const size_t n = items.size();
    auto code = [&](size_t k) { return k < n ? items[k].group->code : -1; };
    std::string patternName = "SOLID";
    int patternType = 1;
    bool solid = true;
    std::vector<geom::Point2d> seeds;
    for (; i < n; ++i) {
        const Group& g = *items[i].group;
        switch (g.code) {
        case 2:
            patternName = decode(g.value);
            break;
        case 70:
            solid = g.integer != 0;
            break;
        case 71:
            hatch.setAssociative(g.integer != 0);
            break;
        case 91: {
            const int64_t loops = g.integer;
            for (int64_t l = 0; l < loops; ++l) {
                if (code(i + 1) != 92)
                    return false;
                ++i;
                db::HatchLoop loop;
                loop.type = static_cast<int>(items[i].group->integer);
                if (loop.isPolyline()) {
                    bool bulged = false;
                    int64_t count = 0;
                    while (i + 1 < n &&
                           (code(i + 1) == 72 || code(i + 1) == 73 || code(i + 1) == 93)) {
                        ++i;
                        const Group& v = *items[i].group;
                        if (v.code == 72)
                            bulged = v.integer != 0;
                        else if (v.code == 73)
                            loop.closed = v.integer != 0;
                        else {
                            count = v.integer;
                            break;
                        }
                    }
                    for (int64_t k = 0; k < count; ++k) {
                        if (code(i + 1) != 10 || code(i + 2) != 20)
                            return false;
                        loop.vertices.emplace_back(items[i + 1].group->real,
                                                   items[i + 2].group->real);
                        i += 2;
                        if (bulged && code(i + 1) == 42) {
                            double bulge = items[i + 1].group->real;
                            straightened += straightenBulge(bulge);
                            loop.bulges.push_back(bulge);
                            ++i;
                        } else if (bulged) {
                            loop.bulges.push_back(0.0);
                        }
                    }
                } else {
                    if (code(i + 1) != 93)
                        return false;
                    const int64_t edges = items[++i].group->integer;
                    for (int64_t k = 0; k < edges; ++k) {
                        db::HatchEdge edge;
                        if (!readHatchEdge(items, i, k + 1 == edges, edge))
                            return false;
                        loop.edges.push_back(std::move(edge));
                    }
                }
                if (code(i + 1) == 97) {
                    const int64_t sources = items[++i].group->integer;
                    for (int64_t k = 0; k < sources && code(i + 1) == 330; ++k)
                        loop.sources.push_back(refer(db::Handle(items[++i].group->handle())));
                }
                if (const size_t bad = nonFiniteIn(loop); bad > 0)
                    nonFinite.refused += bad;
                else if (!hatch.appendLoop(std::move(loop)))
                    return false;
            }
            break;
        }
        case 75:
            hatch.setHatchStyle(static_cast<int>(g.integer));
            break;
        case 76:
            patternType = static_cast<int>(g.integer);
            break;
        case 52:
            if (std::isfinite(g.real))
                hatch.setPatternAngle(radiansFromDegrees(g.real));
            else
                ++nonFinite.repaired;
            break;
        case 41:
            if (std::isfinite(g.real))
                hatch.setPatternScale(g.real);
            else
                ++nonFinite.refused;
            break;
        case 77:
            hatch.setPatternDouble(g.integer != 0);
            break;
        case 78:
            while (i + 1 < n) {
                const int c = code(i + 1);
                if (c != 53 && c != 43 && c != 44 && c != 45 && c != 46 && c != 79 && c != 49)
                    break;
                ++i;
                const Group& v = *items[i].group;
                if (c == 79)
                    pattern.emplace_back(c, static_cast<std::int64_t>(v.integer));
                else if (std::isfinite(v.real))
                    pattern.emplace_back(c, v.real);
                else
                    ++nonFinite.refused;
            }
            break;
        case 98: {
            const int64_t count = g.integer;
            for (int64_t k = 0; k < count && code(i + 1) == 10 && code(i + 2) == 20; ++k) {
                const double x = items[i + 1].group->real;
                const double y = items[i + 2].group->real;
                if (std::isfinite(x) && std::isfinite(y))
                    seeds.emplace_back(x, y);
                else
                    ++nonFinite.refused;
                i += 2;
            }
            break;
        }
        default:
            break;
        }
    }
    hatch.setPattern(static_cast<db::Hatch::PatternType>(patternType),
                     solid ? "SOLID" : patternName);
    if (!solid && patternName != hatch.patternName())
        hatch.setPattern(static_cast<db::Hatch::PatternType>(patternType), patternName);
    hatch.setSeedPoints(std::move(seeds));
    return true;
}

} // namespace

namespace {

// Every kind the reader builds; a type not here is kept as the file wrote it.
constexpr EntityKind kEntityKindsRead[] = {
    {"LINE", ""},
    {"CIRCLE", ""},
    {"ARC", ""},
    {"ELLIPSE", ""},
    {"POINT", ""},
    {"SOLID", ""},
    {"TRACE", ""},
    {"3DFACE", ""},
    {"SPLINE", ""},
    {"TEXT", ""},
    {"MTEXT", ""},
    {"ATTDEF", ""},
    {"ATTRIB", ""},
    {"INSERT", ""},
    {"INSERT", "label"},
    {"LWPOLYLINE", ""},
    {"LWPOLYLINE", "architecture wall"},
    {"POLYLINE", "2D"},
    {"POLYLINE", "3D"},
    {"POLYLINE", "polyface mesh"},
    {"POLYLINE", "polygon mesh"},
    {"HATCH", ""},
    {"IMAGE", ""},
    {"VIEWPORT", ""},
};

// Whether the reader builds entities of the type (any of its kinds).
bool buildsType(std::string_view type)
{
    return std::any_of(std::begin(kEntityKindsRead), std::end(kEntityKindsRead),
                       [type](const EntityKind& k) { return k.type == type; });
}

} // namespace

std::span<const EntityKind> kindsRead()
{
    return kEntityKindsRead;
}

bool DxfReader::builtOnAppend(std::string_view type)
{
    return type == "IMAGE" || type == "VIEWPORT" || type == "HATCH";
}

std::unique_ptr<db::Entity>
DxfReader::buildReferring(const Head& head, const std::vector<Item>& items, Lookups& lookups)
{
    using namespace db;
    auto dec = [this](std::string_view raw) { return decode(raw); };
    const std::string_view type = head.type;
    if (type == "IMAGE") {
        auto image = std::make_unique<RasterImage>();
        geom::Point3d points[4] = {{}, {1, 0, 0}, {0, 1, 0}, {}};
        db::RawGroups kept;
        for (const Item& it : items) {
            const Group& g = *it.group;
            const int c = g.code;
            if (it.subclass != "AcDbRasterImage" && !it.subclass.empty()) {
                keep(kept, c, g.value, it.subclass == "AcDbEntity");
                continue;
            }
            if (c >= 10 && c <= 13)
                points[c - 10].x = g.real;
            else if (c >= 20 && c <= 23)
                points[c - 20].y = g.real;
            else if (c >= 30 && c <= 32)
                points[c - 30].z = g.real;
            else if (c == 340)
                image->setImageDefAsRead(refer(db::Handle(g.handle()), head.line, "image's file"));
            else if (c == 70)
                image->setDisplayFlags(static_cast<int>(g.integer));
            else if (c >= 281 && c <= 283) {
                const int b = c == 281 ? static_cast<int>(g.integer) : image->brightness();
                const int k = c == 282 ? static_cast<int>(g.integer) : image->contrast();
                const int f = c == 283 ? static_cast<int>(g.integer) : image->fade();
                if (!image->setAdjustments(b, k, f))
                    warn(g.line, "IMAGE has an adjustment outside 0 to 100; it was left out");
            }
            // The class version, the reactor (made anew on saving), the clip state and the
            // boundary around the whole picture are this model's fixed values.
            else if (c == 360)
                image->setReactorHandleAsRead(db::Handle(g.handle()));
            else if (c != 90 && c != 280 && c != 71 && c != 91 && c != 14 && c != 24 && c != 100)
                keep(kept, c, g.value);
        }
        const geom::Vector3d u(points[1].x, points[1].y, points[1].z);
        const geom::Vector3d v(points[2].x, points[2].y, points[2].z);
        // The corner and both vectors span the picture: one beyond the drawing's reach would
        // make every extent and every save of the drawing a line of infinities.
        auto reachable = [](const geom::Point3d& p) {
            return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                   std::fabs(p.x) < 1e15 && std::fabs(p.y) < 1e15 && std::fabs(p.z) < 1e15;
        };
        if (!reachable(points[0]) || !reachable(points[1]) || !reachable(points[2]))
            warn(head.line, "IMAGE lies beyond the drawing's reach; it lies at the origin");
        else if (!image->setOrientation(points[0], u, v))
            warn(head.line, "IMAGE has vectors that span no plane; it lies flat at its corner");
        const geom::Point2d pixels(points[3].x, points[3].y);
        if (db::isUsableImageSize(pixels))
            image->setImageSize(pixels);
        else
            warn(head.line, "IMAGE has no usable size in pixels; one pixel is assumed");
        image->setKeptGroups(std::move(kept));
        return image;
    }
    if (type == "VIEWPORT") {
        auto vp = std::make_unique<Viewport>();
        geom::Point3d center, target;
        geom::Vector3d direction(0, 0, 1);
        geom::Point2d viewCenter;
        double width = 0, height = 0, viewHeight = 1;
        int status = 1, number = 2;
        std::vector<db::ObjectId> frozen;
        db::RawGroups kept;
        // Values no finite number: a viewport stays (a sheet without it loses a view); they are
        // read as 0, and named.
        size_t readAsZero = 0;
        // The groups the writer gives fixed values; the rest is kept.
        static const std::set<int> fixed{13,  23,  14,  24,  15,  25,  42, 43,  44,  50,
                                         51,  72,  90,  1,   281, 71,  74, 110, 120, 130,
                                         111, 121, 131, 112, 122, 132, 79, 146, 100};
        for (const Item& it : items) {
            const Group& g = *it.group;
            const int c = g.code;
            if (it.subclass != "AcDbViewport" && !it.subclass.empty()) {
                keep(kept, c, g.value, it.subclass == "AcDbEntity");
                continue;
            }
            const bool real = groupType(c) == GroupType::Double;
            const double r = std::isfinite(g.real) ? g.real : 0.0;
            if (real && !std::isfinite(g.real) && !fixed.count(c))
                ++readAsZero;
            switch (c) {
            case 10:
                center.x = r;
                break;
            case 20:
                center.y = r;
                break;
            case 30:
                center.z = r;
                break;
            case 40:
                width = r;
                break;
            case 41:
                height = r;
                break;
            case 68:
                status = static_cast<int>(g.integer);
                break;
            case 69:
                number = static_cast<int>(g.integer);
                break;
            case 12:
                viewCenter.x = r;
                break;
            case 22:
                viewCenter.y = r;
                break;
            case 16:
                direction.x = r;
                break;
            case 26:
                direction.y = r;
                break;
            case 36:
                direction.z = r;
                break;
            case 17:
                target.x = r;
                break;
            case 27:
                target.y = r;
                break;
            case 37:
                target.z = r;
                break;
            case 45:
                viewHeight = r;
                break;
            case 331:
                frozen.push_back(
                    refer(db::Handle(g.handle()), head.line, "a viewport's frozen layer"));
                break;
            default:
                if (!fixed.count(c))
                    keep(kept, c, g.value);
            }
        }
        vp->setCenterPoint(center);
        vp->setWidth(width);
        vp->setHeight(height);
        vp->setNumber(number);
        vp->setOn(status != 0);
        vp->setViewCenter(viewCenter);
        vp->setViewTarget(target);
        if (readAsZero > 0)
            warn(head.line, "VIEWPORT has " + std::to_string(readAsZero) +
                                (readAsZero == 1 ? " value that is" : " values that are") +
                                " no finite number; read as 0");
        if (!vp->setViewDirection(direction))
            warn(head.line, "VIEWPORT has no view direction; it looks down");
        if (!vp->setViewHeight(viewHeight))
            warn(head.line, "VIEWPORT has no usable view height; one unit is assumed");
        vp->setFrozenLayersAsRead(std::move(frozen));
        vp->setKeptGroups(std::move(kept));
        return vp;
    }
    if (type == "HATCH") {
        auto e = std::make_unique<Hatch>();
        std::vector<Item> own;
        for (const Item& it : items)
            if (it.group->code != 100)
                own.push_back(it);
        // Elevation and normal by the table; the rest in file order.
        FieldReader<Hatch> fields(hatchTable());
        std::vector<Item> sequence;
        bool elevationDone = false;
        for (const Item& it : own) {
            const int c = it.group->code;
            if (!elevationDone && (c == 10 || c == 20 || c == 30)) {
                fields.take(*it.group, it.subclass, dec);
                elevationDone = c == 30;
                continue;
            }
            if (c == 210 || c == 220 || c == 230) {
                fields.take(*it.group, it.subclass, dec);
                continue;
            }
            sequence.push_back(it);
        }
        lookups.nonFinite += fields.apply(*e);
        ResultBuffer pattern;
        auto source = [&](db::Handle h) {
            return refer(h, head.line, "a hatch boundary's source");
        };
        size_t straightened = 0;
        const bool read =
            readHatch(*e, sequence, dec, source, pattern, straightened, lookups.nonFinite);
        if (read && straightened > 0)
            warn(head.line, straightenedNote(head.type, straightened));
        if (!read) {
            warn(head.line, "HATCH has a boundary whose groups make no loop; it is kept as it was "
                            "written");
            return proxyEntity(head, items);
        }
        e->setPatternDefinition(std::move(pattern));
        // Gradient fill and pattern colours follow the seed points, the pixel size (47) comes
        // before them; kept as read.
        db::RawGroups kept;
        for (const Item& it : own) {
            const int c = it.group->code;
            if ((c >= 450 && c <= 470) || c == 421 || c == 63 || c == 47)
                keep(kept, c, it.group->value);
        }
        e->setKeptGroups(std::move(kept));
        return e;
    }
    return nullptr;
}

std::unique_ptr<db::Entity> DxfReader::buildEntity(const Head& head, const std::vector<Item>& items,
                                                   Lookups& lookups) const
{
    using namespace db;
    auto dec = [this](std::string_view raw) { return decode(raw); };
    auto none = [](const Group&, std::string_view) { return false; };
    const std::string_view type = head.type;
    // Types whose fields the table covers entirely.
    auto simple = [&]<typename T>(const TypeTable<T>& table) -> std::unique_ptr<Entity> {
        auto e = std::make_unique<T>();
        lookups.nonFinite += readFields(table, *e, dec, none, items);
        return e;
    };
    if (type == "LINE")
        return simple(lineTable());
    if (type == "CIRCLE")
        return simple(circleTable());
    if (type == "ARC")
        return simple(arcTable());
    if (type == "POINT")
        return simple(pointTable());
    if (type == "SOLID")
        return simple(solidTable());
    if (type == "TRACE")
        return simple(traceTable());
    if (type == "3DFACE")
        return simple(faceTable());
    if (type == "ELLIPSE") {
        EllipseRecord r;
        lookups.nonFinite += readFields(ellipseTable(), r, dec, none, items);
        auto e = std::make_unique<Ellipse>();
        e->set(r.center, {r.normal.x, r.normal.y, r.normal.z},
               {r.majorAxis.x, r.majorAxis.y, r.majorAxis.z}, r.ratio, r.startParam, r.endParam);
        return e;
    }
    if (type == "SPLINE")
        return buildSpline(head, items, lookups.nonFinite);
    // The groups from `from` on close the entity's kept groups.
    auto keepFrom = [this](Entity& e, std::vector<Item>::const_iterator from,
                           std::vector<Item>::const_iterator to) {
        if (from == to)
            return;
        db::RawGroups kept = e.keptGroups();
        for (auto it = from; it != to; ++it)
            keep(kept, it->group->code, it->group->value);
        e.setKeptGroups(std::move(kept));
    };
    std::string style;
    auto styleOf = [&style, this](const Group& g, std::string_view) {
        if (g.code != 7)
            return false;
        style = decode(g.value);
        return true;
    };
    auto withStyle = [&](auto entity) {
        lookups.style = std::move(style);
        return entity;
    };
    if (type == "TEXT") {
        auto e = std::make_unique<Text>();
        lookups.nonFinite += readFields(textTable(), *e, dec, styleOf, items);
        return withStyle(std::move(e));
    }
    // A multi-line attribute (or definition) follows its own fields with its text as a text part
    // of its own ("Embedded Object", 101) under the same codes: kept as read, never read as the
    // attribute's fields.
    auto attribute = [&]<typename T>(const TypeTable<T>& table) -> std::unique_ptr<Entity> {
        auto e = std::make_unique<T>();
        const auto embedded = std::find_if(items.begin(), items.end(),
                                           [](const Item& it) { return it.group->code == 101; });
        lookups.nonFinite +=
            readFields(table, *e, dec, styleOf, std::span<const Item>(items.begin(), embedded));
        keepFrom(*e, embedded, items.end());
        return withStyle(std::move(e));
    };
    if (type == "ATTDEF")
        return attribute(attdefTable());
    if (type == "ATTRIB")
        return attribute(attribTable());
    if (type == "MTEXT") {
        auto e = std::make_unique<MText>();
        std::string contents;
        std::optional<double> rotation;
        bool direction = false;
        // AC1032 files follow the text with an "Embedded Object" part (101) holding column data
        // under the same codes; the text's own fields end there and the part is kept as read.
        const auto embedded = std::find_if(items.begin(), items.end(),
                                           [](const Item& it) { return it.group->code == 101; });
        const std::span<const Item> textItems(items.begin(), embedded);
        auto extra = [&](const Group& g, std::string_view) {
            // Joined before decoding: writers cut chunks inside escapes ("\U+" | "0094").
            if (g.code == 1 || g.code == 3) {
                contents.append(g.value);
                return true;
            }
            if (g.code == 50) {
                if (std::isfinite(g.real))
                    rotation = radiansFromDegrees(g.real);
                else
                    ++lookups.nonFinite.repaired;
                return true;
            }
            if (g.code == 11)
                direction = true;
            return styleOf(g, {});
        };
        lookups.nonFinite += readFields(mtextTable(), *e, dec, extra, textItems);
        keepFrom(*e, embedded, items.end());
        e->setContents(decode(contents));
        if (rotation && !direction)
            e->setRotation(*rotation);
        return withStyle(std::move(e));
    }
    if (type == "INSERT") {
        auto e = std::make_unique<BlockReference>();
        std::string block;
        auto extra = [&](const Group& g, std::string_view) {
            if (g.code == 2) {
                block = decode(g.value);
                return true;
            }
            return g.code == 66;
        };
        // An array of references (rows and columns) names its part "AcDbMInsertBlock"; its
        // fields are those of a reference, the array counts and spacings are kept.
        auto array = [](const Item& it) { return it.subclass == "AcDbMInsertBlock"; };
        if (std::any_of(items.begin(), items.end(), array)) {
            std::vector<Item> own(items);
            for (Item& it : own)
                if (array(it))
                    it.subclass = "AcDbBlockReference";
            lookups.nonFinite += readFields(insertTable(), *e, dec, extra, own);
        } else {
            lookups.nonFinite += readFields(insertTable(), *e, dec, extra, items);
        }
        lookups.block = true;
        lookups.blockName = std::move(block);
        return e;
    }
    if (type == "LWPOLYLINE") {
        auto e = std::make_unique<LwPolyline>();
        std::vector<LwVertex> vertices;
        int flags = 0;
        auto extra = [&](const Group& g, std::string_view) {
            switch (g.code) {
            case 10:
                vertices.push_back({});
                vertices.back().point.x = g.real;
                return true;
            case 20:
                if (!vertices.empty())
                    vertices.back().point.y = g.real;
                return true;
            case 40:
            case 41:
            case 42:
                if (!vertices.empty())
                    (g.code == 40   ? vertices.back().startWidth
                     : g.code == 41 ? vertices.back().endWidth
                                    : vertices.back().bulge) = g.real;
                return true;
            case 70:
                flags = static_cast<int>(g.integer);
                return true;
            case 90:
                // The vertex count, bounded by what the groups can hold (a file may lie).
                if (g.integer > 0)
                    vertices.reserve(
                        std::min(static_cast<size_t>(g.integer), items.size() / 2 + 1));
                return true;
            case 91:
                return true;
            default:
                return false;
            }
        };
        lookups.nonFinite += readFields(lwpolylineTable(), *e, dec, extra, items);
        size_t straightened = 0;
        // A vertex with a place or width that is no finite number is left out alone, as a
        // POLYLINE's VERTEX is: its neighbours join, the rest of the outline stays as drawn.
        std::vector<size_t> leftOut;
        size_t number = 0;
        std::erase_if(vertices, [&](LwVertex& v) {
            ++number;
            if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) ||
                !std::isfinite(v.startWidth) || !std::isfinite(v.endWidth)) {
                leftOut.push_back(number);
                return true;
            }
            straightened += straightenBulge(v.bulge);
            return false;
        });
        if (straightened > 0)
            warn(head.line, straightenedNote(head.type, straightened));
        if (!leftOut.empty()) {
            // Without a vertex left there is nothing to keep: the polyline goes as a whole.
            if (vertices.empty())
                lookups.nonFinite.refused += leftOut.size();
            else
                warn(head.line,
                     badVerticesNote(head.type, leftOut) +
                         (leftOut.size() == 1 ? "; it is left out" : "; they are left out") +
                         ", the other vertices are kept");
        }
        e->setClosed(flags & 1);
        e->setPlinegen(flags & 128);
        e->setVertices(std::move(vertices));
        return e;
    }
    return nullptr;
}

namespace {

constexpr const char* kDefinitionLeftOut =
    ", its definition holding a value that is no finite number left out";

// Whether extended data holds a value that is no finite number: such a definition can be neither
// used nor saved again.
bool holdsNonFinite(db::ResultBuffer::const_iterator first, db::ResultBuffer::const_iterator last)
{
    return std::any_of(first, last, [](const db::TypedValue& v) {
        if (v.type() == db::ValueType::Double)
            return !std::isfinite(v.asDouble());
        if (v.type() == db::ValueType::Point) {
            const geom::Point3d p = v.asPoint();
            return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
        }
        return false;
    });
}

// The architecture wall an outline stands for: its definition, when the outline carries a sound
// one, is taken out of the extended data (the rest stays with the wall). None otherwise: the
// outline stays what it is, its data untouched; `unsound` says whether it carried a definition.
std::unique_ptr<db::Entity> archWallOf(db::ResultBuffer& xdata, bool& unsound, bool& dropped)
{
    unsound = false;
    dropped = false;
    const auto first = std::find_if(xdata.begin(), xdata.end(), [](const db::TypedValue& v) {
        return v.code() == 1001 && v.asString() == db::kArchWallApp;
    });
    if (first == xdata.end())
        return nullptr;
    const auto last = std::find_if(std::next(first), xdata.end(),
                                   [](const db::TypedValue& v) { return v.code() == 1001; });
    const std::optional<db::ArchWall> wall =
        db::ArchWall::fromDefinition(db::ResultBuffer(first, last));
    unsound = !wall;
    if (!wall) {
        dropped = holdsNonFinite(first, last);
        if (dropped)
            xdata.erase(first, last);
        return nullptr;
    }
    xdata.erase(first, last);
    return std::make_unique<db::ArchWall>(*wall);
}

// A part the file holds only to show an object its library draws itself (a wall's piece, a
// door's swing): the handle of the object it shows (null when the file does not say), none for
// any other entity.
std::optional<db::Handle> shownPartOf(const db::ResultBuffer& xdata)
{
    const auto app = std::find_if(xdata.begin(), xdata.end(), [](const db::TypedValue& v) {
        return v.code() == 1001 && db::upperKey(v.asString()) == kShownPartApp;
    });
    if (app == xdata.end())
        return std::nullopt;
    const auto next = std::next(app);
    return next != xdata.end() && next->code() == 1005 ? next->asHandle() : db::Handle();
}

// The framework label a block reference stands for: its definition, when the reference carries
// a sound one, is taken out of the extended data. None otherwise: the reference stays as read;
// `unsound` says whether it carried a definition.
std::unique_ptr<db::Entity> labelOf(const db::BlockReference& reference, db::ResultBuffer& xdata,
                                    bool& unsound, bool& dropped)
{
    unsound = false;
    dropped = false;
    const auto first = std::find_if(xdata.begin(), xdata.end(), [](const db::TypedValue& v) {
        return v.code() == 1001 && v.asString() == db::kLabelApp;
    });
    if (first == xdata.end())
        return nullptr;
    const auto last = std::find_if(std::next(first), xdata.end(),
                                   [](const db::TypedValue& v) { return v.code() == 1001; });
    auto label = std::make_unique<db::LabelReference>(reference);
    unsound = !label->takeDefinition(db::ResultBuffer(first, last));
    if (unsound) {
        dropped = holdsNonFinite(first, last);
        if (dropped)
            xdata.erase(first, last);
        return nullptr;
    }
    xdata.erase(first, last);
    return label;
}

} // namespace

DxfReader::Part& DxfReader::Entry::nextSub()
{
    if (subCount == subs.size())
        subs.push_back(std::make_unique<Part>());
    return *subs[subCount++];
}

namespace {

// Whether attributes follow a block reference: a 66 other than 0 among its own groups, which are
// those before its extended data and outside its extension dictionary and reactor lists.
bool attributesFollow(std::span<const Group> groups)
{
    const size_t n = groups.size();
    for (size_t i = 1; i < n; ++i) {
        const Group& g = groups[i];
        if (g.code == 1001)
            return false;
        if (g.code == 102 && (g.value == "{ACAD_XDICTIONARY" || g.value == "{ACAD_REACTORS" ||
                              g.value == "{BLKREFS")) {
            size_t j = i + 1;
            while (j < n && groups[j].code != 102)
                ++j;
            i = j;
            continue;
        }
        if (g.code == 66 && g.integer != 0)
            return true;
    }
    return false;
}

template <typename Items> int polylineFlagsOf(const Items& items)
{
    int flags = 0;
    for (const auto& it : items)
        if (it.group->code == 70)
            flags = static_cast<int>(it.group->integer);
    return flags;
}

} // namespace

bool DxfReader::readEntity(const Group& first, db::ObjectId blockId, bool inEntitiesSection)
{
    // The groups of the entity and of its attributes or vertices are viewed where they were
    // read, not copied, until the entity is made.
    struct Holding {
        GroupReader& reader;
        explicit Holding(GroupReader& r) : reader(r) { reader.hold(); }
        ~Holding() { reader.release(); }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;
    } holding(m_reader);
    gather(m_entry, first);
    prepare(m_entry);
    return commit(m_entry, blockId, inEntitiesSection);
}

void DxfReader::gather(Entry& entry, const Group& first)
{
    takePart(entry.main, first);
    entry.subCount = 0;
    entry.hasSeqend = false;
    entry.noSeqendLine = 0;
    entry.readFailed = false;
    entry.followed = false;
    entry.failure = nullptr;
    const std::string_view type = first.value;
    entry.outOfPlace = type == "SEQEND" || type == "VERTEX" || type == "ENDBLK" || type == "BLOCK";
    if (entry.outOfPlace)
        return;
    // Attributes and vertices follow their owner up to a SEQEND.
    entry.followed =
        type == "POLYLINE" || (type == "INSERT" && attributesFollow(entry.main.groups));
    if (!entry.followed)
        return;
    const char* subType = type == "POLYLINE" ? "VERTEX" : "ATTRIB";
    while (std::optional<Group> g = m_reader.peek()) {
        if (g->is(0, subType)) {
            takePart(entry.nextSub(), *m_reader.next());
        } else if (g->is(0, "SEQEND")) {
            takePart(entry.seqend, *m_reader.next());
            entry.hasSeqend = true;
            break;
        } else {
            entry.noSeqendLine = g->line;
            break;
        }
    }
    entry.readFailed = m_reader.failed();
}

void DxfReader::prepare(Entry& entry) const
{
    try {
        Part& main = entry.main;
        parsePart(main);
        if (entry.outOfPlace) {
            const NotesTo notes(main.parseNotes);
            warn(main.head.line, main.head.type + " out of place; skipped");
            return;
        }
        for (size_t k = 0; k < entry.subCount; ++k)
            parsePart(*entry.subs[k]);
        if (entry.hasSeqend)
            parsePart(entry.seqend);
        if (entry.readFailed)
            return;
        const std::string_view type = main.head.type;
        auto dec = [this](std::string_view raw) { return decode(raw); };
        int polylineFlags = 0;
        if (type == "POLYLINE") {
            polylineFlags = polylineFlagsOf(main.items);
            if ((polylineFlags & 16) && !(polylineFlags & 64)) {
                if (preparePolygonMesh(entry, polylineFlags))
                    return;
                // A mesh the model does not hold: the polyline, its vertices and the end mark
                // are kept as read, one after the other, so the mesh is written back as it was.
                auto keepAsRead = [this](Part& part) {
                    const NotesTo notes(part.buildNotes);
                    part.entity = proxyEntity(part.head, part.items);
                };
                keepAsRead(main);
                for (size_t k = 0; k < entry.subCount; ++k)
                    keepAsRead(*entry.subs[k]);
                if (entry.hasSeqend)
                    keepAsRead(entry.seqend);
                return;
            }
            const NotesTo notes(main.buildNotes);
            if (polylineFlags & 64) {
                main.entity = std::make_unique<db::PolyFaceMesh>();
            } else if (polylineFlags & (8 | 16)) {
                auto p3 = std::make_unique<db::Polyline3d>();
                FieldReader<db::Polyline3d> fields(polyline3dTable());
                for (const Item& it : main.items)
                    fields.take(*it.group, it.subclass, dec);
                main.lookups.nonFinite += fields.apply(*p3);
                p3->setClosed(polylineFlags & 1);
                main.entity = std::move(p3);
            } else {
                auto p2 = std::make_unique<db::Polyline2d>();
                FieldReader<db::Polyline2d> fields(polyline2dTable());
                for (const Item& it : main.items) {
                    if (it.group->code == 30) {
                        if (std::isfinite(it.group->real))
                            p2->setElevation(it.group->real);
                        else
                            ++main.lookups.nonFinite.refused;
                    } else if (it.group->code != 10 && it.group->code != 20)
                        fields.take(*it.group, it.subclass, dec);
                }
                main.lookups.nonFinite += fields.apply(*p2);
                main.entity = std::move(p2);
            }
            if (noteNonFinite(main.head, main.lookups.nonFinite))
                main.entity.reset();
        } else if (!builtOnAppend(type)) {
            const NotesTo notes(main.buildNotes);
            if (buildsType(type))
                main.entity = buildEntity(main.head, main.items, main.lookups);
            if (noteNonFinite(main.head, main.lookups.nonFinite))
                main.entity.reset();
            else if (!main.entity)
                main.entity = proxyEntity(main.head, main.items);
        }
        // A polyface mesh's faces name its vertices by their number among the mesh's vertices:
        // the numbers the vertices kept get, by their number in the file (0 for one left out).
        // Vertices go first, so that a face record anywhere finds the numbers of them all.
        const bool polyface = type == "POLYLINE" && (polylineFlags & 64);
        std::vector<std::int32_t> keptNumbers;
        std::int32_t keptVertices = 0;
        for (int pass = polyface ? 0 : 1; pass < 2; ++pass)
            for (size_t k = 0; k < entry.subCount; ++k) {
                Part& sub = *entry.subs[k];
                const bool faceRecord = polyface && sub.head.type != "ATTRIB" &&
                                        (polylineFlagsOf(sub.items) & 192) == 128;
                // The first pass of a polyface mesh builds its vertices, the second its faces.
                if (polyface && (pass == 0) == faceRecord)
                    continue;
                const NotesTo notes(sub.buildNotes);
                if (sub.head.type == "ATTRIB") {
                    sub.entity = buildEntity(sub.head, sub.items, sub.lookups);
                    if (noteNonFinite(sub.head, sub.lookups.nonFinite))
                        sub.entity.reset();
                    continue;
                }
                auto v = std::make_unique<db::Vertex>();
                const TypeTable<db::Vertex>* table = &vertex2dTable();
                // In a polyface mesh, 128 alone marks a face record, 128 + 64 a vertex.
                if (polyface)
                    table = faceRecord ? &faceRecordTable() : &meshVertexTable();
                else if (polylineFlags & (8 | 16))
                    table = &vertex3dTable();
                FieldReader<db::Vertex> fields(*table);
                for (const Item& it : sub.items)
                    fields.take(*it.group, it.subclass, dec);
                sub.lookups.nonFinite = fields.apply(*v);
                if (noteNonFinite(sub.head, sub.lookups.nonFinite)) {
                    sub.entity.reset();
                    if (polyface && !faceRecord)
                        keptNumbers.push_back(0);
                    continue;
                }
                if (polyface && !faceRecord)
                    keptNumbers.push_back(++keptVertices);
                if (faceRecord && !renumberFace(*v, keptNumbers, sub.head.line))
                    continue;
                if (double bulge = v->bulge(); straightenBulge(bulge)) {
                    v->setBulge(bulge);
                    warn(sub.head.line, straightenedNote(sub.head.type, 1));
                }
                sub.entity = std::move(v);
            }
    } catch (...) {
        entry.failure = std::current_exception();
    }
}

bool DxfReader::preparePolygonMesh(Entry& entry, int flags) const
{
    Part& main = entry.main;
    auto dec = [this](std::string_view raw) { return decode(raw); };
    std::int64_t rows = 0, columns = 0;
    for (const Item& it : main.items) {
        if (it.group->code == 71)
            rows = it.group->integer;
        else if (it.group->code == 72)
            columns = it.group->integer;
    }
    // A smoothed surface (flag 4) holds its fitted vertices beside the grid, and a grid that is
    // no M x N of the vertices there are has no faces: both are kept as written.
    const std::int64_t most = db::PolygonMesh::kMaxSize;
    if ((flags & 4) || rows < 2 || columns < 2 || rows > most || columns > most ||
        static_cast<std::uint64_t>(rows * columns) != entry.subCount)
        return false;
    for (size_t k = 0; k < entry.subCount; ++k)
        if (entry.subs[k]->head.type != "VERTEX")
            return false;
    const NotesTo notes(main.buildNotes);
    auto mesh = std::make_unique<db::PolygonMesh>();
    FieldReader<db::PolygonMesh> fields(polygonMeshTable());
    for (const Item& it : main.items)
        fields.take(*it.group, it.subclass, dec);
    main.lookups.nonFinite += fields.apply(*mesh);
    mesh->setClosed(flags & 1, flags & 32);
    std::vector<size_t> leftOut;
    for (size_t k = 0; k < entry.subCount; ++k) {
        Part& sub = *entry.subs[k];
        auto v = std::make_unique<db::Vertex>();
        FieldReader<db::Vertex> vertexFields(polygonMeshVertexTable());
        for (const Item& it : sub.items)
            vertexFields.take(*it.group, it.subclass, dec);
        sub.lookups.nonFinite = vertexFields.apply(*v);
        if (sub.lookups.nonFinite.refused > 0)
            leftOut.push_back(k + 1);
        sub.entity = std::move(v);
    }
    if (!leftOut.empty()) {
        // Each vertex is a corner of the faces around it: the grid cannot do without one, so
        // the mesh goes as a whole, named with the vertices that took it.
        warn(main.head.line, badVerticesNote("POLYLINE (a polygon mesh)", leftOut) +
                                 "; its grid cannot do without a vertex, so the mesh is left out");
        main.lookups.nonFinite.refused += leftOut.size();
        for (size_t k = 0; k < entry.subCount; ++k)
            entry.subs[k]->entity.reset();
        return true;
    }
    main.entity = std::move(mesh);
    if (noteNonFinite(main.head, main.lookups.nonFinite))
        main.entity.reset();
    return true;
}

bool DxfReader::renumberFace(db::Vertex& face, const std::vector<std::int32_t>& keptNumbers,
                             size_t line) const
{
    std::array<std::int16_t, 4> indices = face.faceIndices();
    for (std::int16_t& index : indices) {
        if (index == 0)
            continue;
        const std::int32_t number = std::abs(static_cast<std::int32_t>(index));
        if (number > static_cast<std::int32_t>(keptNumbers.size())) {
            warn(line, "a face record uses vertex " + std::to_string(number) + " of a mesh of " +
                           std::to_string(keptNumbers.size()) + " vertices; the face is left out");
            return false;
        }
        const std::int32_t kept = keptNumbers[static_cast<size_t>(number - 1)];
        if (kept == 0) {
            warn(line, "a face record uses vertex " + std::to_string(number) +
                           ", which is left out; the face is left out with it");
            return false;
        }
        // A negative number hides the edge that starts there: the sign stays.
        index = static_cast<std::int16_t>(index < 0 ? -kept : kept);
    }
    face.setFaceIndices(indices);
    return true;
}

bool DxfReader::noteNonFinite(const Head& head, const NonFinite& found) const
{
    auto values = [](size_t n) {
        return std::to_string(n) + (n == 1 ? " value that is" : " values that are");
    };
    if (found.refused > 0) {
        warn(head.line,
             head.type + " has " + values(found.refused) + " no finite number; it is left out");
        return true;
    }
    if (found.repaired > 0)
        warn(head.line,
             head.type + " has " +
                 (found.repaired == 1 ? std::string("1 angle that is")
                                      : std::to_string(found.repaired) + " angles that are") +
                 " no finite number; read as 0");
    return false;
}

void DxfReader::lookUp(db::Entity& entity, const Lookups& lookups, size_t line)
{
    if (lookups.block)
        if (auto* reference = db::cast<db::BlockReference>(&entity))
            reference->setBlockTableRecord(blockFor(lookups.blockName, line));
    if (lookups.style.empty())
        return;
    if (auto* text = db::cast<db::Text>(&entity))
        text->setTextStyle(textStyleFor(lookups.style, line));
    else if (auto* mtext = db::cast<db::MText>(&entity))
        mtext->setTextStyle(textStyleFor(lookups.style, line));
}

bool DxfReader::commit(Entry& entry, db::ObjectId blockId, bool inEntitiesSection)
{
    if (entry.failure)
        std::rethrow_exception(std::exchange(entry.failure, nullptr));
    Part* main = &entry.main;
    m_context = main->head.line;
    passOn(main->parseNotes, main->head.line);
    if (entry.outOfPlace)
        return true;
    for (size_t k = 0; k < entry.subCount; ++k)
        passOn(entry.subs[k]->parseNotes, entry.subs[k]->head.line);
    if (entry.hasSeqend)
        passOn(entry.seqend.parseNotes, entry.seqend.head.line);
    if (entry.noSeqendLine != 0)
        warn(entry.noSeqendLine,
             main->head.type + " at line " + std::to_string(main->head.line) + " has no SEQEND");
    if (entry.readFailed)
        return false;
    const std::string_view type = main->head.type;
    Part* seqend = entry.hasSeqend ? &entry.seqend : nullptr;
    const size_t subCount = entry.subCount;

    db::ObjectId target = blockId;
    if (inEntitiesSection) {
        db::ObjectId& space = main->head.paperSpace ? m_paperSpace : m_modelSpace;
        if (space.isNull())
            space = main->head.paperSpace ? m_db->paperSpaceId() : m_db->modelSpaceId();
        target = space;
    }
    auto* block = db::cast<db::BlockTableRecord>(target.object());
    if (!block)
        return true;
    // The object the part shows draws it anew when the drawing is saved: the part is left out,
    // its handle kept for it.
    if (const std::optional<db::Handle> shown = shownPartOf(main->head.xdata)) {
        const std::size_t index = m_shownPartsRead[shown->value]++;
        if (!shown->isNull() && !main->head.handle.isNull() &&
            m_db->getObjectId(main->head.handle).isNull())
            m_db->fileRecordHandles().emplace_back(detail::shownPartKey(shown->value, index),
                                                   main->head.handle);
        return true;
    }

    std::unique_ptr<db::Entity> entity;
    int polylineFlags = 0;
    if (type == "POLYLINE") {
        polylineFlags = polylineFlagsOf(main->items);
        if ((polylineFlags & 16) && !(polylineFlags & 64) &&
            db::cast<db::ProxyEntity>(main->entity.get())) {
            std::vector<Part*> parts{main};
            for (size_t k = 0; k < subCount; ++k)
                parts.push_back(entry.subs[k].get());
            if (seqend)
                parts.push_back(seqend);
            for (Part* part : parts) {
                passOn(part->buildNotes, part->head.line);
                std::unique_ptr<db::Entity> kept = std::move(part->entity);
                applyEntityHead(*kept, part->head);
                db::Entity* raw = kept.get();
                if (!append(*block, std::move(kept), part->head).isNull())
                    finishObject(*raw, part->head);
            }
            return true;
        }
        passOn(main->buildNotes, main->head.line);
        if (main->lookups.nonFinite.refused > 0)
            return true;
        entity = std::move(main->entity);
    } else {
        passOn(main->buildNotes, main->head.line);
        if (main->lookups.nonFinite.refused > 0)
            return true;
        entity = std::move(main->entity);
        if (!entity && buildsType(type)) {
            entity = buildReferring(main->head, main->items, main->lookups);
            if (entity && noteNonFinite(main->head, main->lookups.nonFinite))
                return true;
        }
        if (!entity)
            entity = proxyEntity(main->head, main->items);
        else {
            lookUp(*entity, main->lookups, main->head.line);
            // The data of a wall or label is kept with the entity as read where it is not sound;
            // the entity then stays what other programs show of it, and that is said.
            bool unsound = false;
            bool dropped = false;
            if (type == "LWPOLYLINE") {
                if (std::unique_ptr<db::Entity> wall =
                        archWallOf(main->head.xdata, unsound, dropped))
                    entity = std::move(wall);
                else if (unsound)
                    warn(main->head.line,
                         std::string("LWPOLYLINE carries an architecture wall whose definition is "
                                     "not sound; it stays the outline it shows") +
                             (dropped ? kDefinitionLeftOut : ""));
            }
        }
        if (const auto* insert = db::cast<db::BlockReference>(entity.get())) {
            bool unsound = false;
            bool dropped = false;
            if (std::unique_ptr<db::Entity> label =
                    labelOf(*insert, main->head.xdata, unsound, dropped))
                entity = std::move(label);
            else if (unsound)
                warn(main->head.line,
                     std::string("INSERT carries a label whose definition is not sound; it stays "
                                 "the block reference it shows") +
                         (dropped ? kDefinitionLeftOut : ""));
        }
    }
    applyEntityHead(*entity, main->head);
    db::Entity* owner = entity.get();
    const db::ObjectId id = append(*block, std::move(entity), main->head);
    if (id.isNull())
        return true;
    finishObject(*owner, main->head);

    if (!entry.followed)
        return true;
    const db::Handle endHandle =
        seqend ? freeHandle(seqend->head.handle, seqend->head.line, "SEQEND") : db::Handle();
    tvx::Result<db::ObjectId> end = tvx::Error{};
    if (auto* insert = db::cast<db::BlockReference>(owner))
        end = insert->ensureSequenceEnd(endHandle);
    else if (auto* p2 = db::cast<db::Polyline2d>(owner))
        end = p2->ensureSequenceEnd(endHandle);
    else if (auto* p3 = db::cast<db::Polyline3d>(owner))
        end = p3->ensureSequenceEnd(endHandle);
    else if (auto* mesh = db::cast<db::PolyFaceMesh>(owner))
        end = mesh->ensureSequenceEnd(endHandle);
    else if (auto* grid = db::cast<db::PolygonMesh>(owner))
        end = grid->ensureSequenceEnd(endHandle);
    if (end && seqend)
        if (auto* mark = db::cast<db::Entity>(end->object())) {
            applyEntityHead(*mark, seqend->head);
            finishObject(*mark, seqend->head);
        }

    for (size_t k = 0; k < subCount; ++k) {
        Part* sub = entry.subs[k].get();
        Head& h = sub->head;
        passOn(sub->buildNotes, h.line);
        std::unique_ptr<db::Entity> subEntity = std::move(sub->entity);
        if (!subEntity)
            continue;
        lookUp(*subEntity, sub->lookups, h.line);
        db::Vertex* vertex = h.type == "ATTRIB" ? nullptr : db::cast<db::Vertex>(subEntity.get());
        applyEntityHead(*subEntity, h);
        db::Entity* raw = subEntity.get();
        const db::Handle sh = freeHandle(h.handle, h.line, h.type);
        tvx::Result<db::ObjectId> added = tvx::Error{};
        if (auto* insert = db::cast<db::BlockReference>(owner)) {
            std::unique_ptr<db::Attribute> attribute(db::cast<db::Attribute>(subEntity.release()));
            if (attribute)
                added = insert->appendAttribute(std::move(attribute), sh);
        } else if (auto* p2 = db::cast<db::Polyline2d>(owner)) {
            subEntity.release();
            added = p2->appendVertex(std::unique_ptr<db::Vertex>(vertex), sh);
        } else if (auto* p3 = db::cast<db::Polyline3d>(owner)) {
            subEntity.release();
            added = p3->appendVertex(std::unique_ptr<db::Vertex>(vertex), sh);
        } else if (auto* mesh = db::cast<db::PolyFaceMesh>(owner)) {
            subEntity.release();
            added = mesh->appendSubEntity(std::unique_ptr<db::Vertex>(vertex), sh);
        } else if (auto* grid = db::cast<db::PolygonMesh>(owner)) {
            subEntity.release();
            added = grid->appendVertex(std::unique_ptr<db::Vertex>(vertex), sh);
        }
        if (!added) {
            warn(h.line, h.type + " was skipped: " + added.error().message);
            continue;
        }
        finishObject(*raw, h);
    }
    return true;
}

} // namespace host::dxf::detail
