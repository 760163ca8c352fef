// Test helpers: a working drawing with pipes and components, and services the engine asks.
#pragma once

#include "plantools/connect/fittings/FittingsServices.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/ComponentTestDrawing.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The connection tests draw on the shared test drawing.
using ConnTestDrawing = ComponentTestDrawing;

// Services with a settings store on the test drawing and answers the test sets.
struct FakeConnServices : FittingsServices {
    explicit FakeConnServices(host::db::Database& database) : store(&database) {}

    TARVEXVARS* settings() override { return &store; }
    std::string activeTradeAbbreviation() override { return trade; }
    std::string selectedInstallationTypeKey() override { return installationType; }
    std::string translate(const std::string& text) override { return text; }
    std::string dataFolder() override { return folder; }
    void showMessageBox(const std::string& text, int icon) override
    {
        messages.push_back({text, icon});
    }
    std::optional<std::vector<FrameworkConnection>>
    frameworkConnections(host::db::ObjectId id) override
    {
        auto found = connected.find(id);
        if (found == connected.end())
            return std::nullopt;
        return found->second;
    }

    std::optional<host::geom::Point3d> frameworkCentre(host::db::ObjectId id) override
    {
        auto found = centres.find(id);
        if (found == centres.end())
            return std::nullopt;
        return found->second;
    }

    TARVEXVARS store;
    std::map<host::db::ObjectId, host::geom::Point3d> centres;
    std::string trade = "H";
    std::string installationType;
    std::string folder = "C:\\Tarvex\\Daten\\";
    std::vector<std::pair<std::string, int>> messages;
    std::map<host::db::ObjectId, std::vector<FrameworkConnection>> connected;
};

// The entities of model space that can be opened (erased ones are not).
inline std::size_t modelSpaceEntityCount(host::db::Database& database)
{
    host::db::ObjectPtr<host::db::BlockTableRecord> model(database.modelSpaceId());
    std::size_t count = 0;
    for (host::db::ObjectId id : model->entityIds())
        if (host::db::ObjectPtr<host::db::Entity> entity(id); entity)
            ++count;
    return count;
}

// The vertices of a lightweight polyline in world coordinates; empty when it is none.
inline std::vector<host::geom::Point3d> lwPolylinePoints(host::db::ObjectId id)
{
    std::vector<host::geom::Point3d> points;
    host::db::ObjectPtr<host::db::LwPolyline> polyline(id);
    for (unsigned i = 0; polyline && i < polyline->numVerts(); ++i)
        points.push_back(polyline->getPoint3dAt(i));
    return points;
}

// Runs the body as a host command (with the pick-first flag) whose prompts read the answers, as
// they would from the command line; the editor cancels a prompt that finds no answer left.
inline void runAsCommand(const std::function<void()>& body, const std::vector<std::string>& answers)
{
    host::editor::Editor& editor = host::editor::editor();
    editor.commandStack().addCommand("CONNTEST", "CONNTEST", "CONNTEST", 2, body);
    std::vector<std::string> script = {"CONNTEST"};
    script.insert(script.end(), answers.begin(), answers.end());
    editor.commandLine().appendScript(script, "test");
    editor.runInput();
    editor.commandStack().removeGroup("CONNTEST");
}
