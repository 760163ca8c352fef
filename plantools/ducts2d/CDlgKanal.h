// CDlgKanal: the duct palette: shape and size of the duct, the run command's options, eight image
// buttons for the element kinds and seven text buttons for the duct tools, all bound to the
// settings store; its buttons paste the duct commands.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/deskshell/CDesktopButton.h"

#include <array>
#include <string>

namespace plantools::ducts2d {

class CDlgKanal : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 3031;
    enum : int {
        kRectangular = 1801,
        kRound = 1815,
        kWidth = 1423,
        kHeight = 1667,
        kDiameter = 1589,
        kAttach = 1384,
        kInsert = 1614,
        kBends = 1420,
        kElbows = 1913,
        kOffset = 1762,
        kFill = 1514,
        kLabel = 1536,
        kTextHeight = 1875,
        kConfiguration = 1449,
        kStart = 1426,
        kConnection = 1427,
        kErase = 1434,
        kLabelButton = 1428,
        kEdit = 1433,
        kDimHelp = 1432,
        kBreechesButton = 1504,
        kBendButton = 1499,
    };

    // One element button: its control, bitmap, tooltip source text and KANAL keyword.
    struct ElementButton {
        int controlId;
        UINT bitmap;
        const char* tooltip;
        const char* keyword;
        const char* name;
    };
    static const std::array<ElementButton, 8> kElementButtons;

    // A button face: the bitmap id and the image name the desktop shows.
    struct Image {
        UINT bitmap = 0;
        std::string name;
    };

    explicit CDlgKanal(CWnd* parent = nullptr);
    ~CDlgKanal() override;

    // Desktop page factory.
    static int CreateWnd(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    // Enter on a page must not close it.
    void OnOK() override {}
    // Headless, setting an edit is the user's whole visit: leaving it stores the page.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    // The face an element button shows now.
    const Image& imageOf(std::size_t index) const { return m_images[index]; }
    CDesktopButton& elementButton(std::size_t index) { return m_elementButtons[index]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onElementButton(std::size_t index);
    void switchToRound();
    void switchToRectangular();
    void onBends();
    void onElbows();
    void onFill();
    void onConfiguration();
    void onConnection();
    void pasteAfterStoring(const char* command, const char* keyword);
    // Shows the faces of m_images on the element buttons.
    void setBitmaps();
    void setBendFace(bool round, bool elbow);

    std::array<CDesktopButton, 8> m_elementButtons;
    std::array<Image, 8> m_images;
    std::array<Image, 8> m_rectangularImages;
    std::array<Image, 8> m_roundImages;
    std::array<CDesktopButton, 7> m_textButtons;
};

} // namespace plantools::ducts2d
