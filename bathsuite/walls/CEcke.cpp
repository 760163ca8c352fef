// The corner wall as far as the installation-wall base carries it.
#include "bathsuite/walls/CEcke.h"

namespace bathsuite::walls {

CEcke::CEcke()
{
    wallKind = InstWall::ECKWAND;
}

CEcke::~CEcke() = default;

} // namespace bathsuite::walls
