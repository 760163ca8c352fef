// TvxKeyWordManager: parsing keyword prompt texts and answering keyword menus.
#include "platform/cadkitarx/TvxKeyWordManager.h"

#include "platform/Escapes.h"
#include "platform/host/editor/Editor.h"

#include <cstdlib>
#include <string>

namespace {

// Parses a prompt text once and then answers lookups from the result. init splits the text at the
// marker into the prompt and the bracketed entries, and the lookups by index, name or virtual key
// walk that entry vector, so they find nothing before init has run, and a second init replaces the
// earlier state. The lookups for a name or key and the menu report an internal name, with an empty
// string standing for no match. Encoding and decoding are static and stand apart: init stores
// field texts as they come and decodes nothing.
constexpr const char* kMarker = "|CMD|";

// Empty fields are kept so that each position keeps its meaning: "A||Text" gives "A", "" and
// "Text". Even an empty body gives one empty field, which is why init may read fields[0] without a
// size check.
std::vector<std::string> splitFields(const std::string& body)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = body.find('|', start);
        fields.push_back(
            body.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return fields;
}

// The whole text has to be a decimal number: "12" gives 12, while "12x" stops at the x and gives
// the fallback.
int toInt(const std::string& text, int fallback)
{
    if (text.empty())
        return fallback;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' ? static_cast<int>(v) : fallback;
}

bool isKeyWordChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

} // namespace

TvxKeyWordManager::TvxKeyWordManager(bool active) : m_active(active) {}

int TvxKeyWordManager::init(const CString& text, bool /*flag*/, CWnd* /*window*/)
{
    m_entries.clear();
    m_keyWordList.Empty();
    const std::string& all = text.str();
    std::size_t marker = all.find(kMarker);
    // Without a marker the position is npos, so substr takes the whole text as the prompt before
    // the early return below.
    m_prompt = all.substr(0, marker);
    if (marker == std::string::npos)
        return 0;

    std::size_t pos = marker + std::char_traits<char>::length(kMarker);
    while (true) {
        std::size_t open = all.find('<', pos);
        if (open == std::string::npos)
            break;
        // The first '>' ends the entry, so a field cannot hold that character literally. Text
        // between a '>' and the next '<' is skipped.
        std::size_t close = all.find('>', open + 1);
        if (close == std::string::npos)
            break; // an unclosed entry is no entry
        std::string body = all.substr(open + 1, close - open - 1);
        // Moved on before the checks below, since their continue statements would otherwise find
        // the same entry again without end.
        pos = close + 1;
        Entry entry;
        if (body == "SEPARATOR") {
            entry.separator = true;
            m_entries.push_back(entry);
            continue;
        }
        auto fields = splitFields(body);
        // An entry with no internal name is dropped, because the lookups could not tell its empty
        // result from "no match".
        if (fields[0].empty())
            continue;
        entry.internal = fields[0];
        // A missing second field and an empty one differ: "<A>" can be typed as A, while
        // "<A||Text>" keeps an empty local name and stays out of the keyword list.
        if (fields.size() > 1)
            entry.local = fields[1];
        else
            entry.local = fields[0];
        if (fields.size() > 2 && !fields[2].empty())
            entry.menuText = fields[2];
        else
            entry.menuText = entry.local.IsEmpty() ? entry.internal : entry.local;
        if (fields.size() > 3)
            entry.picture = toInt(fields[3], -1);
        if (fields.size() > 4)
            entry.virtualKey = toInt(fields[4], 0);
        if (!entry.local.IsEmpty()) {
            if (!m_keyWordList.IsEmpty())
                m_keyWordList += ' ';
            m_keyWordList += entry.local;
        }
        m_entries.push_back(std::move(entry));
    }
    return getKeyWordCount();
}

int TvxKeyWordManager::getKeyWordCount() const
{
    int n = 0;
    for (const auto& e : m_entries)
        if (!e.separator)
            ++n;
    return n;
}

// Counts the index down over keyword entries only: with A, SEPARATOR, B, index 1 gives B. The
// pointer leads into m_entries and is valid only until the next init.
const TvxKeyWordManager::Entry* TvxKeyWordManager::keyWordEntry(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& e : m_entries) {
        if (e.separator)
            continue;
        if (index-- == 0)
            return &e;
    }
    return nullptr;
}

CString TvxKeyWordManager::getInternalKeyWordAt(int index) const
{
    const Entry* e = keyWordEntry(index);
    return e ? e->internal : CString();
}

CString TvxKeyWordManager::getLocalKeyWordAt(int index) const
{
    const Entry* e = keyWordEntry(index);
    return e ? e->local : CString();
}

// Two passes make a local name win over an internal one anywhere in the list: with "<X|Y>" and
// "<Y|Z>", the word "Y" gives X. Within a pass the first entry wins.
CString TvxKeyWordManager::getInternalKeyWord(const CString& keyWord) const
{
    if (keyWord.IsEmpty())
        return {};
    for (const auto& e : m_entries)
        if (!e.separator && !e.local.IsEmpty() && e.local.CompareNoCase(keyWord) == 0)
            return e.internal;
    for (const auto& e : m_entries)
        if (!e.separator && e.internal.CompareNoCase(keyWord) == 0)
            return e.internal;
    return {};
}

CString TvxKeyWordManager::getKeyWordForVirtualKey(int virtualKey) const
{
    // Entries without a key hold 0, so without this check a 0 would match the first of them.
    if (virtualKey == 0)
        return {};
    for (const auto& e : m_entries)
        if (!e.separator && e.virtualKey == virtualKey)
            return e.internal;
    return {};
}

CString TvxKeyWordManager::getContextMenuHint() const
{
    return "\nAuswahl über das Kontextmenü (rechte Maustaste).";
}

CString TvxKeyWordManager::getCommandFromContextMenu(int /*position*/)
{
    // A text with separators only has nothing to choose, so the user is not asked.
    if (getKeyWordCount() == 0)
        return {};
    auto& ed = host::editor::editor();
    // The menu as the user would see it; each entry is chosen by its internal name, which every
    // entry has (menu-only entries have no local name).
    std::string list;
    for (const auto& e : m_entries) {
        if (e.separator) {
            ed.commandLine().print("\n  ----");
            continue;
        }
        ed.commandLine().print("\n  " + e.internal.str() + ": " + e.menuText.str());
        if (!list.empty())
            list += ' ';
        list += e.internal.str();
    }
    // The keywords apply to the next input request, so they must be set right before getKword.
    ed.initGet(0, list);
    auto answer = ed.getKword("\nMenüeintrag: ");
    if (answer.status != host::editor::PromptStatus::Normal)
        return {};
    return getInternalKeyWord(answer.value);
}

// "a b" becomes "a~20b". The '~' itself is not a keyword character and becomes "~7E", so that each
// '~' in the result starts an escape and decoding is unambiguous.
CString TvxKeyWordManager::EncodeKeyWord(const CString& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The byte is taken as unsigned because a negative char, as in umlauts, would give a negative
    // index into kHex.
    for (unsigned char c : text.str()) {
        if (isKeyWordChar(c)) {
            out += static_cast<char>(c);
        } else {
            out += '~';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A '~' without two hex digits after it is copied unchanged, so "~4" and "~zz" come back as they
// are.
CString TvxKeyWordManager::DecodeKeyWord(const CString& text)
{
    const std::string& in = text.str();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '~' && i + 2 < in.size() && tvx::hexDigit(in[i + 1]) >= 0 &&
            tvx::hexDigit(in[i + 2]) >= 0) {
            out += static_cast<char>(tvx::hexDigit(in[i + 1]) * 16 + tvx::hexDigit(in[i + 2]));
            // Together with the loop's own increment this passes all three characters of the
            // escape.
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}
