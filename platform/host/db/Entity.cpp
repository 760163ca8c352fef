// Common entity properties and the defaults an entity takes from its database.
#include "platform/host/db/Entity.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/SymbolTableRecord.h"

#include <algorithm>
#include <array>

namespace host::db {

namespace {

// Holds the properties that entities share: layer and linetype as record ids, read back as names
// through recordName, and colour, transparency and lineweight as coded integers. Setters that take
// a name look it up in the database nameDatabase picks, then hand the id to their other overload.
// Setters that can refuse a value do so before assertWriteEnabled, so a refusal changes nothing
// and journals nothing. When an entity joins a database, onAppended settles its layer and linetype
// there.
std::string recordName(ObjectId id)
{
    const auto* record = cast<SymbolTableRecord>(id.object());
    return record ? record->name() : std::string();
}

// The lineweights the host offers, in hundredths of a millimetre.
constexpr std::array<int, 24> kLineWeights = {0,  5,   9,   13,  15,  18,  20,  25,
                                              30, 35,  40,  50,  53,  60,  70,  80,
                                              90, 100, 106, 120, 140, 158, 200, 211};

} // namespace

// An entity still being built can thus be given a layer by name. The result is null when there is
// no working database either, so callers must check it.
const Database* nameDatabase(const DbObject& object)
{
    return object.database() ? object.database() : workingDatabase();
}

std::string Entity::layer() const
{
    return recordName(m_layer);
}

// The id is stored without a look at what it refers to. A null id is allowed and gives way to the
// current layer when the entity is added to a database.
void Entity::setLayer(ObjectId layer)
{
    assertWriteEnabled();
    m_layer = layer;
}

tvx::Status Entity::setLayer(std::string_view name)
{
    const Database* db = nameDatabase(*this);
    if (!db)
        return dbError(ErrorStatus::NotInDatabase,
                       "no database to find layer \"" + std::string(name) + "\" in");
    ObjectId id = db->findLayer(name);
    if (id.isNull())
        return dbError(ErrorStatus::KeyNotFound,
                       "layer \"" + std::string(name) + "\" does not exist");
    setLayer(id);
    return tvx::success();
}

tvx::Status Entity::setColorIndex(int index)
{
    if (index < 0 || index > 256)
        return dbError(ErrorStatus::InvalidInput, "colour index must be 0..256");
    assertWriteEnabled();
    m_colorIndex = static_cast<std::int16_t>(index);
    // Choosing an index drops the true colour; setTrueColor, in contrast, leaves the index as it
    // was.
    m_trueColor = -1;
    return tvx::success();
}

void Entity::setTrueColor(std::int32_t rgb)
{
    assertWriteEnabled();
    // Any negative value means no true colour and is stored as -1; otherwise only the low 24 bits
    // are kept, so 0x1FF8000 becomes 0xFF8000.
    m_trueColor = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
}

std::optional<int> Entity::transparencyAlpha() const
{
    // The sign must be tested as well: -1 has all its bits set, so it would pass the flag test and
    // read as an alpha of 255.
    if (m_transparency < 0 || (m_transparency & kTransparencyByAlpha) == 0)
        return std::nullopt;
    return m_transparency & 0xFF;
}

tvx::Status Entity::setTransparencyAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255)
        return dbError(ErrorStatus::InvalidInput, "alpha must be 0..255");
    // Without the flag, transparencyAlpha would not take the low byte for an alpha and would
    // return nothing.
    setTransparencyValue(kTransparencyByAlpha | alpha);
    return tvx::success();
}

void Entity::setTransparencyValue(std::int32_t value)
{
    assertWriteEnabled();
    m_transparency = value < 0 ? -1 : value;
}

std::string Entity::linetype() const
{
    return recordName(m_linetype);
}

void Entity::setLinetype(ObjectId linetype)
{
    assertWriteEnabled();
    m_linetype = linetype;
}

tvx::Status Entity::setLinetype(std::string_view name)
{
    const Database* db = nameDatabase(*this);
    if (!db)
        return dbError(ErrorStatus::NotInDatabase,
                       "no database to find linetype \"" + std::string(name) + "\" in");
    ObjectId id = db->findLinetype(name);
    if (id.isNull())
        return dbError(ErrorStatus::KeyNotFound,
                       "linetype \"" + std::string(name) + "\" is not loaded");
    setLinetype(id);
    return tvx::success();
}

void Entity::setLinetypeScale(double scale)
{
    assertWriteEnabled();
    m_linetypeScale = scale;
}

tvx::Status Entity::setLineWeight(int weight)
{
    // The three special values are not in the table and are tested by name. Others must match
    // exactly: 25 is accepted, 26 is refused and not rounded.
    bool valid = weight == kLineWeightByLayer || weight == kLineWeightByBlock ||
                 weight == kLineWeightByDefault ||
                 std::find(kLineWeights.begin(), kLineWeights.end(), weight) != kLineWeights.end();
    if (!valid)
        return dbError(ErrorStatus::InvalidInput,
                       "lineweight " + std::to_string(weight) + " is not offered");
    assertWriteEnabled();
    m_lineWeight = static_cast<std::int16_t>(weight);
    return tvx::success();
}

void Entity::setVisibility(bool visible)
{
    assertWriteEnabled();
    m_visible = visible;
}

void Entity::setPropertiesFrom(const Entity& other)
{
    assertWriteEnabled();
    // The ids are copied even if the other entity is in another database; setDatabaseDefaults
    // matches them by name once this one is added.
    m_layer = other.m_layer;
    m_linetype = other.m_linetype;
    m_linetypeScale = other.m_linetypeScale;
    m_colorIndex = other.m_colorIndex;
    m_trueColor = other.m_trueColor;
    m_transparency = other.m_transparency;
    m_lineWeight = other.m_lineWeight;
    m_visible = other.m_visible;
}

void Entity::setDatabaseDefaults(const Database& db)
{
    // A layer or linetype of another database is matched by name, else replaced.
    if (m_layer.isNull() || m_layer.database() != &db) {
        // An entity on layer "Walls" of another drawing gets this drawing's "Walls" if there is
        // one, otherwise the current layer. An id that already belongs to db is kept.
        ObjectId byName = m_layer.isNull() ? ObjectId() : db.findLayer(recordName(m_layer));
        m_layer = byName.isNull() ? db.clayer() : byName;
    }
    if (m_linetype.isNull() || m_linetype.database() != &db) {
        ObjectId byName =
            m_linetype.isNull() ? ObjectId() : db.findLinetype(recordName(m_linetype));
        m_linetype = byName.isNull() ? db.byLayerLinetypeId() : byName;
    }
}

void Entity::onAppended()
{
    // The object has its slot by the time this hook is called, so database() is not null.
    setDatabaseDefaults(*database());
}

tvx::Result<EntityList> Entity::explode() const
{
    // The answer for a class with no explode of its own; the message names the actual type, as in
    // "LINE does not explode".
    return dbError(ErrorStatus::NotApplicable, std::string(dxfName()) + " does not explode");
}

tvx::Result<std::unique_ptr<Entity>> Entity::getTransformedCopy(const geom::Matrix3d& m) const
{
    std::unique_ptr<DbObject> copy = clone();
    // A clone has the class of its source, so the cast holds; release() hands over the pointer so
    // that only one owner deletes it.
    std::unique_ptr<Entity> entity(static_cast<Entity*>(copy.release()));
    // A refused transform, such as a non-uniform scale of an ellipse, discards the copy and passes
    // the error on; this entity is untouched either way.
    if (tvx::Status s = entity->transformBy(m); !s)
        return s.error();
    return entity;
}

} // namespace host::db
