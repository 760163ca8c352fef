// SendHoleAbstand: a distance measured in the drawing, put into a page's edit.
#include "platform/frame3dui/HoleAbstand.h"

#include "platform/basekit/StringTools.h"
#include "platform/host/editor/AcEd.h"
#include "platform/mfc/CWnd.h"

#include <cmath>
#include <cstdio>
#include <string>

BOOL SendHoleAbstand(CWnd* edit, int mode)
{
    if (!edit)
        return FALSE;
    host::editor::ads_real distance = 0.0;
    if (host::editor::acedGetDist(nullptr, "\nAbstand angeben: ", &distance) !=
        host::editor::RTNORM)
        return FALSE;
    // A distance typed as a number beyond a double's range, or measured between points that far
    // apart, has no digits to put into the page.
    if (!std::isfinite(distance))
        return FALSE;
    std::string text;
    if (mode == 0) {
        // Rounded as a double and written without an integer in between: a distance beyond
        // the integers' range still has its digits.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", std::round(distance) + 0.0);
        text = digits;
    } else {
        // Trailing zeros say nothing about the measured distance.
        text = basekit::trimmedNumber(distance, 3);
    }
    edit->SetWindowText(text.c_str());
    return TRUE;
}
