// The problem marker of fittings and connections.
#include "plantools/app/ReportMark.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

// Places a marker block in the working drawing, creating what it needs on the way: first the
// layer, then the block definition, loaded from the application's folder only if the drawing lacks
// it. The size is worked out last, from the current view, and is fixed at insertion, so later
// zooming does not adjust it.
CString getModuleFolder()
{
    plantools::app::CApp* app = plantools::app::application();
    return app ? app->Get(8) : CString();
}

host::db::ObjectId insertReportMark(const host::geom::Point3d& point, bool isError,
                                    host::db::ObjectId spaceRecord)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return {};
    if (tvxLayerUtil::getLayerId("Report", 256, db).isNull())
        tvxLayerUtil::addLayer("Report", CString(), -3, 7, 0, 0, db);
    host::db::ObjectId block = getBlockDefId("Error", db);
    if (block.isNull()) {
        std::string folder = getModuleFolder().GetString();
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
            folder += '\\';
        block = BlockDefLoad(db, CString(folder + "Error.dwg"), "Error");
    }
    if (block.isNull())
        return {};
    double viewSize = 0.0;
    host::db::resbuf value{};
    // The type is checked before the union is read, because rreal is only meaningful for a real
    // value.
    if (host::editor::acedGetVar("VIEWSIZE", &value) == host::db::RTNORM &&
        value.restype == host::db::RTREAL)
        viewSize = value.resval.rreal;
    // The scale grows with the view height: at a VIEWSIZE of 512 an error gets 10 and a doubtful
    // case 7.5.
    const double scale = viewSize * (isError ? 20.0 : 15.0) / 1024.0;
    std::string space = "*Model_Space";
    if (!spaceRecord.isNull()) {
        // The insertion takes the space by name, so the record is opened just to read it; if that
        // fails, nothing is inserted.
        host::db::ObjectPtr<host::db::BlockTableRecord> record(spaceRecord);
        if (!record)
            return {};
        space = record->name();
    }
    return TarvexInsert(block, point, 0.0, host::geom::Scale3d{scale, scale, scale},
                        host::geom::Vector3d::kZAxis, "Report", CString(space));
}
