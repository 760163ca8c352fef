// The sprinkler assistant: the command SprinklerAssistent and its dialog, in which a head of a
// manufacturer is chosen and placed once or as an evenly spaced row along an auxiliary line.
#pragma once

#include "plantools/equipment/SprinklerTree.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CTvxImageWnd.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/CRect.h"

#include <optional>
#include <vector>

// Why a row of heads cannot be placed.
enum class SprinklerRowError { None, SamePoints, NoCount, DistancesTooLong };

// The heads of a row from S to E: n heads centred in n equal parts, or with the distances a and b
// (millimetres, times the drawing unit) from the ends the first and last at those distances and
// the others evenly between.
SprinklerRowError sprinklerRowPoints(const host::geom::Point3d& start,
                                     const host::geom::Point3d& end, int count, bool withDistances,
                                     int startDistance, int endDistance, double unit,
                                     std::vector<host::geom::Point3d>& heads);

// The central part of an image window that reacts to the mouse: the rectangle shrunk on each side
// by w - trunc(0.8 w) and h - trunc(0.8 h).
CRect linkHotArea(const CRect& window);

class CSprinklerAssistentDlg : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 4160;
    enum : int {
        kManufacturer = 4161,
        kLevel1,
        kLevel2,
        kLevel3,
        kLogo,
        kPicture,
        kText,
        kHint,
        kWithLine,
        kDraw,
        kDelete,
        kDataSheet,
    };

    explicit CSprinklerAssistentDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Mouse input of a script: "@mouse=x,y" moves the cursor, "@click=x,y" clicks there (client
    // coordinates).
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // As every dialog describes itself, with hidden controls marked.
    std::string describe() const override;

    // The deepest chosen entry of levels 3, 2 and 1; null without a manufacturer.
    const SPRASSIST::SUBSELECTION* currentSelection() const;
    const SPRASSIST::SPRINKLERHERSTELLER* currentManufacturer() const { return m_manufacturer; }
    void placeSprinkler();
    void placeRow(host::db::ObjectId block, const CString& layer);

    int withLine = 0;

private:
    void selectLevel(int level);
    void onList(int level);
    void updateDisplay();
    void showLogo();
    void showPicture();
    void openDataSheet();
    // The link under the point, empty when none; what the cursor shows there.
    CString linkAt(const CPoint& point) const;
    void onMouseMove(const CPoint& point);
    void onClick(const CPoint& point);

    SPRASSIST::SPRINKLERCONTAINER m_tree;
    const SPRASSIST::SPRINKLERHERSTELLER* m_manufacturer = nullptr;
    const SPRASSIST::SUBSELECTION* m_levels[3] = {nullptr, nullptr, nullptr};
    CTvxImageWnd m_logo;
    CTvxImageWnd m_picture;
    CRect m_logoArea;
    CRect m_pictureArea;
    CPoint m_mouse;
};

void sprinklerAssistentCommand();
