// CDlgWohnungsstation: the planning library's flat-station dialog. The user chooses a station
// (a block file from the station folder) and enters its heating and drinking-water values; the
// answer is the station node ("DrawStation") that the drawing of the station reads: the block
// file, the mirror flag, the station type, the station data ("WOST"), the heating values
// ("HzEed": "Q", "t_VL", "t_RL" in degrees Celsius, "auslTemp_K_VL", "auslTemp_K_RL" in Kelvin)
// and the drinking-water values ("TwEed": "PWH-Temperatur").
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

namespace basekit {
class CNode;
}

namespace planlib {

class CDlgWohnungsstation : public basekit::CDialogExt {
public:
    static constexpr UINT kTemplateId = 3320;
    enum : int {
        kStation = 3321,
        kMirror,
        kHeatOutput,
        kFlowNet,
        kReturnNet,
        kFlowCircuit,
        kReturnCircuit,
        kHotWater,
        kDeleteStation,
        kGetStation
    };

    // Runs the dialog modally for the parameter node "Param": its leaf "SchemeNetType" (0
    // drinking water: the heating values are shown but not edited; 1 heating: the
    // drinking-water value likewise), its leaf "CatFilter" (only the stations whose name holds
    // that text, in any case, are offered) and, as its child, the node of a station chosen
    // before, whose values the dialog starts from and whose other leaves and children the answer
    // keeps. Returns the new station node ("DrawStation") on OK, the node "DeleteStation" or
    // "GetStation" when the user asked to remove a placed station or to take over the data of
    // one, null on cancel.
    static std::unique_ptr<basekit::CNode> ShowDialog(const basekit::CNode& param,
                                                      CWnd* parent = nullptr);

    // The folder the stations are offered from: "Wohnungsstationen" in the library's data
    // folder unless a caller named another one (an empty name goes back to that).
    static CString StationFolder();
    static void SetStationFolder(const CString& folder);
    // The stations of a folder: the names of its block files (".dxf"), sorted; of a left and
    // right pair ("_L", "_R") only the left one, which the drawing turns for the right side.
    static std::vector<CString> StationsIn(const CString& folder);

    CDlgWohnungsstation(const basekit::CNode& param, CWnd* parent);
    ~CDlgWohnungsstation() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The answer after OK; null before.
    std::unique_ptr<basekit::CNode> takeResult();

private:
    void endWithAction(const char* action);

    std::unique_ptr<basekit::CNode> m_before;
    CString m_filter;
    std::unique_ptr<basekit::CNode> m_result;
    int m_netType = -1;
    std::vector<CString> m_stations;
};

} // namespace planlib
