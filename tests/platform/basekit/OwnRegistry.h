// A registry file of the test's own in a fresh folder, so a test never touches the user's; the
// registry the process used before comes back when the test ends.
#pragma once

#include "tests/platform/win/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace basekit::test {

class OwnRegistry {
public:
    OwnRegistry()
    {
        const char* old = std::getenv("TVX_REGISTRY_FILE");
        m_oldRegistry = old ? old : "";
        ::setenv("TVX_REGISTRY_FILE", (m_dir.path() / "registry").c_str(), 1);
    }
    ~OwnRegistry()
    {
        if (m_oldRegistry.empty())
            ::unsetenv("TVX_REGISTRY_FILE");
        else
            ::setenv("TVX_REGISTRY_FILE", m_oldRegistry.c_str(), 1);
    }
    OwnRegistry(const OwnRegistry&) = delete;
    OwnRegistry& operator=(const OwnRegistry&) = delete;

    // The folder the registry file lies in; tests may keep other files there too.
    const std::filesystem::path& folder() const { return m_dir.path(); }

private:
    win::test::TempDir m_dir;
    std::string m_oldRegistry;
};

} // namespace basekit::test
