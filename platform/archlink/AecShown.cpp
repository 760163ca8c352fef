// How a saved drawing shows walls and their openings to other programs: a wall cut at the
// openings anchored to it into pieces that stand at their heights (the part under a window
// standing as its sill), a door with its leaf opened and its swing, a window with its frame.
// The parts are written beside the objects, which this library reads back from their own data.
#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"

#include "platform/host/db/Arc.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/dxf/ShownParts.h"
#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace archlink {
namespace {

using host::db::ObjectId;
using host::dxf::ShownParts;
using host::geom::Point3d;
using host::geom::Vector3d;

// Lengths closer than this are one place along or up a wall.
constexpr double kSame = 1e-6;

// Where an opening passes through its wall: along the wall from its start, and up from its
// bottom; `fromFloor` for an opening that reaches down to the floor (a door).
struct Cut {
    double from = 0.0;
    double to = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    bool fromFloor = false;
};
using WallCuts = std::map<ObjectId, std::vector<Cut>>;

Vector3d levelUnit(Vector3d v)
{
    v.z = 0.0;
    const double length = v.length();
    return length > 0.0 ? v * (1.0 / length) : Vector3d();
}

// The cuts of the openings of one block, by the wall each is anchored to.
void indexCuts(ObjectId blockId, WallCuts& cuts)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> block(blockId);
    if (!block)
        return;
    const std::vector<ObjectId> ids = block->entityIds();
    block.close();
    for (ObjectId id : ids) {
        AecDbOpeningBase opening;
        Point3d first;
        Point3d second;
        if (!opening.open(id) || !opening.anchor() || !opening.getEndPoints(first, second))
            continue;
        host::db::ObjectPtr<host::db::ArchWall> wall(opening.anchor()->referenceId());
        if (!wall)
            continue;
        const Vector3d along = levelUnit(wall->end() - wall->start());
        const double length = (wall->end() - wall->start()).dotProduct(along);
        Cut cut;
        cut.from = std::max(0.0, std::min((first - wall->start()).dotProduct(along),
                                          (second - wall->start()).dotProduct(along)));
        cut.to = std::min(length, std::max((first - wall->start()).dotProduct(along),
                                           (second - wall->start()).dotProduct(along)));
        cut.bottom = std::max(0.0, opening.location().z - wall->start().z);
        cut.top = std::min(wall->height(), cut.bottom + opening.roughHeight());
        cut.fromFloor = cut.bottom <= kSame;
        if (cut.to - cut.from > kSame && cut.top - cut.bottom > kSame)
            cuts[opening.anchor()->referenceId()].push_back(cut);
    }
}

// The heights of a wall that stand at one place along it, as ranges from its bottom: all of it
// but the openings there. Above an opening that reaches the floor nothing stands in the file:
// seen from above it would close the door's gap in the plan.
std::vector<std::pair<double, double>> standing(double height, const std::vector<Cut>& cuts,
                                                double at)
{
    std::vector<std::pair<double, double>> holes;
    for (const Cut& cut : cuts)
        if (cut.from <= at && at <= cut.to)
            holes.emplace_back(cut.bottom, cut.fromFloor ? height : cut.top);
    std::sort(holes.begin(), holes.end());
    std::vector<std::pair<double, double>> solid;
    double from = 0.0;
    for (const auto& [bottom, top] : holes) {
        if (bottom - from > kSame)
            solid.emplace_back(from, bottom);
        from = std::max(from, top);
    }
    if (height - from > kSame)
        solid.emplace_back(from, height);
    return solid;
}

std::unique_ptr<host::db::LwPolyline> levelBox(const std::vector<Point3d>& corners, double bottom,
                                               double height, const host::db::Entity& like)
{
    auto box = std::make_unique<host::db::LwPolyline>();
    box->setPropertiesFrom(like);
    std::vector<host::db::LwVertex> vertices;
    for (const Point3d& p : corners)
        vertices.push_back({host::geom::Point2d(p.x, p.y)});
    box->setVertices(std::move(vertices));
    box->setClosed(true);
    box->setElevation(bottom);
    box->setThickness(height);
    return box;
}

// A wall cut at its openings: a piece for each stretch along it and each height that stands
// there, neighbouring stretches with the same heights joined. None for a wall no opening cuts.
ShownParts wallPieces(const host::db::ArchWall& wall, const std::vector<Cut>& cuts)
{
    const Vector3d along = levelUnit(wall.end() - wall.start());
    const double length = (wall.end() - wall.start()).dotProduct(along);
    std::set<double> marks{0.0, length};
    for (const Cut& cut : cuts) {
        marks.insert(cut.from);
        marks.insert(cut.to);
    }
    struct Stretch {
        double from, to;
        std::vector<std::pair<double, double>> heights;
    };
    std::vector<Stretch> stretches;
    for (auto it = marks.begin(); std::next(it) != marks.end(); ++it) {
        const double from = *it, to = *std::next(it);
        if (to - from <= kSame)
            continue;
        auto heights = standing(wall.height(), cuts, (from + to) / 2.0);
        if (!stretches.empty() && stretches.back().heights == heights)
            stretches.back().to = to;
        else
            stretches.push_back({from, to, std::move(heights)});
    }
    if (stretches.size() == 1 && stretches.front().heights.size() == 1)
        return {};
    const auto faces = wall.faces();
    const Point3d left = faces[0].startPoint();
    const Point3d right = faces[1].startPoint();
    ShownParts pieces;
    for (const Stretch& s : stretches)
        for (const auto& [bottom, top] : s.heights)
            pieces.push_back(levelBox({left + along * s.from, left + along * s.to,
                                       right + along * s.to, right + along * s.from},
                                      wall.start().z + bottom, top - bottom, wall));
    return pieces;
}

// A rectangle standing upright on the line from `foot` along `across` (level), `height` high.
std::unique_ptr<host::db::LwPolyline> uprightRectangle(const Point3d& foot, const Vector3d& across,
                                                       double height, const host::db::Entity& like)
{
    const Vector3d normal = Vector3d(0.0, 0.0, 1.0).crossProduct(across).normal();
    const Vector3d up(0.0, 0.0, height);
    auto face = std::make_unique<host::db::LwPolyline>();
    face->setPropertiesFrom(like);
    std::vector<host::db::LwVertex> vertices;
    for (const Point3d& p : {foot, foot + across, foot + across + up, foot + up}) {
        const Point3d o = host::geom::wcsToOcs(p, normal);
        vertices.push_back({host::geom::Point2d(o.x, o.y)});
    }
    face->setNormal(normal);
    face->setElevation(host::geom::wcsToOcs(foot, normal).z);
    face->setVertices(std::move(vertices));
    face->setClosed(true);
    return face;
}

// A door's leaf opened square to its wall, hinged at the first end on the face it opens to, and
// its swing from the leaf's edge to the far end; a window's frame, a third of the wall deep in
// its middle, standing from the sill as high as the opening.
ShownParts openingParts(const AecDbOpeningBase& opening, const host::db::Entity& like)
{
    Point3d first;
    Point3d second;
    if ((opening.kind() != AecDbOpeningBase::kDoor && opening.kind() != AecDbOpeningBase::kWindow &&
         opening.kind() != AecDbOpeningBase::kWindowAssembly) ||
        !opening.getEndPoints(first, second))
        return {};
    const Vector3d along = levelUnit(second - first);
    const double width = (second - first).dotProduct(along);
    const double height = opening.roughHeight();
    if (!(width > kSame) || !(height > kSame))
        return {};
    const Vector3d left(-along.y, along.x, 0.0);
    // The wall's faces as distances to the left of the opening's line.
    double leftFace = 0.0;
    double rightFace = 0.0;
    if (opening.anchor())
        if (host::db::ObjectPtr<host::db::ArchWall> wall(opening.anchor()->referenceId()); wall) {
            const auto faces = wall->faces();
            const double a = (faces[0].startPoint() - first).dotProduct(left);
            const double b = (faces[1].startPoint() - first).dotProduct(left);
            leftFace = std::max(a, b);
            rightFace = std::min(a, b);
        }
    ShownParts parts;
    if (opening.kind() == AecDbOpeningBase::kDoor) {
        const bool toTheRight = opening.anchor() && opening.anchor()->flipY();
        const Vector3d swing = toTheRight ? -left : left;
        const Point3d hinge = first + left * (toTheRight ? rightFace : leftFace);
        parts.push_back(uprightRectangle(hinge, swing * width, height, like));
        // Counter-clockwise from the leaf's edge to the far end, or the other way round.
        const double toLeaf = std::atan2(swing.y, swing.x);
        const double toEnd = std::atan2(along.y, along.x);
        const bool leafFirst = swing.crossProduct(along).z > 0.0;
        auto arc =
            std::make_unique<host::db::Arc>(hinge, Vector3d(0.0, 0.0, 1.0), width,
                                            leafFirst ? toLeaf : toEnd, leafFirst ? toEnd : toLeaf);
        arc->setPropertiesFrom(like);
        parts.push_back(std::move(arc));
        return parts;
    }
    const double middle = (leftFace + rightFace) / 2.0;
    const double depth = (leftFace - rightFace) / 3.0;
    if (depth > kSame) {
        const Vector3d near = left * (middle - depth / 2.0);
        const Vector3d far = left * (middle + depth / 2.0);
        parts.push_back(levelBox({first + near, second + near, second + far, first + far}, first.z,
                                 height, like));
    }
    return parts;
}

host::dxf::ShownPartsOf wallsAndOpenings(const host::db::Database& /*db*/)
{
    // The openings of a block are looked up once, when its first wall is shown.
    auto cuts = std::make_shared<WallCuts>();
    auto indexed = std::make_shared<std::set<ObjectId>>();
    return [cuts, indexed](const host::db::Entity& entity) -> ShownParts {
        const auto* wall = host::db::cast<host::db::ArchWall>(&entity);
        if (!wall)
            return {};
        if (indexed->insert(entity.ownerId()).second)
            indexCuts(entity.ownerId(), *cuts);
        const auto found = cuts->find(entity.objectId());
        return found == cuts->end() ? ShownParts() : wallPieces(*wall, found->second);
    };
}

host::dxf::ShownPartsOf openings(const host::db::Database& /*db*/)
{
    return [](const host::db::Entity& entity) -> ShownParts {
        // Openings stand upright: a level outline is none, and is passed by at once.
        const auto* outline = host::db::cast<host::db::LwPolyline>(&entity);
        if (!outline || std::abs(outline->normal().z) > 1e-9 || !entity.hasAnyXData())
            return {};
        AecDbOpeningBase opening;
        if (!opening.open(entity.objectId()))
            return {};
        return openingParts(opening, entity);
    };
}

// A saved drawing shows walls and openings so while this library is loaded.
struct ShownRegistration {
    ShownRegistration()
    {
        host::dxf::setShownPartsSource("AecDbWall", &wallsAndOpenings);
        host::dxf::setShownPartsSource("AcDbPolyline", &openings);
    }
    ~ShownRegistration()
    {
        host::dxf::setShownPartsSource("AecDbWall", nullptr);
        host::dxf::setShownPartsSource("AcDbPolyline", nullptr);
    }
    ShownRegistration(const ShownRegistration&) = delete;
    ShownRegistration& operator=(const ShownRegistration&) = delete;
};
const ShownRegistration registration;

} // namespace
} // namespace archlink
