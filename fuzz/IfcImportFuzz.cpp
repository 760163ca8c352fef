// Fuzz target: a whole IFC import as the user runs it: the file read, its structure scanned, the
// model converted into a drawing made from a template, the storey table built and the drawing
// saved. A run that says it saved leaves a drawing that reads again; one that failed leaves the
// earlier file at the target as it was.
#include "fuzz/FuzzFile.h"
#include "housedesk/ifc/CIfcImporter.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void ifcImportExpect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// A template as shipped: the framework's ground storey, number 0.
const std::filesystem::path& ifcImportTemplate()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = fuzz::scratchFolder() / "Default.dwt";
        host::db::Database drawing;
        tvxGeschossRecord ground;
        ground.dictKey = "EG";
        ground.layerKey = "EG";
        ground.designation = "Erdgeschoss";
        ground.number = 0;
        ifcImportExpect(tvxGeschossManager::instance().appendRec(ground, &drawing).ok() &&
                            host::dxf::writeDxfFile(drawing, path).ok(),
                        "the template cannot be made");
        return path;
    }();
    return file;
}

std::string ifcImportRead(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& templateFile = ifcImportTemplate();
    const std::filesystem::path source = fuzz::writeInput("haus.ifc", data, size);
    const std::filesystem::path target = fuzz::scratchFolder() / "haus.dxf";
    const std::string earlier = "earlier drawing";
    std::ofstream(target, std::ios::binary | std::ios::trunc) << earlier;
    bool saved = false;
    {
        housedesk::ifc::CIfcImporter importer;
        importer.setTemplatePath(templateFile.string());
        saved = importer.run(source.string(), target.string());
    }
    if (!saved) {
        ifcImportExpect(ifcImportRead(target) == earlier, "a failed import changed the target");
        return 0;
    }
    auto drawing = host::dxf::readDxfFile(target);
    ifcImportExpect(drawing.ok(), "the saved drawing does not read back");
    // Every storey of the table has a level and a height.
    for (const tvxGeschossRecord& storey : tvxGeschossManager::instance().getAll(drawing->get()))
        ifcImportExpect(std::isfinite(storey.elevation) && std::isfinite(storey.height),
                        "a storey without a finite level or height");
    return 0;
}
