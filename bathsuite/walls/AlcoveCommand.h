// BP_DrawAlcove: a recess of the configured size in a pre-wall, measured from a corner.
#pragma once

namespace bathsuite::walls {

// The settings that size an alcove, mm.
inline constexpr const char* kAlcoveWidthKey = "NISCHE_BREITE";
inline constexpr const char* kAlcoveHeightKey = "NISCHE_HOEHE";
inline constexpr const char* kAlcoveSillKey = "NISCHE_BRUESTUNG";

void drawAlcoveCommand();

} // namespace bathsuite::walls
