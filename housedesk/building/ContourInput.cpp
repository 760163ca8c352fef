#include "housedesk/building/ContourInput.h"

#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/ObjectPtr.h"

namespace housedesk::building {

namespace {

constexpr int kContourAreaAlpha = 127;

} // namespace

CContourInput& CContourInput::instance()
{
    static CContourInput input;
    return input;
}

CString CContourInput::contourLayerName(int type, host::db::Database* db) const
{
    const char* component = type == tvxDbContourArea::kRoof ? "DACHKONT" : "RAUMKONT";
    return FrameworkHelpers::GetLayerNameFor("A", component, "$OHNE$", true, db);
}

int CContourInput::colourIndex(int type) const
{
    if (type < 0 || type > 3)
        return 0;
    return m_colours[type] & 0xFFFF;
}

host::db::ObjectId CContourInput::createContourArea(int type,
                                                    const std::vector<host::geom::Point3d>& points,
                                                    host::db::BlockTableRecord* owner) const
{
    host::db::Database* db = owner != nullptr ? owner->database() : host::db::workingDatabase();
    if (db == nullptr || type < tvxDbContourArea::kStorey || type > tvxDbContourArea::kRoof)
        return {};
    tvxDbContourArea area;
    area.setContour(points);
    area.setType(static_cast<tvxDbContourArea::EType>(type));
    const host::db::ObjectId id = area.append(db, contourLayerName(type, db));
    if (id.isNull())
        return {};
    host::db::ObjectPtr<host::db::Entity> made(id, host::db::OpenMode::ForWrite);
    if (made) {
        (void)made->setColorIndex(colourIndex(type));
        // Half transparent, so that what is drawn under an area shows through it.
        (void)made->setTransparencyAlpha(kContourAreaAlpha);
    }
    return id;
}

bool CContourInput::addHole(host::db::ObjectId contour,
                            const std::vector<host::geom::Point3d>& points) const
{
    tvxDbContourArea area;
    if (!area.open(contour))
        return false;
    area.addHole(points);
    return area.write();
}

} // namespace housedesk::building
