// Fuzz target: a heating project (".pro") read as a node tree, taken over into a heating scheme
// and read into the project lists of the radiator tools; a project refused says why, one taken
// stays within the bounds of both.
#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/equipment/HeatingProject.h"
#include "platform/basekit/CNode.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tvx::Status status = tvx::success();
    std::unique_ptr<basekit::CNode> tree(basekit::CNode::ReadFromString(
        CString(std::string(reinterpret_cast<const char*>(data), size)), ':', &status));
    if (!tree)
        return 0;
    CSgFiler document;
    document.newScheme(CSgFiler::kHeating);
    (void)buildSchemeFromBuilding(document, *tree);
    (void)readProTree(*tree);
    clearProjectLists();
    return 0;
}
