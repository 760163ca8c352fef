// Fuzz target: a component group file (".fmt"). A refused file leaves the list as it was; a file
// taken writes back to a file that reads to the same records.
#include "fuzz/FuzzFile.h"
#include "plantools/facility/FmGroupFile.h"

#include <cstdlib>

namespace {

void fmtFuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}

bool fmtFuzzSame(const plantools::facility::CFMAttributDefinition& a,
                 const plantools::facility::CFMAttributDefinition& b)
{
    return a.name == b.name && a.counter == b.counter && a.idFlag == b.idFlag &&
           a.nameFlag == b.nameFlag && a.fixed == b.fixed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using plantools::facility::CFMAttributList;
    const auto path = fuzz::writeInput("group.fmt", data, size);
    CFMAttributList list;
    list.AddTail(new plantools::facility::CFMAttributDefinition);
    list.GetHead()->key = "vorher";
    int option = -1;
    if (!plantools::facility::readFmtFile(CString(path.string()), list, option).ok()) {
        fmtFuzzExpect(list.GetCount() == 1 && list.GetHead()->key == "vorher" && option == -1);
        return 0;
    }
    const auto copy = fuzz::scratchFolder() / "copy.fmt";
    fmtFuzzExpect(plantools::facility::writeFmtFile(CString(copy.string()), list, option));
    CFMAttributList back;
    int backOption = 0;
    fmtFuzzExpect(plantools::facility::readFmtFile(CString(copy.string()), back, backOption).ok());
    fmtFuzzExpect(back.GetCount() == list.GetCount());
    POSITION a = list.GetHeadPosition();
    POSITION b = back.GetHeadPosition();
    while (a && b) {
        const auto* ra = list.GetNext(a);
        const auto* rb = back.GetNext(b);
        // An empty name is written as the placeholder; everything else comes back.
        fmtFuzzExpect(ra->name.IsEmpty() || fmtFuzzSame(*ra, *rb));
    }
    return 0;
}
