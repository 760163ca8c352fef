// Writes the drawings of the connection examples: radiators and washbasins placed near the pipes
// of their media, on the layers the framework composes for them.
//
//   make-connect-drawing DATA_FOLDER EXAMPLES_FOLDER
//
// DATA_FOLDER is the shipped data folder that holds "Bauteile\HK_22.dxf" and "Bauteile\WT.dxf".
// Two drawings are written into EXAMPLES_FOLDER: "connect.dxf", a ground plan, and
// "connect3d.dxf", a 3D drawing of the sanitary trade whose routes go back and jump over, with
// a ring line that a washbasin is looped into.
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

using host::geom::Point3d;

// Storey EG of system 1, ground plan; the trade, component and medium vary.
CString layer(const char* trade, const char* component, const char* medium)
{
    frame3d::LayerNameParts parts{"EG", "1", trade, "GR", component, medium};
    auto name = frame3d::tvxFrameworkManager::instance().getLayername(parts, true);
    if (!name) {
        std::fprintf(stderr, "no framework layer for %s/%s/%s: %s\n", trade, component, medium,
                     name.error().message.c_str());
        return CString();
    }
    return *name;
}

bool addPipe(host::db::Database& db, const CString& layerName, Point3d from, Point3d to)
{
    auto line = std::make_unique<host::db::Line>(from, to);
    line->setDatabaseDefaults(db);
    if (layerName.IsEmpty() || !line->setLayer(layerName.str()))
        return false;
    return static_cast<bool>(db.appendToModelSpace(std::move(line)));
}

bool addComponent(const std::string& blockFile, const CString& layerName, Point3d at)
{
    return !TarvexInsert(CString(blockFile.c_str()), at, 0.0, {}, host::geom::Vector3d::kZAxis,
                         layerName)
                .isNull();
}

// The ground plan: everything at floor height, the heating trade active.
bool makeGroundPlan(host::db::Database& db, const std::string& radiator,
                    const std::string& washbasin)
{
    bool ok = true;
    // Heating: flow and return along the outer wall, two radiators above them (their flow point
    // at the left end, the return point 1000 to the right). A third radiator stands in the
    // next room, 8 m beyond the pipes' end: no pipe of its media in reach.
    ok &= addPipe(db, layer("H", "ZEICHNEN", "VL"), {0, 300, 0}, {9000, 300, 0});
    ok &= addPipe(db, layer("H", "ZEICHNEN", "RL"), {0, 150, 0}, {9000, 150, 0});
    const CString heatingParts = layer("H", "SYMBOLE", "$OHNE$");
    ok &= addComponent(radiator, heatingParts, {1500, 800, 0});
    ok &= addComponent(radiator, heatingParts, {5000, 800, 0});
    ok &= addComponent(radiator, heatingParts, {17000, 800, 0});

    // Sanitary: cold and warm water and the waste pipe behind two washbasins.
    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWK"), {0, 4700, 0}, {9000, 4700, 0});
    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWW"), {0, 4550, 0}, {9000, 4550, 0});
    ok &= addPipe(db, layer("S", "ZEICHNEN", "SW"), {0, 4300, 0}, {9000, 4300, 0});
    const CString sanitaryParts = layer("S", "SYMBOLE", "$OHNE$");
    ok &= addComponent(washbasin, sanitaryParts, {2500, 5200, 0});
    ok &= addComponent(washbasin, sanitaryParts, {6500, 5200, 0});
    return ok;
}

// The 3D drawing of the sanitary trade: a radiator hangs 200 above its pipes on the floor and
// its routes go 100 back and jump 300 over the pipes; a washbasin stands beside a ring line.
bool make3dDrawing(host::db::Database& db, const std::string& radiator,
                   const std::string& washbasin)
{
    bool ok = tvxGewerkeManager::instance().setActSelection("S", &db).ok();
    TARVEXVARS settings(&db);
    ok &= settings.make_set("FR3D_ZEICHNUNGSTYP", 2, 0) != 0;
    ok &= settings.make_set("ANBINDEN_NACHHINTEN", 100, 0) != 0;
    ok &= settings.make_set("ANBINDEN_UEBERSPRUNG", 300, 0) != 0;
    ok &= settings.make_set("ANBINDEN_RICHTUNGSMODUS", 0, 0) != 0;

    ok &= addPipe(db, layer("H", "ZEICHNEN", "VL"), {0, 300, 0}, {4000, 300, 0});
    ok &= addPipe(db, layer("H", "ZEICHNEN", "RL"), {0, 150, 0}, {4000, 150, 0});
    ok &= addComponent(radiator, layer("H", "SYMBOLE", "$OHNE$"), {1000, 800, 200});

    ok &= addPipe(db, layer("S", "ZEICHNEN", "TWR"), {5000, 500, 0}, {8000, 500, 0});
    ok &= addComponent(washbasin, layer("S", "SYMBOLE", "$OHNE$"), {6000, 800, 0});
    return ok;
}

bool write(host::db::Database& db, const std::filesystem::path& out)
{
    if (tvx::Status st = host::dxf::writeDxfFile(db, out.string()); !st) {
        std::fprintf(stderr, "%s\n", st.error().message.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER EXAMPLES_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path parts = std::filesystem::path(argv[1]) / "Bauteile";
    const std::string radiator = (parts / "HK_22.dxf").string();
    const std::string washbasin = (parts / "WT.dxf").string();
    for (const std::string& file : {radiator, washbasin})
        if (!std::filesystem::exists(file)) {
            std::fprintf(stderr, "missing block file %s\n", file.c_str());
            return 1;
        }
    const std::filesystem::path examples(argv[2]);

    const std::pair<const char*,
                    bool (*)(host::db::Database&, const std::string&, const std::string&)>
        drawings[] = {{"connect.dxf", &makeGroundPlan}, {"connect3d.dxf", &make3dDrawing}};
    for (const auto& [name, make] : drawings) {
        host::db::Database db;
        host::db::setWorkingDatabase(&db);
        const bool ok = make(db, radiator, washbasin);
        host::db::setWorkingDatabase(nullptr);
        if (!ok) {
            std::fprintf(stderr, "the drawing %s could not be made\n", name);
            return 1;
        }
        if (!write(db, examples / name))
            return 1;
    }
    return 0;
}
