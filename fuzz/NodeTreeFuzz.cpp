// Fuzz target: a node tree read from text; what it writes must read back as the same tree.
#include "platform/basekit/CNode.h"
#include "platform/basekit/TreeItems.h"
#include "platform/basekit/internal/TreeText.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto tree = basekit::parseTreeText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!tree)
        return 0;
    std::string text;
    basekit::writeTreeText(**tree, text, false, 0);
    auto again = basekit::parseTreeText(text);
    if (!again || !(**again == **tree)) {
        std::fprintf(stderr, "the written tree does not read back:\n%s\n", text.c_str());
        std::abort();
    }
    CString xml;
    TreeItems::WriteToXml(tree->get(), xml);
    return 0;
}
