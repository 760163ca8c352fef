// ProjectListPage: the list page the radiator and the manifold dialog share: the entries of a
// heating project in a grid, loaded from a project file or cleared; the chosen row becomes the
// owner dialog's entry, drawn rows are ticked.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/gridlib/CTvxGridCtrl.h"

#include <span>
#include <string>

// A grid column: caption, kind (0 text, 1 check, 2 integer) and width in characters.
struct ProjectListColumn {
    const char* caption;
    int kind;
    int width;
};

// What sets one list page apart from the other: its controls, names, columns and the message
// shown when a project holds none of its entries.
struct ProjectListPageSetup {
    UINT dialogId;
    int loadId;
    int clearId;
    const char* dialogName;
    // The grid's registry key below the application's.
    const char* gridKey;
    // The name a script addresses the grid by.
    const char* gridName;
    std::span<const ProjectListColumn> columns;
    const char* emptyMessage;
    UINT emptyIcon;
};

class ProjectListPage : public CModelessDialog {
public:
    ProjectListPage(const ProjectListPageSetup& setup, CDialog* owner);
    ~ProjectListPage() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // Loads the project file as "&Laden..." does after its file dialog.
    void loadProject(const CString& path);
    void clearProject();
    // Makes the row the chosen entry; rows outside the project are ignored.
    virtual void selectRow(int row) = 0;
    void redrawRow(int row);
    CTvxGridCtrl& grid() { return m_grid; }

    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    std::string describe() const override;

protected:
    // The project's entries of this page's kind.
    virtual int entryCount() const = 0;
    virtual CString cellText(int row, int column) const = 0;
    // The entry chosen last (-1 none), kept while the module is loaded.
    virtual int& selectedEntry() = 0;
    virtual void enableDrawButtons(bool enable) = 0;
    // Runs when the project has been cleared, before the draw buttons are disabled.
    virtual void onProjectCleared() {}

private:
    void onLoad();
    void onGridNotify(GridNotification& note);

    ProjectListPageSetup m_setup;
    CDialog* m_owner;
    CTvxGridCtrl m_grid;
};
