// An insertion of a block definition: position, rotation, scale, normal and owned attributes.
#pragma once

#include "platform/host/db/Attribute.h"
#include "platform/host/db/ComplexEntity.h"

namespace host::db {

class BlockReference : public ComplexEntity {
public:
    BlockReference() = default;
    BlockReference(const geom::Point3d& position, ObjectId blockTableRecord)
        : m_position(position), m_block(blockTableRecord)
    {
    }

    const char* className() const override { return "AcDbBlockReference"; }
    const char* dxfName() const override { return "INSERT"; }

    ObjectId blockTableRecord() const { return m_block; }
    void setBlockTableRecord(ObjectId block)
    {
        assertWriteEnabled();
        m_block = block;
    }
    // The referenced block's name; empty when it is unknown.
    std::string blockName() const;
    const geom::Point3d& position() const { return m_position; }
    void setPosition(const geom::Point3d& p)
    {
        assertWriteEnabled();
        m_position = p;
    }
    // Rotation about the normal, in the plane of the normal (arbitrary-axis X direction = 0).
    double rotation() const { return m_rotation; }
    void setRotation(double a)
    {
        assertWriteEnabled();
        m_rotation = a;
    }
    const geom::Scale3d& scaleFactors() const { return m_scale; }
    // Zero factors are refused: the reference could not be transformed back.
    tvx::Status setScaleFactors(const geom::Scale3d& scale);
    const geom::Vector3d& normal() const { return m_normal; }
    void setNormal(const geom::Vector3d& n)
    {
        assertWriteEnabled();
        m_normal = n.normal();
    }
    // From block coordinates (relative to the block's origin) to world coordinates.
    geom::Matrix3d blockTransform() const;
    // Sets position, rotation, scale and normal from a transform; fails for a sheared one.
    tvx::Status setBlockTransform(const geom::Matrix3d& m);

    // Attributes are owned by the reference, which must be in a database.
    tvx::Result<ObjectId> appendAttribute(std::unique_ptr<Attribute> attribute,
                                          Handle handle = Handle());
    const std::vector<ObjectId>& attributeIds() const { return subEntityIds(); }

    // The box of the block's entities placed by the block transform (attributes included).
    tvx::Result<geom::Extents3d> getGeomExtents() const override;
    // The box of the block's entities placed by parent * block transform, measured in the
    // coordinates of parent's target (identity: world).
    tvx::Result<geom::Extents3d>
    geomExtentsBestFit(const geom::Matrix3d& parent = geom::Matrix3d()) const;
    // Copies of the block's entities (attribute definitions included) placed by the block
    // transform, with their own layer and properties as defined; entities that cannot follow a
    // non-uniform scale fail the whole explode.
    tvx::Result<EntityList> explode() const override;

protected:
    // Position, rotation, scale and normal follow; the attributes move along. Scaling the
    // reference's own axes non-uniformly is allowed, shearing is refused (136).
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_position;
    ObjectId m_block;
    geom::Scale3d m_scale;
    geom::Vector3d m_normal = geom::Vector3d::kZAxis;
    double m_rotation = 0.0;
};

} // namespace host::db
