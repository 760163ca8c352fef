// The small commands of the building manager (AlignUcs, DeleteRoomMarkers, EditRoomData), the
// drawing mode several commands branch on, and the dialog that asks for the height of a
// roof-contour point.
#pragma once

#include "platform/basekit/CDialogExt.h"

namespace housedesk::building {

// GM_DRAWING_MODE: 0 the storey drawings lie side by side, 1 stacked at their true heights.
int getDrawingMode();

// "AlignUcs": the user coordinate system moved to a picked origin and turned about Z.
void cmdAlignUcs();
// "DeleteRoomMarkers": the building structure of the room analysis cleared; the navigator empties.
void cmdDeleteRoomMarkers();
// "EditRoomData": the room data of room labels (or of room contours, by their labels) edited
// one after the other.
void cmdEditRoomData();

class CDlgContourPoint : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3017;
    enum : int {
        kIdFrame = 1536,
        kIdAbsolute = 1545,
        kIdRelative = 1546,
        kIdAbsoluteHeight = 1547,
        kIdRelativeHeight = 1548
    };

    explicit CDlgContourPoint(CWnd* parent = nullptr);
    ~CDlgContourPoint() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The finished floor level of the storey, set by the caller.
    double m_storeyElevation = 0.0;
    double m_absoluteHeight = 0.0;
    double m_relativeHeight = 0.0;

    // The choice of the last use in this session: 0 absolute, 1 relative.
    static int& heightChoice();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onChoice();
    void applyEnabling();
};

} // namespace housedesk::building
