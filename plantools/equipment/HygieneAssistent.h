// The drinking-water hygiene assistant: the command HygieneAssistent and its dialog, in which a
// hygiene station is chosen with its sensors, their cable lengths and how they are tied to the
// station, and the choice is kept on the placed station.
#pragma once

#include "plantools/equipment/HygieneTree.h"
#include "platform/basekit/CDialogExt.h"
#include "platform/basekit/CTvxImageWnd.h"
#include "platform/host/db/ObjectId.h"
#include "platform/mfc/CRect.h"

#include <memory>
#include <vector>

namespace basekit {
class CNode;
}

// The catalogue name of the manufacturer chosen last; kept while the module is loaded.
CString& rememberedHygieneManufacturer();

// The picture suffix of the ticked sensor slots: "_T<slot>" for kind 1, "_Q<slot>" for kind 2.
CString hygienePictureSuffix(const HA::SENSORDATAS& sensors, const int ticked[4]);
// The sensors to place: the ticked ones of the first four, numbered per kind; a doubled sensor
// twice (numbers 0 and 1).
HA::SENSORDATAS buildSensorList(const HA::SENSORDATAS& sensors, const int ticked[4]);
// The hygiene data of a station ("TW_HYG"): "VER" 1 and per cable piece chosen for the ticked
// sensors' lengths an "ART" leaf "<catalogue>:<article text>" under "CABLE". The catalogue's
// material data is selected for the article texts.
std::unique_ptr<basekit::CNode> buildHygieneData(const HA::SUBSELECTION& selection,
                                                 const HA::SENSORDATAS& sensors,
                                                 const int ticked[4], const double lengths[4]);

class CHygieneAssistentDlg : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 4180;
    enum : int {
        kManufacturer = 4181,
        kLevel1,
        kLevel2,
        kLevel3,
        kLogo,
        kPicture,
        kInfo,
        kLink,
        kSensor1,
        kLength1 = kSensor1 + 4,
        kUnit1 = kLength1 + 4,
        kSensorGroup = kUnit1 + 4,
        kConnectionGroup,
        kNone,
        kLabel,
        kControlLine,
        kDataSheet,
        kDraw,
        kDelete,
    };

    explicit CHygieneAssistentDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Mouse input of a script ("@mouse=x,y", "@click=x,y", client coordinates); a length edit
    // set by a script loses the focus afterwards, as when the user tabs on.
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // As every dialog describes itself, with hidden controls marked.
    std::string describe() const override;

    void setFilter(const CString& filter) { m_filter = filter; }
    const HA::SUBSELECTION* currentSelection() const;
    const HA::HYGIENEHERSTELLER* currentManufacturer() const { return m_manufacturer; }

    int connection = 0;
    int sensorChosen[4] = {1, 1, 1, 1};
    double cableLength[4] = {0.0, 0.0, 0.0, 0.0};

private:
    void refreshControls();
    void selectLevel(int level);
    void onList(int level);
    void showLogo();
    void showPicture();
    void openDataSheet();
    void onDraw();
    void onDelete();
    CString linkAt(const CPoint& point) const;

    CString m_filter;
    HA::HYGIENECONTAINER m_tree;
    const HA::HYGIENEHERSTELLER* m_manufacturer = nullptr;
    const HA::SUBSELECTION* m_levels[3] = {nullptr, nullptr, nullptr};
    CTvxImageWnd m_logo;
    CTvxImageWnd m_picture;
    CRect m_logoArea;
    CRect m_pictureArea;
    CPoint m_mouse;
};

void hygieneAssistentCommand();
