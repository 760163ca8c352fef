// Picks by a point that take the object of the storey worked on.
#include "shared/storeys/StoreyPick.h"

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3d/tvxLayerPartRecords.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <limits>

namespace shared::storeys {

using host::db::ObjectId;
using host::geom::Point3d;

namespace {

// Heights closer than this are one height: a pipe drawn at the pick's height and its fitting.
constexpr double kSameHeight = 1e-6;

// The candidate the host would take of those kept, by its own rule over the hits met.
template <typename Keep>
std::optional<std::size_t> hostsPick(const std::vector<PickCandidate>& candidates, Keep keep)
{
    std::vector<host::editor::PickHit> hits;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (keep(candidates[k])) {
            hits.push_back(candidates[k].hit);
            at.push_back(k);
        }
    const std::optional<std::size_t> picked = host::editor::pickedHit(hits);
    if (!picked)
        return std::nullopt;
    return at[*picked];
}

double heightGap(const PickCandidate& candidate, double z)
{
    if (z < candidate.low)
        return candidate.low - z;
    return z > candidate.high ? z - candidate.high : 0.0;
}

// An object as the rule weighs it; nothing when it does not open. Without extents nothing tells
// its height: it is taken to lie at `z`, the pick's.
std::optional<PickCandidate> candidateOf(const host::editor::PickHit& hit, double z,
                                         const Wanted& wanted)
{
    host::db::ObjectPtr<host::db::Entity> entity(hit.id);
    if (!entity)
        return std::nullopt;
    PickCandidate candidate;
    candidate.hit = hit;
    candidate.wanted = !wanted || wanted(*entity);
    candidate.storey =
        FrameworkHelpers::DecomposeLayerPartDKey(CString(entity->layer().c_str()),
                                                 static_cast<int>(frame3d::LayerPart::Geschoss))
            .str();
    candidate.low = candidate.high = z;
    if (const auto box = entity->getGeomExtents()) {
        candidate.low = box.value().minPoint().z;
        candidate.high = box.value().maxPoint().z;
    }
    return candidate;
}

// The objects under the pick box at the world point as the rule weighs them; with `wantedOnly`
// the others are not met at all.
std::vector<PickCandidate> candidatesAt(const Point3d& world, const Wanted& wanted, bool wantedOnly)
{
    std::vector<PickCandidate> candidates;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return candidates;
    const double tolerance = host::editor::editor().pickTolerance();
    for (const host::editor::PickHit& hit : host::editor::entitiesAtPoint(*db, world, tolerance))
        if (auto candidate = candidateOf(hit, world.z, wanted);
            candidate && (!wantedOnly || candidate->wanted))
            candidates.push_back(std::move(*candidate));
    return candidates;
}

// Of the candidates `among` takes, the host's pick of those nearest the height `z`; the host's
// own pick where it is one of them, or where `among` takes none.
template <typename Among>
std::optional<std::size_t> nearestInHeight(const std::vector<PickCandidate>& candidates,
                                           std::size_t host, double z, Among among)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const PickCandidate& candidate : candidates)
        if (among(candidate))
            nearest = std::min(nearest, heightGap(candidate, z));
    if (nearest == std::numeric_limits<double>::infinity() ||
        (among(candidates[host]) && heightGap(candidates[host], z) <= nearest + kSameHeight))
        return host;
    return hostsPick(candidates, [&](const PickCandidate& c) {
        return among(c) && heightGap(c, z) <= nearest + kSameHeight;
    });
}

} // namespace

std::optional<std::size_t> chooseCandidate(const std::vector<PickCandidate>& candidates,
                                           std::string_view storey, double z)
{
    const std::optional<std::size_t> host =
        hostsPick(candidates, [](const PickCandidate&) { return true; });
    if (!host)
        return std::nullopt;
    const PickCandidate& hostCandidate = candidates[*host];
    if (!storey.empty()) {
        // The host's pick of the storey worked on stands, unless it is not what the tool wants
        // and something of that storey under the pick box is: a connector of a frame reaching
        // to the face of its pre-wall does not hide the wall.
        if (hostCandidate.storey == storey && hostCandidate.wanted)
            return host;
        if (const auto own = hostsPick(
                candidates, [&](const PickCandidate& c) { return c.wanted && c.storey == storey; }))
            return own;
        // Else the host's pick of that storey stands; so does an object that names no storey
        // over nothing of the storey worked on: it is no other storey's. Of such objects lying
        // over one another (texts on layer "0", drawn on each storey in turn) the one nearest the
        // plane worked on is taken, as a drawing without storeys takes it.
        if (hostCandidate.storey == storey)
            return host;
        if (hostCandidate.storey.empty())
            return nearestInHeight(candidates, *host, z, [](const PickCandidate& c) {
                return c.wanted && c.storey.empty();
            });
    } else if (!hostCandidate.wanted) {
        return host;
    }
    return nearestInHeight(candidates, *host, z, [](const PickCandidate& c) { return c.wanted; });
}

namespace {

// How many modules hold the rule in the host: the last to let go takes it out again, before its
// code is unmapped.
int& rulesHeld()
{
    static int held = 0;
    return held;
}

// The index of the hit the rule takes of those met, in their order; a hit that does not open
// is passed over.
std::optional<std::size_t> chooseAmong(const std::vector<host::editor::PickHit>& hits, double z,
                                       std::string_view storey)
{
    std::vector<PickCandidate> candidates;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < hits.size(); ++k)
        if (auto candidate = candidateOf(hits[k], z, {})) {
            candidates.push_back(std::move(*candidate));
            at.push_back(k);
        }
    const std::optional<std::size_t> chosen = chooseCandidate(candidates, storey, z);
    if (!chosen)
        return std::nullopt;
    return at[*chosen];
}

std::optional<std::size_t> chooseHit(const std::vector<host::editor::PickHit>& hits,
                                     const Point3d& world)
{
    const CString storey = currentStorey();
    if (storey.IsEmpty())
        return std::nullopt;
    return chooseAmong(hits, world.z, storey.str());
}

} // namespace

void holdPickRule()
{
    if (rulesHeld()++ == 0)
        host::editor::setPickChooser(&chooseHit);
}

void releasePickRule()
{
    if (rulesHeld() > 0 && --rulesHeld() == 0)
        host::editor::setPickChooser({});
}

CString currentStorey()
{
    return frame3d::tvxGeschossManager::instance().getActDictkuerzel();
}

CString storeyOf(ObjectId entity)
{
    host::db::ObjectPtr<host::db::Entity> opened(entity);
    if (!opened)
        return {};
    return FrameworkHelpers::DecomposeLayerPartDKey(CString(opened->layer().c_str()),
                                                    static_cast<int>(frame3d::LayerPart::Geschoss));
}

bool onOtherStorey(ObjectId entity, const CString& storey)
{
    if (storey.IsEmpty())
        return false;
    const CString on = storeyOf(entity);
    return !on.IsEmpty() && on != storey;
}

ObjectId pickAt(const Point3d& world, const Wanted& wanted, const CString& storey)
{
    const std::vector<PickCandidate> candidates = candidatesAt(world, wanted, true);
    const std::optional<std::size_t> chosen = chooseCandidate(candidates, storey.str(), world.z);
    return chosen ? candidates[*chosen].hit.id : ObjectId();
}

ObjectId repick(ObjectId picked, const Point3d& pickUcs, const Wanted& wanted,
                const CString& storey)
{
    const Point3d world = host::editor::editor().ucsToWorld(pickUcs);
    const std::vector<PickCandidate> candidates = candidatesAt(world, wanted, false);
    const std::optional<std::size_t> chosen = chooseCandidate(candidates, storey.str(), world.z);
    // An object handed in by a command, not met at the point, stays what was picked.
    if (!chosen || candidates[*chosen].hit.id == picked ||
        std::none_of(candidates.begin(), candidates.end(),
                     [&](const PickCandidate& c) { return c.hit.id == picked; }))
        return picked;
    return candidates[*chosen].hit.id;
}

std::optional<std::size_t> chooseSelected(const std::vector<ObjectId>& ids, const Point3d& world,
                                          const CString& storey)
{
    // The rule takes the last of objects equally near, as the host's pick does; a selection
    // means its first: it is met last.
    std::vector<host::editor::PickHit> hits;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        hits.push_back({*id, 0.0});
    const std::optional<std::size_t> chosen = chooseAmong(hits, world.z, storey.str());
    if (!chosen)
        return std::nullopt;
    return ids.size() - 1 - *chosen;
}

int entSel(const char* prompt, host::db::ads_name entity, host::db::ads_point point,
           const Wanted& wanted)
{
    const int status = host::editor::acedEntSel(prompt, entity, point);
    if (status != host::db::RTNORM)
        return status;
    ObjectId picked;
    if (host::db::acdbGetObjectId(picked, entity) != 0)
        return status;
    const ObjectId taken = repick(picked, Point3d(point[0], point[1], point[2]), wanted);
    if (taken != picked)
        (void)host::db::acdbGetAdsName(entity, taken);
    return status;
}

host::editor::PromptResult<host::editor::EntityPick> selectEntity(host::editor::Editor& editor,
                                                                  host::db::Database& db,
                                                                  std::string_view prompt,
                                                                  const Wanted& accept)
{
    auto result = host::editor::selectEntity(editor, db, prompt, accept);
    if (result.status == host::editor::PromptStatus::Normal)
        result.value.id = repick(result.value.id, result.value.point, accept);
    return result;
}

} // namespace shared::storeys
