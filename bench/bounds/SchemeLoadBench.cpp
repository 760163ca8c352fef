// Scheme files loaded through the scheme document, as the scheme generator's "Laden..." and the
// drawing's stored scheme read them: files of 2,500 to 40,000 symbols on one strand side (20,000:
// about 2.6 MB) for the growth exponent (linear cost gives 1), the 200 storeys of the bound,
// files of 100,000 to 400,000 storeys (400,000: 20 MB) refused, and the largest scheme the
// bounds allow (200 storeys of 500 strands, a symbol in each cell) read, twice its storeys
// refused. Processor seconds.
//
//   scheme_load_bench            every figure
//   scheme_load_bench --table    the bench runner's rows
#include "bench/BenchProcess.h"

#include "plantools/SchemeGenerator/CSgFiler.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The file of `symbols` washbasins on the right side of one strand in one storey.
void writeSymbolsFile(const fs::path& file, int symbols)
{
    std::ofstream out(file, std::ios::binary);
    out << "<Root>\n\tNetType=0\n\tVersion=3\n\t<Storey>\n\t\tHeight=3000\n\t\t<Strang>\n\t\t\t<R>"
           "\n";
    for (int i = 0; i < symbols; ++i)
        out << "\t\t\t\t<" << i
            << ">\n\t\t\t\t\tBlockName=S_Waschtisch\n\t\t\t\t\tConnMode=1\n\t\t\t\t\t<Section0>\n"
               "\t\t\t\t\t\tLength=1.25\n\t\t\t\t\t</Section0>\n\t\t\t\t\tPin="
            << i + 1 << "\n\t\t\t\t</" << i << ">\n";
    out << "\t\t\t</R>\n\t\t</Strang>\n\t</Storey>\n\t<StrangData>\n\t\tName=Strang 1\n"
           "\t</StrangData>\n\t<Settings>\n\t\tSymbolDist=0.3\n\t</Settings>\n</Root>\n";
}

// The file of `storeys` storeys and no strand.
void writeStoreysFile(const fs::path& file, int storeys)
{
    std::ofstream out(file, std::ios::binary);
    out << "<Root>\n\tNetType=0\n\tVersion=3\n";
    for (int i = 0; i < storeys; ++i)
        out << "\t<Storey>\n\t\tName=G" << i << "\n\t\tHeight=3000\n\t</Storey>\n";
    out << "</Root>\n";
}

// The file of `storeys` storeys of as many strands as a scheme may have, a washbasin in each
// cell: at the bound of storeys the largest scheme the bounds let a file hold. Its goals are those
// the fuzz harness sets any one run (10 s, 1 GB): a cell with its sides and symbol takes some
// kilobytes, so this load is far from free.
void writeGridFile(const fs::path& file, int storeys)
{
    std::ofstream out(file, std::ios::binary);
    out << "<Root>\n\tNetType=0\n\tVersion=3\n";
    for (int i = 0; i < storeys; ++i) {
        out << "\t<Storey>\n\t\tName=G" << i << "\n\t\tHeight=3000\n";
        for (int j = 0; j < CSgFiler::kMostStrands; ++j)
            out << "\t\t<Strang>\n\t\t\t<R>\n\t\t\t\t<0>\n\t\t\t\t\tBlockName=S_Waschtisch\n"
                   "\t\t\t\t</0>\n\t\t\t</R>\n\t\t</Strang>\n";
        out << "\t</Storey>\n";
    }
    for (int j = 0; j < CSgFiler::kMostStrands; ++j)
        out << "\t<StrangData>\n\t\tName=Strang " << j + 1 << "\n\t</StrangData>\n";
    out << "</Root>\n";
}

// Loads the file in this process: "seconds read peak-MB" as the last line.
int loadOne(const char* path)
{
    CSgFiler document;
    const double start = benchCpuSeconds();
    const bool read = document.loadFromFile(CString(path), CSgFiler::kSanitary) != 0;
    const double seconds = benchCpuSeconds() - start;
    std::printf("\n%.6f %d %.1f\n", seconds, read ? 1 : 0, benchPeakMegabytes());
    return 0;
}

struct Load {
    double megabytes = 0;
    double seconds = -1;
    bool read = false;
    double peak = 0;
};

// Writes the file and loads it in a process of its own.
Load loadFile(const char* self, void (*write)(const fs::path&, int), int size)
{
    const fs::path file =
        fs::temp_directory_path() / ("tvx-bounds-bench-" + std::to_string(::getpid()) + ".scheme");
    write(file, size);
    Load load;
    load.megabytes = static_cast<double>(fs::file_size(file)) / (1 << 20);
    const std::vector<double> f =
        benchFiguresOf("'" + std::string(self) + "' --load '" + file.string() + "'");
    if (f.size() == 3) {
        load.seconds = f[0];
        load.read = f[1] != 0;
        load.peak = f[2];
    }
    fs::remove(file);
    return load;
}

const std::vector<int> kSymbols{2500, 5000, 10000, 20000, 40000};
const std::vector<int> kStoreys{100000, 200000, 400000};

void table(const char* self)
{
    std::vector<std::pair<double, double>> points;
    double twenty = 0;
    for (const int n : kSymbols) {
        const Load load = loadFile(self, writeSymbolsFile, n);
        if (load.read)
            points.emplace_back(n, load.seconds);
        if (n == 20000)
            twenty = load.read ? load.seconds : 0;
    }
    const double exponent = benchGrowthExponent(points);
    benchTableRow("scheme file of 20,000 symbols on one side (2.6 MB) loaded", twenty, 0, "s", 0,
                  "< 2 s", twenty > 0 && twenty < 2.0);
    benchTableRow("scheme file load, growth exponent over 2,500 to 40,000 symbols",
                  std::isfinite(exponent) ? exponent : 0, 0, "", 0, "<= 1.1",
                  std::isfinite(exponent) && exponent <= 1.1);
    const Load highest = loadFile(self, writeStoreysFile, CSgFiler::kMostStoreys);
    benchTableRow("scheme file of 200 storeys (the bound) loaded",
                  highest.read ? highest.seconds : 0, 0, "s", 0, "< 0.1 s",
                  highest.read && highest.seconds < 0.1);
    const Load grid = loadFile(self, writeGridFile, CSgFiler::kMostStoreys);
    benchTableRow("largest scheme the bounds allow, 200 storeys x 500 strands, loaded",
                  grid.read ? grid.seconds : 0, 0, "s", 0, "< 10 s",
                  grid.read && grid.seconds < 10.0);
    benchTableRow("largest scheme the bounds allow: peak memory", grid.read ? grid.peak : 0, 0,
                  "MB", 0, "< 1000 MB", grid.read && grid.peak < 1000);
    const Load twice = loadFile(self, writeGridFile, 2 * CSgFiler::kMostStoreys);
    benchTableRow("twice that, 400 storeys x 500 strands, refused",
                  twice.read ? 0 : twice.seconds + 1e-9, 0, "s", 0, "< 4 s",
                  !twice.read && twice.seconds < 4.0);
    const Load tall = loadFile(self, writeStoreysFile, 400000);
    benchTableRow("scheme file of 400,000 storeys (20 MB) refused",
                  tall.read ? 0 : tall.seconds + 1e-9, 0, "s", 0, "< 5 s",
                  !tall.read && tall.seconds < 5.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--load")
        return loadOne(argv[2]);
    if (argc > 1 && std::string(argv[1]) == "--table") {
        table(argv[0]);
        return 0;
    }
    std::printf("scheme files loaded, each in a process of its own (processor seconds)\n"
                "%10s %10s %10s %12s %10s\n",
                "symbols", "file MB", "seconds", "us/symbol", "peak MB");
    std::vector<std::pair<double, double>> points;
    for (const int n : kSymbols) {
        const Load load = loadFile(argv[0], writeSymbolsFile, n);
        std::printf("%10d %10.2f %10.3f %12.2f %10.1f%s\n", n, load.megabytes, load.seconds,
                    1e6 * load.seconds / n, load.peak, load.read ? "" : "  refused");
        if (load.read)
            points.emplace_back(n, load.seconds);
    }
    std::printf("growth exponent: %.2f (goal <= 1.10)\n", benchGrowthExponent(points));
    std::printf("\n%10s %10s %10s %10s\n", "storeys", "file MB", "seconds", "peak MB");
    std::vector<int> storeys{CSgFiler::kMostStoreys};
    storeys.insert(storeys.end(), kStoreys.begin(), kStoreys.end());
    std::vector<std::pair<double, double>> refused;
    for (const int n : storeys) {
        const Load load = loadFile(argv[0], writeStoreysFile, n);
        std::printf("%10d %10.2f %10.4f %10.1f%s\n", n, load.megabytes, load.seconds, load.peak,
                    load.read ? "  read" : "  refused");
        if (!load.read)
            refused.emplace_back(n, load.seconds);
    }
    std::printf("growth exponent of the refusals: %.2f\n", benchGrowthExponent(refused));
    std::printf("\n%10s %10s %10s %10s %10s\n", "storeys", "strands", "file MB", "seconds",
                "peak MB");
    for (const int n :
         {CSgFiler::kMostStoreys / 2, CSgFiler::kMostStoreys, 2 * CSgFiler::kMostStoreys}) {
        const Load load = loadFile(argv[0], writeGridFile, n);
        std::printf("%10d %10d %10.2f %10.3f %10.1f%s\n", n, CSgFiler::kMostStrands, load.megabytes,
                    load.seconds, load.peak, load.read ? "  read" : "  refused");
    }
    return 0;
}
