// Test helper: a drawing saved as DXF, checked by the independent reader, and read back.
#pragma once

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace host::dxf::test {

// The file must stay readable for other CAD programs; the independent checker, where the
// machine has one, says so (its exit code 2 means it could not run).
inline void expectIndependentCheckPasses(const std::filesystem::path& path)
{
    const std::filesystem::path checker =
        std::filesystem::path(TVX_TESTDATA_DIR).parent_path() / "tools" / "dxfcheck.py";
    if (!std::filesystem::exists(checker) || !std::filesystem::exists("/usr/bin/python3"))
        return;
    const std::string cmd =
        "/usr/bin/python3 " + checker.string() + " '" + path.string() + "' > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    if (WIFEXITED(rc) && WEXITSTATUS(rc) != 2) {
        EXPECT_EQ(WEXITSTATUS(rc), 0) << "dxfcheck found problems in " << path;
    }
}

// The saved drawing opens in the independent reader's strict mode, audits clean and holds the
// entities, names, texts and extended data of the original (where the machine has that reader).
inline void expectSameInIndependentReader(const std::filesystem::path& original,
                                          const std::filesystem::path& saved)
{
    const std::filesystem::path compare =
        std::filesystem::path(TVX_SOURCE_DIR) / "tests/platform/host/dxf/compare_dxf.py";
    if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
        return;
    const std::filesystem::path out = saved.string() + ".compare.txt";
    const std::string cmd = "/usr/bin/python3 " + compare.string() + " '" + original.string() +
                            "' '" + saved.string() + "' > '" + out.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    auto text = readWholeFile(out);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << (text ? *text : std::string());
}

// Saves `db` to `path` and reads it back; reader warnings fail the test, and so does the
// independent checker where the machine has one. Null when saving or reading failed.
inline std::unique_ptr<host::db::Database> saveAndReopen(const host::db::Database& db,
                                                         const std::filesystem::path& path)
{
    auto saved = writeDxfFile(db, path);
    EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().message);
    std::vector<std::string> warnings;
    auto reopened = readDxfFile(path, &warnings);
    EXPECT_TRUE(reopened.ok()) << (reopened.ok() ? "" : reopened.error().message);
    for (const auto& w : warnings)
        ADD_FAILURE() << "reader warning: " << w;
    expectIndependentCheckPasses(path);
    return reopened.ok() ? std::move(*reopened) : nullptr;
}

} // namespace host::dxf::test
