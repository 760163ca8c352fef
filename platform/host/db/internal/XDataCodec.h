// Extended data kept as one compact byte string per object instead of a list of values.
#pragma once

#include "platform/host/db/TypedValue.h"

#include <cstdint>
#include <vector>

namespace host::db::internal {

std::vector<std::uint8_t> encodeGroups(const ResultBuffer& groups);
ResultBuffer decodeGroups(const std::vector<std::uint8_t>& bytes);

} // namespace host::db::internal
