// Block references: the block transform, moving with attributes, extents and explode.
#include "platform/host/db/BlockReference.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <vector>

namespace host::db {

std::string BlockReference::blockName() const
{
    const auto* block = cast<BlockTableRecord>(m_block.object());
    return block ? block->name() : std::string();
}

tvx::Status BlockReference::setScaleFactors(const geom::Scale3d& scale)
{
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
        return dbError(ErrorStatus::InvalidInput, "scale factors cannot be zero");
    assertWriteEnabled();
    m_scale = scale;
    return tvx::success();
}

geom::Matrix3d BlockReference::blockTransform() const
{
    // position . plane of the normal . rotation about it . scale . (block origin to 0)
    geom::Point3d origin;
    if (const auto* block = cast<BlockTableRecord>(m_block.object()))
        origin = block->origin();
    geom::Matrix3d planeToWorld = geom::Matrix3d::planeToWorld(m_normal);
    return geom::Matrix3d::translation(m_position.asVector()) * planeToWorld *
           geom::Matrix3d::rotation(m_rotation, geom::Vector3d::kZAxis) *
           geom::Matrix3d::scaling(m_scale) * geom::Matrix3d::translation(-origin.asVector());
}

namespace {

// A reference's place read off a block transform: position, plane, rotation and scale.
struct Placement {
    geom::Point3d position;
    geom::Vector3d normal;
    double rotation = 0.0;
    geom::Scale3d scale;
};

tvx::Result<Placement> placementOf(const geom::Matrix3d& m, const geom::Point3d& origin)
{
    // Undo the block-origin shift, then read the axes of the remaining linear part.
    geom::Matrix3d t = m * geom::Matrix3d::translation(origin.asVector());
    geom::Point3d position;
    geom::Vector3d x, y, z;
    t.getCoordSystem(position, x, y, z);
    if (!t.isScaledOrtho())
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "a sheared block reference cannot be represented");
    geom::Vector3d normal = z.normal();
    geom::Matrix3d toPlane = geom::Matrix3d::worldToPlane(normal);
    geom::Vector3d u = x.transformedBy(toPlane);
    geom::Vector3d v = y.transformedBy(toPlane);
    double rotation = internal::normalizeAngle(std::atan2(u.y, u.x));
    // The Y scale carries the sign of a reflection.
    double sy = v.dotProduct(geom::Vector3d(-std::sin(rotation), std::cos(rotation), 0.0));
    return Placement{position, normal, rotation, geom::Scale3d{x.length(), sy, z.length()}};
}

// Proxy graphics are all a reference keeps that a transformation makes stale.
internal::KeptKind keptKind(int, bool)
{
    return internal::KeptKind::Other;
}

// The spacing (44 columns, 45 rows) of an array of references after m: the offsets run along the
// reference's own X and Y axes at its rotation, unscaled by its scale factors, so they follow the
// linear part of m onto the new axes. Nothing when an offset leaves its axis (a shear).
std::optional<RawGroups> arraySpacing(RawGroups kept, const geom::Matrix3d& m,
                                      const geom::Vector3d& oldX, const geom::Vector3d& oldY,
                                      const geom::Vector3d& newX, const geom::Vector3d& newY)
{
    for (size_t i = 0; i < kept.size(); ++i) {
        const GroupRef g = kept[i];
        if (g.common || (g.code != 44 && g.code != 45))
            continue;
        const bool column = g.code == 44;
        const double spacing = internal::realValue(g.text);
        const geom::Vector3d offset = ((column ? oldX : oldY) * spacing).transformedBy(m);
        const geom::Vector3d& axis = column ? newX : newY;
        const double along = offset.dotProduct(axis);
        if ((offset - axis * along).length() > 1e-9 * std::max(1.0, offset.length()))
            return std::nullopt;
        kept.setText(i, internal::realText(along));
    }
    return kept;
}

// Grows e by the box of the entity moved by m, as a moved copy would measure; false when the
// entity cannot follow m. Most entities of blocks are measured without making the copy.
bool addMovedBox(geom::Extents3d& e, const Entity& entity, const geom::Matrix3d& m)
{
    geom::Extents3d moved;
    switch (internal::movedExtents(entity, m, moved)) {
    case internal::MovedBox::Box:
        e.addExt(moved);
        return true;
    case internal::MovedBox::None:
        return true;
    case internal::MovedBox::Refused:
        return false;
    case internal::MovedBox::Unknown:
        break;
    }
    tvx::Result<std::unique_ptr<Entity>> placed = entity.getTransformedCopy(m);
    if (!placed)
        return false;
    if (tvx::Result<geom::Extents3d> box = (*placed)->getGeomExtents())
        e.addExt(*box);
    return true;
}

} // namespace

tvx::Status BlockReference::setBlockTransform(const geom::Matrix3d& m)
{
    geom::Point3d origin;
    if (const auto* block = cast<BlockTableRecord>(m_block.object()))
        origin = block->origin();
    tvx::Result<Placement> placed = placementOf(m, origin);
    if (!placed)
        return placed.error();
    assertWriteEnabled();
    m_position = placed->position;
    m_normal = placed->normal;
    m_rotation = placed->rotation;
    m_scale = placed->scale;
    return tvx::success();
}

tvx::Status BlockReference::transformBy(const geom::Matrix3d& m)
{
    geom::Point3d origin;
    if (const auto* block = cast<BlockTableRecord>(m_block.object()))
        origin = block->origin();
    tvx::Result<Placement> placed = placementOf(m * blockTransform(), origin);
    if (!placed)
        return placed.error();
    const geom::Vector3d oldX = internal::directionInPlane(m_rotation, m_normal);
    const geom::Vector3d newX = internal::directionInPlane(placed->rotation, placed->normal);
    std::optional<RawGroups> kept = arraySpacing(keptGroups(), m, oldX, m_normal.crossProduct(oldX),
                                                 newX, placed->normal.crossProduct(newX));
    if (!kept)
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "the rows and columns of an array of block references cannot be sheared");
    const geom::Vector3d oldNormal = m_normal;
    assertWriteEnabled();
    m_position = placed->position;
    m_normal = placed->normal;
    m_rotation = placed->rotation;
    m_scale = placed->scale;
    setKeptGroups(std::move(*kept));
    internal::transformKeptGroups(*this, m, keptKind, oldNormal, m_normal);
    for (ObjectId id : subEntityIds()) {
        auto* attribute = cast<Attribute>(id.object());
        if (!attribute)
            continue;
        if (!attribute->transformBy(m)) {
            // Texts refuse a non-uniform scale; their insertion points still follow.
            attribute->setPosition(attribute->position().transformedBy(m));
            attribute->setAlignmentPoint(attribute->alignmentPoint().transformedBy(m));
        }
    }
    return tvx::success();
}

tvx::Result<geom::Extents3d> BlockReference::getGeomExtents() const
{
    return geomExtentsBestFit();
}

tvx::Result<geom::Extents3d> BlockReference::geomExtentsBestFit(const geom::Matrix3d& parent) const
{
    geom::Extents3d e;
    geom::Matrix3d t = parent * blockTransform();
    // A block that inserts itself (directly or through others) is walked once: its inner
    // references add nothing, instead of recursing without end.
    thread_local std::vector<const BlockTableRecord*> walking;
    const auto* block = cast<BlockTableRecord>(m_block.object());
    if (block && std::find(walking.begin(), walking.end(), block) != walking.end())
        block = nullptr;
    struct WalkGuard {
        std::vector<const BlockTableRecord*>& stack;
        bool pushed;
        ~WalkGuard()
        {
            if (pushed)
                stack.pop_back();
        }
    } guard{walking, block != nullptr};
    if (block)
        walking.push_back(block);
    if (block) {
        for (ObjectId id : block->allEntityIds()) {
            const DbObject* object = id.isErased() ? nullptr : id.object();
            if (!object)
                continue;
            // The common kinds are told by their exact type, which costs far less than the
            // casts (a failing cast walks the whole class tree).
            const std::type_info& type = typeid(*object);
            // Attribute definitions show in the definition only.
            if (type == typeid(AttributeDefinition))
                continue;
            const bool measured = internal::isMeasuredKind(type);
            const Entity* entity =
                measured ? static_cast<const Entity*>(object) : cast<Entity>(object);
            if (!entity || (!measured && cast<AttributeDefinition>(entity)))
                continue;
            if (addMovedBox(e, *entity, t))
                continue;
            if (tvx::Result<geom::Extents3d> own = entity->getGeomExtents()) {
                // An entity that cannot follow the scale: the box around its own box.
                geom::Extents3d box = *own;
                box.transformBy(t);
                e.addExt(box);
            }
        }
    }
    for (ObjectId id : subEntityIds()) {
        const DbObject* object = id.object();
        const auto* attribute = object && typeid(*object) == typeid(Attribute)
                                    ? static_cast<const Attribute*>(object)
                                    : cast<Attribute>(object);
        if (attribute && !attribute->isErased() && !attribute->isInvisible())
            (void)addMovedBox(e, *attribute, parent);
    }
    if (e.isEmpty())
        return dbError(ErrorStatus::NullExtents, "block reference without visible geometry");
    return e;
}

tvx::Result<EntityList> BlockReference::explode() const
{
    const auto* block = cast<BlockTableRecord>(m_block.object());
    if (!block)
        return dbError(ErrorStatus::NotApplicable, "block reference without block definition");
    if (!block->explodable())
        return dbError(ErrorStatus::NotApplicable,
                       "block \"" + block->name() + "\" may not be exploded");
    geom::Matrix3d t = blockTransform();
    EntityList out;
    for (ObjectId id : block->entityIds()) {
        const auto* entity = cast<Entity>(id.object());
        if (!entity)
            continue;
        tvx::Result<std::unique_ptr<Entity>> placed = entity->getTransformedCopy(t);
        if (!placed)
            return placed.error();
        out.push_back(std::move(*placed));
    }
    return out;
}

tvx::Result<ObjectId> BlockReference::appendAttribute(std::unique_ptr<Attribute> attribute,
                                                      Handle handle)
{
    return appendOwned(std::move(attribute), handle);
}

} // namespace host::db
