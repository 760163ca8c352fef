// A private host with one new drawing and a fresh settings store that the module reads.
#pragma once

#include "plantools/app/ModuleGlobals.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/Database.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <memory>
#include <string>

class StoreHostFixture : public PrivateHostFixture {
protected:
    explicit StoreHostFixture(const std::string& prefix) : PrivateHostFixture(prefix) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrivateHostFixture::SetUp());
        m_db = host::db::workingDatabase();
        // Memory and configuration settings live as long as the process: none of an earlier
        // test may count here, nor the definitions of a module an earlier test loaded.
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        m_store = std::make_unique<TARVEXVARS>();
        plantools::app::settingsStore() = m_store.get();
    }
    void TearDown() override
    {
        plantools::app::settingsStore() = nullptr;
        m_store.reset();
        TARVEXVARS::erase();
        TARVEXVARS::eraseConfig();
        PrivateHostFixture::TearDown();
    }

    host::db::Database* m_db = nullptr;
    std::unique_ptr<TARVEXVARS> m_store;
};
