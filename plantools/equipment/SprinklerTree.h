// The sprinkler assistant's catalogue tree: the manufacturers of the sprinkler catalogues with
// their heads in up to three levels of choices, each entry with its texts and files.
#pragma once

#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class CListModel;

namespace matlib {
struct Table;
}

namespace SPRASSIST {

// The texts and files of an entry.
struct ITEM {
    CString text;
    CString dataSheet;
    CString link;
    CString picture;
    CString drawing2d;
    CString drawing3d;
    int column10 = 0;
    int column9 = 0;
};

class SPRINKLERHERSTELLER;

// One selectable entry; owns its children and its item.
class SUBSELECTION {
public:
    explicit SUBSELECTION(SUBSELECTION* parent = nullptr, const matlib::Table* table = nullptr);
    virtual ~SUBSELECTION();
    SUBSELECTION(const SUBSELECTION&) = delete;
    SUBSELECTION& operator=(const SUBSELECTION&) = delete;

    // Reads the entry's row (not for a root) and loads its children, depth first.
    // False when the selections nest deeper than a catalogue may (nothing is reported here).
    virtual bool load();

    SUBSELECTION* parent() const { return m_parent; }
    int level() const { return m_level; }
    const CString& name() const { return m_name; }
    int shown() const { return m_shown; }
    int isDefault() const { return m_default; }
    const ITEM* item() const { return m_item.get(); }
    int childCount() const { return static_cast<int>(m_children.size()); }
    SUBSELECTION* child(int i) const { return m_children[static_cast<std::size_t>(i)].get(); }

    // The entry's own value when it has one, else its parent's; empty at the root.
    CString text() const;
    CString dataSheet() const;
    CString link() const;
    CString picture() const;
    // The 2D drawing in a drawing of type 1, else the 3D drawing.
    CString drawing(int drawingType) const;
    CString drawing() const;
    const SPRINKLERHERSTELLER* manufacturer() const;

    // Empties the list, then adds the shown children (name, entry).
    void fillList(CListModel& list, bool sorted = false) const;

protected:
    SUBSELECTION* addChild(std::unique_ptr<SUBSELECTION> child);
    void clear();
    void setName(const CString& name) { m_name = name; }
    void setTable(const matlib::Table* table) { m_table = table; }

private:
    CString inherited(CString ITEM::*field) const;
    void readRow();

    SUBSELECTION* m_parent = nullptr;
    int m_level = 0;
    CString m_name;
    int m_shown = 1;
    int m_default = 0;
    std::unique_ptr<ITEM> m_item;
    const matlib::Table* m_table = nullptr;
    std::vector<std::unique_ptr<SUBSELECTION>> m_children;
};

// One manufacturer (a root).
class SPRINKLERHERSTELLER : public SUBSELECTION {
public:
    SPRINKLERHERSTELLER(const CString& materialDataPath, const matlib::Table& heads);
    bool load() override;

    const CString& materialDataPath() const { return m_path; }
    const CString& dataFolder() const { return m_dataFolder; }
    const CString& logo() const { return m_logo; }
    const CString& link() const { return m_link; }
    const matlib::Table* techInfo() const { return m_techInfo; }

private:
    CString m_path;
    CString m_dataFolder;
    CString m_logo = "Default.bmp";
    CString m_link;
    const matlib::Table* m_heads = nullptr;
    const matlib::Table* m_techInfo = nullptr;
};

// The manufacturers of the sprinkler catalogues.
class SPRINKLERCONTAINER : public SUBSELECTION {
public:
    bool load() override;
    const SPRINKLERHERSTELLER* manufacturer(int i) const;
};

} // namespace SPRASSIST
