// Styles of walls, windows and doors, kept as records of their own dictionaries among the
// drawing's named objects, one record per style name.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Database;
}

struct AecWallStyleComponent {
    CString name;
    double width = 0.0;
    bool operator==(const AecWallStyleComponent&) const = default;
};

class AecDbWallStyle {
public:
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    const std::vector<AecWallStyleComponent>& components() const { return m_components; }
    void addComponent(const CString& name, double width) { m_components.push_back({name, width}); }

    // Reads the style kept in record `id`; false when it is none.
    bool open(host::db::ObjectId id);
    // Keeps the style under its name in `db` (replacing one of that name); its id, null for a
    // style without name, a width that is no finite number, or a drawing that refuses it.
    host::db::ObjectId save(host::db::Database* db);
    // The style of that name; null when the drawing has none.
    static host::db::ObjectId find(host::db::Database* db, const CString& name);

private:
    CString m_name;
    std::vector<AecWallStyleComponent> m_components;
};

// The style of a window or a door: its name, the name shown for it in lists, and the width of
// its frame.
class AecDbOpeningStyle {
public:
    enum Kind { kWindow = 0, kDoor = 1 };

    explicit AecDbOpeningStyle(Kind kind = kWindow) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    // Empty when the style has none.
    const CString& alternateName() const { return m_alternateName; }
    void setAlternateName(const CString& name) { m_alternateName = name; }
    double frameWidth() const { return m_frameWidth; }
    void setFrameWidth(double width) { m_frameWidth = width; }

    bool open(host::db::ObjectId id);
    // As for wall styles; a frame width below 0 is refused too.
    host::db::ObjectId save(host::db::Database* db);
    static host::db::ObjectId find(host::db::Database* db, Kind kind, const CString& name);

private:
    Kind m_kind;
    CString m_name;
    CString m_alternateName;
    double m_frameWidth = 0.0;
};
