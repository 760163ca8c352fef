// CVorwand: the pre-wall, forms 0 to 4 of an installation wall.
#pragma once

#include "bathsuite/walls/CInstwand.h"

namespace bathsuite::walls {

// So far a pre-wall knows what every installation wall knows: its body's base record, number and
// layers. Its geometry, checks, drawing and neighbours come with the pre-wall's own data.
class CVorwand : public CInstwand {
public:
    CVorwand();
    ~CVorwand() override;
};

} // namespace bathsuite::walls
