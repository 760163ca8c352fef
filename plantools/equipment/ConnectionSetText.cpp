// Reading the connection-set text of a radiator's catalogue record.
#include "plantools/equipment/ConnectionSetText.h"

#include <cctype>
#include <cstdlib>

using host::db::ResultBuffer;

bool isTarvexApplication(const std::string& name)
{
    if (name.size() != 6)
        return false;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can give.
    for (std::size_t i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "TARVEX"[i])
            return false;
    return true;
}

int readConnectionSetText(const ResultBuffer& groups, CString& text,
                          const std::vector<CString>& makers)
{
    auto it = groups.begin();
    // Group 1001 carries an application name and starts that application's data; anything before
    // the first one is skipped.
    while (it != groups.end() && it->code() != 1001)
        ++it;
    if (it == groups.end())
        return kConnectionSetNone;
    if (isTarvexApplication(it->asString())) {
        // Steps off the "TARVEX" group first, otherwise the search would stop at once on the same
        // 1001.
        ++it;
        while (it != groups.end() && it->code() != 1001)
            ++it;
        if (it == groups.end())
            return kConnectionSetNone;
    }
    ++it;
    while (it != groups.end() && it->code() != 1000)
        ++it;
    if (it == groups.end())
        return kConnectionSetNone;

    const std::string& value = it->asString();
    // The length decides the form: "12" is an index, "1234" is already text. An empty value also
    // counts as text and clears the result.
    if (value.empty() || value.size() >= 4) {
        text = CString(value);
        return kConnectionSetText;
    }
    // Earlier drawings wrote the position in the list as a number; a text that is no number reads
    // as 0, as the earlier program read it.
    const long index = std::strtol(value.c_str(), nullptr, 10);
    // With five makers, "2" gives the third, "7" an empty text, and "-1" stays "-1".
    if (index < 0)
        text = CString(value);
    else if (static_cast<std::size_t>(index) < makers.size())
        text = makers[static_cast<std::size_t>(index)];
    else
        text = CString();
    return kConnectionSetIndex;
}

std::vector<CString> splitConnectionSetMakers(const CString& text)
{
    std::vector<CString> out;
    const std::string& s = text.str();
    std::size_t start = 0;
    // "A||B|" gives "A", "" and "B": after the last bar `start` equals the size and the loop ends
    // without a further entry.
    while (start < s.size()) {
        const std::size_t bar = s.find('|', start);
        if (bar == std::string::npos) {
            out.emplace_back(s.substr(start));
            break;
        }
        out.emplace_back(s.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}
