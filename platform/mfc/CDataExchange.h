// CDataExchange and the DDX_/DDV_ functions: moving values between members and controls.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CWnd;

// One exchange in one direction. After a failed conversion or range check the exchange is
// failed: the user has been told, and the remaining DDX_/DDV_ calls of it do nothing. A
// failed save puts back every member it had already changed, so that a dialog left with
// Cancel after a refused value keeps the values it was opened with.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate)
    {
    }

    // Reports `message` to the user (a message box) and fails the exchange.
    void Fail(LPCTSTR message);
    bool failed() const { return m_failed; }

    // The control a DDX_ call just exchanged; `null` when the id names none.
    CWnd* PrepareCtrl(int id);

    // Saves a member's value before a DDX_ call overwrites it. The member must outlive the
    // exchange: a caller without a member of its own exchanges through scratch().
    template <typename T> void remember(T& member)
    {
        m_undo.push_back([&member, old = member] { member = old; });
    }
    // A value owned by the exchange, for a binding that has no member to exchange (a control
    // bound to a setting): what a DDX_ call remembers of it stays valid until the exchange ends.
    template <typename T> T& scratch()
    {
        auto value = std::make_shared<T>();
        m_scratch.push_back(value);
        return *value;
    }
    // Work to put back when a failed save is undone, in turn with the remembered members (a
    // setting written from a scratch value).
    void onUndo(std::function<void()> restore) { m_undo.push_back(std::move(restore)); }
    // Puts the remembered values back (the latest change first).
    void undo();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;

private:
    bool m_failed = false;
    std::vector<std::function<void()>> m_undo;
    std::vector<std::shared_ptr<void>> m_scratch;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio in the group that begins at `id`; -1 when none is.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
// Saving takes the combo's text; loading selects the first item that begins with the value,
// or, when none does, puts the value into the combo's edit field.
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
// Binds a control object of the dialog's class to the control with that id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Range checks on saving, for the value the DDX_ call before just read.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, CString const& value, int count);
