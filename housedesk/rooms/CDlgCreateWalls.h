// CDlgCreateWalls: the dialog of the command CreateWalls: the storeys to generate walls for,
// the maximum wall width, and the progress of the run with its cancel button.
#pragma once

#include "housedesk/rooms/WallGenerator.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

#include <string>
#include <vector>

namespace housedesk::rooms {

class CDlgCreateWalls : public basekit::CDialogExt, public CWallGeneratorProgress {
public:
    enum : int {
        IDD = 3025,
        kStoreyList = 1551,
        kDetailBar = 1552,
        kStepBar = 1553,
        kGenerate = 1555,
        kAllStoreys = 1556,
        kMaxWidth = 1557,
    };

    explicit CDlgCreateWalls(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // A storey line is checked or cleared by a script as "Geschosse=NAME=1" (or "=0").
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    std::string describe() const override;

    void setStepRange(int steps) override;
    void setDetailRange(int details) override;
    void stepDone() override;
    void detailStep() override;

    CWallGenerator& generator() { return m_generator; }
    bool storeyChecked(int line) const;
    void setStoreyChecked(int line, bool on);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onAllStoreys();
    void onGenerate();
    // The waiting messages of the dialog: a script's answer to the running dialog (its cancel
    // button) is taken now, as a click would be.
    void pump();

    CWallGenerator m_generator;
    std::vector<int> m_checks; // per storey line
    // The dictionary keys of the listed storeys, lowest first.
    std::vector<CString> m_storeyKeys;
    int m_allStoreys = 0;
    int m_maxWidth = 800;
    int m_detailPos = 0;
    int m_detailRange = 0;
    int m_stepPos = 0;
    bool m_running = false;
    mfc::ControlTable<CDlgCreateWalls> m_controls{*this};
};

} // namespace housedesk::rooms
