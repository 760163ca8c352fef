// A fuzz target's own check: a broken promise of the reader is a finding, as a crash is.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace fuzz
