// The calculation modules' stand-in reading a heating net, as the user has it read: "Berechnen"
// in the scheme converter's dialog, in the host with the suite loaded as bootdeck loads it, on
// generated plans of 10,000 to 300,000 pipes of two shapes that once made the reading quadratic:
//   star   every pipe starts at one point, the pump's outlet, and every thousandth ends at a
//          radiator (points sharing a place);
//   chain  the pipes end to end from the pump to one radiator.
// Each size runs in a process of its own. The processor seconds, the microseconds per pipe, the
// peak memory and the growth exponents (the slope of log time over log pipes; linear cost gives
// 1) are printed plainly.
//
//   net_read_bench [PIPES...]     default: 10000 30000 100000 300000
//   net_read_bench --table        the bench runner's rows
#include "bench/BenchHost.h"
#include "bench/BenchProcess.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

// The plan of `pipes` flow pipes in the working drawing's basement.
class NetPlan {
public:
    NetPlan(host::db::Database& db, int pipes, bool star) : m_db(db)
    {
        const auto name = tvxFrameworkManager::instance().getLayername(
            {"KG", "1", "H", "GR", "ZEICHNEN", "VL"}, true, &m_db);
        m_layer = m_db.findLayer(name ? name->str() : "0");
        block("Pumpe", {-50, 0, 0}, {{"P1", {-100, 0, 0}}, {"P2", {0, 0, 0}}});
        for (int i = 0; i < pipes; ++i) {
            if (star) {
                const double angle = 6.283185307179586 * i / pipes;
                const Point3d end(50000 * std::cos(angle), 50000 * std::sin(angle), 0);
                pipe({0, 0, 0}, end);
                if (i % 1000 == 0)
                    block("HK_0500_1000_100_HGU", end, {{"VLA", end}});
            } else {
                pipe({100.0 * i, 0, 0}, {100.0 * (i + 1), 0, 0});
            }
        }
        if (!star) {
            const Point3d end(100.0 * pipes, 0, 0);
            block("HK_0500_1000_100_HGU", end, {{"VLA", end}});
        }
    }

private:
    void pipe(const Point3d& a, const Point3d& b)
    {
        auto line = std::make_unique<host::db::Line>(a, b);
        line->setDatabaseDefaults(m_db);
        line->setLayer(m_layer);
        (void)m_db.appendToModelSpace(std::move(line));
    }
    void block(const char* name, const Point3d& at,
               const std::vector<std::pair<const char*, Point3d>>& points)
    {
        ObjectId definition = m_db.findBlock(name);
        if (definition.isNull()) {
            host::db::ObjectPtr<host::db::SymbolTable> table(m_db.blockTableId(),
                                                             host::db::OpenMode::ForWrite);
            definition = *table->add(std::make_unique<host::db::BlockTableRecord>(name));
        }
        auto ref = std::make_unique<host::db::BlockReference>(at, definition);
        ref->setDatabaseDefaults(m_db);
        ref->setLayer(m_layer);
        const ObjectId id = *m_db.appendToModelSpace(std::move(ref));
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        for (const auto& [tag, p] : points)
            (void)open->appendAttribute(std::make_unique<host::db::Attribute>(p, "", tag));
    }

    host::db::Database& m_db;
    ObjectId m_layer;
};

double runScript(const std::vector<std::string>& lines)
{
    return benchRunScript(lines, "net_read_bench");
}

// One plan in this process: "Berechnen" on it, and the figures as the last line of the output.
int measureOne(int pipes, bool star)
{
    std::string pattern = (fs::temp_directory_path() / "tvx-net-read-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()) ||
        !startStagedSuite(pattern, std::getenv("TVX_BENCH_ECHO") != nullptr)) {
        std::fprintf(stderr, "the suite did not start\n");
        return 1;
    }
    double seconds = -1.0;
    if (auto document = host::app::documentManager().newDocument()) {
        // A 3D drawing of the heating trade, as the user makes it.
        if (runScript({"(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)", "TvxMedien", "Gewerk", "H"}) >= 0) {
            const NetPlan plan(*(*document)->database(), pipes, star);
            seconds = runScript({"SchemeConverter", "#dialog DlgSchemeConverter | Berechnen",
                                 "#dialog DlgSchemeConverter | Schliessen"});
        }
        (void)host::app::documentManager().closeDocument(*document);
    }
    host::app::moduleManager().unloadAll();
    host::session::stopHost();
    host::app::application().reset();
    fs::remove_all(pattern);
    std::printf("\n%d %.6f %.1f\n", pipes, seconds, benchPeakMegabytes());
    return 0;
}

struct Figures {
    int pipes = 0;
    double seconds = -1.0;
    double megabytes = 0.0;
};

std::vector<Figures> measureAll(const char* self, const std::vector<int>& sizes, bool star)
{
    std::vector<Figures> all;
    for (const int pipes : sizes) {
        std::string commandLine = "'";
        commandLine.append(self)
            .append(star ? "' --star " : "' --chain ")
            .append(std::to_string(pipes));
        const std::vector<double> v = benchFiguresOf(commandLine);
        Figures f;
        f.pipes = pipes;
        if (v.size() == 3) {
            f.seconds = v[1];
            f.megabytes = v[2];
        }
        all.push_back(f);
    }
    return all;
}

double exponent(const std::vector<Figures>& all)
{
    std::vector<std::pair<double, double>> points;
    for (const Figures& f : all)
        points.emplace_back(static_cast<double>(f.pipes), f.seconds);
    return benchGrowthExponent(points);
}

const std::vector<int> kSizes{10000, 30000, 100000, 300000};

void table(const char* self)
{
    for (const bool star : {true, false}) {
        const double e = exponent(measureAll(self, kSizes, star));
        benchTableRow(std::string("Berechnen on ") +
                          (star ? "pipes sharing one point" : "a chain of pipes") +
                          ", growth exponent over 10k to 300k pipes",
                      std::isfinite(e) ? e : 0, 0, "", 0, "<= 1.1", std::isfinite(e) && e <= 1.1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && (std::string(argv[1]) == "--star" || std::string(argv[1]) == "--chain"))
        return measureOne(std::atoi(argv[2]), std::string(argv[1]) == "--star");
    if (argc > 1 && std::string(argv[1]) == "--table") {
        table(argv[0]);
        return 0;
    }
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = kSizes;
    bool failed = false;
    for (const bool star : {true, false}) {
        const std::vector<Figures> all = measureAll(argv[0], sizes, star);
        std::printf("Berechnen on %s (processor seconds)\n",
                    star ? "pipes sharing one point" : "a chain of pipes");
        std::printf("%10s %10s %10s %10s\n", "pipes", "seconds", "us/pipe", "peak MB");
        for (const Figures& f : all) {
            if (f.seconds < 0) {
                std::printf("%10d  failed\n", f.pipes);
                failed = true;
                continue;
            }
            std::printf("%10d %10.3f %10.2f %10.1f\n", f.pipes, f.seconds,
                        1e6 * f.seconds / f.pipes, f.megabytes);
        }
        std::printf("growth exponent: %.2f (goal <= 1.10)\n\n", exponent(all));
    }
    return failed ? 1 : 0;
}
