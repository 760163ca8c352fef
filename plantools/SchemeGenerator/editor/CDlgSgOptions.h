// The scheme options of each trade: a working copy of the document's settings, written back only
// when something was changed; and the choice of the default strand or basement pipe material.
// The calculation modules keep the options as child windows of their own and drive them by
// messages.
#pragma once

#include "plantools/SchemeGenerator/SgStrang.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/MessageWindow.h"

class CSgFiler;

class CDlgSgOptionsBase : public basekit::CDialogExt, public mfc::MessageWindow {
public:
    enum : int {
        kCollected = 2553,
        kSingle = 2554,
        kCrossTee = 2555,
        kSymbolDist = 2717,
        kStrangLabel = 2689,
        kLabelDrawing = 2688,
        kDrawLabels = 2724,
        kLabelHeight = 2730,
        kSupplyChain = 2758,
        kTraceDist = 2729,
        kLoop = 2673,
        kEinbauart = 2046,
        kManufacturer = 2047,
        kStrangMaterial = 2557,
        kKellerMaterial = 2558,
        kBranchSingle = 2559,
        kBranchDouble = 2560,
        kBranchAuto = 2562,
        kBranchNoBevel = 2552,
        kUnderSlab = 2538,
        kUnderCeiling = 2537,
        kStrangCircThermo = 2547,
        kStrangCircStatic = 2548,
        kStoreyCircThermo = 2705,
        kStoreyCircStatic = 2706,
        kTextHeight = 2718,
        kSheetFormat = 2723
    };
    // Messages of a host window: reload from the document, apply.
    enum : UINT { kReload = 0x937, kApply = 0x938 };

    CDlgSgOptionsBase(UINT templateId, UINT extension, CSgFiler* document, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // False only when the controls do not validate.
    bool apply();
    bool changed() const { return m_changed != 0; }
    const SG::tSettings& settings() const { return m_settings; }
    // kReload takes the document's settings again, kApply applies; both answer 0.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool has(int id) const { return GetDlgItem(id) != nullptr; }
    void fill();
    // Runs after the controls were filled from the working copy.
    virtual void afterFill() {}
    void onMaterial(int mode);
    void onLabelDrawing();

    CSgFiler* m_document;
    SG::tSettings m_settings;
    int m_changed = 0;
    UINT m_extension;
};

class CDlgSgOptionsGas : public CDlgSgOptionsBase {
public:
    enum : UINT { IDD = 4008 };
    CDlgSgOptionsGas(CSgFiler* document, CWnd* parent);
};

class CDlgSgOptionsHeating : public CDlgSgOptionsBase {
public:
    enum : UINT { IDD = 4009 };
    CDlgSgOptionsHeating(CSgFiler* document, CWnd* parent);
};

class CDlgSgOptionsSanitary : public CDlgSgOptionsBase {
public:
    enum : UINT { IDD = 4030 };
    CDlgSgOptionsSanitary(CSgFiler* document, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    void onEinbauartChosen();
};

// The sanitary options as the calculation module shows them: no OK or cancel button, the
// circulation valves, text height and sheet format besides the common options.
class CDlgSgOptionsSanitaryGt : public CDlgSgOptionsBase {
public:
    enum : UINT { IDD = 4014, kSwissTemplate = 4029 };
    enum : int { kPipeMaterial = 2561, kConfiguration = 2697, kArmatures = 2696 };
    CDlgSgOptionsSanitaryGt(CSgFiler* document, CWnd* parent);
    // The Swiss template for a document that uses the Swiss variants, else the common one.
    static UINT ChooseTemplateId(const CSgFiler* document);
    BOOL OnInitDialog() override;

protected:
    void afterFill() override;

private:
    void onEinbauartChosen();
};

// Makes the trade's options dialog as a child window of parent: null for another trade or when
// the window cannot be made. The caller owns it.
CWnd* createSchemeOptionsWindow(CSgFiler* document, CWnd* parent);

class CDlgSgOptionsSewerage : public CDlgSgOptionsBase {
public:
    enum : UINT { IDD = 4027 };
    CDlgSgOptionsSewerage(CSgFiler* document, CWnd* parent);
    BOOL OnInitDialog() override;
};

// The default pipe material of the strands (mode 0) or of the basement (mode 1).
class CDlgSgStrangSection : public basekit::CDialogExt {
public:
    enum : int { IDD = 4020, kUseDefault = 2716, kMaterial = 2561, kLabel = 2665 };
    CDlgSgStrangSection(int netType, SG::tSettings* settings, CWnd* parent);
    void setMode(int mode) { m_mode = mode; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool changed() const { return m_changed != 0; }
    const SG::tSection& sectionCopy() const { return m_copy; }

private:
    SG::tSection& target() const
    {
        return m_mode == 1 ? m_settings->KellerMaterial : m_settings->StrangMaterial;
    }
    void fill();
    void onMaterial();

    int m_netType;
    SG::tSettings* m_settings;
    int m_mode = 0;
    int m_changed = 0;
    SG::tSection m_copy;
    CString m_label;
};
