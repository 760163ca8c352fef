// Start-up of cadhost as a user starts it: a fresh home and temporary folder, an empty script, the
// bare host and the host with the suite. Each iteration is one whole process; its wall time is the
// benchmark's time and its processor time (user and system, as the kernel accounts it) a counter.
#include <benchmark/benchmark.h>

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

void startCadhost(benchmark::State& state, bool withSuite)
{
    const fs::path folder =
        fs::temp_directory_path() / ("tvx_startup_" + std::to_string(::getpid()));
    fs::create_directories(folder / "home");
    // A temporary folder of its own as well: the host clears old logs from it at each start, and
    // a shared one holds those of every other program run on the machine.
    fs::create_directories(folder / "tmp");
    const fs::path script = folder / "empty.scr";
    std::ofstream(script) << "\n";
    const std::string home = "HOME=" + (folder / "home").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
            entry.rfind("TVX_", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(home);
    env.push_back("TMPDIR=" + (folder / "tmp").string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{TVX_CADHOST, "--quiet"};
    if (!withSuite)
        args.emplace_back("--no-suite");
    args.push_back(script.string());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    double cpu = 0;
    long peakKilobytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            state.SkipWithError("cadhost does not start");
            break;
        }
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("cadhost failed");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = static_cast<double>(peakKilobytes) / 1024;
    fs::remove_all(folder);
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

} // namespace

BENCHMARK_MAIN();
