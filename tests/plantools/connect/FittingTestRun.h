// Test helper: a fittings context on a test drawing, reading the shipped fitting blocks.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/fittings/CFittingsContext.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "tests/plantools/connect/ConnTestDrawing.h"

#include <filesystem>
#include <utility>

// The contexts of these tests run without a settings store. The module-wide store may still be
// set by a test that made an application object, and would bring that test's settings here.
struct NoSettingsStore {
    TARVEXVARS* before = std::exchange(plantools::app::settingsStore(), nullptr);
    NoSettingsStore() = default;
    NoSettingsStore(const NoSettingsStore&) = delete;
    NoSettingsStore& operator=(const NoSettingsStore&) = delete;
    ~NoSettingsStore() { plantools::app::settingsStore() = before; }
};

struct FittingRun {
    NoSettingsStore noStore;
    ConnTestDrawing drawing;
    CFittingsContext context{nullptr, nullptr};

    FittingRun()
    {
        context.m_fittingsFolder =
            (std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data" / "Fittings").string() + "/";
        context.m_printMessages = 0;
    }
};
