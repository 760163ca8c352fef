// Block references: the block transform, moving with attributes, extents and explode.
#include "platform/host/db/BlockReference.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/internal/BlockCache.h"
#include "platform/host/db/internal/EntityGeometry.h"
#include "platform/host/db/internal/KeptGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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

// Nested blocks deeper than this are measured by the box kept for their definition, moved: the
// measuring recurses no further, whatever a file nests.
constexpr int kMostExactDepth = 64;

// One measuring of a reference: the blocks on the path to where it is. A block met again on its
// own path (it inserts itself) adds nothing there.
struct ExtentsWalk {
    std::vector<ObjectId> path;
    bool enters(ObjectId block)
    {
        if (std::find(path.begin(), path.end(), block) != path.end())
            return false;
        path.push_back(block);
        return true;
    }
};

thread_local ExtentsWalk* tCurrentWalk = nullptr;

struct WalkScope {
    explicit WalkScope(ExtentsWalk* walk) : outer(tCurrentWalk) { tCurrentWalk = walk; }
    ~WalkScope() { tCurrentWalk = outer; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    ExtentsWalk* outer;
};

geom::Matrix3d linearPart(geom::Matrix3d m)
{
    m(0, 3) = m(1, 3) = m(2, 3) = 0.0;
    return m;
}

geom::Extents3d shifted(const geom::Extents3d& box, const geom::Vector3d& by)
{
    if (box.isEmpty())
        return box;
    return geom::Extents3d(box.minPoint() + by, box.maxPoint() + by);
}

void addBlockObjects(ExtentsWalk& walk, geom::Extents3d& e, const BlockTableRecord& block,
                     const geom::Matrix3d& m, int depth);

// The box of a nested block's objects placed by m: the box after m's linear part is kept per
// definition and map, so that a block inserted a thousand times (or by every path through a
// chain) is measured once for each way it is turned, scaled and mirrored; m's translation only
// moves that box.
geom::Extents3d nestedBox(ExtentsWalk& walk, ObjectId blockId, const geom::Matrix3d& m, int depth)
{
    const auto* block = cast<BlockTableRecord>(blockId.object());
    internal::BlockCache* cache = internal::blockCacheOf(blockId);
    if (!block || !cache || !walk.enters(blockId))
        return {};
    const geom::Matrix3d linear = linearPart(m);
    geom::Extents3d box;
    if (std::optional<geom::Extents3d> kept = cache->exactBox(blockId, linear)) {
        box = shifted(*kept, m.translationPart());
    } else {
        if (depth > kMostExactDepth || !cache->takeExactVisits(block->allEntityIds().size())) {
            box = cache->stats(blockId, true).box;
            box.transformBy(m);
        } else {
            addBlockObjects(walk, box, *block, linear, depth);
            // A block that reaches a cycle measures differently from each way into it.
            if (!cache->stats(blockId).cyclic)
                cache->keepExactBox(blockId, linear, box);
            box = shifted(box, m.translationPart());
        }
    }
    walk.path.pop_back();
    return box;
}

// Grows e by the block's objects placed by m, each as its moved copy would measure (attribute
// definitions show in the definition only).
void addBlockObjects(ExtentsWalk& walk, geom::Extents3d& e, const BlockTableRecord& block,
                     const geom::Matrix3d& m, int depth)
{
    for (ObjectId id : block.allEntityIds()) {
        const DbObject* object = id.isErased() ? nullptr : id.object();
        if (!object)
            continue;
        // The common kinds are told by their exact type, which costs far less than the casts
        // (a failing cast walks the whole class tree).
        const std::type_info& type = typeid(*object);
        if (type == typeid(AttributeDefinition))
            continue;
        if (type == typeid(BlockReference)) {
            // A moved copy of a nested reference owns none of its attributes: its box is its
            // block's.
            const auto& nested = static_cast<const BlockReference&>(*object);
            e.addExt(
                nestedBox(walk, nested.blockTableRecord(), m * nested.blockTransform(), depth + 1));
            continue;
        }
        const bool measured = internal::isMeasuredKind(type);
        const Entity* entity = measured ? static_cast<const Entity*>(object) : cast<Entity>(object);
        if (!entity || (!measured && cast<AttributeDefinition>(entity)))
            continue;
        if (addMovedBox(e, *entity, m))
            continue;
        if (tvx::Result<geom::Extents3d> own = entity->getGeomExtents()) {
            // An entity that cannot follow the scale: the box around its own box.
            geom::Extents3d box = *own;
            box.transformBy(m);
            e.addExt(box);
        }
    }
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

namespace {

// Whether a text's points moved by m are finite numbers.
tvx::Status movedPointsFinite(const Attribute& attribute, const geom::Matrix3d& m)
{
    for (const geom::Point3d& p :
         {attribute.position().transformedBy(m), attribute.alignmentPoint().transformedBy(m)})
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return dbError(ErrorStatus::NotFinite, "the ATTRIB would lie beyond a double's range");
    return tvx::success();
}

} // namespace

tvx::Status BlockReference::subTransformBy(const geom::Matrix3d& m)
{
    geom::Point3d origin;
    if (const auto* block = cast<BlockTableRecord>(m_block.object()))
        origin = block->origin();
    const geom::Matrix3d moved = m * blockTransform();
    if (!internal::isFiniteMatrix(moved))
        return dbError(ErrorStatus::NotFinite,
                       "the INSERT would lie or scale beyond a double's range");
    tvx::Result<Placement> placed = placementOf(moved, origin);
    if (!placed)
        return placed.error();
    // A reference mirrored by a negative X scale stays so when it is only moved or turned: the
    // same placement turned half round with both scales negated, so that its scale factors and
    // rotation read as before and do not depend on how far it was moved.
    if (m_scale.sx < 0 && placed->scale.sx > 0 && m.det() > 0) {
        placed->rotation = internal::normalizeAngle(placed->rotation + std::numbers::pi);
        placed->scale.sx = -placed->scale.sx;
        placed->scale.sy = -placed->scale.sy;
    }
    const geom::Vector3d oldX = internal::directionInPlane(m_rotation, m_normal);
    const geom::Vector3d newX = internal::directionInPlane(placed->rotation, placed->normal);
    std::optional<RawGroups> kept = arraySpacing(keptGroups(), m, oldX, m_normal.crossProduct(oldX),
                                                 newX, placed->normal.crossProduct(newX));
    if (!kept)
        return dbError(ErrorStatus::CannotScaleNonUniformly,
                       "the rows and columns of an array of block references cannot be sheared");
    // The attributes are tried before anything moves: the reference moves with all of them or
    // not at all. One that cannot scale unevenly has its points moved (below).
    for (ObjectId id : subEntityIds()) {
        const auto* attribute = cast<Attribute>(id.object());
        if (!attribute)
            continue;
        tvx::Status st = attribute->checkTransform(m);
        if (!st && st.error().code == static_cast<int>(ErrorStatus::CannotScaleNonUniformly))
            st = movedPointsFinite(*attribute, m);
        if (!st)
            return st;
    }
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
    // A reference measured while another is (a kind of reference measured through a moved copy)
    // joins that walk: its path is theirs.
    ExtentsWalk own;
    ExtentsWalk* walk = tCurrentWalk ? tCurrentWalk : &own;
    const WalkScope scope(walk);
    const auto* block = cast<BlockTableRecord>(m_block.object());
    if (block && !walk->enters(m_block))
        block = nullptr;
    if (block) {
        // The definition's own objects as a moved copy would measure them; nested blocks from
        // what is kept per definition.
        addBlockObjects(*walk, e, *block, parent * blockTransform(), 0);
        walk->path.pop_back();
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
