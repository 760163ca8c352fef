// MultiDwgEdit and CDlgMultiDwgEdit: colour, layer, linetype and lineweight replaced in every
// drawing file of a folder, each drawing normalised (base point, unlocked layers, layer "0",
// purged) and saved in place, or written as DXF into a "DXF" folder beside it.
#pragma once

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Controls.h"

#include <filesystem>
#include <functional>
#include <string>

namespace plantools::drafting {

// What the run replaces; a row switched off changes nothing of its kind.
struct MultiDwgEditChoice {
    bool colour = false;
    int oldColour = 1;
    int newColour = 1;
    bool layer = false;
    std::string oldLayer;
    std::string newLayer;
    bool linetype = false;
    std::string oldLinetype; // as the entity's name upper-cased compares ("BYLAYER", ...)
    std::string newLinetype;
    bool lineweight = false;
    int oldLineweight = 0;
    int newLineweight = 0;
};

// Whether a layer field holds only the characters the dialog allows (an empty field does).
bool isAllowedLayerFieldName(const std::string& name);
// The lineweight of a combo text: "VONLAYER" -1, "VONBLOCK" -2, "VORGABE" -3, else hundredths
// of a millimetre ("0.25" gives 25).
int lineweightOfText(const std::string& text);
// The linetype of a combo text: "VONLAYER" BYLAYER, "VONBLOCK" BYBLOCK, else as shown.
std::string linetypeOfText(const std::string& text);
// Whether a file of the folder is a drawing: its extension ".dwg" or ".dxf", case ignored.
bool isBatchDrawingFile(const std::filesystem::path& path);

// Edits one drawing file; with `exportDxf` writes it into "DXF" beside it instead and leaves the
// file alone. `linFile` is where missing linetypes are loaded from. False when the drawing cannot
// be read or written.
bool editDrawingFile(const std::filesystem::path& path, const MultiDwgEditChoice& choice,
                     bool exportDxf, const std::string& linFile);

// Every drawing file straight in the folder, in name order: `progress` is told each path before
// it is worked on, `failed` each one that could not be done; the walk goes on after a failure.
// The number of drawings done.
int editDrawingFolder(const std::filesystem::path& folder, const MultiDwgEditChoice& choice,
                      bool exportDxf, const std::string& linFile,
                      const std::function<void(const std::string&)>& progress,
                      const std::function<void(const std::string&)>& failed);

class CDlgMultiDwgEdit : public CDialogExt {
public:
    enum : int {
        kTemplateId = 3046,
        kRun = 1000,
        kOldColour = 1447,
        kNewColour = 1448,
        kChooseFolder = 1476,
        kColourRow = 1509,
        kLayerRow = 1520,
        kLinetypeRow = 1523,
        kLineweightRow = 1524,
        kOldLinetype = 1565,
        kNewLinetype = 1566,
        kOldLineweight = 1567,
        kNewLineweight = 1568,
        kOldLayer = 1602,
        kNewLayer = 1603,
        kFolder = 1604,
        kStatus = 1847,
        kColumnTitle = 1850,
        kFolderLabel = 1851,
        kOldColourLabel = 1852,
        kNewColourLabel = 1853,
        kOldLayerLabel = 1854,
        kNewLayerLabel = 1855,
        kOldLinetypeLabel = 1856,
        kNewLinetypeLabel = 1857,
        kOldLineweightLabel = 1858,
        kNewLineweightLabel = 1859,
    };

    explicit CDlgMultiDwgEdit(CWnd* parent = nullptr);
    ~CDlgMultiDwgEdit() override;

    BOOL OnInitDialog() override;
    // Script answers press "Bearbeiten" with the Ctrl key held by the pseudo control
    // "Strg=1" (the run reads the key when it starts).
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;

    int m_oldColour = 1;
    int m_newColour = 1;
    int m_colourRow = 0;
    int m_layerRow = 0;
    int m_linetypeRow = 0;
    int m_lineweightRow = 0;
    CString m_oldLayer;
    CString m_newLayer;
    CString m_folder;
    CString m_status;
    bool m_ctrlHeld = false;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onRun();
    void onChooseFolder();
    void fillLinetypes(CComboBox* combo);
    static void fillLineweights(CComboBox* combo);

    CComboBox* m_oldLinetype = nullptr;
    CComboBox* m_newLinetype = nullptr;
    CComboBox* m_oldLineweight = nullptr;
    CComboBox* m_newLineweight = nullptr;
};

// MultiDwgEdit.
void multiDwgEditCommand();

} // namespace plantools::drafting
