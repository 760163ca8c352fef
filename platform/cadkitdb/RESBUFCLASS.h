// RESBUFCLASS: an ordered list of typed values (group code and value) with a read cursor.
#pragma once

#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/Point3d.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cadkitdb {

// What kind of value a group or result-type code carries.
enum class ResbufKind { None, Short, Long, Real, String, Point, Binary };

// The value kind of a code: the DXF group-code ranges, the extended-data codes 1000-1071 and
// the host's result types 5001-5010 (5003 short, 5005 text, 5009 3D point ...).
ResbufKind resbufKindOfCode(int code);

using ResbufValue = std::variant<std::monostate, int, double, std::string, host::geom::Point3d,
                                 std::vector<std::uint8_t>>;

struct ResbufItem {
    int code = 0;
    ResbufValue value;

    bool operator==(const ResbufItem&) const = default;
};

} // namespace cadkitdb

// The list the settings store keeps a container in, and the list extended data is built in.
// Reading walks a cursor: `Current` is the item at the cursor, `Next` moves on, `NextIf`
// moves on only when the next item has the asked code (the "tested advance").
class RESBUFCLASS {
public:
    RESBUFCLASS() = default;
    virtual ~RESBUFCLASS() = default;

    void Add(int code, int value);
    void Add(int code, double value);
    void Add(int code, const char* value);
    void Add(int code, const std::string& value);
    void Add(int code, const host::geom::Point3d& value);
    void Add(int code, const std::vector<std::uint8_t>& value);
    void Add(const cadkitdb::ResbufItem& item);

    void Empty();
    // Drops the last item (nothing when empty); the cursor stays where it was, or at the end.
    void RemoveLast();
    bool IsEmpty() const { return m_items.empty(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Cursor: placed on the first item by Rewind (and by the store before a container reads).
    void Rewind() { m_pos = 0; }
    bool AtEnd() const { return m_pos >= m_items.size(); }
    const cadkitdb::ResbufItem* Current() const { return AtEnd() ? nullptr : &m_items[m_pos]; }
    int CurrentCode() const { return AtEnd() ? 0 : m_items[m_pos].code; }
    bool Next();
    bool NextIf(int code);

    // The value at the cursor; a missing item or one of another kind gives the fallback.
    int GetInt(int fallback = 0) const;
    double GetDouble(double fallback = 0.0) const;
    std::string GetString(const std::string& fallback = {}) const;
    host::geom::Point3d GetPoint(const host::geom::Point3d& fallback = {}) const;

    const std::vector<cadkitdb::ResbufItem>& Items() const { return m_items; }
    void SetItems(std::vector<cadkitdb::ResbufItem> items);

    // The list as the drawing database's group list (extended data, xrecords) and back. Handle
    // groups (1005 ...) are texts here and handles there; a text that is no handle is dropped.
    host::db::ResultBuffer ToResultBuffer() const;
    void FromResultBuffer(const host::db::ResultBuffer& groups);

private:
    std::vector<cadkitdb::ResbufItem> m_items;
    std::size_t m_pos = 0;
};
