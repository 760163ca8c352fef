// The pre-wall as far as the installation-wall base carries it.
#include "bathsuite/walls/CVorwand.h"

namespace bathsuite::walls {

CVorwand::CVorwand()
{
    wallKind = InstWall::VORWAND;
}

CVorwand::~CVorwand() = default;

} // namespace bathsuite::walls
