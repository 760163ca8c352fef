// Walls copied, mirrored or pasted by the host's commands.
#include "bathsuite/walls/CopiedWalls.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/WallConstants.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tNetGeometry.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Positions closer than this are the same place.
constexpr double kSamePlace = 1e-6;
constexpr int kCodeLongInt = 1071;
constexpr int kCodeShortInt = 1070;

ObjectId& lastEntityBeforeCopy()
{
    static ObjectId last;
    return last;
}

bool isOneOf(const CString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return name.CompareNoCase(n) == 0; });
}

std::optional<Point3d> firstVertexOf(ObjectId body)
{
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(body);
    if (!mesh.ok())
        return std::nullopt;
    const std::vector<Point3d> vertices = mesh->vertexPositions();
    if (vertices.empty())
        return std::nullopt;
    return vertices.front();
}

std::optional<Point3d> positionOf(ObjectId reference)
{
    host::db::ObjectPtr<host::db::BlockReference> part(reference);
    if (!part.ok())
        return std::nullopt;
    return part->position();
}

// The entities made since the copy started, in drawing order; null where one cannot be named.
std::vector<ObjectId> entitiesSinceCopy()
{
    std::vector<ObjectId> made;
    host::db::ads_name current{};
    if (!lastEntityBeforeCopy().isNull())
        (void)host::db::acdbGetAdsName(current, lastEntityBeforeCopy());
    host::db::ads_name next{};
    while (host::db::acdbEntNext(current, next) == host::db::RTNORM) {
        current[0] = next[0];
        current[1] = next[1];
        ObjectId id;
        if (host::db::acdbGetObjectId(id, current) != 0)
            id = ObjectId();
        made.push_back(id);
    }
    return made;
}

bool isWallBody(ObjectId id)
{
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
    return mesh.ok() && mesh->hasXData(app::kAppIwand);
}

// The handle a part's link record names; none for anything that is no linked part.
std::optional<CString> linkOf(ObjectId id)
{
    {
        host::db::ObjectPtr<host::db::BlockReference> reference(id);
        if (!reference.ok())
            return std::nullopt;
    }
    CString handle;
    int mark = 0;
    if (!partRecordOf(id, handle, mark) || handle.IsEmpty() || handle[0] == '0')
        return std::nullopt;
    return handle;
}

// One wall among the sources, with its copies in drawing order and the parts of each copy.
struct CopiedWall {
    ObjectId source;
    CString handle;
    int number = -1;
    std::vector<ObjectId> copies;
    std::vector<std::vector<ObjectId>> parts;
};

// The copy of the wall a part came with. Copies of one wall made by one command differ only by
// where they were put, so the part came with the copy that is displaced from its source as the
// part is from one of the source parts; failing that, the latest copy made before the part.
std::size_t copyOfPart(const CopiedWall& wall, ObjectId part, std::size_t partOrder,
                       const std::vector<std::size_t>& copyOrders,
                       const std::vector<Point3d>& sourcePartPositions)
{
    if (wall.copies.size() == 1)
        return 0;
    const std::optional<Point3d> from = firstVertexOf(wall.source);
    const std::optional<Point3d> at = positionOf(part);
    if (from && at)
        for (std::size_t k = 0; k < wall.copies.size(); ++k) {
            const std::optional<Point3d> to = firstVertexOf(wall.copies[k]);
            if (!to)
                continue;
            const Vector3d shift = *to - *from;
            for (const Point3d& source : sourcePartPositions)
                if ((*at - shift).distanceTo(source) < kSamePlace)
                    return k;
        }
    std::size_t chosen = 0;
    for (std::size_t k = 0; k < copyOrders.size(); ++k)
        if (copyOrders[k] < partOrder)
            chosen = k;
    return chosen;
}

// The pairs of body vertices that change places when a mirror image is put back into the order
// of a wall drawn as it stands: a pre-wall's start and end (and the kinks of its top along it), a
// corner wall's legs a and b.
std::vector<std::pair<int, int>> mirroredVertexPairs(int type)
{
    std::vector<std::pair<int, int>> pairs = {{1, 3}, {2, 4}, {5, 7}, {6, 8}};
    switch (type) {
    case 0:
    case 1:
    case 4:
        return pairs;
    case 2:
        pairs.insert(pairs.end(), {{9, 11}, {10, 12}});
        return pairs;
    case 3:
        pairs.emplace_back(9, 10);
        return pairs;
    case 5:
    case 6:
        return {{2, 3}, {5, 6}};
    default:
        return {};
    }
}

// Whether the body's outline runs the other way round than a wall drawn as it stands: a pre-wall
// whose front lies on the left of its back line seen from its start, a corner wall whose leg a
// lies anticlockwise of its leg b.
bool isMirrorImage(const tNetGeometry& net, int type)
{
    auto v = [&](int n) { return net.vertex(n); };
    if (type == 5 || type == 6)
        return net.vertexCount() >= 6 && (v(2) - v(1)).crossProduct(v(3) - v(1)).z > 0.0;
    const int count = CVorwand::outlineVertexCount(type);
    return count > 0 && net.vertexCount() >= count &&
           (v(2) - v(1)).crossProduct(v(3) - v(1)).z < 0.0;
}

// The openings of a pre-wall's record name their corners by vertex: renumbered as the body, and
// each opening's corners listed from the new start side again.
void renumberOpenings(RESBUFCLASS& xdata, int version, const std::vector<int>& renumbered)
{
    std::vector<cadkitdb::ResbufItem> items = xdata.Items();
    std::size_t i = openingsXDataStart(xdata, version);
    auto code = [&](std::size_t k) { return k < items.size() ? items[k].code : 0; };
    auto vertexAt = [&](std::size_t k) {
        const int* value = std::get_if<int>(&items[k].value);
        const int n = value != nullptr ? *value : 0;
        return n >= 1 && n < static_cast<int>(renumbered.size()) ? renumbered[n] : n;
    };
    int remaining = INT_MAX;
    if (version >= 2) {
        if (code(i) != kCodeShortInt)
            return;
        const int* count = std::get_if<int>(&items[i].value);
        remaining = count != nullptr ? *count : 0;
        ++i;
    } else if (version != 0) {
        return;
    }
    for (; remaining > 0 && code(i) == kCodeLongInt; --remaining) {
        std::size_t first = i;
        while (i < first + 4 && code(i) == kCodeLongInt)
            ++i;
        if (i - first == 4) {
            const int corners[4] = {vertexAt(first + 3), vertexAt(first + 2), vertexAt(first + 1),
                                    vertexAt(first)};
            for (std::size_t k = 0; k < 4; ++k)
                items[first + k].value = corners[k];
            if (code(i) == kCodeLongInt)
                ++i;
        }
        if (code(i) != kCodeReal)
            break;
        ++i;
    }
    xdata.SetItems(std::move(items));
}

} // namespace

bool restoreMirroredBody(ObjectId body)
{
    const int type = readWallType(body, true);
    tNetGeometry net;
    if (type < 0 || !getPNet(body, net) || !isMirrorImage(net, type))
        return false;
    std::vector<int> renumbered(static_cast<std::size_t>(net.vertexCount()) + 1);
    std::iota(renumbered.begin(), renumbered.end(), 0);
    for (const auto& [a, b] : mirroredVertexPairs(type))
        std::swap(renumbered[a], renumbered[b]);
    const tNetGeometry old = net;
    for (int n = 1; n <= net.vertexCount(); ++n)
        net.vertex(n) = old.vertex(renumbered[n]);
    for (int f = 1; f <= net.faceCount(); ++f)
        for (int& index : net.face(f))
            if (index != 0 && std::abs(index) < static_cast<int>(renumbered.size()))
                index = index < 0 ? -renumbered[-index] : renumbered[index];
    if (type <= 4) {
        CVorwand wall;
        RESBUFCLASS xdata;
        if (!wall.loadBase(body, xdata))
            return false;
        renumberOpenings(xdata, wall.xdataVersion, renumbered);
        if (!XData::SetXData(body, xdata))
            return false;
    }
    return modifyPNet(body, net);
}

void onHostCommandWillStart(const CString& globalName)
{
    if (!isOneOf(globalName, {"COPY", "COPYBASE", "COPYCLIP", "MIRROR"}))
        return;
    ObjectId last;
    host::db::ads_name name{};
    if (host::db::acdbEntLast(name) == host::db::RTNORM)
        (void)host::db::acdbGetObjectId(last, name);
    // An empty drawing has no last entity: its copies start from the first one.
    lastEntityBeforeCopy() = last;
}

void onHostCommandEnded(const CString& globalName)
{
    if (isOneOf(globalName, {"COPY", "MIRROR", "PASTECLIP"})) {
        // A mirror image is a wall as any other: its outline is put back into the order of a
        // wall drawn as it stands, else its frame would be built on its other side. That holds
        // also when the mirror erased its sources and nothing is relinked.
        // A mirror that erases its sources may turn them in place: they are looked at too (a
        // body in order is left as it is).
        if (globalName.CompareNoCase("MIRROR") == 0) {
            std::vector<ObjectId> mirrored = entitiesSinceCopy();
            const std::vector<ObjectId> sources = selectPrevious();
            mirrored.insert(mirrored.end(), sources.begin(), sources.end());
            for (const ObjectId id : mirrored)
                if (!id.isNull() && isWallBody(id))
                    (void)restoreMirroredBody(id);
        }
        relinkCopiedWalls();
        return;
    }
    if (globalName.CompareNoCase("LAYOUT_CONTROL") != 0)
        return;
    const CString file = app::vars()->getString("FR3D_QUICKLAYER_FILE", app::kSaveConfig);
    if (file == kQuickLayerFile)
        TarvexPasteToCommandLine(FmtCmd("_regenall"), 0, 1);
}

void relinkCopiedWalls()
{
    std::vector<CopiedWall> walls;
    std::vector<Point3d> sourcePartPositions;
    for (const ObjectId id : selectPrevious()) {
        if (isWallBody(id)) {
            walls.push_back({id, handleStringFromObjId(id), getWallNumber(id), {}, {}});
        } else if (linkOf(id)) {
            if (const std::optional<Point3d> at = positionOf(id))
                sourcePartPositions.push_back(*at);
        }
    }
    if (walls.empty())
        return;

    // The entities made since the copy started, in drawing order.
    struct LinkedPart {
        ObjectId id;
        CString handle;
        std::size_t order = 0;
    };
    std::vector<LinkedPart> linkedParts;
    std::vector<std::vector<std::size_t>> copyOrders(walls.size());
    const std::vector<ObjectId> made = entitiesSinceCopy();
    for (std::size_t order = 0; order < made.size(); ++order) {
        const ObjectId id = made[order];
        if (id.isNull())
            continue;
        if (const std::optional<CString> handle = linkOf(id)) {
            linkedParts.push_back({id, *handle, order});
            continue;
        }
        if (!isWallBody(id))
            continue;
        const int number = getWallNumber(id);
        for (std::size_t i = 0; i < walls.size(); ++i)
            if (walls[i].number == number && walls[i].source != id) {
                // Every copy stays a wall of its own, also a second copy of the same wall.
                walls[i].copies.push_back(id);
                walls[i].parts.emplace_back();
                copyOrders[i].push_back(order);
                break;
            }
    }

    for (const LinkedPart& part : linkedParts)
        for (std::size_t i = 0; i < walls.size(); ++i) {
            CopiedWall& wall = walls[i];
            if (part.handle != wall.handle || wall.copies.empty())
                continue;
            const std::size_t k =
                copyOfPart(wall, part.id, part.order, copyOrders[i], sourcePartPositions);
            // A part whose record cannot be written keeps its old link.
            if (relinkPart(part.id, wall.handle, handleStringFromObjId(wall.copies[k])))
                wall.parts[k].push_back(part.id);
            break;
        }

    // One wall copied with parts linked to some other body: they still belong to that copy.
    if (walls.size() == 1 && !walls.front().copies.empty()) {
        CopiedWall& wall = walls.front();
        const bool none = std::all_of(wall.parts.begin(), wall.parts.end(),
                                      [](const auto& list) { return list.empty(); });
        if (none)
            for (const LinkedPart& part : linkedParts)
                wall.parts[copyOfPart(wall, part.id, part.order, copyOrders.front(),
                                      sourcePartPositions)]
                    .push_back(part.id);
    }

    for (const CopiedWall& wall : walls)
        for (std::size_t k = 0; k < wall.copies.size(); ++k) {
            // A copy that does not load as a wall keeps the number and layers of its source. One
            // that can get no number of its own is taken out with its parts: it would share
            // its source's number.
            std::unique_ptr<CInstwand> copy = getInstwandFromEntity(wall.copies[k], true, 0);
            if (copy && !copy->assignLayers(wall.copies[k], wall.parts[k])) {
                (void)ElementeLoeschen(wall.parts[k]);
                (void)ElementLoeschen(wall.copies[k]);
            }
        }
    DesktopUtils::UpdateData(app::translate("Installationswände"), FALSE);
}

} // namespace bathsuite::walls
