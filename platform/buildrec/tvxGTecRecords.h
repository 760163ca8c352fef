// The building records: project, building, building section, storey, flat, room, room component
// and sub-component, each a record of a tree (name, parent, level, children), and their managers.
//
// A record is kept in the drawing as an xrecord in the dictionary "TVX_GTEC" of the named-object
// dictionary, one sub-dictionary per kind ("PROJEKT", "GEBAEUDE", ...); any DXF reader sees plain
// xrecords. A record object here is a copy of the kept data: `open` reads it, `write` puts it
// back. Links to other records and drawing objects are kept as handles, so they survive a save
// and reopen.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace host::db {
class Database;
class TypedValue;
using ResultBuffer = std::vector<TypedValue>;
} // namespace host::db

enum class tvxGTecKind {
    Projekt,
    Gebaeude,
    Bauabschnitt,
    Geschoss,
    Wohnung,
    Raum,
    Raumbauteil,
    Subbauteil
};

class tvxGTecFieldReader;

class tvxGTecBaseRecord {
public:
    virtual ~tvxGTecBaseRecord() = default;
    virtual tvxGTecKind kind() const = 0;

    // Reads the record kept under `id`; false (and this record unchanged) when `id` is no record
    // of this kind or cannot be opened.
    bool open(host::db::ObjectId id);
    // Writes this record back under its id; false without one or when it cannot be opened.
    bool write() const;
    // The id under which the record is kept; null before it was added or opened.
    host::db::ObjectId id() const { return m_id; }

    const CString& getName() const { return m_name; }
    void setName(const CString& name) { m_name = name; }
    host::db::ObjectId getParentId() const { return m_parent; }
    void setParentId(host::db::ObjectId parent) { m_parent = parent; }
    int getLevel() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    void addChild(host::db::ObjectId child) { m_children.push_back(child); }
    const std::vector<host::db::ObjectId>& getChildIds() const { return m_children; }
    void setChildIds(std::vector<host::db::ObjectId> children) { m_children = std::move(children); }
    const host::geom::Extents3d& getExtents() const { return m_extents; }
    void setExtents(const host::geom::Extents3d& extents) { m_extents = extents; }

    // The kept form (without the kind text), and back; the reader is given the drawing the links
    // resolve in. Kinds add their own fields behind the common ones.
    host::db::ResultBuffer toData(host::db::Database* db) const;
    bool fromData(const host::db::ResultBuffer& data, host::db::Database* db);

protected:
    virtual void writeFields(host::db::ResultBuffer& /*out*/) const {}
    virtual bool readFields(tvxGTecFieldReader& /*in*/) { return true; }

private:
    friend class tvxGTecBaseManager;
    host::db::ObjectId m_id;
    CString m_name;
    host::db::ObjectId m_parent;
    int m_level = 0;
    std::vector<host::db::ObjectId> m_children;
    host::geom::Extents3d m_extents;
};

// The kind's dictionary key ("RAUM") and the kind of a key; for the kept data.
const char* tvxGTecKindKey(tvxGTecKind kind);

class tvxGTecProjektRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Projekt; }
    // Total floor area against the ground, and the perimeter of the ground floors.
    double getA() const { return m_a; }
    double getP() const { return m_p; }
    void setA(double a) { m_a = a; }
    void setP(double p) { m_p = p; }

protected:
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(tvxGTecFieldReader& in) override;

private:
    double m_a = 0.0;
    double m_p = 0.0;
};

class tvxGTecGebaeudeRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Gebaeude; }
};

class tvxGTecBauabschnittRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Bauabschnitt; }
};

class tvxGTecGeschossRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Geschoss; }
    double elevation = 0.0;
    double clearHeight = 0.0;
    double slab = 0.0;
    double sill = 0.0;
    int levelNumber = 0;

protected:
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(tvxGTecFieldReader& in) override;
};

class tvxGTecWohnungRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Wohnung; }
};

class tvxGTecRaumRecord : public tvxGTecBaseRecord {
public:
    tvxGTecKind kind() const override { return tvxGTecKind::Raum; }
    CString number;
    double heatTemp = 0.0;
    double coolTemp = 0.0;
    double elevation = 0.0;
    double height = 0.0;
    double netArea = 0.0;
    double grossArea = 0.0;
    double netVolume = 0.0;
    double grossVolume = 0.0;
    host::db::ObjectId labelId;

protected:
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(tvxGTecFieldReader& in) override;
};

// A room component (wall, floor, ceiling, opening of a room); sub-components (openings in a
// component) are of the same class and kept by their own manager.
class tvxGTecRaumbauteilRecord : public tvxGTecBaseRecord {
public:
    explicit tvxGTecRaumbauteilRecord(bool sub = false) : m_sub(sub) {}
    tvxGTecKind kind() const override
    {
        return m_sub ? tvxGTecKind::Subbauteil : tvxGTecKind::Raumbauteil;
    }

    int art = 0;
    int art2 = 0;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    host::geom::Vector3d normal;
    double values2[2] = {0.0, 0.0};
    host::db::ObjectId linkedId;
    int lastValue = 0;
    host::db::ObjectId markerId;

    // The outline; with `closed` a closing point equal to the first is dropped (the outline is
    // closed by definition) and given back by getKonturPoints(closed = true).
    void setKonturPoints(const std::vector<host::geom::Point3d>& points, bool closed);
    void getKonturPoints(std::vector<host::geom::Point3d>& points, bool closed) const;
    bool isKonturClosed() const { return m_closed; }
    // Erases the marker area of the component from the drawing and forgets it; the record is
    // not written.
    bool eraseMarker();

protected:
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(tvxGTecFieldReader& in) override;

private:
    bool m_sub;
    std::vector<host::geom::Point3d> m_kontur;
    bool m_closed = true;
};

// The records of one kind in a drawing (the working drawing when none is given).
class tvxGTecBaseManager {
public:
    virtual ~tvxGTecBaseManager() = default;
    tvxGTecKind kind() const { return m_kind; }

    // Keeps `record` in the drawing; its id (also set in the record), null on failure.
    host::db::ObjectId add(tvxGTecBaseRecord& record, host::db::Database* db = nullptr);
    int getCount(host::db::Database* db = nullptr) const;
    // The ids of the records in the order they were added.
    std::vector<host::db::ObjectId> newIterator(host::db::Database* db = nullptr) const;
    // Erases every record of the kind; returns how many went.
    int removeAll(host::db::Database* db = nullptr);
    // The ids of the room components (and their sub-components) at and below the record.
    virtual void collectComponentIds(host::db::ObjectId record,
                                     std::vector<host::db::ObjectId>& out) const;

protected:
    explicit tvxGTecBaseManager(tvxGTecKind kind) : m_kind(kind) {}

private:
    tvxGTecKind m_kind;
};

#define TVX_GTEC_MANAGER(Name, Kind)                                                               \
    class Name : public tvxGTecBaseManager {                                                       \
    public:                                                                                        \
        static Name& instance();                                                                   \
                                                                                                   \
    private:                                                                                       \
        Name() : tvxGTecBaseManager(tvxGTecKind::Kind) {}                                          \
    };

TVX_GTEC_MANAGER(tvxGTecProjektManager, Projekt)
TVX_GTEC_MANAGER(tvxGTecGebaeudeManager, Gebaeude)
TVX_GTEC_MANAGER(tvxGTecBauabschnittManager, Bauabschnitt)
TVX_GTEC_MANAGER(tvxGTecGeschossManager, Geschoss)
TVX_GTEC_MANAGER(tvxGTecWohnungManager, Wohnung)
TVX_GTEC_MANAGER(tvxGTecRaumManager, Raum)
TVX_GTEC_MANAGER(tvxGTecRaumbauteilManager, Raumbauteil)
TVX_GTEC_MANAGER(tvxGTecSubbauteilManager, Subbauteil)

#undef TVX_GTEC_MANAGER

// The kind of the record kept under `id`; false when it is no building record.
bool tvxGTecKindOf(host::db::ObjectId id, tvxGTecKind& kind);
// A new record object of the kind, to `open` an id of that kind into.
std::unique_ptr<tvxGTecBaseRecord> tvxGTecMakeRecord(tvxGTecKind kind);
