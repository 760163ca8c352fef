// Architecture walls with what the building tools ask of them beyond the plan outline: the
// justification, cleanup (radius, group, per-joint radius overrides, switched off), the floor
// and roof lines with their anchors, the wall style, the openings anchored to the wall and the
// walls it is connected to.
//
// A wall is kept as the host's architecture wall ("AEC_WALL": base line, width, height; any DXF
// reader shows its outline) carrying the rest as extended data of `kAecWallApp`.
#pragma once

#include "platform/archlink/AecDbEntity.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/CircArc3d.h"
#include "platform/host/geom/LineSeg3d.h"
#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/modeler/Modeler.h"

#include <array>
#include <optional>
#include <vector>

inline constexpr const char* kAecWallApp = "TVX_AECWALLX";

class AecDbWall;

// A point of a floor or roof line: where along the wall and at which height.
class AecWallCutLineAnchor {
public:
    // Where the distance is measured from.
    enum DistOffsetType { kFromStart = 0, kFromEnd = 1, kFromMiddle = 2 };
    // What the height is measured from: the line's own level (the wall's bottom for a floor
    // line, its base height for a roof line), the drawing's zero level, the wall's bottom.
    enum HeightOffsetType { kFromLineLevel = 0, kFromZero = 1, kFromWallBottom = 2 };

    AecWallCutLineAnchor() = default;
    AecWallCutLineAnchor(double distOffset, int distOffsetType, double height,
                         int heightOffsetType);

    double distOffset() const { return m_dist; }
    int distOffsetType() const { return m_distType; }
    double heightOffset() const { return m_height; }
    int heightOffsetType() const { return m_heightType; }
    // Sets the height (keeping the distance); false (nothing changed) for a type out of range or
    // a height that is no finite number.
    bool set(double height, int heightOffsetType);
    bool setDistOffset(double distOffset, int distOffsetType);

    bool operator==(const AecWallCutLineAnchor&) const = default;

private:
    double m_dist = 0.0;
    int m_distType = kFromStart;
    double m_height = 0.0;
    int m_heightType = kFromLineLevel;
};

// A floor or roof line of a wall: at least two anchors, in their order along the wall.
class AecWallCutLine {
public:
    // What an anchor position is calculated as.
    enum CalculationType { kFloorLine = 1, kRoofLine = 2 };

    // A new line has an anchor at each end of the wall, on the line's own level.
    explicit AecWallCutLine(int type = 0);

    int type() const { return m_type; }
    int numAnchors() const { return static_cast<int>(m_anchors.size()); }
    bool getAnchorAt(int index, AecWallCutLineAnchor& anchor) const;
    bool setAnchorAt(int index, const AecWallCutLineAnchor& anchor);
    // Inserts before `index` (at the end for the anchor count); false out of range.
    bool insertAnchorAt(int index, const AecWallCutLineAnchor& anchor);
    // Refused (false) out of range or when fewer than two anchors would stay.
    bool removeAnchorAt(int index);
    // Anchor `index` on `wall` calculated as a floor line (1) or a roof line (2): its distance
    // from the wall's start along the wall and its height above the wall's bottom. False for an
    // index or calculation type out of range.
    bool calculateAnchorPositionAt(int index, int calculationType, const AecDbWall& wall,
                                   double& position, double& height) const;

    const std::vector<AecWallCutLineAnchor>& anchors() const { return m_anchors; }
    bool operator==(const AecWallCutLine&) const = default;

private:
    int m_type = 0;
    std::vector<AecWallCutLineAnchor> m_anchors;
};

// Another cleanup radius at one end of a wall.
class AecWallCleanupRadiusOverride {
public:
    enum JointLocation { kStart = 0, kEnd = 1 };

    int jointLocation() const { return m_joint; }
    void setJointLocation(int joint) { m_joint = joint; }
    double cleanupRadius() const { return m_radius; }
    void setCleanupRadius(double radius) { m_radius = radius; }

    bool operator==(const AecWallCleanupRadiusOverride&) const = default;

private:
    int m_joint = kStart;
    double m_radius = 0.0;
};

// The body of a solid as the host's modeller keeps it: a copy, independent of the solid.
class AecModelerBody {
public:
    AecModelerBody() = default;
    explicit AecModelerBody(const modeler::Solid3d& solid) : m_solid(solid) {}
    const modeler::Solid3d& solid() const { return m_solid; }
    bool isNull() const { return m_solid.isNull(); }

private:
    modeler::Solid3d m_solid;
};

// A body that gives one component of a wall's style its shape in place of the style's layer:
// the component by its id, and what the body does to it (2: the body replaces it).
class AecWallCustomGeometryBody {
public:
    const AecModelerBody& body() const { return m_body; }
    void setBody(const AecModelerBody& body) { m_body = body; }
    int componentId() const { return m_componentId; }
    void setComponentId(int id) { m_componentId = id; }
    int operationType() const { return m_operationType; }
    void setOperationType(int type) { m_operationType = type; }

private:
    AecModelerBody m_body;
    int m_componentId = 0;
    int m_operationType = 0;
};

class AecDbWall : public AecDbEntity {
public:
    enum WallType { kStraight = 1, kCurved = 2 };
    // The base line on the wall's left face, in its middle, on its right face, or where the
    // wall's style puts it (which for this host is the middle).
    enum Justification { kLeft = 0, kCenter = 1, kRight = 2, kBaseline = 3 };

    static constexpr const char* kClassName = "AecDbWall";

    host::geom::Point3d startPoint() const { return m_start; }
    host::geom::Point3d endPoint() const { return m_end; }
    // Puts the base line from `start` to `end`; the normal must be the Z axis (walls stand
    // upright here). False (nothing changed) otherwise or for a base line without length.
    bool set(const host::geom::Point3d& start, const host::geom::Point3d& end,
             const host::geom::Vector3d& normal);
    bool set(const host::geom::LineSeg3d& line, const host::geom::Vector3d& normal);
    // Puts the wall on an arc lying level (the normal must be the Z axis): an arced wall. Its
    // plan outline keeps the chord from the arc's start to its end; the arc is kept with the
    // wall's data. False (nothing changed) otherwise or for an arc without sweep.
    bool set(const host::geom::CircArc3d& arc, const host::geom::Vector3d& normal);
    // The arc of an arced wall; none for a straight one.
    const std::optional<host::geom::CircArc3d>& arc() const { return m_arc; }
    host::geom::LineSeg3d baseline() const { return {m_start, m_end}; }
    host::geom::Vector3d normal() const { return {0.0, 0.0, 1.0}; }
    int wallType() const { return m_arc ? kCurved : kStraight; }
    // The unit direction from the wall's start to its end, in the plan.
    host::geom::Vector3d direction() const;
    // The base line's length in the plan.
    double length() const;
    // The line in the middle between the two faces, at the base.
    host::geom::LineSeg3d centerCurve() const;
    // The line the wall cleans up along: the base line when it uses its justification line for
    // cleanups, else the centre line.
    host::geom::LineSeg3d cleanupLine() const;

    double width() const { return m_width; }
    // False (nothing changed) for a width that is no positive finite number.
    bool setInstanceWidth(double width);
    // The wall's height above its bottom (the base line's level).
    double baseHeight() const { return m_height; }
    bool setBaseHeight(double height);
    int justificationType() const { return m_justification; }
    bool setJustificationType(int type);

    double cleanupRadius() const { return m_cleanupRadius; }
    bool setCleanupRadius(double radius);
    // The cleanup radius at one end: its override when it has one, else the wall's.
    double cleanupRadiusAt(int jointLocation) const;
    bool useJustificationLineForCleanups() const { return m_useJustificationLine; }
    void setUseJustificationLineForCleanups(bool on) { m_useJustificationLine = on; }
    // Walls clean up (and connect) only with walls of their own cleanup group.
    host::db::ObjectId cleanupGroupDefId() const { return m_cleanupGroup; }
    void setCleanupGroupDefId(host::db::ObjectId id) { m_cleanupGroup = id; }
    bool dontCleanup() const { return m_dontCleanup; }
    void setDontCleanup(bool on) { m_dontCleanup = on; }

    // Adds a cleanup-radius override; one at the same end is replaced. False for a joint other
    // than start or end or a radius that is no finite number of at least 0.
    bool addWallStyleOverride(const AecWallCleanupRadiusOverride& override);
    int wallStyleOverrideCount() const { return static_cast<int>(m_overrides.size()); }
    bool getWallStyleOverrideAt(int index, AecWallCleanupRadiusOverride& override) const;
    bool removeWallStyleOverrideAt(int index);

    // The roof line (false without one); setting one needs at least two anchors.
    bool roofLine(AecWallCutLine& line) const;
    bool hasRoofLine() const { return m_roofLine.has_value(); }
    bool setRoofLine(const AecWallCutLine& line);
    void removeRoofLine() { m_roofLine.reset(); }
    bool floorLine(AecWallCutLine& line) const;
    bool setFloorLine(const AecWallCutLine& line);
    void removeFloorLine() { m_floorLine.reset(); }

    host::db::ObjectId styleId() const { return m_style; }
    void setStyleId(host::db::ObjectId id) { m_style = id; }

    // Keeps a custom-geometry body with the wall (in its extension dictionary); false for an
    // empty body, a wall not yet in a drawing, or a drawing that refuses it.
    bool addCustomGeometryComponent(const AecWallCustomGeometryBody& body);
    // The custom-geometry bodies kept with the wall, in the order they were added.
    std::vector<AecWallCustomGeometryBody> customGeometryComponents() const;

    // The openings (in the order of the drawing) anchored to this wall; `nested` adds nothing
    // here, openings hold no openings.
    std::vector<host::db::ObjectId> getOpeningsFor(bool nested) const;

    // The wall's outline at its base as the host shows it, cleaned up at its joints with the
    // walls it is connected to among `walls` (the walls of its block, opened): a face ends where
    // it meets the face of a wall joined at its end, a face is broken where a wall meets it in
    // its middle, and only an end no wall is joined to keeps its end line. The pieces of the
    // faces run in the wall's direction; `corners` are the outline's corners at the joints (left
    // start, left end, right end, right start), the area the wall covers with its corners.
    struct CleanedOutline {
        std::vector<host::geom::LineSeg3d> faces;
        std::vector<host::geom::LineSeg3d> ends;
        std::array<host::geom::Point3d, 4> corners;
    };
    CleanedOutline cleanedOutline(const std::vector<AecDbWall>& walls) const;

protected:
    const char* appName() const override { return kAecWallApp; }
    const char* kindText() const override { return "AEC_WALL"; }
    std::unique_ptr<host::db::Entity> makeEntity() const override;
    bool putGeometry(host::db::Entity& entity) const override;
    void writeFields(host::db::ResultBuffer& out) const override;
    bool readFields(const host::db::Entity& entity, const host::db::ResultBuffer& in,
                    host::db::Database* db) override;
    // Any architecture wall is a wall: one without these data cleans up by default, has no
    // floor or roof line, and its justification is the outline's.
    bool readBare(const host::db::Entity& entity) override;

private:
    host::geom::Point3d m_start;
    host::geom::Point3d m_end = host::geom::Point3d(1.0, 0.0, 0.0);
    double m_width = 0.0;
    double m_height = 0.0;
    int m_justification = kBaseline;
    double m_cleanupRadius = 0.0;
    bool m_useJustificationLine = false;
    bool m_dontCleanup = false;
    host::db::ObjectId m_cleanupGroup;
    host::db::ObjectId m_style;
    std::vector<AecWallCleanupRadiusOverride> m_overrides;
    std::optional<AecWallCutLine> m_roofLine;
    std::optional<AecWallCutLine> m_floorLine;
    std::optional<host::geom::CircArc3d> m_arc;
};

// The walls a wall is connected to, found the way the cleanup finds them: an end of one wall
// within its cleanup radius of the other's cleanup line (at an end of it, or between them), or
// on or within the other's body (at the body's end, or between them).
// Both walls must lie in the same block, clean up, and share their cleanup group; the plan
// alone counts, so walls above or below are reported too.
class WallConnectionQuery {
public:
    enum ConnectionType { NONE = 0, START = 1, MID = 2, END = 3 };

    explicit WallConnectionQuery(const AecDbWall& wall);
    // The same query asked of `candidates` only (walls of the same block that the caller found
    // near the wall), for a caller that would otherwise ask it of every wall of a large plan.
    WallConnectionQuery(const AecDbWall& wall, const std::vector<host::db::ObjectId>& candidates);
    // The same asked of walls the caller opened already (walls of the same block).
    WallConnectionQuery(const AecDbWall& wall, const std::vector<AecDbWall>& walls);

    int count() const { return static_cast<int>(m_connections.size()); }
    host::db::ObjectId referedId(int index) const;
    // The connection's place on the queried wall and on the other.
    ConnectionType referingType(int index) const;
    ConnectionType referedType(int index) const;

private:
    void collect(const AecDbWall& wall, const std::vector<host::db::ObjectId>& ids);
    void collect(const AecDbWall& wall, const std::vector<const AecDbWall*>& others);

    struct Connection {
        host::db::ObjectId other;
        ConnectionType here;
        ConnectionType there;
    };
    std::vector<Connection> m_connections;
};
