// Fuzz target: a manifold file (".ver"). A file the reader takes holds only values a manifold
// can have, and writes back into a file that reads again and saves the same a second time.
#include "plantools/pipes2d/VerteilerFiles.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<tVerteilerAufbau> a = [] {
        auto made = std::make_unique<tVerteilerAufbau>();
        made->init();
        return made;
    }();
    // The file's bytes read in memory, as the reader reads them from the file.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string refusal;
    if (!readVerStream(*a, in, &refusal)) {
        resetVerteilerAufbau(*a);
        return 0;
    }
    expect(a->consoleCount >= 0 && a->consoleCount <= kVerteilerStutzen + 2);
    expect(a->kind >= 0 && a->kind <= 2);
    expect(a->typeRow >= 0 && a->typeRow < kVerteilerTypeRows);
    expect(std::abs(a->consoleHeight) <= 100000 && std::fabs(a->spindleHeight) <= 100000);
    for (int d : a->distances)
        expect(std::abs(d) <= 100000);
    for (double h : a->levelHeights)
        expect(std::isfinite(h) && std::fabs(h) <= 100000);
    for (const tVerteilerStutzen& socket : a->sockets)
        for (const tStutzenBauteil& slot : socket.slots)
            expect(std::abs(slot.length) <= 100000 && slot.dn >= 0 && slot.dn <= 10000);
    std::string text;
    if (writeVerText(*a, text)) {
        std::istringstream again(text);
        expect(readVerStream(*a, again, &refusal));
        std::string twice;
        expect(writeVerText(*a, twice) && twice == text); // a second save writes the same
    }
    resetVerteilerAufbau(*a);
    return 0;
}
