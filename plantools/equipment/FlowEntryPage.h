// FlowEntryPage: the single page the radiator and the manifold dialog share: one entry's data
// typed by hand, the heat output computed from a typed mass flow and the mass flow from a typed
// heat output.
#pragma once

#include "platform/basekit/CModelessDialog.h"

#include <string>

class FlowEntryPage : public CModelessDialog {
public:
    FlowEntryPage(UINT templateId, const char* dialogName, int massFlowId, int heatOutputId,
                  CDialog* owner);
    ~FlowEntryPage() override;

    void OnCancel() override;

    // The heat output from the mass flow, once the mass flow typed is complete and the page
    // reads.
    void heatOutputFromMassFlow();
    // The mass flow from the heat output, likewise.
    void massFlowFromHeatOutput();

    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

protected:
    // The computations on the page's data, run between reading the page and showing it again.
    virtual void computeHeatOutput() = 0;
    virtual void computeMassFlow() = 0;

private:
    int m_massFlowId;
    int m_heatOutputId;
    CDialog* m_owner;
};
