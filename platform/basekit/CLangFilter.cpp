// CLangFilter: the languages and regions an edition offers, from the filter file.
#include "platform/basekit/CLangFilter.h"

#include "platform/basekit/CLogger.h"
#include "platform/basekit/CNode.h"
#include "platform/basekit/StringTools.h"

#include <algorithm>
#include <memory>

namespace basekit {
namespace {

// Compares without regard to case, so a listed "DEU" also matches "deu"; an empty list contains
// nothing.
bool contains(const std::vector<CString>& list, const CString& item)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const CString& e) { return e.CompareNoCase(item) == 0; });
}

} // namespace

CLangFilter& CLangFilter::GetInstance()
{
    static CLangFilter filter;
    return filter;
}

bool CLangFilter::Init(const CString& filterFile, const CString& editionName)
{
    // Emptied before the file is read, so a failed Init leaves no entries of an earlier filter
    // behind.
    m_languages.clear();
    m_regions.clear();
    tvx::Status status = tvx::success();
    std::unique_ptr<CNode> tree(CNode::ReadFromFile(filterFile, false, ':', &status));
    if (!tree) {
        CLogger::Write("LangFilter", "%s", status.error().message.c_str());
        return false;
    }
    // The choice is made once for both lists: an edition child holding only "Languages" leaves the
    // region list empty and does not borrow the root's "Regions".
    const CNode* source = tree->GetChild(editionName);
    if (!source)
        source = tree.get();
    const auto list = [source](const char* name) {
        const CLeaf* leaf = source->GetLeaf(name);
        return leaf ? splitText(leaf->value(), ':', true) : std::vector<CString>();
    };
    m_languages = list("Languages");
    m_regions = list("Regions");
    return true;
}

bool CLangFilter::HasLanguage(const CString& language) const
{
    return contains(m_languages, language);
}

bool CLangFilter::HasRegion(const CString& region) const
{
    return contains(m_regions, region);
}

} // namespace basekit

bool CheckLanguage(CString& language, int kind)
{
    const basekit::CLangFilter& filter = basekit::CLangFilter::GetInstance();
    // An empty list means no restriction, so every language is kept. The test also guarantees that
    // front() below has an element to return.
    if (filter.GetLanguageList().empty() || filter.HasLanguage(language))
        return true;
    const CString replacement = filter.GetLanguageList().front();
    // Logged before the assignment below, while `language` still holds the rejected token.
    CLogger::Write("Language", "%s language %s not offered, %s used",
                   kind == 1 ? "print" : "user-interface", language.GetString(),
                   replacement.GetString());
    language = replacement;
    return false;
}
