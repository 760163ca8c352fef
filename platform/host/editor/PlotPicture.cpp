// The objects of a space as a plot draws them: curves as lines, hatches and solids as fills, texts
// and attributes as text lines, block contents through their references, dimensions through the
// blocks that hold their lines and texts, architecture walls by their outlines, images by their
// files; what has no drawing here is counted by kind.
#include "platform/host/editor/PlotPicture.h"

#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Face.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PointEnt.h"
#include "platform/host/db/PolyFaceMesh.h"
#include "platform/host/db/Proxy.h"
#include "platform/host/db/RasterImage.h"
#include "platform/host/db/Region.h"
#include "platform/host/db/Solid.h"
#include "platform/host/db/Text.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/dxf/TextCodec.h"
#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>

namespace host::editor {
namespace {

using host::db::Entity;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Matrix3d;
using host::geom::Point2d;
using host::geom::Point3d;
using host::geom::Vector2d;
using host::geom::Vector3d;

constexpr double kPi = 3.14159265358979323846;
// Nested blocks deeper than this are not drawn (a block that holds itself).
constexpr int kMaxDepth = 16;
// The thinnest line a plotter draws, mm.
constexpr double kThinnestLine = 0.05;
// A text whose capital height spans less than this in the picture's plane is seen edge on.
constexpr double kEdgeOn = 1e-9;

std::map<std::string, PlotOutlineSource>& outlineSources()
{
    static std::map<std::string, PlotOutlineSource> sources;
    return sources;
}

Point2d flat(const Point3d& p)
{
    return {p.x, p.y};
}

Vector2d flat(const Vector3d& v)
{
    return {v.x, v.y};
}

// What a block's objects take from the reference that shows them: its colour and line weight
// for "by block", its layer for objects on layer 0.
struct Inherited {
    PlotRgb colour;
    double width = 0.25;
    ObjectId layer;
};

struct LayerLook {
    bool shown = true;
    PlotRgb colour;
    double width = 0.25;
};

struct Pen {
    PlotRgb colour;
    double width = 0.25; // mm on the sheet
};

double lineWeightMm(int weight, double byLayer, double byBlock)
{
    if (weight == -1)
        return byLayer;
    if (weight == -2)
        return byBlock;
    if (weight < 0)
        return 0.25;
    return std::max(kThinnestLine, weight / 100.0);
}

// The points of an arc from `a` (kept) towards `b` (left out) that turns by 4 atan(bulge).
void appendBulge(std::vector<Point3d>& ring, const Point3d& a, const Point3d& b, double bulge)
{
    ring.push_back(a);
    // A bulge that is no finite number draws as a straight segment: its arc has no step count.
    if (bulge == 0.0 || !std::isfinite(bulge))
        return;
    const double sweep = 4.0 * std::atan(bulge);
    const double chord = a.distanceTo(b);
    if (chord <= 0)
        return;
    const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    const Vector3d ab = (b - a) * (1.0 / chord);
    const Vector3d left(-ab.y, ab.x, 0);
    const double toCentre = radius * std::cos(sweep / 2.0);
    const Point3d centre = a + (b - a) * 0.5 + left * (sweep > 0 ? toCentre : -toCentre);
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (kPi / 32)));
    for (int s = 1; s < steps; ++s) {
        const double t = start + sweep * s / steps;
        ring.push_back(
            Point3d(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), a.z));
    }
}

// A closed loop of vertices with bulges at elevation z.
std::vector<Point3d> bulgeRing(const std::vector<Point2d>& vertices,
                               const std::vector<double>& bulges, bool closed, double z)
{
    std::vector<Point3d> ring;
    const std::size_t n = vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point3d a(vertices[i].x, vertices[i].y, z);
        const double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (i + 1 == n && !closed) {
            ring.push_back(a);
            break;
        }
        const Point2d& next = vertices[(i + 1) % n];
        appendBulge(ring, a, Point3d(next.x, next.y, z), bulge);
    }
    return ring;
}

// The points of one hatch edge from its start towards its end, the end left out. Circular and
// elliptic edges are stepped as the polyline arcs are; a spline edge is drawn through its control
// points, which is near enough for a tint.
void appendEdgePoints(std::vector<Point3d>& ring, const host::db::HatchEdge& edge, double z)
{
    using host::db::HatchEdgeKind;
    switch (edge.kind) {
    case HatchEdgeKind::Line:
        ring.push_back(Point3d(edge.start.x, edge.start.y, z));
        return;
    case HatchEdgeKind::Spline:
        for (const auto& p : edge.spline.controlPoints)
            ring.push_back(Point3d(p.x, p.y, z));
        if (!ring.empty() && !edge.spline.controlPoints.empty())
            ring.pop_back();
        return;
    case HatchEdgeKind::Arc:
    case HatchEdgeKind::Ellipse:
        break;
    }
    const bool circle = edge.kind == HatchEdgeKind::Arc;
    const double majorX = circle ? edge.radius : edge.majorAxis.x;
    const double majorY = circle ? 0.0 : edge.majorAxis.y;
    const double minorX = circle ? 0.0 : -edge.majorAxis.y * edge.ratio;
    const double minorY = circle ? edge.radius : edge.majorAxis.x * edge.ratio;
    const auto [low, high] = host::db::hatchEdgeSweep(edge);
    const double t0 = edge.counterClockwise ? low : high;
    const double sweepRad = edge.counterClockwise ? high - low : low - high;
    const int steps = std::max(2, static_cast<int>(std::fabs(sweepRad) / (kPi / 32)));
    for (int s = 0; s < steps; ++s) {
        const double t = t0 + sweepRad * s / steps;
        ring.push_back(Point3d(edge.center.x + majorX * std::cos(t) + minorX * std::sin(t),
                               edge.center.y + majorY * std::cos(t) + minorY * std::sin(t), z));
    }
}

using OutlineMap = std::map<std::string, PlotOutlines, std::less<>>;

// Draws objects into a picture; or, measuring, draws nothing and grows a box in world
// coordinates by every point a drawing of the object from any direction would take.
class Collector {
public:
    Collector(host::db::Database& db, const PlotView& view, PlotPicture& picture,
              const OutlineMap& outlines, host::db::ExpansionBudget& expansion)
        : m_db(db), m_view(view), m_picture(picture), m_outlines(outlines),
          m_frozen(view.frozenLayers.begin(), view.frozenLayers.end()), m_expansion(expansion)
    {
    }

    void collectSpace(ObjectId spaceId)
    {
        ObjectPtr<host::db::BlockTableRecord> space(spaceId);
        if (!space)
            return;
        for (ObjectId id : space->entityIds())
            collectTop(id);
    }

    void collectTop(ObjectId id)
    {
        if (ObjectPtr<Entity> entity(id); entity)
            collect(*entity, Matrix3d::kIdentity, Inherited{plotColour(7), 0.25, ObjectId()}, 0,
                    false);
    }

    // Measures instead of drawing: the boxes grow, the picture only counts what is not drawn.
    void measureInto(host::geom::Extents3d* box) { m_box = box; }

private:
    const LayerLook& look(ObjectId layerId)
    {
        auto found = m_layers.find(layerId);
        if (found != m_layers.end())
            return found->second;
        LayerLook look;
        ObjectPtr<host::db::LayerTableRecord> layer(layerId);
        if (layer) {
            look.shown = !layer->isOff() && !layer->isFrozen() && layer->isPlottable() &&
                         layer->colorIndex() >= 0 && !m_frozen.count(layerId);
            look.colour = plotColour(layer->colorIndex());
            look.width = lineWeightMm(layer->lineWeight(), 0.25, 0.25);
        }
        return m_layers.emplace(layerId, look).first->second;
    }

    void notPrinted(const Entity& entity)
    {
        m_picture.notPrinted[entity.dxfName()].insert(entity.objectId());
    }

    void collect(const Entity& entity, const Matrix3d& toWorld, const Inherited& parent, int depth,
                 bool inBlock)
    {
        if (m_picture.full || !entity.isVisible() || entity.isErased())
            return;
        // Objects on layer 0 in a block show on the reference's layer.
        const ObjectId layerId =
            inBlock && entity.layerId() == m_db.layerZeroId() && !parent.layer.isNull()
                ? parent.layer
                : entity.layerId();
        const LayerLook& layer = look(layerId);
        if (!layer.shown)
            return;
        Pen pen;
        pen.colour = entity.colorIndex() == 256 ? layer.colour
                     : entity.colorIndex() == 0 ? parent.colour
                                                : plotColour(entity.colorIndex());
        pen.width = lineWeightMm(entity.lineWeight(), layer.width, parent.width);
        const Matrix3d toPlane = m_view.worldToPlane * toWorld;

        if (const auto* ref = dynamic_cast<const host::db::BlockReference*>(&entity)) {
            if (depth >= kMaxDepth)
                return;
            // Measured, a reference stands as the box kept for its block: the views that show
            // it walk it, each taking its share, and the measuring takes none.
            if (m_box && measureBlockBox(host::db::placedBlockBox(*ref), toPlane)) {
                for (ObjectId id : ref->attributeIds())
                    if (ObjectPtr<Entity> attribute(id); attribute)
                        collect(*attribute, toWorld, parent, depth + 1, inBlock);
                return;
            }
            if (!inBlock && !expand(m_expansion.take(*ref)))
                return;
            const Inherited inherited{pen.colour, pen.width, layerId};
            collectBlock(ref->blockTableRecord(), toWorld * ref->blockTransform(), inherited,
                         depth);
            for (ObjectId id : ref->attributeIds())
                if (ObjectPtr<Entity> attribute(id); attribute)
                    collect(*attribute, toWorld, parent, depth + 1, inBlock);
            return;
        }
        if (dynamic_cast<const host::db::AttributeDefinition*>(&entity))
            return; // shown by the references' attributes
        if (const auto* attribute = dynamic_cast<const host::db::Attribute*>(&entity))
            if (attribute->isInvisible())
                return;
        if (const auto* text = dynamic_cast<const host::db::Text*>(&entity)) {
            addText(*text, toPlane, pen.colour);
            return;
        }
        if (const auto* mtext = dynamic_cast<const host::db::MText*>(&entity)) {
            addMText(*mtext, toPlane, pen.colour);
            return;
        }
        if (const auto* hatch = dynamic_cast<const host::db::Hatch*>(&entity)) {
            addHatch(*hatch, toPlane, pen.colour);
            return;
        }
        if (const auto* quad = dynamic_cast<const host::db::PlanarQuad*>(&entity)) {
            // The four corners run 1-2-4-3 around the filled area.
            std::vector<Point3d> ring;
            for (int i : {0, 1, 3, 2})
                ring.push_back(quad->pointAt(i));
            addFill({ring}, toPlane, pen.colour, 1.0);
            return;
        }
        if (const auto* face = dynamic_cast<const host::db::Face*>(&entity)) {
            for (int i = 0; i < 4; ++i)
                if (face->isEdgeVisibleAt(i))
                    addStroke({face->vertexAt(i), face->vertexAt((i + 1) % 4)}, toPlane, pen);
            return;
        }
        if (const auto* viewport = dynamic_cast<const host::db::Viewport*>(&entity)) {
            // The sheet's own viewport is the sheet; a model-space viewport is no object.
            if (viewport->number() == 1 || viewport->ownerId() == m_db.modelSpaceId())
                return;
            const Point3d c = viewport->centerPoint();
            const double w = viewport->width() / 2, h = viewport->height() / 2;
            addStroke({c + Vector3d(-w, -h, 0), c + Vector3d(w, -h, 0), c + Vector3d(w, h, 0),
                       c + Vector3d(-w, h, 0), c + Vector3d(-w, -h, 0)},
                      toPlane, pen);
            return;
        }
        if (auto own = m_outlines.find(entity.className()); own != m_outlines.end())
            if (auto chains = own->second(entity)) {
                for (PointChain& chain : *chains)
                    addStroke(std::move(chain), toPlane, pen);
                return;
            }
        if (const auto* wall = dynamic_cast<const host::db::ArchWall*>(&entity)) {
            addWall(*wall, toPlane, pen);
            return;
        }
        if (const auto* point = dynamic_cast<const host::db::PointEnt*>(&entity)) {
            addPoint(point->position(), toPlane, pen);
            return;
        }
        if (const auto* mesh = dynamic_cast<const host::db::PolyFaceMesh*>(&entity)) {
            addMesh(*mesh, toPlane, pen);
            return;
        }
        if (const auto* image = dynamic_cast<const host::db::RasterImage*>(&entity)) {
            addImage(*image, toPlane);
            return;
        }
        double elevation = 0.0;
        if (auto loops = host::db::regionLoops(entity, &elevation)) {
            for (const host::db::RegionLoop& loop : *loops) {
                std::vector<Point3d> ring = bulgeRing(loop.vertices, loop.bulges, true, elevation);
                if (!ring.empty())
                    ring.push_back(ring.front());
                addStroke(std::move(ring), toPlane, pen);
            }
            return;
        }
        if (const auto* proxy = dynamic_cast<const host::db::ProxyEntity*>(&entity)) {
            // A dimension draws its lines, arrows and text through its own block.
            const std::string block = proxy->dimensionBlockName();
            if (block.empty() || depth >= kMaxDepth) {
                notPrinted(entity);
                return;
            }
            const ObjectId blockId = m_db.findBlock(block);
            if (blockId.isNull()) {
                notPrinted(entity);
                return;
            }
            if (m_box && measureBlockBox(host::db::blockBox(blockId), toPlane))
                return;
            if (!inBlock && !expand(m_expansion.takeBlock(blockId)))
                return;
            collectBlock(blockId, toWorld, Inherited{pen.colour, pen.width, layerId}, depth);
            return;
        }
        if (dynamic_cast<const host::db::Curve*>(&entity)) {
            for (PointChain& chain : entityChains(entity))
                addStroke(std::move(chain), toPlane, pen);
            return;
        }
        // Old-style polylines and what else breaks into simpler objects print as their parts.
        if (depth < kMaxDepth) {
            if (auto parts = entity.explode(); parts && !parts->empty()) {
                for (const auto& part : *parts)
                    if (part)
                        collect(*part, toWorld, parent, depth + 1, inBlock);
                return;
            }
        }
        notPrinted(entity);
    }

    void collectBlock(ObjectId blockId, const Matrix3d& blockToWorld, const Inherited& inherited,
                      int depth)
    {
        ObjectPtr<host::db::BlockTableRecord> block(blockId);
        if (!block)
            return;
        for (ObjectId id : block->entityIds())
            if (ObjectPtr<Entity> part(id); part)
                collect(*part, blockToWorld, inherited, depth + 1, true);
    }

    // Whether the walk's share of the expansion bound took a reference met at its top (what is
    // nested in it comes with it); when it did not, the picture is full.
    bool expand(bool taken)
    {
        if (!taken) {
            m_picture.full = true;
            m_picture.expansionRefused = true;
        }
        return taken;
    }

    // Measuring: the corners of a box kept for a block (its objects placed as `toPlane`
    // places them) into the box; false, and nothing measured, when the block has no box. A
    // block without a box draws nothing with a place, yet may hold what nothing draws: it is
    // walked to name that.
    bool measureBlockBox(const host::geom::Extents3d& box, const Matrix3d& toPlane)
    {
        if (box.isEmpty())
            return false;
        const Point3d& lo = box.minPoint();
        const Point3d& hi = box.maxPoint();
        for (int corner = 0; corner < 8; ++corner)
            measure({Point3d(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                             corner & 4 ? hi.z : lo.z)
                         .transformedBy(toPlane)});
        return true;
    }

    // Measuring: the points, as far as they have a place, into the box.
    void measure(std::initializer_list<Point3d> points) { measure(points.begin(), points.end()); }
    template <typename It> void measure(It from, It to)
    {
        for (; from != to; ++from)
            if (std::isfinite(from->x) && std::isfinite(from->y) && std::isfinite(from->z))
                m_box->addPoint(*from);
    }

    void addStroke(std::vector<Point3d> points, const Matrix3d& toPlane, const Pen& pen)
    {
        if (points.empty())
            return;
        if (m_box) {
            for (Point3d& p : points)
                p.transformBy(toPlane);
            measure(points.begin(), points.end());
            return;
        }
        std::vector<Point2d> flatPoints;
        flatPoints.reserve(points.size());
        for (const Point3d& p : points)
            flatPoints.push_back(flat(p.transformedBy(toPlane)));
        addFlatStroke(std::move(flatPoints), pen);
    }

    void addFlatStroke(std::vector<Point2d> points, const Pen& pen)
    {
        // A point beyond all numbers has no place on a sheet: its line is left out.
        for (const Point2d& q : points)
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return;
        if (points.empty() || !m_picture.addStroke(points, PlotPen{pen.colour, pen.width}))
            return;
        for (const Point2d& q : points)
            m_picture.cover(q);
    }

    // A point in the view's point style, its figure upright in the picture's plane whatever
    // the direction of the view.
    void addPoint(const Point3d& position, const Matrix3d& toPlane, const Pen& pen)
    {
        const Point3d at = position.transformedBy(toPlane);
        if (m_box) {
            // The figure's size is the view's: the boxes hold the point, and a view looks for
            // points as far beyond its frame as its figures reach.
            measure({at});
            return;
        }
        const PointFigure figure = pointFigure(m_view.points, flat(at));
        if (figure.dot)
            addFlatStroke({flat(at)}, pen);
        for (const auto& line : figure.lines)
            addFlatStroke(line, pen);
        if (figure.circleRadius > 0) {
            constexpr int kSteps = 64;
            std::vector<Point2d> ring;
            ring.reserve(kSteps + 1);
            for (int i = 0; i <= kSteps; ++i) {
                const double t = 2.0 * kPi * i / kSteps;
                ring.push_back(Point2d(at.x + figure.circleRadius * std::cos(t),
                                       at.y + figure.circleRadius * std::sin(t)));
            }
            addFlatStroke(std::move(ring), pen);
        }
    }

    void addFill(const std::vector<std::vector<Point3d>>& rings, const Matrix3d& toPlane,
                 const PlotRgb& colour, double alpha)
    {
        if (m_box) {
            for (const auto& ring : rings)
                for (const Point3d& p : ring)
                    measure({p.transformedBy(toPlane)});
            return;
        }
        PlotFill fill{{}, colour, alpha};
        for (const auto& ring : rings) {
            std::vector<Point2d> flatRing;
            flatRing.reserve(ring.size());
            for (const Point3d& p : ring) {
                const Point2d q = flat(p.transformedBy(toPlane));
                if (!std::isfinite(q.x) || !std::isfinite(q.y))
                    return;
                flatRing.push_back(q);
            }
            fill.rings.push_back(std::move(flatRing));
        }
        std::size_t corners = 0;
        for (const auto& ring : fill.rings)
            corners += ring.size();
        if (!m_picture.take(PlotCost::kOperation + corners * PlotCost::kPoint))
            return;
        for (const auto& ring : fill.rings)
            for (const Point2d& q : ring)
                m_picture.cover(q);
        m_picture.fills.push_back(std::move(fill));
    }

    // A text line from its frame in world coordinates: the alignment point, the unit directions
    // along its baseline and up its letters, its capital height and width factor.
    void addLabel(std::string text, const Point3d& at, const Vector3d& along, const Vector3d& up,
                  double height, double widthFactor, double alignX, double alignY,
                  const Matrix3d& toPlane, const PlotRgb& colour)
    {
        if (text.empty() || !(height > 0) || !std::isfinite(height))
            return;
        if (m_box) {
            // Every corner of the text's box, whichever way it is seen.
            const double width = 0.7 * static_cast<double>(text.size());
            const Vector3d a = (along * (height * widthFactor)).transformedBy(toPlane);
            const Vector3d u = (up * height).transformedBy(toPlane);
            const Point3d origin = at.transformedBy(toPlane) - a * (alignX * width) - u * alignY;
            measure({origin, origin + a * width, origin + u, origin + a * width + u});
            return;
        }
        PlotLabel label{std::move(text),
                        flat(at.transformedBy(toPlane)),
                        flat((along * (height * widthFactor)).transformedBy(toPlane)),
                        flat((up * height).transformedBy(toPlane)),
                        alignX,
                        alignY,
                        colour};
        // Seen edge on, a text shows nothing; one beyond all numbers has no place.
        const double area = label.along.x * label.up.y - label.along.y * label.up.x;
        if (!(std::fabs(area) >= kEdgeOn) || !std::isfinite(area) || !std::isfinite(label.at.x) ||
            !std::isfinite(label.at.y))
            return;
        // Roughly the box the text covers, for the extents.
        const double width = 0.7 * static_cast<double>(label.text.size());
        const Point2d origin = label.at - label.along * (alignX * width) - label.up * alignY;
        if (!m_picture.take(plotTextBytes(label.text)))
            return;
        for (const Point2d& corner : {origin, origin + label.along * width, origin + label.up,
                                      origin + label.along * width + label.up})
            m_picture.cover(corner);
        m_picture.labels.push_back(std::move(label));
    }

    void addText(const host::db::Text& text, const Matrix3d& toPlane, const PlotRgb& colour)
    {
        using H = host::db::TextHorzMode;
        using V = host::db::TextVertMode;
        const host::geom::OcsAxes axes = host::geom::ocsAxes(text.normal());
        Vector3d along = axes.x * std::cos(text.rotation()) + axes.y * std::sin(text.rotation());
        Vector3d up = text.normal().crossProduct(along);
        // An oblique text leans its letters forward.
        if (std::isfinite(text.oblique()) && std::fabs(text.oblique()) < kPi / 2)
            up = up + along * std::tan(text.oblique());
        // Mirrored in X it runs backwards, upside down its letters hang.
        if (text.generationFlags() & 2)
            along = along * -1.0;
        if (text.generationFlags() & 4)
            up = up * -1.0;
        Point3d at = text.position();
        double alignX = 0, alignY = 0;
        const H h = text.horizontalMode();
        if (!text.isDefaultAlignment() && h != H::Aligned && h != H::Fit) {
            at = text.alignmentPoint();
            alignX = h == H::Center || h == H::Mid ? 0.5 : h == H::Right ? 1.0 : 0.0;
            const V v = text.verticalMode();
            alignY = h == H::Mid || v == V::Middle ? 0.5 : v == V::Top ? 1.0 : 0.0;
        }
        addLabel(text.textString(), at, along, up, text.height(),
                 text.widthFactor() > 0 ? text.widthFactor() : 1.0, alignX, alignY, toPlane,
                 colour);
    }

    void addMText(const host::db::MText& mtext, const Matrix3d& toPlane, const PlotRgb& colour)
    {
        const std::vector<std::string> lines = host::db::MText::plainLines(mtext.contents());
        const int attachment = static_cast<int>(mtext.attachment());
        const double alignX = ((attachment - 1) % 3) * 0.5;
        const int row = (attachment - 1) / 3; // 0 top, 1 middle, 2 bottom
        const double h = mtext.textHeight();
        const double pitch = h * host::db::MText::kLinePitch * mtext.lineSpacingFactor();
        const double block = mtext.actualHeight();
        // The first line's baseline below the attachment point.
        const double firstBase = row == 0 ? h : row == 1 ? h - block / 2.0 : h - block;
        const Vector3d along = mtext.direction();
        const Vector3d up = mtext.normal().crossProduct(along).normal();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const double below = firstBase + pitch * static_cast<double>(i);
            addLabel(lines[i], mtext.location() - up * below, along, up, h, 1.0, alignX, 0, toPlane,
                     colour);
        }
    }

    void addHatch(const host::db::Hatch& hatch, const Matrix3d& toPlane, const PlotRgb& colour)
    {
        std::vector<std::vector<Point3d>> rings;
        const double z = hatch.elevation();
        for (const host::db::HatchLoop& loop : hatch.loops()) {
            std::vector<Point3d> ring;
            if (loop.isPolyline()) {
                ring = bulgeRing(loop.vertices, loop.bulges, loop.closed, z);
            } else {
                // Edges follow each other around the loop; each gives its points up to (not
                // including) its end, which the next edge starts from; the fill closes the ring.
                for (const host::db::HatchEdge& edge : loop.edges)
                    appendEdgePoints(ring, edge, z);
            }
            if (ring.size() >= 3)
                rings.push_back(std::move(ring));
        }
        // A pattern is printed as a light tint of its colour over the area it covers.
        if (!rings.empty())
            addFill(rings, toPlane, colour, hatch.isSolidFill() ? 1.0 : 0.25);
    }

    // A wall nobody draws otherwise: its base outline and, straight above it, its top.
    void addWall(const host::db::ArchWall& wall, const Matrix3d& toPlane, const Pen& pen)
    {
        const std::array<Point3d, 4> base = wall.outline();
        const Vector3d rise(0, 0, wall.height());
        std::vector<Point3d> bottom(base.begin(), base.end());
        bottom.push_back(base.front());
        std::vector<Point3d> top;
        for (const Point3d& p : bottom)
            top.push_back(p + rise);
        addStroke(bottom, toPlane, pen);
        addStroke(top, toPlane, pen);
        for (const Point3d& p : base)
            addStroke({p, p + rise}, toPlane, pen);
    }

    void addMesh(const host::db::PolyFaceMesh& mesh, const Matrix3d& toPlane, const Pen& pen)
    {
        const std::vector<Point3d> vertices = mesh.vertexPositions();
        const auto vertex = [&](int index) -> const Point3d* {
            const int i = std::abs(index);
            return i >= 1 && i <= static_cast<int>(vertices.size()) ? &vertices[i - 1] : nullptr;
        };
        for (const auto& face : mesh.faces()) {
            int corners = 0;
            while (corners < 4 && face[corners] != 0)
                ++corners;
            for (int i = 0; i < corners; ++i) {
                // A negative index hides the edge that starts there.
                if (face[i] < 0)
                    continue;
                const Point3d* a = vertex(face[i]);
                const Point3d* b = vertex(face[(i + 1) % corners]);
                if (a && b)
                    addStroke({*a, *b}, toPlane, pen);
            }
        }
    }

    void addImage(const host::db::RasterImage& image, const Matrix3d& toPlane)
    {
        ObjectPtr<host::db::RasterImageDef> def(image.imageDefId());
        if (!def || def->sourceFileName().empty()) {
            notPrinted(image);
            return;
        }
        if (m_box) {
            const Point3d origin = image.origin().transformedBy(toPlane);
            const Vector3d across = (image.uVector() * image.imageSize().x).transformedBy(toPlane);
            const Vector3d upward = (image.vVector() * image.imageSize().y).transformedBy(toPlane);
            measure({origin, origin + across, origin + upward, origin + across + upward});
            return;
        }
        if (!m_picture.take(PlotCost::kImage))
            return;
        const Point2d origin = flat(image.origin().transformedBy(toPlane));
        const Vector2d across =
            flat((image.uVector() * image.imageSize().x).transformedBy(toPlane));
        const Vector2d upward =
            flat((image.vVector() * image.imageSize().y).transformedBy(toPlane));
        for (const Point2d& corner :
             {origin, origin + across, origin + upward, origin + across + upward})
            m_picture.cover(corner);
        m_picture.images.push_back(
            {image.objectId(), def->sourceFileName(), origin, across, upward});
    }

    host::db::Database& m_db;
    const PlotView& m_view;
    PlotPicture& m_picture;
    const OutlineMap& m_outlines;
    std::set<ObjectId> m_frozen;
    std::map<ObjectId, LayerLook> m_layers;
    host::geom::Extents3d* m_box = nullptr;
    host::db::ExpansionBudget& m_expansion;
};

} // namespace

std::size_t plotTextBytes(std::string_view text)
{
    // Printed as its sound UTF-8: each character one glyph, its continuation bytes none.
    const std::string printed = host::dxf::soundUtf8(text);
    const auto characters =
        static_cast<std::size_t>(std::count_if(printed.begin(), printed.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    return PlotCost::kText + characters * PlotCost::kTextCharacter +
           printed.size() * PlotCost::kTextByte;
}

PlotRgb plotColour(int index)
{
    // 1 to 6 are the primaries; 10 to 249 run through 24 hues with five shades, full and half
    // saturated; 250 to 255 are greys.
    static const PlotRgb primaries[] = {{0, 0, 0},       {1, 0, 0},         {1, 1, 0}, {0, 1, 0},
                                        {0, 1, 1},       {0, 0, 1},         {1, 0, 1}, {0, 0, 0},
                                        {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
    index = std::abs(index);
    if (index <= 9)
        return primaries[index];
    if (index >= 250 && index <= 255) {
        const double grey = 0.2 + 0.15 * (index - 250);
        return {grey, grey, grey};
    }
    if (index > 255)
        return {};
    const double hue = ((index / 10) - 1) * 15.0;
    const int shade = index % 10;
    static const double values[] = {1.0, 1.0, 0.65, 0.65, 0.5, 0.5, 0.3, 0.3, 0.15, 0.15};
    const double v = values[shade];
    const double s = shade % 2 == 0 ? 1.0 : 0.5;
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double m = v - c;
    PlotRgb rgb;
    if (hue < 60)
        rgb = {c, x, 0};
    else if (hue < 120)
        rgb = {x, c, 0};
    else if (hue < 180)
        rgb = {0, c, x};
    else if (hue < 240)
        rgb = {0, x, c};
    else if (hue < 300)
        rgb = {x, 0, c};
    else
        rgb = {c, 0, x};
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

void PlotPicture::cover(const Point2d& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

bool PlotPicture::take(std::size_t bytes)
{
    if (bytes > room) {
        room = 0;
        full = true;
        return false;
    }
    room -= bytes;
    return true;
}

bool PlotPicture::addStroke(const std::vector<Point2d>& points, const PlotPen& pen)
{
    if (points.empty())
        return true;
    // A pen of its own is one more stroke of cairo's.
    const auto samePen = [&](const PlotPen& other) {
        return other.width == pen.width && other.colour.r == pen.colour.r &&
               other.colour.g == pen.colour.g && other.colour.b == pen.colour.b;
    };
    std::size_t penIndex = pens.size();
    if (!strokes.empty() && samePen(pens[strokes.back().pen]))
        penIndex = strokes.back().pen;
    else if (auto known = m_penIndex.find({pen.colour.r, pen.colour.g, pen.colour.b, pen.width});
             known != m_penIndex.end())
        penIndex = known->second;
    const bool newPen = penIndex == pens.size();
    if (!take(points.size() * PlotCost::kPoint + PlotCost::kLine +
              (newPen ? PlotCost::kOperation : 0)))
        return false;
    if (newPen) {
        pens.push_back(pen);
        m_penIndex.emplace(
            std::array<double, 4>{pen.colour.r, pen.colour.g, pen.colour.b, pen.width},
            static_cast<std::uint32_t>(penIndex));
    }
    // A line longer than a block gets a block of its own.
    constexpr std::size_t kBlock = 1 << 16;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < points.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlock, points.size()));
    }
    std::vector<Point2d>& block = m_blocks.back();
    const std::size_t first = (m_blocks.size() - 1) * kBlockStride + block.size();
    block.insert(block.end(), points.begin(), points.end());
    strokes.push_back(PlotStroke{first, static_cast<std::uint32_t>(points.size()),
                                 static_cast<std::uint32_t>(penIndex)});
    return true;
}

std::span<const Point2d> PlotPicture::points(const PlotStroke& stroke) const
{
    const std::vector<Point2d>& block = m_blocks[stroke.first / kBlockStride];
    return std::span<const Point2d>(block.data() + stroke.first % kBlockStride, stroke.count);
}

double pointFigureHeight(double pdsize, double viewHeight)
{
    if (pdsize > 0)
        return pdsize;
    return (pdsize < 0 ? -pdsize : 5.0) / 100.0 * viewHeight;
}

PointFigure pointFigure(const PlotPointStyle& style, const Point2d& at)
{
    PointFigure figure;
    const int shape = style.mode % 32;
    // A figure without a size is the point itself.
    if (!(style.size > 0) || !std::isfinite(style.size)) {
        figure.dot = shape != 1;
        return figure;
    }
    const double h = style.size / 2;
    const auto offset = [&](double dx, double dy) { return Point2d(at.x + dx, at.y + dy); };
    switch (shape) {
    case 0:
        figure.dot = true;
        break;
    case 2:
        figure.lines.push_back({offset(-h, 0), offset(h, 0)});
        figure.lines.push_back({offset(0, -h), offset(0, h)});
        break;
    case 3:
        figure.lines.push_back({offset(-h, -h), offset(h, h)});
        figure.lines.push_back({offset(-h, h), offset(h, -h)});
        break;
    case 4:
        figure.lines.push_back({at, offset(0, h)});
        break;
    default:
        break;
    }
    if (style.mode & 32)
        figure.circleRadius = h;
    if (style.mode & 64)
        figure.lines.push_back(
            {offset(-h, -h), offset(h, -h), offset(h, h), offset(-h, h), offset(-h, -h)});
    return figure;
}

void collectPlotPicture(host::db::Database& db, ObjectId spaceId, const PlotView& view,
                        PlotPicture& picture)
{
    PlotScene(db).collect(spaceId, view, picture);
}

// The boxes of the objects of model space that draw something, and those that draw nothing.
struct PlotScene::Index {
    std::vector<ObjectId> ids;
    std::optional<PlotBoxTree> tree;
    std::vector<Undrawn> undrawn;
    // The block references of model space expand beyond the bound: no view of it is drawn.
    bool expansionRefused = false;
};

PlotScene::PlotScene(host::db::Database& db) : m_db(db)
{
    for (const auto& [className, source] : outlineSources())
        if (PlotOutlines outlines = source(db))
            m_outlines.emplace(className, std::move(outlines));
}

PlotScene::~PlotScene() = default;

void PlotScene::collect(ObjectId spaceId, const PlotView& view, PlotPicture& picture)
{
    Collector(m_db, view, picture, m_outlines, m_expansion.budget()).collectSpace(spaceId);
}

PlotScene::Index& PlotScene::modelIndex()
{
    if (m_index)
        return *m_index;
    m_index = std::make_unique<Index>();
    // Each object measured once, seen from no direction in particular and without the layers a
    // viewport freezes: its box holds whatever any view draws of it.
    std::vector<host::geom::Extents3d> boxes;
    PlotPicture undrawn;
    const PlotView anyView;
    Collector measuring(m_db, anyView, undrawn, m_outlines, m_expansion.budget());
    std::vector<ObjectId> entities;
    if (ObjectPtr<host::db::BlockTableRecord> space(m_db.modelSpaceId()); space)
        entities = space->entityIds();
    for (ObjectId id : entities) {
        host::geom::Extents3d box;
        measuring.measureInto(&box);
        undrawn.notPrinted.clear();
        measuring.collectTop(id);
        if (undrawn.expansionRefused) {
            m_index->expansionRefused = true;
            break;
        }
        if (!box.isEmpty()) {
            m_index->ids.push_back(id);
            boxes.push_back(box);
            continue;
        }
        if (undrawn.notPrinted.empty())
            continue;
        ObjectPtr<Entity> entity(id);
        const ObjectId layer = entity ? entity->layerId() : ObjectId();
        for (const auto& [kind, parts] : undrawn.notPrinted)
            for (ObjectId part : parts)
                m_index->undrawn.push_back({part, layer, kind});
    }
    m_index->tree.emplace(std::move(boxes));
    return *m_index;
}

void PlotScene::collectModelWithin(const PlotView& view, const PlotFrame& frame,
                                   PlotPicture& picture)
{
    Index& index = modelIndex();
    if (index.expansionRefused) {
        picture.full = true;
        picture.expansionRefused = true;
        return;
    }
    // Points just beyond the frame whose figures reach into it.
    const double reach =
        view.points.size > 0 && std::isfinite(view.points.size) ? view.points.size : 0.0;
    const PlotFrame wider{frame.left - reach, frame.bottom - reach, frame.right + reach,
                          frame.top + reach};
    Collector collector(m_db, view, picture, m_outlines, m_expansion.budget());
    for (std::uint32_t at : index.tree->meeting(view.worldToPlane, wider)) {
        collector.collectTop(index.ids[at]);
        if (picture.full)
            return;
    }
}

const std::vector<PlotScene::Undrawn>& PlotScene::undrawnModelObjects()
{
    return modelIndex().undrawn;
}

void setPlotOutlineSource(const std::string& className, PlotOutlineSource source)
{
    if (source)
        outlineSources()[className] = std::move(source);
    else
        outlineSources().erase(className);
}

} // namespace host::editor
