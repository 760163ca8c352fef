// The inline-part dialog: a part of the catalogue for the duct's shape, its main dimensions and
// how its symbol is placed.
#pragma once

#include "plantools/ducts2d/CDlgKanalbauteile.h"
#include "plantools/ducts2d/Kanal2dPartCatalogue.h"
#include "platform/mfc/ControlTable.h"

#include <array>
#include <vector>

class CDlgKanalEinbauteile : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3034,
        kFirstValue = 1605, // edits 1605 to 1608
        kFirstLabel = 1698, // labels 1698 to 1701
        kRotate180 = 1512,
        kScaleToFull = 1533,
        kInsertFreely = 1515,
        kPartList = 1718,
        kPreview = 1829,
        kSymbolGroup = 1830,
    };
    // The record may be null: the dialog then only shows its values.
    CDlgKanalEinbauteile(CWnd* parent, Kanal2d::tFittingParams* params);

    BOOL OnInitDialog() override;
    void OnOK() override;
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    void OnSelectPart();
    // The second diameter of a round part follows the first.
    void OnDiameterChanged();

    std::array<double, 4> m_values{};
    int m_rotate180 = 0;
    int m_scaleToFull = 0;
    int m_roundParts = 0;
    int m_insertFreely = 0;
    int m_fixedSize = 0;
    CString m_previewFile; // the entry's bitmap name
    CString m_previewPath; // the loaded preview's file; empty when none could be loaded
    std::vector<Kanal2d::CKanaleinbauteilEintrag> m_entries;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The numbers the edits hold now, where each is a number (the others stay as they were),
    // and the turn the user set.
    void keepTypedValues();

    Kanal2d::tFittingParams* m_params;
    mfc::ControlTable<CDlgKanalEinbauteile> m_controls{*this};
};
