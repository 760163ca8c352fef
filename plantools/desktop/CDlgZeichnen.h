// CDlgZeichnen: the drawing palette: the construction layer switched and emptied, one of five
// drawing aids on a split button (the last one chosen kept for the next run), report markers
// erased and the snap angle set to 0 or 45 degrees.
#pragma once

#include "plantools/drafting/CCommandButtonsDialog.h"

#include <memory>
#include <vector>

namespace plantools::desktop {

class CDlgZeichnen : public CCommandButtonsDialog {
public:
    static constexpr UINT kTemplateId = 3070;
    enum : int {
        kKonstruktion = 1460,
        kKonstruktionLoeschen = 1451,
        kHilfe = 1453,
        kHilfeMenue = 1461,
        kReport = 2050,
        kFang0 = 2051,
        kFang45 = 2052,
    };
    // The registry value below the module's "Dialogs" key that keeps the current aid.
    static constexpr const char* kLastCommandValue = "DlgZeichnen_LastCommandIndex";
    static constexpr int kZoomItem = 4;

    struct tCommandItem {
        CString name;
        CString tooltip;
        CString command;
        int menuPicture = 0;
        int imageIndex = 0;
    };

    explicit CDlgZeichnen(CWnd* parent = nullptr);
    ~CDlgZeichnen() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    BOOL DestroyWindow() override;
    void OnCommandButton(int controlId, const CString& command) override;

    int currentItem() const { return m_currentItem; }
    const std::vector<std::unique_ptr<tCommandItem>>& items() const { return m_items; }
    // Whether a switch of the palette shows pressed.
    bool isPressed(int controlId) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void openItemMenu();
    void openZoomMenu();
    void runItem(int index);
    void setPressed(int controlId, bool pressed);
    void storeCurrentItem() const;

    std::vector<std::unique_ptr<tCommandItem>> m_items;
    CString m_registryPath;
    int m_currentItem = -1;
};

// Whether a snap angle (radians) is the one of the 0° and of the 45° switch.
bool isSnapAngleZero(double angle);
bool isSnapAngle45(double angle);

} // namespace plantools::desktop
