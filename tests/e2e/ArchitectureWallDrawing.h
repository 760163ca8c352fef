// A drawing made elsewhere for the installation-wall cases: one building wall to build against.
#pragma once

#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/ArchWall.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A drawing made elsewhere with one architecture wall on the building's wall layers: 300 wide
// about y 150 from x 0 to 4000, so that its room face runs along y 0 and its other face along
// y 300.
inline std::filesystem::path drawingWithArchitectureWall(const std::filesystem::path& folder)
{
    host::db::Database db;
    EXPECT_TRUE(FrameworkHelpers::appendKomponente("Wände", "WÄNDE", "WÄNDE", 7, 25, &db));
    auto layer = std::make_unique<host::db::LayerTableRecord>("EG_1_A_01_WÄNDE_$OHNE$");
    host::db::ObjectPtr<host::db::SymbolTable> layers(db.layerTableId(),
                                                      host::db::OpenMode::ForWrite);
    const auto layerId = layers->add(std::move(layer));
    EXPECT_TRUE(layerId.ok());
    layers.close();
    auto wall = std::make_unique<host::db::ArchWall>(host::geom::Point3d(500, 150, 0),
                                                     host::geom::Point3d(4000, 150, 0), 300, 2600);
    wall->setLayer(*layerId);
    EXPECT_TRUE(db.appendToModelSpace(std::move(wall)).ok());
    const std::filesystem::path path = folder / "gebaeude.dxf";
    EXPECT_TRUE(host::dxf::writeDxfFile(db, path).ok());
    return path;
}
