// The scheme converter's dialog and command: "Erstellen" writes the configuration into the
// drawing and runs the engine, "Berechnen" recalculates the net in the calculation module.
#pragma once

#include "platform/basekit/CDialogExt.h"

class CScConfig;

class CDlgSchemeConverter : public basekit::CDialogExt {
public:
    enum : int {
        IDD = 4100,
        kCreate = 3000,
        kCalculate = 3001,
        kTest = 3002,
        kStatus = 3003,
        kFrame = -1,
    };

    CDlgSchemeConverter(CScConfig* config, CWnd* parent);
    BOOL OnInitDialog() override;

    // The status line from the calculation module's state; unchanged without a module.
    void updateStatus();
    void onCreate();
    void onCalculate();
    void onTest();

private:
    CScConfig* m_config;
};

namespace plantools::converter {

// The net type the converter works on while its dialog is open: -1 none, 0 sanitary,
// 1 heating, 2 gas, 3 sewerage.
int& converterNetType();

// The command SchemeConverter: the dialog for the active trade's net in a 3D drawing.
void schemeConverterCommand();

} // namespace plantools::converter
