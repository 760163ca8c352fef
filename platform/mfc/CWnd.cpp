// CWnd: a headless window with named child controls holding their values.
#include "platform/mfc/CWnd.h"

#include "platform/host/app/Application.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace mfc {

std::string itemOnOneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF is one break
        line.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
    }
    return line;
}

const char* kindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Window:
        return "window";
    case ControlKind::Edit:
        return "edit";
    case ControlKind::CheckBox:
        return "check box";
    case ControlKind::Radio:
        return "radio";
    case ControlKind::Combo:
        return "combo";
    case ControlKind::ListBox:
        return "list box";
    case ControlKind::Tree:
        return "tree";
    case ControlKind::Static:
        return "static";
    case ControlKind::Button:
        return "button";
    case ControlKind::Image:
        return "image";
    case ControlKind::Progress:
        return "progress";
    }
    return "window";
}

namespace {

std::unique_ptr<CWnd> makeControl(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
        return std::make_unique<CEdit>();
    case ControlKind::CheckBox:
    case ControlKind::Radio:
    case ControlKind::Button:
        return std::make_unique<CButton>();
    case ControlKind::Combo:
        return std::make_unique<CComboBox>();
    case ControlKind::ListBox:
        return std::make_unique<CListBox>();
    case ControlKind::Tree:
        return std::make_unique<CTreeCtrl>();
    case ControlKind::Static:
    case ControlKind::Image:
        return std::make_unique<CStatic>();
    case ControlKind::Progress:
        return std::make_unique<CProgressCtrl>();
    case ControlKind::Window:
        break;
    }
    return std::make_unique<CWnd>();
}

std::optional<int> parseInt(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

tvx::Error failure(std::string message)
{
    return tvx::Error{ERROR_INVALID_PARAMETER, std::move(message)};
}

} // namespace
} // namespace mfc

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() : m_state(std::make_shared<mfc::ControlState>()) {}

namespace {

CWnd*& focusWindow()
{
    static CWnd* focus = nullptr;
    return focus;
}

} // namespace

CWnd* CWnd::SetFocus()
{
    return std::exchange(focusWindow(), this);
}

CWnd* CWnd::GetFocus()
{
    return focusWindow();
}

CWnd::~CWnd()
{
    if (focusWindow() == this)
        focusWindow() = nullptr;
    for (UINT_PTR id : m_timers)
        ::KillTimer(reinterpret_cast<HWND>(this), id);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD))
{
    // The window's own address stands for it, so that the timer finds it again.
    static constexpr TIMERPROC kToOnTimer = [](HWND window, UINT, UINT_PTR timer, DWORD) {
        reinterpret_cast<CWnd*>(window)->OnTimer(timer);
    };
    const UINT_PTR result =
        ::SetTimer(reinterpret_cast<HWND>(this), id, elapse, proc ? proc : kToOnTimer);
    if (result && std::find(m_timers.begin(), m_timers.end(), id) == m_timers.end())
        m_timers.push_back(id);
    return result;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    std::erase(m_timers, id);
    return ::KillTimer(reinterpret_cast<HWND>(this), id);
}

void CWnd::OnTimer(UINT_PTR) {}

void CWnd::createWindow(CWnd* parent)
{
    m_parent = parent;
    m_hWnd = reinterpret_cast<HWND>(this);
    for (auto& c : m_controls)
        c->m_hWnd = reinterpret_cast<HWND>(c.get());
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    for (UINT_PTR id : m_timers)
        ::KillTimer(reinterpret_cast<HWND>(this), id);
    m_timers.clear();
    m_hWnd = nullptr;
    for (auto& c : m_controls)
        c->m_hWnd = nullptr;
    return TRUE;
}

void CWnd::SetWindowText(LPCTSTR text)
{
    m_state->text = text;
}
void CWnd::GetWindowText(CString& text) const
{
    text = m_state->text;
}
CString CWnd::GetWindowText() const
{
    return m_state->text;
}
int CWnd::GetWindowTextLength() const
{
    return m_state->text.GetLength();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    const bool wasDisabled = !m_state->enabled;
    m_state->enabled = enable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_state->enabled ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int command)
{
    const bool wasVisible = m_state->visible;
    m_state->visible = command != SW_HIDE;
    if (m_state->visible != wasVisible)
        OnShowWindow(m_state->visible ? TRUE : FALSE, 0);
    return wasVisible ? TRUE : FALSE;
}

void CWnd::OnShowWindow(BOOL, UINT) {}

BOOL CWnd::IsWindowVisible() const
{
    return m_state->visible && (!m_parent || m_parent->IsWindowVisible());
}

int CWnd::GetDlgCtrlID() const
{
    return m_state->id;
}

CWnd* CWnd::GetDlgItem(int id) const
{
    for (const auto& c : m_controls)
        if (c->m_state->id == id)
            return c.get();
    return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text)
{
    if (CWnd* c = GetDlgItem(id))
        c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (CWnd* c = GetDlgItem(id))
        c->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString text;
    if (isSigned)
        text.Format("%d", static_cast<int>(value));
    else
        text.Format("%u", value);
    SetDlgItemText(id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    auto value = mfc::parseInt(text.str());
    const bool ok = value && (isSigned || *value >= 0);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(*value) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (CWnd* c = GetDlgItem(id))
        c->m_state->check = static_cast<int>(check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* c = GetDlgItem(id);
    return c ? static_cast<UINT>(c->m_state->check) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (const auto& c : m_controls) {
        const int id = c->m_state->id;
        if (id >= firstId && id <= lastId)
            c->m_state->check = id == checkId ? BST_CHECKED : BST_UNCHECKED;
    }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (const auto& c : m_controls) {
        const int id = c->m_state->id;
        if (id >= firstId && id <= lastId && c->m_state->check == BST_CHECKED)
            return id;
    }
    return 0;
}

CWnd* CWnd::AddControl(int id, const char* name, mfc::ControlKind kind, LPCTSTR text,
                       bool groupStart)
{
    auto control = mfc::makeControl(kind);
    auto& s = *control->m_state;
    s.id = id;
    s.name = name ? name : "";
    s.kind = kind;
    s.text = text;
    s.groupStart = kind == mfc::ControlKind::Radio &&
                   (groupStart || m_controls.empty() ||
                    m_controls.back()->m_state->kind != mfc::ControlKind::Radio);
    control->m_parent = this;
    if (m_hWnd)
        control->m_hWnd = reinterpret_cast<HWND>(control.get());
    m_controls.push_back(std::move(control));
    return m_controls.back().get();
}

CWnd* CWnd::findControl(const std::string& name) const
{
    for (const auto& c : m_controls)
        if (c->m_state->name == name)
            return c.get();
    // A control may also be named by its id.
    auto id = mfc::parseInt(name);
    return id ? GetDlgItem(*id) : nullptr;
}

std::vector<CWnd*> CWnd::controls() const
{
    std::vector<CWnd*> out;
    for (const auto& c : m_controls)
        out.push_back(c.get());
    return out;
}

std::vector<int> CWnd::radioGroup(int firstId) const
{
    std::vector<int> ids;
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [&](const auto& c) { return c->m_state->id == firstId; });
    for (; it != m_controls.end(); ++it) {
        const auto& s = *(*it)->m_state;
        if (s.kind != mfc::ControlKind::Radio || (!ids.empty() && s.groupStart))
            break;
        ids.push_back(s.id);
    }
    return ids;
}

void CWnd::setClickHandler(int id, std::function<void()> handler)
{
    std::erase_if(m_clickHandlers, [id](const auto& h) { return h.first == id; });
    m_clickHandlers.emplace_back(id, std::move(handler));
}

void CWnd::setSelectionHandler(int id, std::function<void()> handler)
{
    std::erase_if(m_selectionHandlers, [id](const auto& h) { return h.first == id; });
    m_selectionHandlers.emplace_back(id, std::move(handler));
}

void CWnd::runClickHandler(int id)
{
    for (const auto& [hid, handler] : m_clickHandlers)
        if (hid == id && handler) {
            auto copy = handler; // the handler may replace itself
            copy();
            return;
        }
}

void CWnd::runSelectionHandler(int id)
{
    for (const auto& [hid, handler] : m_selectionHandlers)
        if (hid == id && handler) {
            auto copy = handler;
            copy();
            return;
        }
}

void CWnd::attach(const CWnd& control)
{
    m_state = control.m_state;
    m_parent = control.m_parent;
}

tvx::Status CWnd::setControlValue(const std::string& name, const std::string& value)
{
    CWnd* c = findControl(name);
    if (!c)
        return mfc::failure("no control \"" + name + "\"");
    auto& s = *c->m_state;
    if (!s.enabled)
        return mfc::failure("control \"" + name + "\" is disabled");
    const auto invalid = [&] {
        return mfc::failure("control \"" + name + "\" (" + mfc::kindName(s.kind) +
                            ") cannot take \"" + value + "\"");
    };
    using mfc::ControlKind;
    switch (s.kind) {
    case ControlKind::Edit:
        if (s.readOnly)
            return mfc::failure("control \"" + name + "\" is read-only");
        s.text = value;
        return tvx::success();
    case ControlKind::Static:
    case ControlKind::Window:
        s.text = value;
        return tvx::success();
    case ControlKind::Image:
        s.imageFile = value;
        return tvx::success();
    case ControlKind::Button:
        return invalid();
    case ControlKind::CheckBox: {
        auto check = mfc::parseInt(value);
        if (!check || *check < 0 || *check > 2)
            return invalid();
        // A user's change is a click: the state flips and the click handler runs.
        if (s.check != *check) {
            s.check = *check;
            runClickHandler(s.id);
        }
        return tvx::success();
    }
    case ControlKind::Radio: {
        auto check = mfc::parseInt(value);
        if (!check || *check < 0 || *check > 1)
            return invalid();
        if (*check == 0) {
            s.check = BST_UNCHECKED;
            return tvx::success();
        }
        // Checking a radio clears the others of its group.
        auto first = std::find_if(m_controls.rbegin(), m_controls.rend(),
                                  [&](const auto& o) { return o.get() == c; });
        for (; first != m_controls.rend() && !(*first)->m_state->groupStart; ++first) {
        }
        if (first != m_controls.rend())
            for (int id : radioGroup((*first)->m_state->id))
                CheckDlgButton(id, id == s.id ? BST_CHECKED : BST_UNCHECKED);
        runClickHandler(s.id);
        return tvx::success();
    }
    case ControlKind::Combo:
    case ControlKind::ListBox: {
        auto* list = static_cast<CListModel*>(c);
        int index = list->FindStringExact(-1, value.c_str());
        // A script's line cannot hold a two-line entry's break: the entry is named on one line.
        for (std::size_t i = 0; index == CB_ERR && i < s.items.size(); ++i)
            if (mfc::itemOnOneLine(s.items[i].text.str()) == value)
                index = static_cast<int>(i);
        if (index == CB_ERR) {
            if (s.kind == ControlKind::ListBox || s.listOnly) {
                std::string listed;
                for (std::size_t i = 0; i < s.items.size() && i < 12; ++i)
                    listed +=
                        (i ? ", \"" : "\"") + mfc::itemOnOneLine(s.items[i].text.str()) + "\"";
                if (s.items.size() > 12)
                    listed += ", ...";
                return mfc::failure(
                    "control \"" + name + "\" (" + mfc::kindName(s.kind) + ") has no item \"" +
                    value + "\"" +
                    (listed.empty() ? std::string("; it lists none") : "; it lists " + listed));
            }
            // A drop-down combo takes typed text that is in no item.
            s.text = value;
            s.curSel = -1;
        } else if (index != s.curSel) {
            list->SetCurSel(index);
        } else {
            return tvx::success();
        }
        runSelectionHandler(s.id);
        return tvx::success();
    }
    case ControlKind::Tree: {
        auto* tree = static_cast<CTreeCtrl*>(c);
        HTREEITEM item = tree->findItem(value);
        if (!item)
            return invalid();
        if (item != s.treeSelection) {
            tree->SelectItem(item);
            runSelectionHandler(s.id);
        }
        return tvx::success();
    }
    case ControlKind::Progress: {
        auto pos = mfc::parseInt(value);
        if (!pos)
            return invalid();
        static_cast<CProgressCtrl*>(c)->SetPos(*pos);
        return tvx::success();
    }
    }
    return invalid();
}

tvx::Status CWnd::pressButton(const std::string& name)
{
    CWnd* c = findControl(name);
    if (!c)
        return mfc::failure("no button \"" + name + "\"");
    auto& s = *c->m_state;
    if (!s.enabled)
        return mfc::failure("button \"" + name + "\" is disabled");
    if (s.kind == mfc::ControlKind::CheckBox)
        return setControlValue(name, s.check == BST_CHECKED ? "0" : "1");
    if (s.kind == mfc::ControlKind::Radio)
        return setControlValue(name, "1");
    if (s.kind != mfc::ControlKind::Button)
        return mfc::failure("control \"" + name + "\" is no button");
    runClickHandler(s.id);
    return tvx::success();
}

std::string CWnd::controlValue(const CWnd& control)
{
    const auto& s = *control.m_state;
    using mfc::ControlKind;
    switch (s.kind) {
    case ControlKind::CheckBox:
    case ControlKind::Radio:
        return std::to_string(s.check);
    case ControlKind::Combo:
    case ControlKind::ListBox:
        if (s.curSel >= 0 && s.curSel < static_cast<int>(s.items.size()))
            return s.items[static_cast<std::size_t>(s.curSel)].text.str();
        return s.kind == ControlKind::Combo ? s.text.str() : std::string();
    case ControlKind::Tree:
        for (const auto& n : s.tree)
            if (n.handle == s.treeSelection)
                return n.text.str();
        return {};
    case ControlKind::Progress:
        return std::to_string(s.pos);
    case ControlKind::Image:
        return s.imageFile.str();
    default:
        return s.text.str();
    }
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    return MessageBoxW(nullptr, text, host::app::application().applicationName().c_str(), type);
}
