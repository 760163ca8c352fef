// A fresh in-process host with a new drawing, for tests of commands, selection and the C interface.
#pragma once

#include "platform/host/app/Application.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Entity.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::session::HostOptions options;
        options.echo = false;
        host::session::startHost(
            options, [](const std::string& path) { return host::dxf::readDxfFile(path); },
            [](const host::db::Database& db, const std::string& path) {
                return host::dxf::writeDxfFile(db, path);
            });
        auto doc = host::app::documentManager().newDocument();
        ASSERT_TRUE(doc);
        m_db = (*doc)->database();
    }
    void TearDown() override
    {
        host::session::stopHost();
        // The main window's state (a close request above all) is the ended session's: an editor
        // made later, with or without a host, must still read its input.
        host::app::application().reset();
    }

    host::editor::Editor& ed() { return host::editor::editor(); }
    host::db::Database& db() { return *m_db; }

    // Runs script lines through the command line; returns the number of failed commands.
    int run(const std::vector<std::string>& lines)
    {
        const int before = ed().failedCommands();
        ed().commandLine().appendScript(lines, "test");
        ed().runInput();
        return ed().failedCommands() - before;
    }

    bool said(const std::string& text)
    {
        for (const auto& l : ed().commandLine().transcript())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    host::db::ObjectId add(std::unique_ptr<host::db::Entity> e, const std::string& layer = "0")
    {
        ensureLayer(layer);
        e->setDatabaseDefaults(db());
        EXPECT_TRUE(e->setLayer(layer));
        auto id = db().appendToModelSpace(std::move(e));
        EXPECT_TRUE(id);
        return id ? *id : host::db::ObjectId();
    }

    void ensureLayer(const std::string& name)
    {
        if (!db().findLayer(name).isNull())
            return;
        host::db::ObjectPtr<host::db::SymbolTable> table(db().layerTableId(),
                                                         host::db::OpenMode::ForWrite);
        table->add(std::make_unique<host::db::LayerTableRecord>(name));
    }

    // A block definition holding the given entities.
    host::db::ObjectId defineBlock(const std::string& name,
                                   std::vector<std::unique_ptr<host::db::Entity>> parts)
    {
        host::db::ObjectPtr<host::db::SymbolTable> table(db().blockTableId(),
                                                         host::db::OpenMode::ForWrite);
        auto id = table->add(std::make_unique<host::db::BlockTableRecord>(name));
        EXPECT_TRUE(id);
        table.close();
        host::db::ObjectPtr<host::db::BlockTableRecord> block(*id, host::db::OpenMode::ForWrite);
        for (auto& p : parts)
            block->appendEntity(std::move(p));
        return *id;
    }

    std::vector<host::db::ObjectId> modelSpace()
    {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(db().modelSpaceId());
        return space->entityIds();
    }

    // The model-space entities of one class, in the order they were added.
    template <class T> std::vector<host::db::ObjectId> all()
    {
        std::vector<host::db::ObjectId> out;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<T>(id))
                out.push_back(id);
        return out;
    }

private:
    host::db::Database* m_db = nullptr;
};
