// Placing, removing and labelling catalogue products, and the catalogue with its
// mounting-height page.
#include "bathsuite/walls/ComponentCommands.h"

#include "bathsuite/app/CApp.h"
#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/walls/CDlgMontageHeight.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CInstWandModulVariante.h"
#include "bathsuite/walls/CVorwand.h"
#include "bathsuite/walls/InsertionJigs.h"
#include "bathsuite/walls/WallUtilities.h"

#include "platform/basekit/FilePaths.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/CommandLinePaste.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/InsertText.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/Groups.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/catalogkit/tvxCatalogDlg.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinUi.h"
#include "shared/storeys/StoreyPick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// Inserts the catalogue's current product as a block, adds fixing blocks, frame feet and variant
// modules to it, and removes or labels placed products. The insertion runs from the jig through
// the wall found at the reference object and the choice of variant to grouping and the weight
// report. Handles of attached blocks are stored on their component under numbered keys, which the
// removal reads back. Product data written at insertion is what labelling later reads. Callables
// set through setConstructionServices supply the holding values, and the catalogue's height page
// is kept here until it is released.
constexpr int kFlagExplode = 0x4;
constexpr int kFlagNoDrawing = 0x10;
constexpr int kMountedInWall = 2;
// Slot heights that differ from the wanted height by no more than this are left as they are.
constexpr double kMontaroHeightTolerance = 1.0;
constexpr double kFootHeight = 40.0;
constexpr double kFootDistance = 20.0;
constexpr const char* kMontaroCatalogue = "TALVO_MONTARO";

// The single instance is built at first use and returned by reference, so setConstructionServices
// can assign to it. Callers test a callable before they use it.
ConstructionServices& services()
{
    static ConstructionServices kept;
    return kept;
}

// A plain pointer: the page is released from the module's static end, which may run after the
// function-local statics made later than it are gone.
CDlgMontageHeight* g_mountingHeightPage = nullptr;

// Index 0 is the foot on the negative x side, 1 the foot on the positive side and 2 the fixing
// block. removeComponentCommand loops over exactly these three, so a further index needs that loop
// widened.
CString attachedBlockKey(int index)
{
    CString key;
    key.Format("AttachedBlockId%i", index);
    return key;
}

// The reference's layer and block transform; false when it does not open.
bool componentPlacement(ObjectId component, CString& layer, Matrix3d& transform)
{
    // When the reference does not open, both outputs keep the values the caller gave them.
    host::db::ObjectPtr<host::db::BlockReference> reference(component);
    if (!reference)
        return false;
    layer = reference->layer().c_str();
    transform = reference->blockTransform();
    return true;
}

// A new reference of the block file on the layer, transformed like the component, appended to
// the drawing; null when the block does not load.
ObjectId insertAttachedBlock(const CString& file, const CString& layer, const Matrix3d& transform,
                             const host::geom::Scale3d& scale,
                             const std::function<Point3d(const Point3d&)>& place)
{
    const ObjectId blockDef = BlockDefLoad(file);
    host::db::Database* db = host::db::workingDatabase();
    if (blockDef.isNull() || db == nullptr)
        return ObjectId();
    // The scale is set before the component's transform is applied, so a factor of -1 mirrors the
    // block in its own axes and the mirrored block is then turned with the component.
    auto reference = std::make_unique<host::db::BlockReference>(Point3d::kOrigin, blockDef);
    (void)reference->setScaleFactors(scale);
    const ObjectId layerId = tvxLayerUtil::getLayerId(layer, 7);
    if (!layerId.isNull())
        reference->setLayer(layerId);
    (void)reference->transformBy(transform);
    // The callback receives the position after the transform, in drawing coordinates, and may
    // replace only z or add an offset.
    reference->setPosition(place(reference->position()));
    // The database takes ownership here; from then on the block is reached through its id only.
    auto added = db->appendToModelSpace(std::move(reference));
    return added ? *added : ObjectId();
}

void storeAttachedBlock(ObjectId component, int index, ObjectId attached)
{
    // The handle is kept as text on the component itself, so deleting the component before its
    // attached blocks would lose the way to them.
    app::vars()->set(attachedBlockKey(index), handleStringFromObjId(attached), app::kSaveOnObject,
                     0, component);
}

void putWallLink(ObjectId id, const RESBUFCLASS* wallLink)
{
    // A null or empty link leaves the entity's data untouched, which lets callers pass the pointer
    // on without asking whether there is a wall.
    if (wallLink != nullptr && !wallLink->IsEmpty())
        XData::SetXData(id, *wallLink);
}

// The wall a component was placed on, as the insertion needs it.
struct PlacedWall {
    ObjectId body;
    RESBUFCLASS link;
    CString storey;
    int kind = InstWall::MASSIVWAND;
    CString displayName;
    CString accessoriesLayer;
    CString fixingsLayer;
    double rawFloor = 0.0;
    double finishedFloor = 0.0;
    int prefabricated = 0;
};

// Copies the needed values out of the wall object, which is released on return. A null entity or
// one that yields no wall gives nullopt, and the insertion then goes on with defaults.
std::optional<PlacedWall> placedWallOf(ObjectId entity)
{
    if (entity.isNull())
        return std::nullopt;
    std::unique_ptr<CInstwand> wall = getInstwandFromEntity(entity, true, 0);
    if (!wall)
        return std::nullopt;
    PlacedWall placed;
    placed.body = wall->bodyId;
    placed.link = wall->partsXData;
    placed.storey = wall->storeyId;
    placed.kind = wall->wallKind;
    placed.displayName = wall->getDisplayName();
    wall->getLayerName(placed.accessoriesLayer, "S", "BTZUB", true);
    wall->getLayerName(placed.fixingsLayer, "S", "BEFEST", true);
    // A wall with an empty storey id gets its elevations from the key the storey manager returns.
    getStoreyElevations(placed.storey.IsEmpty()
                            ? frame3d::tvxGeschossManager::instance().getActDictkuerzel()
                            : placed.storey,
                        placed.rawFloor, placed.finishedFloor);
    placed.prefabricated = wall->prefabricated;
    return placed;
}

void reportWallWeight(const CString& displayName, ObjectId body, int prefabricated)
{
    // The weight comes from building the frame of the body; without a weight nothing is printed.
    if (const std::optional<double> weight = buildWallFrame(body))
        printWallWeight(displayName, *weight, prefabricated);
}

} // namespace

// The dialog keeps a reference to the choice, so the caller's object must outlive it. The
// insertion reads the selected variant and the mounting height from that object after DoModal.
CModulVariantenDlg::CModulVariantenDlg(ModulVariantenChoice& choice)
    : basekit::CDialogExt(app::montaroMode() != 0 ? kIddMontaro : kIddStavik), m_choice(choice)
{
    SetWindowText(app::translate("Variante wählen").GetString());
    EnableResizing();
    AddControl(kIdList, "Varianten", mfc::ControlKind::ListBox);
    // Only the Montaro line asks for the mounting height here.
    if (app::montaroMode() != 0) {
        AddControl(kIdHeight, "Montagehoehe", mfc::ControlKind::Edit);
        AddControl(kIdHeightLabel, "MontagehoeheText", mfc::ControlKind::Static,
                   app::translate("Montagehöhe").GetString());
        AddControl(kIdUnit, "Einheit", mfc::ControlKind::Static, "mm");
    }
    // Choosing a variant proposes its mounting height.
    setSelectionHandler(kIdList, [this] {
        // GetCurSel is negative when no entry is selected; such an event changes neither the
        // choice nor the height field.
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdList));
        if (list && list->GetCurSel() >= 0 && m_choice.select(list->GetCurSel()))
            showHeight();
    });
}

void CModulVariantenDlg::showHeight()
{
    // The height field is added only in the mode that asks for a height. In the other mode the
    // lookup gives null and nothing happens, so callers need not test the mode.
    if (GetDlgItem(kIdHeight) == nullptr)
        return;
    CString height;
    // With %g trailing zeros are dropped: a height of 1150.0 is shown as 1150.
    height.Format("%g", m_choice.mountingHeight());
    SetDlgItemText(kIdHeight, height.GetString());
}

BOOL CModulVariantenDlg::OnInitDialog()
{
    basekit::CDialogExt::OnInitDialog();
    // The path and value name have to be in place before RestorePosition is called.
    if (app::CApp* app = app::application())
        SetRegistryPath(app->registryPath() + "Dialogs", "ModulVariantenDlg_WndPos");
    RestorePosition();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdList));
    // Names go in by the order of the choice, and the box index is later passed straight to
    // select. The box must therefore not sort its entries, or another variant than the one shown
    // would be chosen.
    if (list)
        for (const CString& name : m_choice.names())
            list->AddString(name.GetString());
    // The first variant is chosen until the planner picks another.
    if (list && list->GetCount() > 0) {
        // Setting the selection from code sends no selection notification in a Windows list box,
        // so the choice has to be told separately.
        list->SetCurSel(0);
        (void)m_choice.select(0);
    }
    showHeight();
    return TRUE;
}

void CModulVariantenDlg::OnOK()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kIdList));
    const int chosen = list ? list->GetCurSel() : -1;
    // Read before select, which may propose another height. With 1000 before and 1000 still in the
    // field, a newly selected variant's 1150 stands; if the field reads 1100, that differs from
    // 1000 and is taken over.
    const double before = m_choice.mountingHeight();
    if (chosen != m_choice.selectedIndex())
        m_choice.select(chosen);
    if (GetDlgItem(kIdHeight) != nullptr) {
        CString height;
        GetDlgItemText(kIdHeight, height);
        // A height typed by the planner wins over the variant's default.
        if (!height.IsEmpty() && std::atof(height.GetString()) != before)
            m_choice.setMountingHeight(std::atof(height.GetString()));
    }
    // The base class closes the dialog, so the controls are read before this call.
    basekit::CDialogExt::OnOK();
}

void setConstructionServices(ConstructionServices given)
{
    // Replaces the whole set: a callable left empty in the new set is no longer available, even if
    // the former set had it.
    services() = std::move(given);
}

void reloadProductLineData()
{
    // The callable is optional; the variants are reloaded in either case. The true passed here
    // sets this call apart from the insertion, which loads them with false.
    if (services().reloadSpecialities)
        services().reloadSpecialities();
    loadModulVarianten(true);
}

bool confirmMountingHeight()
{
    // No is the default button, so pressing Enter does not accept a height out of range. Any
    // answer other than Yes counts as refusal.
    return AfxMessageBox(
               app::translate("Die Montagehöhe ist außerhalb des zulässigen Bereichs. Wollen "
                              "Sie trotzdem fortfahren?")
                   .GetString(),
               MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) == IDYES;
}

bool isVariantInsertable(const CInstWandModulVariante& variant)
{
    // In montaroMode the insertion takes the first module of the variant without a further test,
    // and this check is what guarantees that there is one. Outside that mode an empty variant
    // passes.
    if (app::montaroMode() == 0 || !variant.modules.empty())
        return true;
    // The Montaro height check goes by the variant's first module: without one there is nothing
    // to carry the product or to check its height by.
    AfxMessageBox(app::translate("Die gewählte Modulvariante enthält keine Module.").GetString(),
                  MB_ICONEXCLAMATION);
    return false;
}

namespace {

// Whether a module of the variant (or one of its sub-modules) was inserted as the very article
// the planner placed: a module picked from the catalogue as the product is its own variant's
// module.
bool insertedAsTheProduct(const std::vector<std::unique_ptr<CInstWandModul>>& modules,
                          const CString& catalogue, const CString& article)
{
    // Catalogue and article are compared without regard to case, and a module counts only if it
    // has an inserted id. The search descends into sub-modules and ends at the first match; an
    // empty list gives false.
    return std::any_of(modules.begin(), modules.end(), [&](const auto& module) {
        return (!module->insertedId.isNull() &&
                module->catalogue.CompareNoCase(catalogue.GetString()) == 0 &&
                module->article.CompareNoCase(article.GetString()) == 0) ||
               insertedAsTheProduct(module->subModules, catalogue, article);
    });
}

} // namespace

// Splits a label after its first blank by putting two bars there: "Element 112 cm" has its blank
// at index 7 and becomes "Element ||112 cm". Later blanks are left alone, and a text that already
// has a line break is returned unchanged.
CString labelLineBreak(const CString& text)
{
    if (text.Find('\n') >= 0)
        return text;
    const int blank = text.Find(' ');
    // Find gives -1 when there is no blank and 0 for a leading one; neither leaves a first part to
    // split off.
    if (blank <= 0)
        return text;
    return text.Left(blank + 1) + "||" + text.Mid(blank + 1);
}

// Puts the block at the component's x and y but at the given height as absolute z, so callers add
// the floor elevation themselves. They also make sure beforehand that the product names a fixing
// drawing.
bool insertFixingBlock(const CIWProduct& product, ObjectId component, double height,
                       const RESBUFCLASS* wallLink, ObjectId& id)
{
    CString layer;
    Matrix3d transform;
    if (!componentPlacement(component, layer, transform))
        return false;
    id = insertAttachedBlock(product.fixingDrawing, layer, transform, {},
                             [height](const Point3d& p) { return Point3d(p.x, p.y, height); });
    if (id.isNull())
        return false;
    putWallLink(id, wallLink);
    // Index 2 keeps the fixing clear of the two feet, which use 0 and 1.
    storeAttachedBlock(component, 2, id);
    return host::db::ObjectPtr<host::db::BlockReference>(id).ok();
}

// Returns false when the holding values or the component's placement cannot be had, and true also
// when no feet are wanted. The ids of new feet are appended, so entries already in the list stay.
bool insertFrameFeet(const CIWProduct& product, int wallKind, ObjectId component, double rawFloor,
                     const RESBUFCLASS* wallLink, std::vector<ObjectId>& ids)
{
    CString key;
    key.Format("%s\\%s", kMontaroCatalogue, product.getArtNr().GetString());
    std::array<bool, 5> values{};
    if (!services().holdingValues || !services().holdingValues(values, key, wallKind))
        return false;
    // The last value switches the feet on as a whole; the first two then decide for each side.
    if (!values[4])
        return true;
    CString layer;
    Matrix3d transform;
    if (!componentPlacement(component, layer, transform))
        return false;
    CString folder;
    if (app::CApp* app = app::application())
        folder = CDirPath(app->Get(6)).Get();
    for (int side = 0; side < 2; ++side) {
        if (!values[side])
            continue;
        // The offset is in the block's own axes. With geometry[0] = 200 the first foot lies at
        // (-220, 20), with geometry[1] = 250 the second at (270, 20).
        const Vector3d offset =
            side == 0 ? Vector3d(-(product.geometry[0] + kFootDistance), kFootDistance, 0)
                      : Vector3d(product.geometry[1] + kFootDistance, kFootDistance, 0);
        // Transforming a vector leaves out the translation. That is needed because the position it
        // is added to already contains the component's place in the drawing.
        const Vector3d turned = offset.transformedBy(transform);
        const ObjectId foot = insertAttachedBlock(
            folder + "Gestellfuss.dwg", layer, transform,
            host::geom::Scale3d{side == 0 ? 1.0 : -1.0, 1.0, 1.0}, [&](const Point3d& p) {
                const Point3d moved = p + turned;
                // The height does not follow the component: with a raw floor of -100 the foot is
                // placed at z = -60.
                return Point3d(moved.x, moved.y, rawFloor + kFootHeight);
            });
        // A foot that fails ends the loop, but one placed earlier stays in the drawing and in the
        // list, and the result is still true.
        if (foot.isNull() || !host::db::ObjectPtr<host::db::BlockReference>(foot).ok())
            break;
        putWallLink(foot, wallLink);
        storeAttachedBlock(component, side, foot);
        ids.push_back(foot);
    }
    return true;
}

void insertComponentCommand()
{
    TvxUcs savedUcs;
    // The cast gives null when nothing is selected and also when the current product is of another
    // class; both cases end with the same hint.
    auto* product = dynamic_cast<CIWProduct*>(tvxCatalogCmds::getCurCatalogProduct());
    if (product == nullptr) {
        host::editor::acutPrintf(
            "\n%s\n", app::translate("Kein Produkt gewählt: der Katalog (BP_ShowCatalog) wählt "
                                     "das Produkt, das eingebaut wird.")
                          .GetString());
        return;
    }
    if ((product->flags & kFlagNoDrawing) != 0) {
        AfxMessageBox(
            app::translate("Diesem Produkt ist keine Zeichnung direkt zugeordnet.\nEventuell "
                           "ist es Teil eines Leitungsystems, das mit den\nentsprechenden "
                           "Werkzeugen eingebaut wird.")
                .GetString(),
            MB_ICONINFORMATION);
        return;
    }
    // Pasted before the jig starts, so that the keyword is waiting as input when the jig prompts.
    if (app::vars()->getInt("BP_WANDMONTAGE", app::kSaveAnyLevel, 0) != 0)
        TarvexPasteToCommandLine("_bezugsObjekt\r");
    LayerComponentVisibility fixingsShown("BEFEST", true);
    LayerComponentVisibility wallsShown("VWÄNDE", true);

    const CString rootKey = product->getKey();
    const double height = app::vars()->getDouble("BP_MHEIGHT", app::kSaveAnyLevel, 0.0);
    // The question comes up only for this one catalogue and only when the height is not allowed.
    // Declining ends the command before anything is drawn.
    if (rootKey == kMontaroCatalogue && !product->isMountingHeightAllowed(height) &&
        !confirmMountingHeight())
        return;
    // Set after height was read, so a fixing block placed further down still goes by the value
    // read above.
    if (!product->fixingDrawing.IsEmpty())
        app::vars()->set("BP_MHEIGHT", product->mountingHeight, app::kSaveLastValues);

    const ObjectId component = insertProductWithJig(product);
    if (component.isNull())
        return;
    // The component must stay the first entry: if a module takes its place later, it is dropped
    // from the list by position.
    std::vector<ObjectId> entities{component};

    PlacementPlane plane;
    Point3d slotPoint;
    {
        CString unusedLayer;
        Matrix3d transform;
        componentPlacement(component, unusedLayer, transform);
        // Origin and axes come from the block's transform, with the axes brought to unit length so
        // that a scaled block does not distort distances. They are taken before the cladding shift
        // below, so the modules are laid out from where the jig put the component.
        plane.origin = Point3d::kOrigin.transformedBy(transform);
        plane.xAxis = Vector3d::kXAxis.transformedBy(transform).normal();
        plane.yAxis = Vector3d::kYAxis.transformedBy(transform).normal();
        getUsedSlotPosition(component, slotPoint);
    }

    // The jig leaves the picked reference object in its state. From here on the wall is optional,
    // and each use has to allow for its absence.
    std::optional<PlacedWall> wall = placedWallOf(blockJigState().referenceObject);
    CString layer;
    if (wall)
        layer = wall->accessoriesLayer;
    else
        layer = FrameworkHelpers::GetLayerNameFor("S", "BTZUB", frame3d::kNoMedium, true);
    // Without a wall the product is treated as standing at a MASSIVWAND with both floors at 0.
    const int wallKind = wall ? wall->kind : InstWall::MASSIVWAND;
    const double rawFloor = wall ? wall->rawFloor : 0.0;
    const double finishedFloor = wall ? wall->finishedFloor : 0.0;
    // Points into the optional above, so wall must not be reset or reassigned while the link is in
    // use.
    const RESBUFCLASS* wallLink = wall ? &wall->link : nullptr;

    GETSETVAR currentLayer("CLAYER", 5005);
    if (!layer.IsEmpty()) {
        // The layer is requested before CLAYER is set, because that variable accepts only a layer
        // that exists.
        tvxLayerUtil::getLayerId(layer, 7);
        currentLayer.set(layer);
    }

    // The shift runs along the placement's y axis, which has unit length: a cladding of 25 moves
    // the component by exactly 25.
    if (product->mountingPosition == kMountedInWall && wall) {
        const double cladding = getCladdingThickness();
        // Without a cladding setting the component stays on the face.
        if (cladding < DBL_MAX)
            transformComponentGroup(component, plane.yAxis * cladding, false);
    }
    if (wall) {
        putWallLink(component, wallLink);
        tvxLayerUtil::setLayername(component, wall->accessoriesLayer);
    }

    // Kept apart from wall because the inserted modules may turn out to belong to another wall,
    // whose weight is then reported instead.
    ObjectId reportBody = wall ? wall->body : ObjectId();
    CString reportName = wall ? wall->displayName : CString();
    int prefabricated = wall ? wall->prefabricated : 0;

    if ((product->flags & kFlagExplode) != 0) {
        std::vector<ObjectId> parts;
        // The block is deleted only on a non-zero result; otherwise it stays as placed. The parts
        // get the wall's link and layer one by one, since they no longer belong to a common block.
        if (explodeBlockRef(component, parts) != 0) {
            ElementLoeschen(component);
            if (wall)
                for (ObjectId part : parts) {
                    putWallLink(part, wallLink);
                    tvxLayerUtil::setLayername(part, wall->accessoriesLayer);
                }
        }
        // This path returns early, without product data, variants or a group, so it reports the
        // weight itself.
        if (!reportBody.isNull())
            reportWallWeight(reportName, reportBody, prefabricated);
        return;
    }

    // Code 1001 names the application, 1071 is an integer and 1000 a text. The catalogue key has
    // to precede the article number, because labelCommand takes the first text as catalogue and
    // the second as article.
    XData::SetXData(component, [&] {
        RESBUFCLASS link;
        link.Add(1001, app::kAppProduct);
        link.Add(1071, 1);
        link.Add(1000, rootKey.GetString());
        link.Add(1000, product->getArtNr().GetString());
        return link;
    }());
    const bool barrierFree = (product->flags & kProductBarrierFree) != 0;
    if (barrierFree)
        app::vars()->set("BARRIEREFREI", 1, app::kSaveOnObject, component);
    // If the variants cannot be loaded, the component stays in the drawing with the data written
    // so far, and the command ends.
    if (!loadModulVarianten(false))
        return;

    const CString articleKey = rootKey + "\\" + product->getArtNr();
    std::vector<const CInstWandModulVariante*> found;
    findModulVarianten(found, articleKey, static_cast<InstWall::EWallType>(wallKind), -1, -1);
    const CInstWandModulVariante* chosen = nullptr;
    ModulVariantenChoice choice(found);
    // Without a variant the component carries the fixings itself: it moves to the wall's fixings
    // layer, and feet and fixing block are attached directly to it. Feet are optional, so their
    // result is not looked at.
    if (found.empty()) {
        if (wall && !wall->fixingsLayer.IsEmpty())
            tvxLayerUtil::setLayername(component, wall->fixingsLayer);
        (void)insertFrameFeet(*product, wallKind, component, rawFloor, wallLink, entities);
        if (!product->fixingDrawing.IsEmpty()) {
            ObjectId fixing;
            if (insertFixingBlock(*product, component, finishedFloor + height, wallLink, fixing))
                entities.push_back(fixing);
        }
    } else if (found.size() == 1 && app::montaroMode() == 0) {
        chosen = found.front();
    } else {
        // Reached with several variants, and in montaroMode even with a single one, because the
        // dialog also asks for the mounting height there. Cancelling leaves no variant chosen, and
        // the component stays without modules.
        app::ModuleResourceScope resources;
        CModulVariantenDlg dialog(choice);
        if (dialog.DoModal() == IDOK && choice.selected() != nullptr)
            chosen = choice.selected();
    }

    if (chosen != nullptr && !isVariantInsertable(*chosen))
        chosen = nullptr;
    if (chosen != nullptr) {
        if (app::montaroMode() != 0) {
            // The entered height counts from the finished floor. With 1000 entered, a floor at 100
            // and the slot at 1080, the wanted height is 1100 and the group rises by 20.
            const double wanted = choice.mountingHeight() + finishedFloor;
            if (std::fabs(slotPoint.z - wanted) > kMontaroHeightTolerance) {
                const Vector3d lift(0, 0, wanted - slotPoint.z);
                transformComponentGroup(component, lift, false);
                // Plane and slot point are copies taken before the lift, so they have to move
                // along or the modules would be placed at the old height.
                plane.origin += lift;
                slotPoint += lift;
            }
            const CInstWandModul& first = *chosen->modules.front();
            const auto* moduleProduct = dynamic_cast<const CIWProduct*>(
                tvxCatalogManager::instance().findProduct(first.catalogue, first.article));
            if (moduleProduct != nullptr) {
                // Keeps the distance between the variant's reference height and the module's own
                // height. With 1100 entered, a reference of 1000 and a module height of 400, the
                // module is checked at 1100 - 600 = 500.
                const double moduleHeight =
                    choice.mountingHeight() -
                    (chosen->defaultReferenceHeight - moduleProduct->mountingHeight);
                if (!moduleProduct->isMountingHeightAllowed(moduleHeight) &&
                    !confirmMountingHeight()) {
                    // The modules are not inserted yet, so the component is the only block to take
                    // back.
                    ElementLoeschen(component);
                    return;
                }
            }
        }
        std::vector<ObjectId> modules;
        // Has to come before the lines below, which go by the inserted ids of the variant's
        // modules.
        if (!TvxModulInsert::insertVariant(modules, *chosen, articleKey, plane, slotPoint,
                                           wall ? wall->fixingsLayer : CString(), wallLink))
            return;
        // A module the planner picked as the product came in again as its variant's module, on
        // the frame's layer where the construction looks for modules: that one stays, and the
        // block the jig placed goes, so that the module is drawn and billed once.
        const bool replaced = insertedAsTheProduct(chosen->modules, rootKey, product->getArtNr());
        if (replaced) {
            ElementLoeschen(component);
            // Removes the deleted component, which is the first entry, so that its id does not get
            // into the group.
            entities.erase(entities.begin());
        }
        // Feet and fixings are attached to each matching module's block and not to the component,
        // so removing that module later also removes them. Only top-level modules are visited, and
        // those that were not inserted are skipped.
        for (const auto& module : chosen->modules) {
            if (module->catalogue != kMontaroCatalogue || module->insertedId.isNull())
                continue;
            const auto* moduleProduct = dynamic_cast<const CIWProduct*>(
                tvxCatalogManager::instance().findProduct(module->catalogue, module->article));
            if (moduleProduct == nullptr)
                continue;
            (void)insertFrameFeet(*moduleProduct, wallKind, module->insertedId, rawFloor, wallLink,
                                  entities);
            if (!moduleProduct->fixingDrawing.IsEmpty()) {
                ObjectId fixing;
                if (insertFixingBlock(*moduleProduct, module->insertedId, finishedFloor + height,
                                      wallLink, fixing))
                    entities.push_back(fixing);
            }
        }
        if (barrierFree)
            for (ObjectId id : modules) {
                app::vars()->set("BARRIEREFREI", 1, app::kSaveOnObject, id);
                const CString name = getBlockname(id);
                // Blocks with these two names go to the accessories layer, but only with a wall,
                // since the layer name comes from it.
                if ((name == "beh_wtl" || name == "beh_wtr") && wall)
                    tvxLayerUtil::setLayername(id, wall->accessoriesLayer);
            }
        entities.insert(entities.end(), modules.begin(), modules.end());
        // The wall is looked up again through the first module. If it is not the wall known so
        // far, or none was known, the report switches to it and the component is linked to it as
        // well.
        if (std::optional<PlacedWall> moduleWall = placedWallOf(modules.front());
            moduleWall && moduleWall->body != reportBody) {
            reportName = moduleWall->displayName;
            reportBody = moduleWall->body;
            prefabricated = moduleWall->prefabricated;
            // A replaced component has already been deleted and must not be written to.
            if (!replaced) {
                putWallLink(component, &moduleWall->link);
                if (!layer.IsEmpty())
                    tvxLayerUtil::setLayername(component, layer);
            }
        }
    }

    if (entities.size() > 1)
        CreateGroup(entities, "*");
    // Comes last, when the links and layers of all new parts are set, so that the frame is built
    // from the finished state.
    if (!reportBody.isNull())
        reportWallWeight(reportName, reportBody, prefabricated);
}

namespace {

// What the product picks want: the storeys' products and modules lie over one another in the
// plan where their walls do, and the pick takes those of the storey worked on.
bool isBlockReference(const host::db::Entity& entity)
{
    // Used as the pick filter by both the removal and the labelling; classes derived from a block
    // reference pass too.
    return dynamic_cast<const host::db::BlockReference*>(&entity) != nullptr;
}

} // namespace

void removeComponentCommand()
{
    // The walls are switched off for the pick, so that it reaches the products in front of or
    // inside them.
    LayerComponentVisibility wallsHidden("VWÄNDE", false);
    host::db::ads_name name{};
    host::db::ads_point picked{};
    if (shared::storeys::entSel(nullptr, name, picked, isBlockReference) != host::db::RTNORM)
        return;
    ObjectId component;
    host::db::acdbGetObjectId(component, name);
    if (!host::db::ObjectPtr<host::db::BlockReference>(component).ok())
        return;
    // Read before the deletion, because the body is found through the component.
    const ObjectId body = getWallBodyId(component);
    // Attached blocks go first, while their handles can still be read from the component. A
    // missing entry, an empty handle or one that leads to no object is skipped.
    for (int i = 0; i < 3; ++i) {
        CString handle;
        if (app::vars()->get(attachedBlockKey(i), handle, app::kSaveOnObject, component) &&
            !handle.IsEmpty())
            if (const ObjectId attached = objIdFromHandleString(handle); !attached.isNull())
                ElementLoeschen(attached);
    }
    ElementLoeschen(component);
    // The frame is rebuilt without the component; the weight it returns is not reported here.
    if (!body.isNull())
        (void)buildWallFrame(body);
}

void labelCommand()
{
    // Both objects live across the loop and so cover the whole series of labels, whereas the
    // current layer is handled anew for each one.
    GETSETVAR colour("CECOLOR", 5005);
    GETSETVAR snap("OSMODE", 5003);
    for (;;) {
        host::db::ads_name name{};
        host::db::ads_point picked{};
        // Any result other than a pick ends the series. A pick that turns out to be unsuitable
        // only prints a message and asks again.
        if (shared::storeys::entSel(app::translate("Wählen Sie ein Produkt: ").GetString(), name,
                                    picked, isBlockReference) != host::db::RTNORM)
            return;
        ObjectId id;
        host::db::acdbGetObjectId(id, name);
        if (!host::db::ObjectPtr<host::db::BlockReference>(id).ok()) {
            host::editor::acutPrintf(
                "\n%s",
                app::translate("Sie haben kein beschriftbares Bauteil ausgewählt.").GetString());
            continue;
        }
        RESBUFCLASS link;
        CString catalogue;
        CString article;
        if (XData::GetXData(id, app::kAppProduct, link)) {
            // The catalogue's key and the article number are the record's first two texts.
            std::vector<CString> texts;
            for (link.Rewind(); !link.AtEnd(); link.Next())
                if (link.CurrentCode() == 1000)
                    texts.push_back(CString(link.GetString().c_str()));
            // With fewer than two texts both names stay empty, and the test on the article below
            // rejects the pick.
            if (texts.size() >= 2) {
                catalogue = texts[0];
                article = texts[1];
            }
        }
        if (article.IsEmpty()) {
            host::editor::acutPrintf(
                "\n%s",
                app::translate("Das Bauteil konnte nicht als Produkt erkannt werden.").GetString());
            continue;
        }
        const tvxCatalogProduct* product =
            tvxCatalogManager::instance().findProduct(catalogue, article);
        // Unlike an unsuitable pick, a product that the catalogue does not know ends the command.
        if (product == nullptr) {
            CString text;
            text.Format(
                app::translate("Das gewählte Produkt mit dem Blocknamen '%s' wurde nicht gefunden.")
                    .GetString(),
                article.GetString());
            AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
            return;
        }
        // The first text that is not empty wins: drawing text, then short text, then name.
        CString text = product->getDrawingText();
        if (text.IsEmpty())
            text = product->getKtext();
        if (text.IsEmpty())
            text = product->getName();

        TvxUcs savedUcs;
        const CString entityLayer = tvxLayerUtil::getLayername(id);
        const CString storey = FrameworkHelpers::DecomposeLayerPart(
            entityLayer, static_cast<int>(frame3d::LayerPart::Geschoss));
        const CString planningType = FrameworkHelpers::DecomposeLayerPart(
            entityLayer, static_cast<int>(frame3d::LayerPart::Planart));
        // The label goes onto the product's storey's plane: its raw floor where the storeys are
        // stacked, 0 where they lie side by side. The user's system is laid onto that plane, so
        // that the point typed for the label means in plan what it means in the user's system.
        double rawFloor = 0.0;
        double finishedFloor = 0.0;
        if (!storey.IsEmpty() && getStoreyElevations(storey, rawFloor, finishedFloor))
            host::editor::editor().setUcs(ucsOnPlaneAt(savedUcs.saved(), rawFloor));
        // Storey and planning type are taken over from the product's own layer, so the label stays
        // with the product's storey; only the component part changes.
        frame3d::LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey;
        frame3d::partOf(parts, frame3d::LayerPart::Planart) = planningType;
        frame3d::partOf(parts, frame3d::LayerPart::Komponente) = "TEXTE";
        frame3d::partOf(parts, frame3d::LayerPart::Medium) = frame3d::kNoMedium;
        CString labelLayer;
        // If no name can be composed, the layer stays empty and the current layer is not changed.
        if (tvx::Result<CString> composed =
                tvxFrameworkManager::instance().getLayername(parts, true))
            labelLayer = *composed;
        GETSETVAR currentLayer("CLAYER", 5005);
        if (!labelLayer.IsEmpty()) {
            tvxLayerUtil::getLayerId(labelLayer, 7);
            currentLayer.set(labelLayer);
        }
        InsertText(labelLineBreak(text), labelLayer);
    }
}

void showCatalogCommand()
{
    tvxCatalogDlg& catalogue = tvxCatalogDlg::instance();
    // The page is made once and reused by later calls; if making it fails, the next call tries
    // again.
    if (g_mountingHeightPage == nullptr) {
        CDlgMontageHeight* made = nullptr;
        if (createMountingHeightPage(made, &catalogue)) {
            g_mountingHeightPage = made;
            // The callback holds the bare page pointer, so the page must be detached from the
            // catalogue before it is deleted, as releaseMountingHeightPage does.
            catalogue.setSubDialog(
                made, [made](const tvxCatalogItem* item) { (void)made->onProductChange(item); });
        }
    }
    catalogue.show();
    // Comes after show, since both controls are hidden again each time the catalogue is opened; a
    // control that is not there is passed over.
    for (int control : {tvxCatalogDlg::kIdDetails, tvxCatalogDlg::kIdPreview})
        if (CWnd* window = catalogue.GetDlgItem(control))
            window->ShowWindow(0);
}

void releaseMountingHeightPage()
{
    CDlgMontageHeight* page = g_mountingHeightPage;
    if (page == nullptr)
        return;
    // Cleared before the teardown, so a second call returns at once and the page is not deleted
    // twice.
    g_mountingHeightPage = nullptr;
    // exists is asked first so that instance is not called when there is no catalogue. A
    // sub-dialog other than this page is left in place.
    if (tvxCatalogDlg::exists() && tvxCatalogDlg::instance().subDialog() == page)
        tvxCatalogDlg::instance().setSubDialog(nullptr, nullptr);
    // The window is destroyed while the page object is still whole, so that its handlers can run;
    // the memory goes afterwards.
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    delete page;
}

} // namespace bathsuite::walls
