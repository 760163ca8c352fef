// The standard controls as headless models: edit, button, static, combo, list box, tree, progress.
#include "platform/mfc/Controls.h"

#include <algorithm>

// Implements the list, tree and progress controls as plain changes to the record that state()
// returns, with no real window behind them. The list functions address items by index and shift
// the selected index when items are inserted or deleted. The tree is one flat vector of nodes that
// name their parent by handle; siblings are ordered by their place in that vector, and each lookup
// is a linear search. Handles are counter values, not addresses, so they keep their meaning when
// the vector moves its nodes.
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListModel, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CListModel)
IMPLEMENT_DYNAMIC(CListBox, CListModel)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

int CListModel::SetCurSel(int index)
{
    auto& s = state();
    if (index < 0 || index >= GetCount()) {
        s.curSel = -1;
        return index == -1 ? -1 : CB_ERR;
    }
    s.curSel = index;
    // A combo takes over the chosen item's text. Clearing the selection above leaves the text as
    // it was, so typed text survives.
    if (s.kind == mfc::ControlKind::Combo)
        s.text = s.items[static_cast<std::size_t>(index)].text;
    return index;
}

int CListModel::AddString(LPCTSTR text)
{
    state().items.push_back({text, 0});
    return GetCount() - 1;
}

int CListModel::InsertString(int index, LPCTSTR text)
{
    auto& s = state();
    // Only the upper bound is refused: an index equal to the count appends, and so does a negative
    // one.
    if (index > GetCount())
        return CB_ERR;
    if (index < 0)
        index = GetCount();
    s.items.insert(s.items.begin() + index, {text, 0});
    // The selection stays with its item: with item 2 selected, inserting at 1 or 2 makes it 3,
    // inserting at 3 leaves it 2.
    if (s.curSel >= index)
        ++s.curSel;
    return index;
}

int CListModel::DeleteString(UINT index)
{
    auto& s = state();
    // The index is unsigned, so a -1 from the caller arrives as a huge value and fails this one
    // test.
    if (index >= s.items.size())
        return CB_ERR;
    s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(index));
    const int i = static_cast<int>(index);
    // With item 3 selected, deleting 1 makes it 2, deleting 3 clears the selection, and deleting 4
    // changes nothing.
    if (s.curSel == i)
        s.curSel = -1;
    else if (s.curSel > i)
        --s.curSel;
    return GetCount();
}

void CListModel::ResetContent()
{
    state().items.clear();
    state().curSel = -1;
}

int CListModel::findItem(int startAfter, LPCTSTR text, bool exact) const
{
    const int count = GetCount();
    if (!text || count == 0)
        return CB_ERR;
    const CString wanted(text);
    // The item at startAfter is tried last. With 3 items and startAfter 0 the order is 1, 2, 0;
    // with startAfter 2, start is 3 and the remainder below wraps it to 0.
    const int start = startAfter < 0 || startAfter >= count ? 0 : startAfter + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        const CString& item = state().items[static_cast<std::size_t>(i)].text;
        // The prefix form cuts the item to the length of the wanted text, so an empty text matches
        // whichever item is tried first.
        const CString candidate = exact ? item : item.Left(wanted.GetLength());
        if (candidate.CompareNoCase(wanted) == 0)
            return i;
    }
    return CB_ERR;
}

int CListModel::FindString(int startAfter, LPCTSTR text) const
{
    return findItem(startAfter, text, false);
}

int CListModel::FindStringExact(int startAfter, LPCTSTR text) const
{
    return findItem(startAfter, text, true);
}

int CListModel::SelectString(int startAfter, LPCTSTR text)
{
    const int index = FindString(startAfter, text);
    // A failed search must not reach SetCurSel, which would clear the present selection.
    if (index != CB_ERR)
        SetCurSel(index);
    return index;
}

int CListModel::SetItemData(int index, DWORD_PTR data)
{
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    state().items[static_cast<std::size_t>(index)].data = data;
    return 0;
}

DWORD_PTR CListModel::GetItemData(int index) const
{
    if (index < 0 || index >= GetCount())
        return static_cast<DWORD_PTR>(CB_ERR);
    return state().items[static_cast<std::size_t>(index)].data;
}

int CListModel::itemText(int index, CString& text) const
{
    if (index < 0 || index >= GetCount()) {
        // Emptied because GetLBText and GetText drop the result; their callers would otherwise go
        // on with the old text.
        text.Empty();
        return CB_ERR;
    }
    text = state().items[static_cast<std::size_t>(index)].text;
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const
{
    CString text;
    return itemText(index, text);
}

int CListBox::GetTextLen(int index) const
{
    CString text;
    return itemText(index, text);
}

// The pointer leads into the node vector, so it holds only until the next insertion or deletion.
const mfc::TreeNode* CTreeCtrl::find(HTREEITEM item) const
{
    for (const auto& n : state().tree)
        if (n.handle == item)
            return &n;
    return nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    auto& s = state();
    // Top-level nodes store a null parent, so the root constant is turned into null before it is
    // compared or stored.
    if (parent == TVI_ROOT)
        parent = nullptr;
    if (parent && !find(parent))
        return nullptr;
    // DeleteAllItems does not reset the counter, so a handle kept from before does not come to
    // name a new item.
    mfc::TreeNode node{reinterpret_cast<HTREEITEM>(s.nextTreeId++), parent, text, 0};
    // Siblings keep the order they have in the nodes vector, whatever lies between them.
    auto pos = s.tree.end();
    // With no sibling yet the search ends at end(), which appends. An `after` that is unknown or
    // has another parent also appends. For nodes A, B, A1, inserting after A gives A, new, B, A1.
    if (after == TVI_FIRST) {
        pos = std::find_if(s.tree.begin(), s.tree.end(),
                           [&](const auto& n) { return n.parent == parent; });
    } else if (after != TVI_LAST && find(after) && find(after)->parent == parent) {
        pos = std::find_if(s.tree.begin(), s.tree.end(),
                           [&](const auto& n) { return n.handle == after; }) +
              1;
    }
    s.tree.insert(pos, node);
    return node.handle;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    if (item == TVI_ROOT)
        return DeleteAllItems();
    if (!find(item))
        return FALSE;
    auto& s = state();
    // The item and everything below it.
    std::vector<HTREEITEM> doomed{item};
    // The list grows while it is walked, so it is indexed; a push_back may invalidate iterators.
    // For A with child B and grandchild C it becomes A, then A B, then A B C.
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const auto& n : s.tree)
            if (n.parent == doomed[i])
                doomed.push_back(n.handle);
    std::erase_if(s.tree, [&](const auto& n) {
        return std::find(doomed.begin(), doomed.end(), n.handle) != doomed.end();
    });
    if (std::find(doomed.begin(), doomed.end(), s.treeSelection) != doomed.end())
        s.treeSelection = nullptr;
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    state().tree.clear();
    state().treeSelection = nullptr;
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    const auto* n = find(item);
    return n ? n->text : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    return edit(item, [&](mfc::TreeNode& n) { n.text = text; });
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    const auto* n = find(item);
    return n ? n->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    return edit(item, [&](mfc::TreeNode& n) { n.data = data; });
}

// Common path of SetItemText and SetItemData; it returns right after the change, so at most one
// node is touched.
BOOL CTreeCtrl::edit(HTREEITEM item, const std::function<void(mfc::TreeNode&)>& change)
{
    for (auto& n : state().tree)
        if (n.handle == item) {
            change(n);
            return TRUE;
        }
    return FALSE;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    if (item == TVI_ROOT)
        item = nullptr;
    for (const auto& n : state().tree)
        if (n.parent == item)
            return n.handle;
    return nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    const auto* self = find(item);
    if (!self)
        return nullptr;
    const auto& tree = state().tree;
    auto it =
        std::find_if(tree.begin(), tree.end(), [&](const auto& n) { return n.handle == item; });
    // Nodes of other parents may lie between siblings: in A, A1, B the next sibling of A is B.
    for (++it; it != tree.end(); ++it)
        if (it->parent == self->parent)
            return it->handle;
    return nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    const auto* n = find(item);
    return n ? n->parent : nullptr;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    // Null is let through and clears the selection.
    if (item && !find(item))
        return FALSE;
    state().treeSelection = item;
    return TRUE;
}

HTREEITEM CTreeCtrl::findItem(const std::string& path) const
{
    std::vector<std::string> names;
    // Splits at backslashes; a path without one gives a single name, and an empty path a single
    // empty name.
    for (std::size_t pos = 0;;) {
        const auto end = path.find('\\', pos);
        names.push_back(path.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    // Depth first: walk children in order from the root.
    std::vector<HTREEITEM> stack;
    for (HTREEITEM c = GetChildItem(nullptr); c; c = GetNextSiblingItem(c))
        stack.push_back(c);
    // The stack is popped from the back, so reversing puts the first top-level item on top.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        bool match = true;
        HTREEITEM up = item;
        // Compares from the last name upwards: for "Heizung\Vorlauf" the item must be Vorlauf and
        // its parent Heizung. Running out of ancestors before names is a mismatch.
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            if (!up || GetItemText(up) != name->c_str()) {
                match = false;
                break;
            }
            up = GetParentItem(up);
        }
        // A full path must start at the root; a single name may match at any depth.
        if (match && (names.size() == 1 || up == nullptr))
            return item;
        // Pushed in reverse, so the first child is tried next and a whole subtree comes before the
        // item's next sibling.
        std::vector<HTREEITEM> children;
        for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
            children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

void CProgressCtrl::SetRange32(int low, int high)
{
    state().rangeLow = low;
    state().rangeHigh = high;
    // The range may run backwards, while std::clamp needs its lower bound first, hence min and
    // max. With a range of 100 to 0, a position of 120 becomes 100.
    state().pos = std::clamp(state().pos, std::min(low, high), std::max(low, high));
}

void CProgressCtrl::GetRange(int& low, int& high) const
{
    low = state().rangeLow;
    high = state().rangeHigh;
}

int CProgressCtrl::SetPos(int pos)
{
    const int previous = state().pos;
    state().pos = std::clamp(pos, std::min(state().rangeLow, state().rangeHigh),
                             std::max(state().rangeLow, state().rangeHigh));
    return previous;
}
