// How the host's plot draws walls: their plan outline, the faces cut where an opening anchored
// to the wall passes through, the cut closed across the wall at either side of the opening.
#include "platform/archlink/AecDbOpening.h"

#include "platform/host/db/ArchWall.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/PlotPicture.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace archlink {
namespace {

using host::db::ObjectId;
using host::editor::PointChain;
using host::geom::Point3d;
using host::geom::Vector3d;

// Where the openings anchored to a wall pass through it: their two ends in the plan.
using OpeningEnds = std::map<ObjectId, std::vector<std::pair<Point3d, Point3d>>>;

void indexOpenings(ObjectId blockId, OpeningEnds& ends)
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
        if (opening.open(id) && opening.anchor() && opening.getEndPoints(first, second))
            ends[opening.anchor()->referenceId()].emplace_back(first, second);
    }
}

// Distances from the wall's start along it that openings take, merged and kept on the wall.
std::vector<std::pair<double, double>> gaps(const host::db::ArchWall& wall,
                                            const std::vector<std::pair<Point3d, Point3d>>& ends)
{
    Vector3d along = wall.end() - wall.start();
    along.z = 0.0;
    const double length = along.length();
    std::vector<std::pair<double, double>> taken;
    if (!(length > 0.0))
        return taken;
    along = along * (1.0 / length);
    for (const auto& [a, b] : ends) {
        double from = (a - wall.start()).dotProduct(along);
        double to = (b - wall.start()).dotProduct(along);
        if (from > to)
            std::swap(from, to);
        from = std::max(from, 0.0);
        to = std::min(to, length);
        if (to > from)
            taken.emplace_back(from, to);
    }
    std::sort(taken.begin(), taken.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& gap : taken) {
        if (!merged.empty() && gap.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, gap.second);
        else
            merged.push_back(gap);
    }
    return merged;
}

std::vector<PointChain> cutOutline(const host::db::ArchWall& wall,
                                   const std::vector<std::pair<double, double>>& cut)
{
    const auto faces = wall.faces();
    Vector3d along = wall.end() - wall.start();
    along.z = 0.0;
    const double length = along.length();
    along = along * (1.0 / length);
    const auto onFace = [&](int face, double at) { return faces[face].startPoint() + along * at; };
    std::vector<PointChain> chains;
    // Each face from the wall's start, broken at the gaps.
    for (int face : {0, 1}) {
        double from = 0.0;
        for (const auto& [gapFrom, gapTo] : cut) {
            if (gapFrom > from)
                chains.push_back({onFace(face, from), onFace(face, gapFrom)});
            from = gapTo;
        }
        if (length > from)
            chains.push_back({onFace(face, from), onFace(face, length)});
    }
    // Across the wall at its ends and at either side of each opening.
    std::set<double> across{0.0, length};
    for (const auto& [gapFrom, gapTo] : cut) {
        across.insert(gapFrom);
        across.insert(gapTo);
    }
    for (double at : across)
        chains.push_back({onFace(0, at), onFace(1, at)});
    return chains;
}

host::editor::PlotOutlines wallOutlines(host::db::Database& /*db*/)
{
    // The openings of a space are looked up once, when its first wall is drawn.
    auto ends = std::make_shared<OpeningEnds>();
    auto indexed = std::make_shared<std::set<ObjectId>>();
    return
        [ends, indexed](const host::db::Entity& entity) -> std::optional<std::vector<PointChain>> {
            const auto* wall = host::db::cast<host::db::ArchWall>(&entity);
            if (!wall)
                return std::nullopt;
            if (indexed->insert(entity.ownerId()).second)
                indexOpenings(entity.ownerId(), *ends);
            const auto found = ends->find(entity.objectId());
            if (found == ends->end())
                return std::nullopt;
            const std::vector<std::pair<double, double>> cut = gaps(*wall, found->second);
            if (cut.empty())
                return std::nullopt;
            return cutOutline(*wall, cut);
        };
}

// The plot asks for wall outlines while this library is loaded.
struct PlotRegistration {
    PlotRegistration() { host::editor::setPlotOutlineSource("AecDbWall", &wallOutlines); }
    ~PlotRegistration() { host::editor::setPlotOutlineSource("AecDbWall", nullptr); }
    PlotRegistration(const PlotRegistration&) = delete;
    PlotRegistration& operator=(const PlotRegistration&) = delete;
};
const PlotRegistration registration;

} // namespace
} // namespace archlink
