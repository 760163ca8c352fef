// The storey options: the heights of one storey (for all strands) and, for one strand in that
// storey, the routing of its pipes, their position to the ceiling and the fire barrier.
#pragma once

#include "plantools/SchemeGenerator/SgStrang.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/MessageWindow.h"

class CSgFiler;

class CDlgSgStoreyOptions : public basekit::CDialogExt {
public:
    enum : int {
        IDD = 4006,
        kSwissTemplate = 4038,
        kFloor = 2667,
        kCeiling = 2666,
        kHeight = 2668,
        kBelow = 2670,
        kAbove = 2669,
        kOptimised = 2687,
        kOverSlab = 2671,
        kUnderSlab = 2672,
        kR90 = 2760,
        kTransferRouting = 2678,
        kTransferR90 = 2679
    };

    CDlgSgStoreyOptions(CSgFiler* document, CWnd* parent);
    // Storey and strand are set; side and slot stay -1.
    void setPosition(const SG::tSymbolPos& position) { m_position = position; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    // False only when the controls do not validate.
    bool apply();
    // Whether "Übertragen" wrote into other strands: a change of the document even after Cancel.
    bool transferred() const { return m_transferred; }

protected:
    // The controls are those of the template.
    CDlgSgStoreyOptions(CSgFiler* document, CWnd* parent, UINT templateId);
    void DoDataExchange(CDataExchange* dx) override;
    // Takes the copies of the position's storey and strand and shows them; false (nothing
    // taken) when the position is not valid.
    bool reload();
    SG::tSymbolPos& position() { return m_position; }
    CSgFiler* document() const { return m_document; }
    // A child window keeps the place its host gives it.
    bool m_childWindow = false;

private:
    bool positionValid() const;
    void fill();
    void onRouting();
    void onTransfer(bool fireBarrier);

    CSgFiler* m_document;
    SG::tSymbolPos m_position;
    SG::tStorey m_storey;
    SG::tStrang m_strang;
    bool m_transferred = false;
};

// The storey options as a child window of a calculation module's page, which reloads it for a
// storey and applies it by messages; it has no OK or cancel button and no total height.
class CDlgSgStoreyOptionsGt : public CDlgSgStoreyOptions, public mfc::MessageWindow {
public:
    enum : UINT { IDD = 4017 };
    // kReload with the storey index in wParam; kApply. Both answer 0.
    enum : UINT { kReload = 0x935, kApply = 0x939 };
    CDlgSgStoreyOptionsGt(CSgFiler* document, CWnd* parent);
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Makes the storey options as a child window of parent; null when the window cannot be made.
// The caller owns it.
CWnd* createStoreyOptionsWindow(CSgFiler* document, CWnd* parent);
