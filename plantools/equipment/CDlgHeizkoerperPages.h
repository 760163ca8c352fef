// The two pages of the radiator dialog: the single page, on which one radiator's data is typed
// with heat output and mass flow kept consistent, and the list page, which shows the radiators
// of a heating project and hands the chosen one to the dialog.
#pragma once

#include "plantools/equipment/FlowEntryPage.h"
#include "plantools/equipment/ProjectListPage.h"
#include "platform/basekit/CModelessDialog.h"
#include "platform/pipetab/MediumTabClass.h"

class CDlgHeizkoerper;
struct CHeizkoerper;
struct tRadiatorData;
struct tRadiatorHydraulics;

// The entry mode a hydraulic block's input mode carries: 1 mass flow entered (bit 2), 0 heat
// output entered (bit 4), -1 neither.
int radiatorEntryMode(int inputMode);
// True while a number is still being typed, so that nothing is computed from it yet: an empty
// text, one ending in "," or ".", and (with `zeroPending`) one ending in "0" after a decimal
// separator.
bool radiatorEntryPending(const CString& text, bool zeroPending);
// The heat output in W of a mass flow in kg/h between the design temperatures, with the heat
// capacity of the medium at their mean: floor(m / 3600 × c × ΔT); not finite when the medium
// gives no heat capacity.
double heatOutputOfMassFlow(double massFlow, double flowTemperature, double returnTemperature,
                            const MediumTabClass& medium);
// The same as a radiator's whole watts; 0 for a value no radiator field holds.
int radiatorHeatOutput(double massFlow, double flowTemperature, double returnTemperature,
                       const MediumTabClass& medium);
// The mass flow in kg/h of a heat output, rounded half up to 2 decimals; false (and nothing
// computed) when c × ΔT is 0.
bool radiatorMassFlow(double heatOutput, double flowTemperature, double returnTemperature,
                      const MediumTabClass& medium, double& massFlow);
// Loads water from the application's data folder into the medium a single page computes with;
// a file that cannot be read is reported with the icon.
void loadPageMedium(MediumTabClass& medium, UINT icon);
// The room number a project radiator gets: section, storey and flat numbers each followed by
// "/" when not empty, then the room number; the bare room number when that is longer than 15
// characters.
CString composeRadiatorRoomNumber(const CHeizkoerper& radiator);
// Copies a project radiator into a radiator data block and hydraulic block; outside caller mode
// the room number is the composed one.
void copyProjectRadiator(const CHeizkoerper& radiator, tRadiatorData& data,
                         tRadiatorHydraulics& hydraulics, bool callerMode);

class CDlgHeizkoerperEinzeln : public FlowEntryPage {
public:
    enum : UINT { IDD = 3510 };
    enum : int {
        kRoomNumber = 3511,
        kRoomName = 3512,
        kManufacturer = 3513,
        kType = 3514,
        kModel = 3515,
        kHeight = 3516,
        kDepth = 3517,
        kLength = 3518,
        kSections = 3519,
        kHeatOutput = 3520,
        kMassFlow = 3521,
        kWaterContent = 3522,
        kModeHeatOutput = 3523,
        kModeMassFlow = 3524,
    };

    explicit CDlgHeizkoerperEinzeln(CDlgHeizkoerper* owner);
    ~CDlgHeizkoerperEinzeln() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    void recompute();
    const MediumTabClass& medium() const { return m_medium; }

    int entryMode = 1;

protected:
    void computeHeatOutput() override;
    void computeMassFlow() override;

private:
    void applyEntryMode();
    void onModeClicked();

    CDlgHeizkoerper* m_owner;
    MediumTabClass m_medium;
    CString m_roomNumber;
    CString m_roomName;
    CString m_manufacturer;
    CString m_type;
    CString m_model;
};

class CDlgHeizkoerperListe : public ProjectListPage {
public:
    enum : UINT { IDD = 3530 };
    enum : int { kGrid = 3531, kLoad = 3532, kClear = 3533 };

    explicit CDlgHeizkoerperListe(CDlgHeizkoerper* owner);
    ~CDlgHeizkoerperListe() override;

    void selectRow(int row) override;

protected:
    int entryCount() const override;
    CString cellText(int row, int column) const override;
    int& selectedEntry() override;
    void enableDrawButtons(bool enable) override;

private:
    CDlgHeizkoerper* m_owner;
};
