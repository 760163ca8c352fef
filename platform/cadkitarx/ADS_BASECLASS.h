// ADS_BASECLASS and its kinds: entity wrappers that hold an entity's data in user coordinates
// and make it in the drawing.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CString.h"

#include <limits>
#include <memory>

class RESBUFCLASS;

namespace host::db {
class Entity;
}

// Common properties; `Make` adds the entity to the working drawing's model space with the
// extended data given (its applications are registered) and remembers its id. Empty layer and
// linetype mean the drawing's current ones; colour 256 and line weight -1 mean "by layer". A
// missing layer is made. Points are user coordinates; a point still at +infinity is unset and
// makes `Make` fail.
class ADS_BASECLASS {
public:
    virtual ~ADS_BASECLASS() = default;

    host::db::ObjectId Make(const RESBUFCLASS* xdata = nullptr);
    host::db::ObjectId GetId() const { return m_id; }

    CString m_layer;
    CString m_linetype;
    int m_color = 256;
    int m_lineWeight = -1;

    static constexpr double kUnset = std::numeric_limits<double>::infinity();
    static bool isSet(const host::geom::Point3d& p)
    {
        return p.x != kUnset && p.y != kUnset && p.z != kUnset;
    }

protected:
    // The entity in world coordinates; null when the data are incomplete.
    virtual std::unique_ptr<host::db::Entity> build() const = 0;
    // Called once the entity is in the drawing.
    virtual void made(host::db::ObjectId /*id*/) {}

private:
    host::db::ObjectId m_id;
};

class ADS_LINECLASS : public ADS_BASECLASS {
public:
    ADS_LINECLASS() = default;
    ADS_LINECLASS(const host::geom::Point3d& start, const host::geom::Point3d& end)
        : m_start(start), m_end(end)
    {
    }
    host::geom::Point3d m_start{kUnset, kUnset, kUnset};
    host::geom::Point3d m_end{kUnset, kUnset, kUnset};

protected:
    std::unique_ptr<host::db::Entity> build() const override;
};

class ADS_CIRCLECLASS : public ADS_BASECLASS {
public:
    host::geom::Point3d m_center{kUnset, kUnset, kUnset};
    double m_radius = 0.0;

protected:
    std::unique_ptr<host::db::Entity> build() const override;
};

// A circle's part: angles in radians from the user X axis, counter-clockwise about the user Z
// axis.
class ADS_ARCCLASS : public ADS_CIRCLECLASS {
public:
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;

protected:
    std::unique_ptr<host::db::Entity> build() const override;
};

class ADS_TEXTCLASS : public ADS_BASECLASS {
public:
    host::geom::Point3d m_position{kUnset, kUnset, kUnset};
    CString m_text;
    double m_height = 2.5;
    double m_rotation = 0.0; // from the user X axis
    CString m_style;         // the drawing's current text style when empty
    // Centred on the position along the baseline, rather than starting there.
    bool m_centred = false;

protected:
    std::unique_ptr<host::db::Entity> build() const override;
};

class ADS_ATTDEFCLASS : public ADS_TEXTCLASS {
public:
    CString m_tag;
    CString m_prompt;
    int m_flags = 0;

protected:
    std::unique_ptr<host::db::Entity> build() const override;
};

// A block reference: made from a block of the drawing or a block file (`Make`), or an
// existing reference whose attribute or extended data is changed.
class ADS_INSERTCLASS : public ADS_BASECLASS {
public:
    ADS_INSERTCLASS() = default;
    // A new reference of `blockName` (loaded from `file` when the drawing lacks it).
    ADS_INSERTCLASS(const CString& file, const CString& blockName, const CString& layer,
                    const host::geom::Point3d& point, double xScale, double yScale, double zScale,
                    double rotation);
    // An existing reference.
    explicit ADS_INSERTCLASS(host::db::ObjectId reference) : m_reference(reference) {}

    // Names the attribute (by tag, without case) and its new text for ModifyAttribute.
    void SetAttname(const CString& tag) { m_attName = tag; }
    void SetAttstring(const CString& text) { m_attString = text; }
    // Writes the text into the reference's attribute; false when it has none of that tag.
    bool ModifyAttribute();
    // Replaces the extended data of the applications the list names (each 1001 section) on
    // the reference; the reference keeps its place and its other data.
    bool ModifyHeader(const RESBUFCLASS& xdata);
    host::db::ObjectId GetReference() const { return m_reference; }

    CString m_file;
    CString m_blockName;
    host::geom::Point3d m_point{kUnset, kUnset, kUnset};
    double m_xScale = 1.0, m_yScale = 1.0, m_zScale = 1.0;
    double m_rotation = 0.0;

protected:
    std::unique_ptr<host::db::Entity> build() const override;
    void made(host::db::ObjectId id) override;

private:
    host::db::ObjectId m_reference;
    CString m_attName;
    CString m_attString;
};

// The names some callers use for the base and the line kind.
using BASECLASS = ADS_BASECLASS;
using LINECLASS = ADS_LINECLASS;
