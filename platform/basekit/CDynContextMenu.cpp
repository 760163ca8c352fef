#include "platform/basekit/CDynContextMenu.h"

#include "platform/host/app/UiDriver.h"
#include "platform/win/WinInput.h"

namespace basekit {

namespace {

CString plain(const CString& text)
{
    CString out = text;
    out.Replace("&", "");
    return out;
}

} // namespace

void CDynContextMenu::AddMenuItem(const CString& key, const CString& text, UINT image, int flags)
{
    m_items.push_back({key, text, image, flags, 0, false});
}

void CDynContextMenu::AddSeparator(int flags)
{
    m_items.push_back({CString(), CString(), 0, flags, 0, true});
}

void CDynContextMenu::AddRawString(const CString& raw, int flags)
{
    if (raw.CompareNoCase("<SEPARATOR>") == 0)
        AddSeparator(flags);
}

BOOL CDynContextMenu::InitMenu(CWnd* parent, int)
{
    for (const Item& item : m_items)
        if (!item.separator) {
            m_initialised = parent != nullptr;
            return m_initialised ? TRUE : FALSE;
        }
    return FALSE;
}

BOOL CDynContextMenu::setMenuItemState(const CString& key, UINT state, int)
{
    for (Item& item : m_items)
        if (!item.separator && item.key == key) {
            item.state = state;
            return TRUE;
        }
    return FALSE;
}

UINT CDynContextMenu::menuItemState(const CString& key) const
{
    for (const Item& item : m_items)
        if (!item.separator && item.key == key)
            return item.state;
    return 0;
}

CString CDynContextMenu::getCommandFromContextMenu(bool, CPoint& point)
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    point = CPoint(cursor.x, cursor.y);
    if (!m_initialised)
        return {};
    auto& driver = host::app::uiDriver();
    const auto answer = driver.takeDialogAnswer(kAnswerName);
    if (!answer) {
        driver.reportUnanswered(std::string("context menu"));
        return {};
    }
    bool checkColumn = false;
    for (const auto& [control, value] : answer->controls)
        if (control == "@Haken")
            checkColumn = value == "1";
    if (answer->button.empty() || answer->button == "-")
        return {};
    for (const Item& item : m_items) {
        if (item.separator)
            continue;
        if (plain(item.text) == answer->button.c_str() || item.key == answer->button.c_str()) {
            SetCursorPos(point.x + (checkColumn ? kCheckColumnWidth / 2 : kTextClickOffset),
                         point.y);
            return item.key;
        }
    }
    driver.print("Kontextmenü: kein Eintrag \"" + answer->button + "\"");
    return {};
}

} // namespace basekit
