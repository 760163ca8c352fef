// Small rules the rigid routes share.
#pragma once

// True when two plan angles (radians) point the same way: their difference lies within 0.1 of
// a whole number of turns, so a box turned by a full turn, or by rounding, is not turned again.
bool sameDirection(double first, double second);
