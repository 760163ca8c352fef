// Walls copied, mirrored or pasted by the host's commands.
#include "bathsuite/walls/CopiedWalls.h"

#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/ModuleGlobals.h"
#include "bathsuite/walls/SettingsDefinitions.h"

#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/deskshell/DesktopUtils.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

// Positions closer than this are the same place.
constexpr double kSamePlace = 1e-6;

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

bool isWallBody(ObjectId id)
{
    host::db::ObjectPtr<host::db::PolyFaceMesh> mesh(id);
    return mesh.ok() && mesh->hasXData(kAppIwand);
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

} // namespace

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
        relinkCopiedWalls();
        return;
    }
    if (globalName.CompareNoCase("LAYOUT_CONTROL") != 0)
        return;
    const CString file = vars()->getString("FR3D_QUICKLAYER_FILE", kSaveConfig);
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
    host::db::ads_name current{};
    if (!lastEntityBeforeCopy().isNull())
        (void)host::db::acdbGetAdsName(current, lastEntityBeforeCopy());
    host::db::ads_name next{};
    for (std::size_t order = 0; host::db::acdbEntNext(current, next) == host::db::RTNORM; ++order) {
        current[0] = next[0];
        current[1] = next[1];
        ObjectId id;
        if (host::db::acdbGetObjectId(id, current) != 0)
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
    DesktopUtils::UpdateData(translate("Installationswände"), FALSE);
}

} // namespace bathsuite::walls
