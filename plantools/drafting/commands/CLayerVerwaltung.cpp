// LAYERVERWALTUNG and its dialog over the layers of the drawing.
#include "plantools/drafting/commands/CLayerVerwaltung.h"

#include "plantools/app/CApp.h"
#include "plantools/app/ModuleGlobals.h"

#include "platform/basekit/DialogEx.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LayerTableRecord.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/db/SymbolTable.h"
#include "platform/host/db/Viewport.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDynLinkLibrary.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

namespace plantools::drafting {
namespace {

using plantools::app::translate;

// Highest level index, and also the pivot between level and slider position: position = 5 - level,
// so position 0 shows the deepest tree and position 5 the flattest.
constexpr int kTopStep = 5;

// May be null, so each caller tests it and falls back to a default or skips the saving.
TARVEXVARS* store()
{
    return plantools::app::settingsStore();
}

// A mask kept in the settings store wins; an empty one counts as not set.
std::string layerMaskOfDrawing()
{
    if (TARVEXVARS* s = store()) {
        const CString mask = s->getString("FR3D_LAYERMASKE", 2);
        if (!mask.IsEmpty())
            return mask.str();
    }
    // The framework keeps the mask of its layer names with the drawing.
    return tvxFrameworkManager::instance().getLayerMask().str();
}

// Parts are counted from 0 in this dialog but from 1 in LayerPart, so part 0 asks for the manager
// with value 1.
const frame3d::tvxBaseLayerPartManager& partManager(int part)
{
    return frame3d::managerOf(static_cast<frame3d::LayerPart>(part + 1));
}

} // namespace

void layerVerwaltungCommand()
{
    // The dialog needs the module's own resources, so the handle is swapped for its lifetime and
    // put back afterwards, or the host would go on looking up resources in this module.
    const HINSTANCE previous = AfxGetResourceHandle();
    if (HINSTANCE own = plantools::app::moduleInstance())
        AfxSetResourceHandle(own);
    {
        // The inner block destroys the dialog before the former handle is restored.
        CLayerVerwaltung dialog(nullptr);
        dialog.DoModal();
    }
    if (previous)
        AfxSetResourceHandle(previous);
}

// Prepares everything that doesn't depend on the layers: the mask, the controls, the remembered
// function and the name pairs of each part. The layers themselves follow in OnInitDialog, once it
// is known whether a sheet is active.
CLayerVerwaltung::CLayerVerwaltung(CWnd* parent)
    : CDialogExt(kTemplateId, parent), m_tree(layerMaskOfDrawing())
{
    setDialogName("LayerVerwaltung");
    SetWindowText(translate("Layer-Verwaltung").GetString());
    using mfc::ControlKind;
    AddControl(kTree, "Layer", ControlKind::Tree);
    AddControl(kSlider, "Ebenen", ControlKind::Edit);
    const LayerMask& mask = m_tree.mask();
    // The label ids must run on without a gap from kLabelBottom, and the mask must hold a name for
    // every part. Part 0 becomes control "Ebene1".
    for (int i = 0; i < kLayerPartCount; ++i)
        AddControl(kLabelBottom + i, ("Ebene" + std::to_string(i + 1)).c_str(), ControlKind::Static,
                   translate(mask.names[static_cast<std::size_t>(i)].c_str()).GetString());
    // The order of the four radio buttons defines m_function: 0 on/off, 1 freeze, 2 lock, 3 plot.
    // applyLayerStates switches on these numbers.
    AddControl(kEinAus, "EinAus", ControlKind::Radio, translate("ein/aus").GetString(), true);
    AddControl(kFrierenTauen, "FrierenTauen", ControlKind::Radio,
               translate("frieren/tauen").GetString());
    AddControl(kSperren, "SperrenEntsperren", ControlKind::Radio,
               translate("sperren/entsperren").GetString());
    AddControl(kPlotten, "Plotten", ControlKind::Radio,
               translate("plotten/nicht plotten").GetString());
    AddControl(IDOK, "OK", ControlKind::Button, "OK");
    AddControl(IDCANCEL, "Abbrechen", ControlKind::Button, translate("Abbrechen").GetString());
    for (int id : {kEinAus, kFrierenTauen, kSperren, kPlotten})
        setClickHandler(id, [this] { onFunctionChanged(); });

    if (TARVEXVARS* s = store())
        m_function = std::clamp(s->getInt("LAYERMODUS", 2, 1), 0, 3);
    m_tree.setFunction(m_function);
    host::db::Database* db = host::db::workingDatabase();
    for (int part = 0; part < kLayerPartCount; ++part) {
        std::vector<LayerPartPair> pairs;
        if (db)
            for (const auto& record : partManager(part).getDict(db))
                pairs.push_back({record.designation.str(), record.layerKey.str()});
        // Runs for every part even without a drawing; the pairs are then simply empty.
        m_tree.setPairs(part, std::move(pairs));
    }
}

CLayerVerwaltung::~CLayerVerwaltung() = default;

BOOL CLayerVerwaltung::OnInitDialog()
{
    DialogEx::OnInitDialog(this, kTemplateId << 16, plantools::app::translationModule());
    CString key = "Dialogs";
    if (plantools::app::CApp* app = plantools::app::application())
        key = app->registryPath() + key;
    SetRegistryPath(key, "LayerVerwaltung_WndPos");
    RestorePosition();
    // On a sheet only freezing in the viewport worked in is offered, and the work goes into a
    // viewport first.
    m_onSheet = host::editor::editor().sysVars().getInt("TILEMODE") == 0;
    if (m_onSheet) {
        host::editor::acedCommandS(host::db::RTSTR, "._MSPACE", host::db::RTNONE);
        // Replaces the function remembered by the constructor, because the other three buttons are
        // disabled here.
        m_function = 1;
        for (int id : {kEinAus, kSperren, kPlotten})
            if (CWnd* radio = GetDlgItem(id))
                radio->EnableWindow(FALSE);
    }
    // Has to follow the setting of m_onSheet, which decides where the frozen state is read from.
    collectLayers();
    int levels = kTopStep;
    if (TARVEXVARS* s = store())
        levels = s->getInt("LAYERLEVELS", 2, kTopStep);
    // Limits the stored level to what the mask offers. With 4 parts and a stored 5, l becomes 3,
    // m_levels 4 and m_position 2. With no parts the outer max keeps l at 0.
    const int l = std::max(0, std::min(m_tree.partCount() - 1, levels));
    m_levels = l + 1;
    m_position = std::abs(l - kTopStep);
    // Runs DoDataExchange, which ties m_treeCtrl to its window, so it must come before buildTree
    // fills the control.
    UpdateData(FALSE);
    buildTree();
    return TRUE;
}

void CLayerVerwaltung::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    DDX_Control(dx, kTree, m_treeCtrl);
    DDX_Radio(dx, kEinAus, m_function);
    DDX_Text(dx, kSlider, m_position);
}

// Hands the tree a snapshot of the layer states. Layers that can't be opened, have no name or are
// called "0" are left out, so the dialog can't change them.
void CLayerVerwaltung::collectLayers()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    ObjectPtr<host::db::SymbolTable> layers(db->layerTableId());
    if (!layers)
        return;
    ObjectPtr<host::db::Viewport> viewport;
    if (m_onSheet)
        viewport = ObjectPtr<host::db::Viewport>(host::editor::acedGetCurViewportObjectId());
    for (ObjectId id : layers->liveRecordIds()) {
        ObjectPtr<host::db::LayerTableRecord> layer(id);
        if (!layer || layer->name().empty() || layer->name() == "0")
            continue;
        LayerRecord record;
        record.name = layer->name();
        if (m_onSheet) {
            // On a sheet, frozen means frozen in the viewport worked in.
            record.frozen = viewport && viewport->isLayerFrozenInViewport(id);
        } else {
            record.off = layer->isOff();
            record.frozen = layer->isFrozen();
            record.locked = layer->isLocked();
            record.plottable = layer->isPlottable();
        }
        m_tree.addLayer(std::move(record));
    }
}

// The function must be set before the build, and the warning comes last, so the tree is already on
// screen behind the message box.
void CLayerVerwaltung::buildTree()
{
    m_tree.setFunction(m_function);
    m_tree.build(m_levels);
    showTree();
    const std::string warning = m_tree.overlongWarning();
    if (!warning.empty())
        AfxMessageBox(warning.c_str(), MB_ICONEXCLAMATION);
}

void CLayerVerwaltung::showTree()
{
    m_treeCtrl.DeleteAllItems();
    // Runs parallel to the nodes: entry i is the handle of node i. A child looks up its parent's
    // handle here, so parents must come before their children in the node list.
    m_items.assign(m_tree.nodes().size(), nullptr);
    const auto& nodes = m_tree.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const HTREEITEM parent =
            nodes[i].parent < 0 ? TVI_ROOT : m_items[static_cast<std::size_t>(nodes[i].parent)];
        m_items[i] = m_treeCtrl.InsertItem(nodes[i].text.c_str(), parent);
        m_treeCtrl.SetItemData(m_items[i], static_cast<DWORD_PTR>(nodes[i].image));
    }
}

void CLayerVerwaltung::onFunctionChanged()
{
    UpdateData(TRUE);
    buildTree();
}

// Turns the released position into a depth and saves it at once, without waiting for OK. With 4
// parts, position 0 gives l = 5, which is cut to 3; the slider then jumps to 2 and four levels are
// shown.
void CLayerVerwaltung::onSliderReleased(int position)
{
    int l = std::abs(std::clamp(position, 0, kTopStep) - kTopStep);
    if (l > m_tree.partCount() - 1)
        l = std::max(0, m_tree.partCount() - 1);
    m_position = std::abs(l - kTopStep);
    m_levels = l + 1;
    if (TARVEXVARS* s = store())
        (void)s->set("LAYERLEVELS", l, 2);
    UpdateData(FALSE);
    buildTree();
}

// Sets controls by name. The tree and the slider need their own handling because a value there has
// to trigger an action; all other controls go to the base class.
tvx::Status CLayerVerwaltung::setControlValue(const std::string& name, const std::string& value)
{
    const CWnd* control = findControl(name);
    if (control && control->GetDlgCtrlID() == kTree) {
        const int node = m_tree.findNode(value);
        if (node < 0)
            return tvx::Error{ERROR_INVALID_PARAMETER, "no tree node \"" + value + "\""};
        m_tree.click(node);
        // The click changes the tree model, so the control is filled again from it. The drawing's
        // layers stay as they are until OnOK.
        showTree();
        return tvx::success();
    }
    if (control && control->GetDlgCtrlID() == kSlider) {
        char* end = nullptr;
        const long position = std::strtol(value.c_str(), &end, 10);
        // strtol stops at the first character that isn't part of the number, so "3x" is refused.
        // Empty text needs its own test, since it would otherwise pass as 0.
        if (value.empty() || *end != '\0')
            return tvx::Error{ERROR_INVALID_PARAMETER, "no slider position \"" + value + "\""};
        onSliderReleased(static_cast<int>(position));
        return tvx::success();
    }
    return CDialogExt::setControlValue(name, value);
}

std::string CLayerVerwaltung::describe() const
{
    std::string out = CDialogExt::describe();
    const auto& nodes = m_tree.nodes();
    // A std::function, because the lambda has to call itself for the children. A node at depth 2
    // is indented by 4 + 2 * 2 = 8 spaces.
    std::function<void(int, int)> line = [&](int index, int depth) {
        const LayerTreeNode& node = nodes[static_cast<std::size_t>(index)];
        out += std::string(4 + 2 * static_cast<std::size_t>(depth), ' ') + node.text + " [" +
               std::to_string(node.image) + "]\n";
        for (int child : node.children)
            line(child, depth + 1);
    };
    out += "  Baum:\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent < 0)
            line(static_cast<int>(i), 0);
    return out;
}

void CLayerVerwaltung::OnOK()
{
    // Reads m_function, which applyLayerStates needs, before any layer is changed.
    UpdateData(TRUE);
    applyLayerStates();
    if (TARVEXVARS* s = store())
        (void)s->set("LAYERMODUS", m_function, 2);
    CDialogExt::OnOK();
}

// Writes the state shown in the tree back to the layers, for the chosen function alone. In model
// space each layer is changed in turn; on a sheet the ids are collected and the viewport is
// changed once at the end.
void CLayerVerwaltung::applyLayerStates()
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    bool thawed = false;
    std::vector<ObjectId> freeze;
    std::vector<ObjectId> thaw;
    for (const LayerRecord& record : m_tree.layers()) {
        // Without a node there is no state to take over, and a mixed image gives no clear answer
        // for the layer, so both leave it unchanged.
        if (record.node < 0)
            continue;
        const int image = m_tree.nodes()[static_cast<std::size_t>(record.node)].image;
        if (image == kImageMixed)
            continue;
        // "Switched" means off, frozen, locked or not plottable, depending on the function.
        const bool on = image == kImageSwitched;
        const ObjectId id = db->findLayer(record.name);
        if (m_onSheet) {
            if (id.isValid())
                (on ? freeze : thaw).push_back(id);
            continue;
        }
        if (m_function == 1 && on && id == db->clayer()) {
            // The current layer cannot be frozen: layer "0" becomes current first.
            GETSETVAR clayer("CLAYER", host::db::RTSTR, 0, 0);
            (void)clayer.set("0");
            // Asked again because the change of the current layer can fail; the layer then keeps
            // its state and the user is told.
            if (id == db->clayer()) {
                host::editor::acutPrintf(
                    translate("\nLayer %s konnte nicht gefroren werden!").GetString(),
                    record.name.c_str());
                continue;
            }
        }
        // A layer that cannot be opened keeps its state.
        ObjectPtr<host::db::LayerTableRecord> layer(id, OpenMode::ForWrite);
        if (!layer)
            continue;
        switch (m_function) {
        case 0:
            layer->setIsOff(on);
            break;
        case 1:
            // Must be read before setIsFrozen overwrites the old state. A layer that was already
            // thawed doesn't count, so no needless regeneration follows.
            thawed = thawed || (!on && layer->isFrozen());
            layer->setIsFrozen(on);
            break;
        case 2:
            layer->setIsLocked(on);
            break;
        default:
            // The one inverted case: the host stores "plottable", while the switched image stands
            // for "not plotted".
            layer->setIsPlottable(!on);
            break;
        }
    }
    if (m_onSheet) {
        // A viewport that cannot be had keeps its layers as they were.
        ObjectPtr<host::db::Viewport> viewport(host::editor::acedGetCurViewportObjectId(),
                                               OpenMode::ForWrite);
        if (viewport) {
            viewport->freezeLayersInViewport(freeze);
            viewport->thawLayersInViewport(thaw);
        }
    }
    // Regenerates once after all layers instead of once per layer. The flag is set only in model
    // space.
    if (thawed)
        TarvexPasteToCommandLine("_regen\r", 0, 1);
}

} // namespace plantools::drafting
