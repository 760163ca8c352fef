// The shared operations of the wall tools.
#include "bathsuite/walls/WallUtilities.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"

#include "platform/cadkitarx/TvxUcs.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/DrawingVariables.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/StoreyEdits.h"
#include "platform/frame3d/tvxFrameworkManager.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/app/DocumentManager.h"
#include "platform/host/db/Attribute.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/Database.h"
#include "platform/host/db/Dictionary.h"
#include "platform/host/db/Group.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"
#include "platform/host/editor/Editor.h"
#include "platform/host/geom/Matrix3d.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace bathsuite::walls {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;

// The members of every group that holds the entity, each once, the entity left out; nothing
// when the group dictionary does not open.
std::vector<ObjectId> groupMatesOf(ObjectId entity, bool& dictionaryOpened)
{
    std::vector<ObjectId> mates;
    // The flag tells the caller an entity in no group (true, empty list) from a drawing whose
    // groups could not be read (false, empty list).
    dictionaryOpened = false;
    host::db::Database* db = entity.database();
    if (!db)
        return mates;
    host::db::ObjectPtr<host::db::Dictionary> groups(db->groupDictionaryId());
    if (!groups.ok())
        return mates;
    dictionaryOpened = true;
    // Seeding the set with the entity keeps it out of the result, and the insert below keeps a
    // member of two shared groups from being listed, and so moved, twice.
    std::set<ObjectId> seen{entity};
    for (const auto& [key, id] : groups->entries()) {
        host::db::ObjectPtr<host::db::Group> group(id);
        if (!group.ok() || !group->has(entity))
            continue;
        for (ObjectId member : group->allEntityIds())
            if (seen.insert(member).second)
                mates.push_back(member);
    }
    return mates;
}

void moveEntity(ObjectId id, const host::geom::Vector3d& offset)
{
    host::db::ObjectPtr<host::db::Entity> entity(id, host::db::OpenMode::ForWrite);
    if (!entity.ok())
        return;
    // Works on a copy, because a frame foot drops the Z share: an offset of (100, 0, 50) moves a
    // foot by (100, 0, 0) and its group mates by the full offset.
    host::geom::Vector3d move = offset;
    if (const auto* ref = dynamic_cast<const host::db::BlockReference*>(entity.get());
        ref && ref->blockName() == kFrameFootBlock)
        move.z = 0.0;
    entity->transformBy(host::geom::Matrix3d::translation(move));
}

bool isBlank(char c)
{
    return c == ' ';
}

void dropLeadingBlanks(std::string& text)
{
    // For a text of blanks only the search returns npos, which the minimum turns into the text's
    // length, so the whole text is erased; an empty text stays as it is.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

} // namespace

void transformComponentGroup(ObjectId entity, const host::geom::Vector3d& offset, bool withGroup)
{
    {
        // Only a test that the entity opens, made before anything moves. The inner scope ends this
        // read access before moveEntity opens the same entity for writing.
        host::db::ObjectPtr<host::db::Entity> opened(entity);
        if (!opened.ok())
            return;
    }
    std::vector<ObjectId> members;
    if (withGroup) {
        bool dictionaryOpened = false;
        // All members are gathered before the first move, so an unreadable group dictionary leaves
        // the entity itself unmoved as well.
        members = groupMatesOf(entity, dictionaryOpened);
        if (!dictionaryOpened)
            return;
    }
    moveEntity(entity, offset);
    for (ObjectId member : members)
        moveEntity(member, offset);
}

LayerComponentVisibility::LayerComponentVisibility(const CString& componentKey, bool visible)
    : m_mask(FrameworkHelpers::ComposeLayerMaskFor("", componentKey, frame3d::kNoMedium))
{
    // A component the drawing does not know has no layers to show or hide.
    if (m_mask.IsEmpty())
        return;
    // The earlier state is read before anything is applied, since the destructor puts back exactly
    // this value.
    m_wasVisible = isVisible(m_mask);
    if (m_wasVisible != visible) {
        apply(m_mask, visible);
        m_changed = true;
    }
}

LayerComponentVisibility::~LayerComponentVisibility()
{
    // Layers already in the wanted state were not touched by the constructor and are left alone
    // here too, as are those of an empty mask.
    if (m_changed)
        apply(m_mask, m_wasVisible);
}

bool LayerComponentVisibility::isVisible(const CString& mask)
{
    // Only layers that are all hidden make the component hidden; mixed ones count as shown.
    return tvxFrameworkManager::instance().determineLayerVisibility(mask) != 2;
}

void LayerComponentVisibility::apply(const CString& mask, bool visible)
{
    // The layers are switched under a lock of the current document; when the lock is refused they
    // keep their state.
    host::app::DocumentLock lock(host::app::documentManager().curDocument());
    if (!lock.ok())
        return;
    tvxFrameworkManager::instance().ensureLayerVisibility(visible ? 1 : 0, mask);
}

int slotNumberOfTag(const CString& tag)
{
    const std::string& t = tag.str();
    // At least one character must follow the prefix, so a bare "SWP" is no slot.
    if (t.size() < 4 || t.compare(0, 3, "SWP") != 0)
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < t.size(); ++i) {
        // A single non-digit refuses the whole tag, so "SWP2a" gives 0. The bound, checked before
        // the digit is added, keeps the number from overflowing: at most 214748355 is carried on,
        // which with a last 9 gives 2147483559, still below INT_MAX.
        if (!std::isdigit(static_cast<unsigned char>(t[i])) || number > INT_MAX / 10 - 9)
            return 0;
        number = number * 10 + (t[i] - '0');
    }
    return number;
}

bool getUsedSlotPosition(ObjectId blockRef, Point3d& point)
{
    host::db::ObjectPtr<host::db::BlockReference> ref(blockRef);
    if (!ref.ok())
        return false;
    // The fallback is set first and replaced only when a used slot turns up, so the point is
    // filled whenever the result is true.
    point = ref->position();
    for (ObjectId id : ref->attributeIds()) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id);
        // The mark is compared without regard to case, so "USED" counts as well. The first match
        // in the order of the attributes wins.
        if (attribute.ok() && slotNumberOfTag(CString(attribute->tag())) != 0 &&
            CString(attribute->textString()).CompareNoCase("used") == 0) {
            point = attribute->position();
            break;
        }
    }
    return true;
}

bool markUsedSlot(ObjectId blockRef, int slot)
{
    // The ids are copied out so that the block reference is closed again before its attributes are
    // opened for writing.
    std::vector<ObjectId> attributes;
    {
        host::db::ObjectPtr<host::db::BlockReference> ref(blockRef);
        if (!ref.ok())
            return false;
        attributes = ref->attributeIds();
    }
    bool marked = false;
    for (ObjectId id : attributes) {
        host::db::ObjectPtr<host::db::Attribute> attribute(id, host::db::OpenMode::ForWrite);
        if (!attribute.ok())
            continue;
        const int number = slotNumberOfTag(CString(attribute->tag()));
        if (number == 0)
            continue;
        // Writes every slot attribute that opens, not just the wanted one: with slots 1 to 3 and
        // `slot` 2, SWP2 becomes "used" and SWP1 and SWP3 are emptied. When no tag has the number,
        // the slots are still cleared and the result is false.
        attribute->setTextString(number == slot ? "used" : "");
        marked = marked || number == slot;
    }
    return marked;
}

int flashPointMarker(const Point3d& point, int times, int colour, double scale)
{
    // The marker is drawn in the plan of the view, which headless is the world plan.
    TvxUcs saved;
    SetWCS();
    host::db::resbuf viewSize{};
    // Stands in for the view size when the variable cannot be read.
    double size = 297.0;
    if (host::editor::acedGetVar("VIEWSIZE", &viewSize) == host::db::RTNORM)
        size = viewSize.resval.rreal;
    // Lengths are counted in 1024ths of the view size, so the marker looks equally large at any
    // zoom. With a view size of 2048 and a scale of 1 a unit is 2 and the long side 54.
    const double unit = size / 1024.0;
    const double s = scale * unit;
    const double longSide = 27.0 * s;
    const double shortSide = 7.9 * s;
    const auto rad = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    // The marked point itself and the ends of the six legs; the point is the arrow's first corner.
    host::db::ads_point p[7];
    p[0][0] = point.x;
    p[0][1] = point.y;
    p[0][2] = point.z;
    const struct {
        double angle;
        double length;
    } legs[6] = {{23, longSide}, {153, shortSide}, {45, longSide},
                 {135, 5.0 * s}, {225, longSide},  {117, shortSide}};
    // Each leg starts where the one before it ended, so changing one angle or length shifts all
    // the corners after it.
    for (int i = 0; i < 6; ++i)
        host::editor::acutPolar(p[i], rad(legs[i].angle), legs[i].length, p[i + 1]);
    for (int pass = 0; pass < times; ++pass)
        for (int i = 0; i < 7; ++i)
            host::editor::acedGrDraw(p[i], p[(i + 1) % 7], colour, 0);
    runQuedel();
    return host::db::RTNORM;
}

void runQuedel()
{
    host::editor::acedCommandS(host::db::RTSTR, "quedel", host::db::RTNONE);
}

void wrapText(CString& text, int width, bool lineFeedOnly)
{
    const std::string lineBreak = lineFeedOnly ? "\n" : "\r\n";
    std::string source = text.str();
    // A single bar switches the whole text to marked breaks, and the width is then ignored: "a| b"
    // becomes two lines, "a" and "b", however long they are.
    if (source.find('|') != std::string::npos) {
        std::string result;
        std::size_t start = 0;
        for (std::size_t bar; (bar = source.find('|', start)) != std::string::npos;) {
            result += source.substr(start, bar - start) + lineBreak;
            start = bar + 1;
            while (start < source.size() && isBlank(source[start]))
                ++start;
        }
        // The piece after the last bar has no break behind it; a text that ends in a bar therefore
        // ends in a line break.
        text = CString(result + source.substr(start));
        return;
    }
    // A width of zero or less means no wrapping, and a text that fits is left untouched. Past this
    // point the loop below runs at least once.
    if (width <= 0 || static_cast<int>(source.size()) <= width)
        return;
    const auto w = static_cast<std::size_t>(width);
    std::string result;
    bool first = true;
    // Cuts one line off the front per pass. "one two three" at width 8 gives the candidate "one
    // two ", whose last blank is at 7, so "one two" is taken, the blank is dropped and "three"
    // remains as the rest.
    while (source.size() > w) {
        std::string candidate = source.substr(0, w);
        if (const std::size_t feed = candidate.rfind('\n'); feed != std::string::npos)
            candidate.erase(feed);
        const std::size_t blank = candidate.rfind(' ');
        // Without a blank the candidate is taken whole, which splits a word longer than the width:
        // "abcdef" at width 4 gives "abcd" and "ef".
        const std::size_t end = blank != std::string::npos ? blank : candidate.size();
        // A candidate cut to nothing (a line feed first) still has to move the text on.
        const std::size_t take = end == 0 ? std::min<std::size_t>(1, source.size()) : end;
        result += (first ? "" : lineBreak) + source.substr(0, end);
        first = false;
        source.erase(0, take);
        dropLeadingBlanks(source);
    }
    // The rest is no longer than the width, and at least one line stands before it, so the break
    // in front is always due.
    result += lineBreak + source;
    text = CString(result);
}

void setStoreyWorldPlane()
{
    // Stays 0 when no storey is selected or the selected one yields no plane height.
    double height = 0.0;
    if (const auto storey = tvxGeschossManager::instance().getActSelection())
        height = frame3d::storeyPlaneHeight(*storey).value_or(0.0);
    // The user's system laid onto that plane: what the user types or picks means in plan what it
    // means in the system current when the command started.
    host::editor::editor().setUcs(ucsOnPlaneAt(host::editor::editor().ucs(), height));
}

CString storeyLayerMask(const CString& storey, const char* trade, const char* component)
{
    LayerNameParts parts;
    frame3d::partOf(parts, frame3d::LayerPart::Gewerk) = trade;
    frame3d::partOf(parts, frame3d::LayerPart::Komponente) = component;
    // Composed while the storey part is still empty, so it matches the layers of any storey;
    // filling in that part first would lose this fallback.
    const CString anyStorey = tvxFrameworkManager::instance().composeLayerMaskFor(parts);
    frame3d::partOf(parts, frame3d::LayerPart::Geschoss) =
        storey.IsEmpty() ? tvxGeschossManager::instance().getActDictkuerzel() : storey;
    const CString mask = tvxFrameworkManager::instance().composeLayerMaskFor(parts);
    // A storey the drawing no longer knows names no layers; its walls are told apart by no
    // storey then.
    return mask.IsEmpty() ? anyStorey : mask;
}

CString pickableWallMask(const char* component)
{
    return storeyLayerMask(CString(), "A", component);
}

bool getStoreyElevations(const CString& storey, double& rawFloor, double& finishedFloor)
{
    // Both levels are zeroed first, so a caller that gets false still holds defined values.
    rawFloor = 0.0;
    finishedFloor = 0.0;
    const auto points = tvxGeschossManager::instance().getGeschossPunkte(storey);
    if (!points)
        return false;
    rawFloor = (*points)[0].z;
    finishedFloor = (*points)[1].z;
    if (app::vars()->getInt("FR3D_ZEICHNUNGSTYP", app::kSaveAnyLevel, INT_MAX) == 0) {
        // The finished floor must be reduced before the raw floor is zeroed. Levels of 2800 and
        // 2900 become 0 and 100: the build-up between them is kept.
        finishedFloor -= rawFloor;
        rawFloor = 0.0;
    }
    return true;
}

namespace {

void toAdsPoint(const host::geom::Point3d& p, host::db::ads_point out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

} // namespace

std::optional<host::geom::Point3d> askPoint(const host::geom::Point3d* base, const char* prompt)
{
    // Asked and answered in the user coordinate system (the storey's plane), kept in the
    // world's.
    host::db::ads_point from{};
    // The base arrives in world coordinates, but the prompt works in the user's, so it is
    // converted on the way in and the answer converted back on the way out.
    if (base != nullptr)
        toAdsPoint(KoordtransWCS_UCS(*base), from);
    host::db::ads_point result{};
    // Without a base a null pointer is passed, so no rubber band is drawn. An empty answer and a
    // cancel both end as no point, which the caller cannot tell apart.
    if (host::editor::acedGetPoint(base != nullptr ? from : nullptr,
                                   app::translate(prompt).GetString(), result) != host::db::RTNORM)
        return std::nullopt;
    return KoordtransUCS_WCS(host::geom::Point3d(result[0], result[1], result[2]));
}

int askDistance(const host::geom::Point3d* base, const char* prompt, double& value)
{
    host::db::ads_point from{};
    if (base != nullptr)
        toAdsPoint(KoordtransWCS_UCS(*base), from);
    // Only the base needs converting, as a distance is not tied to an origin. The host's code is
    // passed on unchanged, so that, unlike with askPoint, an empty answer can be told from a
    // cancel.
    return host::editor::acedGetDist(base != nullptr ? from : nullptr,
                                     app::translate(prompt).GetString(), &value);
}

} // namespace bathsuite::walls
