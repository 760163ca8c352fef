// CCfgTabStavik: the page "Badgestaltung" of the framework's configuration dialog: cladding,
// rail length and drawing, pre-assembly limits and distances, the cladding board and the output
// units of the bills of materials.
#pragma once

#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"

namespace bathsuite::roof {

class CCfgTabStavik : public CPropertyPage {
public:
    enum : int {
        kStavikTemplate = 2000,
        kMontaroTemplate = 2001,
        kWholeWalls = 1148,
        kSelectedOnly = 1149,
        kBoardM2 = 1116,
        kBoardPieces = 1117,
        kBoardPiecesNoWaste = 1118,
        kLongTexts = 1171,
        kShortTexts = 1172,
        kBoardFirst = 1174,
        kBoardSecond = 1175,
        kMaxNetLength = 1186,
        kMaxNetWidth = 1188,
        kDistSolid = 1189,
        kDistFloor = 1190,
        kMaxRailLength = 1191,
        kDistWalls = 1192,
        kMaxWeight = 1193,
        kPositionNumbers = 1206,
        kRailsMetres = 1220,
        kRailsPieces = 1221,
        kRailsPiecesWithWaste = 1222,
        kFillerKg = 1223,
        kFillerPieces = 1224,
        kConnectorsSingle = 1242,
        kConnectorsPackagesAndRest = 1243,
        kConnectorsFullPackages = 1244,
        kCladdingThickness = 1245,
        kPreAssembly = 1248,
        kSimpleDrawings = 1249,
        // Labels and group boxes.
        kLabelPreAssembly = 1300,
        kLabelDistFloor,
        kLabelDistSolid,
        kLabelDistWalls,
        kLabelMaxNetLength,
        kLabelMaxNetWidth,
        kLabelMaxRailLength,
        kLabelMaxWeight,
        kLabelCladding,
        kGroupWall,
        kGroupLists,
        kGroupBoards,
        kLabelLimitsNote,
    };

    // The page of the product line: 2000 in the Stavik system, 2001 (without the pre-assembly,
    // size-limit and distance controls) in the Montaro system.
    explicit CCfgTabStavik(int montaro);
    ~CCfgTabStavik() override;

    // The page factory the framework calls: a new page of the current product line each time.
    static int CreatePage(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    bool isMontaro() const { return m_montaro; }

    // The settings as the page holds them.
    int useSimpleDrawings = 0;
    int preAssemblyDefault = 0;
    double claddingThickness = 0.0;
    double maxRailLength = 0.0;
    double maxNetLength = 0.0;
    double maxNetWidth = 0.0;
    double maxWeight = 0.0;
    double distSolid = 0.0;
    double distFloor = 0.0;
    double distWalls = 0.0;
    int longTextsChoice = 0;
    int wholeWallsChoice = 0;
    int boardType = 0;
    int railOutput = 0;
    int connectorOutput = 0;
    int boardOutput = 0;
    int fillerOutput = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void changed();
    void editPositionNumbers();

    bool m_montaro;
    mfc::ControlTable<CCfgTabStavik> m_controls{*this};
};

} // namespace bathsuite::roof
