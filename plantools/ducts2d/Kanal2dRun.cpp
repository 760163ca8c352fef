// The duct run record's settings snapshot, the stored run end and the LKNANS connection view.
#include "plantools/ducts2d/Kanal2dRun.h"

#include "plantools/app/PipeEnvironment.h"
#include "plantools/pipes2d/PipeRun.h"
#include "platform/cadkitarx/GETSETVAR.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/DbObject.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <cstdlib>
#include <numbers>
#include <variant>

using host::db::ObjectId;
using host::geom::Point3d;
namespace pp = plantools::pipes2d;

namespace {

// A setting of the duct tools into `out` when the store holds it; `out` keeps its value else.
template <typename T> void readKanalSetting(TARVEXVARS* store, const char* key, T& out)
{
    T value = out;
    if (store && store->get(key, value, 2))
        out = value;
}

// The framework's layer of the component for the active storey, trade, medium and the rest.
CString kanalComponentLayer(const char* component)
{
    frame3d::LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
    auto name = tvxFrameworkManager::instance().getLayername(parts, true);
    return name ? *name : CString();
}

// CECOLOR as a colour index: "BYLAYER" 256, "BYBLOCK" 0, any other text its number.
int kanalColourIndex(const CString& text)
{
    if (text.CompareNoCase("BYLAYER") == 0)
        return 256;
    if (text.CompareNoCase("BYBLOCK") == 0)
        return 0;
    return std::atoi(text.GetString());
}

bool isKanalItem(const cadkitdb::ResbufItem& item, int code, cadkitdb::ResbufKind kind)
{
    if (item.code != code)
        return false;
    switch (kind) {
    case cadkitdb::ResbufKind::Point:
        return std::holds_alternative<Point3d>(item.value);
    case cadkitdb::ResbufKind::Real:
        return std::holds_alternative<double>(item.value);
    case cadkitdb::ResbufKind::String:
        return std::holds_alternative<std::string>(item.value);
    default:
        return std::holds_alternative<int>(item.value);
    }
}

} // namespace

namespace Kanal2d {

tDrawing::tDrawing()
{
    m_version = 1;
    reset();
}

void tDrawing::reset()
{
    lastPoint = unsetPoint();
    heading = 0.0;
    for (Point3d& p : marker)
        p = Point3d(0, 0, 0);
    active = 0;
    tradeKey.Empty();
    mediumKey.Empty();
}

void tDrawing::finishRun()
{
    if (active == 0)
        return;
    host::editor::acedRedraw(nullptr, 0);
    reset();
}

bool tDrawing::readFromResbuf(RESBUFCLASS& list)
{
    using cadkitdb::ResbufKind;
    const auto& items = list.Items();
    if (items.empty())
        return false;
    static constexpr std::pair<int, ResbufKind> kShape[9] = {
        {10, ResbufKind::Point}, {140, ResbufKind::Real},   {290, ResbufKind::Short},
        {10, ResbufKind::Point}, {10, ResbufKind::Point},   {10, ResbufKind::Point},
        {10, ResbufKind::Point}, {300, ResbufKind::String}, {300, ResbufKind::String}};
    bool valid = items.size() == 9;
    for (std::size_t i = 0; valid && i < 9; ++i)
        valid = isKanalItem(items[i], kShape[i].first, kShape[i].second);
    if (!valid) {
        reset();
        return false;
    }
    lastPoint = std::get<Point3d>(items[0].value);
    heading = std::get<double>(items[1].value);
    active = static_cast<short>(std::get<int>(items[2].value));
    for (int i = 0; i < 4; ++i)
        marker[i] = std::get<Point3d>(items[3 + i].value);
    tradeKey = CString(std::get<std::string>(items[7].value));
    mediumKey = CString(std::get<std::string>(items[8].value));
    return true;
}

bool tDrawing::writeToResbuf(RESBUFCLASS& list)
{
    list.Add(10, lastPoint);
    list.Add(140, heading);
    list.Add(290, active);
    for (const Point3d& p : marker)
        list.Add(10, p);
    list.Add(300, tradeKey.str());
    list.Add(300, mediumKey.str());
    return true;
}

void loadDrawingState(tDrawing& drawing)
{
    if (TARVEXVARS* store = pp::pipeSettings())
        (void)store->get(kDrawingStateKey, drawing, 0);
}

int saveDrawingState(tDrawing& drawing)
{
    TARVEXVARS* store = pp::pipeSettings();
    return store ? store->make_set(kDrawingStateKey, drawing, 0) : 0;
}

int eraseElement(ObjectId id)
{
    host::db::ObjectPtr<host::db::DbObject> object(id, host::db::OpenMode::ForWrite);
    if (!object)
        return 0;
    if (auto* group = host::db::cast<host::db::Group>(object.get())) {
        for (ObjectId member : group->allEntityIds()) {
            host::db::ObjectPtr<host::db::DbObject> entity(member, host::db::OpenMode::ForWrite);
            if (entity)
                (void)entity->erase();
        }
    }
    (void)object->erase();
    return 1;
}

tRun::tRun()
{
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    TARVEXVARS* store = pp::pipeSettings();

    int fillSetting = 0;
    readKanalSetting(store, "KANAL2D_FUELLEN", fillSetting);
    fill = fillSetting != 0 ? 1 : 0;
    readKanalSetting(store, "KANAL2D_INNENRADIUS", innerRadius);
    readKanalSetting(store, "KANAL2D_BOGENRADIUS", bendRadiusFactor);
    readKanalSetting(store, "KANAL2D_ANLAENGUNG", leadIn);
    leadOut = leadBranch = leadIn;
    readKanalSetting(store, "KANAL2D_SCHUSSLAENGE", pieceLength);
    readKanalSetting(store, "KANAL2D_UEBERGANGSLAENGE", transitionLength);
    readKanalSetting(store, "KANAL2D_BESCHRIFTEN", labelled);
    readKanalSetting(store, "KANAL2D_FLANSCHBREITE", flangeWidth);
    readKanalSetting(store, "KANAL2D_GERAETEFARBE", partColour);

    hatchScale = 1.0;
    hatchAngle = 0.0;
    if (fill) {
        readKanalSetting(store, "SCHRAFFUR_NAME", hatchPattern);
        readKanalSetting(store, "SCHRAFFUR_FAKTOR", hatchScale);
        // The settings page shows the angle in degrees; the hatch takes radians.
        readKanalSetting(store, "SCHRAFFUR_WINKEL", hatchAngle);
        hatchAngle *= std::numbers::pi / 180.0;
        hatchLayer = kanalComponentLayer("SCHRAFF");
    }
    textLayer = kanalComponentLayer("TEXTE");

    int lineweight = 25;
    readKanalSetting(store, "LTYP_ACHSEN", axisLinetype);
    readKanalSetting(store, "LST_ACHSEN", lineweight);
    axisLineweight = lineweight;
    readKanalSetting(store, "COLOR_ACHSEN", axisColour);
    readKanalSetting(store, "LTYP_VERDECKT", hiddenLinetype);
    readKanalSetting(store, "LST_VERDECKT", lineweight);
    hiddenLineweight = lineweight;
    readKanalSetting(store, "COLOR_VERDECKT", hiddenColour);

    const CString linFile = pp::linetypeFile();
    if (linFile.IsEmpty() || tvxLineTypeUtil::loadLinetype(axisLinetype, linFile).isNull())
        host::editor::acutPrintf(
            "%s",
            pp::pipeTranslate("\nLinientyp für Achsen konnte nicht geladen werden...").c_str());
    if (linFile.IsEmpty() || tvxLineTypeUtil::loadLinetype(hiddenLinetype, linFile).isNull())
        host::editor::acutPrintf(
            "%s",
            pp::pipeTranslate("\nLinientyp für verdeckte Linien konnte nicht geladen werden...")
                .c_str());

    readKanalSetting(store, "MASSSTAB", scale);
    readKanalSetting(store, "ZEICHNUNGSEINHEIT", unitFactor);
    readKanalSetting(store, "LAYERVERWALTUNG", layerManagement);

    {
        GETSETVAR colour("CECOLOR", host::db::RTSTR, 0, 0);
        GETSETVAR linetype("CELTYPE", host::db::RTSTR, 0, 0);
        GETSETVAR weight("CELWEIGHT", host::db::RTSHORT, 0, 0);
        currentColour = kanalColourIndex(colour.getString());
        currentLinetype = linetype.getString();
        currentLineweight = weight.getInt();
    }

    teeOption = partOption2 = partOrientation = 0;
    branchWidth = branchHeight = 0.0;
    teeOffsets = {0.0, 0.0, 0.0};
    textHeight = 0.0;
    bendAngle = 0.0;
    textColour = 7;
    loadDrawingState(drawing);
}

CNetzbauteil::CNetzbauteil(const host::db::ads_name entity)
{
    entityName[0] = entity[0];
    entityName[1] = entity[1];
    if (host::db::acdbGetObjectId(objectId, entity) != 0)
        objectId = ObjectId();
}

int CNetzbauteil::load()
{
    readMode = 2;
    TARVEXVARS* store = pp::pipeSettings();
    return store ? store->get("LKNANS", *this, 4, objectId) : 0;
}

bool CNetzbauteil::readFromResbuf(RESBUFCLASS& list)
{
    if (readMode != 2)
        return true;
    if (list.IsEmpty())
        return false;
    list.Rewind();
    form = static_cast<short>(list.GetInt(0));
    // Each member is taken only when the next item carries its code; otherwise it keeps its
    // value and the next member looks at the same place.
    auto takeInt = [&list](int& out) {
        if (list.NextIf(90))
            out = static_cast<short>(list.GetInt(out));
    };
    auto takeReal = [&list](float& out) {
        if (list.NextIf(140))
            out = static_cast<float>(list.GetDouble(out));
    };
    takeInt(code1);
    takeReal(size1);
    takeInt(code2);
    takeReal(size2);
    takeInt(code3);
    takeReal(size3);
    takeReal(size4);
    return true;
}

} // namespace Kanal2d
