// Fuzz target: the installation walls a drawing holds, read back from their bodies (the mesh and
// the record in its extended data) as on opening the drawing, neighbours and all. A wall that
// loads has finite measures and openings.
#include "fuzz/WallHost.h"

#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/PolyFaceMesh.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace bathsuite::walls;
    fuzz::startWallHost();
    const auto path = fuzz::writeInput("walls.dxf", data, size);
    fuzz::FuzzDocument document(&path);
    host::db::Database* db = document.database();
    if (!db)
        return 0;
    std::vector<host::db::ObjectId> ids;
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
        if (!space)
            return 0;
        ids = space->entityIds();
    }
    int loaded = 0;
    for (host::db::ObjectId id : ids) {
        if (!host::db::ObjectPtr<host::db::PolyFaceMesh>(id))
            continue;
        // The first few walls tell all a reader of one wall can get wrong.
        if (++loaded > 8)
            break;
        std::unique_ptr<CInstwand> wall = getInstwandFromEntity(id, true, 1);
        auto* preWall = dynamic_cast<CVorwand*>(wall.get());
        if (!preWall)
            continue;
        expect(finite({preWall->length, preWall->depth, preWall->height1, preWall->height2,
                       preWall->startPoint.x, preWall->startPoint.y, preWall->startPoint.z,
                       preWall->endPoint.x, preWall->endPoint.y, preWall->endPoint.z}),
               "a pre-wall loaded with measures that are no numbers");
        for (const CVorwand::tOpening& o : preWall->openings)
            expect(finite({o.x, o.z, o.width, o.height, o.recessDepth}),
                   "a pre-wall loaded with an opening that is no number");
    }
    return 0;
}
