// CDlgDesktopConfiguration: the module's page in the framework's configuration dialog: radiator
// display, thermostat valve and pump blocks, label file, heights and which pipes a connection
// asks for.
#pragma once

#include "plantools/desktop/CCheckBoxEx.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/ControlTable.h"
#include "platform/mfc/Controls.h"

class TARVEXVARS;

namespace plantools::desktop {

class CDlgDesktopConfiguration : public CPropertyPage {
public:
    enum : int {
        kTemplateId = 3011,
        kFillColour = 2006,
        kFill = 2007,
        kLabelFilePick = 2008,
        kLabelFile = 2009,
        kUniformSize = 2010,
        kValveBlock = 2014,
        kValveBlockPick = 2015,
        kDrawValve = 2016,
        kPumpBlockPick = 2034,
        kPumpBlock = 2035,
        kPreventerBlock = 2036,
        kPreventerBlockPick = 2037,
        kManufacturer = 2054,
        kDisplayGroup = 2055,
        kConnectGroup = 2056,
        kPumpGroup = 2057,
        kAllPipes = 2115,
        kCurrentMedium = 2116,
        kHeight = 2119,
        kWallDistance = 2120,
        kFillColourLabel = 2131,
        // Labels of edits carry no id of their own.
        kLabel = -1,
    };

    // The store is the module's when none is given.
    explicit CDlgDesktopConfiguration(TARVEXVARS* store = nullptr);
    ~CDlgDesktopConfiguration() override;

    // The page factory the framework calls: the one page, made on the first call.
    static int CreatePage(CWnd*& page, CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL DestroyWindow() override;

    // The settings as the page holds them.
    int m_fillColour = 0;
    CString m_labelFile;
    CString m_valveBlock;
    CString m_pumpBlock;
    CString m_preventerBlock;
    int m_fill = 0;
    int m_uniformSize = 0;
    int m_drawValve = 0;
    int m_manufacturer = 1;
    int m_pipeQuestion = 0;
    double m_height = 100.0;
    double m_wallDistance = 30.0;
    CCheckBoxEx<CButton> m_valveCheck;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    TARVEXVARS* store() const;
    void changed();
    // Lets the user choose a drawing for the field; a file straight in the base folder is kept
    // as its bare name.
    void pickFile(CString& field, const CString& baseFolder, const char* title);

    TARVEXVARS* m_store;
    mfc::ControlTable<CDlgDesktopConfiguration> m_controls{*this};
};

// The file name stored for a chosen file: the bare name when it lies directly in the base
// folder, else the whole path.
CString storedFileName(const CString& chosen, const CString& baseFolder);
// The file a picker starts with: the field when it is an absolute path, else the base folder
// joined with it.
CString initialFileName(const CString& field, const CString& baseFolder);

} // namespace plantools::desktop
