// Openings in walls: plain openings, windows, doors and window assemblies, each anchored to its
// wall by an `AecDbAnchorOpeningBaseToWall`.
//
// An opening stands upright: from its location (its first end, at the sill) it runs its width
// along its wall (against the wall's direction when the anchor flips X) and rises by its height.
// It is kept as a closed LWPOLYLINE of that rectangle in its upright plane (any DXF reader shows
// it) carrying extended data of `kAecOpeningApp` with kind, location, direction, dimensions,
// style and anchor.
#pragma once

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Point2d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <optional>
#include <vector>

inline constexpr const char* kAecOpeningApp = "TVX_AECOPENING";

class AecDbWall;

// Ties an opening to a wall; the flips turn the opening round along the wall (X) and across it,
// so that it opens to the other side (Y).
class AecDbAnchorOpeningBaseToWall {
public:
    AecDbAnchorOpeningBaseToWall() = default;
    explicit AecDbAnchorOpeningBaseToWall(host::db::ObjectId wall) : m_wall(wall) {}

    host::db::ObjectId referenceId() const { return m_wall; }
    void setReference(host::db::ObjectId wall) { m_wall = wall; }
    bool flipX() const { return m_flipX; }
    bool flipY() const { return m_flipY; }
    void setFlipX(bool on) { m_flipX = on; }
    void setFlipY(bool on) { m_flipY = on; }

    // Where a location lies on `wall`: its distance along the base line from the wall's start
    // (its foot on the base line's carrier), its height above the wall's bottom and its distance
    // to the left of the base line (looking from start to end).
    struct Position {
        double along = 0.0;
        double height = 0.0;
        double offset = 0.0;
    };
    static Position positionOnWall(const AecDbWall& wall, const host::geom::Point3d& location);
    // The location of a position on `wall` (the inverse of `positionOnWall`).
    static host::geom::Point3d locationOnWall(const AecDbWall& wall, const Position& position);
    // The direction an anchored opening runs in: the wall's, reversed when flipped in X.
    host::geom::Vector3d directionOn(const AecDbWall& wall) const;

    bool operator==(const AecDbAnchorOpeningBaseToWall&) const = default;

private:
    host::db::ObjectId m_wall;
    bool m_flipX = false;
    bool m_flipY = false;
};

// The opening's shape seen from the front, in its own coordinates: x along the opening from its
// location, y up from the sill.
struct AecOpeningProfile {
    std::vector<host::geom::Point2d> vertices;
    bool isRectangle = false;
    double area = 0.0;
    double perimeter = 0.0;
};

class AecDbOpeningBase : public AecDbEntity {
public:
    enum Kind { kOpening = 0, kWindow = 1, kWindowAssembly = 2, kDoor = 3 };

    static constexpr const char* kClassName = "AecDbOpeningBase";

    // Opens any kind of opening.
    AecDbOpeningBase() = default;

    // The class of the opening kept in `id`; none when it keeps no opening.
    static std::optional<Kind> kindOf(host::db::ObjectId id);
    Kind kind() const { return m_kind; }
    // The class name ("AecDbOpening", "AecDbWindow", "AecDbWindowAssembly", "AecDbDoor").
    const char* className() const;

    const host::geom::Point3d& location() const { return m_location; }
    void setLocation(const host::geom::Point3d& p) { m_location = p; }
    // The level direction the opening runs in from its location when it has no anchor (or its
    // wall cannot be opened); anchored, the wall gives the direction.
    const host::geom::Vector3d& direction() const { return m_direction; }
    // False (nothing changed) for a direction without a level part.
    bool setDirection(const host::geom::Vector3d& direction);
    // The direction the opening runs in now.
    host::geom::Vector3d currentDirection() const;

    // The dimensions as set: of the wall opening when the opening stores rough dimensions,
    // else of the unit inside its frame.
    double width() const { return m_width; }
    double height() const { return m_height; }
    // False (nothing changed) for a width or height that is no positive finite number.
    bool setWidth(double width);
    bool setHeight(double height);
    // The dimensions of the hole in the wall: as set when storing rough dimensions, else with
    // the style's frame on either side (a style that cannot be opened adds nothing).
    double roughWidth() const;
    double roughHeight() const;
    // The height of the opening's shape (its rectangle here: the rough height).
    double shapeHeight() const { return roughHeight(); }

    // The anchor (none for an opening standing free).
    const std::optional<AecDbAnchorOpeningBaseToWall>& anchor() const { return m_anchor; }
    void setAnchor(const AecDbAnchorOpeningBaseToWall& anchor) { m_anchor = anchor; }
    void removeAnchor() { m_anchor.reset(); }

    // The two ends at the sill: the location, and the location moved by the width in the
    // opening's current direction.
    bool getEndPoints(host::geom::Point3d& first, host::geom::Point3d& second) const;
    // The four corners: the two ends at the sill, then the second and the first at the top.
    std::vector<host::geom::Point3d> corners() const;
    host::geom::Extents3d extents() const;
    AecOpeningProfile flatProfile() const;

    host::db::ObjectId styleId() const { return m_style; }
    void setStyleId(host::db::ObjectId id) { m_style = id; }

    // The normal the opening is turned to (the Z axis until set); false (nothing changed) for a
    // vector without length.
    const host::geom::Vector3d& normal() const { return m_normal; }
    bool setNormal(const host::geom::Vector3d& normal);

protected:
    explicit AecDbOpeningBase(Kind kind) : m_kind(kind) {}

    const char* appName() const override { return kAecOpeningApp; }
    const char* kindText() const override { return "AEC_OPENING"; }
    std::unique_ptr<host::db::Entity> makeEntity() const override;
    bool putGeometry(host::db::Entity& entity) const override;
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                    host::db::Database* db) override;
    // Whether this class takes an opening of `kind` (the base class takes any).
    virtual bool takes(Kind /*kind*/) const { return true; }

    bool m_storingRoughDimensions = true;

private:
    double frameWidth() const;

    Kind m_kind = kOpening;
    host::geom::Point3d m_location;
    host::geom::Vector3d m_direction = host::geom::Vector3d(1.0, 0.0, 0.0);
    double m_width = 0.0;
    double m_height = 0.0;
    host::db::ObjectId m_style;
    std::optional<AecDbAnchorOpeningBaseToWall> m_anchor;
    host::geom::Vector3d m_normal = host::geom::Vector3d(0.0, 0.0, 1.0);
};

class AecDbOpening : public AecDbOpeningBase {
public:
    AecDbOpening() : AecDbOpeningBase(kOpening) {}

protected:
    bool takes(Kind kind) const override { return kind == kOpening; }
};

// Openings filled with a window or a door: their dimensions are rough (wall-opening) ones or
// those of the unit inside the frame.
class AecDbOpenFiller : public AecDbOpeningBase {
public:
    bool isStoringRoughDimensions() const { return m_storingRoughDimensions; }
    void setStoringRoughDimensions(bool on) { m_storingRoughDimensions = on; }

protected:
    explicit AecDbOpenFiller(Kind kind) : AecDbOpeningBase(kind) {}
};

class AecDbWindow : public AecDbOpenFiller {
public:
    AecDbWindow() : AecDbOpenFiller(kWindow) {}

protected:
    bool takes(Kind kind) const override { return kind == kWindow; }
};

class AecDbDoor : public AecDbOpenFiller {
public:
    AecDbDoor() : AecDbOpenFiller(kDoor) {}

protected:
    bool takes(Kind kind) const override { return kind == kDoor; }
};

class AecDbWindowAssembly : public AecDbOpeningBase {
public:
    AecDbWindowAssembly() : AecDbOpeningBase(kWindowAssembly) {}

protected:
    bool takes(Kind kind) const override { return kind == kWindowAssembly; }
};
