// Curtain walls (by their layout: a base curve and a height) and structural members (columns,
// beams: an axis and a cross-section).
//
// Both are kept as plain LINEs any DXF reader shows: a curtain wall as its base line standing at
// its height (the line's thickness), a member as its axis; the rest is extended data of
// `kAecCurtainWallApp` or `kAecMemberApp`.
#pragma once

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/geom/Extents3d.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

inline constexpr const char* kAecCurtainWallApp = "TVX_AECCURTAINWALL";
inline constexpr const char* kAecMemberApp = "TVX_AECMEMBER";

class AecDbCurtainWallLayout : public AecDbEntity {
public:
    // Only straight base curves are kept by this host.
    enum BaseCurveType { kStraight = 0 };

    static constexpr const char* kClassName = "AecDbCurtainWallLayout";

    int baseCurveType() const { return kStraight; }
    const host::geom::Point3d& startPoint() const { return m_start; }
    // The level unit direction of the base line.
    const host::geom::Vector3d& direction() const { return m_direction; }
    double length() const { return m_length; }
    host::geom::Point3d endPoint() const { return m_start + m_direction * m_length; }
    // The base line from `start` to `end` (at the start's level); false (nothing changed) for
    // one without length in the plan.
    bool setBaseLine(const host::geom::Point3d& start, const host::geom::Point3d& end);
    double baseHeight() const { return m_height; }
    // False (nothing changed) for a height that is no positive finite number.
    bool setBaseHeight(double height);
    // The length along the direction from the start; false (nothing changed) for a length that
    // is no positive finite number.
    bool setLength(double length);
    // Moves the layout: its start and direction (kept level); false (nothing changed) when the
    // matrix turns the direction upright.
    bool transformBy(const host::geom::Matrix3d& matrix);

    // A new layout's size until it is given one.
    static constexpr double kDefaultLength = 1000.0;
    static constexpr double kDefaultHeight = 3000.0;

protected:
    const char* appName() const override { return kAecCurtainWallApp; }
    const char* kindText() const override { return "AEC_CURTAIN_WALL_LAYOUT"; }
    std::unique_ptr<host::db::Entity> makeEntity() const override;
    bool putGeometry(host::db::Entity& entity) const override;
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                    host::db::Database* db) override;

private:
    host::geom::Point3d m_start;
    host::geom::Vector3d m_direction = host::geom::Vector3d(1.0, 0.0, 0.0);
    double m_length = kDefaultLength;
    double m_height = kDefaultHeight;
};

class AecsDbMember : public AecDbEntity {
public:
    static constexpr const char* kClassName = "AecsDbMember";

    const host::geom::Point3d& startPoint() const { return m_start; }
    const host::geom::Point3d& endPoint() const { return m_end; }
    // False (nothing changed) for an axis without length.
    bool set(const host::geom::Point3d& start, const host::geom::Point3d& end);
    // The rectangular cross-section: its width along the section's x axis, its depth along y.
    double width() const { return m_width; }
    double depth() const { return m_depth; }
    // False (nothing changed) for a size that is no positive finite number.
    bool setSection(double width, double depth);
    // The member's body in its own coordinates: the cross-section centred on the axis (x, y)
    // swept along it from 0 to its length (z).
    host::geom::Extents3d bodyExtents() const;

protected:
    const char* appName() const override { return kAecMemberApp; }
    const char* kindText() const override { return "AECS_MEMBER"; }
    std::unique_ptr<host::db::Entity> makeEntity() const override;
    bool putGeometry(host::db::Entity& entity) const override;
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                    host::db::Database* db) override;

private:
    host::geom::Point3d m_start;
    host::geom::Point3d m_end = host::geom::Point3d(0.0, 0.0, 1.0);
    double m_width = 0.0;
    double m_depth = 0.0;
};
