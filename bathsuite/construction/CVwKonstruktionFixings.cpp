// The fixings of a pre-assembled pre-wall: rows of brackets along its floor rails, top rails, end
// profiles, opening pieces and back module rails, and parallel connectors along the floor where
// the wall stands against another wall at its end.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"

#include <cmath>

namespace bathsuite::construction {
namespace {

using namespace frame;
using host::geom::Point3d;
using host::geom::Vector3d;

// Neighbouring fixings of a row lie closer than this; a row's ends keep this far from the
// profile's ends; an intermediate fixing keeps this far from an opening.
constexpr double kRowSpacing = 800.0;
constexpr double kRowInset = 200.0;
constexpr double kOpeningClearance = 105.0;
constexpr double kParallelDistance = 133.0;

// The intermediate fixings of a row of the length d: n of them, s apart.
void rowSpacing(double d, int& n, double& s)
{
    // Rounding down gives the fewest intermediate fixings that keep the gaps under kRowSpacing: d
    // = 2000 gives n = 2 and s = 666.7, d = 1600 gives n = 2 and s = 533.3, d = 799 gives n = 0. A
    // d of zero or less gives n = 0, so loops from 1 to n place nothing and s goes unused.
    n = d > 0.0 ? frame::countOf(std::floor(std::floor(d) / kRowSpacing)) : 0;
    s = d / (n + 1);
}

} // namespace

// Works through the finished frame list by list, so the rails, opening pieces, end profiles and
// module rails have to be in place before the call. Without a wall it adds nothing. Each fixing is
// handed over with the __LINE__ of the call that placed it.
void CVwKonstruktion::calcVorfertigung()
{
    if (!m_vorwand)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const bool partition = wall.wallKind == walls::InstWall::TRENNWAND;
    const bool endContact = !wall.endContactId.isNull();

    auto bracket = [&](const Point3d& at, const Vector3d& direction, const Vector3d& normal,
                       int line) {
        addWinkel(std::make_unique<CIwKonsWinkel>(at, direction, normal), line);
    };
    auto parallel = [&](const Point3d& at, const Vector3d& direction, int line) {
        addParallelverbinder(std::make_unique<CIwKonsDoubleConnector>(
                                 at, direction, kZ, m_distInstwand + kHalfRail, kParallelDistance),
                             line);
    };
    // The bounds are strict: an opening at x = 1000 with a width of 900 blocks positions between
    // 895 and 2005, while 895 itself is still free. With floorOnly set, just openings whose z is
    // exactly 0 count.
    auto nearOpening = [&](double x, bool floorOnly) {
        for (const auto& o : wall.openings)
            if ((!floorOnly || o.z == 0.0) && o.x - kOpeningClearance < x &&
                x < o.x + o.width + kOpeningClearance)
                return true;
        return false;
    };
    // A row of brackets from a to b along the axis, the intermediate ones left out where asked.
    auto bracketRow = [&](const Point3d& a, const Point3d& b, const Vector3d& axis,
                          const Vector3d& direction, const Vector3d& normal, int skipNear) {
        // The distance from a to b sets the spacing, but the steps run along the axis, so b must
        // lie on that axis seen from a. Callers give b the y and z of a where the rail could
        // slope. The two end brackets are placed without an opening test; skipNear below 0
        // switches the test off for the others, and 1 limits it to floor openings.
        int n = 0;
        double s = 0.0;
        rowSpacing(a.distanceTo(b), n, s);
        bracket(a, direction, normal, __LINE__);
        for (int k = 1; k <= n; ++k) {
            const Point3d at = a + axis * (k * s);
            if (skipNear >= 0 && nearOpening(at.x, skipNear == 1))
                continue;
            bracket(at, direction, normal, __LINE__);
        }
        bracket(b, direction, normal, __LINE__);
    };
    constexpr int kNoTest = -1;
    constexpr int kFloorOpening = 1;

    // Front floor with the pieces around openings.
    if (!m_rails[0][0].empty()) {
        Point3d A = m_rails[0][0].front()->getStartAxisPoint() + kX * kRowInset;
        Point3d B = m_rails[0][0].back()->getEndAxisPoint() - kX * kRowInset;
        struct PieceRow {
            const ProfileList* list;
            Vector3d direction;
            Vector3d normal;
        };
        const PieceRow pieces[] = {
            {&m_openingFill[1][0], kY, kZ},   {&m_openingBackRail[0], kZ, -kY},
            {&m_openingBackRail[1], kZ, -kY}, {&m_openingFill[0][1], -kY, -kZ},
            {&m_openingFill[0][0], -kY, kZ},
        };
        // These short pieces get exactly two brackets, one kRowInset in from each end, with no
        // intermediate ones and no opening test.
        for (const PieceRow& row : pieces)
            for (const auto& p : *row.list) {
                bracket(p->getStartAxisPoint() + kX * kRowInset, row.direction, row.normal,
                        __LINE__);
                bracket(p->getEndAxisPoint() - kX * kRowInset, row.direction, row.normal, __LINE__);
            }
        if (!endContact) {
            bracketRow(A, B, kX, -kY, kZ, kFloorOpening);
        } else {
            int n = 0;
            double s = 0.0;
            rowSpacing(A.distanceTo(B), n, s);
            // Both ends move by the same vector, so the n and s computed beforehand still fit the
            // shifted row. The parallel connectors are set without the opening test that the
            // bracket row applies.
            const Vector3d shift =
                kX * m_distInstwand + kY * kHalfRail - kZ * (m_distInstwand + kHalfRail);
            A = A + shift;
            B = B + shift;
            parallel(A, kY, __LINE__);
            for (int k = 1; k <= n; ++k)
                parallel(A + kX * (k * s), kY, __LINE__);
            parallel(B, kY, __LINE__);
        }
    }

    // Back floor: the openings' widths count against the spacing.
    if (!m_rails[1][0].empty()) {
        Point3d A = m_rails[1][0].front()->getStartAxisPoint() + kX * kRowInset;
        Point3d B = m_rails[1][0].back()->getEndAxisPoint() - kX * kRowInset;
        double d = A.distanceTo(B);
        for (const auto& o : wall.openings)
            d -= o.width;
        int n = 0;
        double s = 0.0;
        rowSpacing(d, n, s);
        if (partition && endContact) {
            // Mirrors the front row's shift in y, because the connectors of the back plane face
            // -kY instead of kY.
            const Vector3d shift =
                kX * m_distInstwand - kY * kHalfRail - kZ * (m_distInstwand + kHalfRail);
            A = A + shift;
            B = B + shift;
            parallel(A, -kY, __LINE__);
            for (int k = 1; k <= n; ++k)
                parallel(A + kX * (k * s), -kY, __LINE__);
            parallel(B, -kY, __LINE__);
        } else {
            bracket(A, kY, kZ, __LINE__);
            for (int k = 1; k <= n; ++k) {
                const Point3d at = A + kX * (k * s);
                // Openings at every height count here, whereas the front floor row heeds just
                // those that start at z = 0.
                if (!nearOpening(at.x, false))
                    bracket(at, kY, kZ, __LINE__);
            }
            bracket(B, kY, kZ, __LINE__);
        }
    }

    // End profiles.
    struct EndRow {
        const CIwKonsProfil* profile;
        bool applies;
        Vector3d direction;
        Vector3d normal;
    };
    // The front end profiles take a row just where the wall's condition at that end is 1. The back
    // ones of a pre-wall take one whatever the condition, and those of a partition wall follow the
    // same rule as the front. The direction and normal of the back rows also depend on the kind of
    // wall.
    const EndRow ends[] = {
        {m_endProfiles[0][0].get(), wall.startCondition == 1, -kY, kX},
        {m_endProfiles[1][0].get(), !partition || wall.startCondition == 1, partition ? kY : -kX,
         partition ? kX : -kY},
        {m_endProfiles[0][1].get(), wall.endCondition == 1, -kY, -kX},
        {m_endProfiles[1][1].get(), !partition || wall.endCondition == 1, partition ? kY : kX,
         partition ? -kX : -kY},
    };
    for (const EndRow& row : ends) {
        if (!row.profile || !row.applies)
            continue;
        Point3d P = row.profile->getStartAxisPoint();
        // The row is measured from the floor build-up instead of the profile's own lower end, and
        // its upper end from one rail above the axis end.
        P.z = m_floorBuildUp;
        const Point3d Q = row.profile->getEndAxisPoint() + kZ * kRail;
        // At 400 or less the two insets would meet or cross, so a short profile gets no row. With
        // a height of 2400 the end brackets sit 200 from either end, 2000 apart, and rowSpacing
        // adds two more between them.
        if (P.distanceTo(Q) > 2 * kRowInset)
            bracketRow(P + kZ * kRowInset, Q - kZ * kRowInset, kZ, row.direction, row.normal,
                       kNoTest);
    }

    // Front top rail under a bounded top: the row runs level at its start's height.
    if (!m_rails[0][1].empty() && wall.topBounded[0] != 0) {
        const ProfileList& tops = m_rails[0][1];
        const Point3d A = tops.front()->getStartAxisPoint();
        Point3d B = tops.front()->getEndAxisPoint();
        bool further = false;
        for (std::size_t i = 1; i < tops.size(); ++i) {
            const Point3d e = tops[i]->getEndAxisPoint();
            // Looks for the rail that ends furthest right. The end of the first rail counts only
            // if no later rail ends to the right of A.
            if (e.x > A.x && (!further || e.x > B.x)) {
                B = e;
                further = true;
            }
        }
        bracketRow(A + kX * kRowInset, Point3d(B.x - kRowInset, A.y, A.z), kX, -kY, -kZ,
                   kFloorOpening);
    }

    // Back top rail of a free-topped pre-wall.
    if (!m_rails[1][1].empty() && wall.topBounded[0] == 0 && !partition) {
        const Point3d A = m_rails[1][1].front()->getStartAxisPoint() + kX * kRowInset;
        const Point3d B = m_rails[1][1].back()->getEndAxisPoint() - kX * kRowInset;
        // B takes its y and z from A, which keeps the row parallel to kX as bracketRow needs.
        bracketRow(A, Point3d(B.x, A.y, A.z), kX, kZ, -kY, kNoTest);
    }

    // Back module rails.
    const ProfileList& moduleRails = m_elementHProfs[1];
    if (!moduleRails.empty()) {
        // A pre-wall of wallType 0 gets a separate row on each module rail. In the other case a
        // single row spans from the start of the first rail to the end of the last, at the height
        // of the first, so the list has to run from left to right.
        if (wall.wallType == 0 && wall.wallKind == walls::InstWall::VORWAND) {
            for (const auto& p : moduleRails) {
                const Point3d A = p->getStartAxisPoint() + kX * kRowInset;
                const Point3d B = p->getEndAxisPoint() - kX * kRowInset;
                bracketRow(A, Point3d(B.x, A.y, A.z), kX, -kZ, -kY, kNoTest);
            }
        } else {
            const Point3d A = moduleRails.front()->getStartAxisPoint() + kX * kRowInset;
            const Point3d B = moduleRails.back()->getEndAxisPoint() - kX * kRowInset;
            bracketRow(A, Point3d(B.x, A.y, A.z), kX, -kZ, -kY, kNoTest);
        }
    }
}
} // namespace bathsuite::construction
