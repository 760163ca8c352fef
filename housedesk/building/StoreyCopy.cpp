// Copying a storey's contours, labels, walls and openings to another storey.
#include "housedesk/building/StoreyCopy.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/ContourInputCommands.h"
#include "housedesk/building/RoomData.h"
#include "housedesk/building/SharedOperations.h"

#include "platform/archlink/AecDbOpening.h"
#include "platform/archlink/AecDbWall.h"
#include "platform/basekit/CRegUtil.h"
#include "platform/basekit/DialogEx.h"
#include "platform/buildrec/tvxDbContourArea.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/PunktVertikal.h"
#include "platform/frame3dui/StoreyTable.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/host/geom/Plane.h"
#include "platform/mfc/CWaitCursor.h"
#include "platform/mfc/Controls.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;
using host::geom::Vector3d;
using mfc::ControlKind;

constexpr const char* kRoomContourKey = "RAUMKONT";
constexpr const char* kRoomLabels = "RAUMNR";
constexpr const char* kWalls = "WÄNDE";

// The base height of walls on a storey: its height less its slab, in drawing units.
double wallHeightOf(const tvxGeschossRecord& storey)
{
    return (storey.height - storey.slabThickness) * getDrawingUnit();
}

// The layer abbreviation of a component, or the key itself when the component is unknown.
CString componentAbbreviation(const CString& componentKey)
{
    const auto component = tvxKomponentenManager::instance().getAtDictkuerzel(componentKey);
    return component ? component->getLayerkuerzel() : componentKey;
}

bool isOpening(ObjectId id)
{
    return AecDbOpeningBase::kindOf(id).has_value();
}

// An entity copied with what it owns (the attributes of a block reference), moved by `m`.
ObjectId cloneEntity(ObjectId source, const host::geom::Matrix3d& m, const CString& layer)
{
    ObjectPtr<host::db::Entity> entity(source);
    if (!entity)
        return {};
    host::db::Database* db = source.database();
    std::unique_ptr<host::db::DbObject> copy = entity->clone();
    auto* asEntity = dynamic_cast<host::db::Entity*>(copy.get());
    if (!asEntity || !db)
        return {};
    std::vector<std::unique_ptr<host::db::Attribute>> attributes;
    if (const auto* ref = dynamic_cast<const host::db::BlockReference*>(entity.get()))
        for (ObjectId a : ref->attributeIds())
            if (ObjectPtr<host::db::Attribute> attribute(a); attribute && !a.isErased()) {
                std::unique_ptr<host::db::DbObject> c = attribute->clone();
                if (auto* ac = dynamic_cast<host::db::Attribute*>(c.get())) {
                    (void)c.release();
                    attributes.emplace_back(ac);
                }
            }
    entity.close();
    (void)copy.release();
    auto added = db->appendToModelSpace(std::unique_ptr<host::db::Entity>(asEntity));
    if (!added)
        return {};
    ObjectPtr<host::db::Entity> placed(*added, OpenMode::ForWrite);
    if (!placed)
        return {};
    if (auto* ref = dynamic_cast<host::db::BlockReference*>(placed.get()))
        for (auto& attribute : attributes)
            (void)ref->appendAttribute(std::move(attribute));
    if (!placed->transformBy(m)) {
        (void)placed->erase();
        return {};
    }
    if (!layer.IsEmpty())
        placed->setLayer(tvxLayerUtil::getLayerId(layer, 7, db));
    return *added;
}

} // namespace

int collectStoreyObjects(const CString& storeyKey, const CString& componentKey,
                         std::vector<ObjectId>& ids)
{
    const CString abbreviation = componentAbbreviation(componentKey);
    const auto component = tvxKomponentenManager::instance().getAtLayerkuerzel(abbreviation);
    LayerNameParts pattern;
    frame3d::partOf(pattern, frame3d::LayerPart::Geschoss) = storeyKey;
    frame3d::partOf(pattern, frame3d::LayerPart::Komponente) =
        component ? component->getDictkuerzel() : componentKey;
    const std::vector<CString> layers =
        tvxFrameworkManager::instance().getAllMatchingLayers(pattern);
    if (layers.empty())
        return 0;
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return 0;
    ObjectPtr<host::db::BlockTableRecord> space(db->modelSpaceId());
    if (!space)
        return 0;
    int found = 0;
    for (ObjectId id : space->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        const CString layer(entity->layer().c_str());
        for (const CString& name : layers)
            if (layer.CompareNoCase(name) == 0) {
                ids.push_back(id);
                ++found;
                break;
            }
    }
    return found;
}

CStoreyCopy::CStoreyCopy(const Vector3d& translation, const CString& targetLayerKey,
                         double wallBaseHeight, bool setWallHeight)
    : m_translation(translation), m_targetKey(targetLayerKey), m_wallBaseHeight(wallBaseHeight),
      m_setWallHeight(setWallHeight)
{
}

CString CStoreyCopy::targetLayer(const CString& sourceLayer)
{
    const auto known = m_layers.find(sourceLayer.str());
    if (known != m_layers.end())
        return known->second;
    CString name = sourceLayer;
    if (!replaceStoreyInLayerName(name, m_targetKey, false))
        name = sourceLayer;
    m_layers[sourceLayer.str()] = name;
    return name;
}

ObjectId CStoreyCopy::copyObject(ObjectId source)
{
    if (m_copies.count(source))
        return m_copies[source];
    ObjectId copy;
    const CString layer = targetLayer(tvxLayerUtil::getLayername(source));
    host::db::Database* db = source.database();
    if (AecDbWall wall; wall.open(source)) {
        const Vector3d normal = wall.normal();
        if (!wall.set(wall.startPoint() + m_translation, wall.endPoint() + m_translation, normal))
            return {};
        if (m_setWallHeight)
            (void)wall.setBaseHeight(m_wallBaseHeight);
        (void)tvxLayerUtil::getLayerId(layer, 7, db);
        copy = wall.append(db, layer);
        if (!copy.isNull())
            m_walls.emplace_back(source, copy);
    } else if (tvxDbContourArea area; area.open(source)) {
        // The area keeps its reference point beside the outline: both move. Its label is given
        // when the label is copied too; until then it has none, so two rooms never share one.
        std::vector<tvxDbContourArea::Loop> loops = area.loops();
        for (auto& loop : loops)
            for (Point3d& p : loop)
                p += m_translation;
        area.setContour(loops.front());
        for (std::size_t i = 1; i < loops.size(); ++i)
            area.addHole(loops[i]);
        if (area.hasRefPoint())
            area.setRefPoint(area.getRefPoint() + m_translation);
        area.setLabelId(ObjectId());
        (void)tvxLayerUtil::getLayerId(layer, 7, db);
        copy = area.append(db, layer);
    } else {
        copy = cloneEntity(source, host::geom::Matrix3d::translation(m_translation), layer);
    }
    if (!copy.isNull())
        m_copies[source] = copy;
    return copy;
}

void CStoreyCopy::copyObjects(const std::vector<ObjectId>& ids)
{
    // An opening anchored to a wall of the copy comes with its wall; copied by itself as well it
    // would stand twice in the copied wall.
    std::vector<ObjectId> walls;
    for (ObjectId id : ids)
        if (AecDbWall wall; wall.open(id))
            walls.push_back(id);
    for (ObjectId id : ids) {
        if (AecDbOpeningBase opening; opening.open(id)) {
            if (opening.anchor() && std::find(walls.begin(), walls.end(),
                                              opening.anchor()->referenceId()) != walls.end())
                continue;
        }
        (void)copyObject(id);
    }
}

void CStoreyCopy::carryRoomData()
{
    for (const auto& [source, copy] : m_copies) {
        tvxDbContourArea original;
        if (!original.open(source) || original.getLabelId().isNull())
            continue;
        const auto label = m_copies.find(original.getLabelId());
        if (label == m_copies.end())
            continue;
        tvxDbContourArea copied;
        if (!copied.open(copy))
            continue;
        CRoomData data;
        if (data.readFromLabel(original.getLabelId()))
            (void)data.writeToLabel(label->second);
        copied.setLabelId(label->second);
        copied.write();
    }
}

void CStoreyCopy::copyWallOpenings()
{
    for (const auto& [source, copy] : m_walls) {
        AecDbWall wall;
        if (!wall.open(source))
            continue;
        for (ObjectId id : wall.getOpeningsFor(false)) {
            AecDbOpeningBase opening;
            if (!opening.open(id) || !opening.anchor())
                continue;
            const CString layer = targetLayer(tvxLayerUtil::getLayername(id));
            AecDbAnchorOpeningBaseToWall anchor = *opening.anchor();
            anchor.setReference(copy);
            opening.setAnchor(anchor);
            opening.setLocation(opening.location() + m_translation);
            (void)tvxLayerUtil::getLayerId(layer, 7, id.database());
            const ObjectId copied = opening.append(id.database(), layer);
            if (!copied.isNull())
                m_copies[id] = copied;
        }
    }
}

// ---------------------------------------------------------------------------------------------

CDlgCopyStoreys::CDlgCopyStoreys(CWnd* parent) : CDialogExt(IDD, parent)
{
    setDialogName("CDlgCopyStoreys");
    SetWindowText("Geschosse kopieren");
    using Dlg = CDlgCopyStoreys;
    m_controls.declare({
        {-1, "vonGeschossText", ControlKind::Static, "von Geschoss"},
        {kSourceList, "vonGeschoss", ControlKind::ListBox},
        {-1, "nachGeschossText", ControlKind::Static, "nach Geschoss"},
        {kTargetList, "nachGeschoss", ControlKind::ListBox},
        {kRoomContours, "Raumkonturen", ControlKind::CheckBox, "Raumkonturen", false,
         mfc::exchange(DDX_Check, &Dlg::m_roomContours)},
        {kArchObjects, "Waende", ControlKind::CheckBox, "Wände, Fenster, Türen", false,
         mfc::exchange(DDX_Check, &Dlg::m_archObjects)},
        {kCopy, "Kopieren", ControlKind::Button, "Kopieren"},
        {kStoreyTable, "Geschosse", ControlKind::Button, "Geschosse..."},
        {IDOK, "Schliessen", ControlKind::Button, "Schließen"},
    });
    for (int id : {int(kRoomContours), int(kArchObjects)})
        setClickHandler(id, [this] { OnModified(); });
    setClickHandler(kCopy, [this] { onCopy(); });
    setClickHandler(kStoreyTable, [this] { onStoreyTable(); });
}

CDlgCopyStoreys::~CDlgCopyStoreys() = default;

CString CDlgCopyStoreys::dialogsRegistryKey()
{
    const app::CApp* app = app::application();
    return (app ? app->getRegistryPath() : CString(app::kAppName)) + "\\Dialogs";
}

BOOL CDlgCopyStoreys::OnInitDialog()
{
    m_roomContours =
        CRegUtil::GetProfileIntCurUser(dialogsRegistryKey(), "DlgCopyStoreys_RoomContours", 1);
    m_archObjects =
        CRegUtil::GetProfileIntCurUser(dialogsRegistryKey(), "DlgCopyStoreys_ArchObjects", 1);
    DialogEx::OnInitDialog(this, 15004 << 16, app::translationModule());
    SetRegistryPath(dialogsRegistryKey(), "DlgCopyStoreys_WndPos");
    RestorePosition(FALSE);
    fillLists();
    return TRUE;
}

void CDlgCopyStoreys::DoDataExchange(CDataExchange* dx)
{
    CDialogExt::DoDataExchange(dx);
    m_controls.exchange(dx);
}

void CDlgCopyStoreys::fillLists()
{
    auto* source = dynamic_cast<CListBox*>(GetDlgItem(kSourceList));
    auto* target = dynamic_cast<CListBox*>(GetDlgItem(kTargetList));
    if (!source || !target)
        return;
    source->ResetContent();
    target->ResetContent();
    m_storeyKeys.clear();
    std::vector<tvxGeschossRecord> storeys = tvxGeschossManager::instance().getAll();
    std::stable_sort(storeys.begin(), storeys.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    const CString current = tvxGeschossManager::instance().getActDictkuerzel();
    int currentAt = -1;
    for (const tvxGeschossRecord& storey : storeys) {
        source->AddString(storey.getBezeichnung().GetString());
        target->AddString(storey.getBezeichnung().GetString());
        if (storey.getDictkuerzel().CompareNoCase(current) == 0)
            currentAt = static_cast<int>(m_storeyKeys.size());
        m_storeyKeys.push_back(storey.getDictkuerzel());
    }
    if (m_storeyKeys.empty())
        return;
    source->SetCurSel(0);
    target->SetCurSel(currentAt >= 0 ? currentAt : static_cast<int>(m_storeyKeys.size()) - 1);
}

void CDlgCopyStoreys::onStoreyTable()
{
    if (ShowStoreyTable(this) != 0)
        fillLists();
}

void CDlgCopyStoreys::storeChecks()
{
    CRegUtil::WriteProfileIntCurUser(dialogsRegistryKey(), "DlgCopyStoreys_RoomContours",
                                     m_roomContours);
    CRegUtil::WriteProfileIntCurUser(dialogsRegistryKey(), "DlgCopyStoreys_ArchObjects",
                                     m_archObjects);
}

void CDlgCopyStoreys::OnOK()
{
    UpdateData(TRUE);
    storeChecks();
    CDialogExt::OnOK();
}

void CDlgCopyStoreys::OnCancel()
{
    UpdateData(TRUE);
    storeChecks();
    CDialogExt::OnCancel();
}

void CDlgCopyStoreys::onCopy()
{
    UpdateData(TRUE);
    auto* sourceList = dynamic_cast<CListBox*>(GetDlgItem(kSourceList));
    auto* targetList = dynamic_cast<CListBox*>(GetDlgItem(kTargetList));
    if (!sourceList || !targetList)
        return;
    const int from = sourceList->GetCurSel();
    const int to = targetList->GetCurSel();
    const int count = static_cast<int>(m_storeyKeys.size());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    if (from == to) {
        AfxMessageBox(app::translate("Es müssen unterschiedliche Geschosse sein!"),
                      MB_ICONEXCLAMATION);
        return;
    }
    const tvxGeschossManager& storeys = tvxGeschossManager::instance();
    const auto source = storeys.getAtDictkuerzel(m_storeyKeys[static_cast<std::size_t>(from)]);
    const auto target = storeys.getAtDictkuerzel(m_storeyKeys[static_cast<std::size_t>(to)]);
    if (!source || !target)
        return;
    if (source->getLayerkuerzel().CompareNoCase(target->getLayerkuerzel()) == 0) {
        AfxMessageBox(app::translate("Die Layerkürzel der Geschosse sind nicht unterschiedlich!"),
                      MB_ICONEXCLAMATION);
        return;
    }
    CWaitCursor wait;
    const auto sourcePoints = storeys.getGeschossPunkte(source->getDictkuerzel());
    const auto targetPoints = storeys.getGeschossPunkte(target->getDictkuerzel());
    if (!sourcePoints || !targetPoints)
        return;
    const Vector3d translation = (*targetPoints)[0] - (*sourcePoints)[0];
    if ((*targetPoints)[0].z == (*sourcePoints)[0].z)
        return;

    std::vector<ObjectId> existing;
    if (m_roomContours) {
        collectStoreyObjects(target->getDictkuerzel(), kRoomContourKey, existing);
        collectStoreyObjects(target->getDictkuerzel(), kRoomLabels, existing);
    }
    if (m_archObjects)
        collectStoreyObjects(target->getDictkuerzel(), kWalls, existing);
    if (!existing.empty()) {
        const int answer = AfxMessageBox(app::translate("Das Zielgeschoss enthält schon "
                                                        "Objekte.\nSollen die vorher gelöscht "
                                                        "werden?"),
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES)
            (void)ElementeLoeschen(existing);
    }

    std::vector<ObjectId> objects;
    if (m_roomContours) {
        collectStoreyObjects(source->getDictkuerzel(), kRoomContourKey, objects);
        collectStoreyObjects(source->getDictkuerzel(), kRoomLabels, objects);
    }
    if (m_archObjects)
        collectStoreyObjects(source->getDictkuerzel(), kWalls, objects);
    CStoreyCopy copy(translation, target->getLayerkuerzel(), wallHeightOf(*target), true);
    copy.copyObjects(objects);
    copy.carryRoomData();
    copy.copyWallOpenings();

    const CString pattern = tvxFrameworkManager::instance().composeLayerMaskFor([&] {
        LayerNameParts parts;
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = target->getDictkuerzel();
        return parts;
    }());
    if (!pattern.IsEmpty())
        (void)tvxFrameworkManager::instance().ensureLayerVisibility(1, pattern);
    host::editor::acedCommandS(host::db::RTSTR, "quedel", host::db::RTNONE);
}

namespace {

void copyStoreysInteractively()
{
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    LayerNameParts contourParts;
    frame3d::partOf(contourParts, frame3d::LayerPart::Komponente) = kRoomContourKey;
    const CString pattern = framework.composeLayerMaskFor(contourParts);
    const int visibility = pattern.IsEmpty() ? 0 : framework.determineLayerVisibility(pattern);
    if (!pattern.IsEmpty())
        (void)framework.ensureLayerVisibility(1, pattern);
    struct RestoreVisibility {
        const tvxFrameworkManager& framework;
        const CString& pattern;
        int before;
        ~RestoreVisibility()
        {
            if (before == 2 && !pattern.IsEmpty())
                (void)framework.ensureLayerVisibility(0, pattern);
        }
    } restore{framework, pattern, visibility};

    host::db::ads_name set = {0, 0};
    if (host::editor::acedSSGet("_I", nullptr, nullptr, nullptr, set) != host::db::RTNORM &&
        host::editor::acedSSGet(nullptr, nullptr, nullptr, nullptr, set) != host::db::RTNORM)
        return;
    const std::vector<ObjectId> selected = idsOfSelection(set);
    host::editor::acedSSFree(set);
    if (selected.empty())
        return;

    GETSETVAR osmode("OSMODE", 5003);
    const int snap = osmode.getInt();
    if ((snap & 0x3FF) == 0 || (snap & 0x4000) != 0)
        osmode.set(1);

    host::db::ads_point from = {0, 0, 0};
    host::db::ads_point to = {0, 0, 0};
    if (host::editor::acedGetPoint(nullptr, app::translate("\nvon Punkt: ").GetString(), from) !=
            host::db::RTNORM ||
        host::editor::acedGetPoint(from, app::translate("\nnach Punkt: ").GetString(), to) !=
            host::db::RTNORM)
        return;
    const Point3d source = KoordtransUCS_WCS(fromAdsPoint(from));
    Point3d target = KoordtransUCS_WCS(fromAdsPoint(to));
    host::geom::Plane plane;
    if (!getPunktVertikal(plane, target, target, 3))
        return;
    target.z = 0.0;

    const auto storey = tvxGeschossManager::instance().getActSelection();
    const double height = storey ? wallHeightOf(*storey) : 0.0;
    std::vector<ObjectId> objects;
    for (ObjectId id : selected)
        if (ObjectPtr<host::db::Entity>(id) && !isOpening(id))
            objects.push_back(id);
    CStoreyCopy copy(target - source, storey ? storey->getLayerkuerzel() : CString(), height,
                     height != 0.0);
    copy.copyObjects(objects);
    copy.carryRoomData();
    copy.copyWallOpenings();
}

} // namespace

void cmdCopyStoreys()
{
    if (checkBuildingLayerMask() == 0)
        return;
    const int mode = getDrawingMode();
    if (mode == 1) {
        app::ModuleResourceScope resources;
        CDlgCopyStoreys dialog;
        (void)dialog.DoModal();
    } else if (mode == 0) {
        copyStoreysInteractively();
    }
}

} // namespace housedesk::building
