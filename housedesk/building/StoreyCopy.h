// Copying what was drawn for one storey to another: room contours with their labels and room
// data, host walls with their openings. Stacked storeys are copied whole through a dialog, storeys
// side by side by picking objects and two points.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Vector3d.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

#include <map>
#include <string>
#include <vector>

namespace housedesk::building {

// "CopyStoreys".
void cmdCopyStoreys();

// The objects on the layers of one storey and one component (its dictionary key), appended to
// `ids`; how many were found.
int collectStoreyObjects(const CString& storeyKey, const CString& componentKey,
                         std::vector<host::db::ObjectId>& ids);

// One copy run: every object copied by the translation onto the target storey's layers, the
// copies noted by their sources.
class CStoreyCopy {
public:
    // `targetLayerKey` is the layer key of the target storey; a wall base height of 0 with
    // `setWallHeight` false leaves the walls' heights as they were.
    CStoreyCopy(const host::geom::Vector3d& translation, const CString& targetLayerKey,
                double wallBaseHeight, bool setWallHeight);

    // Copies the objects; openings anchored to a wall are left to their wall.
    void copyObjects(const std::vector<host::db::ObjectId>& ids);
    // Gives each copied contour the copy of its label with the room data of the original; a
    // contour whose label was not copied keeps no label.
    void carryRoomData();
    // Copies the openings of every copied wall into its copy.
    void copyWallOpenings();

    const std::map<host::db::ObjectId, host::db::ObjectId>& copies() const { return m_copies; }

private:
    host::db::ObjectId copyObject(host::db::ObjectId source);
    CString targetLayer(const CString& sourceLayer);

    host::geom::Vector3d m_translation;
    CString m_targetKey;
    double m_wallBaseHeight;
    bool m_setWallHeight;
    std::map<host::db::ObjectId, host::db::ObjectId> m_copies;
    std::vector<std::pair<host::db::ObjectId, host::db::ObjectId>> m_walls;
    std::map<std::string, CString> m_layers;
};

class CDlgCopyStoreys : public basekit::CDialogExt {
public:
    enum : int {
        IDD = 3016,
        kSourceList = 1530,
        kTargetList = 1531,
        kCopy = 1532,
        kRoomContours = 1533,
        kArchObjects = 1534,
        kStoreyTable = 1535,
    };

    explicit CDlgCopyStoreys(CWnd* parent = nullptr);
    ~CDlgCopyStoreys() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The registry key of the building manager's dialogs.
    static CString dialogsRegistryKey();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fillLists();
    void onCopy();
    void onStoreyTable();
    void storeChecks();

    int m_roomContours = 1;
    int m_archObjects = 1;
    std::vector<CString> m_storeyKeys; // dictionary keys, in list order
    mfc::ControlTable<CDlgCopyStoreys> m_controls{*this};
};

} // namespace housedesk::building
