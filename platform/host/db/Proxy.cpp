// Entities of unknown types.
#include "platform/host/db/Proxy.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace host::db {
namespace {

bool isDimension(const std::string& type)
{
    return type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION";
}

// The offset of a pure translation; nothing for any other transformation.
std::optional<geom::Vector3d> translationOf(const geom::Matrix3d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::abs(m(r, c) - (r == c ? 1.0 : 0.0)) > 1e-12)
                return std::nullopt;
    if (std::abs(m(3, 0)) > 1e-12 || std::abs(m(3, 1)) > 1e-12 || std::abs(m(3, 2)) > 1e-12 ||
        std::abs(m(3, 3) - 1.0) > 1e-12)
        return std::nullopt;
    return geom::Vector3d(m(0, 3), m(1, 3), m(2, 3));
}

std::optional<double> number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// The shortest text that reads back as the same number.
std::string numberText(double v)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The groups with the coordinates of the given point codes moved: world points by `world`,
// points in the entity's own plane system by `ocs`. Fails on a coordinate that is no number.
tvx::Result<RawGroups> movedPoints(const RawGroups& groups, const std::vector<int>& worldCodes,
                                   const std::vector<int>& ocsCodes, const geom::Vector3d& world,
                                   const geom::Vector3d& ocs)
{
    RawGroups moved = groups;
    for (size_t i = 0; i < groups.size(); ++i) {
        const int code = groups[i].code;
        const int axis = code >= 10 && code < 40 ? (code - 10) / 10 : -1;
        const int point = axis >= 0 ? code - 10 * axis : -1;
        if (axis < 0)
            continue;
        const bool inWorld =
            std::find(worldCodes.begin(), worldCodes.end(), point) != worldCodes.end();
        const bool inOcs = std::find(ocsCodes.begin(), ocsCodes.end(), point) != ocsCodes.end();
        if (!inWorld && !inOcs)
            continue;
        auto v = number(groups[i].text);
        if (!v)
            return dbError(ErrorStatus::InvalidInput,
                           "its point " + std::to_string(code) + " is no number");
        const geom::Vector3d& by = inWorld ? world : ocs;
        const double delta = axis == 0 ? by.x : axis == 1 ? by.y : by.z;
        moved.setText(i, numberText(*v + delta));
    }
    return moved;
}

geom::Vector3d normalOf(const RawGroups& groups)
{
    geom::Vector3d n(0.0, 0.0, 1.0);
    for (const GroupRef g : groups) {
        auto v = number(g.text);
        if (!v)
            continue;
        if (g.code == 210)
            n.x = *v;
        else if (g.code == 220)
            n.y = *v;
        else if (g.code == 230)
            n.z = *v;
    }
    return n.length() > 0.0 ? n.normal() : geom::Vector3d(0.0, 0.0, 1.0);
}

std::string groupText(const RawGroups& groups, int code)
{
    for (const GroupRef g : groups)
        if (g.code == code)
            return std::string(g.text);
    return {};
}

} // namespace

std::string ProxyEntity::dimensionBlockName() const
{
    return m_dxfType == "DIMENSION" ? groupText(m_groups, 2) : std::string();
}

tvx::Status ProxyEntity::subTransformBy(const geom::Matrix3d& m)
{
    const bool dimension = isDimension(m_dxfType);
    if (!dimension && m_dxfType != "LEADER")
        return dbError(ErrorStatus::NotApplicable,
                       quoted(m_dxfType) + " is not understood and cannot be moved");
    // A dimension or leader is moved: its points, and a dimension's picture, its block, with it.
    // Turning, mirroring or scaling would need its texts and arrows drawn anew.
    const auto offset = translationOf(m);
    if (!offset)
        return dbError(ErrorStatus::NotApplicable,
                       quoted(m_dxfType) + " can be moved, not turned, mirrored or scaled");
    const geom::Vector3d normal = normalOf(m_groups);
    const geom::Point3d ocsOrigin = geom::wcsToOcs(geom::Point3d(), normal);
    const geom::Vector3d ocsOffset = geom::wcsToOcs(geom::Point3d() + *offset, normal) - ocsOrigin;

    ObjectId block;
    if (dimension) {
        const std::string name = groupText(m_groups, 2);
        Database* db = database();
        if (!name.empty()) {
            // A picture block not of this dimension's own (a named one) may be shared.
            if (name.front() != '*')
                return dbError(ErrorStatus::NotApplicable,
                               "the dimension's picture is the shared block " + quoted(name));
            if (!db)
                return dbError(ErrorStatus::NotApplicable,
                               "a dimension outside a drawing cannot take its picture along");
            block = db->findBlock(name);
        }
    }
    // Dimensions: 10, 13, 14, 15 in world coordinates; 11, 12, 16 in the plane's. Leaders: their
    // vertices, 10, in world coordinates.
    auto moved = dimension
                     ? movedPoints(m_groups, {10, 13, 14, 15}, {11, 12, 16}, *offset, ocsOffset)
                     : movedPoints(m_groups, {10}, {}, *offset, ocsOffset);
    if (!moved)
        return moved.error();
    if (!block.isNull()) {
        ObjectPtr<BlockTableRecord> picture(block);
        if (picture) {
            // The block is drawn in the dimension's plane system.
            const geom::Matrix3d inPlane = geom::Matrix3d::translation(ocsOffset);
            // Every part is tried before one moves: the picture moves whole or not at all.
            for (ObjectId id : picture->entityIds())
                if (const auto* part = cast<Entity>(id.object()))
                    if (tvx::Status st = part->checkTransform(inPlane); !st)
                        return st;
            for (ObjectId id : picture->entityIds()) {
                ObjectPtr<Entity> part(id, OpenMode::ForWrite);
                if (!part)
                    continue;
                if (tvx::Status st = part->transformBy(inPlane); !st)
                    return st;
            }
        }
    }
    setGroups(std::move(*moved));
    return tvx::success();
}

tvx::Result<geom::Extents3d> ProxyEntity::getGeomExtents() const
{
    return dbError(ErrorStatus::NullExtents, quoted(m_dxfType) + " is not understood");
}

} // namespace host::db
