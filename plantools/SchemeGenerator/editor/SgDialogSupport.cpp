/*
 * Small helpers for building dialogs, restoring their positions and converting length fields.
 * readLength and lengthText belong together: the tiny value one stores for a typed zero is what
 * the other shows as "0", so their limits must change together.
 */
#include "plantools/SchemeGenerator/editor/SgDialogSupport.h"

#include "plantools/SchemeGenerator/CSgFiler.h"
#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/StringTools.h"
#include "platform/mfc/Controls.h"

#include <cmath>
#include <cstdlib>

namespace SgDialogs {

void addLabel(CWnd& dialog, const char* name, const char* text)
{
    dialog.AddControl(-1, name, mfc::ControlKind::Static, text);
}

void restorePosition(basekit::CDialogExt& dialog, const char* valueName)
{
    // The registry path has to be set before RestorePosition reads from it; without an application
    // object that step is skipped.
    if (plantools::app::CApp* app = plantools::app::application())
        dialog.SetRegistryPath(app->registryPath() + "\\Dialogs", valueName);
    dialog.RestorePosition();
}

CComboBox* combo(CWnd& dialog, int id)
{
    return dynamic_cast<CComboBox*>(dialog.GetDlgItem(id));
}

bool readLength(const CString& text, double& value)
{
    CString plain = text;
    plain.Trim();
    plain.Replace(",", ".");
    if (plain.IsEmpty()) {
        value = 0.0;
        return true;
    }
    char* end = nullptr;
    const double read = std::strtod(plain.GetString(), &end);
    // The number must use up the whole text, so "3,5" reads as 3.5 but "3,5m" is refused, as are
    // infinity and NaN. On refusal the caller's value stays unchanged.
    if (!end || *end != '\0' || !std::isfinite(read))
        return false;
    value = read == 0.0 ? 0.0001 : read;
    return true;
}

CString lengthText(double value)
{
    if (value == 0.0)
        return CString();
    // Catches the 0.0001 of a typed zero, which would otherwise be formatted as a number.
    if (std::fabs(value) < 0.01)
        return "0";
    return basekit::trimmedNumber(value, 3).c_str();
}

void schemeFull(bool storeys)
{
    CString text;
    text.Format(plantools::app::translate(
                    storeys ? "Ein Strangschema hat höchstens %d Geschosse; es wird kein "
                              "weiteres angelegt."
                            : "Ein Strangschema hat höchstens %d Stränge; es wird kein "
                              "weiterer angelegt.")
                    .GetString(),
                storeys ? CSgFiler::kMostStoreys : CSgFiler::kMostStrands);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

} // namespace SgDialogs
