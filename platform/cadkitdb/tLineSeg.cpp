// tLineSeg: reading, writing and drawing a line's end points.
#include "platform/cadkitdb/tLineSeg.h"

#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <memory>

using host::db::Line;
using host::db::ObjectPtr;
using host::db::OpenMode;

// Carries a line entity's end points between the drawing and this object. Read fills the points
// and m_id, Write sends them back to the line named by m_id, and Draw makes a new line and puts
// its id there, so a later Write changes the drawn line.
bool tLineSeg::Read(host::db::ObjectId id)
{
    ObjectPtr<Line> line(id);
    if (!line)
        return false;
    m_start = line->start();
    m_end = line->end();
    m_id = id;
    return true;
}

bool tLineSeg::Write() const
{
    ObjectPtr<Line> line(m_id, OpenMode::ForWrite);
    if (!line)
        return false;
    line->setStartPoint(m_start);
    line->setEndPoint(m_end);
    return true;
}

host::db::ObjectId tLineSeg::Draw(const CString& layer)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    auto line = std::make_unique<Line>(m_start, m_end);
    line->setDatabaseDefaults(*db);
    // A refused layer ends the call before the append, so the drawing gains nothing and m_id keeps
    // its old value.
    if (!layer.IsEmpty() && !line->setLayer(layer.str()))
        return {};
    auto added = db->appendToModelSpace(std::move(line));
    if (!added)
        return {};
    m_id = *added;
    return m_id;
}

int tLineSeg::GetNearestEdge(const host::geom::Point3d& point) const
{
    return point.distanceTo(m_end) < point.distanceTo(m_start) ? 1 : 0;
}
