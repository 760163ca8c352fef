// CGasZaehlerCalcDlg: the rough sizing of a gas meter from a table of the gas appliances it
// serves, kept between uses in "Gasverbraucher.dat" in the user's data folder.
#pragma once

#include "plantools/connect/lines/ConsumerTables.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/gridlib/CTvxGridCtrl.h"

#include <string>

class CGasZaehlerCalcDlg : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3600;
    enum : int {
        kGrid = 3601,
        kMinLoadLabel,
        kMinLoad,
        kMinLoadUnit,
        kTotalLoad,
        kTotalLoadUnit,
        kHint,
    };

    // The consumers are read from and written to `file`; an empty name reads and keeps nothing.
    explicit CGasZaehlerCalcDlg(const CString& file = consumerFile(), CWnd* parent = nullptr);
    ~CGasZaehlerCalcDlg() override;

    // "Gasverbraucher.dat" in the user's data folder; empty without the application.
    static CString consumerFile();

    BOOL OnInitDialog() override;
    void OnOK() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The minimum meter load (m³/h) and the total load (kW) of the last computation.
    double getMinMeterLoad() const { return m_minMeterLoad; }
    double getTotalLoad() const { return m_totalLoad; }

    static bool isComplete(const plantools::connect::ConsumerRecord& consumer);
    // P = max(largest single load, sum of count × load), Q = P / 8.6, both rounded half up to two
    // decimals.
    static void computeLoads(const plantools::connect::ConsumerList& consumers, double& total,
                             double& minMeterLoad);

    const plantools::connect::ConsumerList& consumers() const { return m_consumers; }
    const CTvxGridCtrl& grid() const { return m_grid; }

private:
    void buildPresets();
    void computeTotals();
    bool allComplete() const;
    void onGridNotify(GridNotification& n);
    void removeIncompleteFrom(int row);

    CTvxGridCtrl m_grid;
    CString m_presetString;
    plantools::connect::ConsumerList m_consumers;
    plantools::connect::ConsumerList m_presets;
    double m_minMeterLoad = 0.0;
    double m_totalLoad = 0.0;
    CString m_file;
    bool m_fileReadIncompletely = false;
};
