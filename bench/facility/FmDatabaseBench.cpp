// N components with FM data compared with a database workbook of N rows, as the matching page
// does it: the workbook read into the database list, the components grouped and matched by ID.
// The time per component must stay flat as N grows.
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/facility/FmDatabase.h"
#include "plantools/facility/FmDbUtils.h"
#include "plantools/facility/FmGroupFile.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/excel/XlsxBook.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/win/WinModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fmdb = plantools::facility;
namespace fs = std::filesystem;

void fmDbBenchAdd(fmdb::CFMAttributList& list, const char* key, const std::string& content, int id)
{
    auto* r = new fmdb::CFMAttributDefinition;
    r->key = key;
    r->name = key;
    r->content = content;
    r->idFlag = id;
    list.AddTail(r);
}

void compareWithDatabase(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("fmdb-bench-" + std::to_string(n));
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.string().c_str(), 1);
    plantools::app::CApp app(win::moduleFromAddress(reinterpret_cast<const void*>(&fmDbBenchAdd)));
    plantools::app::application() = &app;
    auto database = std::make_unique<host::db::Database>();
    host::db::setWorkingDatabase(database.get());
    TARVEXVARS::erase();
    TARVEXVARS store(database.get());
    plantools::app::settingsStore() = &store;
    fs::create_directories(basekit::toSlashes(fmdb::fmGroupFolder()).str());
    {
        fmdb::CFMAttributList group;
        fmDbBenchAdd(group, "INV", "", 1);
        fmDbBenchAdd(group, "RAUM", "", 0);
        fmDbBenchAdd(group, "HERST", "", 0);
        fmdb::writeFmtFile(fmdb::fmGroupPath("Heizkoerper.fmt"), group, 0);
    }
    const host::db::ObjectId block = BlockDefEinfuegen(new host::db::BlockTableRecord("HK"));
    std::vector<host::db::ObjectId> ids;
    basekit::excel::XlsxBook book;
    auto sheet = std::make_unique<basekit::excel::XlsxSheet>();
    sheet->name = "Heizkoerper";
    sheet->cells[{0, 0}].text = "INV";
    sheet->cells[{0, 1}].text = "RAUM";
    sheet->cells[{0, 2}].text = "HERST";
    for (int i = 0; i < n; ++i) {
        host::db::ObjectPtr<host::db::BlockTableRecord> space(database->modelSpaceId(),
                                                              host::db::OpenMode::ForWrite);
        const host::db::ObjectId id =
            *space->appendEntity(std::make_unique<host::db::BlockReference>(
                host::geom::Point3d(i * 1500.0, 0, 0), block));
        space.close();
        fmdb::CFMAttributList values;
        fmDbBenchAdd(values, "INV", "H-" + std::to_string(i), 1);
        fmDbBenchAdd(values, "RAUM", "R " + std::to_string(i % 100), 0);
        fmdb::CFmDbUtils::assignAttributesToEnt(values, id, "Heizkoerper.fmt");
        ids.push_back(id);
        // Every other row matches a component; the rest are only in the database.
        const std::string rowId = "H-" + std::to_string(i % 2 == 0 ? i : n + i);
        sheet->cells[{i + 1, 0}].text = rowId;
        sheet->cells[{i + 1, 1}].text = "R " + std::to_string(i % 100);
        sheet->cells[{i + 1, 2}].text = "Kermi";
    }
    book.sheets.push_back(std::move(sheet));
    const std::string path = (folder / "db.xlsx").string();
    if (!basekit::excel::writeXlsxFile(path, book).ok()) {
        state.SkipWithError("the workbook was not written");
        return;
    }
    for (auto _ : state) {
        fmdb::CFmDbDatabaseLists rows;
        fmdb::CFmDbModelLists drawing;
        fmdb::CFmDbModelLists pairs;
        if (!fmdb::readFmDatabase(rows, CString(path)).ok()) {
            state.SkipWithError("the workbook was not read");
            return;
        }
        fmdb::CFmDbUtils::getFmModelEnts(drawing, ids);
        fmdb::CFmDbUtils::compareFmEnts(drawing, rows, pairs);
        if (pairs.empty() || pairs[0]->entries.size() != static_cast<std::size_t>((n + 1) / 2)) {
            state.SkipWithError("the comparison did not pair every other component");
            return;
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["s_per_component"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    plantools::app::settingsStore() = nullptr;
    TARVEXVARS::erase();
    host::db::setWorkingDatabase(nullptr);
    plantools::app::application() = nullptr;
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(compareWithDatabase)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
