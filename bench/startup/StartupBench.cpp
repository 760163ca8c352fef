// Start-up of cadhost as a user starts it: a fresh home and temporary folder, an empty script, the
// bare host and the host with the suite. Each iteration is one whole process; its wall time is the
// benchmark's time and its processor time (user and system, as the kernel accounts it) a counter.
#include "bench/BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// cadhost started as a new user starts it, with or without the suite, in a folder of its own
// that goes with the object.
class CadhostLaunch {
public:
    explicit CadhostLaunch(bool withSuite)
        : m_folder(fs::temp_directory_path() /
                   ("tvx_startup_" + std::to_string(::getpid()) + (withSuite ? "_suite" : "")))
    {
        fs::create_directories(m_folder / "home");
        // A temporary folder of its own as well: the host clears old logs from it at each
        // start, and a shared one holds those of every other program run on the machine.
        fs::create_directories(m_folder / "tmp");
        const fs::path script = m_folder / "empty.scr";
        std::ofstream(script) << "\n";
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
                entry.rfind("TVX_", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
                m_env.push_back(entry);
        }
        m_env.push_back("HOME=" + (m_folder / "home").string());
        m_env.push_back("TMPDIR=" + (m_folder / "tmp").string());
        for (std::string& e : m_env)
            m_envp.push_back(e.data());
        m_envp.push_back(nullptr);
        m_args = {TVX_CADHOST, "--quiet"};
        if (!withSuite)
            m_args.emplace_back("--no-suite");
        m_args.push_back(script.string());
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0);
    }
    ~CadhostLaunch()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        fs::remove_all(m_folder);
    }
    CadhostLaunch(const CadhostLaunch&) = delete;
    CadhostLaunch& operator=(const CadhostLaunch&) = delete;

    // One start and end: false when cadhost did not start or failed. Wall seconds, processor
    // seconds (user and system, as the kernel accounts them) and the peak resident kilobytes.
    bool run(double& wall, double& cpu, long& peakKilobytes)
    {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, m_argv[0], &m_actions, nullptr, m_argv.data(), m_envp.data()) != 0)
            return false;
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return false;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        peakKilobytes = usage.ru_maxrss;
        return true;
    }

private:
    fs::path m_folder;
    std::vector<std::string> m_env;
    std::vector<char*> m_envp;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    posix_spawn_file_actions_t m_actions{};
};

void startCadhost(benchmark::State& state, bool withSuite)
{
    CadhostLaunch launch(withSuite);
    double cpu = 0;
    long peakKilobytes = 0;
    for (auto _ : state) {
        double wall = 0, runCpu = 0;
        long peak = 0;
        if (!launch.run(wall, runCpu, peak)) {
            state.SkipWithError("cadhost failed");
            break;
        }
        state.SetIterationTime(wall);
        cpu += runCpu;
        peakKilobytes = std::max(peakKilobytes, peak);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = static_cast<double>(peakKilobytes) / 1024;
}

void BM_StartBareHost(benchmark::State& state)
{
    startCadhost(state, false);
}
void BM_StartWithSuite(benchmark::State& state)
{
    startCadhost(state, true);
}

BENCHMARK(BM_StartBareHost)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartWithSuite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The rows of the bench runner's table: the two starts in turn, 15 pairs, the medians of their
// wall times and the median of the ratios pair by pair, which holds when the machine's speed
// drifts.
void startupTable()
{
    CadhostLaunch bare(false), suite(true);
    std::vector<double> bareWall, suiteWall, ratios;
    double wall = 0, cpu = 0;
    long peak = 0;
    (void)bare.run(wall, cpu, peak); // the files in the page cache, as at a user's second start
    (void)suite.run(wall, cpu, peak);
    for (int pair = 0; pair < 15; ++pair) {
        double a = 0, b = 0;
        if (!suite.run(a, cpu, peak) || !bare.run(b, cpu, peak))
            break;
        suiteWall.push_back(a);
        bareWall.push_back(b);
        ratios.push_back(a / b);
    }
    const double ratio = median(ratios);
    benchTableRow("Start-up with the suite against the bare host (wall)", median(suiteWall) * 1e3,
                  median(bareWall) * 1e3, "ms", ratio, "<= 1.5x", ratio > 0 && ratio <= 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--table") {
        startupTable();
        return 0;
    }
    return runBenchmarks(argc, argv);
}
