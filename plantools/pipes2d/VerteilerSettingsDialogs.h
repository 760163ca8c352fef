// The two settings dialogs of the manifold composition: the construction settings and the
// manifold's kind, type, pressure stage, design values and stand consoles.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

// "Verteiler-Konfiguration" (dialog 3065): its values go into the composition and the settings.
class CDlgVerteilerConfig : public CDialogExt {
public:
    // Control ids need to be unique only within one dialog template, so a number here may mean a
    // different field in another dialog. The enum is unscoped, which lets its names be passed
    // directly wherever a control id is expected as an int.
    enum : int {
        kTemplateId = 3065,
        kRest = 1807,
        kClear = 1850,
        kEdge = 1715,
        kGasket = 1576,
        kWeld = 1831,
        kPositions = 1526,
    };

    CDlgVerteilerConfig(CWnd* parent, tVerteilerAufbau& aufbau);
    ~CDlgVerteilerConfig() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Held by reference: the composition passed to the constructor must outlive the dialog, and a
    // write through this member changes the caller's object at once.
    tVerteilerAufbau& m_aufbau;
    int m_rest = 0;
    int m_clear = 0;
    int m_edge = 0;
    double m_gasket = 0.0;
    double m_weld = 0.0;
    int m_positions = 0;
    mfc::ControlTable<CDlgVerteilerConfig> m_controls{*this};
};

// "Verteiler - Daten" (dialog 3062).
class CDlgVerteilerDaten : public CDialogExt {
public:
    // Several ids, such as 1696, 1747, 1723 and 1764, are also used by the socket dialog 3063 for
    // the same kind of field.
    enum : int {
        kTemplateId = 3062,
        kKind = 1886,
        kPn = 1764,
        kType = 1652,
        kRaster = 1529,
        kRasterText = 1799,
        kLargest = 1586,
        kSpread = 1834,
        kVelocity = 1640,
        kLoad = 1696,
        kFlowM3h = 1747,
        kFlowLs = 1723,
        kConsoleHeight = 1667,
        kConsoleCount = 1387,
        kTotalHeight = 1639,
    };

    CDlgVerteilerDaten(CWnd* parent, tVerteilerAufbau& aufbau);
    ~CDlgVerteilerDaten() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onKindChanged();
    void onTypeChanged();
    void refreshTypeFields(bool checkCapacity);

    tVerteilerAufbau& m_aufbau;
    double m_spread = 0.0;
    double m_velocity = 0.0;
    int m_consoleHeight = 0;
    int m_consoleCount = 0;
    int m_fixedRaster = 0;
    // Declared last, so it is built after the value fields above and destroyed before them.
    mfc::ControlTable<CDlgVerteilerDaten> m_controls{*this};
};
