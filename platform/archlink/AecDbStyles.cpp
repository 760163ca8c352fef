// Wall, window and door styles kept as records among the drawing's named objects.
#include "platform/archlink/AecDbStyles.h"

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"

#include <algorithm>
#include <cmath>
#include <optional>

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::ResultBuffer;
using host::db::TypedValue;

namespace {

constexpr const char* kWallStyles = "AEC_WALL_STYLES";
// Indexed by the kind of an opening style, so the order must match that enumeration. These names
// are the keys under which the styles are stored, so renaming one would cut off the styles already
// in drawings.
constexpr const char* kOpeningStyles[2] = {"AEC_WINDOW_STYLES", "AEC_DOOR_STYLES"};

// The data of a record of the dictionary `dictionary`; none when `id` is no record of it.
std::optional<ResultBuffer> styleRecord(ObjectId id, const char* dictionary)
{
    // A record does not say what kind of style it holds, so the kind is proved by its owner, which
    // must be the very dictionary registered under the given name. This is how a window style's id
    // is refused where a door or wall style is expected.
    ObjectPtr<host::db::XRecord> record(id);
    if (!record)
        return std::nullopt;
    ObjectPtr<host::db::Dictionary> owner(record->ownerId());
    if (!owner || owner->database() == nullptr)
        return std::nullopt;
    const ObjectId expected = archlink::kept::namedDictionary(owner->database(), dictionary, false);
    if (expected.isNull() || expected != record->ownerId())
        return std::nullopt;
    return record->data();
}

ObjectId styleFind(Database* db, const char* dictionary, const CString& name)
{
    // A drawing without the dictionary simply has no such style, so the result is a null id.
    ObjectPtr<host::db::Dictionary> dict(archlink::kept::namedDictionary(db, dictionary, false));
    return dict ? dict->getAt(name.str()) : ObjectId();
}

} // namespace

AecWallStyleComponent AecWallStyleComp::kept() const
{
    // Flattens the component and its position into the plain form that the style stores; of() does
    // the reverse. A field added to one must be added to the other or it is lost on the way.
    AecWallStyleComponent c;
    c.name = m_name;
    c.width = m_position.width();
    c.id = m_id;
    c.edgeOffset = m_position.edgeOffset();
    c.bottom = m_position.bottomElevation();
    c.top = m_position.topElevation();
    c.materialId = m_material;
    return c;
}

AecWallStyleComp AecWallStyleComp::of(const AecWallStyleComponent& component)
{
    AecWallStyleComp c;
    c.m_id = component.id;
    c.m_name = component.name;
    c.m_material = component.materialId;
    c.m_position.setWidth(component.width);
    c.m_position.setEdgeOffset(component.edgeOffset);
    // The position hands out its elevations by reference, so each one is replaced whole, type and
    // offset together.
    c.m_position.bottomElevation() = component.bottom;
    c.m_position.topElevation() = component.top;
    return c;
}

bool AecDbWallStyle::getComponentAt(int index, AecWallStyleComponent& component) const
{
    // The index is a place in the list counted from 0, not a component id. Outside the list the
    // output stays untouched.
    if (index < 0 || index >= numComponents())
        return false;
    component = m_components[static_cast<std::size_t>(index)];
    return true;
}

int AecDbWallStyle::addComponent(const CString& name, double width)
{
    // Only name and width are filled in here; the other overload assigns the id and stores the
    // component.
    AecWallStyleComp component;
    component.setName(name);
    component.position().setWidth(width);
    return addComponent(component);
}

int AecDbWallStyle::addComponent(const AecWallStyleComp& component)
{
    int next = 1;
    // The new id is one above the highest in use, so ids 1, 2 and 5 give 6 and an empty style
    // starts at 1. Gaps are not filled.
    for (const AecWallStyleComponent& c : m_components)
        next = std::max(next, c.id + 1);
    AecWallStyleComponent kept = component.kept();
    // Whatever id the caller's component carried is replaced, which keeps ids distinct within the
    // style; the one really used is returned.
    kept.id = next;
    m_components.push_back(std::move(kept));
    return next;
}

bool AecDbWallStyle::setComponentMaterial(int id, ObjectId material)
{
    // The search goes by id, which need not match the place in the list. An unknown id changes
    // nothing and gives false.
    for (AecWallStyleComponent& c : m_components)
        if (c.id == id) {
            c.materialId = material;
            return true;
        }
    return false;
}

// A record holds the name and each component's name and width, and after them the rest of each
// component's place; a record kept before that part existed reads with plain defaults.
bool AecDbWallStyle::open(ObjectId id)
{
    const std::optional<ResultBuffer> data = styleRecord(id, kWallStyles);
    if (!data)
        return false;
    archlink::kept::Cursor c(*data);
    const std::string name = c.text(1);
    const std::int64_t count = c.integer(90, 0, 10000);
    std::vector<AecWallStyleComponent> components;
    for (std::int64_t i = 0; i < count && c.ok(); ++i) {
        AecWallStyleComponent component;
        component.name = CString(c.text(3));
        component.width = c.real(40);
        // A provisional id, counted from 1, for records that end after the first part; the second
        // part overwrites it.
        component.id = static_cast<int>(i) + 1;
        components.push_back(std::move(component));
    }
    if (c.ok() && !c.atEnd()) {
        // Limiting this count by the first keeps the index below within the components already
        // read. Components beyond it keep their defaults.
        const std::int64_t placed = c.integer(91, 0, count);
        // The record's own database is needed to turn a stored material handle back into an id.
        Database* db = nullptr;
        if (ObjectPtr<host::db::XRecord> record(id); record)
            db = record->database();
        for (std::int64_t i = 0; i < placed && c.ok(); ++i) {
            AecWallStyleComponent& component = components[static_cast<std::size_t>(i)];
            component.id = static_cast<int>(c.integer(71, 1, 1000000));
            component.edgeOffset = c.real(41);
            component.bottom.setElevationType(static_cast<int>(c.integer(72, 0, 10)));
            component.bottom.setElevationOffset(c.real(42));
            component.top.setElevationType(static_cast<int>(c.integer(73, 0, 10)));
            component.top.setElevationOffset(c.real(43));
            // The flag tells whether a material entry follows at all, so a component without one
            // does not take the next component's data for it.
            if (c.integer(74, 0, 1) == 1)
                component.materialId = c.id(db, 340);
        }
    }
    // Nothing has been assigned yet, so a damaged or nameless record leaves this style as it was.
    if (!c.ok() || name.empty())
        return false;
    m_name = CString(name);
    m_components = std::move(components);
    // The id is remembered so that write() can later update this same record.
    m_id = id;
    return true;
}

namespace {

// Builds the data for both save() and write(), so the two refuse the same styles: those without a
// name and those with a width, offset or elevation that is not finite. The order and group codes
// must match what open() reads.
std::optional<ResultBuffer> wallStyleData(const CString& name,
                                          const std::vector<AecWallStyleComponent>& components)
{
    if (name.IsEmpty())
        return std::nullopt;
    ResultBuffer data{TypedValue(1, name.str()),
                      TypedValue(90, static_cast<int>(components.size()))};
    for (const AecWallStyleComponent& component : components) {
        if (!std::isfinite(component.width))
            return std::nullopt;
        data.emplace_back(3, component.name.str());
        data.emplace_back(40, component.width);
    }
    // The placement starts only after all names and widths, which leaves the first part in the
    // layout of older records. The component count is repeated for the reader's second loop.
    data.emplace_back(91, static_cast<int>(components.size()));
    for (const AecWallStyleComponent& component : components) {
        if (!std::isfinite(component.edgeOffset) ||
            !std::isfinite(component.bottom.elevationOffset()) ||
            !std::isfinite(component.top.elevationOffset()))
            return std::nullopt;
        data.emplace_back(71, component.id);
        data.emplace_back(41, component.edgeOffset);
        data.emplace_back(72, component.bottom.elevationType());
        data.emplace_back(42, component.bottom.elevationOffset());
        data.emplace_back(73, component.top.elevationType());
        data.emplace_back(43, component.top.elevationOffset());
        data.emplace_back(74, component.materialId.isNull() ? 0 : 1);
        if (!component.materialId.isNull())
            data.emplace_back(340, component.materialId.handle());
    }
    return data;
}

} // namespace

ObjectId AecDbWallStyle::save(Database* db)
{
    // The data is built before the dictionary is asked for, so a refused style leaves the drawing
    // untouched.
    const std::optional<ResultBuffer> data = wallStyleData(m_name, m_components);
    if (!data)
        return {};
    const ObjectId id = archlink::kept::putRecord(
        archlink::kept::namedDictionary(db, kWallStyles, true), m_name.str(), *data);
    // After a failed save the style stays tied to the record it had before, if any.
    if (!id.isNull())
        m_id = id;
    return id;
}

bool AecDbWallStyle::write()
{
    const std::optional<ResultBuffer> data = wallStyleData(m_name, m_components);
    // The id may be null or may no longer lead to a wall style, so it is checked again before the
    // record is opened for writing.
    if (!data || !styleRecord(m_id, kWallStyles))
        return false;
    ObjectPtr<host::db::XRecord> record(m_id, host::db::OpenMode::ForWrite);
    // Only the record's data is replaced; its entry in the dictionary is not touched.
    return record && record->setData(*data).ok();
}

ObjectId AecDbWallStyle::find(Database* db, const CString& name)
{
    return styleFind(db, kWallStyles, name);
}

bool AecDbWallStyle::erase(ObjectId id)
{
    AecDbWallStyle style;
    // Opening the style first proves that the id is a wall style and supplies the name under which
    // the entry is removed.
    if (!style.open(id))
        return false;
    ObjectPtr<host::db::XRecord> record(id);
    if (!record)
        return false;
    ObjectPtr<host::db::Dictionary> owner(record->ownerId(), host::db::OpenMode::ForWrite);
    // The record was opened only to learn its owner and is let go before it is opened again for
    // writing below.
    record.close();
    // The entry goes before the record, so the dictionary never lists an erased style. If the
    // removal fails, the record stays as well.
    if (!owner || !owner->remove(style.name().str()))
        return false;
    owner.close();
    ObjectPtr<host::db::XRecord> gone(id, host::db::OpenMode::ForWrite);
    return gone && gone->erase().ok();
}

bool AecDictWallStyle::has(const CString& name) const
{
    return !getAt(name).isNull();
}

ObjectId AecDictWallStyle::getAt(const CString& name, ObjectId* id) const
{
    const ObjectId found = m_db ? styleFind(m_db, kWallStyles, name) : ObjectId();
    // The optional output is written even when nothing is found, so it never keeps an older id.
    if (id)
        *id = found;
    return found;
}

int AecDictWallStyle::addNewRecord(const CString& name, AecDbWallStyle& style)
{
    // The result is 0 for success and 1 for failure, the reverse of a bool. A name already in use
    // is refused before the style is renamed, so an existing record is not replaced.
    if (!m_db || name.IsEmpty() || has(name))
        return 1;
    // The name has to be set first because save() files the style under its own name.
    style.setName(name);
    return style.save(m_db).isNull() ? 1 : 0;
}

ObjectId AecDictWallStyle::getStandardWallStyle() const
{
    if (!m_db)
        return {};
    const CString standard("Standard");
    if (const ObjectId id = getAt(standard); !id.isNull())
        return id;
    // The first call in a drawing without this style creates it, with one component of width 0, so
    // asking for it can change the database.
    AecDbWallStyle style;
    style.setName(standard);
    style.addComponent(standard, 0.0);
    return style.save(m_db);
}

std::vector<CString> AecDictWallStyle::names() const
{
    std::vector<CString> list;
    ObjectPtr<host::db::Dictionary> dict(archlink::kept::namedDictionary(m_db, kWallStyles, false));
    if (dict)
        for (const auto& [key, id] : dict->entries())
            list.emplace_back(key.c_str());
    return list;
}

bool archlink::InitAecDict(AecDictWallStyle& dictionary, Database* db)
{
    // A null database means the current working one. If there is none either, the dictionary is
    // left with a null database, and its lookups then give null ids.
    if (!db)
        db = host::db::workingDatabase();
    dictionary.setDatabase(db);
    return db != nullptr;
}

bool AecDbOpeningStyle::open(ObjectId id)
{
    // The kind given to this object picks the dictionary, so an id of the other kind does not
    // open.
    const std::optional<ResultBuffer> data = styleRecord(id, kOpeningStyles[m_kind]);
    if (!data)
        return false;
    archlink::kept::Cursor c(*data);
    const std::string name = c.text(1);
    const std::string alternate = c.text(3);
    const double frame = c.real(40);
    // The name is required but the alternate name may be empty. A negative frame is refused
    // because it would make an opening's rough size smaller than its unit.
    if (!c.ok() || name.empty() || frame < 0.0)
        return false;
    m_name = CString(name);
    m_alternateName = CString(alternate);
    m_frameWidth = frame;
    return true;
}

ObjectId AecDbOpeningStyle::save(Database* db)
{
    // These are the conditions open() sets as well, so a style that could not be read back is
    // never written.
    if (m_name.IsEmpty() || !std::isfinite(m_frameWidth) || m_frameWidth < 0.0)
        return {};
    const ResultBuffer data{TypedValue(1, m_name.str()), TypedValue(3, m_alternateName.str()),
                            TypedValue(40, m_frameWidth)};
    return archlink::kept::putRecord(
        archlink::kept::namedDictionary(db, kOpeningStyles[m_kind], true), m_name.str(), data);
}

ObjectId AecDbOpeningStyle::find(Database* db, Kind kind, const CString& name)
{
    // Windows and doors have separate dictionaries, so one name can stand for a style of each
    // kind.
    return styleFind(db, kOpeningStyles[kind], name);
}
