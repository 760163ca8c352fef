// Scheme files loaded through the scheme document, as the scheme generator's "Laden..." and the
// drawing's stored scheme read them: files of 2,500 to 40,000 symbols on one strand side (20,000:
// about 2.6 MB) for the growth exponent (linear cost gives 1), the 200 storeys of the bound, and
// files of 100,000 to 400,000 storeys (400,000: 20 MB) refused. Processor seconds.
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

std::string symbolsFile(int symbols)
{
    std::string text = "<Root>\n\tNetType=0\n\tVersion=3\n\t<Storey>\n\t\tHeight=3000\n"
                       "\t\t<Strang>\n\t\t\t<R>\n";
    for (int i = 0; i < symbols; ++i)
        text += "\t\t\t\t<" + std::to_string(i) +
                ">\n\t\t\t\t\tBlockName=S_Waschtisch\n\t\t\t\t\tConnMode=1\n"
                "\t\t\t\t\tPin=" +
                std::to_string(i + 1) + "\n\t\t\t\t</" + std::to_string(i) + ">\n";
    return text + "\t\t\t</R>\n\t\t</Strang>\n\t</Storey>\n\t<StrangData>\n\t\tName=Strang 1\n"
                  "\t</StrangData>\n\t<Settings>\n\t\tSymbolDist=0.3\n\t</Settings>\n</Root>\n";
}

std::string storeysFile(int storeys)
{
    std::string text = "<Root>\n\tNetType=0\n\tVersion=3\n";
    for (int i = 0; i < storeys; ++i)
        text += "\t<Storey>\n\t\tName=Geschoss " + std::to_string(i) +
                "\n\t\tHeight=3000\n\t\tBodenaufbau=100\n\t</Storey>\n";
    return text + "</Root>\n";
}

struct Load {
    double megabytes = 0;
    double seconds = -1;
    bool read = false;
};

Load loadFile(const std::string& text)
{
    const fs::path file =
        fs::temp_directory_path() / ("tvx-bounds-bench-" + std::to_string(::getpid()) + ".scheme");
    std::ofstream(file, std::ios::binary) << text;
    Load load;
    load.megabytes = static_cast<double>(text.size()) / (1 << 20);
    CSgFiler document;
    const double start = benchCpuSeconds();
    load.read = document.loadFromFile(CString(file.string()), CSgFiler::kSanitary) != 0;
    load.seconds = benchCpuSeconds() - start;
    fs::remove(file);
    return load;
}

const std::vector<int> kSymbols{2500, 5000, 10000, 20000, 40000};
const std::vector<int> kStoreys{100000, 200000, 400000};

void table()
{
    std::vector<std::pair<double, double>> points;
    double twenty = 0;
    for (const int n : kSymbols) {
        const Load load = loadFile(symbolsFile(n));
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
    const Load highest = loadFile(storeysFile(CSgFiler::kMostStoreys));
    benchTableRow("scheme file of 200 storeys (the bound) loaded",
                  highest.read ? highest.seconds : 0, 0, "s", 0, "< 0.1 s",
                  highest.read && highest.seconds < 0.1);
    const Load tall = loadFile(storeysFile(400000));
    benchTableRow("scheme file of 400,000 storeys (20 MB) refused",
                  tall.read ? 0 : tall.seconds + 1e-9, 0, "s", 0, "< 5 s",
                  !tall.read && tall.seconds < 5.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--table") {
        table();
        return 0;
    }
    std::printf("scheme files loaded (processor seconds)\n%10s %10s %10s %12s\n", "symbols", "MB",
                "seconds", "us/symbol");
    std::vector<std::pair<double, double>> points;
    for (const int n : kSymbols) {
        const Load load = loadFile(symbolsFile(n));
        std::printf("%10d %10.2f %10.3f %12.2f%s\n", n, load.megabytes, load.seconds,
                    1e6 * load.seconds / n, load.read ? "" : "  refused");
        if (load.read)
            points.emplace_back(n, load.seconds);
    }
    std::printf("growth exponent: %.2f (goal <= 1.10)\n", benchGrowthExponent(points));
    std::printf("\n%10s %10s %10s\n", "storeys", "MB", "seconds");
    std::vector<int> storeys{CSgFiler::kMostStoreys};
    storeys.insert(storeys.end(), kStoreys.begin(), kStoreys.end());
    std::vector<std::pair<double, double>> refused;
    for (const int n : storeys) {
        const Load load = loadFile(storeysFile(n));
        std::printf("%10d %10.2f %10.4f%s\n", n, load.megabytes, load.seconds,
                    load.read ? "  read" : "  refused");
        if (!load.read)
            refused.emplace_back(n, load.seconds);
    }
    std::printf("growth exponent of the refusals: %.2f\n", benchGrowthExponent(refused));
    return 0;
}
