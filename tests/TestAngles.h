// Angles the tests compute with, defined once so that the test sources can share a compiler run.
#pragma once

#include <numbers>

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kDeg = std::numbers::pi / 180.0;
