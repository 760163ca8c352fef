// CDlgHydraulics: the planning library's choice of a hydraulic circuit: its type, the valve's
// drawing and the options of actuator, valve side and bypass valves, handed back as a node tree.
#pragma once

#include "platform/basekit/CDialogExt.h"

#include <memory>

namespace basekit {
class CNode;
}

namespace planlib {

class CDlgHydraulics : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3340;
    enum : int {
        kCircuit = 3341,
        kValveKind,
        kActuator,
        kInFlow,
        kNonReturn,
        kControlValve,
    };

    // Runs the dialog modally. On OK the tree "Hydraulics" with the int leaves "eHydMode" (0
    // to 6), "eVentilType" (0 fitting, 1 valve, 2 cock), "bStellmotor", "bVorlauf",
    // "bRueckflVerh" and "bKonstBeimDross"; null on cancel. The choices are kept for the next
    // run while the library is loaded.
    static std::unique_ptr<basekit::CNode> Show(CWnd* parent = nullptr);

    explicit CDlgHydraulics(CWnd* parent = nullptr);
    ~CDlgHydraulics() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    std::unique_ptr<basekit::CNode> takeResult();

private:
    std::unique_ptr<basekit::CNode> m_result;
};

} // namespace planlib
