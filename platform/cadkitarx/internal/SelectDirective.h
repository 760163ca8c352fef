// The "#select" directive of command scripts: objects selected in the drawing while no command
// runs, which the next command that takes the pick-first set works on.
#pragma once

#include "platform/Result.h"

#include <string_view>

namespace cadkitarx::internal {

// "W x,y x,y" or "C x,y x,y" selects by window or crossing, "x,y ..." picks an object at each
// point. The selection replaces the pick-first set; nothing found leaves it empty. Wrong input
// fails with the reason and changes nothing.
tvx::Status selectFromScript(std::string_view rest);

} // namespace cadkitarx::internal
