#include "platform/planlib/NodeFilters.h"

#include "platform/basekit/CLeaf.h"
#include "platform/basekit/CLocalizer.h"

namespace planlib {

namespace {

// Whether a token list lets the value through: no list lets everything through; a list of
// exclusions lets through what it does not name; a list naming values lets through only those.
bool passes(const basekit::CNode& node, const char* leafName, const CString& value)
{
    const basekit::CLeaf* leaf = node.GetLeaf(leafName);
    if (!leaf)
        return true;
    const CString list = leaf->GetValue();
    bool named = false;
    bool anyInclusion = false;
    for (int start = 0; start <= list.GetLength();) {
        int end = list.Find(':', start);
        if (end < 0)
            end = list.GetLength();
        CString token = list.Mid(start, end - start);
        token.Trim();
        start = end + 1;
        if (token.IsEmpty())
            continue;
        const bool exclusion = token[0] == '!';
        if (exclusion) {
            if (token.Mid(1).CompareNoCase(value) == 0)
                return false;
            continue;
        }
        anyInclusion = true;
        if (token.CompareNoCase(value) == 0)
            named = true;
    }
    return !anyInclusion || named;
}

} // namespace

bool NodeFilters::Check(const basekit::CNode* node, const CString& edition, const CString& region)
{
    if (!node)
        return false;
    return passes(*node, "Editions", edition) && passes(*node, "Regions", region);
}

bool NodeFilters::CheckPageFilters(const basekit::CNode* page)
{
    return Check(page, basekit::CLocalizer::GetEditionName(),
                 basekit::CLocalizer::GetMyRegionsToken());
}

bool NodeFilters::CheckSymbolFilters(const basekit::CNode* symbol)
{
    return Check(symbol, basekit::CLocalizer::GetEditionName(),
                 basekit::CLocalizer::GetMyRegionsToken());
}

} // namespace planlib
