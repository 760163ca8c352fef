// The pre-wall construction: its lists, the reading of the wall with its openings, modules and
// neighbours into construction coordinates, the calculation order and the small decisions its
// steps ask.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/MontageBesonderheiten.h"
#include "bathsuite/construction/internal/LinkedEntities.h"
#include "bathsuite/walls/CIWProduct.h"
#include "bathsuite/walls/CVorwand.h"

#include "platform/cadkitdb/DbUtils.h"
#include "platform/cadkitdb/RESBUFCLASS.h"
#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/cadkitdb/XData.h"
#include "platform/host/db/Ads.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/editor/AcEd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace bathsuite::construction {
namespace {

using host::db::ObjectId;
using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

// The vertex numbers (left, right, top) of another wall's end by the record's row, and whether its
// angle is negated, for the other wall linked by its start [0] or end [1].
struct EndRow {
    // Vertex numbers count from 1, as in the wall's net.
    int left, right, top;
    bool negate;
};
// The first index is the row, the second the end by which the other wall is linked. Rows 0 to 3
// must keep the order of the face walls in readNeighbours, which passes its loop index as the row.
constexpr EndRow kEndRows[8][2] = {
    {{2, 1, 6, true}, {3, 4, 7, false}}, // face wall front, start
    {{2, 1, 5, true}, {3, 4, 8, false}}, // face wall front, end
    {{1, 2, 5, false}, {4, 3, 8, true}}, // face wall back, start
    {{1, 2, 6, false}, {4, 3, 7, true}}, // face wall back, end
    {{1, 2, 5, true}, {4, 3, 8, false}}, // start neighbour
    {{2, 1, 6, true}, {3, 4, 7, false}}, // end neighbour
    {{2, 1, 5, true}, {3, 4, 8, false}}, // further walls at the front
    {{1, 2, 5, false}, {4, 3, 8, true}}, // further walls at the back
};
// These must match the positions in the table above; wallEndRecord also chooses its measuring axis
// and the cladding shift by them.
constexpr int kRowStartNeighbour = 4;
constexpr int kRowEndNeighbour = 5;
constexpr int kRowFrontWalls = 6;
constexpr int kRowBackWalls = 7;

} // namespace

// The fifth value is not turned into a bit; readModules stores it separately as the holding rail.
int holdingProfileBits(const std::array<bool, 5>& values, bool backModule)
{
    int bits = 0;
    // Left and right swap for a module on the back, which faces the other way. First and third
    // value set give left and above at the front, but right and above at the back.
    if (values[0])
        bits |= backModule ? kHoldingRight : kHoldingLeft;
    if (values[1])
        bits |= backModule ? kHoldingLeft : kHoldingRight;
    if (values[2])
        bits |= kProfileAbove;
    if (values[3])
        bits |= kProfileBelow;
    return bits;
}

// The pointer stays null for a wall that is no pre-wall; init and the decisions on end profiles
// and top bounds test for that.
CVwKonstruktion::CVwKonstruktion(walls::CInstwand* wall)
    : m_vorwand(wall ? wall->asVorwand() : nullptr)
{
    // Points into this object's own lists, which works because the base class forbids copying. A
    // list not entered here is missed by whatever goes through this array.
    m_profileArrays = {
        &m_rails[0][0],        &m_rails[1][0],       &m_rails[0][1],       &m_rails[1][1],
        &m_vProfs[0],          &m_vProfs[1],         &m_zwHProfs[0],       &m_zwHProfs[1],
        &m_elementHProfs[0],   &m_elementHProfs[1],  &m_zwaOnVProfs,       &m_zwaRoofSide,
        &m_zwaEnds[0],         &m_zwaEnds[1],        &m_zwaProfs,          &m_zwProfs,
        &m_openingFill[0][1],  &m_openingFill[0][0], &m_openingFill[1][0], &m_openingBackRail[0],
        &m_openingBackRail[1], &m_openingBack[0],    &m_openingBack[1]};
}

CVwKonstruktion::~CVwKonstruktion() = default;

walls::CInstwand* CVwKonstruktion::getInstwand()
{
    return m_vorwand;
}

void CVwKonstruktion::addParallelverbinder(std::unique_ptr<CIwKonsDoubleConnector> connector,
                                           int line)
{
    if (!connector)
        return;
    connector->setOrigin("Parallelverbinder", line);
    m_doubleConnectors.push_back(std::move(connector));
}

void CVwKonstruktion::addWinkel(std::unique_ptr<CIwKonsWinkel> bracket, int line)
{
    if (!bracket)
        return;
    bracket->setOrigin("Winkel", line);
    m_winkel.push_back(std::move(bracket));
}

void CVwKonstruktion::init(bool interactive)
{
    // The base goes first: interactively it erases the old frame, so the linked references are
    // read only after that.
    CIwKonstruktion::init(interactive);
    if (!m_vorwand)
        return;
    // Must precede the matrices, whose origin is m_bottom[2]. They in turn must stand before
    // modules and neighbours are read, as both are transformed by m_toWall.
    readCorners();
    TARVEXVARS* store = app::vars();
    // Reset before reading, so a setting that is not stored does not keep the value of an earlier
    // init.
    m_distMassiv = 0.0;
    m_distBoden = 0.0;
    m_distInstwand = 0.0;
    store->get("IW_DIST_MASSIV", m_distMassiv, app::kSaveAnyLevel);
    store->get("IW_DIST_BODEN", m_distBoden, app::kSaveAnyLevel);
    store->get("IW_DIST_INSTWAND", m_distInstwand, app::kSaveAnyLevel);
    // Kept as half the stored distance: 10 becomes 5.
    m_distInstwand /= 2;

    const walls::CVorwand& wall = *m_vorwand;
    // Construction x runs along the wall and y from the front to the back, hence the negated x
    // axis of the wall. This has to agree with the conversion in readCorners.
    m_toWorld.setToAlignCoordSys(m_bottom[2], Vector3d::kXAxis, Vector3d::kYAxis, Vector3d::kZAxis,
                                 wall.startPoint, wall.yAxis, -wall.xAxis, wall.zAxis);
    // Falls back to the identity when the matrix has no inverse.
    m_toWall = m_toWorld.inverse().value_or(Matrix3d());
    // Set only for a partition of wall type 0 whose top is not bounded and whose height exceeds
    // the cladding thickness by more than 1500. With 25 mm cladding, a height of 1525 gives 0 and
    // 1526 gives 1.
    m_sondermassnahme = wall.wallType == 0 && wall.wallKind == walls::InstWall::TRENNWAND &&
                                wall.topBounded[0] == 0 &&
                                wall.claddingThickness + 1500 < wall.height1
                            ? 1
                            : 0;
    readOpenings();
    readModules();
    readNeighbours();
}

void CVwKonstruktion::readCorners()
{
    const walls::CVorwand& wall = *m_vorwand;
    // The wall's own frame has x across the wall towards the front and y along it.
    auto toConstruction = [&wall](int n) {
        // The depth is mirrored so that y is 0 at the front. In a wall 200 deep, local (200, 1000,
        // 0) becomes (1000, 0, 0), and a point on the back with local x 0 gets y 200.
        const Point3d& p = wall.localPoint(n);
        return Point3d(p.y, wall.depth - p.x, p.z);
    };
    // In the first four slots of both arrays the even ones lie at the wall's start and the odd
    // ones at its end; the start and end offsets and the end profile decisions count on this. The
    // remaining top slots take vertices 9 to 12.
    constexpr int kFloor[4] = {2, 4, 1, 3};
    constexpr int kTop[8] = {6, 8, 5, 7, 9, 11, 10, 12};
    for (int i = 0; i < 4; ++i)
        m_bottom[i] = toConstruction(kFloor[i]);
    for (int i = 0; i < 8; ++i)
        m_top[i] = toConstruction(kTop[i]);
    // The frame is counted from height 0 whatever the heights of the floor vertices; m_toWorld
    // brings that level to the wall's start point.
    for (auto& p : m_bottom)
        p.z = 0.0;
    // The difference along the wall between the two corners of one end: 0 for a square end,
    // positive or negative for a slanted one.
    m_startOffset = m_bottom[2].x - m_bottom[0].x;
    m_endOffset = m_bottom[3].x - m_bottom[1].x;
    // A partition is clad on both faces, other walls on one. At depth 200 with 25 mm cladding a
    // pre-wall keeps 175 inside and a half depth of 67.5, a partition 150 and 55.
    const int claddings = wall.wallKind == walls::InstWall::TRENNWAND ? 2 : 1;
    m_innerDepth = wall.depth - claddings * wall.claddingThickness;
    m_halfInnerDepth = m_innerDepth / 2 - 20;
}

void CVwKonstruktion::readOpenings()
{
    const walls::CVorwand& wall = *m_vorwand;
    const double c = wall.claddingThickness;
    m_openings.clear();
    for (const walls::CVorwand::tOpening& opening : wall.openings) {
        CIwBlocker record;
        // The record is wider than the opening by the cladding on each side: x 1000 and width 600
        // with 25 mm cladding span 975 to 1625.
        record.m_left = opening.x - c;
        record.m_right = opening.x + opening.width + c;
        // Bit 4 opens the lower edge and bit 8 the upper one. With both set the floor wins and the
        // opening still gets a calculated top.
        const bool reachesFloor = (opening.openEdges & 4) != 0;
        const bool openToTop = (opening.openEdges & 8) != 0 && !reachesFloor;
        // An opening that is open upwards keeps the record's default top.
        if (!openToTop)
            record.m_top = opening.z + opening.height + c;
        record.m_bottom = reachesFloor ? 0.0 : opening.z - c;
        // A negative recess depth, or one that is no number, counts as 0.
        record.m_openingDepth = opening.recessDepth > 0.0 ? opening.recessDepth : 0.0;
        record.m_openingKind = opening.kind > 0 ? opening.kind : 0;
        m_openings.push_back(record);
    }
    frame::sortByLeft(m_openings);
}

void CVwKonstruktion::readModules()
{
    const walls::CVorwand& wall = *m_vorwand;
    // Emptied first, because the module check can make init run several times on one construction.
    m_elements[0].clear();
    m_elements[1].clear();
    const CString own = frame::linkHandle(wall.partsXData);
    if (own.IsEmpty())
        return;
    // The wall's own modules are those linked to it.
    const std::vector<ObjectId> references =
        frame::linkedEntities(own, {host::db::TypedValue(0, "INSERT")});
    const bool montaro = app::montaroMode() != 0;
    const char* lineCatalogue = montaro ? "TALVO_MONTARO" : "TALV_STAV";
    TARVEXVARS* store = app::vars();
    for (ObjectId id : references) {
        const walls::CIWProduct* module = frame::linkedModuleProduct(id, own, lineCatalogue);
        // Left out are references without a product and products whose two side measures add up to
        // nothing, as they would take up no width on the frame.
        if (!module || std::fabs(module->geometry[0] + module->geometry[1]) <= 1e-10)
            continue;
        Point3d position;
        {
            // The inner scope closes the reference before the values saved on the same object are
            // read further down.
            host::db::ObjectPtr<host::db::BlockReference> reference(id);
            if (!reference)
                continue;
            position = reference->position().transformedBy(m_toWall);
        }
        // The insertion point's half of the depth decides the face: in a wall 200 deep, y 100
        // already counts as the back.
        const bool back = position.y >= wall.depth / 2;
        CIwBlocker record;
        const auto& g = module->geometry;
        // A back module is seen from the other side, so its two side measures swap. At x 1000 with
        // measures 300 and 200 it spans 700 to 1200 at the front and 800 to 1300 at the back.
        record.m_left = position.x - (back ? g[1] : g[0]);
        record.m_right = position.x + (back ? g[0] : g[1]);
        record.m_top = position.z + g[2];
        record.m_bottom = position.z - g[3];
        record.m_moduleId = id;
        record.m_module = module;
        CString key;
        // The key is the catalogue root's name and the product's name, joined by a backslash.
        key.Format("%s\\%s", module->getRootItem()->getName().GetString(),
                   module->getName().GetString());
        HoldingValues values{};
        getMontageBesonderheiten(values, key, wall.wallKind, std::max(wall.height1, wall.height2),
                                 wall.depth);
        record.m_holdingProfiles = holdingProfileBits(values, back);
        record.m_holdingRail = values[4];
        // The first module with a value other than 0 decides for the whole wall; later modules are
        // no longer asked.
        if (m_barrierefrei == 0) {
            int value = 0;
            if (store->get("BARRIEREFREI", value, app::kSaveOnObject, id))
                m_barrierefrei = value;
        }
        int pin = 0;
        if (store->get("GT_PIN", pin, app::kSaveOnObject, id))
            record.m_pin = pin;
        // This frame module brings its own frame.
        if (wall.wallKind == walls::InstWall::VORWAND && module->getName() == "910701")
            record.m_noHoldingProfiles = true;
        m_elements[back ? 1 : 0].push_back(record);
    }
    // The modules arrive in the order of the linked references, so each face is put in order along
    // the wall.
    frame::sortByLeft(m_elements[0]);
    frame::sortByLeft(m_elements[1]);
}

std::unique_ptr<CIwBlocker> CVwKonstruktion::wallEndRecord(const walls::CVorwand& other,
                                                           int row) const
{
    const ObjectId own = m_vorwand->bodyId;
    // The start link is tested first, so a wall linked to this one by both ends is read by its
    // start. Without a link back there is no record.
    int end = -1;
    if (other.startNeighbour && other.startNeighbour->bodyId == own)
        end = 0;
    else if (other.endNeighbour && other.endNeighbour->bodyId == own)
        end = 1;
    // The table reaches up to vertex 8, so a net with fewer vertices gives no record.
    if (end < 0 || other.net.vertexCount() < 8)
        return nullptr;
    const EndRow& r = kEndRows[row][end];
    auto vertex = [&](int n) { return other.net.vertex(n).transformedBy(m_toWall); };
    const double angle = end == 0 ? other.startAngle : other.endAngle;
    auto record = std::make_unique<CIwBlocker>();
    // A neighbour at the start or end covers part of this wall's depth, so its edges are taken
    // along y; walls meeting a face are measured along x.
    const bool acrossWall = row == kRowStartNeighbour || row == kRowEndNeighbour;
    record->m_left = acrossWall ? vertex(r.left).y : vertex(r.left).x;
    record->m_right = acrossWall ? vertex(r.right).y : vertex(r.right).x;
    record->m_top = vertex(r.top).z;
    record->m_bottom = 0.0;
    record->m_endAngle = r.negate ? -angle : angle;
    if (row == kRowFrontWalls || row == kRowBackWalls) {
        // A slanted wall meets the frame behind the cladding at another place than the face. At 45
        // degrees and 25 mm cladding both edges shift by 25, so the width stays; at angle 0
        // nothing shifts.
        const double shift = std::tan(record->m_endAngle) * m_vorwand->claddingThickness;
        record->m_left += shift;
        record->m_right += shift;
    }
    return record;
}

void CVwKonstruktion::readNeighbours()
{
    const walls::CVorwand& wall = *m_vorwand;
    // The order must match rows 0 to 3 of the vertex table, as the index is passed on as the row.
    const walls::CVorwand* faces[4] = {wall.frontWallAtStart, wall.frontWallAtEnd,
                                       wall.backWallAtStart, wall.backWallAtEnd};
    for (int i = 0; i < 4; ++i)
        m_faceWalls[i] = faces[i] ? wallEndRecord(*faces[i], i) : nullptr;

    // The same test as in wallEndRecord, made beforehand so that a neighbour without a link back
    // can be told from one whose net gives no record.
    auto linkedBack = [&wall](const walls::CVorwand* other) {
        return (other->startNeighbour && other->startNeighbour->bodyId == wall.bodyId) ||
               (other->endNeighbour && other->endNeighbour->bodyId == wall.bodyId);
    };
    // Stands for a neighbour that does not refer back to this wall: its extent is unknown, so the
    // record is open to the right without limit.
    auto unlinked = [] {
        auto record = std::make_unique<CIwBlocker>();
        record->m_left = 0.0;
        record->m_right = DBL_MAX;
        return record;
    };
    // At most one of the two records is set for each end. Both stay null without a neighbour, and
    // also when a linked neighbour's net has too few vertices; the end condition then decides
    // alone.
    m_startNeighbour.reset();
    m_startUnlinked.reset();
    m_endNeighbour.reset();
    m_endUnlinked.reset();
    if (wall.startNeighbour) {
        if (linkedBack(wall.startNeighbour))
            m_startNeighbour = wallEndRecord(*wall.startNeighbour, kRowStartNeighbour);
        else
            m_startUnlinked = unlinked();
    }
    if (wall.endNeighbour) {
        if (linkedBack(wall.endNeighbour))
            m_endNeighbour = wallEndRecord(*wall.endNeighbour, kRowEndNeighbour);
        else
            m_endUnlinked = unlinked();
    }

    m_frontWalls.clear();
    m_backWalls.clear();
    // Walls that do not link back give no record and are skipped, so these lists may be shorter
    // than the wall's own.
    for (const walls::CVorwand* other : wall.frontWalls)
        if (other)
            if (auto record = wallEndRecord(*other, kRowFrontWalls))
                m_frontWalls.push_back(std::move(*record));
    for (const walls::CVorwand* other : wall.backWalls)
        if (other)
            if (auto record = wallEndRecord(*other, kRowBackWalls))
                m_backWalls.push_back(std::move(*record));
}

bool CVwKonstruktion::calculate()
{
    // Needs the state that init has read. Trimming stands last, so the profiles of all steps
    // before it, prefabrication included, are present when it runs.
    calcFrontFloor();
    calcBackFloor();
    calcRoofs();
    calcEndProfiles();
    calcOpeningProfiles();
    calcElementProfiles();
    calcConnectingWallProfiles();
    calcInsides();
    calcZwAussteifung();
    if (m_prefabricated)
        calcVorfertigung();
    calcSondermassnahmen();
    trimAtAdjoiningWalls();
    return true;
}

bool CVwKonstruktion::needsEndProfile(int end) const
{
    if (end == 0)
        return needsLeftEndProfile();
    if (end == 1)
        return needsRightEndProfile();
    return false;
}

namespace {

// One end's decision: the end's condition, its records, the top corner's height there and the
// neighbour of the wall at that end.
bool endNeedsProfile(int condition, const CIwBlocker* unlinkedRecord,
                     const CIwBlocker* neighbourRecord, double depth, double topZ,
                     const walls::CVorwand* neighbour)
{
    // Condition 0 asks for a profile whatever stands next to the wall; the neighbour is not looked
    // at.
    if (condition == 0)
        return true;
    if (condition == 1 || unlinkedRecord)
        return false;
    if (neighbourRecord) {
        // A neighbour more than 1 mm narrower than the wall is deep leaves part of the end
        // uncovered. At depth 200, a width of 198 asks for a profile, while 199 goes on to the
        // height test.
        if (depth - neighbourRecord->getWidth() > 1.0)
            return true;
        // A neighbour that covers the depth still leaves the end to be closed where this wall
        // rises above it, provided the neighbour's startContactId is null.
        return topZ - neighbourRecord->getHeight() > 1e-10 && neighbour &&
               neighbour->startContactId.isNull();
    }
    // Reached only without any record; a neighbour's record has already decided above, even for
    // conditions 2 and 3.
    return condition != 2 && condition != 3;
}

} // namespace

bool CVwKonstruktion::needsLeftEndProfile() const
{
    if (!m_vorwand)
        return false;
    return endNeedsProfile(m_vorwand->startCondition, m_startUnlinked.get(), m_startNeighbour.get(),
                           m_vorwand->depth, m_top[2].z, m_vorwand->startNeighbour);
}

bool CVwKonstruktion::needsRightEndProfile() const
{
    if (!m_vorwand)
        return false;
    return endNeedsProfile(m_vorwand->endCondition, m_endUnlinked.get(), m_endNeighbour.get(),
                           m_vorwand->depth, m_top[3].z, m_vorwand->endNeighbour);
}

bool CVwKonstruktion::isFrameModuleArticle(const CString& article, int mode, int montaroMode)
{
    const char* prefix = montaroMode ? "910702|" : "910703|";
    // The prefix has to stand at the very beginning; a find further along the text does not count.
    if (article.Find(prefix) != 0)
        return false;
    if (mode != 1)
        return true;
    if (article.IsEmpty())
        return false;
    const char last = article[article.GetLength() - 1];
    // Mode 1 narrows the match to articles ending in 1 or 3; other modes accept any article with
    // the prefix.
    return last == '1' || last == '3';
}

bool CVwKonstruktion::isFrameModuleArticle(const CString& article, int mode) const
{
    return isFrameModuleArticle(article, mode, app::montaroMode());
}

bool CVwKonstruktion::isTopBoundAt(double x) const
{
    if (!m_vorwand)
        return true;
    const int type = m_vorwand->wallType;
    // With a slanted end the two corners differ, so the farther one closes the last section.
    const double farEnd = std::max(m_top[1].x, m_top[3].x);
    std::vector<double> ends;
    if (type == 0)
        ends = {farEnd};
    else if (type == 1)
        ends = {m_top[4].x, farEnd};
    else if (type == 2)
        ends = {m_top[4].x, m_top[5].x, farEnd};
    else
        return true;
    // The first section whose end is not left of x decides, and a position on a kink belongs to
    // the section before it. For type 1 with a kink at 2000 and the end at 4000, x 2000 reads
    // entry 0 and x 2001 entry 1.
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (ends[i] >= x)
            return m_vorwand->topBounded[i] != 0;
    // A position beyond the last section counts as bounded, as do a missing wall and an unknown
    // wall type above.
    return true;
}

} // namespace bathsuite::construction
