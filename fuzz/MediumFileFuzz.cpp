// Fuzz target: a medium file (the heat capacity of water by temperature) read into a medium
// table; a file taken gives finite, positive capacities at any temperature, one refused leaves the
// table as it was.
#include "platform/pipetab/MediumTabClass.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MediumTabClass medium;
    if (!medium.ParseMedium(std::string(reinterpret_cast<const char*>(data), size))) {
        if (medium.IsLoaded())
            std::abort();
        return 0;
    }
    for (const double t : {-1e300, -100.0, 0.0, 62.5, 99.9, 400.0, 1e300}) {
        const double c = medium.Cp(t);
        if (!std::isfinite(c) || c <= 0)
            std::abort();
    }
    return 0;
}
