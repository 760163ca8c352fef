// Test helper: a command of the module run in the private host with typed answers, what the
// command line showed meanwhile, and the lines of model space.
#pragma once

#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/Editor.h"
#include "tests/plantools/app/StoreHostFixture.h"

#include <memory>
#include <string>
#include <vector>

class CommandRunFixture : public StoreHostFixture {
public:
    struct Segment {
        host::geom::Point3d start;
        host::geom::Point3d end;
    };

protected:
    using StoreHostFixture::StoreHostFixture;

    // Runs the command with the typed answers, one per line.
    void run(void (*command)(), const std::string& input)
    {
        auto& commandLine = host::editor::editor().commandLine();
        commandLine.flush();
        m_from = commandLine.transcript().size();
        commandLine.paste(input);
        command();
        commandLine.flush();
    }
    // What the command line showed during the last run.
    std::string shown() const
    {
        std::string text;
        const auto& lines = host::editor::editor().commandLine().transcript();
        for (std::size_t i = m_from; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    // The lines of model space in drawing order.
    std::vector<Segment> lines()
    {
        std::vector<Segment> found;
        host::db::ObjectPtr<host::db::BlockTableRecord> model(m_db->modelSpaceId());
        for (host::db::ObjectId id : model->entityIds())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                found.push_back({line->start(), line->end()});
        return found;
    }
    host::db::ObjectId addLine(const host::geom::Point3d& a, const host::geom::Point3d& b)
    {
        auto id = m_db->appendToModelSpace(std::make_unique<host::db::Line>(a, b));
        EXPECT_TRUE(id);
        return id ? *id : host::db::ObjectId();
    }

    std::size_t m_from = 0;
};
