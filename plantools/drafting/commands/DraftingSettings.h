// Reading a real setting of the drafting tools with the value it stands for while undefined.
#pragma once

#include "platform/cadkitdb/TARVEXVARS.h"

namespace plantools::drafting {

// The setting (save type 2), or `preset` when the store does not hold it.
inline double draftingSetting(TARVEXVARS& store, const char* key, double preset)
{
    double value = preset;
    store.get(key, value, 2);
    return value;
}

} // namespace plantools::drafting
