// Drain placement: grid and L-shape splits, squaring up a nearly square roof, and the automatic
// placements of the roof drain dialog.
#include "plantools/drainage/DrainPlacement.h"

#include "plantools/app/ModuleGlobals.h"
#include "plantools/drainage/CDachablaufDlg.h"
#include "plantools/drainage/DrainSizing.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

using host::geom::Point3d;
using host::geom::Vector3d;
using plantools::app::translate;

namespace {

constexpr double kPlacementSquareSlack = 3.0 * std::numbers::pi / 180.0;

int placementCut(double v)
{
    return std::isfinite(v) && v > 0.0 && v < 1e9 ? static_cast<int>(v) : 0;
}

const CString& placementPath(const CDachablaufData& drain, bool plan)
{
    return plan ? drain.block2d : drain.block3d;
}

// One drain per grid cell of the rectangle at `origin` with unit axes e1 and e2.
int placementGrid(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                  const CAufstockArtikel* raising, const Point3d& origin, const Vector3d& e1,
                  const Vector3d& e2, double w, double h, int rows, int columns, double shift)
{
    const CString& path = placementPath(drain, roofDrainDrawingType() == 1);
    int placed = 0;
    for (const Point3d& g : gridPoints(w, h, rows, columns)) {
        const Point3d at = origin + e1 * (g.x - shift) + e2 * (g.y - shift);
        if (!insertDrain(dlg, path, &at, true, drain, type, raising, false).isNull())
            ++placed;
    }
    return placed;
}

// A rectangle part of `count` drains, the counts along its sides estimated from its proportion.
int placementPart(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                  const CAufstockArtikel* raising, const Point3d& origin, const Vector3d& side1,
                  const Vector3d& side2, int count)
{
    if (count <= 0)
        return 0;
    const double w = side1.length();
    const double h = side2.length();
    const double rowsEstimate = std::sqrt(w / h * count);
    int rows = 0;
    int columns = 0;
    splitGrid(w, h, rowsEstimate, count / rowsEstimate, count, rows, columns);
    return placementGrid(dlg, drain, type, raising, origin, side1 / w, side2 / h, w, h, rows,
                         columns, 0.0);
}

void placementMessage(const char* text)
{
    AfxMessageBox(translate(text).GetString(), MB_ICONEXCLAMATION);
}

// Whether `count` drains may be placed; beyond the bound the user is told and nothing is placed.
// The sizing never leaves more, but the counts are the dialog's to change.
bool placementCountAllowed(int count)
{
    if (count <= kMostDrainsPerRoof)
        return true;
    CString text;
    text.Format(
        translate("Abbruch: Es werden höchstens %d Abläufe auf einmal gezeichnet!").GetString(),
        kMostDrainsPerRoof);
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
    return false;
}

} // namespace

void splitGrid(double w, double h, double rowsEstimate, double columnsEstimate, int count,
               int& rows, int& columns)
{
    rows = columns = 0;
    if (count <= 0)
        return;
    if (count == 1) {
        rows = columns = 1;
        return;
    }
    if (count == 2) {
        rows = w >= h ? 2 : 1;
        columns = w >= h ? 1 : 2;
        return;
    }
    if (count == 4) {
        if (w / h > 2.0) {
            rows = 4;
            columns = 1;
        } else if (w / h < 0.5) {
            rows = 1;
            columns = 4;
        } else {
            rows = columns = 2;
        }
        return;
    }
    rows = placementCut(rowsEstimate + 0.9);
    columns = placementCut(columnsEstimate + 0.9);
    if (static_cast<long long>(rows) * columns == count)
        return;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 1; i <= count; ++i)
        if (count % i == 0)
            pairs.emplace_back(i, count / i);
    if (pairs.size() < 2) {
        rows = w > h ? count : 1;
        columns = w > h ? 1 : count;
        return;
    }
    const double wanted = w / h;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [i, j] : pairs) {
        const double off = std::fabs(double(i) / j - wanted);
        if (off < best) {
            best = off;
            rows = i;
            columns = j;
        }
    }
}

void splitLShape(double a, double b, int count, int& countA, int& countB)
{
    countA = countB = 0;
    if (count <= 0)
        return;
    const double ratio = a / b;
    switch (count) {
    case 1:
        countA = 1;
        return;
    case 2:
    case 4:
        if (ratio > 2.0)
            countA = count;
        else if (ratio < 0.5)
            countB = count;
        else
            countA = countB = count / 2;
        return;
    case 3:
        countA = 2;
        countB = 1;
        return;
    default:
        break;
    }
    countA = placementCut(count * a / (a + b) + 0.9);
    countB = placementCut(count * b / (a + b) + 0.9);
    if (countA + countB == count && countA % 2 == 0)
        return;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 2; i < count; i += 2) {
        const int j = count - i;
        const double off = std::fabs(double(i) / j - ratio);
        if (off < best) {
            best = off;
            countA = i;
            countB = j;
        }
    }
}

void squareUp(Vector3d& side1, Vector3d& side2)
{
    const bool firstLonger = side1.length() >= side2.length();
    const Vector3d& longer = firstLonger ? side1 : side2;
    Vector3d& shorter = firstLonger ? side2 : side1;
    const Vector3d turned = longer.rotatedBy(std::numbers::pi / 4, Vector3d::kZAxis);
    Vector3d square =
        longer.rotatedBy(std::numbers::pi / 2, Vector3d::kZAxis).normal() * shorter.length();
    if (std::fabs(shorter.angleTo(turned) - square.angleTo(turned)) > kPlacementSquareSlack)
        square = -square;
    shorter = square;
}

std::vector<Point3d> gridPoints(double w, double h, int rows, int columns)
{
    std::vector<Point3d> out;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            out.emplace_back(i * w / rows + w / 2 / rows, j * h / columns + h / 2 / columns, 0.0);
    return out;
}

int placeRectangle(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising)
{
    Vector3d side1 = dlg.roofSide1;
    Vector3d side2 = dlg.roofSide2;
    if (side1.isZeroLength() || side2.isZeroLength()) {
        placementMessage("Die Flachdachfläche ist fehlerhaft, min. eine Kantenlänge ist gleich "
                         "Null!");
        return 0;
    }
    if (!side1.isPerpendicularTo(side2))
        squareUp(side1, side2);
    int n = dlg.recCountRoof;
    // An odd number of drains cannot be spread evenly over a grid.
    if (n % 2 == 1 && n > 2)
        ++n;
    if (!placementCountAllowed(n))
        return 0;
    return placementPart(dlg, drain, type, raising, dlg.pickedPosition, side1, side2, n);
}

int placeCircle(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                const CAufstockArtikel* raising)
{
    const Point3d centre(dlg.circleCentre.x, dlg.circleCentre.y, dlg.pickedPosition.z);
    const double r = (dlg.pickedPosition - centre).length();
    // The drains go into the square inscribed in the circle.
    const double s = std::sqrt(2.0) * r;
    if (!(s > 0.0))
        return 0;
    int n = dlg.recCountRoof;
    if (n % 2 == 1 && n > 2)
        ++n;
    if (!placementCountAllowed(n))
        return 0;
    int rows = 0;
    int columns = 0;
    splitGrid(s, s, std::sqrt(double(n)), std::sqrt(double(n)), n, rows, columns);
    // The square stands square to the roof as it was drawn: a roof drawn under a turned user
    // system carries that turn, and its drains follow it.
    const Vector3d e1 = Vector3d::kXAxis.rotatedBy(dlg.pickedRotation, Vector3d::kZAxis);
    const Vector3d e2 = Vector3d::kYAxis.rotatedBy(dlg.pickedRotation, Vector3d::kZAxis);
    return placementGrid(dlg, drain, type, raising, centre, e1, e2, s, s, rows, columns, s / 2);
}

int placeLShape(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                const CAufstockArtikel* raising)
{
    if (dlg.roofSide1.isZeroLength() || dlg.roofSide2.isZeroLength() ||
        dlg.roofSide3.isZeroLength() || dlg.roofSide4.isZeroLength()) {
        placementMessage("Die Flachdachfläche (Winkelform) ist fehlerhaft, min. eine Kantenlänge "
                         "ist gleich Null!");
        return 0;
    }
    int n = dlg.recCountRoof;
    if (n % 2 == 1 && n > 4)
        ++n;
    if (!placementCountAllowed(n))
        return 0;
    int countA = 0;
    int countB = 0;
    splitLShape(dlg.roofSide2.length() * dlg.roofSide1.length(),
                dlg.roofSide4.length() * dlg.roofSide3.length(), n, countA, countB);
    return placementPart(dlg, drain, type, raising, dlg.lOrigin1, dlg.roofSide1, dlg.roofSide2,
                         countA) +
           placementPart(dlg, drain, type, raising, dlg.lOrigin2, dlg.roofSide3, dlg.roofSide4,
                         countB);
}

int placeSchemeRow(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising)
{
    const double b = dlg.roofSide1.length();
    const int n = dlg.recCountRoof;
    if (!(b > 0.0) || n <= 0 || !placementCountAllowed(n))
        return 0;
    const Vector3d dir = dlg.roofSide1 / b;
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        const Point3d at = dlg.pickedPosition + dir * (i * b / n + b / 2 / n);
        if (!insertDrain(dlg, drain.block2d, &at, true, drain, type, raising, false).isNull())
            ++placed;
    }
    return placed;
}

int placeGutterRow(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising)
{
    const bool scheme = roofDrainDrawingType() == 1;
    const double u = roofDrainUnit();
    const int n = dlg.recCountGutter;
    if (n <= 0 || !placementCountAllowed(n))
        return 0;
    Point3d base = dlg.pickedPosition;
    // The drains sit on the gutter's floor.
    if (scheme)
        base.y -= u * dlg.sizedGutterHeight;
    else
        base.z -= u * dlg.sizedGutterHeight;
    Vector3d dir = Vector3d::kXAxis;
    if (!scheme)
        dir.rotateBy(dlg.pickedRotation, Vector3d::kZAxis);
    const double length = u * dlg.sizedGutterLength;
    const CString& path = placementPath(drain, scheme);
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        const Point3d at = base + dir * (i * length / n + length / 2 / n);
        if (!insertDrain(dlg, path, &at, false, drain, type, raising, false).isNull())
            ++placed;
    }
    return placed;
}
