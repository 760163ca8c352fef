// The translation batch (UEBERSETZUNG over a folder) on generated drawings of N texts: every
// other text a key of a dictionary workbook of 1,000 rows, every tenth a two-line note, and a
// sign block inserted N / 100 times. The drawing is read, translated with copies above and saved;
// the time per text must stay flat as N grows.
#include "plantools/drafting/commands/TextTranslation.h"

#include "platform/basekit/excel/XlsxBook.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/MText.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Text.h"
#include "platform/host/dxf/DxfFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

// Times the folder translation on a generated drawing, with a generated workbook as its
// dictionary. The dictionary is written and loaded once per call, ahead of the loop; the drawing
// is written anew for each pass with the timer stopped. Whether a pass worked is read from the
// messages the translator prints, which are gathered in a string. The two writers have to agree on
// their words, since the drawing's texts only match if the workbook holds the same keys.
constexpr int kDictionaryRows = 1000;

// Cells are addressed by row and column from 0: the German key goes in column 0, the English word
// in column 2, and column 1 stays unset.
void writeBenchDictionary(const fs::path& path)
{
    basekit::excel::XlsxBook book;
    book.sheets.push_back(std::make_unique<basekit::excel::XlsxSheet>());
    book.sheets[0]->name = "Wörterbuch";
    for (int i = 0; i < kDictionaryRows; ++i) {
        book.sheets[0]->cells[{i, 0}].text = "Wort " + std::to_string(i);
        book.sheets[0]->cells[{i, 2}].text = "word " + std::to_string(i);
    }
    // One row after the numbered ones, for the notes. The break is written here as a backslash and
    // n, but in the drawing as the MText code backslash and P, so finding a note depends on both
    // being taken as the same break.
    book.sheets[0]->cells[{kDictionaryRows, 0}].text = "Zeile\\nzwei";
    book.sheets[0]->cells[{kDictionaryRows, 2}].text = "line\\ntwo";
    (void)basekit::excel::writeXlsxFile(path.string(), book);
}

void writeBenchDrawing(const fs::path& path, int n)
{
    host::db::Database db;
    ObjectId sign;
    {
        ObjectPtr<host::db::SymbolTable> blocks(db.blockTableId(), OpenMode::ForWrite);
        // The sign's text is stored once in the block, however many references show it, and Wort 7
        // is a key of the dictionary.
        sign = *blocks->add(std::make_unique<host::db::BlockTableRecord>("SCHILD"));
        ObjectPtr<host::db::BlockTableRecord> block(sign, OpenMode::ForWrite);
        (void)block->appendEntity(std::make_unique<host::db::Text>(Point3d(), "Wort 7", 2.5));
    }
    ObjectPtr<host::db::BlockTableRecord> space(db.modelSpaceId(), OpenMode::ForWrite);
    for (int i = 0; i < n; ++i) {
        const Point3d at((i % 100) * 50.0, (i / 100) * 10.0, 0);
        // Must be tested before the notes, because 99 also leaves 9 when divided by 10. Each
        // hundred thus holds 1 sign, 9 notes, 50 texts with a key and 40 without.
        if (i % 100 == 99) {
            (void)space->appendEntity(std::make_unique<host::db::BlockReference>(at, sign));
        } else if (i % 10 == 9) {
            auto note = std::make_unique<host::db::MText>();
            note->setLocation(at);
            note->setContents("Zeile\\Pzwei");
            (void)space->appendEntity(std::move(note));
        } else {
            // The remainder keeps the number within the dictionary: i = 12346 gives Wort 346. Odd
            // i give words that have no entry.
            const std::string text = i % 2 == 0 ? "Wort " + std::to_string(i % kDictionaryRows)
                                                : "frei " + std::to_string(i);
            (void)space->appendEntity(std::make_unique<host::db::Text>(at, text, 2.5));
        }
    }
    // Ends the write access to model space before the database is written out.
    space.close();
    (void)host::dxf::writeDxfFile(db, path);
}

void translateFolderOfTexts(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const fs::path folder = fs::temp_directory_path() / ("translation-bench-" + std::to_string(n));
    // Clears what an earlier run of the same size may have left behind.
    fs::remove_all(folder);
    // The drawings get a subfolder of their own, so the workbook is not in the folder that is
    // translated.
    fs::create_directories(folder / "stapel");
    writeBenchDictionary(folder / "wb.xlsx");
    plantools::drafting::CTextTranslator translator;
    std::string said;
    translator.print = [&said](const std::string& s) { said += s; };
    if (!translator.loadDictionary((folder / "wb.xlsx").string().c_str())) {
        state.SkipWithError("the dictionary did not load");
        return;
    }
    translator.placement = plantools::drafting::kCopyAbove;
    for (auto _ : state) {
        state.PauseTiming();
        // The translation saves its result, so each pass starts again from an untranslated
        // drawing.
        writeBenchDrawing(folder / "stapel" / "plan.dxf", n);
        // Without this, the message of an earlier pass would satisfy the check below.
        said.clear();
        state.ResumeTiming();
        translator.translateFolder(folder / "stapel");
        if (said.find("wurde übersetzt") == std::string::npos) {
            // Leaves the loop by break, not return, so the folder is still removed at the end.
            state.SkipWithError("the drawing was not translated");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["s_per_text"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    fs::remove_all(folder);
}

} // namespace

// One pass for each size, so each figure is a single measurement and not an average.
BENCHMARK(translateFolderOfTexts)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
