// CString: the MFC text type, holding UTF-8 text; indices are byte offsets into it.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_str(text ? text : "") {}
    CString(const char* text, int length);
    CString(const std::string& text) : m_str(text) {}
    CString(std::string&& text) : m_str(std::move(text)) {}
    CString(std::string_view text) : m_str(text) {}
    CString(const wchar_t* text);
    CString(const std::wstring& text) : CString(text.c_str()) {}
    explicit CString(char ch, int repeat = 1);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Out-of-range access returns 0 and changes nothing, where MFC would assert.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    char operator[](std::size_t index) const { return index < m_str.size() ? m_str[index] : '\0'; }

    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }
    std::string toStdString() const { return m_str; }
    // The text as UTF-32 wide characters, for callers that need wchar_t.
    std::wstring toWide() const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* chars) const;

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Case changes cover ASCII and the Latin-1 letters (umlauts included); "ß" stays.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* chars);

    // <0, 0, >0 like strcmp; the case-blind form folds case as MakeLower does.
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Append(const char* text) { m_str += text ? text : ""; }
    void AppendChar(char ch) { m_str += ch; }

    // The next token after `start`, skipping leading delimiters; `start` moves past the
    // delimiter that ends it, and becomes -1 with an empty result when no token is left.
    CString Tokenize(const char* delimiters, int& start) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;

    CString& operator=(const char* text);
    CString& operator=(const std::string& text);
    CString& operator=(const wchar_t* text);
    CString& operator=(char ch);
    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(const std::string& text);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b)
    {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.m_str + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? a : "") + b.m_str);
    }
    friend CString operator+(const CString& a, const std::string& b)
    {
        return CString(a.m_str + b);
    }
    friend CString operator+(const std::string& a, const CString& b)
    {
        return CString(a + b.m_str);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.m_str + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_str); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CString& a, const char* b) { return a.m_str < (b ? b : ""); }
    friend bool operator<(const char* a, const CString& b) { return (a ? a : "") < b.m_str; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

private:
    std::string m_str;
};

template <> struct std::hash<CString> {
    std::size_t operator()(const CString& s) const noexcept
    {
        return std::hash<std::string>()(s.str());
    }
};
