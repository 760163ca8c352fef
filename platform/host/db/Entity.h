// The base of drawable objects: layer, colour, linetype, lineweight, visibility, and the
// geometric operations every entity answers.
#pragma once

#include "platform/host/db/DbObject.h"
#include "platform/host/db/ErrorStatus.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::db {

// Colour indices with a meaning of their own.
inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// Lineweights in hundredths of a millimetre, or one of these.
inline constexpr int kLineWeightByLayer = -1;
inline constexpr int kLineWeightByBlock = -2;
inline constexpr int kLineWeightByDefault = -3;

class Entity;
using EntityList = std::vector<std::unique_ptr<Entity>>;

class Entity : public DbObject {
public:
    // Layer and linetype are kept as record ids; the name forms look them up in the entity's
    // database (the working database while the entity is in none) and fail for unknown names.
    ObjectId layerId() const { return m_layer; }
    std::string layer() const;
    void setLayer(ObjectId layer);
    tvx::Status setLayer(std::string_view name);

    int colorIndex() const { return m_colorIndex; }
    // 0 by block, 1..255, 256 by layer; anything else is refused.
    tvx::Status setColorIndex(int index);
    // 24-bit RGB when the entity has a true colour, else -1.
    std::int32_t trueColor() const { return m_trueColor; }
    void setTrueColor(std::int32_t rgb);

    // Transparency as an alpha value, 255 opaque and 0 clear (as a layer's); nothing when the
    // entity shows its layer's or its block's.
    std::optional<int> transparencyAlpha() const;
    tvx::Status setTransparencyAlpha(int alpha);
    // The transparency as drawings keep it (DXF group 440): 0x02000000 with the alpha in the low
    // byte, 0x01000000 by block; -1 for none of its own (by layer).
    std::int32_t transparencyValue() const { return m_transparency; }
    void setTransparencyValue(std::int32_t value);

    ObjectId linetypeId() const { return m_linetype; }
    std::string linetype() const;
    void setLinetype(ObjectId linetype);
    tvx::Status setLinetype(std::string_view name);
    double linetypeScale() const { return m_linetypeScale; }
    void setLinetypeScale(double scale);

    int lineWeight() const { return m_lineWeight; }
    // -1 by layer, -2 by block, -3 default, or 0..211 hundredths of a millimetre.
    tvx::Status setLineWeight(int weight);

    bool isVisible() const { return m_visible; }
    void setVisibility(bool visible);

    // Layer, colour, transparency, linetype, linetype scale, lineweight and visibility of another
    // entity.
    void setPropertiesFrom(const Entity& other);
    // Fills in what is unset: layer "0", linetype "ByLayer" of db.
    void setDatabaseDefaults(const Database& db);

    // Moves, turns, mirrors or scales the entity. Refused with the entity unchanged: what it
    // cannot follow (a non-uniform scale of a circle: 136), and a result that would hold a
    // number that is no finite number (26): a matrix that is none, or a scale or move that
    // carries a point, size or scale beyond a double's range. Huge but finite results are kept.
    tvx::Status transformBy(const geom::Matrix3d& m);
    // Whether transformBy(m) would succeed, without changing anything.
    tvx::Status checkTransform(const geom::Matrix3d& m) const;
    // The box around the entity; fails with 312 when there is nothing to measure.
    virtual tvx::Result<geom::Extents3d> getGeomExtents() const = 0;
    // The simpler entities this one breaks into (not in a database); fails where the entity
    // does not explode.
    virtual tvx::Result<EntityList> explode() const;
    // The entity moved by m, as a new entity not in a database; for a non-uniform scale of an
    // entity that refuses it, fails like transformBy.
    virtual tvx::Result<std::unique_ptr<Entity>> getTransformedCopy(const geom::Matrix3d& m) const;

protected:
    // Each kind's transform, which transformBy checks. It refuses what the kind cannot follow
    // before changing anything; what it owns (attributes, vertices) it moves through their own
    // transformBy, each of which it checks first (checkTransform) so that all move or none.
    virtual tvx::Status subTransformBy(const geom::Matrix3d& m) = 0;

    Entity() = default;
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
    void onAppended() override;

private:
    ObjectId m_layer;
    ObjectId m_linetype;
    double m_linetypeScale = 1.0;
    std::int32_t m_trueColor = -1;
    std::int32_t m_transparency = -1;
    std::int16_t m_colorIndex = kColorByLayer;
    std::int16_t m_lineWeight = kLineWeightByLayer;
    bool m_visible = true;
};

// The database a name of a record is resolved in: the entity's, else the working one.
const Database* nameDatabase(const DbObject& object);

// The first group code of an object that holds a number which is no finite number, as a save
// would write the object; nothing when all its numbers are finite. The file writer, which knows
// every number each kind holds, lends it to the transforms here; without it they check only
// their matrix.
using NonFiniteCheck = std::optional<int> (*)(const DbObject& object);
void setNonFiniteCheck(NonFiniteCheck check);
NonFiniteCheck nonFiniteCheck();

} // namespace host::db
