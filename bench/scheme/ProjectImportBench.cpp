// A heating project of N radiators taken over into a heating scheme, as the scheme service does:
// one riser, one storey, flats of ten rooms with one radiator surface each. Only the import is
// timed; it must grow linearly with the radiators, so the time per radiator is reported.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "platform/basekit/CNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string projectText(int radiators)
{
    std::string text = "<PROJEKT>\nVERSION=9\n<GEBAEUDE>\n<RootWarm>\nGD=70:50\n<STRANG>\n"
                       "ProEl=1:1::A\n</STRANG>\n</RootWarm>\n<BAUABSCHNITT>\n<GESCHOSS>\n"
                       "ProEl=0:10:x:EG\nGD=2.8\n";
    for (int i = 0; i < radiators; ++i) {
        if (i % 10 == 0)
            text += (i > 0 ? "</WOHNUNG>\n" : "") + std::string("<WOHNUNG>\nProEl=W:") +
                    std::to_string(i / 10) + "\n";
        text += "<RAUM>\nProEl=1:0:0:Raum\n<HEIZFLAECHE>\nProEl=HK:" + std::to_string(i + 1) +
                "\nGD=0:0:1:1:600:1000\n</HEIZFLAECHE>\n</RAUM>\n";
    }
    if (radiators > 0)
        text += "</WOHNUNG>\n";
    return text + "</GESCHOSS>\n</BAUABSCHNITT>\n</GEBAEUDE>\n</PROJEKT>\n";
}

void importProject(benchmark::State& state)
{
    const int radiators = static_cast<int>(state.range(0));
    std::unique_ptr<basekit::CNode> tree(
        basekit::CNode::ReadFromString(CString(projectText(radiators).c_str())));
    if (!tree) {
        state.SkipWithError("the project text does not read");
        return;
    }
    for (auto _ : state) {
        CSgFiler document;
        document.newScheme(CSgFiler::kHeating);
        if (!buildSchemeFromBuilding(document, *tree)) {
            state.SkipWithError("the project was refused");
            return;
        }
        benchmark::DoNotOptimize(document.getStoreyCount());
    }
    state.counters["per_radiator"] = benchmark::Counter(
        static_cast<double>(radiators),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(importProject)->Arg(2500)->Arg(22500)->Arg(90000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
