// The obstacle record and its small queries.
#include "bathsuite/construction/CIwBlocker.h"

#include "bathsuite/walls/CIWProduct.h"

#include <cmath>

namespace bathsuite::construction {
namespace {

// The width of one profile.
constexpr double kProfileWidth = 40.0;
// A holding rail is only made for a module top in this range (mm).
constexpr double kRailLowest = 800.0;
constexpr double kRailHighest = 1400.0;

} // namespace

// The element slots start empty because their unique pointers cannot be shared with the original.
CIwBlocker::CIwBlocker(const CIwBlocker& other)
{
    copyFields(other);
}

// The elements held so far belonged to the old obstacle and are deleted. Without the self check,
// assigning a blocker to itself would delete its own elements.
CIwBlocker& CIwBlocker::operator=(const CIwBlocker& other)
{
    if (this != &other) {
        copyFields(other);
        for (auto& element : m_elements)
            element.reset();
    }
    return *this;
}

CIwBlocker::~CIwBlocker() = default;

// A new plain field has to be added here too, or copies will not carry its value.
void CIwBlocker::copyFields(const CIwBlocker& other)
{
    m_left = other.m_left;
    m_right = other.m_right;
    m_top = other.m_top;
    m_bottom = other.m_bottom;
    m_endAngle = other.m_endAngle;
    m_openingDepth = other.m_openingDepth;
    m_moduleId = other.m_moduleId;
    m_module = other.m_module;
    m_holdingRail = other.m_holdingRail;
    m_noHoldingProfiles = other.m_noHoldingProfiles;
    m_holdingProfiles = other.m_holdingProfiles;
    m_pin = other.m_pin;
    m_openingKind = other.m_openingKind;
}

// Uses the bare edges, without holding profiles. The top is DBL_MAX by default, so the height is
// only meaningful once it has been set.
host::geom::Point3d CIwBlocker::getCenter(double y) const
{
    return {m_left + getWidth() / 2, y, m_bottom + getHeight() / 2};
}

double CIwBlocker::getLeft() const
{
    // A left edge at 500 with its bit set becomes 460, unless the profiles are suppressed.
    return (m_holdingProfiles & kHoldingLeft) && !m_noHoldingProfiles ? m_left - kProfileWidth
                                                                      : m_left;
}

double CIwBlocker::getRight() const
{
    return (m_holdingProfiles & kHoldingRight) && !m_noHoldingProfiles ? m_right + kProfileWidth
                                                                       : m_right;
}

double CIwBlocker::getEdge(int side) const
{
    if (side == 0)
        return getLeft();
    if (side == 1)
        return getRight();
    return 0.0;
}

// Reports the bit alone, even when m_noHoldingProfiles keeps getLeft and getRight from widening
// the edge.
bool CIwBlocker::hasHoldingProfile(int side) const
{
    if (side == 0)
        return (m_holdingProfiles & kHoldingLeft) != 0;
    if (side == 1)
        return (m_holdingProfiles & kHoldingRight) != 0;
    return false;
}

double CIwBlocker::getWeight() const
{
    double weight = m_module ? m_module->weight : 0.0;
    for (const auto& element : m_elements)
        if (element)
            weight += element->getWeight();
    return weight;
}

int CIwBlocker::getHoldingRailHeight() const
{
    if (!m_holdingRail || !m_module)
        return 0;
    // A mounting height of 300 plus 820.6 gives 1120.6 and returns 1120. Exactly 800 or 1400
    // returns 0.
    const double h = m_module->mountingHeight + m_module->geometry[2];
    return h > kRailLowest && h < kRailHighest ? static_cast<int>(std::trunc(h)) : 0;
}

} // namespace bathsuite::construction
