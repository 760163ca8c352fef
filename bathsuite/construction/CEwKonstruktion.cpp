// The corner-wall construction: its lists, the reading of the triangle and of the modules at its
// sides, the calculation order, insertion and weight, and the small decisions its steps ask.
#include "bathsuite/construction/CEwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/app/SettingsDefinitions.h"
#include "bathsuite/construction/MontageBesonderheiten.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/construction/internal/LinkedEntities.h"
#include "bathsuite/walls/CEcke.h"
#include "bathsuite/walls/CIWProduct.h"

#include "platform/cadkitdb/TARVEXVARS.h"
#include "platform/frame3d/tvxLayerPartManagers.h"
#include "platform/host/db/BlockReference.h"
#include "platform/host/db/ObjectPtr.h"
#include "platform/host/geom/Line3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bathsuite::construction {
namespace {

using host::db::ObjectId;
using host::geom::Point3d;
using host::geom::Vector3d;

using frame::kEps;
using frame::kRail;
using frame::kRightAngleSlack;

// Turns a triangular corner wall into a frame of rails, profiles, stiffeners and brackets. init
// takes the corners, angles and side axes from the wall and then assigns the linked modules to the
// three sides; calculate runs the frame steps on that data, and insert and getWeight walk the
// resulting lists. So init has to come before calculate, and calculate before the other two. Side
// a is 0, side b is 1 and the front is 2, while corners have an order of their own.
Point3d flat(Point3d p)
{
    p.z = 0.0;
    return p;
}

} // namespace

// Works upwards from the storey elevation. With elevation 0, a top of 1200 gets no level, 1300
// gets 800, 2600 gets 1200, and 4500 gets 1200 and 3200; withTop then adds top minus clad, for
// example 2582 for 2600 and 18.
std::vector<double> stiffeningLevels(double top, double elevation, bool withTop, double clad)
{
    std::vector<double> levels;
    if (top - (elevation + 1200.0) > 1.0) {
        double level = top >= elevation + 1400.0 - kEps ? elevation + 1200.0 : elevation + 800.0;
        levels.push_back(level);
        double rest = top - level;
        while (rest > 2000.0) {
            rest -= 2000.0;
            // A full step that would end less than 200 below the top is shortened: for top 3300
            // and level 1200 the rest falls from 2100 to 100, so the level goes to 2800 instead of
            // 3200.
            level += rest < 200.0 ? 1600.0 : 2000.0;
            levels.push_back(level);
        }
    }
    if (withTop)
        levels.push_back(top - clad);
    return levels;
}

// The pointers address this object's own lists, and getWeight reaches those lists only through
// them, so a new profile list has to be entered here to be weighed.
CEwKonstruktion::CEwKonstruktion(walls::CInstwand* wall) : m_ecke(wall ? wall->asEcke() : nullptr)
{
    for (int s = 0; s < 3; ++s) {
        m_profileArrays.push_back(&m_floor[s]);
        m_profileArrays.push_back(&m_roof[s]);
        m_profileArrays.push_back(&m_vProfs[s]);
        m_profileArrays.push_back(&m_zwHProfs[s]);
    }
    m_profileArrays.push_back(&m_stiffeners1);
    m_profileArrays.push_back(&m_stiffeners2);
    m_profileArrays.push_back(&m_extraProfs);
}

CEwKonstruktion::~CEwKonstruktion() = default;

walls::CInstwand* CEwKonstruktion::getInstwand()
{
    return m_ecke;
}

double CEwKonstruktion::clad() const
{
    const double c = m_ecke ? m_ecke->claddingThickness : 0.0;
    // An unset cladding setting is no cladding.
    return std::isfinite(c) && c >= 0.0 && c < 1000.0 ? c : 0.0;
}

bool CEwKonstruktion::storeyHigh() const
{
    return m_ecke && m_ecke->atStoreyHeight != 0;
}

bool CEwKonstruktion::isType5() const
{
    return m_ecke && m_ecke->wallType == 5;
}

bool CEwKonstruktion::isConnected(int side) const
{
    return m_ecke && side >= 0 && side < 3 && m_ecke->sideConditions[side] != 0;
}

bool CEwKonstruktion::isSideFree(int side) const
{
    return m_ecke && side >= 0 && side < 3 && m_ecke->sideConditions[side] == 0;
}

int CEwKonstruktion::getSideStartCorner(int side)
{
    // Together with kEnd in sideEnd this closes a loop round the triangle: side 0 runs from corner
    // 2 to 1, side 2 from 1 to 0, side 1 from 0 to 2. The two tables must change together.
    constexpr int kStart[3] = {2, 0, 1};
    return side >= 0 && side < 3 ? kStart[side] : -1;
}

Point3d CEwKonstruktion::sideStart(int side, bool top) const
{
    const int corner = getSideStartCorner(side);
    return top ? m_topPt[corner] : m_floorPt[corner];
}

Point3d CEwKonstruktion::sideEnd(int side, bool top) const
{
    // Side a ends at the end of a (corner 1), side b at the corner (2), the front at the end of
    // b (0).
    constexpr int kEnd[3] = {1, 2, 0};
    return top ? m_topPt[kEnd[side]] : m_floorPt[kEnd[side]];
}

double CEwKonstruktion::sideLength(int side) const
{
    return sideStart(side).distanceTo(sideEnd(side));
}

void CEwKonstruktion::init(bool interactive)
{
    CIwKonstruktion::init(interactive);
    if (!m_ecke || m_ecke->net.vertexCount() < 6)
        return;
    const tNetGeometry& net = m_ecke->net;
    // The net counts its vertices from 1, the floor triangle first and the top triangle three
    // further on. The corner where a and b meet, index 2 here, is vertex 1.
    m_floorPt = {net.vertex(2), net.vertex(3), net.vertex(1)};
    m_topPt = {net.vertex(5), net.vertex(6), net.vertex(4)};
    const std::array<double, 3> angles = walls::triangleAngles(m_ecke->a, m_ecke->b, m_ecke->c);
    m_angle = angles;
    for (int s = 0; s < 3; ++s) {
        Vector3d direction, normal, up;
        if (!m_ecke->getSideAxes(s, direction, normal, up))
            continue;
        m_sideDir[s] = direction;
        m_sideNormal[s] = up.normal().crossProduct(direction);
    }
    if (const auto storey =
            tvxGeschossManager::instance().getGeschossDatenFromAbsolut(m_floorPt[2].z))
        m_storeyElevation = storey->elevation;
    // init runs again after a module was moved, so the old records must go or each module would be
    // listed twice. readModules comes last because it needs the corners and side directions set
    // above.
    for (auto& modules : m_modules)
        modules.clear();
    readModules();
}

void CEwKonstruktion::readModules()
{
    const CString own = frame::linkHandle(m_ecke->partsXData);
    if (own.IsEmpty())
        return;
    const bool montaro = app::montaroMode() != 0;
    const char* lineCatalogue = montaro ? "TALVO_MONTARO" : "TALV_STAV";
    TARVEXVARS* store = app::vars();
    for (ObjectId id : frame::linkedEntities(own, {host::db::TypedValue(0, "INSERT")})) {
        const walls::CIWProduct* module = frame::linkedModuleProduct(id, own, lineCatalogue);
        if (!module)
            continue;
        const auto& g = module->geometry;
        if (std::fabs(montaro ? g[2] : g[0]) <= kEps)
            continue;
        Point3d position;
        {
            host::db::ObjectPtr<host::db::BlockReference> reference(id);
            if (!reference)
                continue;
            position = reference->position().transformedBy(m_toWall);
        }
        CIwBlocker record;
        record.m_moduleId = id;
        record.m_module = module;
        CString key;
        key.Format("%s\\%s", lineCatalogue, module->getName().GetString());
        HoldingValues values{};
        getMontageBesonderheiten(values, key, m_ecke->wallKind, m_ecke->getHeightAt(Point3d(), 0.0),
                                 -1.0);
        const int bits[4] = {kHoldingLeft, kHoldingRight, kProfileAbove, kProfileBelow};
        for (int v = 0; v < 4; ++v)
            if (values[static_cast<std::size_t>(v)])
                record.m_holdingProfiles |= bits[v];
        record.m_holdingRail = values[4];

        // The side whose line is nearest; the front wins a tie with side a, side b only when
        // strictly nearer.
        double distance[3];
        for (int s = 0; s < 3; ++s)
            distance[s] =
                host::geom::Line3d(flat(sideStart(s)), flat(sideEnd(s))).distanceTo(flat(position));
        int side = distance[0] < distance[2] - kEps ? 0 : 2;
        if (distance[1] < distance[side] - kEps)
            side = 1;
        // Position along the side from its start corner. At 900 with g[0] = 200 and g[1] = 250 the
        // module covers 700 to 1150; g[2] and g[3] reach up and down from the insertion height in
        // the same way.
        const double along = (flat(position) - flat(sideStart(side))).dotProduct(m_sideDir[side]);
        record.m_left = along - g[0];
        record.m_right = along + g[1];
        record.m_top = position.z + g[2];
        record.m_bottom = position.z - g[3];
        int pin = 0;
        if (store->get("GT_PIN", pin, app::kSaveOnObject, id))
            record.m_pin = pin;
        m_modules[static_cast<std::size_t>(side)].push_back(record);
    }
    // neighbourBlocker takes adjacent entries as neighbours on the wall, which holds only in
    // sorted order.
    for (auto& modules : m_modules)
        frame::sortByLeft(modules);
}

bool CEwKonstruktion::calculate()
{
    calcFloor();
    calcRoof();
    calcSides();
    calcElementProfiles();
    calcIntermediateProfiles();
    if (m_ecke && m_ecke->wallType == 5)
        calcAussteifungTyp1();
    else if (m_ecke && m_ecke->wallType == 6)
        calcAussteifungTyp2();
    return true;
}

// Names each list itself instead of using m_profileArrays, so a new list must be added here too.
// The lists keep ownership; insertElement gets plain pointers.
void CEwKonstruktion::insert()
{
    ObjectId id;
    for (int s = 0; s < 3; ++s) {
        for (ProfileList* list : {&m_floor[s], &m_roof[s], &m_vProfs[s], &m_zwHProfs[s]})
            for (auto& profile : *list)
                insertElement(id, profile.get());
        insertElement(id, m_startProf[s].get());
        insertElement(id, m_endProf[s].get());
        for (CIwBlocker& module : m_modules[s])
            for (auto& element : module.m_elements)
                insertElement(id, element.get());
    }
    for (ProfileList* list : {&m_stiffeners1, &m_stiffeners2, &m_extraProfs})
        for (auto& profile : *list)
            insertElement(id, profile.get());
    for (auto& bracket : m_winkel)
        insertElement(id, bracket.get());
}

double CEwKonstruktion::getWeight()
{
    double weight = 0.0;
    for (const ProfileList* list : m_profileArrays)
        for (const auto& profile : *list)
            weight += profile->getWeight();
    // End profiles, module parts and brackets are not in m_profileArrays and are added on their
    // own; an end profile is null when none was made.
    for (int s = 0; s < 3; ++s) {
        if (m_startProf[s])
            weight += m_startProf[s]->getWeight();
        if (m_endProf[s])
            weight += m_endProf[s]->getWeight();
        for (const CIwBlocker& module : m_modules[s])
            weight += module.getWeight();
    }
    for (const auto& bracket : m_winkel)
        weight += bracket->getWeight();
    return weight;
}

// Finds where this side's line, shifted inwards by own, meets the neighbour's line, shifted by
// other: other / sin(w) + own / tan(w). At 90 degrees this is just other, at 45 degrees 1.41 *
// other + own. Beyond a right angle both lines are taken at the distance own, so 120 degrees gives
// 0.58 * own.
double CEwKonstruktion::getEndOffset(int side, int end) const
{
    if (side < 0 || side > 2 || end < 0 || end > 1)
        return 0.0;
    const double c = clad();
    const double own = isSideFree(side) ? c + kRail : kRail;
    double w = 0.0;
    double other = 0.0;
    if (side == 0 && end == 0) {
        w = m_angle[2];
        // At the corner of a and b, side a passes through: it leaves room only for b's cladding,
        // while side b below also leaves kRail for a's rail.
        other = isSideFree(1) ? c : 0.0;
    } else if (side == 0) {
        w = m_angle[1];
        other = isSideFree(2) ? c + kRail : 0.0;
    } else if (side == 1 && end == 0) {
        w = m_angle[0];
        other = isSideFree(2) ? c + kRail : 0.0;
    } else if (side == 1) {
        w = m_angle[2];
        other = isSideFree(0) ? c + kRail : kRail;
    } else {
        w = m_angle[end == 0 ? 1 : 0];
        // Counterpart of the cases above: a free front passes through and the sides stop kRail
        // behind it, whereas a connected front stops behind the rails of the sides.
        other = (isSideFree(2) ? 0.0 : kRail) + (isSideFree(end == 0 ? 0 : 1) ? c : 0.0);
    }
    // An obtuse corner: the rails meet on the bisector.
    if (w > std::numbers::pi / 2 + kRightAngleSlack)
        return own / std::tan(w / 2.0);
    return other / std::sin(w) + own / std::tan(w);
}

bool CEwKonstruktion::hasRoomForProfiles(int side) const
{
    if (!isSideFree(side))
        return false;
    // A free side of 900 with offsets of 60 at each end has 780 left, which is enough only while
    // no module stands there; above 1000 modules no longer matter.
    const double room = sideLength(side) - getEndOffset(side, 0) - getEndOffset(side, 1);
    if (room > 1000.0)
        return true;
    return room > 500.0 && m_modules[static_cast<std::size_t>(side)].empty();
}

// top is reset to 0, but spacing is only ever written with 435, so the caller must give it a
// starting value; it may be null.
bool CEwKonstruktion::getBlockerTop(int side, double& top, double* spacing) const
{
    top = 0.0;
    if (side < 0 || side > 2)
        return false;
    for (const CIwBlocker& module : m_modules[static_cast<std::size_t>(side)]) {
        if (!module.m_holdingRail || module.m_top <= top)
            continue;
        top = module.m_top + 20.0;
        if (spacing != nullptr && module.m_top - module.m_bottom < 800.0)
            *spacing = 435.0;
    }
    return top > 0.0;
}

bool CEwKonstruktion::isSimpleForm()
{
    int withRoom = 0;
    for (int s = 0; s < 3; ++s)
        withRoom += hasRoomForProfiles(s) ? 1 : 0;
    if (withRoom < 2)
        return true;
    if (isSideFree(2) || std::abs(m_angle[2] - std::numbers::pi / 2) > kRightAngleSlack ||
        !m_modules[0].empty() || !m_modules[1].empty())
        return false;
    // Here the front is connected, so the two sides with room are a and b. Equal legs of 1100 at a
    // right angle count as simple, legs of 1150 do not.
    const double a = sideLength(0);
    const double b = sideLength(1);
    return std::abs(a - b) <= kEps && a < 1150.0 - kEps;
}

CIwKonsProfil* CEwKonstruktion::firstProfile(const ProfileList& list)
{
    return list.empty() ? nullptr : list.front().get();
}

CIwKonsProfil* CEwKonstruktion::lastProfile(const ProfileList& list)
{
    return list.empty() ? nullptr : list.back().get();
}

CIwBlocker* CEwKonstruktion::neighbourBlocker(std::vector<CIwBlocker>& blockers, int index,
                                              int direction)
{
    // Signed, so that count - 1 is -1 for an empty vector instead of wrapping round. Only the sign
    // of direction counts; 0 and the ends of the row give null.
    const int count = static_cast<int>(blockers.size());
    if (direction < 0 && index > 0 && index < count)
        return &blockers[static_cast<std::size_t>(index - 1)];
    if (direction > 0 && index >= 0 && index < count - 1)
        return &blockers[static_cast<std::size_t>(index + 1)];
    return nullptr;
}

} // namespace bathsuite::construction
