// The last step of a pre-wall frame: what another wall already provides is cut away where a
// pre-wall stands against a face at an end, and the back end, floor-side stiffener and end cross
// profiles stop before a coupled neighbour that continues the wall.
#include "bathsuite/construction/CVwKonstruktion.h"

#include "bathsuite/app/ModuleGlobals.h"
#include "bathsuite/construction/internal/FrameGeometry.h"
#include "bathsuite/walls/CVorwand.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace bathsuite::construction {

using namespace frame;
using host::geom::Point3d;

void CVwKonstruktion::trimAtAdjoiningWalls()
{
    if (!m_vorwand || m_prefabricated || app::montaroMode() != 0)
        return;
    const walls::CVorwand& wall = *m_vorwand;
    const double t = wall.claddingThickness;

    // Cuts the first (or last) profile of a rail list in x, keeping a far piece after it.
    auto cutRail = [](ProfileList& list, bool first, double x0, double x1) {
        if (list.empty())
            return;
        const std::size_t index = first ? 0 : list.size() - 1;
        if (auto piece = list[index]->splitAtX(x0, x1))
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(piece));
    };
    auto reaches = [](const CIwBlocker& other, double top) {
        return other.getHeight() >= top || std::fabs(other.getHeight() - top) <= 1.0;
    };

    // Pre-walls standing against the front at an end.
    for (int end = 0; end < 2; ++end) {
        const CIwBlocker* other = m_faceWalls[end].get();
        const int condition = end == 0 ? wall.startCondition : wall.endCondition;
        if (!other || condition != 1)
            continue;
        const double a = other->m_endAngle;
        if (CIwKonsProfil* ep = m_endProfiles[0][end].get()) {
            ep->splitAtZ(0.0, other->getHeight());
            // The foot connector goes with the cut-away part. An end profile at a building wall
            // may have none, and then its top connector took the first slot: it stays with the
            // piece above the other wall.
            std::unique_ptr<CIwKonsGeo>& first = ep->m_attached[0];
            if (first && (!ep->m_active || first->getStartPoint().z < other->getHeight()))
                first.reset();
            if (!ep->m_active)
                ep->m_attached[1].reset();
        }
        double x0 = other->m_left;
        double x1 = other->m_right;
        if (end == 0)
            x1 = std::tan(a) * t + other->m_right - t / std::cos(a);
        else
            x0 = std::tan(a) * t + other->m_left + t / std::cos(a);
        cutRail(m_rails[0][0], end == 0, x0, x1);
        const int topFlag = end == 0 ? wall.topBounded[0] : wall.topBounded[2];
        if (topFlag != 0 && reaches(*other, m_top[end].z))
            cutRail(m_rails[0][1], end == 0, x0, x1);
    }
    // Pre-walls standing against the back at an end.
    for (int end = 0; end < 2; ++end) {
        const CIwBlocker* other = m_faceWalls[2 + end].get();
        const int condition = end == 0 ? wall.startCondition : wall.endCondition;
        if (!other || condition != 1)
            continue;
        if (CIwKonsProfil* ep = m_endProfiles[1][end].get())
            ep->splitAtZ(0.0, other->getHeight());
        cutRail(m_rails[1][0], end == 0, other->m_left, other->m_right);
        const int topFlag = end == 0 ? wall.topBounded[0] : wall.topBounded[2];
        if (topFlag != 0 && reaches(*other, m_top[2 + end].z))
            cutRail(m_rails[1][1], end == 0, other->m_left, other->m_right);
    }
    if (wall.wallKind == walls::InstWall::TRENNWAND)
        return;
    // Coupled neighbours continuing the wall at an end.
    for (int end = 0; end < 2; ++end) {
        const CIwBlocker* other = end == 0 ? m_startNeighbour.get() : m_endNeighbour.get();
        if (!other)
            continue;
        CIwKonsProfil* backEnd = m_endProfiles[1][end].get();
        if (m_top[2 + end].z > other->getHeight() + kEps && backEnd)
            backEnd->splitAtZ(0.0, other->m_top);
        if (!(wall.depth >= other->getWidth() || std::fabs(wall.depth - other->getWidth()) <= 1.0))
            continue;
        if (m_zwaFloorSide[end])
            m_zwaFloorSide[end]->splitAtY(other->m_left, DBL_MAX);
        for (auto& p : m_zwaEnds[end]) {
            if (!(other->m_top > p->getStartPoint().z))
                break;
            const Point3d oldEnd = p->getEndPoint();
            p->splitAtY(other->m_left - kRail, DBL_MAX);
            if (CIwKonsGeo* element = p->m_attached[1].get())
                element->transformBy(host::geom::Matrix3d::translation(p->getEndPoint() - oldEnd));
        }
    }
}

} // namespace bathsuite::construction
