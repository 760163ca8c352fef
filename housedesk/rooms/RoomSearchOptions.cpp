// The width settings of the room search and their rounding rules.
#include "housedesk/rooms/RoomSearchOptions.h"

#include "housedesk/building/ModuleGlobals.h"

#include "platform/cadkitdb/TARVEXVARS.h"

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

// A list setting read, split and written back unchanged as the drawing's own.
void readWidthList(TARVEXVARS& store, const char* key, bool dropZeros, std::vector<int>& out)
{
    const CString text = store.getString(key, 0);
    splitToInts(text, ';', out);
    if (dropZeros)
        out.erase(std::remove(out.begin(), out.end(), 0), out.end());
    std::sort(out.begin(), out.end());
    store.set(key, text, 1);
}

} // namespace

tWidthSettings& widthSettings()
{
    static tWidthSettings settings;
    return settings;
}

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

void readWidthSettings()
{
    tWidthSettings& settings = widthSettings();
    settings.wallWidths.clear();
    settings.openingWidths.clear();
    TARVEXVARS* store = building::vars();
    if (!store)
        return;
    int mode = 0;
    int step = 1;
    if (!store->get("GM_WALL_WIDTH_MODE", mode, 0))
        mode = 0;
    if (!store->get("GM_WIDTH_ROUNDTO", step, 0))
        step = 1;
    settings.mode = mode;
    settings.step = step;
    store->set("GM_WALL_WIDTH_MODE", mode, 1);
    store->set("GM_WIDTH_ROUNDTO", step, 1);
    if (mode != 0)
        return;
    readWidthList(*store, "GM_WALL_WIDTHS", true, settings.wallWidths);
    readWidthList(*store, "GM_OPENING_WIDTHS", false, settings.openingWidths);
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

double roundOpeningWidth(double widthMm)
{
    const tWidthSettings& settings = widthSettings();
    return roundToStandard(widthMm, settings.openingWidths, settings);
}

double roundWallWidth(double widthMm)
{
    const tWidthSettings& settings = widthSettings();
    return roundToStandard(widthMm, settings.wallWidths, settings);
}

} // namespace housedesk::rooms
