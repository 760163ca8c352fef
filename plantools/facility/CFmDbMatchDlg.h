// CFmDbMatchDlg: the desktop page "Bauteildatenbank" that keeps the FM data of the drawing's
// components in step with the attribute database workbook: it compares them by each group's ID
// and shows what is only in the database, only in the drawing, and in both.
#pragma once

#include "plantools/facility/FmDatabase.h"

#include "platform/basekit/CModelessDialog.h"

namespace plantools::facility {

class CFmDbMatchDlg : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3155;
    enum : int {
        kDatabaseMenu = 2758,
        kCompare = 2759,
        kCreateGroup = 1490,
        kGiveId = 1492,
        kGroupMenu = 2760,
        kList = 2749,
        kPairs = 2748,
        kAssign = 1489,
        kExport = 1491,
        kImport = 1493,
        kGroupCombo = 2751,
        kStatusCombo = 2752,
        kDatabaseName = 2757,
    };
    enum Status : int { kOnlyDatabase = 0, kOnlyDrawing = 1, kBoth = 2 };

    explicit CFmDbMatchDlg(CWnd* parent = nullptr);
    ~CFmDbMatchDlg() override;

    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // "Liste" and "Paare" also take "DOPPELKLICK <item>": the item is selected and
    // double-clicked.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // The controls, then the items of the list that is shown and the buttons that are shown.
    std::string describe() const override;

    // Reads the workbook at the path (none for an empty path) and compares the drawing with it.
    // A workbook that cannot be read is reported and changes nothing.
    void loadAndCompare(const CString& path);
    // Shows the components of the group highlighted, or normal again.
    void highlightGroup(const CString& groupName, bool on);

    const CFmDbModelLists& drawingList() const { return m_drawing; }
    const CFmDbDatabaseLists& databaseList() const { return m_database; }
    const CFmDbModelLists& pairsList() const { return m_pairs; }
    const CString& databasePath() const { return m_path; }

private:
    struct EntryHolder {
        CString group;
        int schemaExists = 1;
        CFmDbDatabaseEnt* entry = nullptr;
    };

    int status() const;
    // The group combo's selection, below 0 counted as 0; -1 when it is past the entries.
    int chosenGroup() const;
    CString chosenGroupName() const;
    void onStatusChange();
    void refreshLists();
    void onGroupChange();
    void onCompare();
    void onAssign();
    void onExport();
    void onImport();
    void onDatabaseMenu();
    void onGroupMenu();
    void onDoubleClick(int listId);
    void editScheme();
    void selectGroupComponents();
    void showDatabaseName();
    void removeDatabaseEntry(const CString& group, const CFmDbDatabaseEnt* entry);
    bool chooseNewDatabase();
    void show(std::initializer_list<int> ids, bool visible);

    CFmDbModelLists m_drawing;
    CFmDbDatabaseLists m_database;
    CFmDbModelLists m_pairs;
    CString m_path;
    std::vector<std::unique_ptr<EntryHolder>> m_holders;
};

// The folder the workbook choosers start in: the user's documents, else the program folder.
CString fmDbDocumentsFolder();

} // namespace plantools::facility
