// CDlgTranslation and UEBERSETZUNG: the dialog that chooses how drawing texts are translated,
// and the command that runs the choice.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Controls.h"

#include <string>
#include <vector>

namespace plantools::drafting {

class CDlgTranslation : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3074,
        kManual = 1945,
        kAutomatic = 1946,
        kAllObjects = 1947,
        kBatch = 1948,
        kBatchFolder = 1949,
        kChooseFolder = 1950,
        kOverwrite = 1951,
        kCopy = 1952,
        kPlacement = 1953,
        kUseStyle = 1954,
        kStyle = 1955,
        kTemplate = 1956,
        kChooseTemplate = 1957,
        kDictionary = 1958,
        kChooseDictionary = 1959,
        kOpenDictionary = 1960,
        kTemplateLabel = 1961,
        kDictionaryLabel = 1962,
    };

    explicit CDlgTranslation(CWnd* parent = nullptr);
    ~CDlgTranslation() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // 0 manual, 1 automatic in the current drawing, 2 batch of a folder.
    int m_mode = 1;
    // 2 above, 4 below.
    int m_placement = 2;
    CString m_dictionaryPath;
    CString m_templatePath;
    CString m_batchFolder;
    int m_useStyle = 0;
    int m_allObjects = 1;
    // 0 overwrite, 1 copy and move.
    int m_copy = 1;
    CString m_styleName;

    // The text styles of the template drawing, in table order (empty when it cannot be read).
    static std::vector<std::string> templateStyles(const CString& templatePath);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fillStyleList();
    // Each dependent control is enabled while its owner is checked and enabled.
    void updateDependents();
    void onChooseFolder();
    void onChooseTemplate();
    void onChooseDictionary();
    void onOpenDictionary();
    CString registryKey() const;

    CComboBox* m_styles = nullptr;
    CComboBox* m_placements = nullptr;
    bool m_allObjectsAllowed = true;
};

// UEBERSETZUNG.
void translateDrawings();

// The dictionary a user starts with: the user's own "Tools\wordbook_de_en.xlsx", else the one
// the module ships.
CString defaultDictionaryPath();

} // namespace plantools::drafting
