// The stiffeners of a corner frame: struts between the front and the legs at the top, at the
// intermediate horizontals and at the stiffening levels, with the members along the legs or the
// front that tie them, their connectors and, for pre-assembled walls, brackets.
#include "bathsuite/construction/CEwKonstruktion.h"
#include "bathsuite/construction/internal/FrameGeometry.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/walls/CEcke.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/WinUi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace bathsuite::construction {
namespace {

using host::geom::Point3d;
using host::geom::Vector3d;

using frame::kEps;
// Shared by frontStrut and the leg struts of calcAussteifungTyp2. Both compare with <=, so a strut
// of exactly 65 is dropped as well.
constexpr double kShortest = 65.0;
using frame::kZ;
constexpr const char* kTyp1 = "CEwKonstruktion::calcAussteifungTyp1";
constexpr const char* kTyp2 = "CEwKonstruktion::calcAussteifungTyp2";

// Takes the point by value, so the caller's point keeps its own height. With z = 0 it flattens
// points for plan distances; with a level it lifts them to that level.
Point3d at(Point3d p, double z)
{
    p.z = z;
    return p;
}

// Where the plan line through p along u meets the plan line through q along v; none when they
// run parallel.
std::optional<Point3d> meet(const Point3d& p, const Vector3d& u, const Point3d& q,
                            const Vector3d& v)
{
    // The plan cross product of the two directions, which is the sine of the angle between them
    // for unit vectors. Near zero the division below would have no usable result.
    const double det = u.x * v.y - u.y * v.x;
    if (std::abs(det) <= kEps)
        return std::nullopt;
    // Solves p + u * t on the second line. With p = (0, 0), u = (1, 0), q = (100, 50) and v = (0,
    // 1), det is 1 and t is 100, so the lines meet at (100, 0). The height comes from p and u
    // alone, so callers set z afterwards.
    const Vector3d w = q - p;
    const double t = (w.x * v.y - w.y * v.x) / det;
    return p + u * t;
}

// The connector gets the profile's address, which stays the same when the owning unique_ptr is
// later moved into a list. The profile takes ownership as long as one of its four slots is free;
// the result of attach is not passed on, so a fifth element would be dropped.
void attachConnector(CIwKonsProfil& profile, const Point3d& position, const Vector3d& direction,
                     const Vector3d& normal, double angle = 0.0, bool is45 = false)
{
    auto element = std::make_unique<CIwKonsConnector>(0, position, direction, normal, angle, is45);
    element->setProfile(&profile);
    profile.attach(std::move(element));
}

} // namespace

// Works in the plan triangle of the front and the two legs. H is the foot of the height from C on
// the front line, and the leg falls away from that height with the tangent of its angle at the
// front. Returns null when too little length remains, so callers must test the result before
// adding connectors.
std::unique_ptr<CIwKonsProfil> CEwKonstruktion::frontStrut(const Point3d& front, double z,
                                                           bool onP1Side) const
{
    const Point3d P1 = m_floorPt[1];
    const Vector3d D2 = m_sideDir[2];
    const Vector3d N2 = m_sideNormal[2];
    const Point3d C = m_floorPt[2];
    const Point3d H = P1 + D2 * (C - P1).dotProduct(D2);
    const double h = at(C, 0).distanceTo(at(H, 0));
    const double alpha = onP1Side ? m_angle[1] : m_angle[0];
    // The strut's edge farther from H, 20 off its centre line. The leg is closest to the front
    // there, so this edge decides how long the strut can be.
    const Point3d Q = onP1Side ? front - D2 * 20.0 : front + D2 * 20.0;
    // The strut meets the rail of the leg on its side: that leg's state decides the offset.
    const int leg = onP1Side ? 0 : 1;
    // The offset is measured square to the leg; dividing it by the cosine converts it to a
    // distance along the strut. With h = 1000, 45 degrees, Q 300 from H and an offset of 40,
    // length is 1000 - (56.6 + 300) = 643.4. It counts from the front line, so the strut itself is
    // shorter by clad() + 40.
    const double legOffset = isSideFree(leg) ? clad() + 40.0 : 40.0;
    const double length =
        h - (legOffset / std::cos(alpha) + at(H, 0).distanceTo(at(Q, 0)) * std::tan(alpha));
    const Point3d start = at(front + N2 * (clad() + 40.0), z);
    const Point3d end = at(front + N2 * length, z);
    // The signed distance along N2 also rejects an end that lies in front of the start, which a
    // plain distance would let through.
    if ((end - start).dotProduct(N2) <= kShortest)
        return nullptr;
    // With the normal pointing down, z is the strut's upper face and its axis lies 20 lower.
    // Callers that want the axis at a given height therefore pass that height plus 20.
    return std::make_unique<CIwKonsProfil>(0, start, end, -kZ);
}

// k mirrors the pair between the two halves of the front. The connector at the front sits on the
// strut's side towards the height's foot, the one at the leg on the opposite side.
void CEwKonstruktion::addStrutConnectors(CIwKonsProfil& strut, bool onP1Side) const
{
    const Vector3d D2 = m_sideDir[2];
    const Vector3d N2 = m_sideNormal[2];
    const Point3d start = strut.getStartPoint();
    const Point3d end = strut.getEndPoint();
    const double k = onP1Side ? 1.0 : -1.0;
    attachConnector(strut, start + D2 * (20.0 * k) - kZ * 20.0, D2 * k, N2);
    // The last argument only permits the 45 degree connector; CIwKonsConnector still checks that
    // the angle really is 45 degrees before using that block and weight.
    attachConnector(strut, end - D2 * (20.0 * k) - kZ * 20.0, D2 * -k, -N2,
                    onP1Side ? m_angle[1] : m_angle[0], true);
}

// Makes struts in three passes: under the top, at the front's intermediate horizontals and at the
// stiffening levels. The last two also tie their struts along the legs through legMembers.
void CEwKonstruktion::calcAussteifungTyp1()
{
    const double elevation = m_storeyElevation;
    const double top = m_topPt[2].z;
    // Both conditions must hold to skip the stiffeners. With no room for profiles at the front, a
    // top at 2000 over an elevation of 600 gives 1400 and ends here, while a height of exactly
    // 1500 goes on.
    if (!hasRoomForProfiles(2) && top - elevation < 1500.0 - kEps)
        return;
    const Point3d P1 = m_floorPt[1];
    const Point3d P0 = m_floorPt[0];
    const Point3d C = m_floorPt[2];
    const Vector3d D0 = m_sideDir[0];
    const Vector3d D1 = m_sideDir[1];
    const Vector3d D2 = m_sideDir[2];
    const Vector3d N0 = m_sideNormal[0];
    const Vector3d N1 = m_sideNormal[1];
    const Vector3d N2 = m_sideNormal[2];
    // Position of the height's foot along the front, counted from P1. A strut at or before it runs
    // to leg 0 and uses m_angle[1]; one beyond it runs to leg 1 and uses m_angle[0].
    const double xH = (C - P1).dotProduct(D2);
    const bool montaro = app::montaroMode() != 0;
    const double c = clad();
    auto frontPoint = [&](const Point3d& p) { return P1 + D2 * (p - P1).dotProduct(D2); };
    auto positionOf = [&](const Point3d& f) { return (f - P1).dotProduct(D2); };
    // Middle of the front, the single strut position used in Montaro mode and at the intermediate
    // horizontals.
    const Point3d M = P1 + (P0 - P1) * 0.5;

    // The members along the legs that tie the struts at one height: along side a from the strut
    // nearest to the height's foot to the rail's end at P1 (or, at 45 degrees, to 100 beyond the
    // strut nearest to P1); along side b likewise towards P0.
    auto legMembers = [&](double z, const std::vector<double>& p1Side,
                          const std::vector<double>& p0Side, bool allow45) {
        const bool at45 = allow45 && std::abs(m_angle[1] - std::numbers::pi / 4) <= kEps;
        auto member = [&](const std::vector<double>& positions, bool sideA) {
            if (positions.empty())
                return;
            // Positions count from P1, so the strut nearest to the height's foot has the greatest
            // value on the P1 side and the smallest on the other. For 180 and 580 on the P1 side,
            // inner is 580 and outer 180.
            const auto [low, high] = std::minmax_element(positions.begin(), positions.end());
            const double inner = sideA ? *high : *low;
            const double outer = sideA ? *low : *high;
            const Point3d legPoint = sideA ? C : P0;
            const Vector3d legDir = sideA ? D0 : D1;
            // Carries the strut's position square to the front until it hits the leg's line, which
            // gives the member's inner end in plan.
            const auto from = meet(P1 + D2 * inner, N2, legPoint, legDir);
            if (!from)
                return;
            Point3d to = sideA ? P1 - D0 * getEndOffset(0, 1) : P0 + D1 * getEndOffset(1, 0);
            if (at45) {
                const auto near = meet(P1 + D2 * outer, N2, legPoint, legDir);
                if (!near)
                    return;
                to = sideA ? *near + D0 * 100.0 : *near - D1 * 100.0;
            }
            Point3d start = at(*from, z);
            Point3d end = at(to, z);
            const ProfileList& rails = m_floor[sideA ? 0 : 1];
            // With exactly one floor rail on this leg, the member takes over the rail's extent,
            // from 40 after its start to its end, and the strut positions no longer set its ends.
            // With several rails the ends found above stay.
            if (m_prefabricated && rails.size() == 1) {
                const CIwKonsProfil& rail = *rails.front();
                const Vector3d along = (end - start).normal();
                // Projects onto the member's line and keeps the level z. start has already changed
                // when the second point is projected, but it still lies on the same line, so the
                // result is the same.
                auto onMember = [&](const Point3d& p) {
                    return at(start + along * (p - start).dotProduct(along), z);
                };
                const Point3d railStart = rail.getStartPoint() + rail.m_direction * 40.0;
                start = onMember(railStart);
                end = onMember(rail.getEndPoint());
            }
            // Coinciding ends would leave the profile without a direction.
            if (start.distanceTo(end) <= kEps)
                return;
            auto profile = std::make_unique<CIwKonsProfil>(0, start, end, sideA ? N0 : N1);
            if (m_prefabricated) {
                const Vector3d across = sideA ? D1 : D0;
                const Vector3d along = profile->m_direction;
                // The two distances swap between the legs. On a member of 1000 the brackets sit at
                // 110 and 870 along leg 0, and at 130 and 890 along leg 1.
                const double first = sideA ? 110.0 : 130.0;
                const double last = sideA ? 130.0 : 110.0;
                attachConnector(*profile, start - across * 20.0 - kZ * 20.0, -kZ, sideA ? D0 : -D1);
                // Brackets go into the construction's own list and are not attached to the
                // profile, so they take no slot there and do not count in its weight.
                m_winkel.push_back(std::make_unique<CIwKonsWinkel>(
                    start + along * first - across * 20.0, kZ, -across));
                m_winkel.push_back(std::make_unique<CIwKonsWinkel>(
                    end - along * last - across * 20.0, kZ, -across));
            }
            // Hands the profile over, so everything that reads its direction or attaches to it has
            // to come before this call.
            addProfile(std::move(profile), m_extraProfs, kTyp1, 0);
        };
        member(p1Side, true);
        member(p0Side, false);
    };

    // Top struts under the top cladding.
    if (!storeyHigh()) {
        const double z = top - c;
        std::vector<Point3d> feet;
        // Outside Montaro mode each front vertical gives one foot, projected onto the front line.
        // In Montaro mode there is one foot in the middle, and only if the front has a roof
        // profile.
        if (!montaro) {
            for (const auto& vertical : m_vProfs[2])
                feet.push_back(frontPoint(vertical->getStartAxisPoint()));
        } else if (!m_roof[2].empty()) {
            feet.push_back(M);
        }
        for (const Point3d& f : feet) {
            const bool onP1 = montaro ? xH >= positionOf(M) - kEps : positionOf(f) <= xH + kEps;
            auto strut = frontStrut(f, z, onP1);
            if (!strut)
                continue;
            addStrutConnectors(*strut, onP1);
            addProfile(std::move(strut), m_stiffeners1, kTyp1, 0);
        }
    }

    // Struts at the front's intermediate horizontals (Montaro line).
    for (std::size_t i = 0; i < m_zwHProfs[2].size(); ++i) {
        const CIwKonsProfil& rail = *m_zwHProfs[2][i];
        if (rail.originContains("cutOut"))
            continue;
        const double z = rail.getStartPoint().z;
        const bool onP1 = xH >= positionOf(M) - kEps;
        const bool upper = rail.originContains("upperModuleProfile");
        // The extra 20 puts the strut's axis at the rail's height. When the strut is too short it
        // is left out, but the leg members below are still made from the middle position.
        if (auto strut = frontStrut(M, z + 20.0, onP1)) {
            addStrutConnectors(*strut, onP1);
            addProfile(std::move(strut), m_stiffeners2, kTyp1, 0);
        }
        // This vector hides the helper function of the same name for the rest of the loop body.
        const std::vector<double> at{positionOf(M)};
        const std::vector<double> none;
        // An upper module profile gets members along both legs, without the shortening at 45
        // degrees. Other rails get one only on the leg that the middle strut runs to.
        legMembers(z, onP1 || upper ? at : none, !onP1 || upper ? at : none, !upper);
    }

    // Struts at the stiffening levels, one for each front vertical.
    for (double level : stiffeningLevels(top, elevation, false, c)) {
        // Collects the outer edges of the struts actually made, 20 away from the foot: a strut at
        // 600 on the P1 side is entered as 580, one at 900 on the other side as 920. A side
        // without struts stays empty and gets no member.
        std::vector<double> p1Side;
        std::vector<double> p0Side;
        for (const auto& vertical : m_vProfs[2]) {
            const Point3d f = frontPoint(vertical->getStartAxisPoint());
            const bool onP1 = positionOf(f) <= xH + kEps;
            auto strut = frontStrut(f, level + 20.0, onP1);
            if (!strut)
                continue;
            // Here the front connector sits at the strut's underside, 40 below its upper face, and
            // not beside it as in addStrutConnectors.
            attachConnector(*strut, strut->getStartPoint() - kZ * 40.0, N2, -kZ);
            attachConnector(*strut, strut->getEndPoint(), onP1 ? -D2 : D2, -N2,
                            onP1 ? m_angle[1] : m_angle[0], true);
            addProfile(std::move(strut), m_stiffeners2, kTyp1, 0);
            (onP1 ? p1Side : p0Side).push_back(positionOf(f) + (onP1 ? -20.0 : 20.0));
        }
        legMembers(level, p1Side, p0Side, true);
    }
}

// Struts run from the legs square to them towards the front, and a member along the front ties
// them. Montaro mode places them by the intermediate horizontals, the other mode by the leg
// verticals and the stiffening levels.
void CEwKonstruktion::calcAussteifungTyp2()
{
    // A free front in a form that is not simple gets the message and no stiffeners at all. Any
    // other form that is not simple gets the second message and is still calculated.
    if (isSideFree(2) && !isSimpleForm()) {
        AfxMessageBox(
            app::translate(
                "Aus statischen Gründen benötigt die Eckkonstruktion eine Aussteifung.\nDiese "
                "wird vom Programm jedoch nicht berechnet und auch\nin der Materialermittlung "
                "nicht berücksichtigt.\n\nBitte setzen sie sich mit Talvo in Verbindung um eine "
                "statisch\nkorrekte Aussteifung für diese Situation zu erarbeiten.")
                .GetString(),
            MB_OK);
        return;
    }
    if (!isSimpleForm())
        AfxMessageBox(
            app::translate("Aus statischen Gründen benötigt die Eckkonstruktion eine "
                           "zusätzliche Aussteifung.\nDiese wird vom Programm jedoch nicht "
                           "ausreichend genau berechnet und auch\nin der Materialermittlung "
                           "nicht vollständig berücksichtigt.\n\nBitte setzen sie sich mit "
                           "Talvo in Verbindung um eine statisch\nkorrekte Aussteifung für "
                           "diese Situation zu erarbeiten.")
                .GetString(),
            MB_OK);

    const double c = clad();
    const bool high = storeyHigh();
    const std::vector<double> levels = stiffeningLevels(m_topPt[2].z, m_storeyElevation, !high, c);
    const Point3d P1 = m_floorPt[1];
    const Point3d P0 = m_floorPt[0];
    const Point3d C = m_floorPt[2];
    const Vector3d D2 = m_sideDir[2];
    const Vector3d N2 = m_sideNormal[2];
    // A point of the plane 40 behind the front line, in which the leg struts end.
    const Point3d planePoint = P1 + N2 * 40.0;
    // P0 projected onto leg 0, counted from C, and P1 projected onto leg 1, counted from P0. Only
    // between these feet and the front does a line square to the leg hit the front between its
    // corners. With a right angle at C, fa is 0 and the whole leg qualifies.
    const double fa = (P0 - C).dotProduct(m_sideDir[0]);
    const double fb = (P1 - P0).dotProduct(m_sideDir[1]);

    // A strut from a leg along its normal, as far as the line 20 further along the leg reaches
    // the front plane; null when 65 mm or shorter.
    auto legStrut = [&](int leg, const Point3d& from, double z) -> std::unique_ptr<CIwKonsProfil> {
        const Vector3d N = m_sideNormal[leg];
        const Vector3d along = leg == 0 ? m_sideDir[0] : -m_sideDir[1];
        // The cosine between the leg's normal and the front's. At zero the strut would run
        // parallel to the front and never reach it.
        const double across = N.dotProduct(N2);
        if (std::abs(across) <= kEps)
            return nullptr;
        const Point3d parallel = from + along * 20.0;
        // Distance to the plane divided by the cosine gives the length along the strut. At -500
        // and -0.7071 the signs cancel and t is 707.1. A strut that points away from the front
        // gets a negative t and is dropped by the next test.
        const double t = (planePoint - parallel).dotProduct(N2) / across;
        if (t <= kShortest)
            return nullptr;
        auto strut = std::make_unique<CIwKonsProfil>(0, at(from, z), at(from + N * t, z), -kZ);
        attachConnector(*strut, strut->getStartPoint() - kZ * 40.0, -kZ, N);
        attachConnector(*strut, strut->getEndPoint() + along * 20.0 - kZ * 20.0, along, -N,
                        leg == 0 ? m_angle[1] : m_angle[0], true);
        return strut;
    };
    auto wholeFront = [&](double z) {
        return std::make_unique<CIwKonsProfil>(0, at(P1 + D2 * getEndOffset(2, 0), z),
                                               at(P0 - D2 * getEndOffset(2, 1), z), N2);
    };

    if (app::montaroMode() != 0) {
        // The horizontals come from the leg opposite the one with modules, while the blocker top
        // is asked for on the module leg itself.
        const bool aHasModules = !m_modules[0].empty();
        const ProfileList& horizontals = aHasModules ? m_zwHProfs[1] : m_zwHProfs[0];
        // Starts at zero so that the T > 0 test below fails unless getBlockerTop sets a height.
        double T = 0.0;
        getBlockerTop(aHasModules ? 0 : 1, T, nullptr);
        for (const auto& rail : horizontals) {
            const double z = rail->getStartAxisPoint().z;
            std::array<std::optional<Point3d>, 2> ends;
            for (int leg = 0; leg < 2; ++leg) {
                // A leg without room still gets a strut where the rail lies at or above the
                // blocker's top: with T = 900 a rail at 1200 qualifies, one at 800 does not. A
                // roof profile is needed in either case, as its middle is the strut's starting
                // point.
                if ((!hasRoomForProfiles(leg) && !(T > 0.0 && T <= z)) || m_roof[leg].empty())
                    continue;
                const CIwKonsProfil& roof = *m_roof[leg].front();
                const Point3d mid = roof.getStartPoint() + roof.m_direction * (roof.m_length / 2);
                auto strut = legStrut(leg, mid + m_sideNormal[leg] * 20.0, z + 20.0);
                if (!strut)
                    continue;
                // The end must be read before the strut is moved away. An entry left empty means
                // that this leg has no strut at this height.
                ends[leg] = strut->getEndPoint();
                addProfile(std::move(strut), m_extraProfs, kTyp2, 0);
            }
            if (!ends[0] && !ends[1])
                continue;
            std::unique_ptr<CIwKonsProfil> member;
            if (rail->originContains("upperModuleProfile")) {
                member = wholeFront(z);
                attachConnector(*member, member->getStartPoint() + N2 * 40.0 + D2 * 65.0, -D2, N2);
                attachConnector(*member, member->getEndPoint() + N2 * 40.0 - D2 * 65.0, D2, N2);
            } else {
                auto onFront = [&](const Point3d& p) {
                    return at(P1 + D2 * (p - P1).dotProduct(D2), z);
                };
                // The member reaches 100 past each strut. With only one strut it runs 200 towards
                // the missing one: strut 0 alone at 300 gives 200 to 500, strut 1 alone at 900
                // gives 700 to 1000.
                const Point3d from =
                    ends[0] ? onFront(*ends[0]) - D2 * 100.0 : onFront(*ends[1]) - D2 * 200.0;
                const Point3d to =
                    ends[1] ? onFront(*ends[1]) + D2 * 100.0 : onFront(*ends[0]) + D2 * 200.0;
                member = std::make_unique<CIwKonsProfil>(0, from, to, N2);
            }
            addProfile(std::move(member), m_stiffeners2, kTyp2, 0);
        }
        return;
    }

    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double z = levels[i];
        bool made = false;
        for (int leg = 0; leg < 2; ++leg) {
            if (!hasRoomForProfiles(leg))
                continue;
            for (const auto& vertical : m_vProfs[leg]) {
                const Point3d axis = vertical->getStartAxisPoint();
                // Skips verticals whose strut would pass the front's far corner. With fa = 200 on
                // leg 0, a vertical 150 from C is left out and one at 400 is kept.
                const bool reaches = leg == 0 ? (axis - C).dotProduct(m_sideDir[0]) >= fa - kEps
                                              : (axis - P0).dotProduct(m_sideDir[1]) <= fb + kEps;
                if (!reaches)
                    continue;
                if (auto strut = legStrut(leg, axis + m_sideNormal[leg] * 20.0, z)) {
                    addProfile(std::move(strut), m_stiffeners1, kTyp2, 0);
                    made = true;
                }
            }
        }
        // Below storey height the last level gets its struts but no front member; with three
        // levels only the first two are tied.
        const bool last = i + 1 == levels.size();
        if (made && (!last || high))
            addProfile(wholeFront(z), m_stiffeners2, kTyp2, 0);
    }
}

} // namespace bathsuite::construction
