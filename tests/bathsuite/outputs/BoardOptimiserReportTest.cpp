// The fitting stage of the board optimiser on published two-dimensional cutting instances
// (Beasley's gcut, Christofides and Whitlock's cgcut), each piece set fitted with the instance's
// stock as the board. A report of the first board's used area against the known optimum of one
// stock sheet, and of the boards against the area bound, not an acceptance test: the fitting is
// a first-fit heuristic that may turn parts, the instances ask for the most valuable single
// sheet without turning (for cgcut a value of the pieces, not their area). Skipped when the
// files are not there.
#include "bathsuite/outputs/BoardOptimiser.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kBoardReportFolder = tvxtest::testdataDir() / "cutting" / "2d";

struct BoardReportInstance {
    std::string name;
    unsigned length = 0;
    unsigned width = 0;
    std::vector<bathsuite::outputs::tPlatte> parts;
};

// gcut: m; stock L W; per piece l w value. cgcut: m; stock L W; per piece l w count value.
bool boardReportRead(const std::filesystem::path& file, bool counted, BoardReportInstance& out)
{
    std::ifstream in(file);
    int m = 0;
    if (!(in >> m >> out.length >> out.width) || m <= 0)
        return false;
    for (int i = 0; i < m; ++i) {
        int l = 0;
        int w = 0;
        int count = 1;
        long long value = 0;
        if (!(in >> l >> w))
            return false;
        if (counted && !(in >> count))
            return false;
        if (!(in >> value))
            return false;
        for (int k = 0; k < count; ++k) {
            bathsuite::outputs::tPlatte part;
            part.piece = i;
            part.width = l;
            part.height = w;
            out.parts.push_back(part);
        }
    }
    out.name = file.stem().string();
    return true;
}

} // namespace

TEST(BoardOptimiserReport, FittingStageOnPublishedCuttingInstances)
{
    if (!std::filesystem::exists(kBoardReportFolder))
        GTEST_SKIP() << "no cutting instances at " << kBoardReportFolder;
    const std::map<std::string, long long> optimum = {
        {"gcut1", 56460},  {"gcut2", 60536},  {"gcut3", 61036}, {"gcut4", 61698},
        {"gcut5", 246000}, {"gcut9", 971100}, {"cgcut1", 244}};
    std::vector<std::pair<std::string, bool>> files;
    for (int i = 1; i <= 13; ++i)
        files.emplace_back("gcut" + std::to_string(i), false);
    for (int i = 1; i <= 3; ++i)
        files.emplace_back("cgcut" + std::to_string(i), true);
    int read = 0;
    std::printf("%-8s %6s %10s %10s %7s %6s %6s\n", "instance", "parts", "first", "optimum",
                "ratio", "boards", "bound");
    for (const auto& [name, counted] : files) {
        BoardReportInstance instance;
        if (!boardReportRead(kBoardReportFolder / (name + ".txt"), counted, instance)) {
            tvxtest::reportPartialRun(name + ".txt of " + kBoardReportFolder.string() +
                                      " cannot be read: left out");
            continue;
        }
        ++read;
        std::vector<bathsuite::outputs::tGrundPlatte> boards;
        bathsuite::outputs::CMinPlattenVerschnitt optimiser(instance.length, instance.width, false);
        optimiser.fit(instance.parts, boards);
        long long total = 0;
        for (const auto& p : instance.parts)
            total += static_cast<long long>(p.width) * p.height;
        const long long sheet = static_cast<long long>(instance.length) * instance.width;
        const long long bound = (total + sheet - 1) / sheet;
        long long first = 0;
        std::size_t placed = 0;
        for (const auto& board : boards) {
            placed += board.parts.size();
            // Every part lies on its board.
            for (const auto& p : board.parts) {
                EXPECT_GE(p.onBoard.left, 0) << instance.name;
                EXPECT_GE(p.onBoard.top, 0) << instance.name;
                EXPECT_LE(p.onBoard.right, static_cast<int>(instance.length)) << instance.name;
                EXPECT_LE(p.onBoard.bottom, static_cast<int>(instance.width)) << instance.name;
            }
        }
        if (!boards.empty())
            for (const auto& p : boards.front().parts)
                first += static_cast<long long>(p.width) * p.height;
        EXPECT_EQ(placed, instance.parts.size()) << instance.name;
        EXPECT_GE(static_cast<long long>(boards.size()), bound) << instance.name;
        const auto known = optimum.find(instance.name);
        if (known != optimum.end())
            std::printf("%-8s %6zu %10lld %10lld %7.3f %6zu %6lld\n", instance.name.c_str(),
                        instance.parts.size(), first, known->second,
                        static_cast<double>(first) / known->second, boards.size(), bound);
        else
            std::printf("%-8s %6zu %10lld %10s %7s %6zu %6lld\n", instance.name.c_str(),
                        instance.parts.size(), first, "-", "-", boards.size(), bound);
    }
    EXPECT_GT(read, 0);
}
