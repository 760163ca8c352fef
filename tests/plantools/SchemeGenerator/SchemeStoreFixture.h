// Test helper: a drawing with its own settings store, as a scheme is drawn in, and its lines.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <memory>
#include <utility>
#include <vector>

class SchemeStoreFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        m_store = std::make_unique<TARVEXVARS>(&db());
        m_previous = plantools::app::settingsStore();
        plantools::app::settingsStore() = m_store.get();
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = m_previous;
        m_store.reset();
        HostFixture::TearDown();
    }
    // The lines of model space from start to end, in drawing order.
    std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> lines()
    {
        std::vector<std::pair<host::geom::Point3d, host::geom::Point3d>> out;
        for (host::db::ObjectId id : modelSpace())
            if (host::db::ObjectPtr<host::db::Line> line(id); line)
                out.emplace_back(line->start(), line->end());
        return out;
    }

    std::unique_ptr<TARVEXVARS> m_store;
    TARVEXVARS* m_previous = nullptr;
};
