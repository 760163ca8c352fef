// Writes the drawing of the connection example: radiators and washbasins placed near the pipes
// of their media, on the layers the framework composes for them.
//
//   make-connect-drawing DATA_FOLDER OUT.dxf
//
// DATA_FOLDER is the shipped data folder that holds "Bauteile\HK_22.dxf" and "Bauteile\WT.dxf".
#include "examples/ConnectExample.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER OUT.dxf\n", argv[0]);
        return 2;
    }
    const std::string dataFolder = argv[1];
    for (const std::string& file :
         {connectExampleRadiatorFile(dataFolder), connectExampleWashbasinFile(dataFolder)})
        if (!std::filesystem::exists(file)) {
            std::fprintf(stderr, "missing block file %s\n", file.c_str());
            return 1;
        }

    host::db::Database db;
    host::db::setWorkingDatabase(&db);
    const bool ok = addConnectExample(db, dataFolder, host::geom::Vector3d());
    host::db::setWorkingDatabase(nullptr);
    if (!ok) {
        std::fprintf(stderr, "the drawing could not be made\n");
        return 1;
    }
    if (tvx::Status st = host::dxf::writeDxfFile(db, argv[2]); !st) {
        std::fprintf(stderr, "%s\n", st.error().message.c_str());
        return 1;
    }
    return 0;
}
