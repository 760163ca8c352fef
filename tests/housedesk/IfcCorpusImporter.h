// An importer that has read a file of the IFC test corpus and builds into a drawing of its own.
#pragma once

#include "housedesk/ifc/CIfcImporter.h"
#include "platform/host/db/Database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace housedesk::test {

// Nothing when the file does not load.
inline std::unique_ptr<ifc::CIfcImporter> ifcCorpusImporter(const std::filesystem::path& file)
{
    auto importer = std::make_unique<ifc::CIfcImporter>();
    std::string message;
    if (!importer->loadFile(file.string(), message))
        return nullptr;
    importer->scanStructure();
    importer->setLengthScale();
    importer->attachDatabase(std::make_unique<host::db::Database>());
    return importer;
}

} // namespace housedesk::test
