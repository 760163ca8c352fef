// A heating plan on its way to its riser scheme, as a user takes it, on generated plans of 1,000
// to 100,000 consumers: the fittings placed on the drawn pipes (FITTINGS, whose tidy-up merges
// lines along one another), the net calculated with the calculation modules' stand-in the suite
// ships ("Berechnen" in the scheme converter's dialog), the scheme drawing made ("Erstellen"),
// and the fittings run once more over the scheme drawing's lines, whose long risers and ties are
// what the tidy-up must not walk again and again. Each command runs in the host with the suite
// loaded as bootdeck loads it; each size on a drawing of its own. The processor times and their
// growth exponents (the slope of log time over log consumers, fitted over the sizes; linear cost
// gives 1) are printed plainly.
//
//   scheme_fitting_bench [CONSUMERS...]     default: 1000 3000 10000 30000 100000
//   scheme_fitting_bench --table            the bench runner's rows (1,000 to 100,000)
//
// The plan: in the basement (KG) a flow main from the pump with a riser every 4 m; each riser
// climbs through the ground floor (EG) to the upper storey (OG1), where it ends; on each of the
// two storeys a branch runs off it past five consumers, each fed by a short pipe of its own but
// the last (along +y in EG, along -y in OG1). Pipes meet end to end, as the pipe command leaves
// them, for the fittings to join. The converter refuses a net beyond its limits (200,000
// components) with its message: the largest plan is such a net, and its conversion counts as
// refused, not as timed.
#include "bench/BenchHost.h"
#include "bench/BenchProcess.h"

#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/app/EventLoop.h"
#include "platform/host/app/ModuleManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/editor/CommandLine.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/session/HostSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::geom::Point3d;

constexpr int kPerRow = 5;
constexpr int kStoreys = 2; // EG and OG1 above the basement
constexpr double kRiserPitch = 4000.0;
constexpr double kMainZ = -500.0;

// The heating plan of about `consumers` consumers in the working drawing, its pipes on the flow
// layers of their storeys.
class BenchPlan {
public:
    BenchPlan(host::db::Database& db, int consumers) : m_db(db)
    {
        const char* storeys[kStoreys + 1] = {"KG", "EG", "OG1"};
        for (int s = 0; s <= kStoreys; ++s)
            m_vl[s] = layer(storeys[s]);
        defineBlock("Pumpe", {{"P1", {-40, 0, 0}}, {"P2", {40, 0, 0}}}, 40);
        defineBlock("VERBRAUCHER", {{"VL", {0, 0, 0}}, {"RL", {-60, 0, 0}}}, 300);
        const int risers = std::max(1, consumers / (kPerRow * kStoreys));
        insert("Pumpe", {-960, 0, kMainZ}, m_vl[0], {{-1000, 0, kMainZ}, {-920, 0, kMainZ}},
               {"P1", "P2"});
        Point3d from(-920, 0, kMainZ);
        for (int r = 0; r < risers; ++r) {
            const Point3d foot(1000.0 + kRiserPitch * r, 0, kMainZ);
            pipe(from, foot, m_vl[0]);
            riser(foot);
            from = foot;
        }
    }
    std::size_t pipes() const { return m_pipes; }

private:
    // The riser from the main up through the storeys, a row of consumers on each.
    void riser(Point3d from)
    {
        for (int s = 1; s <= kStoreys; ++s) {
            const Point3d branch(from.x, 0, 2750.0 * (s - 1) + 150.0);
            pipe(from, branch, m_vl[0]);
            row(branch, s);
            from = branch;
        }
    }
    // Five consumers 600 apart, each but the last on a pipe of its own: along +y in EG, along
    // -y in OG1, so that a pick in the plan tells the storeys' pipes apart.
    void row(Point3d from, int storey)
    {
        const double side = storey == 1 ? 1.0 : -1.0;
        for (int c = 1; c <= kPerRow; ++c) {
            const Point3d tee(from.x, side * 600.0 * c, from.z);
            pipe(from, tee, m_vl[storey]);
            if (c == kPerRow) {
                consumer(tee, storey);
                return;
            }
            const Point3d at(tee.x + 200, tee.y, tee.z);
            pipe(tee, at, m_vl[storey]);
            consumer(at, storey);
            from = tee;
        }
    }
    void consumer(const Point3d& at, int storey)
    {
        insert("VERBRAUCHER", at, m_vl[storey], {at, {at.x - 60, at.y, at.z}}, {"VL", "RL"});
    }
    ObjectId layer(const char* storey)
    {
        const auto name = tvxFrameworkManager::instance().getLayername(
            {storey, "1", "H", "GR", "ZEICHNEN", "VL"}, true, &m_db);
        return m_db.findLayer(name ? name->str() : "0");
    }
    void defineBlock(const char* name, const std::vector<std::pair<const char*, Point3d>>& points,
                     double size)
    {
        auto record = std::make_unique<host::db::BlockTableRecord>(name);
        host::db::ObjectPtr<host::db::SymbolTable> table(m_db.blockTableId(),
                                                         host::db::OpenMode::ForWrite);
        const ObjectId id = *table->add(std::move(record));
        table.close();
        host::db::ObjectPtr<host::db::BlockTableRecord> block(id, host::db::OpenMode::ForWrite);
        (void)block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(-size, 0, 0), Point3d(size, 0, 0)));
        (void)block->appendEntity(
            std::make_unique<host::db::Line>(Point3d(0, 0, 0), Point3d(0, size, 0)));
        for (const auto& [tag, p] : points) {
            auto definition = std::make_unique<host::db::AttributeDefinition>();
            definition->setTag(tag);
            definition->setPosition(p);
            (void)block->appendEntity(std::move(definition));
        }
    }
    void pipe(const Point3d& a, const Point3d& b, ObjectId layer)
    {
        auto line = std::make_unique<host::db::Line>(a, b);
        line->setDatabaseDefaults(m_db);
        line->setLayer(layer);
        (void)m_db.appendToModelSpace(std::move(line));
        ++m_pipes;
    }
    void insert(const char* name, const Point3d& at, ObjectId layer,
                const std::vector<Point3d>& points, const std::vector<const char*>& tags)
    {
        auto ref = std::make_unique<host::db::BlockReference>(at, m_db.findBlock(name));
        ref->setDatabaseDefaults(m_db);
        ref->setLayer(layer);
        const ObjectId id = *m_db.appendToModelSpace(std::move(ref));
        host::db::ObjectPtr<host::db::BlockReference> open(id, host::db::OpenMode::ForWrite);
        for (std::size_t i = 0; i < points.size(); ++i)
            (void)open->appendAttribute(
                std::make_unique<host::db::Attribute>(points[i], "", tags[i]));
    }

    host::db::Database& m_db;
    ObjectId m_vl[kStoreys + 1];
    std::size_t m_pipes = 0;
};

fs::path& workFolder()
{
    static fs::path folder;
    return folder;
}

// The host with the suite from the build's stage, as bootdeck starts it: the calculation
// modules' stand-in is loaded with it.
bool startSuite()
{
    std::string pattern = (fs::temp_directory_path() / "tvx-scheme-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return false;
    workFolder() = pattern;
    // TVX_BENCH_ECHO shows the command line, to see what the commands said.
    return startStagedSuite(workFolder(), std::getenv("TVX_BENCH_ECHO") != nullptr);
}

void stopSuite()
{
    host::app::moduleManager().unloadAll();
    host::session::stopHost();
    host::app::application().reset();
    fs::remove_all(workFolder());
}

double runScript(const std::vector<std::string>& lines)
{
    return benchRunScript(lines, "scheme_fitting_bench");
}

// The lines and the block references in the working drawing's model space.
struct Counts {
    std::size_t lines = 0;
    std::size_t inserts = 0;
};

Counts modelSpaceCounts()
{
    Counts counts;
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db ? db->modelSpaceId() : ObjectId());
    if (!space)
        return counts;
    for (ObjectId id : space->entityIds()) {
        if (host::db::ObjectPtr<host::db::Line>(id))
            ++counts.lines;
        else if (host::db::ObjectPtr<host::db::BlockReference>(id))
            ++counts.inserts;
    }
    return counts;
}

// A point on one line of each layer of the working drawing's model space: the picks that give
// FITTINGS every line system of the drawing.
std::vector<std::string> pickEachLayer()
{
    std::vector<std::string> picks;
    std::vector<std::string> layers;
    host::db::Database* db = host::db::workingDatabase();
    host::db::ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    for (ObjectId id : space->entityIds()) {
        host::db::ObjectPtr<host::db::Line> line(id);
        if (!line || std::find(layers.begin(), layers.end(), line->layer()) != layers.end())
            continue;
        layers.push_back(line->layer());
        // A third of the way along: clear of the fittings at its ends and of lines crossing its
        // middle.
        const Point3d p = line->start() + (line->end() - line->start()) / 3.0;
        char text[80];
        std::snprintf(text, sizeof text, "%.4f,%.4f", p.x, p.y);
        picks.push_back(text);
    }
    return picks;
}

struct Figures {
    int consumers = 0;
    std::size_t pipes = 0;
    std::size_t planFittings = 0;
    double fittings = 0.0;
    double berechnen = 0.0;
    double erstellen = 0.0;
    std::size_t schemeLines = 0;
    double schemeFittings = 0.0;
    bool planned = false;
    bool converted = false;
    bool refused = false;
};

Figures measure(int consumers)
{
    Figures f;
    f.consumers = consumers;
    auto& documents = host::app::documentManager();
    const fs::path plan = workFolder() / ("plan-" + std::to_string(consumers) + ".dxf");
    const fs::path scheme = workFolder() / ("plan-" + std::to_string(consumers) + " Schema.dxf");
    {
        auto document = documents.newDocument();
        if (!document)
            return f;
        // A 3D drawing of the heating trade, as the user makes it.
        if (runScript({"(tvxsetvar \"FR3D_ZEICHNUNGSTYP\" 2)", "TvxMedien", "Gewerk", "H"}) < 0)
            return f;
        const BenchPlan drawn(*(*document)->database(), consumers);
        f.pipes = drawn.pipes();
        const std::size_t blocks = modelSpaceCounts().inserts;
        // One pick of each storey's flow pipes: the main, the first branch of EG and of OG1.
        std::vector<std::string> fittings{"FITTINGS", "0,0", "1000,300", "1000,-300", ""};
        f.fittings = runScript(fittings);
        f.planFittings = modelSpaceCounts().inserts - blocks;
        f.planned = f.fittings >= 0 && f.planFittings > 0 &&
                    documents.saveDocument(*document, plan.string());
        if (f.planned) {
            f.berechnen = runScript({"SchemeConverter", "#dialog DlgSchemeConverter | Berechnen",
                                     "#dialog DlgSchemeConverter | Schliessen"});
            // A scheme made closes the dialog; one refused leaves it to close without answers.
            f.erstellen = runScript({"SchemeConverter", "#dialog DlgSchemeConverter | Erstellen"});
        }
        (void)documents.closeDocument(*document);
    }
    f.converted = f.planned && f.berechnen >= 0 && f.erstellen >= 0 && fs::exists(scheme);
    if (f.converted) {
        auto document = documents.openDocument(scheme.string());
        if (document) {
            f.schemeLines = modelSpaceCounts().lines;
            std::vector<std::string> fittings{"FITTINGS"};
            for (std::string& pick : pickEachLayer())
                fittings.push_back(std::move(pick));
            fittings.push_back("");
            f.schemeFittings = runScript(fittings);
            (void)documents.closeDocument(*document);
        }
    }
    fs::remove(plan);
    fs::remove(scheme);
    return f;
}

// The growth exponent of a figure over the consumers of the sizes it was taken for.
double exponent(const std::vector<Figures>& all, double (*of)(const Figures&))
{
    std::vector<std::pair<double, double>> points;
    for (const Figures& f : all)
        points.emplace_back(static_cast<double>(f.consumers), of(f));
    return benchGrowthExponent(points);
}

double fittingsOf(const Figures& f)
{
    return f.planned ? f.fittings : 0.0;
}
double berechnenOf(const Figures& f)
{
    return f.converted ? f.berechnen : 0.0;
}
double erstellenOf(const Figures& f)
{
    return f.converted ? f.erstellen : 0.0;
}
double schemeFittingsOf(const Figures& f)
{
    return f.converted ? f.schemeFittings : 0.0;
}

// One size in this process: its figures as the last line of the output, for the process that
// runs the sizes.
int measureOne(int consumers)
{
    if (!startSuite()) {
        std::fprintf(stderr, "the suite did not start\n");
        return 1;
    }
    const Figures f = measure(consumers);
    stopSuite();
    std::printf("\n%d %zu %zu %.6f %.6f %.6f %zu %.6f %d %d\n", f.consumers, f.pipes,
                f.planFittings, f.fittings, f.berechnen, f.erstellen, f.schemeLines,
                f.schemeFittings, f.planned ? 1 : 0, f.converted ? 1 : 0);
    return 0;
}

// Each size in a process of its own, as a user starts the suite for a drawing: a size starts
// with nothing of the one before in memory, and its peak memory is its own.
std::vector<Figures> measureAll(const char* self, const std::vector<int>& sizes)
{
    std::vector<Figures> all;
    for (const int consumers : sizes) {
        // Put together by appending: GCC 12 at -O3 takes a literal added to a temporary string
        // for an overlapping copy (-Wrestrict).
        std::string commandLine = "'";
        commandLine.append(self).append("' --one ").append(std::to_string(consumers));
        const std::vector<double> v = benchFiguresOf(commandLine);
        Figures f;
        f.consumers = consumers;
        if (v.size() == 10) {
            f.pipes = static_cast<std::size_t>(v[1]);
            f.planFittings = static_cast<std::size_t>(v[2]);
            f.fittings = v[3];
            f.berechnen = v[4];
            f.erstellen = v[5];
            f.schemeLines = static_cast<std::size_t>(v[6]);
            f.schemeFittings = v[7];
            f.planned = v[8] != 0;
            f.converted = v[9] != 0;
        }
        all.push_back(f);
    }
    return all;
}

void printFigures(const std::vector<Figures>& all)
{
    std::printf("Heating plans to riser schemes (processor seconds per command)\n");
    std::printf("%10s %9s %9s %9s %10s %10s %10s %9s %9s\n", "consumers", "pipes", "fittings",
                "FITTINGS", "Berechnen", "Erstellen", "us/consum", "scheme", "FITTINGS");
    std::printf("%10s %9s %9s %9s %10s %10s %10s %9s %9s\n", "", "", "placed", "on plan", "", "",
                "Erstellen", "lines", "on scheme");
    for (const Figures& f : all) {
        std::printf("%10d %9zu %9zu %9.3f", f.consumers, f.pipes, f.planFittings, f.fittings);
        if (f.converted)
            std::printf(" %10.3f %10.3f %10.1f %9zu %9.3f\n", f.berechnen, f.erstellen,
                        1e6 * f.erstellen / f.consumers, f.schemeLines, f.schemeFittings);
        else
            std::printf("  %s\n", !f.planned ? "the plan failed"
                                             : "no scheme (see the converter's message above)");
    }
}

const std::vector<int> kSizes{1000, 3000, 10000, 30000, 100000};

// The bench runner's rows: the growth exponents of each command.
void table(const char* self)
{
    const std::vector<Figures> all = measureAll(self, kSizes);
    const auto row = [&](const char* what, double (*of)(const Figures&)) {
        const double e = exponent(all, of);
        benchTableRow(what, std::isfinite(e) ? e : 0, 0, "", 0, "<= 1.1",
                      std::isfinite(e) && e <= 1.1);
    };
    row("FITTINGS on a heating plan, growth exponent over 1k to 100k consumers", fittingsOf);
    row("SchemeConverter Berechnen, growth exponent over the sizes it converts", berechnenOf);
    row("SchemeConverter Erstellen, growth exponent over the sizes it converts", erstellenOf);
    row("FITTINGS on the riser scheme, growth exponent over the sizes converted", schemeFittingsOf);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--one")
        return measureOne(std::atoi(argv[2]));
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
    const std::vector<Figures> all = measureAll(argv[0], sizes);
    printFigures(all);
    std::printf("growth exponent FITTINGS on the plan:   %.2f\n", exponent(all, fittingsOf));
    std::printf("growth exponent Berechnen:              %.2f\n", exponent(all, berechnenOf));
    std::printf("growth exponent Erstellen:              %.2f (goal <= 1.10)\n",
                exponent(all, erstellenOf));
    std::printf("growth exponent FITTINGS on the scheme: %.2f\n", exponent(all, schemeFittingsOf));
    for (const Figures& f : all)
        if (!f.planned)
            return 1;
    return 0;
}
