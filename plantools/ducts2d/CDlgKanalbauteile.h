// The fitting dialog of the duct tools and the parameter record the duct command fills for it.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

#include <array>

namespace Kanal2d {

// What the duct command hands the fitting dialog: the nine dimension fields, which of them may
// be edited and which must not be 0, the title, labels, offered orientations and their preview
// images. The dialog writes the values, the T-piece form and the chosen orientation back.
struct tFittingParams {
    std::array<double, 9> values{};
    int variant = 0;      // T-piece form: 1 straight, 0 oblique
    int shownMask = 0;    // bit i for value i (0 to 6), bit 8 for value 7, bit 9 for value 8
    int requiredMask = 0; // same layout
    CString title;
    CString labels;                // nine labels separated by ':'
    CString orientations;          // letters L, O, U, R offered; the first is the current one
    std::array<CString, 4> images; // preview names for L, O, U, R
    CString partFile;

    void clear();
    // The mask bit of a value field.
    static int fieldBit(int field) { return field < 7 ? 1 << field : 1 << (field + 1); }
};

} // namespace Kanal2d

class CDlgKanalbauteile : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3032,
        kFirstValue = 1605, // edits 1605 to 1613
        kFirstLabel = 1698, // labels 1698 to 1706
        kLeft = 1713,
        kUp = 1760,
        kDown = 1890,
        kRight = 1802,
        kTeeStraight = 1858,
        kTeeOblique = 1388,
        kCounterflow = 1517,
        kSizeHelp = 1580,
        kFittingDimensions = 1581,
        kPreview = 1829,
        kInsertNote = 1864,
    };
    CDlgKanalbauteile(CWnd* parent, Kanal2d::tFittingParams* params);

    BOOL OnInitDialog() override;
    void OnOK() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    void OnOrientation(char letter);
    void OnTeeStraight();
    void OnTeeOblique();
    void OnCounterflow();
    void OnSizeHelp();
    void OnFittingDimensions();
    // The dependent values after the edit `id` changed.
    void OnValueChanged(int id);

    int m_orientation = -1; // 0 links, 1 oben, 2 unten, 3 rechts; 4 counterflow T-piece
    int m_teeStyle = -1;    // 0 gerade, 1 schräg
    int m_counterflow = 0;
    std::array<double, 9> m_values{};
    // The preview image's file; empty when none could be found.
    CString m_previewFile;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool titleIs(const char* text) const;
    bool titleBeginsWithTransition() const;
    void showPreview(const CString& name);
    void setTeeForm(int variant, const char* prefix);
    void stayWithFocus(int field);

    Kanal2d::tFittingParams* m_params;
    mfc::ControlTable<CDlgKanalbauteile> m_controls{*this};
};
