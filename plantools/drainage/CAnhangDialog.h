// The detail drawing of a roof drain put into the drawing ("Detail einfügen" of the roof drain
// dialog): the variant for the drain's place is chosen among the drawings on disk, for a flat
// roof through CAnhangDialog, in which the user names the roof build-up.
#pragma once

#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/ControlTable.h"

#include <vector>

class CAnhangDialog : public CDialog {
public:
    enum : UINT { IDD = 3098 };
    enum : int {
        kKaltdach = 2104,
        kWarmdach = 2105,
        kBeton = 2106,
        kMetall = 2107,
        kWarmdachDampf = 2108,
        kUmkehrdach = 2109,
    };

    explicit CAnhangDialog(CWnd* parent = nullptr);
    ~CAnhangDialog() override;

    BOOL OnInitDialog() override;
    // The marker of the chosen build-up in a variant's file name: roof type, then deck
    // ("_KALTBETON", "_WARMDAMPFMETALL").
    CString keySuffix() const;

    // 0 Kaltdach, 1 Warmdach, 2 Warmdach mit Dampfsperre, 3 Umkehrdach; -1 none chosen.
    int roofType = -1;
    // 0 Beton, 1 Metall.
    int roofMaterial = 0;
    // Which roof types have a variant on disk.
    int hasKalt = 0;
    int hasWarm = 0;
    int hasWarmDampf = 0;
    int hasUmkehr = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onChoice();

    mfc::ControlTable<CAnhangDialog> m_controls{*this};
};

// The file names (without folder) of the variants of a detail drawing: the files of the detail's
// folder named like the detail with "_" and any text before its extension (the last four
// characters, ".dxf"), sorted by name. Only that one folder is listed; names are compared
// ignoring case, and a ".dwg" detail also finds ".dxf" variants. `folder` receives the folder
// with its separator; both stay empty for a path without folder or with too short a name.
std::vector<CString> listDrainDetailVariants(const CString& detailPath, CString& folder);

// "Detail einfügen": chooses the variant of the detail drawing for the drain's place
// (`EEinbauOrt`) and lets the user place it as a block on layer "0". The focus goes to the
// drawing meanwhile and ORTHOMODE is on during the placement; both come back. The reference
// placed, null when nothing was (the user has been told why, unless they cancelled).
host::db::ObjectId insertDrainDetail(CWnd* parent, int einbauOrt, const CString& detailPath);
