// CRoomSelectDlg: the rooms of the captured building in a tree with tick images, for the export
// to the light-planning program (ticked rooms written) or for drawing its luminaires (ticked
// rooms marked).
#pragma once

#include "housedesk/rooms/DialuxStf.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"
#include "platform/mfc/ControlTable.h"
#include "platform/mfc/Controls.h"

#include <map>
#include <string>
#include <vector>

namespace housedesk::rooms {

class CRoomSelectDlg : public basekit::CDialogExt {
public:
    enum : int { IDD = 3023, kTree = 1520, kBitmap = 1007 };
    enum Mode : int { kDraw = 0, kExport = 1 };
    // Item images: 3 × level + state, five levels; rooms are the level-4 items.
    enum : int { kUnticked = 0, kTicked = 1, kPartly = 2, kRoomImage = 12 };

    CRoomSelectDlg(CWnd* parent, int mode, DialuxSTFDocument& document);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // A click on an item: on its image it toggles the tick, on its text it only selects it. A
    // script clicks an item's text with "Tree1=PATH" and its image with "Tree1=Bild:PATH".
    void OnClickTree(HTREEITEM item, bool onImage);
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // The tree with each item's tick: "[x]" ticked, "[-]" partly, "[ ]" not.
    std::string describe() const override;

    int itemImage(HTREEITEM item) const;
    CTreeCtrl& tree() { return m_tree; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void setItemImage(HTREEITEM item, int image);
    void setStateDown(HTREEITEM item, int state);
    void updateStateUp(HTREEITEM item);
    int buildExportRooms(HTREEITEM item);
    void markSelectedRooms(HTREEITEM item);
    void removeRoomsWithoutLuminaires(HTREEITEM item);
    void assignImages(HTREEITEM item);
    host::db::ObjectId itemRecord(HTREEITEM item) const;
    bool isTickedRoom(HTREEITEM item) const;
    void describeItems(HTREEITEM parent, int depth, std::string& out) const;
    // The closed outline of the room contour that carries the label; false when none does.
    bool roomContourOutline(host::db::ObjectId label, std::vector<host::geom::Point3d>& points);

    int m_mode;
    DialuxSTFDocument& m_document;
    CTreeCtrl m_tree;
    std::map<HTREEITEM, int> m_images;
    bool m_contoursRead = false;
    std::map<host::db::ObjectId, std::vector<host::geom::Point3d>> m_contourOfLabel;
    mfc::ControlTable<CRoomSelectDlg> m_controls{*this};
};

} // namespace housedesk::rooms
