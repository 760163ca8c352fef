// Test helper: what the tests need from outside the clone. The programs they read results with
// (poppler-utils' pdftotext, pdfinfo and pdftoppm, librsvg2-bin's rsvg-convert, Python) are
// installed by scripts/install-deps.sh: a check whose program is missing fails and names it, it
// never passes unchecked. The files of other programs (../shared/testdata beside the clone) may
// be absent: a test that needs them skips, and one that then checks only part of what it would
// says so in a line the skip list of `make test` (scripts/list-skips.py) picks up.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace tvxtest {

// The line that marks a test run only in part; scripts/list-skips.py and fuzz/run.sh know it.
inline constexpr std::string_view kPartialRunMarker = "[  PARTIAL ] ";

// The program's file in a folder of PATH, as the shell that runs a test's command finds it;
// empty when there is none.
inline std::filesystem::path toolOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        const std::filesystem::path file =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0)
            return file;
    }
    return {};
}

// The Debian package that brings the program, for the message of a missing one.
inline std::string toolPackage(const std::string& name)
{
    if (name == "pdftotext" || name == "pdfinfo" || name == "pdftoppm")
        return "poppler-utils";
    if (name == "rsvg-convert")
        return "librsvg2-bin";
    return name;
}

// Success when the program is on PATH; otherwise a failure that names it:
// ASSERT_TRUE(tvxtest::haveTool("pdftotext")).
inline ::testing::AssertionResult haveTool(const std::string& name)
{
    if (!toolOnPath(name).empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << name << " (" << toolPackage(name)
           << ") is not on PATH: the test cannot read its result without it; "
              "scripts/install-deps.sh installs it";
}

// The tests run Python as /usr/bin/python3, the interpreter that has the system's ezdxf and
// openpyxl: success when it is there, otherwise a failure that names it.
inline ::testing::AssertionResult havePython()
{
    if (::access("/usr/bin/python3", X_OK) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "python3 (/usr/bin/python3) is missing: the test "
                                            "cannot check its result without it; "
                                            "scripts/install-deps.sh installs it";
}

// The folder of the files of other programs: TVX_TESTDATA_DIR in the environment when set (a
// run can point elsewhere, or at nothing to see what runs without them), else ../shared/testdata
// beside the clone.
inline std::filesystem::path testdataDir()
{
    if (const char* set = std::getenv("TVX_TESTDATA_DIR"); set && *set)
        return set;
    return TVX_TESTDATA_DIR;
}

// Says that the running test checks only part of what it checks with the files of other
// programs, and why: on the test's output, where the skip list finds it, and as a property of
// GoogleTest's own report.
inline void reportPartialRun(const std::string& reason)
{
    ::testing::Test::RecordProperty("partial", reason);
    std::printf("%s%s\n", std::string(kPartialRunMarker).c_str(), reason.c_str());
    std::fflush(stdout);
}

} // namespace tvxtest
