// Number and text conversions that the tools of plantools share.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"

namespace plantools::app {

// "%f" without its trailing zeros and then without a trailing point: 2.5 -> "2.5", 3.0 -> "3".
CString doubleToString(double x);
CString intToString(int i);
// The whole part of `v` (toward zero), or `fallback` when `v` is no finite number or its whole
// part lies beyond an int. Measures reach the tools from files, drawings, settings and dialogs
// as written; one like that is no measure, and converting it would be undefined.
int truncatedInt(double v, int fallback = 0);
// Cuts `text` at every `separator` into `items` (emptied first); a separator at the very end
// adds no empty item, one at the start adds an empty first item. 0 items for a null or empty
// separator. Returns the item count.
int splitString(const CString& text, const char* separator, CStringArray& items);

} // namespace plantools::app
