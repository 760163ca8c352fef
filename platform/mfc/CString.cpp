// CString: the MFC text type over a UTF-8 std::string.
#include "platform/mfc/CString.h"

#include "platform/win/TextConv.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mfc {
namespace {

// A set of characters given as UTF-8 text: membership is by whole character, so that
// trimming "ä" never cuts a byte out of "ö".
class CharSet {
public:
    explicit CharSet(const char* chars)
    {
        const std::string_view s(chars ? chars : "");
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = win::utf8SequenceLength(s, i);
            m_items.push_back(s.substr(i, n));
            i += n;
        }
    }
    // Length of the character at `i` when it is in the set, else 0.
    std::size_t matchAt(std::string_view s, std::size_t i) const
    {
        const std::size_t n = win::utf8SequenceLength(s, i);
        const std::string_view ch = s.substr(i, n);
        return std::find(m_items.begin(), m_items.end(), ch) != m_items.end() ? n : 0;
    }

    // End of the run of set members that starts at `i`.
    std::size_t skip(std::string_view s, std::size_t i) const
    {
        while (i < s.size()) {
            const std::size_t n = matchAt(s, i);
            if (!n)
                break;
            i += n;
        }
        return i;
    }

private:
    std::vector<std::string_view> m_items;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string vformat(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace

} // namespace mfc

CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_str.assign(text, strnlen(text, static_cast<std::size_t>(length)));
}

CString::CString(const wchar_t* text) : m_str(win::toUtf8(text)) {}

CString::CString(char ch, int repeat) : m_str(static_cast<std::size_t>(std::max(repeat, 0)), ch) {}

std::wstring CString::toWide() const
{
    return win::toWide(m_str);
}

char CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_str[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        m_str[static_cast<std::size_t>(index)] = ch;
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_str.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const auto pos = m_str.find(ch, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const auto pos = m_str.find(sub, static_cast<std::size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    const auto pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* chars) const
{
    const mfc::CharSet set(chars);
    for (std::size_t i = 0; i < m_str.size(); i += win::utf8SequenceLength(m_str, i))
        if (set.matchAt(m_str, i))
            return static_cast<int>(i);
    return -1;
}

int CString::Replace(char oldCh, char newCh)
{
    int n = 0;
    for (char& c : m_str)
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string out;
    int n = 0;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = m_str.find(from, pos)) != std::string::npos;
         pos = hit + from.size()) {
        out.append(m_str, pos, hit - pos);
        out += to;
        ++n;
    }
    out.append(m_str, pos, std::string::npos);
    m_str = std::move(out);
    return n;
}

int CString::Remove(char ch)
{
    const auto before = m_str.size();
    std::erase(m_str, ch);
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char ch)
{
    return Insert(index, std::string(1, ch).c_str());
}

int CString::Insert(int index, const char* text)
{
    index = std::clamp(index, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(index), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index >= 0 && index < GetLength() && count > 0)
        m_str.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper()
{
    win::changeCase(m_str, true);
    return *this;
}

CString& CString::MakeLower()
{
    win::changeCase(m_str, false);
    return *this;
}

CString& CString::MakeReverse()
{
    // Reverse by character so that multi-byte characters stay whole.
    std::string out;
    for (std::size_t i = 0; i < m_str.size();) {
        const std::size_t n = win::utf8SequenceLength(m_str, i);
        out.insert(0, m_str, i, n);
        i += n;
    }
    m_str = std::move(out);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* chars)
{
    return TrimRight(chars).TrimLeft(chars);
}

CString& CString::TrimLeft()
{
    std::size_t i = 0;
    while (i < m_str.size() && mfc::isBlank(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    std::size_t i = 0;
    while (i < m_str.size() && m_str[i] == ch)
        ++i;
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* chars)
{
    m_str.erase(0, mfc::CharSet(chars).skip(m_str, 0));
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && mfc::isBlank(m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(char ch)
{
    while (!m_str.empty() && m_str.back() == ch)
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* chars)
{
    // Walk forward by character, remembering where the trailing run of set members began.
    const mfc::CharSet set(chars);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < m_str.size();) {
        const std::size_t n = win::utf8SequenceLength(m_str, i);
        i += n;
        if (!set.matchAt(m_str, i - n))
            keep = i;
    }
    m_str.resize(keep);
    return *this;
}

int CString::Compare(const char* other) const
{
    return m_str.compare(other ? other : "");
}

int CString::CompareNoCase(const char* other) const
{
    std::string a = m_str;
    std::string b = other ? other : "";
    win::changeCase(a, false);
    win::changeCase(b, false);
    return a.compare(b);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_str = mfc::vformat(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_str += mfc::vformat(format, args);
    va_end(args);
}

CString CString::Tokenize(const char* delimiters, int& start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return {};
    }
    const mfc::CharSet set(delimiters);
    const std::size_t i = set.skip(m_str, static_cast<std::size_t>(start));
    if (i >= m_str.size()) {
        start = -1;
        return {};
    }
    std::size_t end = i;
    while (end < m_str.size() && !set.matchAt(m_str, end))
        end += win::utf8SequenceLength(m_str, end);
    const std::size_t next = end < m_str.size() ? end + set.matchAt(m_str, end) : end;
    start = static_cast<int>(next);
    return CString(m_str.substr(i, end - i));
}

CString CString::SpanIncluding(const char* chars) const
{
    return CString(m_str.substr(0, mfc::CharSet(chars).skip(m_str, 0)));
}

CString CString::SpanExcluding(const char* chars) const
{
    const mfc::CharSet set(chars);
    std::size_t i = 0;
    while (i < m_str.size() && !set.matchAt(m_str, i))
        i += win::utf8SequenceLength(m_str, i);
    return CString(m_str.substr(0, i));
}

CString& CString::operator=(const char* text)
{
    m_str = text ? text : "";
    return *this;
}

CString& CString::operator=(const std::string& text)
{
    m_str = text;
    return *this;
}

CString& CString::operator=(const wchar_t* text)
{
    m_str = win::toUtf8(text);
    return *this;
}

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text)
{
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    m_str += text ? text : "";
    return *this;
}

CString& CString::operator+=(const std::string& text)
{
    m_str += text;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}
