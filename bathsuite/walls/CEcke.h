// CEcke: the corner wall, forms 5 and 6 of an installation wall.
#pragma once

#include "bathsuite/walls/CInstwand.h"

namespace bathsuite::walls {

// So far a corner wall knows what every installation wall knows: its body's base record, number
// and layers. Its triangle, checks and drawing come with the corner wall's own data.
class CEcke : public CInstwand {
public:
    CEcke();
    ~CEcke() override;
};

} // namespace bathsuite::walls
