// A private copy of the staged suite, made of links to the built files, in which a test installs,
// breaks or removes single modules without touching the shared stage.
#pragma once

#include "tests/platform/win/TempDir.h"

#include <filesystem>
#include <string>

namespace bootdeck::test {

class TestStage {
public:
    // The stage's base (libraries, data, tools, common files) as links to the built files, with
    // bootdeck and the settings store but no other module of the module table: each test
    // installs the modules it is about.
    TestStage();
    TestStage(const TestStage&) = delete;
    TestStage& operator=(const TestStage&) = delete;

    const std::filesystem::path& root() const { return m_dir.path(); }
    std::filesystem::path bootdeck() const { return root() / "Basis" / "bootdeck_2k8x64.arx"; }

    // Installs a copy of `file` under the relative path (folders made as needed).
    void install(const std::string& relative, const std::filesystem::path& file) const;
    // Installs a file under the relative path that the dynamic loader refuses.
    void installBroken(const std::string& relative) const;
    void remove(const std::string& relative) const;

private:
    win::test::TempDir m_dir;
};

// The probe module: logs its mapping, unmapping and host messages to TVX_PROBE_LOG.
std::filesystem::path probeModule();
// bootdeck built for a host release it does not support.
std::filesystem::path bootdeckForUnsupportedHost();

} // namespace bootdeck::test
