// A drawing of the in-process host with the module's settings, application names and layer
// components, and builders of wall bodies and their parts.
#pragma once

#include "tests/platform/host/app/PrivateHostFixture.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CInstwand.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/LayerComponents.h"

#include "platform/host/app/UiDriver.h"

#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tNetGeometry.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "tests/support/PythonChecker.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// Runs a snippet of the independent reader on the file; its output ("" when it cannot run).
inline std::string independentReader(const std::filesystem::path& file, const std::string& script)
{
    return tvxtest::runPythonSnippet(script, {file.string()}).output;
}

class WallTestDrawing : public PrivateHostFixture {
protected:
    explicit WallTestDrawing(const std::string& prefix) : PrivateHostFixture(prefix) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrivateHostFixture::SetUp());
        bathsuite::app::defineBathsuiteVariables2(bathsuite::app::vars());
        bathsuite::walls::defineLayerComponents();
    }
    void TearDown() override
    {
        host::app::uiDriver().setPrinter(nullptr);
        PrivateHostFixture::TearDown();
    }

    // Message boxes and printed lines from here on are kept for takeShown.
    void keepShownMessages()
    {
        host::app::uiDriver().setPrinter([this](std::string_view line) {
            m_shown += line;
            m_shown += "\n";
        });
    }
    std::string takeShown() { return std::exchange(m_shown, {}); }

    // A level pre-wall in front of the wall along world X from (1000, 2000), the room towards
    // -Y: 1200 long, 200 deep, 1150 high, clad 12 mm.
    static void placeTestWall(bathsuite::walls::CVorwand& wall)
    {
        wall.wallType = 0;
        wall.wallKind = bathsuite::walls::InstWall::VORWAND;
        wall.claddingThickness = 12.0;
        wall.startPoint = host::geom::Point3d(1000, 2000, 0);
        wall.endPoint = host::geom::Point3d(2200, 2000, 0);
        wall.yAxis = host::geom::Vector3d(1, 0, 0);
        wall.xAxis = host::geom::Vector3d(0, -1, 0);
        wall.length = 1200;
        wall.depth = 200;
        wall.height1 = wall.height2 = 1150;
    }

    host::db::Database& db() { return *host::db::workingDatabase(); }

    std::size_t modelSpaceEntityCount()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return space.ok() ? space->entityIds().size() : 0;
    }

    // Runs the step with the answers typed on the command line, one per line; `prompts` gets the
    // lines shown meanwhile.
    template <class Step>
    static bool withTypedInput(const std::string& input, std::string& prompts, Step step)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        const std::size_t from = commandLine.transcript().size();
        commandLine.paste(input);
        const bool result = step();
        commandLine.flush();
        prompts.clear();
        const auto& lines = commandLine.transcript();
        for (std::size_t i = from; i < lines.size(); ++i)
            prompts += lines[i] + "\n";
        return result;
    }

    // A box 1000 long, 150 deep and 1200 high at x0: 8 vertices, 6 faces.
    static tNetGeometry boxNet(double x0)
    {
        tNetGeometry net;
        for (double z : {0.0, 1200.0})
            for (auto [x, y] : {std::pair{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 150.0}, {0.0, 150.0}})
                net.addVertex({x0 + x, y, z});
        net.addFace(1, 2, 3, 4);
        net.addFace(5, 6, 7, 8);
        net.addFace(1, 2, 6, 5);
        net.addFace(2, 3, 7, 6);
        net.addFace(3, 4, 8, 7);
        net.addFace(4, 1, 5, 8);
        return net;
    }

    // A wall of the type drawn as a body with its record, numbered and on its layers.
    std::unique_ptr<bathsuite::walls::CInstwand> addWall(int type, double x0 = 0.0)
    {
        auto wall = bathsuite::walls::makeInstwandOfType(type);
        const host::db::ObjectId body = makePNet(boxNet(x0), "0", 256);
        EXPECT_FALSE(body.isNull());
        wall->bodyId = body;
        wall->wallType = type;
        wall->assignLayers(body, {});
        EXPECT_TRUE(wall->storeXData());
        return wall;
    }

    // A plan line on the layers of trade "A" with the component: a building wall ("WÄNDE") or
    // a light wall ("LWÄNDE") for the walls' neighbour searches; on the storey's layers (the
    // current storey's when none is named).
    host::db::ObjectId addPlanLine(const char* component, const host::geom::Point3d& from,
                                   const host::geom::Point3d& to, const char* storey = "")
    {
        bathsuite::walls::CVorwand layerSource;
        layerSource.wallNumber = 99;
        layerSource.storeyId = storey;
        CString layer;
        layerSource.getLayerName(layer, "A", component, true);
        const host::db::ObjectId id =
            *db().appendToModelSpace(std::make_unique<host::db::Line>(from, to));
        EXPECT_TRUE(tvxLayerUtil::setLayername(id, layer));
        return id;
    }

    // A block reference on the wall's layer of the trade and component, linked to the wall.
    host::db::ObjectId addPart(bathsuite::walls::CInstwand& wall, const char* trade,
                               const char* component, const std::string& blockName = "Teil")
    {
        host::db::ObjectId block = db().findBlock(blockName);
        if (block.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> blocks(db().blockTableId(),
                                                              host::db::OpenMode::ForWrite);
            block = *blocks->add(std::make_unique<host::db::BlockTableRecord>(blockName));
        }
        const host::db::ObjectId id = *db().appendToModelSpace(
            std::make_unique<host::db::BlockReference>(host::geom::Point3d(), block));
        CString layer;
        wall.getLayerName(layer, trade, component, true);
        EXPECT_TRUE(tvxLayerUtil::setLayername(id, layer));
        EXPECT_TRUE(XData::SetXData(id, wall.partsXData));
        return id;
    }

private:
    std::string m_shown;
};
