// CVorwandDlg: the modeless wall dialog through which walls are defined by form, drawn, fetched,
// changed and deleted; CVwNumString, its number field.
#pragma once

#include "bathsuite/walls/CVorwandPages.h"

#include "platform/basekit/CModelessDialog.h"
#include "platform/basekit/CNumString.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/ControlTable.h"
#include "platform/mfc/Controls.h"

#include <memory>
#include <string>
#include <vector>

namespace bathsuite::walls {

// A measure of the dialog: a number, or one of the words "@Raumhöhe@RH" (the room height of the
// current storey), "zeigen" (-1, picked in the drawing), "max" (-2), "min" (-3), "auto" (-4).
class CVwNumString : public CNumString {
public:
    CVwNumString();
    // -1 shows "zeigen", -2 "max"; anything else the number.
    void setValue(double value);
    bool isWord(const char* source) const;

protected:
    bool examineVariables(const CString& word, double& value) const override;
};

// The room height of the current storey (ceiling over raw floor) and its floor build-up
// (finished over raw floor); none without a current storey.
struct StoreyLevels {
    double roomHeight = 0.0;
    double floorBuildUp = 0.0;
};
std::optional<StoreyLevels> currentStoreyLevels();

class CVorwandDlg : public CModelessDialog {
    DECLARE_DYNAMIC(CVorwandDlg)

public:
    enum : UINT { IDD = 2009 };
    enum : int {
        kTabVorwand = 0,
        kTabEcke1 = 1,
        kTabEcke2 = 2,
        kTabDach1 = 3,
        kTabDach2 = 4,
    };

    CVorwandDlg();
    ~CVorwandDlg() override;

    BOOL OnInitDialog() override;
    std::string dialogName() const override { return "CVorwandDlg"; }

    // Height i (1 to 4) above the raw floor: with heights shown above the finished floor the
    // build-up is added to a given height (not to the room height or an open value).
    double getHeight(int index) const;
    void setHeight(int index, double value);
    void readFloorBuildUp();
    // The dialog's data exchange, then the current page's; false when either fails.
    bool updateAll(bool save);
    void enableEdit(bool on);

    // Fills the page's proposal lists and its depth list, then reads it into the members.
    void fillPage(CVwFormPage& page);
    void fillDepthList(CVwFormPage& page);
    // Stores the page's entries as the last values the next opening proposes.
    void storeLastValues(CVwFormPage& page);

    int currentTab() const;
    // Selects the tab and runs the tab change as a user's click would.
    void selectTab(int tab);
    // Only marks the tab as selected; the caller runs the tab change.
    void setCurrentTab(int tab);
    CVwFormPage* currentPage() const;

    // Controls of the current page are set through the dialog too: a user sees one window.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    tvx::Status pressButton(const std::string& name) override;
    std::string describe() const override;

    // The button handlers.
    void onDraw();
    void onChange();
    void onFetch();
    void onDelete();
    void onFloorReference();
    void onProductLine();
    void onTabChange();

    CVwNumString heights[5];
    CVwNumString length1;
    CVwNumString length2;
    CVwNumString length3;
    CVwNumString crossSlope;
    CVwNumString depth;
    CVwNumString cornerLengthA;
    CVwNumString cornerLengthB;
    CVwNumString cornerLengthC;
    CVwNumString cornerAngle;
    int pickStartAgain = 0;
    int pickEndAgain = 0;
    int preAssembly = 0;
    int partitionWall = -1;
    host::db::ObjectId currentWallId;
    CListBox tabCtrl;
    std::vector<std::unique_ptr<CVwFormPage>> pages;
    std::vector<UINT> pageIds;
    int floorReference = 1;
    double floorBuildUp = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool createPage(int tab);
    bool measureCheck();
    // The page whose values are read back when the selection has moved on; -1 none.
    int m_shownTab = -1;
    mfc::ControlTable<CVorwandDlg> m_controls{*this};
};

// The module's one dialog: made by the first BP_InstallWall, deleted when the desktop goes or
// the module unloads.
CVorwandDlg*& vorwandDialog();
void releaseVorwandDialog();

// BP_InstallWall: opens the wall dialog, or shows it again.
void installWallCommand();

} // namespace bathsuite::walls
