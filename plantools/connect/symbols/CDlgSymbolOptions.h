// CDlgSymbolOptions: the options of the symbol toolbars ("Symbolleisten-Optionen").
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/ControlTable.h"

class TARVEXVARS;

namespace plantools::connect {

// The button colour packed as red + green * 256 + blue * 65536, and back.
int packColour(int red, int green, int blue);
void unpackColour(int packed, int& red, int& green, int& blue);

class CDlgSymbolOptions : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3055;
    enum : int {
        kUseMedium = 2118,
        kLabelInfo = 1665,
        kLabelText = 1848,
        kLabelAbbreviation = 1694,
        kFactor = 1857,
        kBreakWidth = 1424,
        kMarkCorner = 2121,
        kUseColour = 2122,
        kColour = 2124,
        // Labels and the group box carry no id of their own.
        kLabel = -1,
    };

    // Without a store the process's settings store is used.
    explicit CDlgSymbolOptions(CWnd* parent = nullptr, TARVEXVARS* store = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* store() const;

    TARVEXVARS* m_store;
    int m_useMedium = 0;
    int m_labelKind = 0;
    double m_factor = 1.0;
    double m_breakWidth = 0.0;
    int m_markCorner = 0;
    int m_useColour = 0;
    // The colour button shows "red,green,blue".
    CString m_colour;
    mfc::ControlTable<CDlgSymbolOptions> m_controls{*this};
};

// Runs the options dialog over `parent` with the module's resources; returns its result.
int showSymbolOptions(CWnd* parent);

} // namespace plantools::connect
