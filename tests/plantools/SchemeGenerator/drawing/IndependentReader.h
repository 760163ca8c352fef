// Test helper: a drawing saved as DXF and read by the independent reader, which also draws it as
// a picture beside the file when asked to.
#pragma once

#include "platform/host/db/Database.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

inline void checkWithIndependentReader(host::db::Database& db, const char* name, bool picture)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    auto saved = host::dxf::writeDxfFile(db, path);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    const std::string png = path.string() + ".png";
    std::vector<std::string> args{path.string()};
    if (picture)
        args.push_back(png);
    const tvxtest::PythonRun check = tvxtest::checkDxf(args);
    EXPECT_EQ(check.exitCode, 0) << check.output;
    if (picture) {
        EXPECT_TRUE(std::filesystem::exists(png));
    }
}
