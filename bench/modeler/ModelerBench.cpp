// Stored solids as a drawing keeps them, read back. A box with a notch of one unit near the
// origin and the same far out: the time must not grow with the reach. A damaged record of small
// faces spread across 6e9 units (once a minute of the kernel's face joining under the
// sanitizers) must be refused as fast.
#include "platform/modeler/Modeler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using host::geom::Point3d;
using host::geom::Vector3d;
using modeler::Region;
using modeler::Solid3d;

std::string storedNotchedBox(double x)
{
    const auto notched =
        Region::fromLoops({Point3d(x, 0, 0), Point3d(x + 10, 0, 0), Point3d(x + 10, 10, 0),
                           Point3d(x + 1, 10, 0), Point3d(x + 1, 9, 0), Point3d(x, 9, 0)},
                          {});
    Solid3d prism;
    if (!notched || !prism.extrude(*notched, Vector3d(0, 0, 3)))
        return {};
    return prism.save();
}

void BM_StoredSolidRead(benchmark::State& state)
{
    const std::string data = storedNotchedBox(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        Solid3d back;
        benchmark::DoNotOptimize(back.load(data));
    }
}
BENCHMARK(BM_StoredSolidRead)->Arg(0)->Arg(1000000)->Arg(5000000000)->Unit(benchmark::kMillisecond);

// Faces of a few units, some corners thrown out to billions: refused, quickly.
void BM_StoredSolidOfSmallFacesFarOutRefused(benchmark::State& state)
{
    const std::string data =
        "TVX-POLYHEDRON 1\n"
        "F 2\nL 4\n1 0 0\n0 0 0\n0 10 0\n10 0 0\nL 4\n4 4 0\n2 4 0\n2 4 0\n4 2 0\n"
        "F 1\nL 4\n0 0 3000000000\n10 0 0\n10 0 3\n0 0 3\n"
        "F 2\nL 4\n0 0 3\n10 0 3\n10 10 3\n0 10 3\nL 4\n2 4 3\n4 5 3\n4 2 3\n1 8 3\n"
        "F 1\nL 4\n10 0 0\n10 11 0\n10 10 3\n10 0 3\n"
        "F 1\nL 4\n10 10 0\n0 10 0\n4 10 3\n10 10 3\n"
        "F 1\nL 4\n0 10 0\n0 0 0\n0 4 3\n0 10 3\n"
        "F 1\nL 4\n2 4 0\n4 4 4\n4 4 3\n4 4 3\n"
        "F 1\nL 4\n4 5 0\n4 2 0\n4 2 3\n4 4 3\n"
        "F 1\nL 4\n4 2 0\n2300000000 2 0\n2 2 3\n4 2 6300000000\n"
        "F 1\nL 4\n2 2 0\n2 4 0\n2 4 7\n2 2 3\n";
    for (auto _ : state) {
        Solid3d back;
        benchmark::DoNotOptimize(back.load(data));
    }
}
BENCHMARK(BM_StoredSolidOfSmallFacesFarOutRefused)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
