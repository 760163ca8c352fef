// Fuzz target: the mounting-plan template ("IwMontageVorlagen.dwt", a drawing of sheets). A wall's
// layout is made from each of the template's first sheets as the mounting plan makes it, its
// viewports' properties read and prepared for a wall. A layout made is the current one; a sheet
// refused leaves no layout behind.
#include "fuzz/FuzzExpect.h"
#include "fuzz/WallHost.h"

#include "bathsuite/outputs/WallOutputs.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/LayoutManager.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using host::db::ObjectId;
    fuzz::startWallHost();
    const auto path = fuzz::writeInput("IwMontageVorlagen.dwt", data, size);
    std::vector<std::string> sheets;
    if (auto read = host::dxf::readDxfFile(path.string()); read)
        for (const std::string& name : host::db::layoutNames(**read))
            if (name != host::db::kModelLayout && sheets.size() < 3)
                sheets.push_back(name);
    // A sheet the template lacks is refused as well.
    sheets.push_back("Kein Blatt");

    fuzz::FuzzDocument document(nullptr);
    host::db::Database* db = document.database();
    if (!db)
        return 0;
    ObjectId body;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> model(db->modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        if (auto added = model->appendEntity(std::make_unique<host::db::Line>(
                host::geom::Point3d(0, 0, 0), host::geom::Point3d(1000, 0, 2000)));
            added)
            body = *added;
    }
    int wall = 0;
    for (const std::string& sheet : sheets) {
        const std::string layoutName = "Wand " + std::to_string(++wall);
        const bool made = bathsuite::outputs::createLayoutFromTemplate(
            CString(layoutName), CString(sheet), CString(path.string()));
        const ObjectId layout = host::db::findLayout(*db, layoutName);
        if (!made) {
            fuzz::expect(layout.isNull(), "a refused sheet left a layout behind");
            continue;
        }
        fuzz::expect(!layout.isNull() && host::db::currentLayoutName(*db) == layoutName,
                     "a layout made is not the current one");
        for (const ObjectId viewport : host::db::layoutViewports(layout)) {
            host::geom::Vector3d direction(0, -1, 0);
            bool positions = false;
            bool dimensions = false;
            (void)bathsuite::outputs::readViewportProps(viewport, direction, positions, dimensions);
        }
        (void)bathsuite::outputs::setupWallViewports(layout, host::geom::Vector3d(0, -1, 0), body,
                                                     wall);
    }
    return 0;
}
