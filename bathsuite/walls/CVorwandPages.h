// The form pages of the wall dialog, one per wall form: their controls, bindings to the dialog's
// measures and event rules.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/mfc/ControlTable.h"

#include <string>

namespace bathsuite::walls {

class CVorwandDlg;
class CVwNumString;

// Control ids of the pages.
enum FormControl : int {
    kIdcHeight1 = 1157,
    kIdcHeight2 = 1158,
    kIdcHeight3 = 1159,
    kIdcHeight4 = 1160,
    kIdcLength1 = 1167,
    kIdcLength2 = 1168,
    kIdcLength3 = 1169,
    kIdcDepth = 1235,
    kIdcSlope = 1203,
    kIdcPickStart = 1109,
    kIdcPickEnd = 1140,
    kIdcPartition = 1145,
    kIdcPreAssembly = 1247,
    kIdcLegA1 = 1132,
    kIdcLegB1 = 1134,
    kIdcLegC1 = 1136,
    kIdcLegA2 = 1133,
    kIdcLegB2 = 1135,
    kIdcLegC2 = 1137,
    kIdcAngle = 1147,
    kIdcPicture = 1154,
};

// What the five pages share: the owning dialog, the picture and the controls of the form.
class CVwFormPage : public CModelessDialog {
    DECLARE_DYNAMIC(CVwFormPage)

public:
    CVwFormPage(UINT templateId, CVorwandDlg* owner);

    BOOL OnInitDialog() override;
    // A page has no OK or Cancel of its own: Enter and Escape leave it open.
    void OnOK() override {}
    void OnCancel() override {}
    // A control a user has set is left for the next: its focus rule runs after its change.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    CVorwandDlg* owner() const { return m_owner; }
    bool has(int id) const { return GetDlgItem(id) != nullptr; }
    virtual const char* bitmapName() const = 0;
    virtual unsigned helpId() const = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The rule of a control that loses the focus; the default has none.
    virtual void onFocusLeft(int id);
    // The page into the members, the rule, the members back.
    void withMembers(void (*rule)(CVorwandDlg&));
    // The page's controls, each bound to its member of the dialog: height `id` to its height,
    // a length, leg or angle to `measure`, the depth to the depth, a check box to `flag`.
    void declareHeight(int id, const char* name);
    void declareLength(int id, const char* name, CVwNumString CVorwandDlg::*measure);
    void declareDepth();
    void declareCheck(int id, const char* name, const char* text, int CVorwandDlg::*flag);
    // Selecting or typing in `from` gives `to` the same index or text.
    void mirrorCombo(int from, int to);

    CVorwandDlg* m_owner;
    mfc::ControlTable<CVwFormPage> m_controls{*this};
};

// "Eckform 1": the height and the three legs of a corner wall with a right angle.
class CvWEcke1Dlg : public CVwFormPage {
    DECLARE_DYNCREATE(CvWEcke1Dlg)

public:
    enum : UINT { IDD = 2010 };
    explicit CvWEcke1Dlg(CVorwandDlg* owner = nullptr);
    const char* bitmapName() const override { return "vwEcke1.bmp"; }
    unsigned helpId() const override { return 0x36bc0000; }

protected:
    void onFocusLeft(int id) override;
};

// "Eckform 2": the height, the three legs and the angle of a corner wall.
class CvWEcke2Dlg : public CVwFormPage {
    DECLARE_DYNCREATE(CvWEcke2Dlg)

public:
    enum : UINT { IDD = 2011 };
    explicit CvWEcke2Dlg(CVorwandDlg* owner = nullptr);
    const char* bitmapName() const override { return "vwEcke2.bmp"; }
    unsigned helpId() const override { return 0x36bd0000; }

protected:
    void onFocusLeft(int id) override;
};

// "Vorwand": a pre-wall with one or two heights or a slope across its depth.
class CvWForm1Dlg : public CVwFormPage {
    DECLARE_DYNCREATE(CvWForm1Dlg)

public:
    enum : UINT { IDD = 2013 };
    explicit CvWForm1Dlg(CVorwandDlg* owner = nullptr);
    const char* bitmapName() const override { return "vwForm1.bmp"; }
    unsigned helpId() const override { return 0x36b90000; }

protected:
    void onFocusLeft(int id) override;

private:
    void onPartition();
};

// "Dachform 1": a pre-wall under a roof with one ridge.
class CvWForm2Dlg : public CVwFormPage {
    DECLARE_DYNCREATE(CvWForm2Dlg)

public:
    enum : UINT { IDD = 2014 };
    explicit CvWForm2Dlg(CVorwandDlg* owner = nullptr);
    const char* bitmapName() const override { return "vwForm2.bmp"; }
    unsigned helpId() const override { return 0x36ba0000; }
};

// "Dachform 2": a pre-wall under a roof with two ridges.
class CvWForm3Dlg : public CVwFormPage {
    DECLARE_DYNCREATE(CvWForm3Dlg)

public:
    enum : UINT { IDD = 2015 };
    explicit CvWForm3Dlg(CVorwandDlg* owner = nullptr);
    const char* bitmapName() const override { return "vwForm3.bmp"; }
    unsigned helpId() const override { return 0x36bb0000; }
};

} // namespace bathsuite::walls
