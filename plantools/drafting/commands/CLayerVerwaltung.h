// CLayerVerwaltung: the layer manager ("Layer-Verwaltung"), the layers of the drawing as a tree
// of the key parts of their names; one state (on/off, frozen, locked, plotted) is switched for
// whole groups of layers at once.
#pragma once

#include "plantools/drafting/commands/LayerTree.h"

#include "platform/basekit/CDialogExt.h"
#include "platform/mfc/Controls.h"

#include <vector>

namespace plantools::drafting {

void layerVerwaltungCommand(); // LAYERVERWALTUNG

class CLayerVerwaltung : public CDialogExt {
public:
    static constexpr UINT kTemplateId = 3039;
    enum : int {
        kTree = 1710,
        kSlider = 1830,
        kLabelBottom = 1697, // to 1702 at the top
        kEinAus = 1761,
        kFrierenTauen = 1636,
        kSperren = 1720,
        kPlotten = 1763,
    };

    explicit CLayerVerwaltung(CWnd* parent = nullptr);
    ~CLayerVerwaltung() override;

    BOOL OnInitDialog() override;
    // Writes the states into the layer table, keeps the function in LAYERMODUS and closes.
    void OnOK() override;
    // The tree's value clicks the picture of the node of that path ("EG\\Heizung"); the
    // slider's value is a position released (5 at the top, one level per step down).
    tvx::Status setControlValue(const std::string& name, const std::string& value) override;
    // What the dialog shows, with the tree: one node a line, indented by level, with its image.
    std::string describe() const override;

    const LayerTree& tree() const { return m_tree; }
    int levelCount() const { return m_levels; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void collectLayers();
    void buildTree();
    void showTree();
    void onFunctionChanged();
    void onSliderReleased(int position);
    void applyLayerStates();

    LayerTree m_tree;
    CTreeCtrl m_treeCtrl;
    std::vector<HTREEITEM> m_items;
    int m_function = 0;
    int m_levels = 1;
    int m_position = 0;
    // A sheet is current: the layers are frozen and thawed in the viewport worked in alone.
    bool m_onSheet = false;
};

} // namespace plantools::drafting
