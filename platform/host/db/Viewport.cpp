// Paper-space viewports: their view, their size on the sheet and their own frozen layers.
#include "platform/host/db/Viewport.h"

#include "platform/host/geom/Ocs.h"

#include <algorithm>
#include <cmath>

namespace host::db {

// Keeps a viewport's frame on the sheet, its view of the model and its list of frozen layers, and
// builds the matrices that lead from model to sheet. worldToDisplay uses the target and direction,
// and modelToPaper adds the scale and the centres. The direction and view height are checked on
// setting because those matrices depend on them.
void Viewport::setCenterPoint(const geom::Point3d& p)
{
    assertWriteEnabled();
    m_center = p;
}

void Viewport::setWidth(double w)
{
    assertWriteEnabled();
    m_width = w;
}

void Viewport::setHeight(double h)
{
    assertWriteEnabled();
    m_height = h;
}

tvx::Status Viewport::setViewDirection(const geom::Vector3d& direction)
{
    // Checked before the write, so a refused direction leaves the old one in place. An accepted
    // one is stored with its length as given.
    if (direction.isZeroLength() || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z))
        return dbError(ErrorStatus::InvalidInput, "a view direction needs a length");
    assertWriteEnabled();
    m_viewDirection = direction;
    return tvx::success();
}

void Viewport::setViewTarget(const geom::Point3d& p)
{
    assertWriteEnabled();
    m_viewTarget = p;
}

void Viewport::setViewCenter(const geom::Point2d& p)
{
    assertWriteEnabled();
    m_viewCenter = p;
}

tvx::Status Viewport::setViewHeight(double h)
{
    // modelToPaper divides by this height, so zero must not get in; the finite test also stops
    // NaN.
    if (!std::isfinite(h) || h <= 0.0)
        return dbError(ErrorStatus::InvalidInput, "a view height must be positive");
    assertWriteEnabled();
    m_viewHeight = h;
    return tvx::success();
}

void Viewport::setOn(bool on)
{
    assertWriteEnabled();
    m_on = on;
}

void Viewport::setNumber(int n)
{
    assertWriteEnabled();
    m_number = n;
}

bool Viewport::isLayerFrozenInViewport(ObjectId layer) const
{
    return std::find(m_frozen.begin(), m_frozen.end(), layer) != m_frozen.end();
}

void Viewport::freezeLayersInViewport(const std::vector<ObjectId>& layers)
{
    assertWriteEnabled();
    for (ObjectId layer : layers)
        if (!layer.isNull() && !isLayerFrozenInViewport(layer))
            m_frozen.push_back(layer);
}

void Viewport::thawLayersInViewport(const std::vector<ObjectId>& layers)
{
    assertWriteEnabled();
    // Ids that are not frozen are ignored, and the remaining ones keep their order.
    std::erase_if(m_frozen, [&](ObjectId id) {
        return std::find(layers.begin(), layers.end(), id) != layers.end();
    });
}

geom::Matrix3d Viewport::worldToDisplay() const
{
    const geom::OcsAxes axes = geom::ocsAxes(m_viewDirection);
    // This matrix leads from display to world, with the target as origin and the view direction as
    // z. Its inverse therefore takes the target to (0,0,0).
    geom::Matrix3d toWorld = geom::Matrix3d::alignCoordSys(m_viewTarget, axes.x, axes.y, axes.z);
    return toWorld.invert();
}

geom::Matrix3d Viewport::modelToPaper() const
{
    // Sheet units per display unit. With height 100 and view height 50, s is 2; a view centre
    // (10,5) and a viewport centre (200,150) give the origin (180,140), and display point (10,5)
    // lands on (200 ,150).
    const double s = m_height / m_viewHeight;
    // Flat onto the sheet: display x and y scaled, depth dropped, the view's centre on the
    // viewport's centre.
    const geom::Point3d origin(m_center.x - s * m_viewCenter.x, m_center.y - s * m_viewCenter.y,
                               m_center.z);
    // The zero third axis drops the depth, so the result cannot be inverted to get from the sheet
    // back to the model.
    const geom::Matrix3d flat = geom::Matrix3d::alignCoordSys(
        origin, geom::Vector3d(s, 0, 0), geom::Vector3d(0, s, 0), geom::Vector3d(0, 0, 0));
    // The right-hand matrix applies first: world to display, then display to sheet.
    return flat * worldToDisplay();
}

tvx::Status Viewport::subTransformBy(const geom::Matrix3d& m)
{
    // Only moves keep a viewport a viewport: its frame stays upright on the sheet.
    geom::Point3d moved = m_center;
    moved.transformBy(m);
    // A second point, offset from the centre by the full width and height, shows what the matrix
    // does to that offset. A move keeps (4,2) as it is, while a quarter turn makes it (-2,4) and
    // doubling makes it (8,4), so both are refused.
    geom::Point3d corner = m_center + geom::Vector3d(m_width, m_height, 0);
    corner.transformBy(m);
    if (!(corner - moved).isEqualTo(geom::Vector3d(m_width, m_height, 0)))
        return dbError(ErrorStatus::CannotScaleNonUniformly, "a viewport can only be moved");
    assertWriteEnabled();
    // The size and the view stay as they were, so the same part of the model is shown at the new
    // place.
    m_center = moved;
    return tvx::success();
}

tvx::Result<geom::Extents3d> Viewport::getGeomExtents() const
{
    // The frame on the sheet, not the model area seen: centre (10,10), width 4 and height 2 give
    // (8,9) to (12,11), with no depth.
    const geom::Vector3d half(m_width / 2, m_height / 2, 0);
    return geom::Extents3d(m_center - half, m_center + half);
}

} // namespace host::db
