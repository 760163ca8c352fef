// CWnd: a headless window with named child controls holding their values.
#pragma once

#include "platform/Result.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

struct _TREEITEM;
using HTREEITEM = _TREEITEM*;

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_RESTORE = 9 };
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };
enum : int { CB_ERR = -1, LB_ERR = -1 };

namespace mfc {

enum class ControlKind {
    Window,
    Edit,
    CheckBox,
    Radio,
    Combo,
    ListBox,
    Tree,
    Static,
    Button,
    Image,
    Progress
};

const char* kindName(ControlKind kind);

// An entry of a list or combo as a line of the command line: a two-line entry ("Nordal D 70",
// CR LF, "Druckablauf DN 70") with its line breaks as blanks. This is how the headless host
// shows such an entry, and a script's answer may name it so.
std::string itemOnOneLine(const std::string& text);

struct TreeNode {
    HTREEITEM handle = nullptr;
    HTREEITEM parent = nullptr;
    CString text;
    DWORD_PTR data = 0;
};

struct ListItem {
    CString text;
    DWORD_PTR data = 0;
};

// The state of one window or control. Control objects of the suite (a dialog's `CComboBox`
// member bound by DDX_Control) and the dialog's own control share one state.
struct ControlState {
    int id = 0;
    std::string name;
    ControlKind kind = ControlKind::Window;
    bool groupStart = false; // a radio button that begins a new group
    CString text;            // window text: caption, edit contents, a drop-down combo's text
    int check = BST_UNCHECKED;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;       // an edit the user cannot type into
    bool listOnly = false;       // a drop-down list combo: it takes only its items
    std::vector<ListItem> items; // combo and list box
    int curSel = -1;
    std::vector<TreeNode> tree; // in insertion order; children are found by parent
    HTREEITEM treeSelection = nullptr;
    std::uintptr_t nextTreeId = 1;
    int rangeLow = 0;
    int rangeHigh = 100;
    int pos = 0;
    CString imageFile;
};

} // namespace mfc

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A window exists between Create (or a dialog's start) and DestroyWindow.
    HWND GetSafeHwnd() const { return m_hWnd; }
    virtual BOOL DestroyWindow();

    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const { return m_parent; }

    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    // Checks `checkId` and clears the other radios from firstId to lastId.
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;

    // A window timer on the host's loop: every `elapse` ms `proc` runs, or OnTimer(id) when
    // there is none. Setting an id again replaces its timer; the window's timers end with it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse,
                      void (*proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
    BOOL KillTimer(UINT_PTR id);
    virtual void OnTimer(UINT_PTR id);
    // Runs when ShowWindow shows a hidden window or hides a shown one.
    virtual void OnShowWindow(BOOL show, UINT status);

    // Declares a child control, as a dialog template would. Names are how scripts and tests
    // address controls; a radio begins a new group when `groupStart` is set or when the
    // control declared before it is no radio. Returns the control (of the class for its
    // kind: CEdit, CButton, CComboBox, CListBox, CTreeCtrl, CStatic, CProgressCtrl).
    CWnd* AddControl(int id, const char* name, mfc::ControlKind kind, LPCTSTR text = "",
                     bool groupStart = false);
    // The control of that name, else of that id when the name is a number.
    CWnd* findControl(const std::string& name) const;
    std::vector<CWnd*> controls() const;
    // The ids of the radio group that begins at `firstId`.
    std::vector<int> radioGroup(int firstId) const;

    // Handlers per control id: a click on a button or check box, a changed selection of a
    // combo, list box or tree.
    void setClickHandler(int id, std::function<void()> handler);
    void setSelectionHandler(int id, std::function<void()> handler);

    // What a user does, by control name: sets the value from text (edit and static text, "1"
    // or "0" for check boxes and radios, an item's text for combos, list boxes and trees, a
    // number for progress bars, a file for images) and runs the handlers a user's change
    // would run. Fails with the reason for an unknown control or a value the control cannot
    // take. Pressing a button calls its click handler; see CDialog for OK and Cancel.
    virtual tvx::Status setControlValue(const std::string& name, const std::string& value);
    virtual tvx::Status pressButton(const std::string& name);
    // The value as text in the same form.
    static std::string controlValue(const CWnd& control);

    mfc::ControlState& state() { return *m_state; }
    const mfc::ControlState& state() const { return *m_state; }
    // Makes this object a view on another control's state (what DDX_Control does); it then has
    // that control's parent, as a subclassed window has.
    void attach(const CWnd& control);

    // The one window that has the keyboard focus; SetFocus returns the one that had it.
    CWnd* SetFocus();
    static CWnd* GetFocus();

    HWND m_hWnd = nullptr;

protected:
    void createWindow(CWnd* parent);
    // Runs the handler registered for a click on `id`, when there is one.
    void runClickHandler(int id);
    void runSelectionHandler(int id);

    CWnd* m_parent = nullptr;

private:
    std::shared_ptr<mfc::ControlState> m_state;
    std::vector<std::unique_ptr<CWnd>> m_controls;
    std::vector<std::pair<int, std::function<void()>>> m_clickHandlers;
    std::vector<std::pair<int, std::function<void()>>> m_selectionHandlers;
    std::vector<UINT_PTR> m_timers;
};

// A message box over the host's UI driver with the application's name as its caption.
int AfxMessageBox(LPCTSTR text, UINT type = 0, UINT helpId = 0);
