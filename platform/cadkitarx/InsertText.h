// InsertText: a multi-line text placed where the user picks.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CString.h"

// Asks "\nEinfügepunkt: " and places the text there as a multi-line text with the height of
// TEXTSIZE, on the layer (current layer when empty; a missing one is made); "||" in the text
// starts a new line. The two flags are accepted as callers pass them (0). The text's id; null
// when the user cancels or the text is empty.
host::db::ObjectId InsertText(const CString& text, const CString& layer = CString(), int flag1 = 0,
                              int flag2 = 0);
