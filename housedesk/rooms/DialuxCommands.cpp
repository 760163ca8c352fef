// The luminaire exchange commands and the drawing of the luminaires read from an STF file.
#include "housedesk/rooms/DialuxCommands.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"
#include "housedesk/building/BuildingCommands.h"
#include "housedesk/building/GebaeudeStruktur.h"
#include "housedesk/rooms/CRoomSelectDlg.h"

#include "platform/buildrec/tvxGTecRecords.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/win/WinUi.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace housedesk::rooms {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

namespace {

constexpr const char* kLuminaireApp = "TARVEX_LUM";
// A structure of the planning program holds tens of luminaires; one of more is no plan but a
// broken or hostile file, which would otherwise fill the drawing for hours.
constexpr long long kMaxLuminairesPerPlacement = 10000;
// A whole building holds a few thousand; a file that asks for more in the chosen rooms would make
// a drawing of hundreds of megabytes.
constexpr long long kMaxLuminairesPerDraw = 50000;
// Positions and sizes beyond this (in drawing units) are no building's.
constexpr double kMaxCoordinate = 1e9;

bool dialuxBuildingCaptured()
{
    if (tvxGTecProjektManager::instance().getCount() > 0)
        return true;
    AfxMessageBox(app::translate("Das Gebäude wurde noch nicht erfasst."));
    return false;
}

Vector3d dialuxDegrees(Vector3d v, const Point3d& rotation)
{
    const double toRad = std::numbers::pi / 180.0;
    v.rotateBy(rotation.z * toRad, Vector3d::kZAxis);
    v.rotateBy(rotation.x * toRad, Vector3d::kXAxis);
    v.rotateBy(rotation.y * toRad, Vector3d::kYAxis);
    return v;
}

struct DialuxPlace {
    Point3d position;
    Vector3d xAxis;
    Vector3d yAxis;
};

bool dialuxFinite(const Point3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::abs(p.x) < kMaxCoordinate && std::abs(p.y) < kMaxCoordinate &&
           std::abs(p.z) < kMaxCoordinate;
}

const DialuxSTFLuminaireStructDef* dialuxDefinition(const DialuxSTFDocument& document,
                                                    const DialuxSTFRoom& room, const CString& name)
{
    for (const auto& definition : room.definitions)
        if (definition->sectionName == name)
            return definition.get();
    // The document's own definitions are matched by name as well: the first of them would be a
    // definition of some other structure.
    for (const auto& definition : document.definitions)
        if (definition->sectionName == name)
            return definition.get();
    return nullptr;
}

// How many luminaires the structure places.
long long dialuxStructureCount(const DialuxSTFLuminaireStructDef& d)
{
    const long long p = std::max(d.count1, 0);
    const long long q = std::max(d.count2, 0);
    switch (d.kind) {
    case 1:
        return p * q;
    case 2:
    case 3:
        return p;
    default:
        return 0;
    }
}

// Whether the luminaires of the chosen rooms stay within the bounds: each structure's, and all
// of them together. Counted before anything is drawn, so that a file beyond them draws nothing;
// the message names the file and what is too large.
bool dialuxWithinBounds(const DialuxSTFDocument& document)
{
    long long total = 0;
    for (const auto& room : document.rooms) {
        if (!room->selected)
            continue;
        for (const auto& structure : room->structures) {
            const DialuxSTFLuminaireStructDef* definition =
                dialuxDefinition(document, *room, structure->definition);
            if (!definition)
                continue;
            const long long count = dialuxStructureCount(*definition);
            if (count > kMaxLuminairesPerPlacement) {
                host::editor::acutPrintf(
                    "\n%s: %s \"%s\": %lld, %s %lld. %s\n", document.file.GetString(),
                    app::translate("Zu viele Leuchten in der Anordnung").GetString(),
                    definition->sectionName.GetString(), count,
                    app::translate("höchstens").GetString(), kMaxLuminairesPerPlacement,
                    app::translate("Es wurde nichts gezeichnet.").GetString());
                return false;
            }
            total += count;
        }
        total += static_cast<long long>(room->singles.size());
    }
    if (total > kMaxLuminairesPerDraw) {
        host::editor::acutPrintf("\n%s: %s: %lld, %s %lld. %s\n", document.file.GetString(),
                                 app::translate("Zu viele Leuchten").GetString(), total,
                                 app::translate("höchstens").GetString(), kMaxLuminairesPerDraw,
                                 app::translate("Es wurde nichts gezeichnet.").GetString());
        return false;
    }
    return true;
}

// The places of a structure's luminaires; false when it holds too many to draw.
bool dialuxStructurePlaces(const DialuxSTFLuminaireStructDef& d, const Point3d& base,
                           const Vector3d& x, const Vector3d& y, double f,
                           std::vector<DialuxPlace>& places)
{
    if (dialuxStructureCount(d) > kMaxLuminairesPerPlacement)
        return false;
    const int p = std::max(d.count1, 0);
    const int q = std::max(d.count2, 0);
    const Vector3d a = dialuxDegrees(x, d.luminaireRotation);
    const Vector3d b = dialuxDegrees(y, d.luminaireRotation);
    const double d1 = p < 2 ? 0.0 : f * d.extent.x / (p - 1);
    const double d2 = q < 2 ? 0.0 : f * d.extent.y / (q - 1);
    switch (d.kind) {
    case 1:
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < q; ++j)
                places.push_back({base + x * (d1 * i) + y * (d2 * j), a, b});
        break;
    case 2:
        for (int i = 0; i < p; ++i)
            places.push_back({base + x * (d1 * i), a, b});
        break;
    case 3: {
        Vector3d r = x;
        const Vector3d n = x.crossProduct(y);
        const double step =
            p > 0 ? (d.sectorEnd - d.sectorStart) / 180.0 * std::numbers::pi / p : 0.0;
        for (int i = 0; i < p; ++i) {
            Vector3d ry = r;
            ry.rotateBy(std::numbers::pi / 2, n);
            places.push_back({base + r * (d.extent.x * f), dialuxDegrees(r, d.luminaireRotation),
                              dialuxDegrees(ry, d.luminaireRotation)});
            r.rotateBy(step, n);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// The luminaire layer of the room's storey: the component's layer with the storey part of the
// framework storey named by the room's record path.
CString dialuxLayer(const DialuxSTFRoom& room)
{
    CString layer = FrameworkHelpers::GetLayerNameFor("A", "LEUCHTEN", "$OHNE$", true);
    LayerNameParts parts;
    auto& framework = tvxFrameworkManager::instance();
    if (layer.IsEmpty() || !framework.deComposeLayername(layer, parts))
        return layer;
    // building\section\storey\flat\room: the storey is the third part.
    CString storeyName;
    int part = 0;
    for (int start = 0; part <= 2; ++part) {
        const int end = room.description.Find('\\', start);
        if (part == 2)
            storeyName =
                end < 0 ? room.description.Mid(start) : room.description.Mid(start, end - start);
        if (end < 0)
            break;
        start = end + 1;
    }
    if (storeyName.IsEmpty())
        return layer;
    const auto storey = tvxGeschossManager::instance().getAtBezeichnung(storeyName);
    if (!storey)
        return layer;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey->dictKey;
    if (auto composed = framework.getLayername(parts, true); composed.ok() && !composed->IsEmpty())
        return *composed;
    return layer;
}

RESBUFCLASS dialuxXData(const DialuxSTFLuminaireType& type)
{
    RESBUFCLASS list;
    list.Add(1001, kLuminaireApp);
    list.Add(1000, type.manufacturer.str());
    list.Add(1000, type.orderNumber.str());
    list.Add(1000, type.description.str());
    list.Add(1040, type.load);
    list.Add(1040, type.flux);
    list.Add(1040, type.third);
    list.Add(1070, type.lamps);
    list.Add(1070, type.mountingType);
    return list;
}

} // namespace

CString getLuminaireBlockFolder()
{
    const app::CApp* application = app::application();
    return application ? application->Get(8) : CString();
}

bool drawStfLuminaires(const DialuxSTFDocument& document, const DialuxSTFRoom& room,
                       const DialuxSTFLuminaireStructRef* structure,
                       const DialuxSTFLuminaireSingleRef* single, double elevation,
                       std::vector<ObjectId>& ids)
{
    const double f = stfUnitFactors().fromMetres;
    std::vector<DialuxPlace> places;
    CString typeName;
    if (structure) {
        const Point3d base{f * structure->position.x, f * structure->position.y,
                           f * structure->position.z + elevation};
        const DialuxSTFLuminaireStructDef* definition =
            dialuxDefinition(document, room, structure->definition);
        if (!definition)
            return true;
        const Vector3d x = dialuxDegrees(Vector3d::kXAxis, structure->rotation);
        const Vector3d y = dialuxDegrees(Vector3d::kYAxis, structure->rotation);
        typeName = definition->type;
        if (!dialuxStructurePlaces(*definition, base, x, y, f, places)) {
            host::editor::acutPrintf(
                "\n%s: %s\n", app::translate("Zu viele Leuchten, nicht gezeichnet").GetString(),
                definition->sectionName.GetString());
            return true;
        }
    } else if (single) {
        // The single luminaire turns by its own rotation, as the luminaires of a structure do.
        places.push_back(
            {{f * single->position.x, f * single->position.y, f * single->position.z + elevation},
             dialuxDegrees(Vector3d::kXAxis, single->rotation),
             dialuxDegrees(Vector3d::kYAxis, single->rotation)});
        typeName = single->type;
    }
    DialuxSTFLuminaireType* type = findStfLuminaireType(document, typeName);
    if (!type)
        return true;
    const char* block = type->shape == 0   ? "RectangleLamp"
                        : type->shape == 1 ? "CylinderLamp"
                                           : nullptr;
    if (!block)
        return true;
    CString file;
    file.Format("%s%s.dwg", getLuminaireBlockFolder().GetString(), block);
    if (type->box.z == 0.0)
        type->box.z = std::min(type->box.x, type->box.y);
    const host::geom::Scale3d scale{f * type->box.x, f * type->box.y, f * type->box.z};
    const Point3d extent{scale.sx, scale.sy, scale.sz};
    if (!dialuxFinite(extent) || scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0)
        return true;
    const CString layer = dialuxLayer(room);
    const frame3d::LayerProps props =
        tvxFrameworkManager::instance().determineProps("LEUCHTEN", "$OHNE$");
    const RESBUFCLASS xdata = dialuxXData(*type);
    for (const DialuxPlace& place : places) {
        if (!dialuxFinite(place.position))
            continue;
        const ObjectId id =
            BlockRefEinfuegen(file, place.position, place.xAxis, place.yAxis, layer, scale);
        if (id.isNull())
            continue;
        if (host::db::ObjectPtr<host::db::BlockReference> ref(id, host::db::OpenMode::ForWrite);
            ref) {
            (void)ref->setColorIndex(props.colour);
            (void)ref->setLineWeight(props.lineweight);
            (void)ref->setLinetype(props.linetype.str());
        }
        (void)XData::SetXData(id, xdata);
        ids.push_back(id);
    }
    return true;
}

void cmdDialuxOut()
{
    if (!dialuxBuildingCaptured())
        return;
    app::ModuleResourceScope resources;
    DialuxSTFDocument& document = stfDocument();
    clearStfDocument(document);
    setStfUnitFactors();
    CRoomSelectDlg dialog(nullptr, CRoomSelectDlg::kExport, document);
    dialog.DoModal();
    clearStfDocument(document);
}

void cmdDialuxIn()
{
    if (!dialuxBuildingCaptured())
        return;
    CFileDialog chooser(TRUE, ".STF", nullptr, 6, app::translate(kStfFileFilter));
    if (chooser.DoModal() != IDOK)
        return;
    DialuxSTFDocument& document = stfDocument();
    clearStfDocument(document);
    setStfUnitFactors();
    const std::string path = chooser.GetPathName().str();
    // The reader names what it refuses; a file it cannot open at all is named here.
    if (!std::ifstream(std::filesystem::path(path), std::ios::binary)) {
        host::editor::acutPrintf("\n%s: %s\n",
                                 app::translate("Die Datei kann nicht gelesen werden").GetString(),
                                 path.c_str());
        host::editor::editor().failCommand({});
        return;
    }
    // A refused file leaves nothing behind: luminaires of a file cut short or meant for another
    // drawing are not drawn. The reader said why; the command did not do what it was asked,
    // unless the user chose not to read a file of another drawing.
    StfReadContext context = currentStfReadContext();
    bool declined = false;
    if (context.ask)
        context.ask = [ask = context.ask, &declined](const CString& question) {
            const bool yes = ask(question);
            declined = !yes;
            return yes;
        };
    if (!loadStfFile(document, path, context)) {
        clearStfDocument(document);
        if (!declined)
            host::editor::editor().failCommand({});
    }
}

void cmdDialuxDraw()
{
    if (!dialuxBuildingCaptured())
        return;
    app::ModuleResourceScope resources;
    setStfUnitFactors();
    DialuxSTFDocument& document = stfDocument();
    if (countStfPlacements(document) == 0) {
        AfxMessageBox(app::translate("Es wurden noch keine Beleuchtungsdaten geladen."));
        return;
    }
    CRoomSelectDlg dialog(nullptr, CRoomSelectDlg::kDraw, document);
    if (dialog.DoModal() != IDOK)
        return;
    if (!dialuxWithinBounds(document)) {
        for (const auto& room : document.rooms)
            room->selected = false;
        host::editor::editor().failCommand({});
        return;
    }
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    if (!db->isAppRegistered(kLuminaireApp) && !db->registerApp(kLuminaireApp).ok())
        return;
    std::vector<ObjectId> ids;
    const bool sideBySide = building::getDrawingMode() == 0;
    for (const auto& room : document.rooms) {
        if (!room->selected)
            continue;
        // The luminaires hang from the storey's floor in the drawing: its elevation where the
        // storeys are stacked, 0 where they lie side by side (the room's record still holds the
        // storey's elevation).
        double elevation = 0.0;
        tvxGTecRaumRecord record;
        if (!sideBySide && record.open(building::CGebaeudeStruktur::instance().findRecordByPath(
                               room->description)))
            elevation = record.elevation;
        for (const auto& structure : room->structures)
            drawStfLuminaires(document, *room, structure.get(), nullptr, elevation, ids);
        for (const auto& single : room->singles)
            drawStfLuminaires(document, *room, nullptr, single.get(), elevation, ids);
        room->selected = false;
    }
}

void cmdDialuxLabel()
{
    const CString prompt = app::translate("\nWählen Sie die zu beschriftende Leuchte: ");
    for (;;) {
        host::db::ads_name entity = {0, 0};
        host::db::ads_point point = {0, 0, 0};
        if (host::editor::acedEntSel(prompt.GetString(), entity, point) != host::db::RTNORM)
            return;
        ObjectId id;
        RESBUFCLASS data;
        if (host::db::acdbGetObjectId(id, entity) != 0 || !XData::GetXData(id, kLuminaireApp, data))
            host::editor::acutPrintf(
                "%s",
                app::translate("\nGewähltes Element enthält keine Beleuchtungsdaten.").GetString());
    }
}

} // namespace housedesk::rooms
