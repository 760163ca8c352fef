// Number and text conversions that the tools of plantools share.
#include "plantools/app/Conversions.h"

#include <cstring>

namespace plantools::app {

CString doubleToString(double x)
{
    CString text;
    text.Format("%f", x);
    text.TrimRight('0');
    text.TrimRight('.');
    return text;
}

CString intToString(int i)
{
    CString text;
    text.Format("%i", i);
    return text;
}

int splitString(const CString& text, const char* separator, CStringArray& items)
{
    items.RemoveAll();
    if (!separator || !*separator)
        return 0;
    const std::string& s = text.str();
    const std::size_t sepLength = std::strlen(separator);
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t end = s.find(separator, begin);
        if (end == std::string::npos)
            end = s.size();
        items.Add(CString(s.substr(begin, end - begin)));
        begin = end + sepLength;
    }
    return items.GetSize();
}

} // namespace plantools::app
