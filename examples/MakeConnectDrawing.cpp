// Writes the drawings of the connection examples: radiators and washbasins placed near the pipes
// of their media, on the layers the framework composes for them.
//
//   make-connect-drawing DATA_FOLDER EXAMPLES_FOLDER
//
// DATA_FOLDER is the shipped data folder that holds "Bauteile\HK_22.dxf" and "Bauteile\WT.dxf".
// Two drawings are written into EXAMPLES_FOLDER: "connect.dxf", a ground plan, and
// "connect3d.dxf", a 3D drawing of the sanitary trade whose routes go back and jump over, with
// a ring line that a washbasin is looped into.
#include "examples/ConnectExample.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

bool makeGroundPlan(host::db::Database& db, const std::string& dataFolder)
{
    return addConnectExample(db, dataFolder, host::geom::Vector3d());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER EXAMPLES_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dataFolder = argv[1];
    for (const std::string& file :
         {connectExampleRadiatorFile(dataFolder), connectExampleWashbasinFile(dataFolder)})
        if (!std::filesystem::exists(file)) {
            std::fprintf(stderr, "missing block file %s\n", file.c_str());
            return 1;
        }
    const std::filesystem::path examples(argv[2]);

    const std::pair<const char*, bool (*)(host::db::Database&, const std::string&)> drawings[] = {
        {"connect.dxf", &makeGroundPlan}, {"connect3d.dxf", &addConnect3dExample}};
    for (const auto& [name, make] : drawings) {
        host::db::Database db;
        host::db::setWorkingDatabase(&db);
        const bool ok = make(db, dataFolder);
        host::db::setWorkingDatabase(nullptr);
        if (!ok) {
            std::fprintf(stderr, "the drawing %s could not be made\n", name);
            return 1;
        }
        if (tvx::Status st = host::dxf::writeDxfFile(db, (examples / name).string()); !st) {
            std::fprintf(stderr, "%s\n", st.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
