// The building records' areas: contour areas (storey outlines, rooms, shafts, roofs) and marker
// areas (the faces of room components shown in the drawing).
//
// An area is kept as a closed LWPOLYLINE (its outline, in the plane of the outline; any DXF reader
// shows it) carrying extended data of `kGTecAreaApp` with what the outline does not say: the
// kind, the contour type, the reference point, the room label and the holes. An area object here
// is a copy of the kept data: `open` reads an entity, `write` puts the data back, `append` makes
// a new entity.
#pragma once

#include "platform/cadkitdb/tvxFlaecheMitPunkten.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"

#include <optional>
#include <vector>

namespace host::db {
class Database;
class LwPolyline;
class TypedValue;
using ResultBuffer = std::vector<TypedValue>;
} // namespace host::db

inline constexpr const char* kGTecAreaApp = "TVX_GTEC_AREA";

class tvxDbBaseArea {
public:
    using Loop = tvxFlaecheMitPunkten::Loop;

    virtual ~tvxDbBaseArea() = default;

    // Reads the area kept in the entity `id`; false (and this area unchanged) when it is no area
    // of this class or cannot be opened.
    bool open(host::db::ObjectId id);
    // Puts outline, holes and data back into the entity read or appended last; false without one.
    bool write() const;
    // Appends a new entity for the area to the drawing's model space (the working drawing when
    // none is given) on `layer` (empty: the current layer); its id, null when the area has fewer
    // than three outline points or the drawing refuses it.
    host::db::ObjectId append(host::db::Database* db = nullptr, const CString& layer = CString());
    host::db::ObjectId id() const { return m_id; }

    // The outline (a closing point equal to the first is dropped); drops every hole.
    void setKontur(const Loop& points);
    void addLoch(const Loop& points);
    const std::vector<Loop>& loops() const { return m_loops; }
    const Loop& outline() const;
    // The normal of the outline's plane by its turning sense (counter-clockwise seen from the
    // normal's tip); Z for an outline without area.
    host::geom::Vector3d normal() const;
    // Turns the outline (and the holes) round when needed, so that the normal points to the
    // side of the plane on which `p` lies.
    void setNormalToBeOnThisSide(const host::geom::Point3d& p);
    // The area as the area library sees it (level areas).
    tvxFlaecheMitPunkten flaeche() const;

    // Whether `id` is an entity kept by some area of this library, and of which kind text.
    static std::optional<CString> kindOf(host::db::ObjectId id);

protected:
    virtual const char* kindText() const = 0;
    virtual void writeFields(host::db::ResultBuffer& /*out*/) const {}
    // `pos` walks the extended data after the kind text; false when the data are not sound.
    virtual bool readFields(const host::db::ResultBuffer& /*in*/, std::size_t& /*pos*/,
                            host::db::Database* /*db*/)
    {
        return true;
    }

    std::vector<Loop> m_loops;
    host::db::ObjectId m_id;

private:
    bool putInto(host::db::LwPolyline& pline) const;
};

class tvxDbContourArea : public tvxDbBaseArea {
public:
    // -1 stands for an unknown type in memory; kept areas carry 0 to 3.
    enum EType { kUnknown = -1, kStorey = 0, kRoom = 1, kShaft = 2, kRoof = 3 };

    static constexpr const char* kClassName = "tvxDbContourArea";

    EType getType() const { return m_type; }
    void setType(EType type) { m_type = type; }

    void setContour(const Loop& points) { setKontur(points); }
    void addHole(const Loop& points) { addLoch(points); }

    bool hasRefPoint() const { return m_refPoint.has_value(); }
    host::geom::Point3d getRefPoint() const { return m_refPoint.value_or(host::geom::Point3d()); }
    void setRefPoint(const host::geom::Point3d& p) { m_refPoint = p; }
    void clearRefPoint() { m_refPoint.reset(); }

    host::db::ObjectId getLabelId() const { return m_labelId; }
    void setLabelId(host::db::ObjectId id) { m_labelId = id; }

    // Inserts `p` into the outline edge nearest to it (behind that edge's first point); the new
    // point's index, -1 without an outline.
    int insertPointOnContour(const host::geom::Point3d& p);
    // Inserts `p` before outline point `index` (at the end for the point count); false out of
    // range.
    bool insertContourPoint(int index, const host::geom::Point3d& p);
    // Removes outline point `index`; refused (false) out of range or when fewer than three would
    // stay.
    bool removeContourPoint(int index);
    // Moves outline point `index` to `p`; with `check` refused when the outline would no longer be
    // a valid area. False when refused or out of range.
    bool modifyContourPoint(int index, const host::geom::Point3d& p, bool check);
    // Drops repeated and straight-through outline points within `tol`; true when one went.
    bool purgeContourPoints(double tol);

protected:
    const char* kindText() const override { return "CONTOUR"; }
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::ResultBuffer& in, std::size_t& pos,
                    host::db::Database* db) override;

private:
    EType m_type = kUnknown;
    std::optional<host::geom::Point3d> m_refPoint;
    host::db::ObjectId m_labelId;
};

class tvxDbMarkerArea : public tvxDbBaseArea {
public:
    static constexpr const char* kClassName = "tvxDbMarkerArea";

protected:
    const char* kindText() const override { return "MARKER"; }
};
