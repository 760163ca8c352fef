// Number and text conversions that the tools of plantools share.
#include "plantools/app/Conversions.h"

#include "shared/SplitText.h"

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

int truncatedInt(double v, int fallback)
{
    // The open bounds keep every value whose whole part is an int, and refuse NaN as well.
    return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : fallback;
}

int splitString(const CString& text, const char* separator, CStringArray& items)
{
    items.RemoveAll();
    for (const std::string& piece : shared::splitAtSeparator(text.str(), separator))
        items.Add(CString(piece));
    return items.GetSize();
}

} // namespace plantools::app
