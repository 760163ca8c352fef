// Wall, window and door styles kept as records among the drawing's named objects.
#include "platform/archlink/AecDbStyles.h"

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/XRecord.h"

#include <cmath>
#include <optional>

using host::db::Database;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::ResultBuffer;
using host::db::TypedValue;

namespace {

constexpr const char* kWallStyles = "AEC_WALL_STYLES";
constexpr const char* kOpeningStyles[2] = {"AEC_WINDOW_STYLES", "AEC_DOOR_STYLES"};

// The data of a record of the dictionary `dictionary`; none when `id` is no record of it.
std::optional<ResultBuffer> styleRecord(ObjectId id, const char* dictionary)
{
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
    ObjectPtr<host::db::Dictionary> dict(archlink::kept::namedDictionary(db, dictionary, false));
    return dict ? dict->getAt(name.str()) : ObjectId();
}

} // namespace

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
        components.push_back(std::move(component));
    }
    if (!c.ok() || name.empty())
        return false;
    m_name = CString(name);
    m_components = std::move(components);
    return true;
}

ObjectId AecDbWallStyle::save(Database* db)
{
    if (m_name.IsEmpty())
        return {};
    ResultBuffer data{TypedValue(1, m_name.str()),
                      TypedValue(90, static_cast<int>(m_components.size()))};
    for (const AecWallStyleComponent& component : m_components) {
        if (!std::isfinite(component.width))
            return {};
        data.emplace_back(3, component.name.str());
        data.emplace_back(40, component.width);
    }
    return archlink::kept::putRecord(archlink::kept::namedDictionary(db, kWallStyles, true),
                                     m_name.str(), data);
}

ObjectId AecDbWallStyle::find(Database* db, const CString& name)
{
    return styleFind(db, kWallStyles, name);
}

bool AecDbOpeningStyle::open(ObjectId id)
{
    const std::optional<ResultBuffer> data = styleRecord(id, kOpeningStyles[m_kind]);
    if (!data)
        return false;
    archlink::kept::Cursor c(*data);
    const std::string name = c.text(1);
    const std::string alternate = c.text(3);
    const double frame = c.real(40);
    if (!c.ok() || name.empty() || frame < 0.0)
        return false;
    m_name = CString(name);
    m_alternateName = CString(alternate);
    m_frameWidth = frame;
    return true;
}

ObjectId AecDbOpeningStyle::save(Database* db)
{
    if (m_name.IsEmpty() || !std::isfinite(m_frameWidth) || m_frameWidth < 0.0)
        return {};
    const ResultBuffer data{TypedValue(1, m_name.str()), TypedValue(3, m_alternateName.str()),
                            TypedValue(40, m_frameWidth)};
    return archlink::kept::putRecord(
        archlink::kept::namedDictionary(db, kOpeningStyles[m_kind], true), m_name.str(), data);
}

ObjectId AecDbOpeningStyle::find(Database* db, Kind kind, const CString& name)
{
    return styleFind(db, kOpeningStyles[kind], name);
}
