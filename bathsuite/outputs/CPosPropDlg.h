// CPosPropDlg: the position-number settings: digits, prefix and postfix, text height and
// colour, frame shape and size, frame and leader colours and line types, and three switches of
// the numbering. Read from the settings when it opens, written back on OK.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

namespace bathsuite::outputs {

class CPosPropDlg : public CDialogExt {
public:
    enum : int { kTemplateId = 2006 };
    static constexpr int kHelpId = 0x36B40000;

    explicit CPosPropDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // A typed colour name takes effect as its field loses the focus; a colour button takes a
    // colour name or index as the colour picked on it.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    void loadSettings();
    void saveSettings();

    // Opens the dialog's help page.
    void OnHelpButton();
    void OnAutoDigits();
    void OnComputeSize();
    void OnFrameShape();
    // A colour picked on the text, frame or leader colour button: its name follows.
    void OnTextColour();
    void OnFrameColour();
    void OnLineColour();

    // Values of the controls (what the data exchange moves).
    int askNumber = 0;
    int autoDigits = 0;
    int computeSize = 0;
    double frameWidth = 0.0;
    int digits = 0;
    int mergeEqual = 0;
    double frameFactor = 0.0;
    double frameHeight = 0.0;
    int frameShape = -1;
    CString lineColourName;
    int lineTypeIndex = -1;
    CString postfix;
    CString prefix;
    CString frameColourName;
    int frameTypeIndex = -1;
    CString textColourName;
    CString textHeight;
    int useFreeNumbers = 0;
    // The colours of the three colour buttons.
    int textColour = 1;
    int frameColour = 253;
    int lineColour = 7;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void enable(int id, bool on);
    // The colour a colour button holds; null for any other control.
    int* colourOfButton(int id);
    // The line type of the combo on OK: its text, or the stored one when the combo shows none.
    CString lineTypeOf(int comboId, const char* key);

    mfc::ControlTable<CPosPropDlg> m_controls{*this};
};

// The colour name of an index ("rot" .. "weiß", "VonBlock", "VonLayer", else the number) and
// the index of a name or number; -1 for a name that is no colour.
CString posColourName(int index);
int posColourIndex(const CString& name);

} // namespace bathsuite::outputs
