// Entities and objects of types nobody here knows, kept as their raw groups so that they are
// written back unchanged.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/db/RawGroup.h"

#include <string>
#include <vector>

namespace host::db {

class ProxyEntity : public Entity {
public:
    ProxyEntity() = default;
    ProxyEntity(std::string dxfType, RawGroups groups)
        : m_dxfType(std::move(dxfType)), m_groups(std::move(groups))
    {
    }

    const char* className() const override { return "AcDbProxyEntity"; }
    // The original type ("WIPEOUT", "ACAD_TABLE" ...).
    const char* dxfName() const override { return m_dxfType.c_str(); }
    const std::string& originalDxfName() const { return m_dxfType; }
    const RawGroups& groups() const { return m_groups; }
    void setGroups(RawGroups groups)
    {
        assertWriteEnabled();
        m_groups = std::move(groups);
    }
    // The block a dimension's lines, arrows and text are drawn from (its group 2); empty for
    // every other kind.
    std::string dimensionBlockName() const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    // Geometry that is not understood cannot be moved: refused rather than left behind silently.
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_dxfType;
    RawGroups m_groups;
};

class ProxyObject : public DbObject {
public:
    ProxyObject() = default;
    ProxyObject(std::string dxfType, RawGroups groups)
        : m_dxfType(std::move(dxfType)), m_groups(std::move(groups))
    {
    }

    const char* className() const override { return "AcDbProxyObject"; }
    const char* dxfName() const override { return m_dxfType.c_str(); }
    const std::string& originalDxfName() const { return m_dxfType; }
    const RawGroups& groups() const { return m_groups; }
    void setGroups(RawGroups groups)
    {
        assertWriteEnabled();
        m_groups = std::move(groups);
    }

protected:
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    std::string m_dxfType;
    RawGroups m_groups;
};

} // namespace host::db
