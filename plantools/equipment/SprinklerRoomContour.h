// The sprinkler room contour: the palette CSprinklerRaumKonturDlg of the command
// SprinklerRoomAssist, in which the user chooses a room's fire hazard class and draws its
// contour, kept as a block of its own with the class and the room's area.
#pragma once

#include "platform/basekit/CModelessDialog.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <vector>

// The area of a closed outline in m², its points in drawing units, `unit` of them a millimetre.
double sprinklerContourArea(const std::vector<host::geom::Point3d>& outline, double unit);
// A name "RoomContour_<tick count>" that no block of the drawing carries yet (the count is
// raised until it is free).
CString uniqueContourBlockName(unsigned long ticks);

class CSprinklerRaumKonturDlg : public CModelessDialog {
public:
    static constexpr UINT kTemplateId = 4170;
    enum : int { kHazardClass = 4171, kDraw };

    CSprinklerRaumKonturDlg();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    // Draws a contour and keeps it as a block; the reference, null when nothing was made.
    host::db::ObjectId drawPolygonContour();
    double roomArea() const { return m_area; }

private:
    // The closed copy of the polyline moved to the block's origin; null when it cannot be made,
    // and then the drawing stays as it was.
    host::db::ObjectId makeContourBlock(host::db::ObjectId polyline, host::geom::Point3d& start,
                                        int drawingType, double unit);
    host::db::ObjectId insertContourBlock(host::db::ObjectId block,
                                          const host::geom::Point3d& start);

    CString m_hazardClass;
    double m_area = 1000.0;
};

// The one palette of the module, made on first use.
CSprinklerRaumKonturDlg& sprinklerRoomPalette();
// The module ends: the palette goes with it.
void releaseSprinklerRoomPalette();

void sprinklerRoomAssistCommand();
