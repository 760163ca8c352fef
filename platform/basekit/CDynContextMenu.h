// CDynContextMenu: a context menu put together at run time from keyed items.
#pragma once

#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

#include <vector>

class CWnd;

namespace basekit {

// Headless, the menu is answered like a dialog named "Kontextmenü": the answer's button is the
// chosen item's text (without "&") or its key; "-" or no answer chooses nothing. The control
// "@Haken=1" says that the user clicked into the item's check-mark column.
class CDynContextMenu {
public:
    static constexpr const char* kAnswerName = "Kontextmenü";
    // The width of the check-mark column and where a click on an item's text lands, in pixels
    // from the menu's left edge.
    static constexpr int kCheckColumnWidth = 24;
    static constexpr int kTextClickOffset = 40;
    enum : UINT { kChecked = 8 };

    // The menu always owns its items here.
    explicit CDynContextMenu(bool /*owner*/ = true) {}

    void AddMenuItem(const CString& key, const CString& text, UINT image, int flags);
    void AddSeparator(int flags);
    // A menu string of the maker's own notation ("<SEPARATOR>").
    void AddRawString(const CString& raw, int flags);
    // FALSE when the menu has no item or no window to belong to.
    BOOL InitMenu(CWnd* parent, int flags);
    // Sets the state bits (kChecked) of the item with that key; FALSE for an unknown key.
    BOOL setMenuItemState(const CString& key, UINT state, int flags);
    UINT menuItemState(const CString& key) const;

    // Shows the menu at the cursor and returns the chosen key, empty for none. `point` is where
    // the menu opened (its left edge); the cursor is left where the user clicked.
    CString getCommandFromContextMenu(bool atCursor, CPoint& point);

    struct Item {
        CString key;
        CString text;
        UINT image = 0;
        int flags = 0;
        UINT state = 0;
        bool separator = false;
    };
    const std::vector<Item>& items() const { return m_items; }

private:
    bool m_initialised = false;
    std::vector<Item> m_items;
};

} // namespace basekit

using basekit::CDynContextMenu;
