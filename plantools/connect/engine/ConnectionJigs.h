// ConnectionJigs: the connection polyline drawn vertex by vertex and the U-line whose middle leg
// the user drags, with the operations that run them.
#pragma once

#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/editor/Jig.h"
#include "platform/host/geom/Point3d.h"

#include <memory>
#include <vector>

// The points run S, (S at height h), the movable vertex, (E at height h), E; each point the user
// gives is put before the last two and the movable vertex follows the cursor.
class CPLineJig : public host::editor::Jig {
public:
    CPLineJig();
    ~CPLineJig() override;
    CPLineJig(const CPLineJig&) = delete;
    CPLineJig& operator=(const CPLineJig&) = delete;

    // Drags vertex after vertex until Enter, a keyword or a cancel. The polyline added to the
    // drawing, null when cancelled.
    host::db::ObjectId run(host::db::ObjectId& out);

    host::geom::Point3d m_current;
    std::vector<host::geom::Point3d> m_points;
    host::db::ObjectId m_layer;
    int m_keepHeight = 1;
    double m_height = 0.0;

protected:
    DragStatus sampler() override;
    bool update() override;
    host::db::Entity* entity() const override;

private:
    host::geom::Point3d keepHeightOf(const host::geom::Point3d& point) const;
    // A preview the jig owns until the drag ends; the drawn polyline is made from the points.
    std::unique_ptr<host::db::LwPolyline> m_preview;
};

class CULineJig : public host::editor::Jig {
public:
    CULineJig();
    ~CULineJig() override;
    CULineJig(const CULineJig&) = delete;
    CULineJig& operator=(const CULineJig&) = delete;

    void setPoints(const host::geom::Point3d& start, const host::geom::Point3d& end,
                   host::db::ObjectId layerId);
    // Hands the polyline, built for the last point taken, over to the caller, which adds it to
    // the drawing.
    std::unique_ptr<host::db::LwPolyline> takePolyline()
    {
        update();
        return std::move(m_polyline);
    }

    host::geom::Point3d m_current;
    host::geom::Point3d m_start;
    host::geom::Point3d m_end;
    host::db::ObjectId m_layer;

protected:
    DragStatus sampler() override;
    bool update() override;
    host::db::Entity* entity() const override;

private:
    std::unique_ptr<host::db::LwPolyline> m_polyline;
};

// The polyline jig from S to E (at the construction height in a 3D drawing); the 3D polyline
// drawn, null when cancelled.
host::db::ObjectId runPolylineJig(host::db::ObjectId& out, const host::geom::Point3d& start,
                                  const host::geom::Point3d& end, host::db::ObjectId layerId,
                                  int keepHeight);
// The polyline jig, then its vertices without repeats and with bevelled corners as a 3D
// polyline (plan and 3D drawings) or a lightweight polyline (other drawings). The jig's
// polyline goes once the new one is in the drawing.
host::db::ObjectId drawConnectionPolyline(host::db::ObjectId& out, const host::geom::Point3d& start,
                                          const host::geom::Point3d& end,
                                          host::db::ObjectId layerId, int keepHeight);
// The U-line jig; the polyline added, null for any end but a point.
host::db::ObjectId runULineJig(host::db::ObjectId& out, const host::geom::Point3d& start,
                               const host::geom::Point3d& end, host::db::ObjectId layerId,
                               int isometric);
