// The "#grip" directive of command scripts: a user clicks a grip of an object and drags it.
#pragma once

#include "platform/Result.h"

#include <string_view>

namespace buildrec {

// "#grip x,y x2,y2 [ctrl]": among the grips the class providers give for the objects under x,y,
// the one nearest x,y is dragged to x2,y2 (Ctrl held with "ctrl"); one undo step. A drag the
// object refuses changes nothing and says so; a provider's error status fails the directive.
tvx::Status gripFromScript(std::string_view rest);

} // namespace buildrec
