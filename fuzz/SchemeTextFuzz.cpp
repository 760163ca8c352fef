// Fuzz target: the text form in which a scheme document is kept in the drawing and in scheme
// files. A text refused says why and leaves the document as it was; a text taken writes back
// into a text that reads again and then writes the same.
#include "plantools/SchemeGenerator/CSgFiler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CString text(std::string(reinterpret_cast<const char*>(data), size));
    for (int trade :
         {CSgFiler::kSanitary, CSgFiler::kHeating, CSgFiler::kGas, CSgFiler::kSewerage}) {
        CSgFiler document;
        document.newScheme(trade);
        CString before;
        document.saveToString(before);
        if (!document.readFromString(text, trade)) {
            CString after;
            document.saveToString(after);
            if (after != before)
                std::abort(); // a refused text must change nothing
            continue;
        }
        CString once;
        document.saveToString(once);
        CSgFiler again;
        if (!again.readFromString(once, trade)) {
            std::fprintf(stderr, "the written scheme does not read back:\n%s\n", once.GetString());
            std::abort();
        }
        CString twice;
        again.saveToString(twice);
        if (twice != once) {
            std::fprintf(stderr, "the scheme changes on its second save:\n%s\n---\n%s\n",
                         once.GetString(), twice.GetString());
            std::abort();
        }
    }
    return 0;
}
