// Test helper: a drawing with its settings store and a calculation module that hands out a net,
// as the scheme converter meets them.
#pragma once

#include "plantools/app/CalcModules.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/namedvalues/CQxRnModuleExports.h"
#include "platform/namedvalues/NamedValueStore.h"
#include "tests/plantools/SchemeGenerator/drawing/SchemeStoreFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

// A calculation module whose net is a text given by the test; its calculation succeeds unless
// told otherwise.
class FakeNetModule : public CQxRnModuleExports {
public:
    int processEntity(const CString&, void*) override { return 0; }
    void* queryObject(int) override { return nullptr; }
    CString getDataFolder() override { return {}; }
    void reset() override
    {
        ++resets;
        calculated = 0;
    }
    void calculate() override
    {
        ++calculations;
        calculated = calculationWorks ? 1 : 0;
    }
    int isCalculated() override { return calculated; }
    int getNetTree(CString& tree) override
    {
        if (!hasNet)
            return 0;
        tree = net;
        return 1;
    }

    int isComponentOfKind(std::uint64_t key, int kind) override
    {
        const auto found = kinds.find(key);
        return found != kinds.end() && found->second == kind ? 1 : 0;
    }

    CString net;
    // The kind of each component key (1 end component, 2 bend, 3 branch component).
    std::map<std::uint64_t, int> kinds;
    bool hasNet = true;
    int calculated = 0;
    bool calculationWorks = true;
    int resets = 0;
    int calculations = 0;
};

class ConverterFixture : public SchemeStoreFixture {
protected:
    // The names under which each trade's module is published.
    static constexpr const char* kModuleKeys[4] = {"QXRNTRINKW_PTR", "QXRNHEIZUNG2_PTR",
                                                   "QXRNGAS_PTR", "QXRNABWASSER_PTR"};

    void SetUp() override
    {
        SchemeStoreFixture::SetUp();
        plantools::app::calcModules() = plantools::app::CalcModules();
        std::filesystem::remove_all(dataFolder());
    }
    void TearDown() override
    {
        for (const char* key : kModuleKeys)
            NamedValueStore::instance().remove(key);
        plantools::app::calcModules() = plantools::app::CalcModules();
        std::filesystem::remove_all(dataFolder());
        SchemeStoreFixture::TearDown();
    }
    // The framework layer of the storey (the other parts active), made when missing.
    static CString storeyLayer(const char* storey)
    {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
        const auto name = tvxFrameworkManager::instance().getLayername(parts, true);
        EXPECT_TRUE(name.ok());
        return name ? *name : CString("0");
    }
    void publish(int netType)
    {
        NamedValueStore::instance().setPointer(kModuleKeys[netType], &m_module);
    }

    // The data folder the suite ships.
    static std::filesystem::path shippedData()
    {
        return std::filesystem::path(TVX_SOURCE_DIR) / "data" / "Data";
    }
    // A data folder of the test's own: a file below it with the given text. The process's number
    // keeps it apart from the same test running at the same time in another build on the machine.
    std::filesystem::path dataFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("tvx-converter-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        return folder;
    }
    void writeFile(const std::filesystem::path& relative, const std::string& text)
    {
        const std::filesystem::path path = dataFolder() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    FakeNetModule m_module;
};
