// The desktop's items, their pages and what a user does with them.
#include "platform/deskshell/CDesktopManager.h"

#include "platform/deskshell/internal/DesktopDirective.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/WinModule.h"

#include <algorithm>
#include <cstddef>
#include <dlfcn.h>
#include <link.h>

namespace deskshell {
namespace {

// The side panel itself: the parent of every page.
class DesktopPanel : public CWnd {
public:
    DesktopPanel()
    {
        createWindow(nullptr);
        SetWindowText("Desktop");
    }
};

const char* kindName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::StaticWnd:
        return "page";
    case ItemKind::ExpandWnd:
        return "expandable";
    case ItemKind::Button:
        return "button";
    case ItemKind::Label:
        return "label";
    }
    return "";
}

// The module of the code that called into the desktop: items are removed per module.
HMODULE callerModule(const void* returnAddress)
{
    return win::moduleFromAddress(returnAddress);
}

bool ownerLoaded(const DesktopItem& item)
{
    if (item.ownerPath.empty())
        return true;
    void* handle = ::dlopen(item.ownerPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

// How many libraries the process has unloaded so far, as the dynamic loader counts them; -1
// when it does not say.
long long unloadCount()
{
    long long count = -1;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs))
                *static_cast<long long*>(data) = static_cast<long long>(info->dlpi_subs);
            return 1; // the counts are the same for every library: one is enough
        },
        &count);
    return count;
}

// The desktop is there as soon as its library is: a script may list or use it before any
// module has added items.
__attribute__((constructor)) void createDesktopOnLoad()
{
    CDesktopManager::GetDesktopManager();
}

} // namespace

CDesktopManager* CDesktopManager::GetDesktopManager()
{
    static CDesktopManager manager;
    return &manager;
}

CDesktopManager::CDesktopManager() : m_panel(std::make_unique<DesktopPanel>())
{
    internal::registerDesktopDirective(*this);
}

CDesktopManager::~CDesktopManager()
{
    for (auto& item : m_items)
        if (ownerLoaded(*item))
            destroyPage(*item);
}

int CDesktopManager::add(std::unique_ptr<DesktopItem> item, HMODULE owner)
{
    if (item->name.IsEmpty())
        return 0;
    item->owner = owner;
    // The program itself never goes away; only libraries need the check.
    void* program = ::dlopen(nullptr, RTLD_NOW);
    if (program)
        ::dlclose(program);
    if (owner && reinterpret_cast<void*>(owner) != program)
        item->ownerPath = win::moduleFileName(owner);
    m_items.push_back(std::move(item));
    return 1;
}

int CDesktopManager::AddStaticWnd(const CString& name, CWnd*, const _PlacementInfo& placement,
                                  PageFactory factory)
{
    if (!factory)
        return 0;
    auto item = std::make_unique<DesktopItem>();
    item->kind = ItemKind::StaticWnd;
    item->name = name;
    item->placement = placement;
    item->factory = factory;
    return add(std::move(item), callerModule(__builtin_return_address(0)));
}

int CDesktopManager::AddExpandWnd(const CString& name, CWnd*, const _PlacementInfo& placement,
                                  const CString& caption, const char*, ItemHandler headerHandler,
                                  PageFactory factory, int flag)
{
    if (!factory)
        return 0;
    auto item = std::make_unique<DesktopItem>();
    item->kind = ItemKind::ExpandWnd;
    item->name = name;
    item->caption = caption;
    item->placement = placement;
    item->handler = headerHandler;
    item->factory = factory;
    item->flag = flag;
    return add(std::move(item), callerModule(__builtin_return_address(0)));
}

int CDesktopManager::AddButton(const CString& name, CWnd*, const _PlacementInfo& placement,
                               const char* caption, const char*, ItemHandler handler)
{
    auto item = std::make_unique<DesktopItem>();
    item->kind = ItemKind::Button;
    item->name = name;
    item->caption = caption ? caption : "";
    item->placement = placement;
    item->handler = handler;
    return add(std::move(item), callerModule(__builtin_return_address(0)));
}

int CDesktopManager::AddLabel(const CString& name, CWnd*, const _PlacementInfo& placement,
                              const CString& text)
{
    auto item = std::make_unique<DesktopItem>();
    item->kind = ItemKind::Label;
    item->name = name;
    item->caption = text;
    item->placement = placement;
    return add(std::move(item), callerModule(__builtin_return_address(0)));
}

void CDesktopManager::destroyPage(DesktopItem& item)
{
    if (!item.page)
        return;
    CWnd* page = std::exchange(item.page, nullptr);
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    delete page;
}

int CDesktopManager::RemoveControls(HMODULE module)
{
    int removed = 0;
    for (auto& item : m_items) {
        if (item->owner != module)
            continue;
        // Registered pages of other items may be among the pages going now.
        for (auto& other : m_items)
            if (other->linkedPage == item->page)
                other->linkedPage = nullptr;
        destroyPage(*item);
        ++removed;
    }
    std::erase_if(m_items, [&](const auto& item) { return item->owner == module; });
    return removed;
}

void CDesktopManager::dropItemsOfUnloadedModules()
{
    // An item's module was loaded when it added the item, and a module only goes with an
    // unload, which the loader counts: while the count stands, every owner found loaded at the
    // last check still is, and the check (a look-up of every owner's file) is not repeated
    // for every item looked for.
    const long long unloads = unloadCount();
    if (unloads >= 0 && unloads == m_checkedAtUnloads)
        return;
    m_checkedAtUnloads = unloads;
    for (auto& item : m_items) {
        if (ownerLoaded(*item))
            continue;
        for (auto& other : m_items)
            if (item->page && other->linkedPage == item->page)
                other->linkedPage = nullptr;
        // Its page cannot be destroyed any more (the code went with the module); it is let go.
        item->page = nullptr;
    }
    std::erase_if(m_items, [](const auto& item) { return !ownerLoaded(*item); });
}

DesktopItem* CDesktopManager::findItem(const CString& name)
{
    dropItemsOfUnloadedModules();
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const auto& item) { return item->name == name; });
    return it == m_items.end() ? nullptr : it->get();
}

CWnd* CDesktopManager::ensurePage(DesktopItem& item)
{
    if (item.page || !item.factory || item.pageFailed)
        return item.page;
    CWnd* page = nullptr;
    if (item.factory(page, m_panel.get()) && page) {
        item.page = page;
    } else {
        // A factory that failed hands out nothing; it is not asked again for this item.
        item.pageFailed = true;
    }
    return item.page;
}

tvx::Status CDesktopManager::pressItem(const CString& name)
{
    DesktopItem* item = findItem(name);
    if (!item)
        return tvx::Status::failure(1, "Kein Element \"" + name.str() + "\" auf dem Desktop.");
    if (!item->enabled)
        return tvx::Status::failure(2, "Das Element \"" + name.str() + "\" ist gesperrt.");
    if (item->kind == ItemKind::ExpandWnd) {
        item->expanded = true;
        ensurePage(*item);
    }
    if (!item->handler) {
        if (item->kind == ItemKind::ExpandWnd)
            return tvx::success();
        return tvx::Status::failure(3, "Das Element \"" + name.str() +
                                           "\" lässt sich nicht betätigen.");
    }
    item->handler(item->name);
    return tvx::success();
}

tvx::Status
CDesktopManager::setPageControls(const CString& name,
                                 const std::vector<std::pair<std::string, std::string>>& controls,
                                 const std::string& button)
{
    DesktopItem* item = findItem(name);
    if (!item)
        return tvx::Status::failure(1, "Kein Element \"" + name.str() + "\" auf dem Desktop.");
    CWnd* page = ensurePage(*item);
    if (!page)
        return tvx::Status::failure(4, "Das Element \"" + name.str() + "\" hat keine Seite.");
    if (!item->enabled)
        return tvx::Status::failure(2, "Das Element \"" + name.str() + "\" ist gesperrt.");
    for (const auto& [control, value] : controls)
        if (tvx::Status st = page->setControlValue(control, value); !st)
            return st;
    if (!button.empty())
        return page->pressButton(button);
    return tvx::success();
}

std::vector<std::string> CDesktopManager::describe() const
{
    std::vector<std::string> lines;
    for (const auto& item : m_items) {
        if (!ownerLoaded(*item))
            continue;
        std::string line = std::string(kindName(item->kind)) + " " + item->name.str();
        if (!item->caption.IsEmpty())
            line += " \"" + item->caption.str() + "\"";
        if (!item->enabled)
            line += " (gesperrt)";
        if (item->kind == ItemKind::ExpandWnd && item->expanded)
            line += " (offen)";
        if (item->page) {
            auto* dialog = dynamic_cast<CDialog*>(item->page);
            line += " [" + (dialog ? dialog->dialogName() : std::string("Seite")) + "]";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace deskshell
