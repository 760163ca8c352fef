// CDlgGaszaehler and the command GASZAEHLER: a gas meter assembly configured, previewed, sized
// from the gas consumer table and drawn from the shipped assembly drawings.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CTvxImageWnd.h"
#include "platform/host/db/TypedValue.h"

#include <string>
#include <utility>
#include <vector>

// The dialog's choices, kept in module memory from load to unload.
struct GasMeterChoices {
    int shape = 0;  // 0 angle form, 1 straight-through form
    int safety = 0; // 0 none, 1 thermal shut-off device (TAE), 2 gas-flow monitor (GS)
    double nominalFlow = 0.0;
    int pipeVariant = 0; // 0 one-pipe, 1 two-pipe
    int thermallyEnhanced = 1;
    int withDistributor = 0;
    int withOutletShutOff = 0;
    int rightHand = 1;
    int meterIndex = 0;
};
GasMeterChoices& rememberedGasMeterChoices();

// The meter sizes in list order: the text and the nominal flow (m³/h).
struct GasMeterSize {
    const char* text;
    double flow;
};
const std::vector<GasMeterSize>& gasMeterSizes();
// The first size whose flow is strictly greater than the load; -1 when none is.
int gasMeterSizeFor(double load);
// The entries of the safety-device and form lists (text, value) for the options.
std::vector<std::pair<const char*, int>> gasSafetyDeviceEntries(bool thermallyEnhanced);
std::vector<std::pair<const char*, int>> gasFormEntries(bool outletShutOff, bool distributor);
// "GasMeter/" in the folder followed by the name of the assembly: with `preview` the picture
// (".bmp"; the left-hand build shares the right-hand one's picture), else the block file without
// extension.
CString gasMeterFileName(const CString& folder, const GasMeterChoices& choices, bool preview);
// The extended data of the meter block inside the assembly.
host::db::ResultBuffer gasMeterXData(const GasMeterChoices& choices);

class CDlgGaszaehler : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3620;
    enum : int {
        kOnePipe = 3621,
        kTwoPipe,
        kThermallyEnhanced,
        kDistributor,
        kOutletShutOff,
        kRightHand,
        kMeterLabel,
        kMeterList,
        kSafetyLabel,
        kSafetyList,
        kFormLabel,
        kFormList,
        kPreview,
        kCalculator,
        kDraw,
    };

    explicit CDlgGaszaehler(CWnd* parent = nullptr);
    ~CDlgGaszaehler() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    void fillLists(bool full);
    CString buildFileName(bool preview) const;
    void updatePreview();
    // The meter chosen for a load from the consumer table.
    void chooseMeterForLoad(double load);
    // Draws assemblies until the user cancels (or once without SYMBOLE_MULTIPLE); how many.
    int drawMeter();

    const CTvxImageWnd& preview() const { return m_preview; }

    GasMeterChoices fields;

private:
    void onPipeVariant();
    void onOption();
    void onMeter();
    void onSafety();
    void onForm();
    void onCalculator();

    CTvxImageWnd m_preview;
    int m_shownVariant = -1;
};

void gaszaehlerCommand();
