// What the scheme generator's small dialogs share: their labels, kept window positions and the
// lists of their combo boxes.
#pragma once

#include "platform/mfc/CString.h"

class CComboBox;
class CWnd;
namespace basekit {
class CDialogExt;
}

namespace SgDialogs {

// A label of the dialog (a static text without an id of its own), translated with the dialog.
void addLabel(CWnd& dialog, const char* name, const char* text);
// The window position kept under the module's "Dialogs" key, restored now.
void restorePosition(basekit::CDialogExt& dialog, const char* valueName);
CComboBox* combo(CWnd& dialog, int id);
// Reads a length field: empty is 0, the text "0" is 0.0001 so an explicit zero differs from no
// length; false when the text is no number.
bool readLength(const CString& text, double& value);
// Shows a length: 0 as an empty field, a value below 0.01 as "0".
CString lengthText(double value);
// Tells the user that the scheme has its most storeys (`storeys`) or strands already, so none
// was added.
void schemeFull(bool storeys);

} // namespace SgDialogs
