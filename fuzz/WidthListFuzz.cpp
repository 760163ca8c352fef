// Fuzz target: a width list of the room search options ("115;175;240;") as the room capture
// reads it from the settings, and the rounding of widths by it and by a step taken from it;
// every rounded width is one of the list, the width itself to the millimetre, or a multiple of
// the step.
#include "housedesk/rooms/RoomSearchOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace housedesk::rooms;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> list;
    splitToInts(CString(text.c_str()), ';', list);
    list.erase(std::remove(list.begin(), list.end(), 0), list.end());
    std::sort(list.begin(), list.end());

    tWidthSettings byList;
    tWidthSettings byStep;
    byStep.mode = 1;
    byStep.step = list.empty() ? 0 : list.front();
    for (double x : {-1.0, 0.0, 112.4, 117.5, 697.5, 2300.4, 1e9}) {
        const double r = roundToStandard(x, list, byList);
        const bool inList =
            std::find(list.begin(), list.end(), static_cast<int>(r)) != list.end() &&
            r == static_cast<int>(r);
        if (!(list.empty() ? r == x : inList || r == std::floor(x + 0.5)))
            std::abort();
        const double s = roundToStandard(x, list, byStep);
        if (byStep.step > 0) {
            const double k = s / byStep.step;
            if (std::abs(k - std::round(k)) > 1e-9 || std::abs(s - x) > byStep.step)
                std::abort();
        } else if (s != x) {
            std::abort();
        }
    }
    return 0;
}
