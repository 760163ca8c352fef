// A paper-space viewport: a window on the sheet that shows model space from a view direction,
// at a scale given by its view height, with layers frozen in it alone.
#pragma once

#include "platform/host/db/Entity.h"
#include "platform/host/geom/Point2d.h"

#include <vector>

namespace host::db {

class Viewport : public Entity {
public:
    Viewport() = default;

    const char* className() const override { return "AcDbViewport"; }
    const char* dxfName() const override { return "VIEWPORT"; }

    // The centre on the sheet and the size there (paper units).
    const geom::Point3d& centerPoint() const { return m_center; }
    void setCenterPoint(const geom::Point3d& p);
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double w);
    void setHeight(double h);

    // The direction from the target towards the viewer (world coordinates, never zero).
    const geom::Vector3d& viewDirection() const { return m_viewDirection; }
    // A zero vector is refused.
    tvx::Status setViewDirection(const geom::Vector3d& direction);
    const geom::Point3d& viewTarget() const { return m_viewTarget; }
    void setViewTarget(const geom::Point3d& p);
    // The centre of the view in display coordinates (the view's plane through the target).
    const geom::Point2d& viewCenter() const { return m_viewCenter; }
    void setViewCenter(const geom::Point2d& p);
    // How much of model space the viewport's height shows; refused unless positive.
    double viewHeight() const { return m_viewHeight; }
    tvx::Status setViewHeight(double h);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // The number the file gives the viewport (1 for a layout's own paper viewport).
    int number() const { return m_number; }
    void setNumber(int n);

    // Layers frozen in this viewport only.
    const std::vector<ObjectId>& frozenLayers() const { return m_frozen; }
    bool isLayerFrozenInViewport(ObjectId layer) const;
    void freezeLayersInViewport(const std::vector<ObjectId>& layers);
    void thawLayersInViewport(const std::vector<ObjectId>& layers);
    // Takes the frozen layers as a reader found them (ids maybe not yet resolved).
    void setFrozenLayersAsRead(std::vector<ObjectId> layers) { m_frozen = std::move(layers); }

    // The display coordinate axes of the view: x across, y up the view, z towards the viewer.
    geom::Matrix3d worldToDisplay() const;
    // Model (world) coordinates to the sheet's.
    geom::Matrix3d modelToPaper() const;

    tvx::Result<geom::Extents3d> getGeomExtents() const override;

protected:
    // Moves the viewport on the sheet (model space shown does not change).
    tvx::Status subTransformBy(const geom::Matrix3d& m) override;
    std::unique_ptr<DbObject> cloneData() const override { return cloneDataOf(*this); }
    void restoreData(const DbObject& s) override { restoreDataOf(*this, s); }

private:
    geom::Point3d m_center;
    double m_width = 0.0;
    double m_height = 0.0;
    geom::Vector3d m_viewDirection = geom::Vector3d::kZAxis;
    geom::Point3d m_viewTarget;
    geom::Point2d m_viewCenter;
    double m_viewHeight = 1.0;
    std::vector<ObjectId> m_frozen;
    int m_number = 2;
    bool m_on = true;
};

} // namespace host::db
