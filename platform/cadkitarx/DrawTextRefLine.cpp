// The reference line from a text to its pipes.
#include "platform/cadkitarx/DrawTextRefLine.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Text.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/editor/HostCommands.h"

#include <algorithm>
#include <cmath>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

// The text's own axes in the plan, the common form to which textFrame brings both kinds of text.
// Both directions are unit vectors with Z 0, so dot products with them are lengths in drawing
// units.
struct Frame {
    Point3d base;   // the text's base point
    Vector3d along; // reading direction
    Vector3d up;    // square to it, towards the top of the letters
    double height = 0;
    double depth = 0; // from the base point down to the bottom of the text block
};

// Fills the frame from a single-line or multi-line text; false for any other entity or one that
// cannot be opened.
bool textFrame(ObjectId id, Frame& f)
{
    ObjectPtr<host::db::Entity> e(id);
    if (!e)
        return false;
    if (const auto* t = dynamic_cast<const host::db::Text*>(e.get())) {
        f.base = t->position();
        f.along = Vector3d(std::cos(t->rotation()), std::sin(t->rotation()), 0);
        f.height = t->height();
        f.depth = 0;
    } else if (const auto* m = dynamic_cast<const host::db::MText*>(e.get())) {
        f.base = m->location();
        Vector3d d = m->direction();
        d.z = 0;
        f.along = d.isZeroLength() ? Vector3d(1, 0, 0) : d.normal();
        f.height = m->textHeight();
        // The block reaches from the first line's top down to its lowest corner.
        const auto corners = m->boundingPoints();
        // The corners are measured along the up direction from the insertion point. With text
        // height 2.5, top 0 and low -10, the base moves down to -2.5 and depth becomes 7.5. With
        // top 10 and low 0 it moves up to 7.5, and depth is again 7.5, so the attachment point
        // does not matter.
        const Vector3d up(-f.along.y, f.along.x, 0);
        double top = 0, low = 0;
        for (const Point3d& c : corners) {
            const double h = (c - f.base).dotProduct(up);
            top = std::max(top, h);
            low = std::min(low, h);
        }
        // The base point is taken one height below the block's top; depth reaches its bottom.
        f.base = f.base + up * (top - f.height);
        f.depth = std::max(0.0, (top - f.height) - low);
    } else
        return false;
    if (f.height <= 0)
        f.height = 1;
    f.up = Vector3d(-f.along.y, f.along.x, 0);
    return true;
}

// Where the ray from `from` along `dir` crosses the segment a-b: its distance, or none.
std::optional<double> rayCrossing(const Point3d& from, const Vector3d& dir, const Point3d& a,
                                  const Point3d& b)
{
    // Solves from + t·dir = a + u·(b - a) in the plan with cross products; Z is ignored. From
    // (0,0) along (0,1) against (-1,5)-(3,5): den is -4, t is 5 and u is 0.25. The result is a
    // true distance only because dir has unit length.
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = dir.x * ey - dir.y * ex;
    // A zero cross product means the segment runs parallel to the ray or has no length in the
    // plan, and the divisions below would fail.
    if (std::abs(den) < 1e-12)
        return std::nullopt;
    const double wx = a.x - from.x, wy = a.y - from.y;
    const double t = (wx * ey - wy * ex) / den;
    const double u = (wx * dir.y - wy * dir.x) / den;
    // Crossings at or behind the start are dropped; u may overshoot slightly, so that a ray
    // through a segment's very end still counts.
    if (t <= 1e-9 || u < -1e-9 || u > 1 + 1e-9)
        return std::nullopt;
    return t;
}

// One place where the ray meets a pipe: its distance from the start of the ray, and the unit
// direction of the pipe there, which the slashes lean on.
struct Crossing {
    double t;
    Vector3d pipeDir;
};

// Collects the ray's crossings with model space, nearest first. DrawTextRefLine relies on that
// order for the nearest side and for walking the bundle. An empty layer list admits every layer.
std::vector<Crossing> crossings(const host::db::Database& db, ObjectId text, const Point3d& from,
                                const Vector3d& dir, const std::vector<ObjectId>& layers)
{
    std::vector<Crossing> out;
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId());
    if (!space)
        return out;
    auto consider = [&](const Point3d& a, const Point3d& b) {
        if (auto t = rayCrossing(from, dir, a, b))
            out.push_back({*t, (b - a).normal()});
    };
    for (ObjectId id : space->entityIds()) {
        if (id == text)
            continue;
        ObjectPtr<host::db::Entity> e(id);
        if (!e)
            continue;
        if (!layers.empty() &&
            std::find(layers.begin(), layers.end(), e->layerId()) == layers.end())
            continue;
        if (const auto* l = dynamic_cast<const host::db::Line*>(e.get()))
            consider(l->start(), l->end());
        else if (const auto* p = dynamic_cast<const host::db::LwPolyline*>(e.get())) {
            // A closed polyline has one more segment, from the last vertex back to the first,
            // hence the modulo. Segments with a bulge are arcs and are passed over.
            const unsigned n = p->numVerts();
            const unsigned segments = p->isClosed() ? n : (n > 0 ? n - 1 : 0);
            for (unsigned i = 0; i < segments; ++i)
                if (std::abs(p->getBulgeAt(i)) < 1e-12)
                    consider(p->getPoint3dAt(i), p->getPoint3dAt((i + 1) % n));
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
    return out;
}

// Reads a drawing variable as a factor. Zero, negative, non-finite or huge values give the
// fallback, so the product in NodeDiameterInDrawing stays positive.
double setting(const char* key, double fallback)
{
    TARVEXVARS* vars = GetTarvexVarsPtr();
    if (!vars)
        return fallback;
    const double v = vars->getDouble(key, 2, fallback);
    return std::isfinite(v) && v > 0 && v < 1e9 ? v : fallback;
}

} // namespace

double NodeDiameterInDrawing()
{
    return setting("KNOTENDURCHMESSER", 1.0) * setting("MASSSTAB", 1.0) *
           setting("ZEICHNUNGSEINHEIT", 1.0);
}

Vector3d UserXInPlan()
{
    const double a = host::editor::editor().ucsAngleInPlane(0);
    return Vector3d(std::cos(a), std::sin(a), 0);
}

std::unique_ptr<host::db::LwPolyline> MakeDonut(const Point3d& centre, double inner, double outer,
                                                const Vector3d& along)
{
    auto donut = std::make_unique<host::db::LwPolyline>();
    // The polyline runs along the middle of the ring, and its width covers the ring to both sides.
    // For inner 2 and outer 4 the width is 1 and r is 1.5, so the ring fills radii 1 to 2. The
    // bulge 1.0 makes each segment a half circle.
    const double width = (outer - inner) / 2;
    const double r = (outer + inner) / 4; // the middle of the ring
    Vector3d x(along.x, along.y, 0);
    x = x.isZeroLength() ? Vector3d::kXAxis : x.normal();
    donut->addVertexAt(0, {centre.x - x.x * r, centre.y - x.y * r}, 1.0, width, width);
    donut->addVertexAt(1, {centre.x + x.x * r, centre.y + x.y * r}, 1.0, width, width);
    donut->setClosed(true);
    donut->setElevation(centre.z);
    return donut;
}

int DrawTextRefLine(ObjectId text, const Point3d& pick, int mode,
                    const std::vector<ObjectId>& layers)
{
    host::db::Database* db = host::db::workingDatabase();
    Frame f;
    if (!db || !textFrame(text, f))
        return 0;
    // The pick counts only by its position along the reading direction, so the line starts square
    // above or below that spot however far off the baseline the user clicked. It is not limited to
    // the text's length.
    const double along = (pick - f.base).dotProduct(f.along);
    const Point3d foot = f.base + f.along * along;
    const double gap = f.height * 0.25;
    const Point3d topStart = foot + f.up * (f.height + gap);
    const Point3d bottomStart = foot - f.up * (f.depth + gap);
    // Both sides are searched before anything is drawn, so the new line and its marks cannot turn
    // up as hits.
    const auto above = crossings(*db, text, topStart, f.up, layers);
    const auto below = crossings(*db, text, bottomStart, -f.up, layers);
    if (above.empty() && below.empty())
        return 0;
    // The side with the nearer first crossing wins; at equal distances the line goes down.
    const bool up = below.empty() || (!above.empty() && above.front().t < below.front().t);
    const auto& hits = up ? above : below;
    const Point3d start = up ? topStart : bottomStart;
    const Vector3d dir = up ? f.up : -f.up;

    // With text height 2.5 and hits at 4, 10, 20 and 40, reach is 12.5. The steps 6 and 10 pass
    // and the step 20 does not, so the line ends at 20.
    const double reach = std::max(hits.front().t, 5 * f.height);
    std::size_t last = 0;
    while (last + 1 < hits.size() && hits[last + 1].t - hits[last].t <= reach)
        ++last;
    const Point3d end = start + dir * hits[last].t;

    host::editor::Editor& ed = host::editor::editor();
    (void)host::editor::addEntityAsCurrent(ed, *db, std::make_unique<host::db::Line>(start, end));
    const double d = NodeDiameterInDrawing();
    // The end-only bit starts the loop at the last hit, leaving one mark. When both mark bits are
    // set, dots win over slashes; with neither, the bare line stays. Marks take the elevation of
    // the text's base, since dir has no Z.
    for (std::size_t i = (mode & kRefLineEndOnly) ? last : 0; i <= last; ++i) {
        const Point3d at = start + dir * hits[i].t;
        if (mode & kRefLineNodes) {
            (void)host::editor::addEntityAsCurrent(ed, *db, MakeDonut(at, 0, d, UserXInPlan()));
        } else if (mode & kRefLineSlashes) {
            // A stroke across the pipe, leaning 45° from the reference line.
            const Vector3d slant = (dir + hits[i].pipeDir).normal() * d;
            (void)host::editor::addEntityAsCurrent(
                ed, *db, std::make_unique<host::db::Line>(at - slant, at + slant));
        }
    }
    return 1;
}
