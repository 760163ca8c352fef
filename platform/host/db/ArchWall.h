// Architecture walls: a wall of the building by its base line, width and height. A file keeps it
// as its plan outline (a closed LWPOLYLINE at the base with the height as thickness, which any CAD
// program shows) carrying the wall's definition as extended data of `kArchWallApp`; the reader
// turns such an outline back into the wall.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/db/TypedValue.h"
#include "platform/host/geom/LineSeg3d.h"

#include <array>
#include <optional>

namespace host::db {

inline constexpr const char* kArchWallApp = "TVX_AECWALL";

class ArchWall : public Entity {
public:
    // Where the base line lies in the wall: on its left face (looking from start to end), in
    // its middle, or on its right face.
    enum class Justify { Left = 0, Center = 1, Right = 2 };

    ArchWall() = default;
    ArchWall(const geom::Point3d& start, const geom::Point3d& end, double width, double height,
             Justify justify = Justify::Center);

    const char* className() const override { return "AecDbWall"; }
    const char* dxfName() const override { return "AEC_WALL"; }

    const geom::Point3d& start() const { return m_start; }
    const geom::Point3d& end() const { return m_end; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    Justify justify() const { return m_justify; }
    // Puts the wall anew on a base line with width, height and justification.
    void set(const geom::Point3d& start, const geom::Point3d& end, double width, double height,
             Justify justify);

    // The wall's two long faces at its base, both running from the start's end to the end's:
    // [0] the left face, [1] the right face. Both are the base line for a wall without width.
    std::array<geom::LineSeg3d, 2> faces() const;
    // The base outline: left start, left end, right end, right start.
    std::array<geom::Point3d, 4> outline() const;
    // The outline's four edges lifted to z, when z lies within the wall's height (the base
    // included, the top not); none otherwise.
    std::optional<std::array<geom::LineSeg3d, 4>> sectionAt(double z) const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

    // The definition as the file carries it: the application name, then the kind, base line,
    // width, height and justification.
    ResultBuffer definition() const;
    // The wall of a definition that begins at `groups`' first element; none when the groups are
    // not a sound definition (a width or height that is no positive finite number, a base line
    // without length, a justification out of range).
    static std::optional<ArchWall> fromDefinition(const ResultBuffer& groups);

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    void onAppended() override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_start;
    geom::Point3d m_end;
    double m_width = 0.0;
    double m_height = 0.0;
    Justify m_justify = Justify::Center;
};

} // namespace host::db
