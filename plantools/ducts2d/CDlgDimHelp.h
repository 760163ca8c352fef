// The dimensioning aid of the duct tools: sizes from air flow and velocity, and the lengths that
// offset pieces and transitions need.
#pragma once

#include "plantools/ducts2d/Kanal2dDimensioning.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

// Proposes a rectangular section and a diameter from the standard sizes of the material file, or
// the velocity or air flow of a chosen section. The callers read the three results after OK.
class CDlgDimHelp : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3014,
        kHeight = 1578,
        kWidth = 1579,
        kDiameter = 1582,
        kHeightFixed = 1630,
        kWidthFixed = 1631,
        kVelocity = 1640,
        kAirFlow = 1905,
        kEquivalent = 1648,
        kCalcDimensions = 1408,
        kCalcVelocity = 1407,
        kCalcAirFlow = 1409,
    };
    explicit CDlgDimHelp(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCalcDimensions();
    void OnCalcVelocity();
    void OnCalcAirFlow();
    void OnEquivalent();

    double m_resultHeight = 0.0;
    double m_resultWidth = 0.0;
    double m_resultDiameter = 0.0;

    // The choices kept between openings while the module is loaded.
    struct tSavedChoices {
        int heightFixed = 0;
        int widthFixed = 0;
        int airFlow = 0;
        double velocity = 0.0;
        int equivalent = 1;
    };
    static tSavedChoices& savedChoices();
    // The size lists as last read from the material file.
    static const Kanal2d::tDuctMaterial& material();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The list value at a box's selection; 0 without one.
    int selectedSize(int box) const;
    void selectSize(int box, int value);
    double chosenCrossSection();

    int m_heightFixed = 0;
    int m_widthFixed = 0;
    double m_velocity = 0.0;
    int m_airFlow = 0;
    int m_equivalent = 0;
    mfc::ControlTable<CDlgDimHelp> m_controls{*this};
};

// The length of an offset piece for a maximum slope angle; the caller sets lead, height, widths
// and offset before and reads the result length after OK.
class CDlgDimEtage : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3013,
        kAngle = 1913,
        kLength = 1708,
        kOffsetText = 1577,
        kCalc = 1800
    };
    explicit CDlgDimEtage(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCalculate();

    double m_angle = 5.0;
    double m_lead = 0.0;
    double m_length = 0.0;
    double m_height = 0.0;
    double m_inletWidth = 0.0;
    double m_outletWidth = 0.0;
    double m_offset = 0.0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CDlgDimEtage> m_controls{*this};
};

// The length of a transition for a maximum opening angle; the caller sets lead, inlet and outlet
// before and reads the result length after OK.
class CDlgDimUeb : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3015,
        kAngle = 1913,
        kLength = 1708,
        kInletText = 1617,
        kOutletText = 1392,
        kCalc = 1800
    };
    explicit CDlgDimUeb(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCalculate();

    double m_lead = 0.0;
    double m_angle = 5.0;
    double m_length = 0.0;
    double m_inlet[2] = {0.0, 0.0};
    double m_outlet[2] = {0.0, 0.0};

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    mfc::ControlTable<CDlgDimUeb> m_controls{*this};
};
