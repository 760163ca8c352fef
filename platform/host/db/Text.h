// Single-line text: position, alignment point, height, rotation, style and alignment modes.
#pragma once

#include "platform/host/db/Entity.h"

#include <string>

namespace host::db {

// Horizontal alignment (group 72).
enum class TextHorzMode { Left = 0, Center = 1, Right = 2, Aligned = 3, Mid = 4, Fit = 5 };
// Vertical alignment (group 73; 74 for attribute definitions in the file).
enum class TextVertMode { Base = 0, Bottom = 1, Middle = 2, Top = 3 };

// A text stores its placement and style as plain values; the setters demand write access first and
// keep what they are given, apart from the normal, which is brought to unit length. Setting one
// value does not recompute another, so callers keep the points, modes, normal and rotation in
// agreement themselves.
class Text : public Entity {
public:
    Text() = default;
    // Leaves the alignment at left/base and the style null; the style is filled in by onAppended
    // when the text joins a database.
    Text(const geom::Point3d& position, std::string text, double height = 2.5,
         double rotation = 0.0)
        : m_position(position), m_text(std::move(text)), m_height(height), m_rotation(rotation)
    {
    }

    const char* className() const override { return "AcDbText"; }
    const char* dxfName() const override { return "TEXT"; }

    // Points are world coordinates.
    const geom::Point3d& position() const { return m_position; }
    void setPosition(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_position = p;
    }
    // Used when the alignment is not left/base.
    const geom::Point3d& alignmentPoint() const { return m_alignmentPoint; }
    // Leaves m_position alone; the two points are stored independently.
    void setAlignmentPoint(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_alignmentPoint = p;
    }
    // Both modes must be at their defaults: left with top is not a default alignment, and there
    // the alignment point counts.
    bool isDefaultAlignment() const
    {
        return m_horzMode == TextHorzMode::Left && m_vertMode == TextVertMode::Base;
    }
    const std::string& textString() const { return m_text; }
    void setTextString(std::string text)
    {
        assertWriteEnabled();
        m_text = std::move(text);
    }
    double height() const { return m_height; }
    void setHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    double rotation() const { return m_rotation; }
    // The angle lies in the plane of the normal, so the same value gives another world direction
    // once the normal changes.
    void setRotation(double a)
    {
        assertWriteEnabled();
        m_rotation = a;
    }
    double widthFactor() const { return m_widthFactor; }
    void setWidthFactor(double f)
    {
        assertWriteEnabled();
        m_widthFactor = f;
    }
    double oblique() const { return m_oblique; }
    void setOblique(double a)
    {
        assertWriteEnabled();
        m_oblique = a;
    }
    TextHorzMode horizontalMode() const { return m_horzMode; }
    // Moves no point. When this leaves the default alignment, the alignment point has to be set as
    // well, or it keeps its former value.
    void setHorizontalMode(TextHorzMode m)
    {
        assertWriteEnabled();
        m_horzMode = m;
    }
    TextVertMode verticalMode() const { return m_vertMode; }
    void setVerticalMode(TextVertMode m)
    {
        assertWriteEnabled();
        m_vertMode = m;
    }
    // Text generation flags (group 71): 2 mirrored in X, 4 upside down.
    int generationFlags() const { return m_generation; }
    // Replaces the whole set of bits, so flags to be kept must be passed again: mirrored and
    // upside down together are 2 + 4 = 6. The value is stored in 16 bits.
    void setGenerationFlags(int f)
    {
        assertWriteEnabled();
        m_generation = static_cast<std::int16_t>(f);
    }
    ObjectId textStyle() const { return m_style; }
    // The id is stored without checking its database. onAppended resolves a foreign one by name,
    // but a style set after that must already belong to the text's database.
    void setTextStyle(ObjectId style)
    {
        assertWriteEnabled();
        m_style = style;
    }
    std::string textStyleName() const;
    const geom::Vector3d& normal() const { return m_normal; }
    // Stores the unit vector, so (0,0,5) becomes (0,0,1). The rotation is not measured again for
    // the new plane.
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    double thickness() const { return m_thickness; }
    void setThickness(double t)
    {
        assertWriteEnabled();
        m_thickness = t;
    }

    // Estimated from the height and the number of characters (no font metrics here).
    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    // Accepts uniformly scaled, orthogonal matrices, reflections included, and returns an error
    // for others before changing a field.
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    // The text's own fields only (not layer, owner or extended data).
    void copyTextFrom(const Text& other);
    // Here *this is a Text, so a derived class with fields of its own needs its own overrides of
    // this and restoreData.
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onAppended() override;

private:
    geom::Point3d m_position;
    geom::Point3d m_alignmentPoint;
    std::string m_text;
    // Null until a style is set or the text is appended to a database.
    ObjectId m_style;
    // Kept at unit length by setNormal; by default the text lies parallel to the world XY plane.
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_height = 2.5;
    double m_rotation = 0.0;
    double m_widthFactor = 1.0;
    double m_oblique = 0.0;
    double m_thickness = 0.0;
    TextHorzMode m_horzMode = TextHorzMode::Left;
    TextVertMode m_vertMode = TextVertMode::Base;
    // Bit 2 is toggled by each mirroring transformation, while the other bits are left alone.
    std::int16_t m_generation = 0;
};

} // namespace host::db
