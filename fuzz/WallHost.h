// The in-process host for fuzz targets of the installation walls: private folders, the staged
// framework data, the walls' settings and layer components, nothing printed; and each input
// read as a drawing of its own.
#pragma once

#include "fuzz/FuzzFile.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/LayerComponents.h"

#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/UiDriver.h"
#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/session/HostSession.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline void startWallHost()
{
    static const bool started = [] {
        const auto home = scratchFolder() / "host";
        for (const char* sub : {"config", "data", "home"})
            std::filesystem::create_directories(home / sub);
        host::session::HostOptions options;
        options.stageDir = TVX_STAGE_DIR;
        options.registryFile = (home / "registry.txt").string();
        options.configHome = (home / "config").string();
        options.dataHome = (home / "data").string();
        options.homeDir = (home / "home").string();
        options.echo = false;
        host::session::startHost(
            options, [](const std::string& path) { return host::dxf::readDxfFile(path); },
            [](const host::db::Database& db, const std::string& path) {
                return host::dxf::writeDxfFile(db, path);
            });
        host::app::uiDriver().setPrinter([](std::string_view) {});
        bathsuite::app::defineBathsuiteVariables2(bathsuite::app::vars());
        bathsuite::walls::defineLayerComponents();
        return true;
    }();
    (void)started;
}

// The drawing the input is, or a new one for `nullptr`, made current; closed on destruction.
class FuzzDocument {
public:
    explicit FuzzDocument(const std::filesystem::path* file)
    {
        auto& documents = host::app::documentManager();
        auto opened = file ? documents.openDocument(file->string()) : documents.newDocument();
        if (opened)
            m_document = *opened;
    }
    ~FuzzDocument()
    {
        if (m_document)
            (void)host::app::documentManager().closeDocument(m_document);
    }
    FuzzDocument(const FuzzDocument&) = delete;
    FuzzDocument& operator=(const FuzzDocument&) = delete;
    host::db::Database* database() const { return m_document ? m_document->database() : nullptr; }

private:
    host::app::Document* m_document = nullptr;
};

} // namespace fuzz
