// Styles of walls, windows and doors, kept as records of their own dictionaries among the
// drawing's named objects, one record per style name.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

#include <vector>

namespace host::db {
class Database;
}

// One elevation of a wall-style component: its type (how the host measures it; 3 is from the
// wall's base line) and its offset.
class AecWallElev {
public:
    int elevationType() const { return m_type; }
    void setElevationType(int type) { m_type = type; }
    double elevationOffset() const { return m_offset; }
    void setElevationOffset(double offset) { m_offset = offset; }
    bool operator==(const AecWallElev&) const = default;

private:
    int m_type = 0;
    double m_offset = 0.0;
};

// A component's place in the wall: its width, its edge offset from the wall's base line and its
// bottom and top elevation.
class AecWallStyleCompPos {
public:
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double edgeOffset() const { return m_edgeOffset; }
    void setEdgeOffset(double offset) { m_edgeOffset = offset; }
    AecWallElev& bottomElevation() { return m_bottom; }
    const AecWallElev& bottomElevation() const { return m_bottom; }
    AecWallElev& topElevation() { return m_top; }
    const AecWallElev& topElevation() const { return m_top; }
    bool operator==(const AecWallStyleCompPos&) const = default;

private:
    double m_width = 0.0;
    double m_edgeOffset = 0.0;
    AecWallElev m_bottom;
    AecWallElev m_top;
};

// One layer of a wall style. `name` and `width` are the layer's name and width as the building
// tools read them; the position carries the same width with the rest of the layer's place.
struct AecWallStyleComponent {
    CString name;
    double width = 0.0;
    // Numbered from 1 in the order the style got its components.
    int id = 0;
    double edgeOffset = 0.0;
    AecWallElev bottom;
    AecWallElev top;
    host::db::ObjectId materialId;
    bool operator==(const AecWallStyleComponent&) const = default;
};

// A component being made: name, material and position, added to a style as a whole.
class AecWallStyleComp {
public:
    int id() const { return m_id; }
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    host::db::ObjectId materialId() const { return m_material; }
    void setMaterialId(host::db::ObjectId id) { m_material = id; }
    AecWallStyleCompPos& position() { return m_position; }
    const AecWallStyleCompPos& position() const { return m_position; }
    // The component as a style keeps it.
    AecWallStyleComponent kept() const;
    static AecWallStyleComp of(const AecWallStyleComponent& component);

private:
    int m_id = 0;
    CString m_name;
    host::db::ObjectId m_material;
    AecWallStyleCompPos m_position;
};

class AecDbWallStyle {
public:
    const CString& name() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    const std::vector<AecWallStyleComponent>& components() const { return m_components; }
    int numComponents() const { return static_cast<int>(m_components.size()); }
    // False for an index out of range.
    bool getComponentAt(int index, AecWallStyleComponent& component) const;
    // Appends a component; its id (the next free one).
    int addComponent(const CString& name, double width);
    int addComponent(const AecWallStyleComp& component);
    // Gives the component of that id the material; false when there is none.
    bool setComponentMaterial(int id, host::db::ObjectId material);

    // Reads the style kept in record `id`; false when it is none.
    bool open(host::db::ObjectId id);
    // The record read or saved last; null before.
    host::db::ObjectId id() const { return m_id; }
    // Keeps the style under its name in `db` (replacing one of that name); its id, null for a
    // style without name, a width that is no finite number, or a drawing that refuses it.
    host::db::ObjectId save(host::db::Database* db);
    // Puts the style back into the record it was read from or saved to; false without one.
    bool write();
    // The style of that name; null when the drawing has none.
    static host::db::ObjectId find(host::db::Database* db, const CString& name);
    // Removes the style kept in record `id` from its drawing; false when it is no wall style.
    static bool erase(host::db::ObjectId id);

private:
    CString m_name;
    std::vector<AecWallStyleComponent> m_components;
    host::db::ObjectId m_id;
};

// The wall styles of one drawing by name, and its standard style.
class AecDictWallStyle {
public:
    host::db::Database* database() const { return m_db; }
    void setDatabase(host::db::Database* db) { m_db = db; }
    bool has(const CString& name) const;
    // The style of that name; null (and `id` null) when the drawing has none.
    host::db::ObjectId getAt(const CString& name, host::db::ObjectId* id = nullptr) const;
    // Keeps `style` under `name`; 0 on success (the style then knows its record), 1 otherwise.
    int addNewRecord(const CString& name, AecDbWallStyle& style);
    // The drawing's standard wall style ("Standard": one component), made when missing; null
    // without a drawing.
    host::db::ObjectId getStandardWallStyle() const;
    std::vector<CString> names() const;

private:
    host::db::Database* m_db = nullptr;
};

namespace archlink {
// Binds the dictionary to the wall styles of `db` (the working drawing when none is given);
// false without a drawing.
bool InitAecDict(AecDictWallStyle& dictionary, host::db::Database* db = nullptr);
} // namespace archlink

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
