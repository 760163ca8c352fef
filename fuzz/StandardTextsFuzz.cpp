// Fuzz target: a standard-text file (".txk"). Whatever the reader takes, no text holds a line
// feed, none is longer than the reader's bound, and writing the texts and reading them back
// gives the same list.
#include "fuzz/FuzzFile.h"
#include "plantools/drafting/commands/StandardTexts.h"

#include <cstdlib>

namespace {

void txkFuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::writeInput("Heizung.txk", data, size);
    auto texts = plantools::drafting::readStandardTexts(path);
    if (!texts)
        return 0;
    for (const std::string& text : *texts)
        txkFuzzExpect(text.find('\n') == std::string::npos && text.size() <= 3 * 4096);
    const auto again = path.parent_path() / "again.txk";
    txkFuzzExpect(plantools::drafting::writeStandardTexts(again, *texts));
    auto back = plantools::drafting::readStandardTexts(again);
    txkFuzzExpect(back && *back == *texts);
    return 0;
}
