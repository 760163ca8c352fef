// The frame elements: geometry, splitting, weights and origin texts.
#include "bathsuite/construction/CIwKonsGeo.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace bathsuite::construction {
namespace {

using host::geom::Matrix3d;
using host::geom::Point3d;
using host::geom::Vector3d;

constexpr double kPieceLength = 5000.0;
// The weight of one rail bar of kPieceLength, kg.
constexpr double kKgPerPiece = 6.67;
// The shortest piece a split leaves.
constexpr double kShortestPiece = 65.0;
// Distance from the reference line of an element to its axis, measured along the normal.
constexpr double kAxisOffset = 20.0;
constexpr double kAngleTolerance = 0.01;

} // namespace

// The normal itself is not stored; getNormal rebuilds it from direction and y axis, so it follows
// every transformation. Direction (1, 0, 0) and normal (0, 0, 1) give the y axis (0, 1, 0), and
// their cross product returns (0, 0, 1). The two arguments should be perpendicular unit vectors
// for this to hold.
CIwKonsGeo::CIwKonsGeo(const Point3d& position, const Vector3d& direction, const Vector3d& normal)
    : m_position(position), m_direction(direction), m_yAxis(normal.crossProduct(direction))
{
}

CIwKonsGeo::~CIwKonsGeo() = default;

void CIwKonsGeo::transformBy(const Matrix3d& matrix)
{
    m_position = m_position.transformedBy(matrix);
    m_direction = m_direction.transformedBy(matrix);
    m_yAxis = m_yAxis.transformedBy(matrix);
}

Point3d CIwKonsGeo::getEndPoint() const
{
    return m_position + m_direction * length();
}

Point3d CIwKonsGeo::getPoint(int end) const
{
    if (end == 0)
        return getStartPoint();
    if (end == 1)
        return getEndPoint();
    return Point3d();
}

Vector3d CIwKonsGeo::getNormal() const
{
    return m_direction.crossProduct(m_yAxis);
}

Point3d CIwKonsGeo::getStartAxisPoint() const
{
    return getStartPoint() + getNormal() * kAxisOffset;
}

Point3d CIwKonsGeo::getEndAxisPoint() const
{
    return getEndPoint() + getNormal() * kAxisOffset;
}

Point3d CIwKonsGeo::getAxisPoint(int end) const
{
    if (end == 0)
        return getStartAxisPoint();
    if (end == 1)
        return getEndAxisPoint();
    return Point3d();
}

// Turns about the axis line, not the reference line, so the axis points stay in place while the
// position swings around them.
void CIwKonsGeo::rotateAboutAxis(double angle)
{
    transformBy(Matrix3d::rotation(angle, m_direction, getStartAxisPoint()));
}

void CIwKonsGeo::setOrigin(const char* kind, int line)
{
    const bool hasKind = kind != nullptr && *kind != '\0';
    if (line > 0)
        m_origin.Format("%s, Zeile %d", hasKind ? kind : "Element", line);
    else if (hasKind)
        m_origin = kind;
}

void CIwKonsGeo::appendOrigin(const char* step, const char* routine, int line)
{
    if (routine == nullptr || *routine == '\0')
        m_origin.AppendFormat(", %s", step ? step : "");
    else
        m_origin.AppendFormat(", %s, %s", step ? step : "", routine);
    if (line >= 1)
        m_origin.AppendFormat(", Zeile %d", line);
}

// The search begins at the second character, so the kind at the very start is not matched. In
// "Profil, cutOut" the text cutOut is found, but Profil is not.
bool CIwKonsGeo::originContains(const char* text) const
{
    return text != nullptr && m_origin.Find(text, 1) > 0;
}

// The points must differ, as the direction is their normalised difference. The length is kept
// separately, so splitAt can shorten a profile without touching its direction.
CIwKonsProfil::CIwKonsProfil(int line, const Point3d& start, const Point3d& end,
                             const Vector3d& normal)
    : CIwKonsGeo(start, (end - start).normal(), normal), m_length(start.distanceTo(end))
{
    setOrigin("Profil", line);
}

void CIwKonsProfil::transformBy(const Matrix3d& matrix)
{
    CIwKonsGeo::transformBy(matrix);
    // Attached elements hold absolute positions, so they have to move with the profile.
    for (auto& element : m_attached)
        if (element)
            element->transformBy(matrix);
}

double CIwKonsProfil::getWeight() const
{
    // A bar of 2500 weighs 3.335 kg. An inactive profile adds nothing itself, but its attached
    // elements are still counted.
    double weight = m_active ? m_length / kPieceLength * kKgPerPiece : 0.0;
    for (const auto& element : m_attached)
        if (element)
            weight += element->getWeight();
    return weight;
}

// Takes the first free slot. On false the element has not been stored and is deleted with the
// parameter.
bool CIwKonsProfil::attach(std::unique_ptr<CIwKonsGeo> element)
{
    for (auto& slot : m_attached)
        if (!slot) {
            slot = std::move(element);
            return true;
        }
    return false;
}

CIwKonsGeo* CIwKonsProfil::attached(int slot) const
{
    return slot >= 0 && slot < 4 ? m_attached[slot].get() : nullptr;
}

// Removes the span from a to b, measured from the start. A profile of 2000 cut from 800 to 1200
// keeps its first 800 and returns a new one for the last 800. Null does not mean unchanged: the
// profile may have been shortened, moved or made inactive.
std::unique_ptr<CIwKonsProfil> CIwKonsProfil::splitAt(double a, double b)
{
    const double total = m_length;
    if (b < 0.0 || total < a)
        return nullptr;
    const Point3d start = m_position;
    const Vector3d direction = m_direction;
    const double rest = total - b;
    if (a >= kShortestPiece && rest >= kShortestPiece) {
        auto far = std::make_unique<CIwKonsProfil>(0, start + direction * b,
                                                   start + direction * total, getNormal());
        far->m_type = m_type;
        far->m_active = m_active;
        // Slot 1 goes along with the far piece, while the other slots stay with the near one.
        far->m_attached[1] = std::move(m_attached[1]);
        m_length = a;
        return far;
    }
    // Only the far part is long enough, so this profile becomes that part: with a = 30, b = 500
    // and a total of 2000 it now starts at 500 and is 1500 long.
    if (a < kShortestPiece && rest >= kShortestPiece) {
        m_position = start + direction * b;
        m_length = rest;
    } else if (a > kShortestPiece && rest < kShortestPiece) {
        m_length = a;
    } else {
        // The profile stays in its owner's list but no longer adds its own weight.
        m_active = false;
    }
    return nullptr;
}

// Turns coordinates into distances from the start, which fits a profile running towards greater x.
// Starting at 300, a cut from 700 to 900 becomes 400 to 600.
std::unique_ptr<CIwKonsProfil> CIwKonsProfil::splitAtX(double c1, double c2)
{
    return splitAt(c1 - m_position.x, c2 - m_position.x);
}

std::unique_ptr<CIwKonsProfil> CIwKonsProfil::splitAtY(double c1, double c2)
{
    return splitAt(c1 - m_position.y, c2 - m_position.y);
}

std::unique_ptr<CIwKonsProfil> CIwKonsProfil::splitAtZ(double c1, double c2)
{
    return splitAt(c1 - m_position.z, c2 - m_position.z);
}

bool CIwKonsProfil::isProfileBlockName(const CString& blockName)
{
    return blockName.Find("Profil") >= 0;
}

CIwKonsConnector::CIwKonsConnector(int line, const Point3d& position, const Vector3d& direction,
                                   const Vector3d& normal, double angle, bool is45)
    : CIwKonsGeo(position, direction, normal), m_angle(angle), m_is45(is45)
{
    setOrigin("Winkel", line);
}

double CIwKonsConnector::getWeight() const
{
    if (!m_active)
        return 0.0;
    // Angles are in radians. Straight connectors and flagged 45 degree ones share the light
    // weight; 45 degrees without the flag counts as a special angle. blockName makes the same
    // distinction, so the two must change together.
    const bool straight = std::fabs(m_angle) <= kAngleTolerance;
    const bool fortyFive = m_is45 && std::fabs(m_angle - std::numbers::pi / 4) <= kAngleTolerance;
    return straight || fortyFive ? 0.137 : 1.164;
}

CString CIwKonsConnector::blockName() const
{
    if (std::fabs(m_angle) <= kAngleTolerance)
        return elementBlocks().connector;
    if (m_is45 && std::fabs(m_angle - std::numbers::pi / 4) <= kAngleTolerance)
        return elementBlocks().connector45;
    // The name carries the angle in ten-thousandths of a radian: 0.5 gives "Stavverbinder_5000".
    CString name;
    // Written from the double: the angle follows the wall's slope as stored, and one beyond an
    // int's range keeps its digits in the name.
    name.Format("Stavverbinder_%.0f", std::trunc(m_angle * 10000.0) + 0.0);
    return name;
}

CIwKonsDoubleConnector::CIwKonsDoubleConnector(const Point3d& position, const Vector3d& direction,
                                               const Vector3d& normal, double clampOffset,
                                               double distance)
    : CIwKonsGeo(position, direction, normal), m_distance(distance), m_clampOffset(clampOffset)
{
}

CString parallelConnectorBlockName(double distance, double clampOffset)
{
    CString name;
    // Rounding to whole tenths first makes the test for a whole number exact. A distance of 80
    // with an offset of 12.5 ends in "_80_12.5", while 12.04 rounds to 120 tenths and ends in
    // "_80_12".
    const double tenths = std::round(clampOffset * 10.0);
    if (std::fmod(tenths, 10.0) == 0.0)
        name.Format("Parallelverbinder_%.0f_%.0f", distance, tenths / 10.0);
    else
        name.Format("Parallelverbinder_%.0f_%.1f", distance, tenths / 10.0);
    return name;
}

CString CIwKonsDoubleConnector::blockName() const
{
    return parallelConnectorBlockName(m_distance, m_clampOffset);
}

CIwKonsWinkel::CIwKonsWinkel(const Point3d& position, const Vector3d& direction,
                             const Vector3d& normal)
    : CIwKonsGeo(position, direction, normal)
{
}

} // namespace bathsuite::construction
