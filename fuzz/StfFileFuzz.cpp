// Fuzz target: the luminaire exchange file (STF) as the import reads it, Windows-1252 text; what
// was read is written out again, and a refused file's question is answered both ways.
#include "housedesk/rooms/DialuxStf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace housedesk::rooms;
    const std::string text = stfFromCp1252(std::string(reinterpret_cast<const char*>(data), size));
    for (const bool yes : {false, true}) {
        DialuxSTFDocument document;
        StfReadContext context;
        context.drawingName = "Haus.dwg";
        context.show = [](const CString&) {};
        context.ask = [yes](const CString&) { return yes; };
        setStfUnitFactors(1.0);
        (void)parseStfDocument(document, text, context);
        std::size_t placements = 0;
        for (const auto& room : document.rooms) {
            placements += room->singles.size() + room->structures.size();
            for (const auto& definition : room->definitions)
                if (definition->kind < 1 || definition->kind > 3)
                    std::abort();
        }
        if (static_cast<std::size_t>(countStfPlacements(document)) != placements)
            std::abort();
        (void)writeStfDocument(document, StfWriteContext{}, false, true);
    }
    return 0;
}
