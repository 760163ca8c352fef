// The IFC import of the example house with many more storeys aggregated into its building, as a
// user runs it: cadhost on a fresh home, the import page's button, the file chosen, the room data
// mapped. A third of the storeys stand at the ground floor's height (one storey with it), a third
// above the house's top (left out of the table), a third beyond a building's reach (refused);
// each is said in the report. 3,000 to 100,000 storeys (about 10 MB); every run is one whole
// process. The last benchmark gives the growth exponent of the time over the storeys (the slope
// of log time over log storeys): 1 is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// The wall time of each size run, for the growth exponent.
std::map<int, double>& storeyTimes()
{
    static std::map<int, double> times;
    return times;
}

// The example house with `storeys` more storeys aggregated into its building.
std::string ifcStoreysBenchFile(int storeys)
{
    std::ifstream in(std::string(TVX_SOURCE_DIR) + "/examples/haus.ifc", std::ios::binary);
    std::stringstream house;
    house << in.rdbuf();
    std::string text = house.str();
    const std::size_t end = text.find("ENDSEC;", text.find("DATA;"));
    if (end == std::string::npos)
        return {};
    std::string extra;
    std::string list;
    const int third = std::max(1, storeys / 3);
    char line[200];
    for (int k = 0; k < storeys; ++k) {
        const int kind = k / third;
        const double elevation = kind == 0   ? 0.0
                                 : kind == 1 ? 6000.0 + (k % third) * 10.0
                                             : 1.0e12 + (k % third);
        std::snprintf(line, sizeof line,
                      "#%d=IFCBUILDINGSTOREY('%022d',#2,'Geschoss %d',$,$,$,$,$,.ELEMENT.,%.1f);\n",
                      1000000 + k, k, k, elevation);
        extra += line;
        list += (k ? ",#" : "#") + std::to_string(1000000 + k);
    }
    extra += "#999999=IFCRELAGGREGATES('0nG1d2Ft5EJgR2y8NG8gNx',#2,$,$,#32,(" + list + "));\n";
    text.insert(end, extra);
    return text;
}

// Runs cadhost on the script with HOME in `folder`; its wall time, nothing when it failed.
bool runCadhost(const fs::path& folder, const fs::path& script, double& seconds, long& peakKb)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
            entry.rfind("TVX_", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("HOME=" + (folder / "home").string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{std::string(TVX_STAGE_DIR) + "/cadhost", "--quiet", "-o",
                                  (folder / "current.dxf").string(), script.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKb = usage.ru_maxrss;
    return true;
}

void BM_IfcImportStoreys(benchmark::State& state)
{
    const int storeys = static_cast<int>(state.range(0));
    const fs::path folder =
        fs::temp_directory_path() / ("tvx_ifc_storeys_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "home");
    const fs::path file = folder / "haus-storeys.ifc";
    const std::string text = ifcStoreysBenchFile(storeys);
    std::ofstream(file, std::ios::binary) << text;
    const fs::path script = folder / "import.scr";
    std::ofstream(script) << "#desktop press IFCImport\n#dialog CDlgIFCImport | Datei="
                          << file.string()
                          << " | OK\n#dialog CDlgRoomDataMapping | OK\n"
                             "#dialog CDlgIfcImportSuccessful | Nein\n";
    long peakKb = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!runCadhost(folder, script, seconds, peakKb) ||
            !fs::exists(folder / "haus-storeys.dxf")) {
            state.SkipWithError("the import failed");
            break;
        }
        state.SetIterationTime(seconds);
        storeyTimes()[storeys] = seconds;
    }
    state.counters["storeys"] = storeys;
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024;
    fs::remove_all(folder);
}
BENCHMARK(BM_IfcImportStoreys)
    ->ArgName("storeys")
    ->Arg(3'000)
    ->Arg(6'000)
    ->Arg(12'000)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The slope of log time over log storeys of the runs above (least squares): 1 grows linearly,
// 2 with the square.
void BM_IfcImportStoreysGrowth(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const std::map<int, double>& times = storeyTimes();
    if (times.size() < 2) {
        state.SkipWithError("fewer than two sizes ran");
        return;
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [n, seconds] : times) {
        const double x = std::log(static_cast<double>(n));
        const double y = std::log(std::max(seconds, 1e-9));
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double count = static_cast<double>(times.size());
    state.counters["growth_exponent"] = (count * sxy - sx * sy) / (count * sxx - sx * sx);
}
BENCHMARK(BM_IfcImportStoreysGrowth)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
