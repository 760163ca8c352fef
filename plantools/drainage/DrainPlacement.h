// Drain placement: how many drains go along each side of a roof or into each part of an L-shape,
// and the automatic placements on a sized rectangle, circle, L-shape, scheme row or box gutter.
#pragma once

#include "platform/host/geom/Point3d.h"
#include "platform/host/geom/Vector3d.h"

#include <vector>

class CDachablaufDlg;
class CDachablaufData;
class CDachablaufArtikel;
class CAufstockArtikel;

// Rows along the width w and columns along the height h for `count` drains, from the estimates.
void splitGrid(double w, double h, double rowsEstimate, double columnsEstimate, int count,
               int& rows, int& columns);
// The drains for part A (area a) and part B (area b) of an L-shaped roof.
void splitLShape(double a, double b, int count, int& countA, int& countB);
// Two nearly square sides made square: the shorter turned square to the longer, on its side.
void squareUp(host::geom::Vector3d& side1, host::geom::Vector3d& side2);
// The centres of the r × c grid cells of a rectangle with sides w along its first axis and h,
// in the rectangle's own axes (z 0).
std::vector<host::geom::Point3d> gridPoints(double w, double h, int rows, int columns);

// The automatic placements; the number of drains placed.
int placeSchemeRow(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising);
int placeRectangle(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising);
int placeCircle(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                const CAufstockArtikel* raising);
int placeLShape(CDachablaufDlg& dlg, const CDachablaufData& drain, const CDachablaufArtikel& type,
                const CAufstockArtikel* raising);
int placeGutterRow(CDachablaufDlg& dlg, const CDachablaufData& drain,
                   const CDachablaufArtikel& type, const CAufstockArtikel* raising);
