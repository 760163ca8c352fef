// The drawing of the connection example, one copy at a time.
#include "examples/ConnectExample.h"

#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using host::geom::Point3d;

// Storey EG of system 1, ground plan; the trade, component and medium vary.
CString layer(const char* trade, const char* component, const char* medium)
{
    frame3d::LayerNameParts parts{"EG", "1", trade, "GR", component, medium};
    auto name = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
    // A failed lookup is reported here and passed on as an empty string, which addPipe takes as
    // its sign to give up.
    if (!name) {
        std::fprintf(stderr, "no framework layer for %s/%s/%s: %s\n", trade, component, medium,
                     name.error().message.c_str());
        return CString();
    }
    return *name;
}

// Draws a pipe as a single line in model space. The line belongs to the unique_ptr until it is
// moved into the database, so an early return destroys it and adds nothing.
bool addPipe(host::db::Database& db, const CString& layerName, Point3d from, Point3d to)
{
    auto line = std::make_unique<host::db::Line>(from, to);
    line->setDatabaseDefaults(db);
    if (layerName.IsEmpty() || !line->setLayer(layerName.str()))
        return false;
    return static_cast<bool>(db.appendToModelSpace(std::move(line)));
}

// Takes no database, unlike addPipe: TarvexInsert places the block in the working database. The
// pipes must go to that same database, or pipes and components would land in different drawings. A
// null id means failure.
bool addComponent(const std::string& blockFile, const CString& layerName, Point3d at)
{
    return !TarvexInsert(CString(blockFile.c_str()), at, 0.0, {}, host::geom::Vector3d::kZAxis,
                         layerName)
                .isNull();
}

std::string partFile(const std::string& dataFolder, const char* name)
{
    return (std::filesystem::path(dataFolder) / "Bauteile" / name).string();
}

} // namespace

std::string connectExampleRadiatorFile(const std::string& dataFolder)
{
    return partFile(dataFolder, "HK_22.dxf");
}

std::string connectExampleWashbasinFile(const std::string& dataFolder)
{
    return partFile(dataFolder, "WT.dxf");
}

bool addConnectExample(host::db::Database& db, const std::string& dataFolder,
                       const host::geom::Vector3d& offset)
{
    const std::string radiator = connectExampleRadiatorFile(dataFolder);
    const std::string washbasin = connectExampleWashbasinFile(dataFolder);
    // Moves a point of the plan by the copy's offset: with an offset of (20000, 0, 0), at(1500,
    // 800) gives (21500, 800, 0).
    auto at = [&offset](double x, double y) { return Point3d(x, y, 0) + offset; };
    // The &= below evaluates its right side even after a failure, so the remaining elements are
    // still tried and a false result can leave a partly drawn copy in the database.
    bool ok = true;

    // Heating: flow and return along the outer wall, two radiators above them (their flow point
    // at the left end, the return point 1000 to the right). A third radiator stands in the
    // next room, 8 m beyond the pipes' end: no pipe of its media in reach.
    ok &= addPipe(db, layer("H", "ZEICHNEN", "VL"), at(0, 300), at(9000, 300));
    ok &= addPipe(db, layer("H", "ZEICHNEN", "RL"), at(0, 150), at(9000, 150));
    const CString heatingParts = layer("H", "SYMBOLE", "$OHNE$");
    // At y 800 the radiators lie 500 above the flow pipe and 650 above the return pipe. This one
    // spans x 1500 to 2500, inside the pipes' run from 0 to 9000.
    ok &= addComponent(radiator, heatingParts, at(1500, 800));
    ok &= addComponent(radiator, heatingParts, at(5000, 800));
    ok &= addComponent(radiator, heatingParts, at(17000, 800));

    // Sanitary: cold and warm water and the waste pipe behind two washbasins.
    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWK"), at(0, 4700), at(9000, 4700));
    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWW"), at(0, 4550), at(9000, 4550));
    ok &= addPipe(db, layer("S", "ZEICHNEN", "SW"), at(0, 4300), at(9000, 4300));
    const CString sanitaryParts = layer("S", "SYMBOLE", "$OHNE$");
    // At y 5200 the washbasins lie 500 above the cold water, 650 above the warm water and 900
    // above the waste pipe.
    ok &= addComponent(washbasin, sanitaryParts, at(2500, 5200));
    ok &= addComponent(washbasin, sanitaryParts, at(6500, 5200));
    return ok;
}

bool addConnect3dExample(host::db::Database& db, const std::string& dataFolder)
{
    const std::string radiator = connectExampleRadiatorFile(dataFolder);
    const std::string washbasin = connectExampleWashbasinFile(dataFolder);
    bool ok = tvxGewerkeManager::instance().setActSelection("S", &db).ok();
    // The settings belong to this database; a zero from make_set counts as a failure.
    TARVEXVARS settings(&db);
    ok &= settings.make_set("FR3D_ZEICHNUNGSTYP", 2, 0) != 0;
    ok &= settings.make_set("ANBINDEN_NACHHINTEN", 100, 0) != 0;
    ok &= settings.make_set("ANBINDEN_UEBERSPRUNG", 300, 0) != 0;
    ok &= settings.make_set("ANBINDEN_RICHTUNGSMODUS", 0, 0) != 0;

    ok &= addPipe(db, layer("H", "ZEICHNEN", "VL"), {0, 300, 0}, {4000, 300, 0});
    ok &= addPipe(db, layer("H", "ZEICHNEN", "RL"), {0, 150, 0}, {4000, 150, 0});
    ok &= addComponent(radiator, layer("H", "SYMBOLE", "$OHNE$"), {1000, 800, 200});

    // The ring line starts at x 5000, 1000 beyond the end of the heating pipes, and passes 300
    // from the washbasin at the same height.
    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWR"), {5000, 500, 0}, {8000, 500, 0});
    ok &= addComponent(washbasin, layer("S", "SYMBOLE", "$OHNE$"), {6000, 800, 0});
    return ok;
}
