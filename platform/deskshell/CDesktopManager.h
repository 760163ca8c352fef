// CDesktopManager: the side panel's items (pages, expandable pages, buttons, labels) by name.
#pragma once

#include "platform/Result.h"
#include "platform/mfc/CString.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace deskshell {

// Where an item goes on the panel: a layout mode, an item to place it by (empty: after the
// last), a column and a gap above it in pixels. Modules pass (3, "", 1, 0).
struct _PlacementInfo {
    int mode = 3;
    CString anchor;
    int column = 1;
    int gap = 0;

    _PlacementInfo() = default;
    _PlacementInfo(int m, const CString& a, int c, int g = 0)
        : mode(m), anchor(a), column(c), gap(g)
    {
    }
};

// Makes a page as a child of `parent`: non-zero when it made it and stored it in `page`.
using PageFactory = int (*)(CWnd*& page, CWnd* parent);
// Runs when the user activates the item (a button, the header of an expandable page).
using ItemHandler = void (*)(CString itemName);

enum class ItemKind { StaticWnd, ExpandWnd, Button, Label };

struct DesktopItem {
    ItemKind kind = ItemKind::Button;
    CString name;
    CString caption; // buttons and expandable pages; a label's text
    _PlacementInfo placement;
    PageFactory factory = nullptr;
    ItemHandler handler = nullptr;
    int flag = 0;
    HMODULE owner = nullptr; // the module that added the item
    std::string ownerPath;   // its file, to tell whether it is still loaded
    bool enabled = true;
    bool expanded = false;
    CWnd* page = nullptr;       // made by the factory when first needed; owned by the desktop
    bool pageFailed = false;    // the factory refused: not asked again
    CWnd* linkedPage = nullptr; // a page registered with this item (desktop message 2026)
};

// The one desktop of the process. Items are kept in the order added; a name may be added
// twice, and lookups by name find the first. Pages are made through their factories when
// first needed (shown, expanded, updated, sent a message); the desktop owns them.
class CDesktopManager {
public:
    static CDesktopManager* GetDesktopManager();
    ~CDesktopManager();

    // Each returns 1 when the item was added, 0 when refused (no name, or a page without
    // factory). The second and fifth arguments (a parent, a tooltip) are accepted and unused.
    int AddStaticWnd(const CString& name, CWnd* parent, const _PlacementInfo& placement,
                     PageFactory factory);
    int AddExpandWnd(const CString& name, CWnd* parent, const _PlacementInfo& placement,
                     const CString& caption, const char* tooltip, ItemHandler headerHandler,
                     PageFactory factory, int flag);
    int AddButton(const CString& name, CWnd* parent, const _PlacementInfo& placement,
                  const char* caption, const char* tooltip, ItemHandler handler);
    int AddLabel(const CString& name, CWnd* parent, const _PlacementInfo& placement,
                 const CString& text);

    // Removes every item that `module` added, destroying their pages; returns how many.
    // Items of a module that was unloaded without removing them are dropped when next used:
    // their handlers and pages went with the module.
    int RemoveControls(HMODULE module);

    const std::vector<std::unique_ptr<DesktopItem>>& items() const { return m_items; }
    DesktopItem* findItem(const CString& name);
    // The item's page, made now when it has a factory and none yet; null otherwise.
    CWnd* ensurePage(DesktopItem& item);

    // What a user does on the panel. Pressing a button or the header of an expandable page
    // runs its handler (an expandable page also opens); a disabled item refuses.
    tvx::Status pressItem(const CString& name);
    // Sets controls of an item's page, as the user would, then presses `button` when given.
    tvx::Status setPageControls(const CString& name,
                                const std::vector<std::pair<std::string, std::string>>& controls,
                                const std::string& button);
    // One line per item: kind, name, caption or text, state.
    std::vector<std::string> describe() const;

private:
    CDesktopManager();
    int add(std::unique_ptr<DesktopItem> item, HMODULE owner);
    void destroyPage(DesktopItem& item);
    void dropItemsOfUnloadedModules();

    std::unique_ptr<CWnd> m_panel;
    std::vector<std::unique_ptr<DesktopItem>> m_items;
    // The loader's count of unloaded libraries at the last check for items of unloaded
    // modules; -1 before the first.
    long long m_checkedAtUnloads = -1;
};

} // namespace deskshell

using deskshell::_PlacementInfo;
using deskshell::CDesktopManager;
