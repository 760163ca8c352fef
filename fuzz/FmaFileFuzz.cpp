// Fuzz target: an FM attribute definition file (".fma"). Whatever the reader takes, its records
// hold no field separator and no line break, and a file taken holds at least one record.
#include "fuzz/FuzzFile.h"
#include "plantools/facility/FMAttributDefinition.h"

#include <cstdlib>

namespace {

void fmaFuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}

bool fmaFuzzCleanField(const CString& text)
{
    return text.str().find_first_of(":\n") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::writeInput("definitions.fma", data, size);
    plantools::facility::CFMAttributList list;
    plantools::facility::FmaOptions options;
    const bool ok = plantools::facility::readFmaFile(CString(path.string()), options, list);
    fmaFuzzExpect(!ok || !list.IsEmpty());
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        const plantools::facility::CFMAttributDefinition* r = list.GetNext(pos);
        fmaFuzzExpect(fmaFuzzCleanField(r->name) && fmaFuzzCleanField(r->layer) &&
                      fmaFuzzCleanField(r->content));
    }
    return 0;
}
