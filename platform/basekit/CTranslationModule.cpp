// CTranslationModule: one module's translations of its German source texts.
#include "platform/basekit/CTranslationModule.h"

#include "platform/Escapes.h"
#include "platform/basekit/CLogger.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/basekit/FilePaths.h"
#include "platform/basekit/internal/TreeText.h"

#include <optional>

namespace basekit {
namespace {

// A table line escapes only what would split it: the tab between the texts, the line break and
// the backslash itself.
constexpr tvx::EscapeSet kTableEscapes{"tn\\", "\t\n\\"};

std::optional<std::string> unescapeTableText(std::string_view text)
{
    auto decoded = tvx::unescape(text, kTableEscapes);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

} // namespace

CTranslationModule::CTranslationModule(CTranslationManager& manager, const CString& name,
                                       const CString& folder)
    : m_manager(manager), m_name(name), m_folder(folder)
{
}

CString CTranslationModule::StripContext(const CString& text)
{
    const std::string& s = text.str();
    if (s.size() < 2 || s.front() != '@')
        return text;
    const std::size_t end = s.find('@', 1);
    return end == std::string::npos ? text : CString(s.substr(end + 1));
}

const CTranslationModule::Table& CTranslationModule::table(const std::string& language) const
{
    auto found = m_tables.find(language);
    if (found != m_tables.end())
        return found->second;
    Table& table = m_tables[language];
    if (language.empty())
        return table;
    const std::string path =
        (CDirPath(m_folder) ^ CString(language) ^ (m_name + ".txt")).Get().str();
    auto text = readTextFile(path);
    if (!text)
        return table;
    Table read;
    int lineNo = 0;
    std::size_t start = 0;
    const std::string& all = *text;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string_view line(all.data() + start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        auto source = unescapeTableText(line.substr(0, std::min(tab, line.size())));
        auto target =
            tab == std::string_view::npos ? std::nullopt : unescapeTableText(line.substr(tab + 1));
        if (!source || !target) {
            CLogger::Write("Translation",
                           "%s, line %d: no \"source<TAB>translation\"; table not used",
                           path.c_str(), lineNo);
            return table;
        }
        read[*source] = *target;
    }
    table = std::move(read);
    return table;
}

bool CTranslationModule::HasTranslation(const CString& text) const
{
    const Table& t = table(m_manager.GetLanguage().str());
    return t.find(text.str()) != t.end();
}

CString CTranslationModule::TranslateText(const CString& text) const
{
    const Table& t = table(m_manager.GetLanguage().str());
    auto found = t.find(text.str());
    if (found != t.end())
        return CString(found->second);
    return StripContext(text);
}

} // namespace basekit
