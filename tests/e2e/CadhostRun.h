// Running cadhost in a fresh temporary folder, and reading what it wrote.
#pragma once

#include "platform/host/db/Database.h"
#include "tests/platform/win/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// A temporary folder, removed with everything in it at the end of the test; a test fails when
// it cannot be made.
class TempFolder : public win::test::TempDir {
public:
    TempFolder();
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
};

struct CadhostResult {
    int status = -1;        // exit status
    std::string transcript; // standard output
    std::string errors;     // standard error
    bool hasLine(const std::string& text) const
    {
        return transcript.find(text) != std::string::npos;
    }
};

// Runs cadhost with its user folders and registry inside the folder; extra arguments before the
// script. The script text is written to folder/script.scr.
CadhostResult runCadhost(const TempFolder& folder, const std::string& script,
                         const std::vector<std::string>& args);

// The path of a script in tests/e2e/scripts.
std::filesystem::path scriptPath(const std::string& name);
std::string readText(const std::filesystem::path& path);

std::unique_ptr<host::db::Database> readDrawing(const std::filesystem::path& path);

// Checks the file with the independent reader; an empty string when it is clean or the checker
// is missing, else what it said.
std::string independentCheck(const std::filesystem::path& path);

} // namespace e2e
