// The standard controls as headless models: edit, button, static, combo, list box, tree, progress.
#pragma once

#include "platform/mfc/CWnd.h"

inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(std::uintptr_t{0xFFFF0000u});
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(std::uintptr_t{0xFFFF0001u});
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(std::uintptr_t{0xFFFF0002u});

enum : UINT { TVE_COLLAPSE = 1, TVE_EXPAND = 2 };

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    // A read-only edit shows its text; the user cannot change it.
    BOOL SetReadOnly(BOOL readOnly = TRUE)
    {
        state().readOnly = readOnly != FALSE;
        return TRUE;
    }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    // A picture control shows an image file.
    void SetImageFile(LPCTSTR file) { state().imageFile = file; }
    CString GetImageFile() const { return state().imageFile; }
};

// Push button, check box or radio button, by the kind it was declared with.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    int GetCheck() const { return state().check; }
    void SetCheck(int check) { state().check = check; }
};

// Shared by combo and list box: an item list with a current selection.
class CListModel : public CWnd {
    DECLARE_DYNAMIC(CListModel)

public:
    int GetCount() const { return static_cast<int>(state().items.size()); }
    int GetCurSel() const { return state().curSel; }
    // -1 clears the selection; an index out of range clears it too and returns CB_ERR.
    int SetCurSel(int index);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    // Case-blind search after `startAfter` (-1: from the start), wrapping around; the prefix
    // form matches items that begin with the text.
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    // Selects the first item that begins with the text; returns its index or CB_ERR.
    int SelectString(int startAfter, LPCTSTR text);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;

protected:
    int itemText(int index, CString& text) const;
    int findItem(int startAfter, LPCTSTR text, bool exact) const;
};

class CComboBox : public CListModel {
    DECLARE_DYNAMIC(CComboBox)

public:
    void GetLBText(int index, CString& text) const { itemText(index, text); }
    int GetLBTextLen(int index) const;
    // A drop-down combo, the default (most combos of the suite take typed values beside their
    // items), takes any text; a drop-down list (resource style CBS_DROPDOWNLIST) only its items,
    // so an answer naming another value is refused instead of leaving nothing selected.
    void setDropDownList(bool on = true) { state().listOnly = on; }
};

class CListBox : public CListModel {
    DECLARE_DYNAMIC(CListBox)

public:
    void GetText(int index, CString& text) const { itemText(index, text); }
    int GetTextLen(int index) const;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)

public:
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    HTREEITEM GetRootItem() const { return GetChildItem(nullptr); }
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const { return state().treeSelection; }
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code) { return find(item) != nullptr && code != 0; }
    UINT GetCount() const { return static_cast<UINT>(state().tree.size()); }
    // The first item, depth first, whose text is `path`'s last name and whose ancestors
    // carry the names before it ("Heizung\Vorlauf"); a single name matches at any depth.
    HTREEITEM findItem(const std::string& path) const;

private:
    const mfc::TreeNode* find(HTREEITEM item) const;
    BOOL edit(HTREEITEM item, const std::function<void(mfc::TreeNode&)>& change);
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

public:
    void SetRange(short low, short high) { SetRange32(low, high); }
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    // Kept within the range; returns the previous position.
    int SetPos(int pos);
    int GetPos() const { return state().pos; }
};
