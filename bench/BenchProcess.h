// What the benchmarks that run steps in processes of their own share: the figures a step prints,
// this process's processor time and peak memory, and the rows of the bench runner's table.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <time.h>

// The processor time of this process so far (all threads, user and system): on a busy machine
// it shows the work done where the wall time also counts the waiting for a processor.
inline double benchCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The peak resident memory of this process so far, in MB: the kernel's high-water mark, which
// (unlike getrusage) starts anew in a fresh program.
inline double benchPeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The slope of log(seconds) over log(size), least squares over the pairs (size, seconds) whose
// time is positive: linear cost gives 1. NaN with fewer than two such pairs.
inline double benchGrowthExponent(const std::vector<std::pair<double, double>>& sizeSeconds)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const auto& [size, seconds] : sizeSeconds) {
        if (!(seconds > 0) || !(size > 0))
            continue;
        const double x = std::log(size);
        const double y = std::log(seconds);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
        ++n;
    }
    if (n < 2)
        return NAN;
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Runs a command and returns the numbers of its last output line; empty when it failed.
inline std::vector<double> benchFiguresOf(const std::string& command)
{
    std::vector<double> figures;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return figures;
    char line[512];
    std::string last;
    while (std::fgets(line, sizeof line, pipe))
        last = line;
    if (::pclose(pipe) != 0)
        return {};
    const char* p = last.c_str();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        figures.push_back(v);
        p = end;
    }
    return figures;
}

// A row of the bench runner's table (bench/run.sh gathers the lines that begin with "table"):
// what, our figure, the anchor's (0: none, or `missing` when it says why), the unit, the ratio
// (0: none), the goal and whether it is met; tab-separated.
inline void benchTableRow(const std::string& what, double ours, double anchor, const char* unit,
                          double ratio, const std::string& goal, bool met, const char* missing = "")
{
    std::printf("table\t%s\t", what.c_str());
    if (ours > 0)
        std::printf("%.3g %s", ours, unit);
    else
        std::printf("failed");
    std::printf("\t");
    if (anchor > 0)
        std::printf("%.3g %s", anchor, unit);
    else
        std::printf("%s", missing);
    std::printf("\t");
    if (ratio > 0)
        std::printf("%.3g", ratio);
    std::printf("\t%s\t%s\n", goal.c_str(), met ? "met" : "not met");
    std::fflush(stdout);
}

// The program's Google Benchmarks, as BENCHMARK_MAIN runs them.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
