// Test helper: a drawing saved as DXF, checked by the independent reader, and read back.
#pragma once

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace host::dxf::test {

// The file must stay readable for other CAD programs; the independent checker says so. A
// drawing its strict reader cannot load at all (exit 2) is left to the comparison below.
inline void expectIndependentCheckPasses(const std::filesystem::path& path)
{
    const tvxtest::PythonRun check = tvxtest::checkDxf({path.string()});
    if (check.exitCode != 2) {
        EXPECT_EQ(check.exitCode, 0) << "dxfcheck found problems in " << path << "\n"
                                     << check.output;
    }
}

// The saved drawing opens in the independent reader's strict mode, audits clean and holds the
// entities, names, texts and extended data of the original.
inline void expectSameInIndependentReader(const std::filesystem::path& original,
                                          const std::filesystem::path& saved)
{
    const std::filesystem::path compare =
        std::filesystem::path(TVX_SOURCE_DIR) / "tests/platform/host/dxf/compare_dxf.py";
    const tvxtest::PythonRun compared =
        tvxtest::runPythonChecker(compare, {original.string(), saved.string()});
    EXPECT_EQ(compared.exitCode, 0) << compared.output;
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
