// The pure part of the width settings: reading a width list and the rounding rules, kept apart
// from the settings store so that the list reader can be fuzzed on its own.
#include "housedesk/rooms/RoomSearchOptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace housedesk::rooms {

namespace {

// A leading decimal integer as the C library reads it, held within the int range.
int widthPieceToInt(const std::string& piece)
{
    const long long value = std::strtoll(piece.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

void splitToInts(const CString& text, char separator, std::vector<int>& out)
{
    out.clear();
    const std::string s = text.str();
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find(separator, start);
        if (end == std::string::npos)
            end = s.size();
        out.push_back(widthPieceToInt(s.substr(start, end - start)));
        start = end + 1;
    }
}

double roundToStandard(double x, const std::vector<int>& list, const tWidthSettings& settings)
{
    if (settings.mode == 0) {
        if (list.empty())
            return x;
        const int largest = *std::max_element(list.begin(), list.end());
        // Beyond the list the width is the drawing's own, to the millimetre.
        if (x > 1.05 * largest)
            return std::floor(x + 0.5);
        // The list is ascending, so on equal distance the smaller value stays.
        int best = list.front();
        for (int value : list)
            if (std::abs(x - value) < std::abs(x - best))
                best = value;
        return best;
    }
    if (settings.mode == 1) {
        const double s = settings.step;
        if (s <= 0)
            return x;
        const double lower = s * std::floor(x / s);
        const double upper = lower + s;
        return (x - lower) < (upper - x) ? lower : upper;
    }
    return x;
}

} // namespace housedesk::rooms
