// Fuzz target: a drawing file of installation walls brought into a new drawing as a whole. A
// file that cannot be brought in leaves the drawing as it was.
#include "fuzz/WallHost.h"

#include "bathsuite/walls/WallImport.h"

#include "platform/basekit/CNode.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startWallHost();
    const auto path = fuzz::writeInput("waende.dxf", data, size);
    fuzz::FuzzDocument document(nullptr);
    host::db::Database* db = document.database();
    if (!db)
        return 0;
    basekit::CNode request("Request");
    request.AddLeaf("DwgFile", path.string().c_str());
    if (bathsuite::walls::importWallsFromFile(request))
        return 0;
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (space && !space->entityIds().empty()) {
        std::fprintf(stderr, "a refused wall file left %zu entities in the drawing\n",
                     space->entityIds().size());
        std::abort();
    }
    return 0;
}
