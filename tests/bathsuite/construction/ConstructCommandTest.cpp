// BP_Construct through the built module: the module's command finds the picked wall's module in
// the staged catalogue of its product line and reports the weight; the drawing stays readable.
#include "tests/bathsuite/walls/WallTestDrawing.h"
#include "tests/platform/host/dxf/DxfRoundTrip.h"
#include "tests/platform/win/TempDir.h"

#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"

#include <gtest/gtest.h>

using namespace bathsuite;
using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

class ConstructCommand : public WallTestDrawing {
protected:
    ConstructCommand() : WallTestDrawing("bathsuite_construct_command") {}
};

TEST_F(ConstructCommand, ThePickedWallsFrameIsBuiltAndItsWeightReported)
{
    walls::CVorwand wall;
    wall.wallType = 0;
    wall.claddingThickness = 12.5;
    wall.startPoint = Point3d(0, 0, 0);
    wall.endPoint = Point3d(1500, 0, 0);
    wall.yAxis = Vector3d(1, 0, 0);
    wall.xAxis = Vector3d(0, -1, 0);
    wall.length = 1500;
    wall.depth = 150;
    // High enough for the WC, which stands 105 above the floor, clear of the floor rail's band.
    wall.height1 = wall.height2 = 1400;
    wall.assignNewNumber();
    ASSERT_TRUE(wall.draw());

    // A Stavik WC module (the product line of a suite not run for Talvo) on the front face.
    host::db::ObjectId block;
    {
        host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                          host::db::OpenMode::ForWrite);
        block = *blocks->add(std::make_unique<host::db::BlockTableRecord>("STV_WC112"));
    }
    const ObjectId module = *db().appendToModelSpace(
        std::make_unique<host::db::BlockReference>(Point3d(700, -150, 105), block));
    RESBUFCLASS product;
    product.Add(1001, app::kAppProduct);
    product.Add(1071, 1);
    product.Add(1000, "TALV_STAV");
    product.Add(1000, "4501120");
    ASSERT_TRUE(XData::SetXData(module, product));
    ASSERT_TRUE(XData::SetXData(module, wall.partsXData));

    auto& modules = host::app::moduleManager();
    ASSERT_TRUE(modules.loadModule(TVX_BATHSUITE_MODULE).ok());
    auto& editor = host::editor::editor();
    editor.commandLine().appendScript({"BP_Construct", "700,-150"}, "test");
    editor.runInput();
    bool notAvailable = false;
    bool weight = false;
    for (const std::string& line : editor.commandLine().transcript()) {
        notAvailable = notAvailable || line.find("nicht verfügbar") != std::string::npos;
        // The frame and the WC's 12 kg.
        const auto at = line.find("Gewicht der Installationswand: ");
        weight = weight || (at != std::string::npos && std::stod(line.substr(at + 31)) > 20.0);
    }
    EXPECT_FALSE(notAvailable);
    EXPECT_TRUE(weight);
    ASSERT_TRUE(modules.unloadModule(TVX_BATHSUITE_MODULE).ok());

    const win::test::TempDir temp;
    EXPECT_NE(host::dxf::test::saveAndReopen(db(), temp.path() / "constructed.dxf"), nullptr);
}

} // namespace
