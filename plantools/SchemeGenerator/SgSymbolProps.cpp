// Reading the symbol properties of scheme symbols from the symbol files.
#include "plantools/SchemeGenerator/SgSymbolProps.h"

#include "plantools/connect/engine/CConnEngine.h"
#include "platform/basekit/CNode.h"
#include "platform/frame3d/CHmWrapper.h"
#include "platform/planlib/CSymbolFileManager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Collects block properties from a trade's symbol files into a map keyed by block name, then
// corrects the media of a few consumers. The load walks files, pages and symbols and builds a
// fresh record for each symbol, with the media mask gathered from its attribute tags through the
// connection engine. The correction has to come after all files, because a later file would
// otherwise put the removed bit back. Numbers are read leniently: text that does not start with a
// number counts as 0.
int textInt(const CString& text)
{
    return static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
}

} // namespace

void loadSymbolProps(tSymbolPropsMap& map, const CString& tradeKey, const CString& generatorName)
{
    CConnEngine* engine = CConnEngine::getInstance();
    std::vector<const basekit::CNode*> files;
    planlib::CSymbolFileManager::GetInstance().GetFilesForTrade(tradeKey, files, generatorName, 0);
    for (const basekit::CNode* file : files) {
        const basekit::CNode* pages = file->GetChild("Pages");
        for (const basekit::CNode* page = pages ? pages->GetChild("Page") : nullptr; page;
             page = pages->GetNextChild(page)) {
            for (const basekit::CNode* symbol = page->GetChild("Symbol"); symbol;
                 symbol = page->GetNextChild(symbol)) {
                const CLeaf* name = symbol->GetLeaf("BlockName");
                if (!name)
                    continue;
                SG::tSymbolProps props;
                props.UseSymbolFactor =
                    textInt(CSymbolFile::GetSymbolValue(file, symbol, "UseSymbolFactor"));
                props.UseMedium = textInt(CSymbolFile::GetSymbolValue(file, symbol, "UseMedium"));
                props.Explode = textInt(CSymbolFile::GetSymbolValue(file, symbol, "Explode"));
                props.Height = textInt(CSymbolFile::GetSymbolValue(file, symbol, "Height"));
                if (const CLeaf* layer = symbol->GetLeaf("LayerComponent"))
                    props.LayerComponent = layer->GetValue();
                if (const CLeaf* tags = symbol->GetLeaf("AttrTags")) {
                    const std::string& text = tags->value();
                    std::size_t start = 0;
                    // Splits at colons and ORs the medium bits of each tag. For "A::B" the pieces
                    // are "A", an empty one that is skipped, and "B"; start then becomes 5, past
                    // the size of 4, which ends the loop. Without an engine no bits are added.
                    while (start <= text.size()) {
                        std::size_t end = text.find(':', start);
                        if (end == std::string::npos)
                            end = text.size();
                        if (engine && end > start)
                            props.mediaMask |=
                                engine->getMediumTypeOfLayer(text.substr(start, end - start));
                        start = end + 1;
                    }
                }
                // A block name that occurs again replaces the whole earlier record, so the last
                // file read wins; nothing is merged.
                map.SetAt(name->GetValue(), props);
            }
        }
    }
    // These consumers take no warm water whatever their blocks declare.
    std::vector<const char*> noWarmWater = {"S_94", "S_95", "EN806_94", "EN806_95",
                                            "S_Geschirrspueler_CHE"};
    if (HmVersionIs(6) || HmVersionIs(2) || HmVersionIs(8))
        noWarmWater.insert(noWarmWater.end(), {"S_55", "S_48", "EN806_55", "EN806_48"});
    for (const char* name : noWarmWater) {
        SG::tSymbolProps props;
        // Names not in the map are not added. Only bit 0x10 is cleared, so a mask of 0x13 becomes
        // 0x03, and entries kept from earlier loads are corrected too.
        if (map.Lookup(name, props)) {
            props.mediaMask &= ~0x10;
            map.SetAt(name, props);
        }
    }
}

SG::tSymbolProps lookupSymbolProps(const tSymbolPropsMap& map, const CString& blockName)
{
    SG::tSymbolProps found;
    if (!map.Lookup(blockName, found))
        return {};
    return found;
}
