// Fuzz target: the exact shape a drawing keeps for a solid, as read back from a file, loaded and,
// when it loads, measured and meshed.
#include "platform/modeler/Modeler.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    modeler::Solid3d solid;
    if (!solid.load(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    host::geom::Extents3d extents;
    (void)solid.getExtents(extents);
    (void)solid.volume();
    std::vector<host::geom::Point3d> vertices;
    std::vector<std::array<int, 3>> triangles;
    (void)solid.triangulate(vertices, triangles);
    return 0;
}
