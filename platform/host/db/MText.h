// Multi-line text with formatting codes kept as written.
#pragma once

#include "platform/host/db/Entity.h"

#include <array>
#include <string>
#include <vector>

namespace host::db {

class MText : public Entity {
public:
    // Attachment of the box to its location (group 71).
    enum class Attachment {
        TopLeft = 1,
        TopCenter,
        TopRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        BottomLeft,
        BottomCenter,
        BottomRight
    };

    const char* className() const override { return "AcDbMText"; }
    const char* dxfName() const override { return "MTEXT"; }

    const geom::Point3d& location() const { return m_location; }
    void setLocation(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_location = p;
    }
    const std::string& contents() const { return m_contents; }
    void setContents(std::string text)
    {
        assertWriteEnabled();
        m_contents = std::move(text);
    }
    double textHeight() const { return m_height; }
    void setTextHeight(double h)
    {
        assertWriteEnabled();
        m_height = h;
    }
    // Reference width of the box; 0 for no wrapping.
    double width() const { return m_width; }
    void setWidth(double w)
    {
        assertWriteEnabled();
        m_width = w;
    }
    double rotation() const;
    void setRotation(double angle);
    // X direction of the text in world coordinates.
    const geom::Vector3d& direction() const { return m_direction; }
    void setDirection(const geom::Vector3d& d)
    {
        assertWriteEnabled();
        // A direction of unit length is kept bit for bit: normalising again would move its last
        // digits and a drawing saved twice would differ.
        const double length = d.length();
        m_direction = length > 1.0 - 1e-12 && length < 1.0 + 1e-12 ? d : d.normal();
    }
    Attachment attachment() const { return m_attachment; }
    void setAttachment(Attachment a)
    {
        assertWriteEnabled();
        m_attachment = a;
    }
    // Drawing direction (group 72): 1 left to right, 3 top to bottom, 5 by style.
    int flowDirection() const { return m_flowDirection; }
    void setFlowDirection(int d)
    {
        assertWriteEnabled();
        m_flowDirection = static_cast<std::int16_t>(d);
    }
    double lineSpacingFactor() const { return m_lineSpacing; }
    void setLineSpacingFactor(double f)
    {
        assertWriteEnabled();
        m_lineSpacing = f;
    }
    ObjectId textStyle() const { return m_style; }
    void setTextStyle(ObjectId style)
    {
        assertWriteEnabled();
        m_style = style;
    }
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }

    // The distance from one line's baseline to the next, in text heights, at line spacing 1.
    static constexpr double kLinePitch = 5.0 / 3.0;
    // The lines a text shows, without formatting codes: its paragraphs ("\P"); escaped
    // characters kept, "\~" a space.
    static std::vector<std::string> plainLines(const std::string& contents);
    // How high the text's lines stand, from the top of the first line's capitals to the
    // baseline of the last: one text height and a line pitch for every further line.
    double actualHeight() const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // The corners of the text's box: top left, top right, bottom left, bottom right.
    std::array<geom::Point3d, 4> boundingPoints() const;
    // The plain texts of the runs of one formatting: a paragraph break or a change of format
    // ends a run; formatting codes are dropped, escaped characters kept.
    std::vector<std::string> explodeFragments() const;

protected:
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }
    void onAppended() override;

private:
    geom::Point3d m_location;
    std::string m_contents;
    ObjectId m_style;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    geom::Vector3d m_direction = geom::Vector3d::kXAxis;
    double m_height = 2.5;
    double m_width = 0.0;
    double m_lineSpacing = 1.0;
    Attachment m_attachment = Attachment::TopLeft;
    std::int16_t m_flowDirection = 1;
};

} // namespace host::db
