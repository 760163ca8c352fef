// Symbol operations on layers, blocks, storeys and angles.
#include "plantools/connect/symbols/SymbolOps.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/connect/engine/CConnEngine.h"
#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/frame3dui/CMediumGroups.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/AttributeDefinition.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/BlockTableRecord.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Line.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/geom/Angle.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using host::db::ObjectId;
using host::db::ObjectPtr;
using host::db::OpenMode;
using host::geom::Point3d;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
// Angles this close to 0 or to a whole turn count as exactly there.
constexpr double kZero = 1e-10;

bool contains(const std::vector<ObjectId>& ids, ObjectId id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Block references are symbols; other entities and the fitting and box blocks are drawing.
const char* componentFor(const host::db::Entity& entity)
{
    // The cast gives null for anything that is not a block reference, which settles lines, texts
    // and the like at once.
    const auto* reference = dynamic_cast<const host::db::BlockReference*>(&entity);
    if (!reference)
        return "ZEICHNEN";
    const std::string name = reference->blockName();
    // "DOSE" is matched in any case and as a whole name, "FIT_" only in capitals and only at the
    // start.
    if (upper(name) == "DOSE" || name.rfind("FIT_", 0) == 0)
        return "ZEICHNEN";
    return "SYMBOLE";
}

// Puts an entity of a medium's short layer on that medium's trade layer; true when moved.
bool moveToTradeLayer(host::db::Entity& entity, std::vector<ObjectId>& oldLayers)
{
    // The layer name does two jobs: it is looked up as the medium key for the trade, and it is
    // passed on as the medium of the new layer.
    const std::string layer = entity.layer();
    const std::string trade = getTradeOfMedium(layer);
    if (trade.empty())
        return false;
    const ObjectId target =
        FrameworkHelpers::GetLayerId(trade.c_str(), componentFor(entity), layer.c_str(), true);
    if (target.isNull())
        return false;
    // Noted before the move, because afterwards the entity no longer knows its old layer. Each
    // layer is listed once, however many entities leave it.
    if (!contains(oldLayers, entity.layerId()))
        oldLayers.push_back(entity.layerId());
    entity.setLayer(target);
    return true;
}

// The entities of the working drawing's block definition of that name; nothing without one.
std::optional<std::vector<ObjectId>> blockContent(const std::string& blockName)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return std::nullopt;
    ObjectPtr<host::db::BlockTableRecord> block(db->findBlock(blockName));
    if (!block)
        return std::nullopt;
    // Hands out a copy of the ids, so the definition need not stay open while the callers open its
    // entities for writing.
    return block->entityIds();
}

// Entities on layer "0" go to `zeroLayer` (when given); those on a layer the test takes for a
// medium's go to that medium's trade layer.
void moveContentToTradeLayers(const std::vector<ObjectId>& ids, ObjectId zeroLayer,
                              std::vector<ObjectId>& oldLayers,
                              const std::function<bool(const std::string&)>& isMediumLayer)
{
    // The list holds the result of this call only; a caller that collects over several calls must
    // save it in between.
    oldLayers.clear();
    oldLayers.reserve(3);
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        if (!entity)
            continue;
        const std::string layer = entity->layer();
        // With a null `zeroLayer` an entity on "0" fails this test and the next one too, so it
        // stays where it is.
        if (layer == "0" && !zeroLayer.isNull())
            entity->setLayer(zeroLayer);
        else if (layer != "0" && isMediumLayer(layer))
            moveToTradeLayer(*entity, oldLayers);
    }
}

TARVEXVARS* store()
{
    return plantools::app::settingsStore();
}

} // namespace

// Keeps the sign of the turn: 5 pi gives pi, and -5 pi gives -pi. An infinite or undefined angle
// gives 0.
double normalizeAngle(double angle)
{
    // A turn read from a drawing may be any size; fmod keeps this constant time.
    if (!std::isfinite(angle))
        return 0.0;
    if (std::fabs(angle) > kTwoPi)
        angle = std::fmod(angle, kTwoPi);
    // fmod can leave a value just short of a whole turn. It is brought next to 0 here, and the
    // last line then makes it exactly 0; an input of exactly 2 pi takes the same way.
    if (std::fabs(angle - kTwoPi) <= kZero)
        angle -= kTwoPi;
    else if (std::fabs(angle + kTwoPi) <= kZero)
        angle += kTwoPi;
    return std::fabs(angle) <= kZero ? 0.0 : angle;
}

void normalizeAngle2Pi(double& angle)
{
    angle = host::geom::liftInto(angle, 0.0, kTwoPi);
}

bool anglesParallel(double a, double b, double tolerance)
{
    if (std::fabs(a - b) <= tolerance)
        return true;
    const double m = std::max(a, b);
    double d = std::min(a, b);
    for (;;) {
        d += M_PI;
        // Tested before the stop below, so a sum that overshoots the larger angle by no more than
        // the tolerance still counts as parallel.
        if (std::fabs(d - m) <= tolerance)
            return true;
        if (d >= m)
            return false;
    }
}

// Selects lines with a crossing window that reaches one drawing unit to each side of the point.
// `angle` is written only when 1 is returned.
int getLineAngleAtPoint(const Point3d& point, double& angle)
{
    TARVEXVARS* settings = store();
    const double u = settings ? settings->getDouble("ZEICHNUNGSEINHEIT", 2, 1.0) : 1.0;
    namespace ed = host::editor;
    ed::ads_point a = {point.x - u, point.y - u, point.z};
    ed::ads_point b = {point.x + u, point.y + u, point.z};
    host::db::resbuf* filter = host::db::acutBuildList(host::db::RTDXF0, "LINE", 0);
    ed::ads_name set = {0, 0};
    const int status = ed::acedSSGet("_C", a, b, filter, set);
    // The selection is done with the filter list, and the list from acutBuildList belongs to the
    // caller, so it is released before the first return.
    host::db::acutRelRb(filter);
    if (status != ed::RTNORM)
        return 0;
    int count = 0;
    ed::acedSSLength(set, &count);
    ObjectId id;
    // With two or more lines the id stays null, the opening below fails, and the function returns
    // 0 instead of choosing one of them.
    if (count == 1) {
        ed::ads_name name = {0, 0};
        if (ed::acedSSName(set, 0, name) == ed::RTNORM)
            (void)host::db::acdbGetObjectId(id, name);
    }
    // Released before the line is opened, so that no later return can leak the set; the host keeps
    // only a limited number of them.
    ed::acedSSFree(set);
    ObjectPtr<host::db::Line> line(id);
    if (!line)
        return 0;
    // From (0,0) to (-1,1) the angle is taken to the negative X axis and is 45 degrees; drawn the
    // other way it is taken to the positive one and is 45 again. A vertical line gives 90. Lines
    // rising to the left and to the right are therefore not told apart.
    const host::geom::Vector3d d = line->end() - line->start();
    // Measured from the X axis on the side the line points to, so its sense does not count.
    angle = d.x > 0.0 ? d.angleTo(host::geom::Vector3d::kXAxis)
                      : d.angleTo(-host::geom::Vector3d::kXAxis);
    return 1;
}

// Reads the insertion point, lets go of the reference and leaves the search to
// getLineAngleAtPoint, so the same result rules hold, with 0 also for an id that is no block
// reference.
int getLineAngleUnderBlock(ObjectId blockReferenceId, double& angle)
{
    Point3d position;
    {
        ObjectPtr<host::db::BlockReference> block(blockReferenceId);
        if (!block)
            return 0;
        position = block->position();
    }
    return getLineAngleAtPoint(position, angle);
}

std::string getTradeOfMedium(const std::string& mediumKey)
{
    CMediumGroups& groups = CMediumGroups::GetInstance();
    CMediumGroups::Group group;
    CString trade;
    // The medium groups come first. The fixed keys below only decide when no group is found or the
    // group has no trade.
    if (groups.FindGroup(group, CString(), mediumKey.c_str()))
        groups.GetTrade(group, trade);
    if (!trade.IsEmpty())
        return trade.str();
    for (const char* key : {"TWK", "TWW", "TWZ", "TWKE", "TWKR"})
        if (mediumKey == key)
            return "S";
    if (mediumKey == "VL" || mediumKey == "RL")
        return "H";
    if (mediumKey == "VLK" || mediumKey == "RLK")
        return "K";
    if (mediumKey == "GAS")
        return "G";
    // This medium has no trade of its own and takes the active one, so its result changes with the
    // drawing's state.
    if (mediumKey == "OB")
        return tvxGewerkeManager::instance().getActDictkuerzel().str();
    return {};
}

void moveEntitiesFromLayerZero(const std::vector<ObjectId>& ids, ObjectId layerId)
{
    host::db::Database* db = host::db::workingDatabase();
    if (!db)
        return;
    const ObjectId zero = db->layerZeroId();
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        // Compares layer ids, not names. Entities that cannot be opened for writing are passed
        // over.
        if (entity && entity->layerId() == zero)
            entity->setLayer(layerId);
    }
}

// The length test only picks candidates: a name of up to three characters that has no trade is
// left alone by moveToTradeLayer. "VL" goes to a layer of trade "H", unless the medium groups say
// otherwise.
void moveEntitiesToTradeLayers(const std::vector<ObjectId>& ids, ObjectId layerId,
                               std::vector<ObjectId>& oldLayers)
{
    // Short layer names are medium keys here.
    moveContentToTradeLayers(ids, layerId, oldLayers,
                             [](const std::string& layer) { return layer.size() <= 3; });
}

void moveBlockContentToTradeLayers(const std::string& blockName, std::vector<ObjectId>& oldLayers)
{
    const auto content = blockContent(blockName);
    if (!content)
        return;
    // Layer "0" stays in a block: its entities take the layer of the reference.
    moveContentToTradeLayers(*content, ObjectId(), oldLayers, [](const std::string& layer) {
        // Here names of any length are tried, since a block's layers are sorted out by form: one
        // with an underscore is not taken for a medium key, and neither are the two fixed names.
        return layer != "0" && layer.find('_') == std::string::npos && layer != "FITTINGS" &&
               layer != "ASHADE";
    });
}

// Changes the definition itself, so every reference to the block shows the new style.
void applyAxisStyle(const std::string& blockName)
{
    const auto content = blockContent(blockName);
    if (!content)
        return;
    const std::vector<ObjectId>& ids = *content;
    TARVEXVARS* settings = store();
    if (!settings)
        return;
    const int colour = settings->getInt("COLOR_ACHSEN", 2);
    const int weight = settings->getInt("LST_ACHSEN", 2);
    const CString linetype = settings->getString("LTYP_ACHSEN", 2);
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        // Only entities that carry colour 1 themselves match, not those that take their colour
        // from the layer. Once an entity has been given another colour, a further run passes it
        // by, even if the settings have changed since.
        if (!entity || entity->colorIndex() != 1)
            continue;
        const std::string type = upper(entity->linetype());
        if (type != "MITTE" && type != "MITTE2")
            continue;
        (void)entity->setColorIndex(colour);
        (void)entity->setLinetype(linetype.str());
        (void)entity->setLineWeight(weight);
    }
}

// Takes the layer name of each entity apart, replaces the storey and plan type parts that differ
// from the active ones, and puts the name together again. The first entity that can be opened
// decides whether the rest are looked at.
void retargetBlockLayers(ObjectId blockDefinitionId)
{
    ObjectPtr<host::db::BlockTableRecord> block(blockDefinitionId);
    if (!block)
        return;
    const std::vector<ObjectId> ids = block->entityIds();
    // Closed before the loop, which opens the entities of this definition for writing; the ids
    // were copied above.
    block.close();
    tvxFrameworkManager& framework = tvxFrameworkManager::instance();
    const CString storey = tvxGeschossManager::instance().getActDictkuerzel();
    const CString planType = tvxPlanartenManager::instance().getActDictkuerzel();
    // Stays set from the first change on, so every later entity with a framework layer is given
    // its recomposed layer, whether its own parts changed or not.
    bool marked = false;
    bool first = true;
    for (ObjectId id : ids) {
        ObjectPtr<host::db::Entity> entity(id, OpenMode::ForWrite);
        if (!entity)
            continue;
        LayerNameParts parts;
        const bool framed = framework.deComposeLayername(entity->layer().c_str(), parts);
        if (framed) {
            CString& s = frame3d::partOf(parts, frame3d::LayerPart::Geschoss);
            CString& p = frame3d::partOf(parts, frame3d::LayerPart::Planart);
            // An empty part means the layer is not bound to a storey, and it stays that way. The
            // plan type below follows the same rule.
            if (!s.IsEmpty() && s != storey) {
                s = storey;
                marked = true;
            }
            if (!p.IsEmpty() && p != planType) {
                p = planType;
                marked = true;
            }
            if (marked)
                if (auto name = framework.getLayername(parts, true))
                    (void)entity->setLayer(name->str());
        }
        // A block whose first entity needs no change is taken as already on the right layers.
        if (first && !marked)
            return;
        // Not reached for an entity that could not be opened, so the check above then falls to the
        // next one.
        first = false;
    }
}

int ensureSymbolComponent(const std::string& key, host::db::Database* database)
{
    tvxKomponentenManager& components = tvxKomponentenManager::instance();
    if (components.getAtDictkuerzel(key.c_str(), database))
        return 1;
    // The new component copies its look from this one; without it there is no pattern and nothing
    // is made.
    auto symbols = components.getAtDictkuerzel("SYMBOLE", database);
    if (!symbols)
        return 0;
    tvxKomponenteRecord record;
    record.dataText = symbols->dataText;
    record.colour = symbols->colour;
    record.lineweight = symbols->lineweight;
    record.dictKey = key.c_str();
    record.designation = symbols->designation;
    // The key's rest tells the new component apart in its designation: "SYHZ" gives the
    // designation of "SYMBOLE" followed by " (HZ)". Other keys share the plain designation.
    if (key.rfind("SY", 0) == 0)
        record.designation = symbols->designation + " (" + CString(key.substr(2).c_str()) + ")";
    return components.appendRec(record, database) ? 1 : 0;
}

int explodeBlockWithoutAttDefs(ObjectId blockReferenceId, std::vector<ObjectId>& ids)
{
    if (!explodeBlockRef(blockReferenceId, ids))
        return 0;
    // Runs from the back, because removing an entry shifts all those behind it. With three ids k
    // takes the values 2, 1 and 0, and the test before the decrement keeps the unsigned index from
    // wrapping inside the loop.
    for (std::size_t k = ids.size(); k-- > 0;) {
        ObjectPtr<host::db::AttributeDefinition> definition(ids[k], OpenMode::ForWrite);
        // Opening as an attribute definition fails for other kinds of entity, and those stay in
        // `ids`.
        if (!definition)
            continue;
        (void)definition->erase();
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return 1;
}

// Pairs the connections by their order in the two lists, the first cold one with the first hot
// one; those left over in the longer list are not touched.
void swapColdHotConnections(ObjectId blockReferenceId)
{
    CConnEngine* engine = CConnEngine::getInstance();
    ConnTypes::AttrArray cold;
    ConnTypes::AttrArray hot;
    engine->getConnections(blockReferenceId, ConnTypes::kColdWater, false, cold);
    engine->getConnections(blockReferenceId, ConnTypes::kWarmWater, false, hot);
    for (std::size_t k = 0; k < std::min(cold.size(), hot.size()); ++k) {
        if (!cold[k].viaBox || !hot[k].viaBox)
            continue;
        // Taken from the stored positions before either attribute moves. With cold at (0,0) and
        // hot at (10,0) the shift is (10,0): cold moves by it to (10,0), and hot moves back by it
        // to (0,0).
        const host::geom::Vector3d shift = hot[k].position - cold[k].position;
        if (ObjectPtr<host::db::Attribute> a(cold[k].attributeId, OpenMode::ForWrite); a)
            (void)a->transformBy(host::geom::Matrix3d::translation(shift));
        if (ObjectPtr<host::db::Attribute> b(hot[k].attributeId, OpenMode::ForWrite); b)
            (void)b->transformBy(host::geom::Matrix3d::translation(-shift));
        engine->forgetAttributeMedium(cold[k].attributeId);
        engine->forgetAttributeMedium(hot[k].attributeId);
    }
}
