// N hygiene stations placed with two sensors each onto their own drawn pipes through the hygiene
// assistant's "Zeichnen <" and removed again with "Löschen <", all in one drawing, as a user
// runs it in cadhost on a fresh machine. The time per station must stay flat as N grows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string at(double x, double y)
{
    std::ostringstream text;
    text << x << "," << y;
    return text.str();
}

// Station i stands at (3000 (i mod 40), -2000 (i div 40)) above its three pipes.
std::string stationScript(int stations, bool remove)
{
    std::ostringstream s;
    const auto origin = [](int i) {
        return std::pair<double, double>{(i % 40) * 3000.0, -(i / 40) * 2000.0};
    };
    const char* media[] = {"TWK", "TWW", "TWZ"};
    for (int i = 0; i < stations; ++i) {
        const auto [x, y] = origin(i);
        for (int m = 0; m < 3; ++m)
            s << "-LAYER\nMake\nEG_1_S_GR_ZEICHNEN_" << media[m] << "\n\nLINE\n"
              << at(x - 1000, y - 300 - 100 * m) << "\n"
              << at(x + 1000, y - 300 - 100 * m) << "\n\n";
    }
    s << "HygieneAssistent\nNoFilter\n";
    for (int i = 0; i < stations; ++i) {
        const auto [x, y] = origin(i);
        s << "#dialog Hygiene-Assistent | "
          << (i == 0 ? "Hersteller=Talvo Aquaclar | Auswahl 1=Wandstation | Auswahl 2=DN 20 | "
                       "Sensor 3=0 | Beschriftung=1 | "
                     : "")
          << "Zeichnen <\n"
          << at(x, y) << "\n"
          << at(x - 500, y - 300) << "\n"
          << at(x - 700, y - 300) << "\n"
          << at(x - 700, y - 400) << "\n"
          << at(x - 500, y - 400) << "\n"
          << at(x - 500, y - 500) << "\n";
    }
    for (int i = 0; remove && i < stations; ++i) {
        const auto [x, y] = origin(i);
        s << "#dialog Hygiene-Assistent | Löschen <\n" << at(x + 200, y + 75) << "\n";
    }
    s << "#dialog Hygiene-Assistent | Beenden\n";
    return s.str();
}

void runStations(benchmark::State& state, bool remove)
{
    const int stations = static_cast<int>(state.range(0));
    const fs::path dir =
        fs::temp_directory_path() / ("hygiene_bench_" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        const fs::path script = dir / "stations.scr";
        std::ofstream(script) << stationScript(stations, remove);
        const std::string home = (dir / "home").string();
        const std::string command =
            std::string("'") + TVX_STAGE_DIR + "/cadhost' --quiet --home '" + home +
            "' --config-home '" + home + "/config' --data-home '" + home + "/data' --registry '" +
            (dir / "registry.txt").string() + "' -o '" + (dir / "out.dxf").string() + "' '" +
            script.string() + "' > /dev/null 2>&1";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cadhost failed");
            break;
        }
    }
    fs::remove_all(dir);
    state.counters["per_station"] = benchmark::Counter(
        static_cast<double>(stations),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void placeStations(benchmark::State& state)
{
    runStations(state, false);
}

void placeAndRemoveStations(benchmark::State& state)
{
    runStations(state, true);
}

} // namespace

BENCHMARK(placeStations)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(placeAndRemoveStations)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
