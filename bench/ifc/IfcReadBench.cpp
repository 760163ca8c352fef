// Reading an IFC file into entities, indexing it and scanning its structure: throughput on the
// shared corpus and on generated files of 10,000 to 1,000,000 entities, which should be linear.
#include "housedesk/ifc/CIfcImporter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A project with one storey holding `walls` walls, each with a placement, a property relation
// and a string that carries blanks and a semicolon.
std::string makeIfcBenchFile(int entities)
{
    std::ostringstream out;
    out << "ISO-10303-21;\nHEADER;\nFILE_NAME('bench','');\nENDSEC;\nDATA;\n"
           "#1=IFCPROJECT('p',$,'P',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
           "#3=IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);\n#4=IFCSITE('s');\n"
           "#5=IFCBUILDING('b',$,'B',$,$,$,$,$,.ELEMENT.,$,$,$);\n"
           "#6=IFCBUILDINGSTOREY('g',$,'G00',$,$,$,$,$,.ELEMENT.,0.);\n"
           "#7=IFCRELAGGREGATES('r',$,$,$,#1,(#4));\n#8=IFCRELAGGREGATES('r',$,$,$,#4,(#5));\n"
           "#9=IFCRELAGGREGATES('r',$,$,$,#5,(#6));\n";
    const int walls = (entities - 10) / 3;
    for (int i = 0; i < walls; ++i) {
        const int id = 100 + 3 * i;
        out << '#' << id << "=IFCWALLSTANDARDCASE('w" << i << "',$,'Wand " << i << "; Nord',$,$,#"
            << id + 1 << ",$,$);\n#" << id + 1 << "=IFCCARTESIANPOINT((" << i
            << ".5,-2.E-3,0.));\n#" << id + 2 << "=IFCRELDEFINESBYPROPERTIES('r',$,$,$,(#" << id
            << "),#" << id + 1 << ");\n";
    }
    out << "#10=IFCRELCONTAINEDINSPATIALSTRUCTURE('c',$,$,$,(";
    for (int i = 0; i < walls; ++i)
        out << (i ? ",#" : "#") << 100 + 3 * i;
    out << "),#6);\nENDSEC;\nEND-ISO-10303-21;\n";
    return out.str();
}

void runIfcBench(benchmark::State& state, const std::string& text)
{
    // One import before the timing: the first run of a large file pays the system for fresh
    // memory pages (tens of megabytes at a million entities), which later imports in the same
    // session reuse; without it a size measured once is compared with sizes measured warm.
    // Blocks past the allocator's largest mapping threshold (32 MB with glibc) go back to the
    // system at every free, so at a million entities each import pays its fresh pages all the
    // same; GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=
    // 4294967295 keeps them and shows the read itself.
    {
        housedesk::ifc::CIfcImporter warmUp;
        std::string message;
        benchmark::DoNotOptimize(warmUp.loadText(text, message) && warmUp.scanStructure());
    }
    for (auto _ : state) {
        housedesk::ifc::CIfcImporter importer;
        std::string message;
        const bool ok = importer.loadText(text, message) && importer.scanStructure();
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("file not read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_IfcGenerated(benchmark::State& state)
{
    const auto text = makeIfcBenchFile(static_cast<int>(state.range(0)));
    runIfcBench(state, text);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IfcGenerated)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same files with every entity's first twelve arguments read, each as a value and as a list,
// as the import's stages read the entities they take.
void BM_IfcGeneratedArguments(benchmark::State& state)
{
    const auto text = makeIfcBenchFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        housedesk::ifc::CIfcImporter importer;
        std::string message;
        if (!importer.loadText(text, message)) {
            state.SkipWithError("file not read");
            break;
        }
        std::string value;
        std::vector<std::string> items;
        std::size_t read = 0;
        for (const auto& entity : importer.entities())
            for (int n = 1; n <= 12; ++n) {
                read += importer.reader().getArgument(value, entity, n) ? 1 : 0;
                read +=
                    static_cast<std::size_t>(importer.reader().getArgumentList(items, entity, n));
            }
        benchmark::DoNotOptimize(read);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IfcGeneratedArguments)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void registerIfcCorpusBenches()
{
    const std::filesystem::path folder = std::filesystem::path(TVX_TESTDATA_DIR) / "ifc";
    if (!std::filesystem::is_directory(folder))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".ifc")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        benchmark::RegisterBenchmark(
            ("BM_IfcCorpus/" + entry.path().filename().string()).c_str(),
            [text = buffer.str()](benchmark::State& state) { runIfcBench(state, text); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerIfcCorpusBenches();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
