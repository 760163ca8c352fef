// Test helper: a drawing with its own settings store, as a scheme is drawn in, and its lines.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "tests/platform/host/editor/HostFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SchemeStoreFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Memory and configuration settings (the user's last radiator label, say) live as long
        // as the process: none that an earlier test set may count here.
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        m_store = std::make_unique<TARVEXVARS>(&db());
        m_previous = plantools::app::settingsStore();
        plantools::app::settingsStore() = m_store.get();
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = m_previous;
        m_store.reset();
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        HostFixture::TearDown();
    }
    // The fittings and the open-end marker come from the module's folders, which the host
    // hands the module and which are not known in-process: loaded into the drawing, the
    // fittings pass sets its fittings into the pipes and (with the marker) open pipe ends are
    // marked as a user sees them. False when one cannot be loaded.
    static bool loadModuleBlocks(bool withMarker = true)
    {
        const std::filesystem::path data = std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
        if (withMarker &&
            BlockDefLoad(CString((data / "plantools" / "Error").string().c_str()), "Error")
                .isNull())
            return false;
        for (const auto& file : std::filesystem::directory_iterator(data / "Fittings"))
            if (file.path().stem().string().rfind("FIT_", 0) == 0 &&
                BlockDefLoad(CString(file.path().string().c_str()),
                             CString(file.path().stem().string().c_str()))
                    .isNull())
                return false;
        return true;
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
