// Binary DXF: recognised by its sentinel and turned into the text form the reader takes.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace host::dxf {

// True when the data begin with the binary DXF sentinel.
bool isBinaryDxf(std::string_view data);

// The same groups as text DXF (values of strings kept as their bytes); fails with the offset
// where the data stop making sense.
tvx::Result<std::string> binaryDxfToText(std::string_view data);

} // namespace host::dxf
