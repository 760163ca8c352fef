// Fuzz target: an IFC file cut into entities, its structure scanned and every argument of every
// entity read as a value and as a list.
#include "housedesk/ifc/CIfcImporter.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    housedesk::ifc::CIfcImporter importer;
    std::string message;
    (void)importer.loadText(std::string_view(reinterpret_cast<const char*>(data), size), message);
    if (importer.scanStructure())
        (void)importer.setLengthScale();
    std::string value;
    std::vector<std::string> items;
    for (const auto& entity : importer.entities())
        for (int n = 1; n <= 12; ++n) {
            (void)importer.reader().getArgument(value, entity, n);
            (void)importer.reader().getArgumentList(items, entity, n);
            (void)housedesk::ifc::stepToDouble(value);
        }
    return 0;
}
