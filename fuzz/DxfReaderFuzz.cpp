// Fuzz target: a drawing read from DXF text, repairs and all. A drawing that reads saves into a
// text that reads again, and that saves byte for byte as the first save did. Read again with its
// entities built on several threads, a few at a time, the text makes the same drawing with the
// same warnings, or fails the same way.
#include "platform/host/db/Database.h"
#include "platform/host/dxf/BinaryDxf.h"
#include "platform/host/dxf/DxfFile.h"
#include "platform/host/dxf/internal/DxfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The save, or the failure, of a read.
std::string outcomeOf(const tvx::Result<std::unique_ptr<host::db::Database>>& db)
{
    return db ? host::dxf::writeDxfString(**db) : "failed: " + db.error().message;
}

void expectTheSameOnThreads(std::string_view text, const std::string& outcome,
                            const std::vector<std::string>& warnings)
{
    std::string converted;
    if (host::dxf::isBinaryDxf(text)) {
        tvx::Result<std::string> asText = host::dxf::binaryDxfToText(text);
        if (!asText)
            return;
        converted = std::move(*asText);
        text = converted;
    }
    std::vector<std::string> threadedWarnings;
    const host::dxf::detail::EntityThreads threads{0, 2, 2};
    auto threaded = host::dxf::detail::DxfReader(text, &threadedWarnings, threads).read();
    const std::string threadedOutcome = outcomeOf(threaded);
    if (threadedOutcome != outcome || threadedWarnings != warnings) {
        if (const char* saves = std::getenv("TVX_FUZZ_SAVES")) {
            std::ofstream(std::string(saves) + ".one") << outcome;
            std::ofstream(std::string(saves) + ".threads") << threadedOutcome;
        }
        std::fprintf(stderr, "read on several threads the drawing differs (%s)\n",
                     threadedOutcome == outcome ? "warnings" : "save or failure");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> warnings;
    auto db = host::dxf::readDxfString(text, &warnings);
    const std::string once = outcomeOf(db);
    expectTheSameOnThreads(text, once, warnings);
    if (!db)
        return 0;
    auto again = host::dxf::readDxfString(once);
    if (!again) {
        std::fprintf(stderr, "the saved drawing does not read again: %s\n",
                     again.error().message.c_str());
        std::abort();
    }
    if (const std::string twice = host::dxf::writeDxfString(**again); twice != once) {
        // With TVX_FUZZ_SAVES set, both saves go to files of that name for comparing.
        if (const char* saves = std::getenv("TVX_FUZZ_SAVES")) {
            std::ofstream(std::string(saves) + ".1") << once;
            std::ofstream(std::string(saves) + ".2") << twice;
        }
        std::fprintf(stderr, "the drawing changes on its second save\n");
        std::abort();
    }
    return 0;
}
