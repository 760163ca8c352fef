// CIwBlocker: an obstacle of a construction (a module, an opening, a neighbouring wall or an
// unlinked end) as a rectangle in the wall's elevation, with the elements added for it.
#pragma once

#include "bathsuite/construction/CIwKonsGeo.h"

#include "platform/host/db/ObjectId.h"
#include "platform/host/geom/Point3d.h"

#include <array>
#include <cfloat>
#include <memory>

namespace bathsuite::walls {
class CIWProduct;
}

namespace bathsuite::construction {

// Bits of m_holdingProfiles.
inline constexpr int kHoldingLeft = 2;
inline constexpr int kHoldingRight = 4;
inline constexpr int kProfileAbove = 8;
inline constexpr int kProfileBelow = 16;

class CIwBlocker {
public:
    CIwBlocker() = default;
    // A copy takes every plain field; the elements stay with the original.
    CIwBlocker(const CIwBlocker& other);
    CIwBlocker& operator=(const CIwBlocker& other);
    CIwBlocker(CIwBlocker&&) noexcept = default;
    CIwBlocker& operator=(CIwBlocker&&) noexcept = default;
    ~CIwBlocker();

    double getWidth() const { return m_right - m_left; }
    double getHeight() const { return m_top - m_bottom; }
    host::geom::Point3d getCenter(double y) const;
    // The edges widened by a holding profile (one profile width, 40 mm) unless suppressed.
    double getLeft() const;
    double getRight() const;
    // Side 0 the left, 1 the right edge; any other side 0.
    double getEdge(int side) const;
    bool hasHoldingProfile(int side) const;
    // The module's weight and that of the elements added for it, kg.
    double getWeight() const;
    // The height of the holding rail at the module's top, mm; 0 unless it lies between 800 and
    // 1400.
    int getHoldingRailHeight() const;

    double m_left = 0.0;
    double m_right = 0.0;
    double m_top = DBL_MAX;
    double m_bottom = 0.0;
    double m_endAngle = 0.0;
    double m_openingDepth = 0.0;
    host::db::ObjectId m_moduleId;
    const walls::CIWProduct* m_module = nullptr;
    bool m_holdingRail = false;
    bool m_noHoldingProfiles = false;
    int m_holdingProfiles = 0;
    int m_pin = 0;
    int m_openingKind = 0;
    std::array<std::unique_ptr<CIwKonsGeo>, 4> m_elements;

private:
    void copyFields(const CIwBlocker& other);
};

} // namespace bathsuite::construction
