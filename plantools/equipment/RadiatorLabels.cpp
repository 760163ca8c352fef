// Radiator labels: loading, placing, scaling and filling the label drawing, the link between
// radiator and label, and the labelling command.
#include "plantools/equipment/RadiatorLabels.h"

#include "plantools/app/CApp.h"
#include "plantools/app/DrawingUtils.h"
#include "plantools/app/ModuleGlobals.h"
#include "plantools/equipment/RadiatorDrawData.h"
#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/CTranslationManager.h"
#include "platform/cadkitarx/BlockInsert.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockExpansion.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/LwPolyline.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"
#include "platform/namedvalues/CQxRnHeizung2.h"
#include "shared/storeys/StoreyPick.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Extents3d;
using host::geom::Point3d;

namespace {

CString radiatorLabelHandle(ObjectId id)
{
    return id.isNull() ? CString() : CString(id.handle().toString());
}

ObjectId radiatorLabelObjectOfHandle(const CString& text)
{
    host::db::Database* db = host::db::workingDatabase();
    const auto handle = host::db::Handle::fromString(text.str());
    return db && handle ? db->getObjectId(*handle) : ObjectId();
}

double radiatorLabelSetting(const char* key, int saveType, double fallback)
{
    TARVEXVARS* store = plantools::app::settingsStore();
    return store ? store->getDouble(key, saveType, fallback) : fallback;
}

// A field of a text, counted from 1; empty beyond the last.
CString radiatorLabelField(const CString& text, int number, char separator)
{
    const std::string whole = text.str();
    std::size_t from = 0;
    for (int k = 1; k < number; ++k) {
        const std::size_t at = whole.find(separator, from);
        if (at == std::string::npos)
            return {};
        from = at + 1;
    }
    const std::size_t to = whole.find(separator, from);
    return CString(whole.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

CString radiatorLabelFormat(const char* format, auto... values)
{
    CString text;
    text.Format(format, values...);
    return text;
}

// The path of the label drawing the settings name.
CString radiatorLabelDrawingPath()
{
    TARVEXVARS* store = plantools::app::settingsStore();
    const CString name =
        store ? store->getString("HK_LAST_USED_LABEL", 2, CString("Heizung_Heizkoerper3"))
              : CString("Heizung_Heizkoerper3");
    CString folder;
    if (plantools::app::CApp* app = plantools::app::application())
        folder = app->getDataFolder();
    return CLocalizer::GetLocalizedFile(folder + "Labels/" + name + ".dwg");
}

std::string radiatorLabelStem(const CString& path)
{
    return std::filesystem::path(path.str()).stem().string();
}

// The translation language for the scope of a label: the print language, back at the end.
class RadiatorLabelPrintLanguage {
public:
    RadiatorLabelPrintLanguage()
    {
        CTranslationManager& manager = CTranslationManager::GetInstance();
        manager.SetLanguage(manager.GetActualPrintLanguage());
    }
    ~RadiatorLabelPrintLanguage() { CTranslationManager::GetInstance().ResetLanguage(); }
    RadiatorLabelPrintLanguage(const RadiatorLabelPrintLanguage&) = delete;
    RadiatorLabelPrintLanguage& operator=(const RadiatorLabelPrintLanguage&) = delete;
};

} // namespace

namespace Heizkoerper {

tLabelState& labelState()
{
    static tLabelState state;
    return state;
}

std::vector<std::pair<std::string, CString>> radiatorLabelTexts(const tDrawData& record,
                                                                bool withManufacturer)
{
    using plantools::app::translate;
    const tRadiatorData& d = record.data;
    const CString roomNumber = radiatorText(d.roomNumber, 16);
    const CString roomName = radiatorText(d.roomName, 64);
    const CString maker = radiatorText(d.manufacturer, 64);
    const CString type = radiatorText(d.type, 64);
    const CString model = radiatorText(d.model, 64);
    const CString mm = translate("mm");
    std::vector<std::pair<std::string, CString>> texts = {
        {"RNR", roomNumber},
        {"RNAME", roomName},
        {"TI", radiatorLabelFormat("%d", d.roomTemperature)},
        {"TI+", radiatorLabelFormat("%d °C", d.roomTemperature)},
        {"QHK", radiatorLabelFormat("%d", d.heatOutput)},
        {"QHK+", radiatorLabelFormat("%d %s", d.heatOutput, translate("@Watt@W").GetString())},
    };
    if (withManufacturer)
        texts.emplace_back("HER", maker);
    texts.insert(
        texts.end(),
        {
            {"TYP", type},
            {"MOD", model},
            {"BH", radiatorLabelFormat("%d", d.height)},
            {"BL", radiatorLabelFormat("%d", d.length)},
            {"BT", radiatorLabelFormat("%d", d.depth)},
            {"BH+", radiatorLabelFormat("%d %s", d.height, mm.GetString())},
            {"BL+", radiatorLabelFormat("%d %s", d.length, mm.GetString())},
            {"BT+", radiatorLabelFormat("%d %s", d.depth, mm.GetString())},
            {"MS", radiatorLabelFormat("%.1f", d.massFlow)},
            {"MS+", radiatorLabelFormat("%.1f %s", d.massFlow, translate("kg/h").GetString())},
            {"WI", radiatorLabelFormat("%.1f", d.waterContent)},
            {"WI+",
             radiatorLabelFormat("%.1f %s", d.waterContent, translate("@Liter@l").GetString())},
            {"GL", radiatorLabelFormat("%d", d.sections)},
            {"BDH", radiatorLabelFormat("%s %s", type.GetString(), model.GetString())},
            {"BDHTEXT", radiatorLabelFormat("%s, %s", model.GetString(), type.GetString())},
            {"ABMESSUNGEN", radiatorLabelFormat("%d/%d/%d", d.height, d.length, d.depth)},
            {"ABMESSUNGEN+",
             radiatorLabelFormat("%d/%d/%d %s", d.height, d.length, d.depth, mm.GetString())},
            {"TYPMOD", d.sections != 0
                           ? radiatorLabelFormat("%d/%d/%d", d.sections, d.height, d.depth)
                           : radiatorLabelFormat("%s-%d/%d", type.GetString(), d.height, d.length)},
            {"HERSTELLER_1",
             !roomNumber.IsEmpty() && !roomName.IsEmpty()
                 ? radiatorLabelFormat("%s/%s", roomNumber.GetString(), roomName.GetString())
                 : (roomNumber.IsEmpty() ? roomName : roomNumber)},
            {"HERSTELLER_2",
             withManufacturer ? radiatorLabelFormat("%s %s %s", maker.GetString(),
                                                    model.GetString(), type.GetString())
                              : radiatorLabelFormat("%s %s ", model.GetString(), type.GetString())},
            {"HERSTELLER_3", radiatorLabelFormat("%d/%d/%d", d.height, d.length, d.depth)},
        });
    const CString& set = record.connectionSetText;
    const CString first = radiatorLabelField(radiatorLabelField(set, 1, '#'), 3, '.');
    const CString fifth = radiatorLabelField(set, 5, '#');
    if (!set.IsEmpty() && first != "Benutzerdefiniert" && fifth != "Benutzerdefiniert") {
        texts.emplace_back("HERSTELLER_4", translate("Anbindeset:"));
        texts.emplace_back("HERSTELLER_5", first);
        texts.emplace_back("HERSTELLER_6", fifth);
    }
    return texts;
}

void setAttributeText(ObjectId attribute, const CString& text)
{
    if (ObjectPtr<host::db::Attribute> field(attribute, OpenMode::ForWrite); field)
        field->setTextString(text.str());
}

bool updateRadiatorLabel(ObjectId radiator, ObjectId label)
{
    if (label.isNull())
        return false;
    tDrawData record;
    if (!record.loadFromObject(radiator, true))
        return false;
    std::map<std::string, ObjectId> byTag;
    Extents3d labelBox;
    host::geom::Scale3d scale;
    {
        ObjectPtr<host::db::BlockReference> reference(label);
        if (!reference)
            return false;
        for (ObjectId id : reference->attributeIds())
            if (ObjectPtr<host::db::Attribute> field(id); field && !field->isErased())
                byTag.emplace(field->tag(), id);
        if (auto box = reference->getGeomExtents(); box.ok())
            labelBox = *box;
        scale = reference->scaleFactors();
    }
    TARVEXVARS* store = plantools::app::settingsStore();
    const bool withManufacturer = store && store->getInt("HK_TEXTMITHERSTELLER", 2, 1) != 0;
    for (const auto& [tag, text] : radiatorLabelTexts(record, withManufacturer))
        if (const auto found = byTag.find(tag); found != byTag.end())
            setAttributeText(found->second, text);

    // Tall labels at large scales: left-aligned texts grow to fill the label's width.
    if (scale.sy > scale.sx && scale.sy > 50 && !labelBox.isEmpty()) {
        for (const auto& [tag, id] : byTag) {
            ObjectPtr<host::db::Attribute> field(id, OpenMode::ForWrite);
            if (!field || field->textString().empty() ||
                field->horizontalMode() != host::db::TextHorzMode::Left ||
                !(field->widthFactor() > 0.4999999999 && field->widthFactor() < 1.0000000001))
                continue;
            const auto box = field->getGeomExtents();
            if (!box.ok())
                continue;
            const double width = box->maxPoint().x - box->minPoint().x;
            if (!(width > 0))
                continue;
            const double factor =
                (labelBox.maxPoint().x - box->minPoint().x - 5 * record.drawingUnit) / width;
            if (factor > 1)
                field->setHeight(std::min(scale.sy, field->height() * factor));
        }
    }
    return true;
}

double getLabelBlockScale()
{
    double s = radiatorLabelSetting("MASSSTAB", 2, 50.0) *
               radiatorLabelSetting("ZEICHNUNGSEINHEIT", 2, 1.0) *
               radiatorLabelSetting("RN_LABEL_TEXTHEIGHT", 0, 2.5);
    if (labelState().textHeight > 1)
        s /= labelState().textHeight;
    return s;
}

bool inspectLabelBlock(ObjectId definition)
{
    ObjectPtr<host::db::BlockTableRecord> block(definition);
    if (!block || !host::db::takeBlockLook(definition))
        return false;
    bool heightTaken = false;
    bool centred = false;
    for (ObjectId id : block->entityIds()) {
        ObjectPtr<host::db::Entity> entity(id);
        if (!entity)
            continue;
        if (!heightTaken)
            if (const auto* text = dynamic_cast<const host::db::Text*>(entity.get()); text) {
                labelState().textHeight = text->height();
                heightTaken = true;
            }
        if (const auto box = entity->getGeomExtents(); box.ok() && box->minPoint().x < 0)
            centred = true;
        if (centred && heightTaken)
            break;
    }
    return centred;
}

ObjectId loadRadiatorLabelBlock()
{
    tLabelState& state = labelState();
    const CString path = radiatorLabelDrawingPath();
    const std::string stem = radiatorLabelStem(path);
    if (stem == radiatorLabelStem(state.blockPath))
        if (const ObjectId existing = getBlockDefId(CString(stem)); !existing.isNull())
            return existing;
    const ObjectId loaded = BlockDefLoad(path, CString(stem));
    if (loaded.isNull()) {
        host::editor::acutPrintf(
            plantools::app::translate("\nBeschrifterdatei %s konnte nicht geladen werden.\n")
                .GetString(),
            std::filesystem::path(path.str()).filename().string().c_str());
        return {};
    }
    state.blockPath = path;
    state.centred = inspectLabelBlock(loaded);
    return loaded;
}

ObjectId getLinkedIdFromXdata(ObjectId radiator)
{
    ObjectPtr<host::db::Entity> entity(radiator);
    host::db::Database* db = host::db::workingDatabase();
    if (!entity || !db)
        return {};
    for (const host::db::TypedValue& group : entity->xData("TARVEX"))
        if (group.code() == 1005)
            return db->getObjectId(group.asHandle());
    return {};
}

ObjectId getLinkedRadiatorId(ObjectId radiator)
{
    if (const ObjectId linked = getLinkedIdFromXdata(radiator); !linked.isNull())
        return linked;
    CQxRnHeizung2* module = heatingModule();
    if (!module)
        return {};
    CString handle;
    module->getLinkedObject(radiatorLabelHandle(radiator), handle);
    return handle.IsEmpty() ? ObjectId() : radiatorLabelObjectOfHandle(handle);
}

int heatingModuleLinkObjects(ObjectId radiator, ObjectId label)
{
    CQxRnHeizung2* module = heatingModule();
    return module ? (module->linkObjects(radiatorLabelHandle(radiator), radiatorLabelHandle(label))
                         ? 1
                         : 0)
                  : 0;
}

namespace {

// The body's extents in the frame that `toFrame` takes world points into.
bool radiatorBodyExtentsIn(ObjectId radiator, const host::geom::Matrix3d& toFrame,
                           Extents3d& extents)
{
    ObjectPtr<host::db::BlockReference> reference(radiator);
    if (!reference)
        return false;
    // Beyond the command's share of the expansion bound, the reference's extents stand in.
    if (ObjectPtr<host::db::BlockTableRecord> block(reference->blockTableRecord());
        block && host::db::takeBlockLook(reference->blockTableRecord()))
        for (ObjectId id : block->entityIds())
            if (ObjectPtr<host::db::LwPolyline> outline(id); outline) {
                auto box = outline->getGeomExtents();
                if (!box.ok())
                    break;
                extents = *box;
                extents.transformBy(toFrame * reference->blockTransform());
                return true;
            }
    auto box = reference->getGeomExtents();
    if (!box.ok())
        return false;
    extents = *box;
    extents.transformBy(toFrame);
    return true;
}

} // namespace

bool getRadiatorBodyExtents(ObjectId radiator, Extents3d& extents)
{
    return radiatorBodyExtentsIn(radiator, host::geom::Matrix3d(), extents);
}

ObjectId insertRadiatorLabel(const Point3d& point, double rotation, ObjectId radiator,
                             ObjectId layerSource)
{
    const CString path = labelState().blockPath;
    const std::filesystem::path file(path.str());
    std::error_code ec;
    if (file.is_absolute() && !std::filesystem::exists(file, ec) &&
        !std::filesystem::exists(std::filesystem::path(file).replace_extension(".dxf"), ec)) {
        host::editor::acutPrintf(
            "%s\n",
            plantools::app::translate("Ungültiger Blockname für Beschriftung!").GetString());
        return {};
    }
    CString layer;
    if (ObjectPtr<host::db::Entity> source(layerSource); source)
        layer = CString(source->layer());
    else if (ObjectPtr<host::db::Entity> body(radiator); body)
        layer = FrameworkHelpers::SetComponentInLayerName(CString(body->layer()), "TEXTE");
    const double scale = getLabelBlockScale();
    const CString block = file.is_absolute() ? CString(radiatorLabelStem(path)) : path;
    const ObjectId label = TarvexInsert(block, point, rotation, {scale, scale, scale},
                                        host::geom::Vector3d::kZAxis, layer);
    if (label.isNull())
        return {};
    heatingModuleLinkObjects(radiator, label);
    // Without the heating module the handle in the radiator's data is the only link: it names
    // the new label, so that a redraw or a later labelling finds it.
    if (!heatingModule()) {
        tDrawData record;
        if (record.loadFromObject(radiator, false)) {
            record.linkedId = label;
            (void)record.storeData();
        }
    }
    (void)updateRadiatorLabel(radiator, label);
    return label;
}

ObjectId labelRadiator(ObjectId radiator, ObjectId label, bool interactive)
{
    RadiatorLabelPrintLanguage printLanguage;
    tLabelState& state = labelState();
    Point3d point;
    double rotation = 0;
    ObjectId layerSource;
    ObjectId replaced;
    bool exists = false;
    {
        ObjectPtr<host::db::BlockReference> existing(label);
        if (existing && !existing->isErased()) {
            exists = true;
            state.blockPath = CString(existing->blockName());
            state.centred = inspectLabelBlock(existing->blockTableRecord());
            layerSource = label;
            point = existing->position();
            rotation = existing->rotation();
        }
    }
    // A label stands at its radiator's height: on an upper storey it belongs to that storey.
    double height = point.z;
    if (ObjectPtr<host::db::BlockReference> body(radiator); body)
        height = body->position().z;
    if (!exists) {
        if (loadRadiatorLabelBlock().isNull())
            return {};
        // The label is offered above the body's top left corner as the user sees it: in the
        // user's system, where a radiator placed along its X axis stands square.
        host::editor::Editor& ed = host::editor::editor();
        Extents3d box;
        if (radiatorBodyExtentsIn(radiator, ed.ucs().inverse().value_or(host::geom::Matrix3d()),
                                  box)) {
            Point3d offered;
            offered.x =
                state.centred ? (box.minPoint().x + box.maxPoint().x) / 2 : box.minPoint().x;
            offered.y = box.maxPoint().y + 100 * radiatorLabelSetting("ZEICHNUNGSEINHEIT", 2, 1.0);
            offered.z = box.minPoint().z;
            point = ed.ucsToWorld(offered);
        }
        point.z = height;
    } else {
        ObjectPtr<host::db::BlockReference> writable(label, OpenMode::ForWrite);
        if (!writable) {
            heatingModuleLinkObjects(radiator, label);
            (void)updateRadiatorLabel(radiator, label);
            return label;
        }
        // The old label goes only once the new one stands: a refused prompt keeps it.
        replaced = label;
    }
    if (interactive) {
        // The prompt works in the user's coordinates, which a storey made current lifts onto its
        // floor; the label is placed in the world's.
        host::editor::Editor& ed = host::editor::editor();
        const Point3d shown = ed.worldToUcs(point);
        host::db::ads_point base = {shown.x, shown.y, shown.z};
        host::db::ads_point picked = {0, 0, 0};
        const CString prompt = plantools::app::translate("\nEinfügepunkt der Beschriftung: ");
        // Enter takes the point offered: above the radiator, or where the old label stood.
        const int pointStatus = host::editor::acedGetPoint(base, prompt.GetString(), picked);
        if (pointStatus == host::db::RTNONE) {
            picked[0] = shown.x;
            picked[1] = shown.y;
            picked[2] = shown.z;
        } else if (pointStatus != host::db::RTNORM) {
            return {};
        }
        point = ed.ucsToWorld(Point3d(picked[0], picked[1], picked[2]));
        point.z = height;
        // The angle is the user's, counted from the user X axis. The one offered is the old
        // label's when there is one, as the user sees it: the prompt names it; Enter keeps it.
        const double offered = exists ? ed.planeAngleInUcs(rotation) : 0.0;
        double angle = offered;
        CString anglePrompt = plantools::app::translate("\nDrehwinkel <0>: ");
        if (const double degrees = std::round(offered * 180.0 / std::numbers::pi * 1e4) / 1e4;
            degrees != 0.0)
            anglePrompt.Replace("<0>", radiatorLabelFormat("<%g>", degrees));
        const int status = host::editor::acedGetAngle(picked, anglePrompt.GetString(), &angle);
        if (status == host::db::RTNONE) {
            if (!exists)
                rotation = ed.ucsAngleInPlane(0.0);
        } else if (status != host::db::RTNORM) {
            return {};
        } else {
            rotation = ed.ucsAngleInPlane(angle);
        }
    }
    const ObjectId made = insertRadiatorLabel(point, rotation, radiator, layerSource);
    if (!made.isNull() && !replaced.isNull())
        if (ObjectPtr<host::db::Entity> old(replaced, OpenMode::ForWrite); old)
            (void)old->erase();
    return made;
}

void labelRadiatorsCommand()
{
    GETSETVAR currentLayer("CLAYER", host::db::RTSTR);
    const CString prompt = plantools::app::translate("\nHeizkörper wählen:");
    for (;;) {
        host::db::ads_name name = {0, 0};
        host::db::ads_point picked = {0, 0, 0};
        if (shared::storeys::entSel(
                prompt.GetString(), name, picked, [](const host::db::Entity& e) {
                    return dynamic_cast<const host::db::BlockReference*>(&e) != nullptr;
                }) != host::db::RTNORM)
            return;
        const ObjectId radiator = plantools::app::getObjectIdFromName(name);
        if (ObjectPtr<host::db::BlockReference> reference(radiator); !reference)
            return;
        (void)labelRadiator(radiator, getLinkedRadiatorId(radiator), true);
    }
}

} // namespace Heizkoerper

bool Heizkoerper::tDrawData::updateLabel() const
{
    return updateRadiatorLabel(blockId, linkedId);
}
