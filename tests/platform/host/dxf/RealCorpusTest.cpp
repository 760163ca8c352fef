// Drawings written by other programs: each is opened and saved, and the saved file must open in
// an independent reader with everything the original holds, and save again byte for byte.
#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/GroupReader.h"
#include "tests/support/Prerequisites.h"
#include "tests/support/PythonChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;

TEST(DxfRealCorpus, EveryDrawingSavesUndamagedAndRepeatably)
{
    const fs::path corpus = tvxtest::testdataDir() / "dxf-real";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << corpus << " is not present";
    ASSERT_TRUE(tvxtest::ezdxfAvailable())
        << "python3 with ezdxf is needed (scripts/install-deps.sh)";
    const fs::path compare = fs::path(TVX_SOURCE_DIR) / "tests/platform/host/dxf/compare_dxf.py";
    const fs::path dir =
        fs::temp_directory_path() / ("tvx_real_corpus_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.path().extension() == ".dxf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::vector<std::string> warnings;
        auto db = readDxfFile(file, &warnings);
        EXPECT_TRUE(db) << db.error().message;
        if (!db)
            continue;
        const fs::path saved = dir / file.filename();
        ASSERT_TRUE(writeDxfFile(**db, saved));

        auto again = readDxfFile(saved);
        EXPECT_TRUE(again) << again.error().message;
        if (!again)
            continue;
        // Saved again beside the first save: files it names (images) are named from the same
        // folder, so the two files are the same byte for byte.
        const fs::path savedAgain = dir / (file.stem().string() + ".again.dxf");
        ASSERT_TRUE(writeDxfFile(**again, savedAgain));
        if (*readWholeFile(savedAgain) != *readWholeFile(saved))
            ADD_FAILURE() << "the second save differs from the first: " << savedAgain;

        const tvxtest::PythonRun compared =
            tvxtest::runPythonChecker(compare, {file.string(), saved.string()});
        EXPECT_EQ(compared.exitCode, 0) << compared.output;
        const tvxtest::PythonRun checked = tvxtest::checkDxf({saved.string()});
        EXPECT_EQ(checked.exitCode, 0) << checked.output;
    }
    // The saved files stay for a look when something failed.
    if (HasFailure())
        std::printf("saved drawings kept in %s\n", dir.c_str());
    else
        fs::remove_all(dir);
}

} // namespace
} // namespace host::dxf
