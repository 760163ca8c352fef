// The rail optimiser on published one-dimensional bin-packing instances (Falkenauer's u120 and
// t60 classes, Wäscher and Gau's hard instances), their items scaled to the 5 m rail. A report
// of rails and waste against the best known solutions, not an acceptance test: first fit
// decreasing is not optimal, and the 1 mm per further cut makes scaled instances a little
// harder still. Skipped when the files are not there.
#include "bathsuite/outputs/SawList.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace bathsuite::outputs;

namespace {

struct RailReportInstance {
    std::string name;
    double capacity = 0;
    int best = 0; // bins of the best known solution, 0 when not given
    std::vector<double> items;
};

const std::filesystem::path kRailReportFolder = tvxtest::testdataDir() / "cutting" / "1d";

// Falkenauer's files: identifier, then "capacity count best", then one size per line. The files
// come with archive headers around them, which are skipped.
std::vector<RailReportInstance> railReportFalkenauer(const std::filesystem::path& file)
{
    std::vector<RailReportInstance> found;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    const std::regex id(R"(^\s*([ut]\d+_\d+)\s*$)");
    std::smatch match;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, match, id))
            continue;
        RailReportInstance instance;
        instance.name = match[1];
        std::getline(in, line);
        std::istringstream head(line);
        int count = 0;
        head >> instance.capacity >> count >> instance.best;
        for (int i = 0; i < count && std::getline(in, line); ++i)
            instance.items.push_back(std::stod(line));
        found.push_back(instance);
    }
    return found;
}

// Wäscher and Gau: 'name', the number of sizes, the capacity, then "size count" pairs.
std::vector<RailReportInstance> railReportWaescher(const std::filesystem::path& file)
{
    std::vector<RailReportInstance> found;
    std::ifstream in(file, std::ios::binary);
    std::string name;
    while (in >> name) {
        RailReportInstance instance;
        instance.name = name.substr(1, name.size() - 2);
        int sizes = 0;
        in >> sizes >> instance.capacity;
        for (int i = 0; i < sizes; ++i) {
            double size = 0;
            int count = 0;
            in >> size >> count;
            instance.items.insert(instance.items.end(), static_cast<std::size_t>(count), size);
        }
        if (!in)
            break;
        found.push_back(instance);
    }
    return found;
}

} // namespace

TEST(RailOptimiserReport, PublishedInstancesScaledToTheFiveMetreRail)
{
    const std::filesystem::path falkenauerU = kRailReportFolder / "falkenauer_binpack1.txt";
    const std::filesystem::path falkenauerT = kRailReportFolder / "falkenauer_binpack5.txt";
    const std::filesystem::path waescher = kRailReportFolder / "waescher_WAE_GAU1.BPP";
    if (!std::filesystem::exists(falkenauerU) && !std::filesystem::exists(falkenauerT) &&
        !std::filesystem::exists(waescher))
        GTEST_SKIP() << "no instances in " << kRailReportFolder;

    for (const auto& file :
         {falkenauerU, falkenauerT, waescher, kRailReportFolder / "waescher_WAE_GAU2.BPP"})
        if (!std::filesystem::exists(file))
            tvxtest::reportPartialRun(file.string() + " is absent: its instances are left out");

    // The archives repeat instances: each is run once. Of Falkenauer's, the u120 (or, where the
    // archive lacks it, u250) and t60 classes.
    std::vector<RailReportInstance> instances;
    std::set<std::pair<std::string, std::size_t>> seen;
    auto add = [&](const RailReportInstance& i) {
        if (seen.emplace(i.name, i.items.size()).second)
            instances.push_back(i);
    };
    for (const auto& file : {falkenauerU, falkenauerT})
        for (const RailReportInstance& i : railReportFalkenauer(file))
            if (i.name.rfind("u120_", 0) == 0 || i.name.rfind("u250_", 0) == 0 ||
                i.name.rfind("t60_", 0) == 0)
                add(i);
    for (const auto& file : {waescher, kRailReportFolder / "waescher_WAE_GAU2.BPP"})
        for (const RailReportInstance& i : railReportWaescher(file))
            add(i);
    ASSERT_FALSE(instances.empty());

    std::printf("%-10s %5s %6s %6s %6s %10s\n", "instance", "items", "best", "bound", "rails",
                "waste mm");
    int atBest = 0;
    int withBest = 0;
    for (const RailReportInstance& instance : instances) {
        std::vector<unsigned> lengths;
        double total = 0;
        for (double item : instance.items) {
            lengths.push_back(
                static_cast<unsigned>(std::floor(item * kRailLength / instance.capacity)));
            total += lengths.back();
        }
        CMinStabVerschnitt optimiser;
        std::vector<std::vector<unsigned>> rails;
        ASSERT_TRUE(optimiser.optimize(lengths, rails)) << instance.name;
        const int bound = static_cast<int>(std::ceil(total / kRailLength));
        // Sound whatever the quality: no rail below the lower bound, every piece placed once.
        EXPECT_GE(static_cast<int>(rails.size()), bound) << instance.name;
        std::size_t placed = 0;
        for (const auto& rail : rails)
            placed += rail.size();
        EXPECT_EQ(placed, lengths.size()) << instance.name;
        const double waste = static_cast<double>(rails.size()) * kRailLength - total;
        std::printf("%-10s %5zu %6d %6d %6zu %10.0f\n", instance.name.c_str(), lengths.size(),
                    instance.best, bound, rails.size(), waste);
        if (instance.best > 0) {
            ++withBest;
            atBest += static_cast<int>(rails.size()) == instance.best;
        }
    }
    std::printf("%d of %d instances at the best known number of bins\n", atBest, withBest);
}
