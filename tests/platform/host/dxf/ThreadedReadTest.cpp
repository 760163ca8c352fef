// Entities built on several threads and appended in file order make the drawing that one thread
// makes: the same save byte for byte, the same warnings in the same order, the same failure.
#include "platform/host/dxf/internal/DxfReader.h"

#include "platform/host/db/DrawingObjects.h"
#include "platform/host/dxf/BinaryDxf.h"
#include "platform/host/dxf/DxfFile.h"
#include "tests/platform/host/dxf/SampleDrawing.h"
#include "tests/support/Prerequisites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace host::dxf {
namespace {

namespace fs = std::filesystem;
using namespace host::db;

struct Outcome {
    std::string saved;
    std::vector<std::string> warnings;
    std::string error;
};

Outcome outcomeOf(tvx::Result<std::unique_ptr<Database>> db, std::vector<std::string> warnings)
{
    Outcome out;
    out.warnings = std::move(warnings);
    if (db)
        out.saved = writeDxfString(**db);
    else
        out.error = db.error().message;
    return out;
}

Outcome readText(std::string_view text, detail::EntityThreads threads)
{
    std::vector<std::string> warnings;
    auto db = detail::DxfReader(text, &warnings, threads).read();
    return outcomeOf(std::move(db), std::move(warnings));
}

Outcome readFile(const fs::path& path, detail::EntityThreads threads)
{
    auto file = FileText::open(path);
    if (!file)
        return {{}, {}, file.error().message};
    std::vector<std::string> warnings;
    auto db = detail::DxfReader(**file, &warnings, threads).read();
    return outcomeOf(std::move(db), std::move(warnings));
}

// Threads taken from the first byte on, in chunks of one entity up to many, so that chunks end
// inside runs of attributes and vertices and several are under way at once.
std::vector<detail::EntityThreads> forcedThreads()
{
    return {{0, 1, 3}, {0, 3, 2}, {0, 64, 3}};
}

void expectSame(const Outcome& one, const Outcome& many, const std::string& what)
{
    EXPECT_EQ(many.error, one.error) << what;
    EXPECT_EQ(many.warnings, one.warnings) << what;
    // Not printed: a save is long.
    EXPECT_TRUE(many.saved == one.saved) << what << ": the saves differ";
}

void expectSameRead(std::string_view text, const std::string& what)
{
    std::string converted;
    if (isBinaryDxf(text)) {
        auto asText = binaryDxfToText(text);
        if (!asText)
            return;
        converted = std::move(*asText);
        text = converted;
    }
    const Outcome one = readText(text, {});
    for (const detail::EntityThreads& threads : forcedThreads())
        expectSame(one, readText(text, threads),
                   what + " (chunk " + std::to_string(threads.chunk) + ")");
}

TEST(ThreadedRead, FilesOfTheProjectAndTheSharedCorporaReadAsOnOneThread)
{
    const std::vector<fs::path> folders = {
        fs::path(TVX_SOURCE_DIR) / "fuzz/corpus/dxf",
        fs::path(TVX_SOURCE_DIR) / "fuzz/corpus/image",
        tvxtest::testdataDir() / "dxf",
        tvxtest::testdataDir() / "dxf-hostile",
        tvxtest::testdataDir() / "dxf-real",
    };
    size_t files = 0;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            tvxtest::reportPartialRun(folder.string() + " is absent: its drawings are not read");
            continue;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().extension().string();
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            if (name != ".dxf")
                continue;
            auto text = readWholeFile(entry.path());
            ASSERT_TRUE(text.ok());
            expectSameRead(*text, entry.path().string());
            ++files;
        }
    }
    // The project's own fixtures are always there.
    EXPECT_GT(files, size_t{20});
}

// Cut short anywhere among the entities, also inside a reference's attributes or a polyline's
// vertices, the threaded read fails where the other fails, after the same warnings.
TEST(ThreadedRead, TextsCutShortAmongTheEntitiesFailAsOnOneThread)
{
    const std::string whole = writeDxfString(*sample::buildSampleDrawing());
    const size_t from = whole.find("ENTITIES\n");
    const size_t to = whole.find("OBJECTS\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    size_t cuts = 0;
    for (size_t at = whole.find('\n', from); at < to; at = whole.find('\n', at + 1)) {
        // Every line end, half of them also cut inside the next line.
        const std::string cut = whole.substr(0, at + 1) + (cuts % 2 ? "  0" : "");
        const Outcome one = readText(cut, {});
        expectSame(one, readText(cut, {0, 2, 2}), "cut at " + std::to_string(at));
        ++cuts;
    }
    EXPECT_GT(cuts, size_t{100});
}

// What is found while entities are built apart comes out in the order reading met it: layers and
// blocks made for entities, texts spelled in two ways (the first spelling is kept), references
// without SEQEND, entities out of place, types built only when appended between the others, a
// polygon mesh kept as read, extended data of unregistered applications.
TEST(ThreadedRead, RepairsAndSpellingsComeInFileOrder)
{
    std::string entities;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        const std::string h = std::to_string(0x1000 + i * 16);
        entities += "  0\nLINE\n  5\n" + h + "0\n  8\nNEU_" + std::to_string(i % 7) +
                    "\n 10\n0\n 20\n" + n + "\n 11\n1\n 21\n" + n + "\n1001\nAPP_" +
                    std::to_string(i % 3) + "\n1000\nx\n";
        entities += "  0\nTEXT\n  5\n" + h + "1\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\n" +
                    (i % 2 ? "Gr\\U+00f6\\U+00DFe" : "Gr\\U+00F6\\U+00dfe") + "\n  7\nSTIL_" +
                    std::to_string(i % 5) + "\n";
        entities += "  0\nINSERT\n  5\n" + h + "2\n  8\n0\n 66\n1\n  2\nBLOCK_" +
                    std::to_string(i % 4) + "\n 10\n0\n 20\n0\n";
        entities += "  0\nATTRIB\n  5\n" + h + "3\n  8\n0\n 10\n0\n 20\n0\n 40\n1\n  1\nW" + n +
                    "\n  2\nT\n 70\n0\n  7\nSTIL_9\n";
        if (i % 3 != 0)
            entities += "  0\nSEQEND\n  5\n" + h + "4\n  8\n0\n";
        if (i % 5 == 0)
            entities += "  0\nVERTEX\n  5\n" + h + "5\n  8\n0\n 10\n0\n 20\n0\n";
        if (i % 6 == 0)
            entities += "  0\nHATCH\n  5\n" + h +
                        "6\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n210\n0\n"
                        "220\n0\n230\n1\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n1\n 92\n2\n 72\n0\n"
                        " 73\n1\n 93\n3\n 10\n0\n 20\n0\n 10\n1\n 20\n0\n 10\n1\n 20\n1\n"
                        " 97\n1\n330\nDEAD\n 75\n0\n 76\n1\n 98\n0\n";
        if (i % 8 == 0)
            entities += "  0\nPOLYLINE\n  5\n" + h +
                        "7\n  8\nNETZ\n 66\n1\n 70\n16\n 71\n2\n"
                        " 72\n2\n  0\nVERTEX\n  5\n" +
                        h +
                        "8\n  8\nNETZ\n 10\n0\n 20\n0\n"
                        " 70\n64\n  0\nSEQEND\n  5\n" +
                        h + "9\n  8\nNETZ\n";
        if (i % 9 == 0)
            entities += "  0\nACME_THING\n  5\n" + h + "A\n  8\n0\n  1\nGr\\U+00f6\\U+00dfe\n";
    }
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
    const Outcome one = readText(text, {});
    ASSERT_TRUE(one.error.empty()) << one.error;
    ASSERT_GT(one.warnings.size(), size_t{50});
    for (const detail::EntityThreads& threads : forcedThreads())
        expectSame(one, readText(text, threads), "chunk " + std::to_string(threads.chunk));
}

// A text read from its file while pages behind the reader are handed back: what the threads
// still build is not handed back under them.
TEST(ThreadedRead, AFileLargerThanWhatIsKeptOfItReadsAsOnOneThread)
{
    Database db;
    auto* model = cast<BlockTableRecord>(db.modelSpaceId().object());
    auto* blocks = cast<SymbolTable>(db.blockTableId().object());
    const ObjectId valve = *blocks->add(std::make_unique<BlockTableRecord>("VENTIL"));
    for (int i = 0; i < 60000; ++i) {
        auto line = std::make_unique<Line>(geom::Point3d(i * 0.125, i, 0),
                                           geom::Point3d(i * 0.125 + 7.5, i + 2.25, 0));
        Line* added = line.get();
        ASSERT_TRUE(model->appendEntity(std::move(line)));
        ASSERT_TRUE(added->setXData({{1001, "ACAD"}, {1000, "Strang " + std::to_string(i)}}));
        auto insert = std::make_unique<BlockReference>(geom::Point3d(i, 0, 0), valve);
        BlockReference* ref = insert.get();
        ASSERT_TRUE(model->appendEntity(std::move(insert)));
        for (int k = 0; k < i % 3; ++k)
            ASSERT_TRUE(ref->appendAttribute(std::make_unique<Attribute>(
                geom::Point3d(i, k, 0), "DN" + std::to_string(15 + k * 5), "DN", 2.5)));
    }
    const fs::path file =
        fs::temp_directory_path() / ("tvx_threaded_" + std::to_string(::getpid()) + ".dxf");
    ASSERT_TRUE(writeDxfFile(db, file));
    // Pages are handed back in steps of several megabytes.
    ASSERT_GT(fs::file_size(file), std::uintmax_t{24} << 20);
    const Outcome one = readFile(file, {});
    ASSERT_TRUE(one.error.empty()) << one.error;
    expectSame(one, readFile(file, {0, 256, 3}), file.string());
    EXPECT_TRUE(one.saved == writeDxfString(db));
    fs::remove(file);
}

} // namespace
} // namespace host::dxf
