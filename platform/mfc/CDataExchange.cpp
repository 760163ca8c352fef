// CDataExchange and the DDX_/DDV_ functions: moving values between members and controls.
#include "platform/mfc/CDataExchange.h"

#include "platform/mfc/Controls.h"
#include "platform/win/WinUi.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mfc {
namespace {

// The controls of an exchange; a missing one is a programming error reported once.
CWnd* control(CDataExchange* dx, int id)
{
    // After a failure every later lookup yields null, which is how the remaining DDX_ calls of the
    // exchange leave their members and controls alone.
    if (!dx || dx->failed())
        return nullptr;
    return dx->PrepareCtrl(id);
}

// Accepts a decimal integer only if the whole trimmed text is used up: " 42 " gives 42, while "42
// mm" stops at the blank and gives nothing. The text comes by value, so trimming does not touch
// the caller's string.
std::optional<long long> parseInteger(CString text)
{
    text.Trim();
    // Without this test an empty field would pass as 0, since strtoll then ends at the terminator
    // and reports no error.
    if (text.IsEmpty())
        return std::nullopt;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.GetString(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

// German users type a decimal comma; both separators are taken.
std::optional<double> parseDouble(CString text)
{
    text.Trim();
    // There is no thousands separator: "1.234,5" becomes "1.234.5", parsing stops at the second
    // point and the text is refused.
    text.Replace(',', '.');
    if (text.IsEmpty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.GetString(), &end);
    // strtod takes "inf" and "nan" as numbers without an error; isfinite keeps them out of the
    // members.
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// `format` must match T, because the value reaches Format as a variadic argument. T must also fit
// into long long, in which the text is parsed and its range checked.
template <typename T> void exchangeInteger(CDataExchange* dx, int id, T& value, const char* format)
{
    CWnd* c = control(dx, id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        CString text;
        text.Format(format, value);
        c->SetWindowText(text);
        return;
    }
    auto parsed = parseInteger(c->GetWindowText());
    // The range is checked before narrowing. For a 32-bit int, 3000000000 parses well but exceeds
    // 2147483647 and is refused; for UINT, -1 falls below the minimum of 0.
    if (!parsed || *parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
        *parsed > static_cast<long long>(std::numeric_limits<T>::max())) {
        dx->Fail("Geben Sie eine ganze Zahl ein.");
        return;
    }
    // Remembered only once the text is accepted, and before the overwrite: a refused text leaves
    // the member as it was, with nothing to undo.
    dx->remember(value);
    value = static_cast<T>(*parsed);
}

template <typename T> void exchangeFloating(CDataExchange* dx, int id, T& value, int digits)
{
    CWnd* c = control(dx, id);
    if (!c)
        return;
    if (!dx->m_bSaveAndValidate) {
        CString text;
        // `digits` counts significant digits, not decimals, and %g drops trailing zeros: 2.50 is
        // shown as 2.5.
        text.Format("%.*g", digits, static_cast<double>(value));
        c->SetWindowText(text);
        return;
    }
    auto parsed = parseDouble(c->GetWindowText());
    // This limit matters for float, where 1e39 is finite as a double but too large for the member.
    if (!parsed || std::fabs(*parsed) > static_cast<double>(std::numeric_limits<T>::max())) {
        dx->Fail("Geben Sie eine Zahl ein.");
        return;
    }
    dx->remember(value);
    value = static_cast<T>(*parsed);
}

// Saving reads the control the same way whatever its kind; only loading distinguishes. `exact`
// picks whole-item over prefix search, and `isCombo` allows unmatched text to be written to the
// window.
void exchangeString(CDataExchange* dx, int id, CString& value, bool exact, bool isCombo)
{
    CWnd* c = control(dx, id);
    if (!c)
        return;
    auto* list = dynamic_cast<CListModel*>(c);
    if (dx->m_bSaveAndValidate) {
        dx->remember(value);
        value = CWnd::controlValue(*c);
        return;
    }
    if (!list) {
        c->SetWindowText(value);
        return;
    }
    const int index = exact ? list->FindStringExact(-1, value) : list->FindString(-1, value);
    // Also called when nothing matched: CB_ERR is -1, which clears the selection instead of
    // leaving the previous item selected.
    list->SetCurSel(index);
    if (index == CB_ERR && isCombo)
        c->SetWindowText(value);
}

void exchangeIndex(CDataExchange* dx, int id, int& value)
{
    CWnd* c = control(dx, id);
    // The cast of a null pointer is null, so the one test below covers both a missing control and
    // one that is not a list. The latter is passed over without failing the exchange.
    auto* list = dynamic_cast<CListModel*>(c);
    if (!list)
        return;
    // A combo the dialog reads by its index only is a drop-down list: text typed beside its
    // items would be lost, so an answer giving such text is refused.
    if (auto* combo = dynamic_cast<CComboBox*>(list))
        combo->setDropDownList();
    if (dx->m_bSaveAndValidate) {
        dx->remember(value);
        value = list->GetCurSel();
    } else
        list->SetCurSel(value);
}

// Range checks apply only to a save that is still good. After a refused text the member holds its
// old value, which says nothing about the input.
bool checking(CDataExchange* dx)
{
    return dx && dx->m_bSaveAndValidate && !dx->failed();
}

template <typename T>
void checkRange(CDataExchange* dx, T value, T minValue, T maxValue, const char* format)
{
    // Both limits are allowed: with 1 to 10, 10 passes and 11 fails. The refused value is already
    // in the member by now; it goes back only when undo() runs.
    if (!checking(dx) || (value >= minValue && value <= maxValue))
        return;
    CString message;
    message.Format(format, minValue, maxValue);
    dx->Fail(message);
}

} // namespace
} // namespace mfc

void CDataExchange::Fail(LPCTSTR message)
{
    if (m_failed)
        return;
    m_failed = true;
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

void CDataExchange::undo()
{
    // Runs backwards because a member may be remembered twice. If it went from 1 to 2 to 3, the
    // entries hold 1 and 2; the reverse order ends at 1, the forward order would end at 2.
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        (*it)();
    m_undo.clear();
}

CWnd* CDataExchange::PrepareCtrl(int id)
{
    // Set before the lookup, so it names the requested id even when no such control exists.
    m_idLastControl = id;
    CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!c) {
        CString message;
        message.Format("Das Steuerelement %d fehlt im Dialog.", id);
        Fail(message);
    }
    return c;
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    // Text needs no conversion, so only a missing control can fail this exchange.
    CWnd* c = mfc::control(dx, id);
    if (!c)
        return;
    if (dx->m_bSaveAndValidate) {
        dx->remember(value);
        c->GetWindowText(value);
    } else
        c->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    mfc::exchangeInteger(dx, id, value, "%d");
}
void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    mfc::exchangeInteger(dx, id, value, "%u");
}
void DDX_Text(CDataExchange* dx, int id, long& value)
{
    mfc::exchangeInteger(dx, id, value, "%ld");
}
// As many digits as the type holds, so that a value read back is the value written.
void DDX_Text(CDataExchange* dx, int id, double& value)
{
    mfc::exchangeFloating(dx, id, value, 15);
}
void DDX_Text(CDataExchange* dx, int id, float& value)
{
    mfc::exchangeFloating(dx, id, value, 6);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    CWnd* c = mfc::control(dx, id);
    if (!c)
        return;
    if (dx->m_bSaveAndValidate) {
        dx->remember(value);
        value = c->state().check;
    } else
        c->state().check = value;
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    if (!mfc::control(dx, id))
        return;
    // The value is a position in this group, not a control id; the lookup above only makes sure
    // that the first button exists and the exchange has not failed.
    const auto group = dx->m_pDlgWnd->radioGroup(id);
    if (dx->m_bSaveAndValidate) {
        dx->remember(value);
        // Stays -1 if no button is checked; if several are, the last one wins.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (dx->m_pDlgWnd->IsDlgButtonChecked(group[i]) == BST_CHECKED)
                value = static_cast<int>(i);
        return;
    }
    // Writes every button, not just the chosen one: with three buttons and value 1, the first and
    // third are unchecked. A value outside the group, such as -1, unchecks them all.
    for (std::size_t i = 0; i < group.size(); ++i)
        dx->m_pDlgWnd->CheckDlgButton(group[i],
                                      static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    mfc::exchangeIndex(dx, id, value);
}
void DDX_LBIndex(CDataExchange* dx, int id, int& value)
{
    mfc::exchangeIndex(dx, id, value);
}
void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    mfc::exchangeString(dx, id, value, false, true);
}
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    mfc::exchangeString(dx, id, value, true, true);
}
void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    mfc::exchangeString(dx, id, value, false, false);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Bound once, in either direction, as MFC subclasses the window on the first exchange.
    if (CWnd* c = mfc::control(dx, id); c && &control.state() != &c->state())
        control.attach(*c);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    mfc::checkRange(dx, value, minValue, maxValue,
                    "Geben Sie eine ganze Zahl zwischen %d und %d ein.");
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue)
{
    mfc::checkRange(dx, value, minValue, maxValue,
                    "Geben Sie eine ganze Zahl zwischen %u und %u ein.");
}

void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double minValue, double maxValue)
{
    mfc::checkRange(dx, value, minValue, maxValue, "Geben Sie eine Zahl zwischen %g und %g ein.");
}

void DDV_MaxChars(CDataExchange* dx, CString const& value, int count)
{
    // Counts wide characters, not the chars of the stored string; a text of exactly `count`
    // passes.
    if (!mfc::checking(dx) || static_cast<int>(value.toWide().size()) <= count)
        return;
    CString message;
    message.Format("Geben Sie höchstens %d Zeichen ein.", count);
    dx->Fail(message);
}
