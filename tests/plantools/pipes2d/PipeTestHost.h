// A private host for the pipe tools: a settings store with the pipe settings, a material folder
// of the test's own and the pipe environment pointed at them.
#pragma once

#include "plantools/app/PipeEnvironment.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "tests/platform/host/app/PrivateHostFixture.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Gives each test its own settings store and material folder by swapping the shared pipe
// environment for closures that read this fixture's members. SetUp fills the store, saves the
// environment and installs the closures; TearDown puts the saved environment back. Error and stop
// boxes are collected as texts and file dialogs are answered from a queue, so a test can check
// them without a user. A derived fixture has to run this SetUp before its own steps, because
// define needs the store and writeMaterial the folder.
class PipeTestHost : public PrivateHostFixture {
protected:
    explicit PipeTestHost(const std::string& prefix) : PrivateHostFixture(prefix) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrivateHostFixture::SetUp());
        TARVEXVARS::erase();
        m_store = std::make_unique<TARVEXVARS>();
        // Memory settings outlive a test: each is written where the store finds it.
        define("ROHRMATERIALDATEN", CString("DIN2448.rmd"), 1);
        define("ROHR_DNIN", 100, 3);
        define("ROHR_DNOUT", 100, 3);
        define("ROHR_PNIN", 6, 3);
        define("ROHR_PNOUT", 6, 3);
        define("ZEICHNUNGSEINHEIT", 1.0, 0);
        define("MASSSTAB", 50.0, 0);
        define("COLOR_ACHSEN", 1, 1);
        define("COLOR_VERDECKT", 2, 1);
        define("LTYP_ACHSEN", CString("STRICHPUNKT"), 1);
        define("LTYP_VERDECKT", CString("VERDECKT"), 1);
        define("LST_ACHSEN", 25, 1);
        define("LST_VERDECKT", 18, 1);
        define("ROHR_FUELLEN", 1, 5);
        define("SCHRAFFUR_NAME", CString("SOLID"), 1);
        define("SCHRAFFUR_FAKTOR", 1.0, 1);
        define("SCHRAFFUR_WINKEL", 0.0, 1);
        m_materials = m_dir / "data" / "Data";
        std::filesystem::create_directories(m_materials / "2D-Rohr");
        // The copy has to be taken before the closures go in: they capture this, and a later copy
        // would put them back after the fixture is gone.
        m_saved = plantools::pipes2d::pipeEnvironment();
        auto& env = plantools::pipes2d::pipeEnvironment();
        env.settings = [this] { return m_store.get(); };
        env.standardDataFolder = [this] { return m_materials.string() + "/"; };
        env.dataFolder = [] { return std::string(TVX_SOURCE_DIR) + "/data/Data/"; };
        // Texts pass through unchanged, so tests compare messages with the German source texts.
        env.translate = [](const std::string& text) { return text; };
        env.errorBox = [this](const std::string& text) { m_messages.push_back(text); };
        env.stopBox = [this](const std::string& text) { m_messages.push_back(text); };
        env.openFileDialog = [this](const plantools::pipes2d::FileDialogRequest& request)
            -> std::optional<std::string> {
            // Recorded before the answer is looked up, so a dialog that gets none is still listed.
            // With "a" and "b" queued, the third dialog returns nullopt.
            m_dialogs.push_back(request);
            if (m_fileAnswers.empty())
                return std::nullopt;
            std::string answer = m_fileAnswers.front();
            m_fileAnswers.pop_front();
            return answer;
        };
    }

    void TearDown() override
    {
        // Goes before the reset, so that no installed closure can hand out the store once it is
        // gone.
        plantools::pipes2d::pipeEnvironment() = m_saved;
        m_store.reset();
        TARVEXVARS::erase();
        PrivateHostFixture::TearDown();
    }

    // T follows the argument: 50.0 goes on as a double, 50 as an int.
    template <typename T> void define(const char* name, T value, int saveType)
    {
        m_store->make(name, value, saveType);
        m_store->set(name, value, saveType);
    }

    // A material file in the test's "2D-Rohr" folder; its path.
    std::filesystem::path writeMaterial(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_materials / "2D-Rohr" / name;
        // Binary mode keeps "\r\n" as given. The temporary stream closes at the end of the
        // statement, so the file is complete on return; an existing one is replaced.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The shipped material folder, for tests of the shipped tables.
    static std::filesystem::path shippedMaterials()
    {
        return std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
    }

    std::unique_ptr<TARVEXVARS> m_store;
    std::filesystem::path m_materials;
    std::vector<std::string> m_messages;
    std::vector<plantools::pipes2d::FileDialogRequest> m_dialogs;
    std::deque<std::string> m_fileAnswers;
    plantools::pipes2d::PipeEnvironment m_saved;
};
