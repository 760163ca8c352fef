// FmGridDialog: what the component data editor and the component group editor share: a dialog
// around one grid of FM records with the hint on its row keys, the grid addressed by scripts as
// "Grid" or by its control id.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/gridlib/CTvxGridCtrl.h"

#include <string>

namespace plantools::facility {

class FmGridDialog : public basekit::CDialogExt {
public:
    FmGridDialog(UINT templateId, const char* dialogName, int gridId, int hintId, CWnd* parent);
    ~FmGridDialog() override;

    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    std::string describe() const override;

    CTvxGridCtrl& grid() { return m_grid; }
    virtual void onGridNotify(GridNotification& n) = 0;

protected:
    // The editors' grid colours: white cells, headers, marked and current rows.
    void colourGrid();

    CTvxGridCtrl m_grid;

private:
    int m_gridId;
};

} // namespace plantools::facility
