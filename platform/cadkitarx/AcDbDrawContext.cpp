// AcDbDrawContext: chains the boundary curves into loops and makes the hatch of them.
#include "platform/cadkitarx/AcDbDrawContext.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Curve.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Hatch.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/Region.h"

#include <memory>

using host::db::ObjectId;
using host::db::ObjectPtr;

void AcDbDrawContext::SetFillPattern(const CString& name, double scale, double angle)
{
    m_pattern = name.IsEmpty() ? CString("SOLID") : name;
    m_scale = scale > 0.0 ? scale : 1.0;
    m_angle = angle;
}

int AcDbDrawContext::FillRegion(ObjectId& hatchId, int /*associative*/, int /*outer*/, int /*mode*/)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db || m_elements.empty())
        return 0;
    std::vector<ObjectPtr<host::db::Curve>> open;
    std::vector<const host::db::Curve*> curves;
    for (ObjectId id : m_elements) {
        open.emplace_back(id);
        if (!open.back())
            return 0;
        curves.push_back(open.back().get());
    }
    double elevation = 0.0;
    auto loops = host::db::chainCurvesToLoops(curves, 1e-6, &elevation);
    open.clear();
    if (!loops)
        return 0;
    auto hatch = std::make_unique<host::db::Hatch>();
    hatch->setDatabaseDefaults(*db);
    const bool solid = m_pattern.str() == "SOLID";
    hatch->setPattern(host::db::Hatch::PatternType::Predefined, m_pattern.str());
    if (!solid) {
        hatch->setPatternScale(m_scale);
        hatch->setPatternAngle(m_angle);
    }
    hatch->setElevation(elevation);
    for (host::db::RegionLoop& loop : *loops) {
        host::db::HatchLoop h;
        h.type = host::db::kHatchLoopPolyline | host::db::kHatchLoopExternal;
        h.vertices = std::move(loop.vertices);
        h.bulges = std::move(loop.bulges);
        h.closed = true;
        if (!hatch->appendLoop(std::move(h)))
            return 0;
    }
    if (!m_layer.IsEmpty()) {
        if (tvxLayerUtil::getLayerId(m_layer, 7, db).isNull() || !hatch->setLayer(m_layer.str()))
            return 0;
    }
    (void)hatch->setColorIndex(m_color);
    auto added = db->appendToModelSpace(std::move(hatch));
    if (!added)
        return 0;
    hatchId = *added;
    return 1;
}
