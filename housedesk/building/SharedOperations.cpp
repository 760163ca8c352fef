// Small operations the building manager's tools share.
#include "housedesk/building/SharedOperations.h"

#include "housedesk/app/CApp.h"
#include "housedesk/app/ModuleGlobals.h"

#include "platform/basekit/CLocalizer.h"
#include "platform/basekit/FilePaths.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/tvxLayerUtil.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/editor/AcEd.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <strings.h>

namespace housedesk::building {
namespace {

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;

// The storey part's layer key of a framework layer name; false for other names.
bool storeyLayerKeyOf(const CString& layerName, CString& key)
{
    LayerNameParts parts;
    if (!tvxFrameworkManager::instance().deComposeLayername(layerName, parts))
        return false;
    key = frame3d::tvxGeschossManager::instance().layerKeyFromDictKey(
        frame3d::partOf(parts, frame3d::LayerPart::Geschoss));
    return true;
}

} // namespace

CString joinStrings(const std::vector<CString>& items, const CString& separator)
{
    std::string joined;
    joined.reserve(items.size() * 32);
    for (const CString& item : items) {
        joined += item.str();
        joined += separator.str();
    }
    if (!joined.empty())
        joined.erase(joined.size() - std::min(joined.size(), separator.str().size()));
    return CString(joined);
}

CString getModuleFolder()
{
    app::CApp* app = app::application();
    return app ? app->Get(7) : CString();
}

CString getRoomLabelBlockPath()
{
    TARVEXVARS* store = app::vars();
    const CString name = store ? store->getString("GM_ROOM_LABEL_BLOCK", 1) : CString();
    const CString path = CompleteFilePath(name, getModuleFolder(), "dwg");
    return CLocalizer::GetLocalizedFile(path, 1);
}

CString getRoomLabelBlockName()
{
    return basekit::CFilePath(getRoomLabelBlockPath()).GetShortFileName();
}

ObjectPtr<host::db::Attribute> findBlockAttribute(const host::db::BlockReference& ref,
                                                  const CString& tag, OpenMode mode)
{
    for (ObjectId id : ref.attributeIds()) {
        ObjectPtr<host::db::Attribute> attribute(id, mode);
        if (attribute && strcasecmp(attribute->tag().c_str(), tag.GetString()) == 0)
            return attribute;
    }
    return {};
}

bool readBlockAttributeText(const host::db::BlockReference& ref, const CString& tag, CString& text)
{
    ObjectPtr<host::db::Attribute> attribute = findBlockAttribute(ref, tag, OpenMode::ForRead);
    if (!attribute)
        return false;
    text = CString(attribute->textString());
    return true;
}

bool readBlockAttributeDouble(const host::db::BlockReference& ref, const CString& tag,
                              double& value, bool allowEmpty)
{
    CString text;
    if (!readBlockAttributeText(ref, tag, text))
        return false;
    if (!text.IsEmpty() || allowEmpty)
        value = std::strtod(text.GetString(), nullptr);
    return true;
}

bool setBlockAttributeText(const host::db::BlockReference& ref, const CString& tag,
                           const CString& text)
{
    ObjectPtr<host::db::Attribute> attribute = findBlockAttribute(ref, tag, OpenMode::ForWrite);
    if (!attribute)
        return false;
    attribute->setTextString(text.str());
    return true;
}

CString getStoreyIdFromLayer(const CString& layerName)
{
    CString key;
    if (!storeyLayerKeyOf(layerName, key) || key.IsEmpty())
        return {};
    const auto storey = frame3d::tvxGeschossManager::instance().getAtLayerkuerzel(key);
    return storey ? storey->getDictkuerzel() : CString();
}

bool replaceStoreyInLayerName(CString& layerName, const CString& storeyKey, bool create)
{
    LayerNameParts parts;
    const tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    if (!framework.deComposeLayername(layerName, parts))
        return false;
    if (frame3d::partOf(parts, frame3d::LayerPart::Komponente).IsEmpty())
        return false;
    CString current;
    if (storeyLayerKeyOf(layerName, current) && current == storeyKey)
        return false;
    const auto storey = frame3d::tvxGeschossManager::instance().getAtLayerkuerzel(storeyKey);
    if (!storey)
        return false;
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) = storey->getDictkuerzel();
    const tvx::Result<CString> name = framework.getLayername(parts, create);
    if (!name)
        return false;
    layerName = *name;
    return true;
}

void adoptLayerKeyFromName(const CString& sourceLayer, ObjectId target)
{
    CString layer = tvxLayerUtil::getLayername(target);
    CString key;
    if (!storeyLayerKeyOf(sourceLayer, key))
        return;
    if (replaceStoreyInLayerName(layer, key, true))
        tvxLayerUtil::setLayername(target, layer);
}

void adoptLayerKey(ObjectId source, ObjectId target)
{
    adoptLayerKeyFromName(tvxLayerUtil::getLayername(source), target);
}

int checkBuildingLayerMask()
{
    return FrameworkHelpers::CheckLayerMask('E');
}

double getDrawingUnit()
{
    TARVEXVARS* store = app::vars();
    const double unit = store ? store->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    return unit > 0.0 && unit < DBL_MAX ? unit : 1.0;
}

int collectXrefInserts(std::vector<ObjectId>& ids)
{
    ids.clear();
    host::db::resbuf* filter = host::db::acutBuildList(host::db::RTDXF0, "INSERT", 0);
    host::db::ads_name ss{};
    const bool selected =
        host::editor::acedSSGet("_X", nullptr, nullptr, filter, ss) == host::db::RTNORM;
    host::db::acutRelRb(filter);
    if (!selected)
        return 0;
    int length = 0;
    host::editor::acedSSLength(ss, &length);
    for (int i = 0; i < length; ++i) {
        host::db::ads_name name{};
        ObjectId id;
        if (host::editor::acedSSName(ss, i, name) != host::db::RTNORM ||
            host::db::acdbGetObjectId(id, name) != 0)
            continue;
        ObjectPtr<host::db::BlockReference> ref(id);
        if (ref && isXrefInsert(*ref))
            ids.push_back(id);
    }
    host::editor::acedSSFree(ss);
    return static_cast<int>(ids.size());
}

bool isXrefInsert(const host::db::BlockReference& /*ref*/)
{
    // This host keeps no external references: every block of a drawing is the drawing's own.
    return false;
}

bool extentsOverlap3d(const tvxExtents& a, const tvxExtents& b)
{
    return extentsOverlap2d(a, b) && b.min.z <= a.max.z && a.min.z <= b.max.z;
}

bool extentsOverlap2d(const tvxExtents& a, const tvxExtents& b)
{
    return b.min.x <= a.max.x && a.min.x <= b.max.x && b.min.y <= a.max.y && a.min.y <= b.max.y;
}

bool pointInExtents(const tvxExtents& e, const host::geom::Point3d& p)
{
    return e.min.x < p.x && p.x < e.max.x && e.min.y < p.y && p.y < e.max.y && e.min.z <= p.z &&
           p.z < e.max.z;
}

double getPolygonArea(const std::vector<host::geom::Point3d>& points)
{
    // Computed on the spot rather than through one shared polyline: nothing is kept between
    // calls, so the operation may be used from anywhere, re-entrant.
    if (points.size() < 3)
        return 0.0;
    double twice = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const host::geom::Point3d& a = points[i];
        const host::geom::Point3d& b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

double toCompassAngle(double x)
{
    double r = std::numbers::pi / 2.0 - x;
    if (r < 0.0)
        r += 2.0 * std::numbers::pi;
    return r;
}

int compareInts(int a, int b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int compareDoubles(double a, double b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

} // namespace housedesk::building
