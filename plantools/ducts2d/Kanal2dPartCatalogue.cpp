// The inline-part catalogue: the shipped file merged with the user's, and its entries.
#include "plantools/ducts2d/Kanal2dPartCatalogue.h"

#include "plantools/app/PipeEnvironment.h"

#include <charconv>
#include <string>
#include <vector>

namespace pp = plantools::pipes2d;

namespace {

bool catalogueInteger(const std::string& text, int& out)
{
    // The same blanks on both sides: a field of a carriage return alone has neither end.
    std::size_t first = text.find_first_not_of(" \t\r");
    std::size_t last = text.find_last_not_of(" \t\r");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end)
        return false;
    out = value;
    return true;
}

std::unique_ptr<CNode> readCatalogueFile(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    return std::unique_ptr<CNode>(CNode::ReadFromFile(path));
}

} // namespace

namespace Kanal2d {

std::vector<std::string> splitPartFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        fields.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            return fields;
        start = colon + 1;
    }
}

bool parseComponentEntry(const CString& value, CKanaleinbauteilEintrag& entry)
{
    const std::vector<std::string> fields = splitPartFields(value.str());
    int kind = 0;
    if (fields.size() < 2 || !catalogueInteger(fields[1], kind))
        return false;
    entry = CKanaleinbauteilEintrag();
    entry.name = CString(pp::pipeTranslate(fields[0]));
    entry.kind = kind;
    if (fields.size() > 2)
        entry.bitmap = CString(fields[2]);
    if (fields.size() > 3)
        entry.block = CString(fields[3]);
    int* flags[3] = {&entry.insertFreely, &entry.scaleToFull, &entry.fixedSize};
    for (std::size_t i = 0; i < 3 && 4 + i < fields.size(); ++i)
        (void)catalogueInteger(fields[4 + i], *flags[i]);
    return true;
}

CString shippedComponentFile()
{
    const std::string folder = pp::pipeStandardDataFolder();
    return folder.empty() ? CString() : CString(folder + "Duct/Einbauteile/2dkanal.infx");
}

CString userComponentFile()
{
    const std::string folder = pp::pipeUserDataFolder();
    return folder.empty() ? CString() : CString(folder + "Duct/Einbauteile/2dkanal.inf");
}

std::unique_ptr<CNode> mergeComponentTrees(std::unique_ptr<CNode> shipped,
                                           std::unique_ptr<CNode> user)
{
    if (!shipped)
        return nullptr;
    CNode* components = shipped->GetChild("Components");
    if (!components)
        return nullptr;
    if (user) {
        if (const CNode* added = user->GetChild("Components"))
            for (int i = 0; i < added->GetLeafCount(); ++i) {
                const CLeaf* leaf = added->GetLeaf(i);
                if (leaf->GetName() == "Component")
                    components->AddLeaf(leaf->GetName(), leaf->GetValue());
            }
    }
    return shipped->DetachChild(components);
}

std::unique_ptr<CNode> loadComponentTree(const CString& shippedFile, const CString& userFile)
{
    std::unique_ptr<CNode> shipped = readCatalogueFile(shippedFile);
    if (!shipped || !shipped->GetChild("Components"))
        return nullptr;
    return mergeComponentTrees(std::move(shipped), readCatalogueFile(userFile));
}

std::unique_ptr<CNode> loadComponentTree()
{
    return loadComponentTree(shippedComponentFile(), userComponentFile());
}

} // namespace Kanal2d
