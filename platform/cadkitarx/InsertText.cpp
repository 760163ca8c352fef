// InsertText: a multi-line text placed where the user picks.
#include "platform/cadkitarx/InsertText.h"

#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/editor/Editor.h"

namespace db = host::db;

db::ObjectId InsertText(const CString& text, const CString& layer, int /*flag1*/, int /*flag2*/)
{
    db::Database* database = db::workingDatabase();
    if (!database || text.IsEmpty())
        return {};
    auto& ed = host::editor::editor();
    auto picked = ed.getPoint("\nEinfügepunkt: ");
    if (!picked.ok())
        return {};

    CString contents = text;
    contents.Replace("||", "\\P"); // the paragraph break of multi-line texts
    auto mtext = std::make_unique<db::MText>();
    mtext->setDatabaseDefaults(*database);
    mtext->setLocation(ed.ucsToWorld(picked.value));
    // The text reads along the user's X axis, in the user's plane, as a text the host's own
    // MTEXT places there.
    host::geom::Point3d origin;
    host::geom::Vector3d x, y, z;
    ed.ucs().getCoordSystem(origin, x, y, z);
    mtext->setNormal(z.normal());
    mtext->setDirection(x.normal());
    mtext->setContents(contents.str());
    mtext->setTextHeight(ed.sysVars().getReal("TEXTSIZE").value_or(2.5));
    if (!layer.IsEmpty()) {
        db::ObjectId layerId = tvxLayerUtil::addLayer(layer, CString(), -3, 7, 0, 0, database);
        if (layerId.isNull())
            return {};
        mtext->setLayer(layerId);
    }
    auto added = database->appendToModelSpace(std::move(mtext));
    return added ? *added : db::ObjectId();
}
