// Fuzz target: a structure workbook of the batch composer (the bytes of an .xlsx file). A
// workbook that reads is interpreted as a run does: structure sheets, their modules, tags and
// items, link sheets, text-block sheets and the parts list of the numbers met, used as its own
// catalogue.
#include "plantools/facility/KvrnLists.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

namespace kvrn = plantools::facility::kvrn;

void kvrnFuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrn::RunState state;
    // No catalogue lies there: a description lookup is refused with a message.
    state.structureFolder = "/nonexistent/kvrn-fuzz";
    if (!basekit::excel::readXlsx(std::string(reinterpret_cast<const char*>(data), size),
                                  state.structure)
             .ok())
        return 0;
    // Gathering scans every text-block sheet; a run does it once per composed layer. The cap
    // keeps one input's work in seconds whatever the workbook holds.
    int gathers = 0;
    std::vector<std::string> numbers;
    for (const auto& sheet : state.structure.sheets) {
        if (kvrn::cellText(*sheet, 0, 0).empty())
            continue;
        const std::vector<std::string> modules = kvrn::structureModules(*sheet);
        kvrnFuzzExpect(!modules.empty() && modules.back().empty());
        const std::vector<kvrn::StructureColumn> columns = kvrn::structureColumns(*sheet);
        for (const kvrn::StructureItem& item : kvrn::structureItems(*sheet, std::string())) {
            kvrnFuzzExpect(kvrn::leadingNumber(kvrn::cellText(*sheet, 2, item.row)) == 1);
            if (numbers.size() < 2000)
                kvrn::insertSorted(numbers, item.nr);
            for (std::size_t k = 0; k < columns.size() && gathers < 64; ++k) {
                const std::string cell = kvrn::cellText(*sheet, 3 + static_cast<int>(k), item.row);
                state.gatherTextBlocks(cell, item.nr);
                ++gathers;
                const std::string& module = columns[k].module;
                if (module.rfind("Link:", 0) != 0)
                    continue;
                for (const auto& link : state.structure.sheets)
                    if (link->name == module.substr(5))
                        (void)kvrn::linkLayers(*link, cell, columns[k].tag);
            }
        }
    }
    const std::vector<kvrn::PartsListRow> rows = kvrn::partsListRows(numbers, state.structure);
    const basekit::excel::XlsxBook list = kvrn::partsListBook(rows);
    kvrnFuzzExpect(list.sheets.size() == 1);
    kvrnFuzzExpect(std::is_sorted(numbers.begin(), numbers.end()));
    for (const auto& [folder, text] : state.headings)
        (void)kvrn::toCodePage(text);
    return 0;
}
